// Emission modes of the points of sale: the document server's NFC-e and NF-e modes read and switched,
// the NF-e status read into a TStatusNFCe, the mode recorded on the company's points of sale and the
// log of every switch.
#include <cmath>
#include <cstdio>

#include "edoc/manager/U_eDoc.h"
#include "edoc/pos/PontoDeVenda.h"
#include "edoc/server/Endpoints.h"
#include "edoc/server/RetornoManager.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Dialogs.h"
#include "shell/ConexaoFireDAC.h"

namespace edoc::pos {

// Translates the emission code of the point of sale into the server's mode name: "5" gives "FSDA"
// and "9" gives "10". Any other code than these and "1" gives an empty text, which
// SetarModoManagerNFCe passes on as it is.
std::string modoManagerNFCe(const std::string& modo) {
    if (modo == "1") return "1";
    if (modo == "5") return "FSDA";
    if (modo == "9") return "10";
    return "";
}

// Only the exact spelling "FS-DA" is rewritten; every other mode goes to the server as received.
std::string modoManagerNFe(const std::string& modo) { return modo == "FS-DA" ? "FSDA" : modo; }

}  // namespace edoc::pos

namespace edoc::manager {

namespace {

// Changes ASCII letters only. The bytes of accented UTF-8 letters lie outside a to z and stay
// intact.
std::string maiusculas(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// A number as plain decimal text: 7 -> "7", 7.5 -> "7.5".
std::string decimal(double v) {
    char b[64];
    // Whole numbers below 1e15 in size are printed without a fraction. From there on the 15-digit
    // form applies, so 1e15 itself becomes "1e+15".
    if (std::floor(v) == v && std::fabs(v) < 1e15)
        std::snprintf(b, sizeof b, "%.0f", v);
    else
        std::snprintf(b, sizeof b, "%.15g", v);
    return b;
}

// The first `n` characters of a UTF-8 text.
std::string primeiros(const std::string& t, std::size_t n) {
    std::size_t i = 0, contados = 0;
    while (i < t.size() && contados < n) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        // The lead byte tells how many bytes the character takes, so no character is cut in half.
        // For "São" and n = 2, i goes from 0 to 1 and then to 3, which returns "Sã" in three
        // bytes. A stray byte advances by one, so the loop always ends.
        i += c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        ++contados;
    }
    // A text that breaks off inside a character can push i past the end, hence the min.
    return t.substr(0, std::min(i, t.size()));
}

// tcDBE selects the FireDAC connection, any other value the "Data_Base" one. A transaction open on
// one does not cover work done on the other.
db::Session& sessaoDa(TTipoConexao tipo) {
    return tipo == TTipoConexao::tcDBE ? shell::ConexaoFireDAC() : db::database("Data_Base");
}

// Shows the error and returns, so a mode change that fails does not raise in the caller.
void erroModo(const std::string& mensagem) {
    ui::MessageDlg("Problemas ao alterar Modo!\r" + mensagem, ui::mtError, {ui::mbOK});
}

}  // namespace

// True only when the server answers and the answer is not an error reply. A failed call counts as
// inactive, while AgentFailure still goes up.
bool TF_eDoc::verificarManagerAtivoNFCe() {
    try {
        return !server::validaExceptionSemRetornarExcecao(cliente().chamar(server::endpoint("nfce.modo")));
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

// Hands back the reply untested, so an error reply also arrives as plain text and is for the
// caller to recognise.
std::string TF_eDoc::ConsultaFormaEmissaoNFCE() { return cliente().chamar(server::endpoint("nfce.modo.config")); }

std::string TF_eDoc::ConsultaFormaEmissaoNFE() { return cliente().chamar(server::endpoint("nfe.modo.config")); }

// A failed switch is shown in a dialog and not reported to the caller, for whom both outcomes
// return alike.
void TF_eDoc::SetarModoManagerNFCe(const std::string& modo) {
    try {
        const std::string r = cliente().chamar(server::endpoint("nfce.modo.altera"), {{"modo", pos::modoManagerNFCe(modo)}});
        // An error reply is a failed switch, never a silent success.
        server::validaException(r, cliente().delimitador());
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        erroModo(e.what());
    }
}

// An empty mode does nothing. The success message appears only after the reply has passed the
// exception test; otherwise the error dialog takes its place.
void TF_eDoc::AlterarModoNFeParametros(const std::string& modo) {
    if (modo.empty()) return;
    try {
        const std::string r = cliente().chamar(server::endpoint("nfe.modo.altera"), {{"modo", pos::modoManagerNFe(modo)}});
        server::validaException(r, cliente().delimitador());
        // Compared in capitals, so "Normal" and "NORMAL" both get the message without the word
        // Contingência.
        if (maiusculas(modo) != "NORMAL")
            ui::MessageDlg("Modo de Emissão alterado com sucesso para Contingência " + modo + "\r", ui::mtInformation, {ui::mbOK});
        else
            ui::MessageDlg("Modo de Emissão alterado com sucesso para " + modo, ui::mtInformation, {ui::mbOK});
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        erroModo(e.what());
    }
}

std::string TF_eDoc::ConsultarStatusNFeParametros() {
    const std::string r = cliente().chamar(server::endpoint("nfe.status"));
    // Tested before the general exception check, so this case ends with "" instead of an
    // exception. Callers must treat an empty result as no status.
    if (verificarCertificadoVencido(r)) return "";
    server::validaException(r, cliente().delimitador());
    return r;
}

TStatusNFCe TF_eDoc::ValidarStatusNFeParametros(const std::string& retorno) {
    return pos::validarStatusNFeParametros(retorno);
}

// Records the mode on all active points of sale of the company in one UPDATE. The COMMIT in the
// block ends any transaction open on the chosen session, so a caller cannot roll this back.
void TF_eDoc::AtualizarTipoEmissaoPDVs(const std::string& TipoEmissao, TTipoConexao TipoConexao, double Codigo_Empresa,
                                       const std::string& Motivo_Contingencia, shell::TDateTime Data_Contingencia) {
    // The date goes as the screens write it, every value bound.
    const db::Value data = Data_Contingencia > 0
                               ? db::Value::text(data::FormatDateTime("dd/mm/yyyy hh:nn:ss", data::DateTime{Data_Contingencia}))
                               : db::Value();
    sessaoDa(TipoConexao)
        .execute("BEGIN\n  UPDATE KORVA_PDV.PDV SET TIPO_EMISSAO = :TIPO_EMISSAO,"
                 " CONTINGENCIA_DATA = KORVA_PDV.FORMAT_DATE_PDV(:CONTINGENCIA_DATA),"
                 " CONTINGENCIA_MOTIVO = :CONTINGENCIA_MOTIVO"
                 " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND ATIVO = 1;\n  COMMIT;\nEND;",
                 {{"TIPO_EMISSAO", db::Value::text(TipoEmissao)},
                  {"CONTINGENCIA_DATA", data},
                  {"CONTINGENCIA_MOTIVO", db::Value::text(Motivo_Contingencia)},
                  {"CODIGO_EMPRESA", Codigo_Empresa}});
}

// Writes one log row for each active ONLINE point of sale of the company. The date comes from the
// PDV table, so a new contingency date is logged only if AtualizarTipoEmissaoPDVs has stored it
// before this call.
void TF_eDoc::InserirLogTipoEmissao(double SequencialPDV, double TipoEmissao, double IdUsuario, double CodigoEmpresa,
                                    const std::string& Motivo, const std::string& Usuario,
                                    const std::string& ContingenciaForma, TTipoConexao TipoConexao) {
    db::Session& s = sessaoDa(TipoConexao);
    const db::ResultSet pdvs = s.query(
        "SELECT SEQUENCIAL_PDV, CONTINGENCIA_DATA FROM KORVA_PDV.PDV"
        " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND ATIVO = 1 AND MODO_INTEGRACAO = 'ONLINE'"
        " ORDER BY SEQUENCIAL_PDV",
        {{"CODIGO_EMPRESA", CodigoEmpresa}});
    // Reason given to the points of sale other than the one that made the switch. For number 7 and
    // "Sem internet" it ends in "7 Motivo: Sem internet". The limit of 256 counts characters, not
    // bytes.
    const std::string outro = primeiros("Tipo Emissão Alterado pelo PDV:  " + decimal(SequencialPDV) + " Motivo: " + Motivo, 256);
    // Opens a transaction only when the caller has none, so the rows are stored together or not at
    // all. Within a caller's transaction, the commit and rollback are left to the caller.
    const bool propria = !s.inTransaction();
    if (propria) s.startTransaction();
    try {
        for (std::size_t i = 0; i < pdvs.rows.size(); ++i) {
            const db::Value seq = pdvs.at(i, "SEQUENCIAL_PDV");
            const db::Value contingencia = pdvs.at(i, "CONTINGENCIA_DATA");
            const db::Value id = s.scalar("SELECT KORVA_PDV.SQ_PDV_LOG_TIPO_EMISSAO.NEXTVAL FROM DUAL");
            // A point of sale with no contingency date gets the session's current time. One with a
            // null number gets the text for the others, since it cannot be matched to
            // SequencialPDV.
            s.execute("INSERT INTO KORVA_PDV.PDV_LOG_TIPO_EMISSAO (ID_PDV_LOG_TIPO_EMISSAO, SEQUENCIAL_PDV, DATA, MOTIVO,"
                      " TIPO_EMISSAO, USUARIO, ID_USUARIO, CONTINGENCIA_FORMA)"
                      " VALUES (:ID, :SEQUENCIAL_PDV, :DATA, :MOTIVO, :TIPO_EMISSAO, :USUARIO, :ID_USUARIO, :CONTINGENCIA_FORMA)",
                      {{"ID", id},
                       {"SEQUENCIAL_PDV", seq},
                       {"DATA", contingencia.isNull() ? db::Value::dateTime(s.now()) : contingencia},
                       {"MOTIVO", db::Value::text(!seq.isNull() && seq.asDouble() == SequencialPDV ? Motivo : outro)},
                       {"TIPO_EMISSAO", TipoEmissao},
                       {"USUARIO", db::Value::text(Usuario)},
                       {"ID_USUARIO", IdUsuario},
                       {"CONTINGENCIA_FORMA", db::Value::text(ContingenciaForma)}});
        }
        if (propria) s.commit();
    } catch (...) {
        // The transaction is checked again because a failed commit may already have ended it. The
        // error is then passed on in either case.
        if (propria && s.inTransaction()) s.rollback();
        throw;
    }
}

}  // namespace edoc::manager
