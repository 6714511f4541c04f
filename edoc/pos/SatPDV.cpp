// CF-e SAT coupons from the manager: the send, the resend after a failure and the cancellation around
// the SAT class, with the coupon's state, its tape and the cancellation's transaction.
#include "edoc/pos/SatPDV.h"

#include "edoc/manager/U_eDoc.h"
#include "edoc/pos/ApoioEnvioPDV.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/Rotinas.h"

namespace edoc::pos {

// The slot is a local static: it starts empty, is built on the first call, and comes back by
// reference, so installing a factory is a plain assignment to the result of this call.
FabricaSAT& fabricaSAT() {
    static FabricaSAT f;
    return f;
}

// Two cases end in the same refusal. The empty std::function is tested first because calling it
// would raise std::bad_function_call instead of the readable message. A factory that returns null
// is refused too, so callers may dereference the result without a test of their own.
std::unique_ptr<SatPDV> criarSAT(double idCupom, TTipoConexao tipoConexao) {
    if (!fabricaSAT()) throw ui::Error("O CF-e SAT não faz parte desta versão do módulo.");
    std::unique_ptr<SatPDV> sat = fabricaSAT()(idCupom, tipoConexao);
    if (!sat) throw ui::Error("O CF-e SAT não faz parte desta versão do módulo.");
    return sat;
}

SubstituiCaracteres& substituiCaracteresSAT() {
    static SubstituiCaracteres f;
    return f;
}

// The choice is made on each call, so a replacement installed later takes effect from the next
// text on.
std::string ReplaceCaracteres(const std::string& value) {
    return substituiCaracteresSAT() ? substituiCaracteresSAT()(value) : shell::RemoveAcentos(value);
}

}  // namespace edoc::pos

namespace edoc::manager {

using namespace edoc::pos::apoio;

// A failure of the SAT does not leave this method: its text goes to the tape in red and into
// descricaoRetorno, and the result is returned as usual. Callers must therefore judge by situacao,
// as ReenviarCFe does, and not by the absence of an exception. The state change and the CST query
// stand before the try, so their errors do reach the caller.
TRetornoManager TF_eDoc::EnviarCFeSAT(double id_Cupom, ui::RichLog* mmFita,
                                      const TFormaEmissao& FormaEmissaoSelecionada, TTipoEnvioNFCe TipoEnvio) {
    RegistrarLogNFCe("", mmFita, id_Cupom);
    RegistrarLogNFCe(kSeparador, mmFita, id_Cupom);
    RegistrarLogNFCe("Início do Envio da CFe ao SAT", mmFita, id_Cupom);
    RegistrarLogNFCe(" ", mmFita, id_Cupom);
    setarSituacaoNFCeProcessamento(id_Cupom);

    Q_existeCST900_NFCe.Close();
    // The query is a member used again for each coupon, so the text is added only while it is
    // empty; a second Add would append the statement to itself.
    if (Q_existeCST900_NFCe.SQL().Count() == 0)
        Q_existeCST900_NFCe.SQL().Add("SELECT MAX(ID_CUPOM) ID_CUPOM FROM KORVA_PDV.CUPOM_ITEM"
                                      " WHERE ID_CUPOM = :P_ID_CUPOM AND ICMS_CST = '900'");
    Q_existeCST900_NFCe.SetSession(&sessao());
    Q_existeCST900_NFCe.ParamByName("P_ID_CUPOM").SetValue(data::Variant(id_Cupom));
    Q_existeCST900_NFCe.Open();
    // MAX without GROUP BY gives one row even when no item matches, with NULL in it, so the field
    // is tested and not the row count. Coupon 120 with a CST 900 item yields "120" and 1; without
    // one it yields "" and 0.
    const int existeCST900 = campo(Q_existeCST900_NFCe, "ID_CUPOM").empty() ? 0 : 1;
    Q_existeCST900_NFCe.Close();

    TRetornoManager r;
    try {
        RegistrarLogNFCe("   Enviando arquivo...", mmFita, id_Cupom);
        TNFCe cfe;
        cfe.id_NFCe = id_Cupom;
        cfe.TipoEnvio = TipoEnvio;
        {
            // The SAT object lives for this call only, freed also when it raises.
            std::unique_ptr<pos::SatPDV> sat = pos::criarSAT(id_Cupom, FtipoConexao);
            r = sat->enviarCFESat(existeCST900, cfe, Q_Parametros_NFCe_DBE, mmFita);
        }
        RegistrarLogNFCe("   Aguardando retorno do SAT...", mmFita, id_Cupom);
        RegistrarLogNFCe("   Processando retorno do SAT...", mmFita, id_Cupom);
        const std::string& s = r.situacao;
        if (s == "A")
            RegistrarLogNFCe("   Autorizado o uso da CFe", mmFita, id_Cupom, ui::clGreen, true);
        else if (FormaEmissaoSelecionada.codigo == 1 || (s != "R" && s != "C"))
            RegistrarLogNFCe("   " + r.descricaoRetorno, mmFita, id_Cupom, ui::clRed, true);
        else
            RegistrarLogNFCe("   " + r.descricaoRetorno, mmFita, id_Cupom, ui::clGreen, true);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        const std::string mensagem = e.what();
        // Only the description is replaced. No state is made up for a failed send, so it is not
        // mistaken for an "A".
        r.descricaoRetorno = mensagem;
        RegistrarLogNFCe("   " + mensagem, mmFita, id_Cupom, ui::clRed, true);
    }
    RegistrarLogNFCe(" ", mmFita, id_Cupom);
    RegistrarLogNFCe("Término do Envio da CFe ao SAT", mmFita, id_Cupom);
    RegistrarLogNFCe(kSeparador, mmFita, id_Cupom);
    return r;
}

// The SAT is consulted before anything is sent, so a coupon it already authorised or cancelled is
// not sent twice. The result is true for a consulted "A" or "C", but after a new send only for
// "A".
bool TF_eDoc::ReenviarCFe(double idCupom, ui::RichLog* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                          const std::string& /*UserName*/, TTipoEnvioNFCe /*TipoEnvio*/) {
    abreCupom(Q_NFCe, idCupom);
    const std::string situacaoLocal = campo(Q_NFCe, "SITUACAO");
    TRetornoManager r;
    bool naoEncontrado = false;
    try {
        std::unique_ptr<pos::SatPDV> sat = pos::criarSAT(idCupom, FtipoConexao);
        // The inner try is needed because TRegistroNaoEncontrado is a std::runtime_error: the
        // outer handler would turn it into a ui::Error, while here it is an answer that leads to
        // the send.
        try {
            r = sat->ConsultarCFeSAT();
        } catch (const pos::TRegistroNaoEncontrado&) {
            naoEncontrado = true;
        }
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        // With the consult failed, the coupon's state at the SAT is unknown, so the method stops
        // here and sends nothing.
        throw ui::Error(e.what());
    }
    if (!naoEncontrado && (r.situacao == "A" || r.situacao == "C")) {
        RegistrarLogNFCe("Atualização realizada!", mmFita, idCupom);
        RegistrarLogNFCe(r.descricaoRetorno, mmFita, idCupom);
        // Q_NFCe still holds the row read before the consult; it is read again only when the
        // states differ, for instance "P" here and "A" from the SAT.
        if (situacaoLocal != r.situacao) abreCupom(Q_NFCe, idCupom);
        return true;
    }
    if (situacaoLocal == "P") setarSituacaoNFCeDigitacao(idCupom);
    return EnviarCFeSAT(idCupom, mmFita, FormaEmissaoSelecionada, TTipoEnvioNFCe::TeCFE).situacao == "A";
}

void TF_eDoc::CancelarCFe(double id_Cupom, const std::string& chave_Acesso, const std::string& Justificativa,
                          ui::RichLog* mmFita, const std::string& UserName, TTipoEnvioNFCe /*TipoEnvio*/) {
    RegistrarLogNFCe(kSeparador, mmFita, id_Cupom);
    RegistrarLogNFCe("Cancelando CFe...", mmFita, id_Cupom);
    abreCupom(Q_Cancelamento_NFCe, id_Cupom, kSqlCancelamentoNFCe);
    if (campo(Q_Cancelamento_NFCe, "SITUACAO") != "A") {
        ui::MessageDlg("Atenção! Somente é permitido cancelar um CFe-SAT na situação \"Autorizada\"!", ui::mtWarning,
                       {ui::mbOK});
        RegistrarLogNFCe(kSeparador, mmFita, id_Cupom);
        return;
    }
    db::Session& s = sessao();
    // A transaction already open is joined, not nested, so the commit or rollback below also ends
    // the caller's.
    if (!s.inTransaction()) s.startTransaction();
    auto desfaz = [&s] {
        if (s.inTransaction()) s.rollback();
    };
    try {
        if (existeFechamentoCaixa(id_Cupom)) throw ui::Error("Fechamento de caixa já realizado.");
        // The coupon is marked before the SAT is asked: if this write raises, no cancellation goes
        // out, and if the SAT refuses, the rollback takes the mark back.
        setarCupomCancelado(fDataServidor(), Justificativa, UserName, id_Cupom);
        TRetornoManager r;
        {
            std::unique_ptr<pos::SatPDV> sat = pos::criarSAT(id_Cupom, FtipoConexao);
            // The SAT gets a fixed text; the user's justification goes only into the coupon's
            // record.
            r = sat->CancelarCFESAT(chave_Acesso, "Cancelamento da CFe.");
        }
        if (r.situacao == "C") {
            RegistrarLogNFCe("   Evento Registrado e Vinculado a CFe!", mmFita, id_Cupom, ui::clGreen, true);
            if (s.inTransaction()) s.commit();
        } else {
            desfaz();
            RegistrarLogNFCe("   " + r.descricaoRetorno, mmFita, id_Cupom, ui::clRed, true);
        }
    } catch (const ui::AgentFailure&) {
        desfaz();
        throw;
    } catch (const std::exception& e) {
        const std::string mensagem = e.what();
        // The rollback comes before the dialog, so the transaction is not held open while the user
        // reads the message.
        desfaz();
        ui::MessageDlg("Ocorreu um erro durante o cancelamento do Cupom! " + mensagem, ui::mtError, {ui::mbOK});
        RegistrarLogNFCe("   " + mensagem, mmFita, id_Cupom, ui::clRed, true);
        // The closing line is written here as well because the abort below never reaches the one
        // at the end of the method.
        RegistrarLogNFCe(kSeparador, mmFita, id_Cupom);
        ui::Abort();
    }
    RegistrarLogNFCe(kSeparador, mmFita, id_Cupom);
}

}  // namespace edoc::manager
