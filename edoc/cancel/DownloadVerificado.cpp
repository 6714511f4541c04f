/*
 * Downloads an address into memory, checks the reply, and only then writes it to disk, returning
 * an object that owns the file and deletes it on destruction. baixarVerificado tests the scheme
 * before any request, then the status, the announced length, the real length and the caller's
 * content check. The disk is touched after the last of these, so a refusal has no file to clean
 * up.
 */
#include "edoc/cancel/DownloadVerificado.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/net/HttpClient.h"
#include "platform/net/Url.h"
#include "platform/sys/TempFolder.h"

namespace edoc::cancel {

namespace {

std::string minusculas(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool esquemaPermitido(const std::string& endereco) {
    const std::string e = minusculas(endereco.substr(0, 8));
    return e.rfind("http://", 0) == 0 || e.rfind("https://", 0) == 0;
}

// The last part of the caller's name, without anything that would leave the folder.
std::string nomeSeguro(const std::string& nome) {
    // "a/b\c.xml" gives "c.xml"; a name ending in a separator gives an empty part and becomes
    // "download".
    std::string n = nome.substr(nome.find_last_of("/\\") == std::string::npos ? 0 : nome.find_last_of("/\\") + 1);
    if (n.empty() || n == "." || n == "..") n = "download";
    return n;
}

void grava(const std::string& caminho, const std::string& conteudo) {
    // O_EXCL makes open fail when the path already exists, so the caller unlinks an earlier file
    // first.
    const int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw DownloadRecusado("Não foi possível gravar o arquivo baixado " + caminho + ": " + std::strerror(errno));
    std::size_t escrito = 0;
    while (escrito < conteudo.size()) {
        // write may take fewer bytes than asked, so the loop resumes at escrito.
        const ssize_t n = ::write(fd, conteudo.data() + escrito, conteudo.size() - escrito);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The text is copied first because close and unlink may change errno.
            const std::string erro = std::strerror(errno);
            ::close(fd);
            ::unlink(caminho.c_str());
            throw DownloadRecusado("Não foi possível gravar o arquivo baixado " + caminho + ": " + erro);
        }
        escrito += std::size_t(n);
    }
    ::close(fd);
}

}  // namespace

ArquivoBaixado::ArquivoBaixado(std::string caminho, std::string conteudo)
    : caminho_(std::move(caminho)), conteudo_(std::move(conteudo)) {}

ArquivoBaixado::~ArquivoBaixado() {
    if (!caminho_.empty()) ::unlink(caminho_.c_str());
}

// The source's path is emptied explicitly, since its destructor would delete the file if a path
// remained.
ArquivoBaixado::ArquivoBaixado(ArquivoBaixado&& o) noexcept
    : caminho_(std::exchange(o.caminho_, std::string())), conteudo_(std::move(o.conteudo_)) {}

ArquivoBaixado baixarVerificado(const std::string& endereco, const OpcoesDownload& opcoes) {
    const std::string visivel = net::redactUrl(endereco);
    if (!esquemaPermitido(endereco))
        throw DownloadRecusado("Endereço de download recusado (somente http ou https): " + visivel);
    net::HttpOptions http = opcoes.http;
    http.followRedirects = false;
    net::HttpClient cliente(http);
    const net::HttpResponse r = cliente.get(endereco);
    if (!r.success())
        throw DownloadRecusado("O download de " + visivel + " falhou: " +
                               (r.statusLine.empty() ? std::to_string(r.status) : r.statusLine));
    if (const auto tamanho = r.header("content-length")) {
        char* fim = nullptr;
        const unsigned long long n = std::strtoull(tamanho->c_str(), &fim, 10);
        // fim equal to the start means no digits were read; the header is then ignored and the
        // body's size decides.
        if (fim != tamanho->c_str() && n > opcoes.limiteBytes)
            throw DownloadRecusado("O arquivo de " + visivel + " passa do tamanho permitido.");
    }
    if (r.body.size() > opcoes.limiteBytes)
        throw DownloadRecusado("O arquivo de " + visivel + " passa do tamanho permitido.");
    if (opcoes.confereConteudo && !opcoes.confereConteudo(r.body))
        throw DownloadRecusado("O conteúdo baixado de " + visivel + " não é o esperado.");
    const std::string caminho = sys::processTempFolder() + nomeSeguro(opcoes.nomeArquivo);
    ::unlink(caminho.c_str());  // a file of an earlier download of the same name in our own folder
    grava(caminho, r.body);
    return ArquivoBaixado(caminho, r.body);
}

}  // namespace edoc::cancel
