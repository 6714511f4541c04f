// The e-mail of issued NFS-e through the document server: one request per billing address of the
// recipient, the resend of the selected notes and its check.
#include <string>
#include <vector>

#include "edoc/cancel/PassosCancelamento.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/server/RetornoManager.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"

namespace edoc::manager {

namespace {

// The cast cuts the decimals and the comparison detects whether there were any: 1024.0 gives
// "1024", while 10.5 keeps the field's own text. Null gives an empty text.
std::string numeroTexto(const data::Field& f) {
    if (f.IsNull()) return "";
    const double v = f.AsFloat();
    const long long i = static_cast<long long>(v);
    return double(i) == v ? std::to_string(i) : f.AsString();
}

// The body must arrive already encoded as a form. The connection is tested first, so a missing
// configuration gives its own message instead of a network error.
std::string postCorpo(server::DocServerClient& c, const std::string& caminho, const std::string& corpo) {
    if (!c.conectado()) throw server::ErroManager("Atenção! A conexão com o Manager eDoc não está configurada!");
    const net::HttpResponse r = c.http().post(c.ServerURL() + caminho, corpo, "application/x-www-form-urlencoded");
    r.expectSuccess();
    return r.body;
}

}  // namespace

// Ordinary failures end here as a red line and are not passed on, so a batch goes on with its next
// note. The try surrounds the loop over the addresses: after one failure the remaining addresses
// of this note are not tried.
void TF_eDoc::enviarEmailNFSe(int id_nota_fiscal, const std::string& nome_dest, const std::string& numero_documento,
                              double id_entidade) {
    const std::string assunto = "Envio de Nota de Serviço Eletronica - " + numero_documento;
    const std::string texto =
        "Segue em anexo o XML e o PDF da Nota de Servico Eletronica, numero documento: " + numero_documento;
    try {
        exibirLog("Configurando envio de email...", corLogPreto);
        exibirLog("Carregando parâmetros...", corLogPreto);
        const db::ResultSet emails = db::database("Data_Base").query(
            "SELECT EMAIL FROM KORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = :ID AND TIPO_MAIL = 'FA'"
            " ORDER BY ID_ENTIDADE_EMAIL",
            {{"ID", id_entidade}});
        // A recipient without an address of type 'FA' is reported and the method returns normally.
        if (emails.empty()) {
            exibirLog("Não existe email cadastrado para destinatário: " + nome_dest + ", nota :" + numero_documento,
                      corLogVermelho);
            return;
        }
        const server::ParametrosEDoc& p = cliente().parametros();
        for (std::size_t i = 0; i < emails.rows.size(); ++i) {
            // EMAIL is the single column of the query, so front() is the address.
            const db::Value& email = emails.rows[i].front();
            std::string handle;
            // The request names the note by the server's handle, which is looked up from the
            // note's id; a note the server does not have raises an error before anything is
            // posted.
            buscarHandleNFSe(handle, id_nota_fiscal);
            const std::string corpo = cancel::corpoRequisicaoEmail({{"EmailTomador", email.isNull() ? "" : email.asString()},
                                                                    {"Handle", handle},
                                                                    {"CNPJ", p.cnpj},
                                                                    {"NomeCidade", p.cidade},
                                                                    {"EmailCCo", ""},
                                                                    {"EmailCC", ""},
                                                                    {"Assunto", assunto},
                                                                    {"Texto", texto}});
            exibirLog("Enviando email...", corLogPreto);
            const std::string resposta = postCorpo(cliente(), "/ManagerAPIWeb/nfse/email", corpo);
            exibirLog("Recuperando retorno...", corLogPreto);
            // The reply's text can itself carry an error, so it is checked before the green line
            // reports success.
            server::validaException(resposta, cliente().delimitador());
            exibirLog(resposta + "! Nota: " + numero_documento + " ! Destinatário :" + nome_dest, corLogVerde);
        }
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        habilitaBotoes(true, true);
        exibirLog(e.what(), corLogVermelho);
    }
}

// Walks all rows before complaining, so one message names every refused note. Just the first
// letter of SITUACAO counts, and an empty one is refused: rows 10 'A', 11 'P' and 12 'D' give the
// list "11,12".
void TF_eDoc::verificaSelecaoReenviarEmailNFSe(data::DataSet& q) {
    std::string lista;
    int linhas = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        ++linhas;
        const std::string s = q.FieldByName("SITUACAO").AsString();
        if (!s.empty() && (s[0] == 'A' || s[0] == 'C')) continue;
        if (!lista.empty()) lista += ",";
        lista += numeroTexto(q.FieldByName("NUMERO_DOCUMENTO"));
    }
    // Leaves the cursor on the first row again after the walk.
    q.First();
    if (!lista.empty()) {
        ui::MessageDlg("Para a(s) NFSe(s) " + lista +
                           " selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de NFSes "
                           "Autorizadas ou Canceladas! ",
                       ui::mtWarning, {ui::mbOK});
        ui::Abort();
    }
    // An empty selection gives an empty list too, so it passes the test above and needs this one.
    if (linhas == 0) {
        ui::MessageDlg("Atenção! Selecione uma NFS-e para prosseguir! ", ui::mtWarning, {ui::mbOK});
        ui::Abort();
    }
}

// Keeps the buttons disabled for the whole run and enables them on both ways out. It leaves the
// cursor of the query at the end.
void TF_eDoc::gerenciaEnvioemailsNFSe(data::Query& query) {
    habilitaBotoes(false);
    try {
        for (query.First(); !query.Eof(); query.Next())
            enviarEmailNFSe(int(query.FieldByName("ID_NOTA_FISCAL").AsInteger()),
                            query.FieldByName("NOME_DEST").AsString(), numeroTexto(query.FieldByName("NUMERO_DOCUMENTO")),
                            query.FieldByName("ID_ENTIDADE_DEST").AsFloat());
    } catch (...) {
        // enviarEmailNFSe handles its ordinary failures itself; what arrives here is an
        // AgentFailure or an error from reading the query, and it goes on to the caller.
        habilitaBotoes(true);
        throw;
    }
    habilitaBotoes(true);
}

// The selection is checked before the question, so nobody confirms a resend that would then be
// refused.
void TF_eDoc::gerenciaReenvioemailsNFSe(data::Query& query) {
    verificaSelecaoReenviarEmailNFSe(query);
    if (ui::MessageDlg("Deseja reenviar o email da NFS-e?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes)
        return;
    // Cleared only after the Yes, so declining keeps the earlier log.
    RichProgresso->Clear();
    gerenciaEnvioemailsNFSe(query);
}

}  // namespace edoc::manager
