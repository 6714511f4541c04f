// An authorised document cancelled in the two places that must agree: the database (the packages
// that reverse the document's effects, no commit of their own) and the tax authority (the document
// server's cancellation event), inside one database transaction per document. Also the two checks
// before a cancellation and the undoing of a trip CT-e's invoicing.
#include <cctype>

#include "edoc/cancel/PassosCancelamento.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/server/EstadoDocumento.h"
#include "edoc/server/RetornoManager.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Permissoes.h"
#include "shell/U_KORVA_Texto.h"

namespace edoc::cancel {

// One record shared by the whole program, created on the first call. The reference is writable, so
// what TF_eDoc::dadosCancelamento stores is what every later cancellation reads until it is
// overwritten.
DadosCancelamento& dadosCancelamento() {
    static DadosCancelamento d;
    return d;
}

}  // namespace edoc::cancel

namespace edoc::manager {

namespace {

constexpr const char* kJustificativaPadrao = "Erro na Digitação da Nota Fiscal";

// Every statement in this code that runs directly on the database goes through this one session
// name. That is what puts the package calls of cancelarNFeBancoCom and cancelarCTeBanco inside the
// transaction their managers opened.
db::Session& banco() { return db::database("Data_Base"); }

void aviso(const std::string& texto) { ui::MessageDlg(texto, ui::mtWarning, {ui::mbOK}); }

// Keeps the decimals off a whole id held as a double: 1234.0 gives "1234", while 12.5 keeps its
// fraction and gives "12.500000".
std::string numeroTexto(double v) {
    const long long i = static_cast<long long>(v);
    return double(i) == v ? std::to_string(i) : std::to_string(v);
}

// Handlers can call this at any point: an error raised before the transaction was opened, or after
// it was committed, finds nothing to roll back.
void desfazTransacao() {
    db::Session& s = banco();
    if (s.inTransaction()) s.rollback();
}

// Closing first makes the query run again with the new id, so the caller gets the row as it is now
// and not the one left from the previous document.
void abre(data::Query& q, const char* parametro, double id) {
    q.Close();
    q.ParamByName(parametro).SetValue(data::Variant(id));
    q.Open();
}

// Compared as text, so an empty code or one with extra characters counts as a refusal and sends
// cancelarCTeManager to its rollback.
bool codigoAceito(const std::string& codigo) { return codigo == "101" || codigo == "135"; }

// "dd/mm/yyyy hh:nn:ss" of a date field; empty for a null one.
std::string dataHoraTexto(const data::Field& f) {
    // The layout has to match the TO_DATE mask in cancelarCTeBanco, which receives this text. The
    // empty result for a null date is bound there as a null.
    return f.IsNull() ? std::string() : data::FormatDateTime("dd/mm/yyyy hh:nn:ss", f.AsDateTime());
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Cancellation data

void TF_eDoc::dadosCancelamento(const std::string& justificativa, const std::string& motivo, int reimprime,
                                int id_recepcao_produto, int sequencial_pedido_destino, bool cancelamento_nota) {
    // The cancel:: prefix is needed because this method has the same name as the function it
    // calls. All six values are replaced together and then serve each document until the next
    // call. With cancelamento_nota false, the managers stop after marking the document as in
    // processing.
    cancel::DadosCancelamento& d = cancel::dadosCancelamento();
    d.justificativa = justificativa;
    d.motivo = motivo;
    d.reimprime = reimprime;
    d.id_recepcao_produto = id_recepcao_produto;
    d.sequencial_pedido_destino = sequencial_pedido_destino;
    d.cancelamento_nota = cancelamento_nota;
}

// The typed justification; when blank, the one stored on the document, else the fixed text. Worked
// out for each document and never written back, so the next document of the run gets its own.
std::string TF_eDoc::justificativaDe(data::Query& q) const {
    // Text of blanks only counts as not typed, but accepted text is returned as typed, without
    // trimming. The query passed in must already be on the document being cancelled, since its id
    // is not checked here; a closed or empty query leads to the fixed text.
    const std::string digitada = cancel::dadosCancelamento().justificativa;
    if (!shell::AparaTexto(digitada).empty()) return digitada;
    if (q.Active() && !q.IsEmpty()) {
        const data::Field& f = q.FieldByName("JUSTIFICATIVA_CANCELAMENTO");
        if (!f.IsNull() && !f.AsString().empty()) return f.AsString();
    }
    return kJustificativaPadrao;
}

// ---------------------------------------------------------------------------------------------------
// NF-e and NFS-e

void TF_eDoc::cancelarNFeManager(const std::string& chave_acesso, double id_nota) {
    // Read once before anything else, so the request sent, the reading of the answer and the final
    // steps all follow the same kind of document.
    const bool nfse = abaNFSeAtiva();
    try {
        // Opened again to test the stored state and not the one shown in a grid. A missing note is
        // refused just like one whose state is not "A", and nothing has been written yet at this
        // point.
        abre(Q_cancelamento, "id_nota_fiscal", id_nota);
        if (Q_cancelamento.IsEmpty() || Q_cancelamento.FieldByName("SITUACAO").AsString() != "A") {
            aviso("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Autorizada\"!");
            return;
        }
        // The check is optional: when no function is registered, the note goes on. A returned
        // value means blocked and holds the MDF-e state shown to the user; no value means free.
        if (cancel::passosCancelamento().mdfeBloqueiaNFe)
            if (const auto situacao = cancel::passosCancelamento().mdfeBloqueiaNFe(id_nota)) {
                aviso("Atenção! A Nota Fiscal não poderá ser cancelada pois está ligada a um MDFe que está com a situação "
                      "\"" + *situacao + "\"!");
                return;
            }
        // Committed by itself before the transaction: a refusal leaves the note in processing, which
        // Resolve settles.
        setarSituacaoNFeProcessamento(id_nota);
        retornoCancelamentoNFe.clear();
        // The early exit comes after the marking, so in this mode the note has left the authorised
        // state although no cancellation has been tried.
        if (!cancel::dadosCancelamento().cancelamento_nota) return;

        exibirLog("Configurando Cancelamento...", corLogPreto);
        db::Session& s = banco();
        // A transaction already open is joined, not nested, so the commit or rollback further down
        // also settles whatever was pending in it.
        if (!s.inTransaction()) s.startTransaction();
        // Worked out once, so the database package and the NF-e request carry the same text.
        const std::string justificativa = justificativaDe(Q_cancelamento);
        // The database goes first because its work can still be rolled back and the authority's
        // cannot. If the package refuses, it throws and no request is sent; if the request fails,
        // the rollback takes this step back. Swapping the two could leave a note cancelled at the
        // authority and still valid here.
        cancelarNFeBancoCom(int(id_nota), Q_cancelamento.FieldByName("DATA_CANCELAMENTO_NFE").AsDateTime().serial,
                            justificativa);
        const server::ParametrosEDoc& p = cliente().parametros();
        TRetornoManager R;
        if (nfse) {
            exibirLog("Carregando dados Cancelamento...", corLogPreto);
            exibirLog("Recebendo Retorno...", corLogPreto);
            const std::string resposta =
                cliente().chamar(server::endpoint("nfse.cancela"),
                                 {{"NomeCidade", p.cidade},
                                  {"SerieRPS", Q_cancelamento.FieldByName("SERIE").AsString()},
                                  {"NumRPS", Q_cancelamento.FieldByName("NUMERO_DOCUMENTO").AsString()},
                                  {"IDIntegracao", numeroTexto(id_nota)},
                                  {"CNPJ", p.cnpj},
                                  {"Grupo", p.edoc_grupo}});
            // Placed before the answer is used: an exception raised here goes to the handlers
            // below, which roll back the database cancellation.
            server::validaException(resposta, cliente().delimitador());
            // For an NFS-e, getting this far without an exception is what counts as success: the
            // state, protocol and date found by the query are replaced below, and the fixed
            // message replaces the server's text.
            R = validaRetornoCancelamento(resposta, id_nota, chave_acesso);
            R.situacao = "C";
            R.protocoloCancelamento.clear();
            R.dataCancelamento = data::FormatDateTime("dd/mm/yyyy", data::DateTime{shell::DataHoraServidor()});
            retornoCancelamentoNFe = "Cancelamento de NFSe feito com sucesso!";
        } else {
            exibirLog("Carregando dados Cancelamento...", corLogPreto);
            exibirLog("Recebendo Retorno...", corLogPreto);
            const std::string resposta = cliente().chamar(
                server::endpoint("nfe.cancela"),
                {{"ChaveNota", chave_acesso}, {"Justificativa", justificativa}, {"CNPJ", p.cnpj}, {"Grupo", p.edoc_grupo}});
            server::validaException(resposta, cliente().delimitador());
            // For an NF-e the outcome is the state that the follow-up query returns, not the
            // wording of the cancellation answer, which is kept only to be shown in the log.
            R = validaRetornoCancelamento(resposta, id_nota, chave_acesso);
        }
        // Any state other than "C" undoes the package's work. The server's message is still
        // written to the log after the branch, and the method ends without an exception.
        if (R.situacao != "C") {
            s.rollback();
            exibirLog("", corLogVerde);
        } else {
            // The cancelled state with its protocol joins the database cancellation's transaction, so
            // neither is stored without the other; a failure leaves the note in processing for Resolve.
            if (!nfse) gravarCancelamentoNFe(id_nota, chave_acesso, R.protocoloCancelamento, R.dataCancelamento, false);
            s.commit();
            // Runs after the commit, so an error here is reported to the user but can no longer
            // undo the stored cancellation.
            if (!nfse) cancelarFaturamentoSupplierPay(id_nota);
            exibirLog("", corLogVerde);
        }
        exibirLog(retornoCancelamentoNFe, corLogVerde);
        retornoCancelamentoNFe.clear();
    } catch (const ui::AgentFailure&) {
        // This handler and the next come before the general one so that these exceptions keep
        // their own type and reach the caller without the error box.
        desfazTransacao();
        throw;
    } catch (const ui::EAbort&) {
        desfazTransacao();
        throw;
    } catch (const std::exception& e) {
        const std::string texto = e.what();
        // Rolled back before the box: no write stays open while the user reads it.
        desfazTransacao();
        // The parameter is needed only to choose the wording of the box. A failure to read it is
        // swallowed so that it does not hide the cancellation error being reported.
        try {
            if (!Q_ParametrosVendas.Active()) {
                Q_ParametrosVendas.ParamByName("CODIGO_EMPRESA").SetValue(data::Variant(cliente().parametros().codigo_empresa));
                Q_ParametrosVendas.Open();
            }
        } catch (const ui::AgentFailure&) {
            throw;
        } catch (const std::exception&) {
        }
        // Anything unknown counts as true: query not open, no row or null field. Only a stored 0
        // gives the message that includes the error text; the other message points to the progress
        // field.
        const bool utilizaNFe = !Q_ParametrosVendas.Active() || Q_ParametrosVendas.IsEmpty() ||
                                Q_ParametrosVendas.FieldByName("UTILIZA_NFE").IsNull() ||
                                Q_ParametrosVendas.FieldByName("UTILIZA_NFE").AsInteger() != 0;
        ui::MessageDlg(utilizaNFe ? std::string("Ocorreu um erro durante o cancelamento da NFe.\rVerifique a mensagem "
                                                "destacada em vermelho no campo \"Progresso\" !")
                                  : "Ocorreu um erro durante o cancelamento da NFe.\rSegue abaixo o erro retornado.\r" + texto,
                       ui::mtError, {ui::mbOK});
        // Thrown again after the box so that the caller also learns that this document failed,
        // with the original text.
        throw ui::Error(texto);
    }
}

// Drops the first two delimited fields and keeps the rest as the message. With ";" as delimiter,
// "a;b;text" becomes "b;text" and then "text", and later delimiters stay in the message. An answer
// with fewer than two delimiters leaves it empty, and an empty delimiter keeps the whole answer.
// The returned result comes from consulting the document, not from this text.
TRetornoManager TF_eDoc::validaRetornoCancelamento(const std::string& retorno, double id_nota,
                                                   const std::string& chave_acesso) {
    const std::string& d = cliente().delimitador();
    std::string resto = retorno;
    for (int i = 0; i < 2 && !d.empty(); ++i) {
        const auto p = resto.find(d);
        resto = p == std::string::npos ? std::string() : resto.substr(p + d.size());
    }
    retornoCancelamentoNFe = resto;
    return consultarNFe(chave_acesso, id_nota);
}

// The true makes the database package run as well, for a note whose effects have not been reversed
// yet. cancelarNFeManager passes false because it has already run the package, and a second run
// would repeat the reversal call.
void TF_eDoc::setarSituacaoNFeCancelada(double id_nota_fiscal, const std::string& chave_acesso,
                                        const std::string& numero_protocolo_cancelamento,
                                        const std::string& data_cancelamento) {
    gravarCancelamentoNFe(id_nota_fiscal, chave_acesso, numero_protocolo_cancelamento, data_cancelamento, true);
}

void TF_eDoc::gravarCancelamentoNFe(double id, const std::string& chave, const std::string& protocolo,
                                    const std::string& data, bool cancelarNoBanco) {
    try {
        // A row already open for this note is reused; any other is replaced, because the date and
        // justification below are taken from whatever row the query is on.
        if (!Q_cancelamento.Active() || Q_cancelamento.IsEmpty() ||
            Q_cancelamento.FieldByName("ID_NOTA_FISCAL").AsFloat() != id)
            abre(Q_cancelamento, "id_nota_fiscal", id);
        std::string xml;
        // Fetched before the writes, so an exception here leaves the note's row and the package
        // untouched by this method.
        consultarXMLCancelamentoNFe(chave, xml);
        if (cancelarNoBanco && !Q_cancelamento.IsEmpty())
            cancelarNFeBancoCom(int(id), Q_cancelamento.FieldByName("DATA_CANCELAMENTO_NFE").AsDateTime().serial,
                                justificativaDe(Q_cancelamento));
        // The date must arrive as text in the layout of the TO_DATE mask, such as "05/03/2024
        // 14:30:00". Empty XML, protocol or date is stored as null, and the state still becomes
        // "C".
        server::executarComReplicacao(
            "UPDATE KORVA_NFE.NOTA_FISCAL SET XML_CANCELAMENTO = :xml_cancelamento,"
            " NUMERO_PROTOCOLO_CANCELAMENTO = :numero_protocolo_cancelamento, SITUACAO = 'C',"
            " DATA_CANCELAMENTO = TO_DATE(:data_cancelamento, 'dd/MM/YYYY HH24:MI:ss')"
            " WHERE ID_NOTA_FISCAL = :id_nota_fiscal;",
            "",
            {{"xml_cancelamento", xml.empty() ? db::Value() : db::Value(xml)},
             {"numero_protocolo_cancelamento", protocolo.empty() ? db::Value() : db::Value(protocolo)},
             {"data_cancelamento", data.empty() ? db::Value() : db::Value(data)},
             {"id_nota_fiscal", id}},
            "");
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const ui::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(e.what());
    }
}

void TF_eDoc::cancelarNFeBanco(int id_nota_fiscal, shell::TDateTime data_cancelamento) {
    // justificativaDe reads the current row without checking whose it is, so the query is first
    // brought to this note.
    if (!Q_cancelamento.Active() || Q_cancelamento.IsEmpty() ||
        Q_cancelamento.FieldByName("ID_NOTA_FISCAL").AsInteger() != id_nota_fiscal)
        abre(Q_cancelamento, "id_nota_fiscal", id_nota_fiscal);
    cancelarNFeBancoCom(id_nota_fiscal, data_cancelamento, justificativaDe(Q_cancelamento));
}

// Expects the caller to have chosen the justification and to own the transaction: it neither opens
// nor commits one. The user is set in the same block, ahead of the package call, so both run on
// the same session.
void TF_eDoc::cancelarNFeBancoCom(int id_nota_fiscal, shell::TDateTime data_cancelamento,
                                  const std::string& justificativa) {
    const cancel::DadosCancelamento& d = cancel::dadosCancelamento();
    const bool selecionada = Q_NFeSelecionada.Active() && !Q_NFeSelecionada.IsEmpty();
    // Gives 0 when no note is selected, the field does not exist or it is null, which the choice
    // below treats as not named.
    auto daSelecao = [&](const char* campo) -> long long {
        if (!selecionada) return 0;
        const data::Field* f = Q_NFeSelecionada.FindField(campo);
        return f && !f->IsNull() ? f->AsInteger() : 0;
    };
    const bool varios = F_eDocCancelamento && F_eDocCancelamento->vVariosDocumentosComLeitor();
    // Null when neither the dialog nor the selected note names one; else the note's own when several
    // documents were read by the scanner, the dialog's otherwise.
    auto escolhe = [&](long long guardado, long long daNota) {
        // With 12 from the dialog and 57 from the note, the result is 57 when several documents
        // were read by the scanner and 12 otherwise. With 0 in both, the package receives null.
        if (guardado < 1 && daNota < 1) return db::Value();
        return db::Value(std::int64_t(varios ? daNota : guardado));
    };
    const db::Value recepcao = escolhe(d.id_recepcao_produto, daSelecao("ID_RECEPCAO_PRODUTO"));
    const db::Value pedido = escolhe(d.sequencial_pedido_destino, daSelecao("SEQUENCIAL_PEDIDO_DESTINO"));
    try {
        banco().execute(
            "BEGIN\n"
            "  KORVA.PKG_KORVA.SET_USUARIO(USER);\n"
            "  korva_nfe.pkg_nota_fiscal.cancelar_nfe(:id_nota_fiscal, :reimprime_nota, :justificativa,"
            " :data_cancelamento, :motivo_cancelamento, :id_recepcao_fisica, :sequencia_pedido_destino);\n"
            "END;",
            {{"id_nota_fiscal", id_nota_fiscal},
             {"reimprime_nota", d.reimprime},
             {"justificativa", justificativa},
             {"data_cancelamento", db::Value::dateTime(data_cancelamento)},
             {"motivo_cancelamento", d.motivo.empty() ? db::Value() : db::Value(d.motivo)},
             {"id_recepcao_fisica", recepcao},
             {"sequencia_pedido_destino", pedido}});
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        // The database error is translated here, so the text that reaches the error box or the
        // caller is already the one meant for the user.
        throw ui::Error(shell::TraduzMensagemErro(e.what()));
    }
}

// ---------------------------------------------------------------------------------------------------
// CT-e

void TF_eDoc::cancelarCTeManager(double id_cte) {
    try {
        // The checks from here to the received title all come before the first write, so a refused
        // CT-e keeps the state it had.
        abre(Q_cancelamentoCTe, "id_cte", id_cte);
        if (Q_cancelamentoCTe.IsEmpty() || Q_cancelamentoCTe.FieldByName("SITUACAO").AsString() != "A") {
            aviso("Atenção! Somente é permitido cancelar uma CTe na situação \"Autorizada\"!");
            return;
        }
        if (cancel::passosCancelamento().mdfeBloqueiaCTe)
            if (const auto situacao = cancel::passosCancelamento().mdfeBloqueiaCTe(id_cte)) {
                aviso("Atenção! O CTe não poderá ser cancelado pois está ligado a um MDFe que está com a situação \"" +
                      *situacao + "\"!");
                return;
            }
        // A title with money received blocks the cancellation until the user reverses the receipt.
        if (cteComTituloRecebido(id_cte)) {
            aviso("Atenção! O CTe não poderá ser cancelado pois possui título a receber baixado! "
                  "Para cancelar o CTe é necessário estornar a baixa do título.");
            return;
        }
        setarSituacaoCTeProcessamento(id_cte);
        retornoCancelamentoCTe.clear();
        if (!cancel::dadosCancelamento().cancelamento_nota) return;

        exibirLog("Configurando Cancelamento...", corLogPreto);
        db::Session& s = banco();
        if (!s.inTransaction()) s.startTransaction();
        const std::string justificativa = justificativaDe(Q_cancelamentoCTe);
        justificativaCancelamentoCTe = justificativa;
        // Called before the server for the same reason as in the NF-e: this step can be rolled
        // back, the authority's cannot.
        cancelarCTeBanco(int(id_cte), dataHoraTexto(Q_cancelamentoCTe.FieldByName("DATA_CANCELAMENTO_CTE")));
        const data::Field& fora = Q_cancelamentoCTe.FieldByName("DOCUMENTO_EMITIDO_FORA_SISTEMA");
        // A null flag counts as issued by the system and goes on to the server.
        if (!fora.IsNull() && fora.AsInteger() != 0) {
            // Issued outside the system: the authority knows nothing of it, so only the database
            // cancellation is kept.
            s.commit();
            return;
        }
        const std::string chave = Q_cancelamentoCTe.FieldByName("CHAVE_ACESSO").AsString();
        exibirLog("Carregando dados Cancelamento...", corLogPreto);
        exibirLog("Recebendo Retorno...", corLogPreto);
        const std::string resposta =
            cliente().chamar(server::endpoint("cte.cancela"), {{"ChaveNota", chave},
                                                               {"Justificativa", justificativa},
                                                               {"fuso", Q_cancelamentoCTe.FieldByName("FUSO").AsString()},
                                                               {"CNPJ", Q_cancelamentoCTe.FieldByName("CNPJ").AsString()},
                                                               {"Grupo", cliente().parametros().edoc_grupo}});
        server::validaException(resposta, cliente().delimitador());
        const server::RetornoCancelamento r = server::separarRetornoCancelamento(resposta, cliente().delimitador());
        // A refusal is an ordinary outcome here: the package's work is rolled back, the server's
        // message goes to the log in red and the method returns without throwing, so a caller
        // cannot tell it from success by exceptions.
        if (!codigoAceito(r.codigo)) {
            retornoCancelamentoCTe = r.mensagem;
            s.rollback();
            exibirLog("", corLogVerde);
            exibirLog(retornoCancelamentoCTe, corLogVermelho);
            return;
        }
        // Still inside the transaction, so an exception while handling the answer also undoes the
        // package's work.
        validaRetornoCancelamentoCTe(resposta, id_cte);
        s.commit();
        // Comes after the commit: if it throws, the handlers find no open transaction and the
        // database cancellation stays stored.
        setarSituacaoCTeCancelado(id_cte, chave, "N");
    } catch (const ui::AgentFailure&) {
        desfazTransacao();
        throw;
    } catch (const ui::EAbort&) {
        desfazTransacao();
        throw;
    } catch (const std::exception& e) {
        const std::string texto = e.what();
        desfazTransacao();
        ui::MessageDlg("Ocorreu um erro durante o cancelamento da CTe.\rVerifique a mensagem destacada em vermelho no "
                       "campo \"Progresso\" !",
                       ui::mtError, {ui::mbOK});
        throw ui::Error(texto);
    }
}

// Does not commit, so the effect lasts only if the caller's transaction does. The date is text in
// the layout of the mask, and an empty one is passed as null.
void TF_eDoc::cancelarCTeBanco(int id_cte, const std::string& data_cancelamento) {
    try {
        banco().execute("BEGIN\n"
                        "  KORVA.PKG_KORVA.SET_USUARIO(USER);\n"
                        "  korva_fis.pkg_cte.cancelar_cte(:id_cte,"
                        " TO_DATE(:data_cancelamento, 'dd/MM/YYYY HH24:MI:ss'), 'C');\n"
                        "END;",
                        {{"id_cte", id_cte},
                         {"data_cancelamento", data_cancelamento.empty() ? db::Value() : db::Value(data_cancelamento)}});
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(e.what());
    }
}

// One title with any amount received is enough, even in part: two titles with 0 and 150 received
// count as 1 and give true. A CT-e without titles counts 0 and gives false.
bool TF_eDoc::cteComTituloRecebido(double id_cte) {
    return banco()
               .scalar("SELECT /*PRG #30825*/ COUNT(*) FROM KORVA_FIS.CTE_TITULO_RECEBER T WHERE T.ID_CTE = :id_cte"
                       " AND KORVA_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS(T.SEQUENCIAL_TITULO_RECEBER) > 0",
                       {{"id_cte", id_cte}})
               .asInt() > 0;
}

// Goes from the note to its order, from there to the occurrence reports and then to their items.
// The joins need a match at each step, so a report without items does not count.
bool TF_eDoc::VerificaBO(int AID_NFe) {
    return banco()
               .scalar("SELECT /*PRG #30826*/ COUNT(*) FROM KORVA_MAT.NOTA_SAIDA S, KORVA_VEN.BOLETIM_OCORRENCIA_DEV B,"
                       " KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM I WHERE S.ID_NOTA_FISCAL = :id_nota_fiscal"
                       " AND B.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO"
                       " AND I.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV",
                       {{"id_nota_fiscal", AID_NFe}})
               .asInt() > 0;
}

// ---------------------------------------------------------------------------------------------------
// Undoing a trip CT-e's invoicing

void TF_eDoc::desfaturarCTe(int id_viagem, int id_cte) {
    // Both blocks commit by themselves, unlike the cancellation packages, so each CT-e is final as
    // soon as its call returns and anything pending on the session is committed with it. The path
    // depends on whether the check query is open with rows at this moment; on the shipment path
    // the trip id is not used and 0 is sent.
    try {
        // A trip reached from a shipment whose notes have CT-e is undone through the shipment.
        if (Q_VerificaFat_NFe_CTe.Active() && !Q_VerificaFat_NFe_CTe.IsEmpty())
            banco().execute("BEGIN\n  korva_fis.pkg_cte.DESFATURAR_CTE_ROMANEIO(0, :p_id_cte); \n  COMMIT;\nEND;",
                            {{"p_id_cte", id_cte}});
        else
            banco().execute("BEGIN\n  korva_fis.pkg_cte.DESFATURAR_CTE(:p_id_viagem, :p_id_cte); \n  COMMIT;\nEND;",
                            {{"p_id_viagem", id_viagem}, {"p_id_cte", id_cte}});
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(e.what());
    }
}

void TF_eDoc::btnDesfazerFaturamentoCTeClick(ui::Component*) {
    // Permission, selection and confirmation are settled before the buttons are disabled, so a
    // refusal or a "No" leaves the screen as it was.
    shell::VerificaPermissaoManifestoCTe();
    data::Query& Q_CTes = selecionarCTe();
    verificaSelecaoFaturamento(Q_CTes);
    if (ui::MessageDlg("Deseja desfazer o faturamento do(s) CTe(s) selecionado(s)?", ui::mtConfirmation,
                       {ui::mbYes, ui::mbNo}) != ui::mrYes)
        ui::Abort();
    habilitaBotoes(false);
    try {
        data::Query& viagens = Q_Viagem;
        // Walks the whole trip grid, which moves its current row, and handles the rows whose SEL
        // is 1; a missing or null mark is skipped. Since each call commits, an error on the third
        // marked row leaves the first two undone and the rest untouched.
        for (viagens.First(); !viagens.Eof(); viagens.Next()) {
            const data::Field* sel = viagens.FindField("SEL");
            if (!sel || sel->IsNull() || sel->AsInteger() != 1) continue;
            desfaturarCTe(int(viagens.FieldByName("ID_CTE_VIAGEM").AsInteger()),
                          int(viagens.FieldByName("ID_CTE").AsInteger()));
        }
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (...) {
        // Gives the user back the buttons and the marked rows before the error goes on to the
        // caller.
        habilitaBotoes(true);
        reselecionarCTe(Q_CTes);
        throw;
    }
    ui::MessageDlg("Processamento Concluído!", ui::mtInformation, {ui::mbOK});
    // The CT-e just undone, marked again in the trip grid.
    reselecionarCTe(Q_CTes);
    habilitaBotoes(true);
}

}  // namespace edoc::manager
