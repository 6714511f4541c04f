/*
 * Serves one HTTP reply on the loopback interface and stops listening before that reply leaves.
 * The constructor binds and listens before it starts the thread that runs `atende`, so a client
 * may connect as soon as the object exists. That thread and the destructor share the listening
 * socket through the atomic `escuta_`: whichever exchanges it for -1 first is the one that closes
 * it.
 */
#include "tests/edoc/ServidorDeUmaResposta.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace edoctest {

ServidorDeUmaResposta::ServidorDeUmaResposta(std::string corpo) : corpo_(std::move(corpo)) {
    const int e = ::socket(AF_INET, SOCK_STREAM, 0);
    if (e < 0) throw std::runtime_error("socket");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname then gives back for `porta_`.
    a.sin_port = 0;
    if (::bind(e, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(e, 4) != 0) {
        ::close(e);
        throw std::runtime_error("bind/listen");
    }
    socklen_t n = sizeof a;
    ::getsockname(e, reinterpret_cast<sockaddr*>(&a), &n);
    porta_ = ntohs(a.sin_port);
    // Set before the thread starts, since `atende` loads it for its accept.
    escuta_ = e;
    thread_ = std::thread([this] { atende(); });
}

ServidorDeUmaResposta::~ServidorDeUmaResposta() {
    // Still listening: no request came; shutting the socket down ends the accept.
    const int e = escuta_.exchange(-1);
    if (e >= 0) ::shutdown(e, SHUT_RDWR);
    // Joined before the close, so the descriptor number can't be reused while the thread may still
    // be in accept on it.
    if (thread_.joinable()) thread_.join();
    if (e >= 0) ::close(e);
}

void ServidorDeUmaResposta::atende() {
    const int c = ::accept(escuta_.load(), nullptr, nullptr);
    if (c < 0) return;
    // Gone before the answer leaves: whatever the client sends next is refused.
    const int e = escuta_.exchange(-1);
    if (e >= 0) ::close(e);
    std::string recebido;
    char buf[4096];
    std::size_t fimCabecalho = std::string::npos;
    while (fimCabecalho == std::string::npos) {
        const ssize_t r = ::recv(c, buf, sizeof buf, 0);
        if (r <= 0) break;
        recebido.append(buf, std::size_t(r));
        fimCabecalho = recebido.find("\r\n\r\n");
    }
    if (fimCabecalho != std::string::npos) {
        std::size_t corpo = 0;
        const auto p = recebido.find("Content-Length:");
        // 15 is the length of "Content-Length:"; strtoul skips the blank after it.
        if (p != std::string::npos && p < fimCabecalho) corpo = std::strtoul(recebido.c_str() + p + 15, nullptr, 10);
        while (recebido.size() < fimCabecalho + 4 + corpo) {
            const ssize_t r = ::recv(c, buf, sizeof buf, 0);
            if (r <= 0) break;
            recebido.append(buf, std::size_t(r));
        }
    }
    const std::string resposta = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                 std::to_string(corpo_.size()) + "\r\nConnection: close\r\n\r\n" + corpo_;
    std::size_t enviado = 0;
    while (enviado < resposta.size()) {
        // MSG_NOSIGNAL turns a client already gone into an error return instead of a SIGPIPE.
        const ssize_t w = ::send(c, resposta.data() + enviado, resposta.size() - enviado, MSG_NOSIGNAL);
        if (w <= 0) break;
        enviado += std::size_t(w);
    }
    ::close(c);
}

}  // namespace edoctest
