// Prints of a coupon through the document server in the way the point of sale is configured, its
// PDF on screen and its e-mail.
#include <exception>

#include "edoc/cancel/DownloadVerificado.h"
#include "edoc/cancel/PassosCancelamento.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/server/RetornoManager.h"
#include "platform/data/Field.h"
#include "platform/net/Url.h"
#include "platform/sys/Shell.h"
#include "shell/U_KORVA_Texto.h"

namespace edoc::manager {

namespace {

constexpr const char* kSeparador = "----------------------------------------";

// A closed or empty query, an absent column and a null all give "". For FORMA_IMPRESSAO that
// matches none of the configured modes, so an NFC-e is not printed.
std::string campoPDV(data::Query& q, const char* nome) {
    if (!q.Active() || q.IsEmpty()) return "";
    const data::Field* f = q.FindField(nome);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

// A PDF begins with "%PDF". Searching with rfind from position 0 tests only the start, so an HTML
// error page, or a PDF with text ahead of it, is refused.
bool pareceArquivoPdf(const std::string& c) { return c.rfind("%PDF", 0) == 0; }

// Sends a body that the caller has already form-encoded. A missing connection raises before any
// request, and an HTTP status that is not a success raises before the body is returned.
std::string postCorpo(server::DocServerClient& c, const std::string& caminho, const std::string& corpo) {
    if (!c.conectado()) throw server::ErroManager("Atenção! A conexão com o Manager eDoc não está configurada!");
    const net::HttpResponse r = c.http().post(c.ServerURL() + caminho, corpo, "application/x-www-form-urlencoded");
    r.expectSuccess();
    return r.body;
}

}  // namespace

namespace {

// The PDF at the address of a reply that passed the exception test, fetched through the checked
// download into the private temporary folder as key + ".pdf", and handed to the shell. The file stays
// while the form lives.
void entregaPdf(TF_eDoc& f, const std::string& resposta, const std::string& chave, const char* verbo,
                sys::ShowWindow janela) {
    // Tested first so that an error text is not used as a download address.
    server::validaException(resposta, f.cliente().delimitador());
    cancel::OpcoesDownload o;
    o.nomeArquivo = chave + ".pdf";
    o.confereConteudo = [](const std::string& c) { return pareceArquivoPdf(c); };
    o.http = f.cliente().http().options();
    // Shared ownership lets the list of the form take over the downloaded file below. If the shell
    // call raises, this pointer is the last owner and the file is not added to the list.
    auto arquivo = std::make_shared<cancel::ArquivoBaixado>(cancel::baixarVerificado(shell::AparaTexto(resposta), o));
    sys::shell().execute({verbo, arquivo->caminho(), "", janela});
    f.pdfsNFCe.push_back(std::move(arquivo));
}

bool ehNFCe(TTipoEnvioNFCe t) { return t == TTipoEnvioNFCe::teNFCE; }

}  // namespace

// TipoImpressao is "I" right after a send and "R" for a second copy. An NF-e ignores it and opens
// as a PDF; for an NFC-e, FORMA_IMPRESSAO and TipoImpressao together choose the path. Returns the
// server's reply, or "" when there is no key or nothing was requested.
std::string TF_eDoc::ImprimirNFe_NFCeManagerEdoc(const std::string& /*ID_CUPOM*/, const std::string& chave_acesso,
                                                 TTipoEnvioNFCe TipoEnvio, const std::string& TipoImpressao) {
    const std::string chave = shell::AparaTexto(chave_acesso);
    if (chave.empty()) return "";
    try {
        const std::string k = net::urlEncode(chave);
        if (!ehNFCe(TipoEnvio)) {
            const std::string r = cliente().get("/ManagerAPIWeb/nfe/imprime?chavenota=" + k + "&url=1&ModoImpressao=PDF");
            entregaPdf(*this, r, chave, "open", sys::ShowWindow::Hidden);
            return r;
        }
        const std::string forma = campoPDV(Q_Parametros_NFCe_DBE, "FORMA_IMPRESSAO");
        // The server prints the second copy itself, with Url=0, so there is no PDF to fetch. The
        // printer parameter is left out when none is configured.
        if (forma == "E" && TipoImpressao == "R") {
            const std::string impressora = campoPDV(Q_Parametros_NFCe_DBE, "NFCE_IMPRESSORA");
            return cliente().get("/ManagerAPIWeb/nfce/imprime?ChaveNota=" + k + "&Url=0" + "&ModoImpressao=impressora" +
                                 (impressora.empty() ? "" : "&Impressora=" + net::urlEncode(impressora)) +
                                 "&quantidade=1&TextoLivre=SEGUNDA%20VIA");
        }
        // Mode L prints from this machine on both occasions: the PDF is downloaded and given to
        // the shell with the verb "print". Only a second copy carries the SEGUNDA VIA text.
        if (forma == "L") {
            const std::string r = cliente().get("/ManagerAPIWeb/nfce/imprime?chavenota=" + k +
                                                (TipoImpressao == "R" ? "&url=1&TextoLivre=SEGUNDA%20VIA" : "&url=1"));
            entregaPdf(*this, r, chave, "print", sys::ShowWindow::Hidden);
            return r;
        }
        // The request names the coupon by key, and the company by the CNPJ and group of the point
        // of sale's parameters.
        if (forma == "P" && TipoImpressao == "R") {
            return cliente().postForm("/ManagerAPIWeb/printmanager",
                                      {{"chave", chave},
                                       {"Visao", "TspdNFCe"},
                                       {"sincronizadopm", "0"},
                                       {"cnpj", campoPDV(Q_Parametros_NFCe_DBE, "CNPJ")},
                                       {"grupo", campoPDV(Q_Parametros_NFCe_DBE, "EDOC_GRUPO")}});
        }
        // "E" or "P" after a send: the server prints on its own; any other mode prints nothing.
        return "";
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        // Other errors leave as ui::Error with the same text. During a send, transmitirNFCe
        // catches it and logs it.
        throw ui::Error(e.what());
    }
}

// Asks for a second copy, so modes E and P, which request nothing after a send, do print here.
void TF_eDoc::ImprimirNFCe(const std::string& chave_acesso, ui::RichLog*) {
    ImprimirNFe_NFCeManagerEdoc("", chave_acesso, TTipoEnvioNFCe::teNFCE, "R");
}

// Opens the PDF in a normal window whatever the print mode is. The log lines carry coupon id 0
// because only the key is known here; an empty key leaves just the log lines.
void TF_eDoc::PreviewNFCe(const std::string& chave_acesso, ui::RichLog* mmFita) {
    RegistrarLogNFCe(kSeparador, mmFita, 0);
    RegistrarLogNFCe("  Gerando PDF...", mmFita, 0);
    const std::string chave = shell::AparaTexto(chave_acesso);
    if (!chave.empty()) {
        // One request, one fetch, one file opened: the NF-e print path renders any key as a PDF address.
        const std::string r =
            cliente().get("/ManagerAPIWeb/nfe/imprime?chavenota=" + net::urlEncode(chave) + "&url=1&ModoImpressao=PDF");
        entregaPdf(*this, r, chave, "open", sys::ShowWindow::Normal);
    }
    RegistrarLogNFCe(kSeparador, mmFita, 0);
}

// Puts the raw reply in retorno without testing it; EnviarEmailNFCe does that. If the request
// raises, retorno keeps its earlier value.
void TF_eDoc::enviarEmailManager(const std::string& Emails, const std::string& chave, std::string& retorno,
                                 TTipoEnvioNFCe TipoEnvio) {
    const std::string corpo = cancel::corpoRequisicaoEmail({{"EmailDestinatario", Emails}, {"ChaveNota", chave}});
    retorno = postCorpo(cliente(), ehNFCe(TipoEnvio) ? "/ManagerAPIWeb/nfce/email" : "/ManagerAPIWeb/nfe/email", corpo);
}

// Does nothing, not even a log line, when no address is given. Otherwise a failure reaches the
// caller, but only after the log block has been completed.
void TF_eDoc::EnviarEmailNFCe(double idCupom, const std::string& Emails, const std::string& Chave_Acesso,
                              ui::RichLog* mmFita, TTipoEnvioNFCe TipoEnvio) {
    if (Emails.empty()) return;
    RegistrarLogNFCe(kSeparador, mmFita, idCupom);
    RegistrarLogNFCe("Enviando e-mail...", mmFita, idCupom);
    std::string retorno;
    std::exception_ptr erro;
    try {
        enviarEmailManager(Emails, Chave_Acesso, retorno, TipoEnvio);
        server::validaException(retorno, cliente().delimitador());
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (...) {
        // Held rather than thrown at once, so that the server's reply and the closing separator
        // still get into the log; the last line raises it again unchanged.
        erro = std::current_exception();
    }
    RegistrarLogNFCe("   " + retorno, mmFita, idCupom);
    RegistrarLogNFCe("   E-mail enviado para: " + Emails, mmFita, idCupom);
    RegistrarLogNFCe(kSeparador, mmFita, idCupom);
    if (erro) std::rethrow_exception(erro);
}

}  // namespace edoc::manager
