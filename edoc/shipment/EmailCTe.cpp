// The CT-e e-mail of the resend button: the document server mails the CT-e's XML and PDF to each
// billing address of the taker, one request per address.
#include "edoc/cancel/PassosCancelamento.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/server/RetornoManager.h"
#include "edoc/shipment/ExpedicaoInterno.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Abort.h"
#include "shell/U_KORVA_Texto.h"

namespace edoc::shipment {

using manager::corLogPreto;
using manager::corLogVerde;
using manager::corLogVermelho;

// Addresses are served in turn and the first failure ends the loop: with three addresses and an
// error at the second, the first has its mail and the third gets none. The error is logged here,
// so the caller is not told by an exception.
void enviarEmailCTe(manager::TF_eDoc& f, const std::string& chave, const std::string& destinatario,
                    const std::string& numero, double id_entidade) {
    try {
        const std::string assunto = "Envio de Conhecimento Transporte Eletrônico CT-e: " + numero;
        const std::string texto = "Segue em anexo o XML e o PDF do Conhecimento Transporte Eletrônico";
        f.exibirLog("Configurando envio de email...", corLogPreto);
        f.exibirLog("Carregando parâmetros...", corLogPreto);
        data::Query Q_email("Q_email");
        // DISTINCT keeps an address registered twice for the same entity from getting the mail
        // twice.
        Q_email.SQL().SetText(
            "SELECT /*PRG #9084*/ DISTINCT EE.EMAIL FROM KORVA_VEN.ENTIDADE_EMAIL EE"
            " WHERE EE.ID_ENTIDADE = :id_entidade AND EE.TIPO_MAIL = 'FA' AND EE.EMAIL IS NOT NULL ORDER BY EE.EMAIL");
        Q_email.ParamByName("id_entidade").DataType = data::FieldType::Float;
        Q_email.ParamByName("id_entidade").SetValue(data::Variant(id_entidade));
        Q_email.Open();
        // Leaves before the document server is touched, so a missing address is reported even when
        // no connection is configured.
        if (Q_email.IsEmpty()) {
            f.exibirLog("Não existe email cadastrado para destinatário: " + destinatario + ", cte :" + numero,
                        corLogVermelho);
            return;
        }
        server::DocServerClient& c = f.cliente();
        for (Q_email.First(); !Q_email.Eof(); Q_email.Next()) {
            // The body is built anew for each address, as one request carries one recipient; only
            // that entry differs between rounds.
            const std::string corpo = cancel::corpoRequisicaoEmail({{"EmailDestinatario", Q_email.FieldByName("EMAIL").AsString()},
                                                                    {"ChaveNota", chave},
                                                                    {"Assunto", assunto},
                                                                    {"Texto", texto},
                                                                    {"EmailCCo", ""},
                                                                    {"EmailCC", ""},
                                                                    {"AnexaPDF", "1"}});
            f.exibirLog("Enviando email...", corLogPreto);
            // Tested before the URL is put together; the exception goes to the handler below and
            // becomes a red log line.
            if (!c.conectado()) throw server::ErroManager("Atenção! A conexão com o Manager eDoc não está configurada!");
            const net::HttpResponse r =
                c.http().post(c.ServerURL() + "/ManagerAPIWeb/cte/email", corpo, "application/x-www-form-urlencoded");
            // The HTTP status is checked before the body is read as the server's answer.
            r.expectSuccess();
            f.exibirLog("Recuperando retorno...", corLogPreto);
            // A successful status can still carry an error in the body, so the body is checked
            // before it is logged in green as the result.
            server::validaException(r.body, c.delimitador());
            f.exibirLog(r.body + "! CTe: " + numero + " ! Destinatário :" + destinatario, corLogVerde);
        }
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        // Buttons are enabled again only on this path; after a success, an empty address list or
        // an AgentFailure, their state is left to the caller.
        f.habilitaBotoes(true, true);
        f.exibirLog(e.what(), corLogVermelho);
    }
}

}  // namespace edoc::shipment
