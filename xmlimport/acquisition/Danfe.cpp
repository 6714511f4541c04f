/*
 * Fetches the printable DANFE of an invoice and opens it on the user's machine. The document
 * server is asked first and answers with an address, the PDF is downloaded from there, written to
 * a temporary file and opened. The click handler only chooses the client, server and key, which
 * depend on the screen's generation.
 */
#include "xmlimport/acquisition/Danfe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "platform/net/HttpError.h"
#include "platform/net/Url.h"
#include "platform/sys/TempFolder.h"
#include "shell/U_KORVA_Arquivos.h"
#include "xmlimport/acquisition/TF_DadosXml.h"
#include "xmlimport/engine/TF_Mapeamento.h"

namespace xmlimport::acquisition {

namespace {

constexpr const char* kFalha = "Não foi possível obter o DANFE da nota: ";

// Gives each failure the same opening words; being noreturn, it lets callers carry on without an
// else.
[[noreturn]] void falha(const std::string& motivo) { throw std::runtime_error(kFalha + motivo); }

bool comeca(const std::string& texto, const std::string& prefixo) {
    if (texto.size() < prefixo.size()) return false;
    for (std::size_t i = 0; i < prefixo.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(texto[i])) != prefixo[i]) return false;
    return true;
}

// Drops control characters such as line ends as well as blanks. The unsigned cast keeps accented
// bytes, negative in a signed char, from counting as blanks.
std::string apara(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
    return s.substr(a, b - a);
}

// A file of its own in the user's temporary folder, named after the key's letters and digits.
std::string gravaPdf(const std::string& chave, const std::string& pdf) {
    std::string nome;
    for (char c : chave)
        if (std::isalnum(static_cast<unsigned char>(c))) nome += c;
    std::string caminho = sys::privateTempFolder() + nome + "_XXXXXX.pdf";
    std::vector<char> modelo(caminho.begin(), caminho.end());
    modelo.push_back('\0');
    // The 4 is the length of ".pdf", which tells mkstemps that the six X stand just before it. The
    // call writes the final name into the buffer, hence the writable, null-terminated copy.
    const int fd = ::mkstemps(modelo.data(), 4);
    if (fd < 0) falha("o arquivo temporário não pôde ser criado.");
    caminho.assign(modelo.data());
    std::size_t escrito = 0;
    while (escrito < pdf.size()) {
        // A write may take only part of the data, so the loop goes on from what was written; on
        // failure the partial file is removed before raising.
        const ssize_t n = ::write(fd, pdf.data() + escrito, pdf.size() - escrito);
        if (n <= 0) {
            ::close(fd);
            ::unlink(caminho.c_str());
            falha("o arquivo temporário não pôde ser gravado.");
        }
        escrito += std::size_t(n);
    }
    ::close(fd);
    return caminho;
}

}  // namespace

std::string AbreDanfe(net::HttpClient& cliente, const std::string& serverUrl, const std::string& chave) {
    const net::HttpResponse r =
        cliente.get(serverUrl + "/ManagerAPIWeb/nfe/imprime?ChaveNota=" + net::urlEncode(chave) + "&Url=1");
    if (!r.success()) falha("o servidor de documentos respondeu com o status " + std::to_string(r.status) + ".");
    const std::string endereco = apara(r.body);
    if (!comeca(endereco, "http://") && !comeca(endereco, "https://"))
        falha("o servidor de documentos não devolveu um endereço http ou https.");
    std::string pdf;
    try {
        net::HttpOptions o;
        o.followRedirects = true;
        net::HttpClient download(o);
        const net::HttpResponse d = download.get(endereco);
        if (!d.success()) falha("o download respondeu com o status " + std::to_string(d.status) + ".");
        pdf = d.body;
    } catch (const net::HttpError& e) {
        falha(std::string("o download falhou (") + e.what() + ").");
    }
    // A successful status may still bring an error page, so the content itself must begin as a PDF
    // before anything is written to disk.
    if (pdf.rfind("%PDF-", 0) != 0) falha("o arquivo recebido não é um PDF.");
    const std::string caminho = gravaPdf(chave, pdf);
    if (!shell::AbreArquivo(caminho)) falha("o arquivo " + caminho + " não pôde ser aberto.");
    return caminho;
}

void btnPreviewClick(engine::TF_Mapeamento& tela) {
    if (tela.perfil().geracaoAtual) {
        // The current screens ask through the invoice list's client, connected by its conectaEdoc.
        invoices::TF_Nota_Entrada_Novo* lista = tela.contexto().ListaNovo();
        if (!lista) throw std::runtime_error(kDanfeSemLista);
        // An address already known is used again; the connection is made only while it is empty.
        if (lista->ServerURL.empty()) lista->conectaEdoc();
        AbreDanfe(lista->IdHTTP1, lista->ServerURL, tela.nChaveAcesso);
        return;
    }
    TF_DadosXml* dialogo = DialogoDe(tela.contexto().dialogo);
    if (!dialogo) throw std::runtime_error(kDanfeSemDialogo);
    AbreDanfe(dialogo->IdHTTP1, dialogo->ServerURL, dialogo->edt_ChaveAcesso->Text());
}

}  // namespace xmlimport::acquisition
