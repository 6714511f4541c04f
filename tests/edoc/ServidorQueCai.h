#pragma once
// A loopback HTTP peer that answers each request with what `responde` gives for its request line
// ("GET /path?query HTTP/1.1") and drops off the network with the request `ultimo` names: its
// listening socket is closed as soon as that request is read, so the client's next request finds no
// one listening (connection refused). It stands for a server that answers an opening and a consult,
// then is gone before the request that follows them.
//
//   edoctest::ServidorQueCai s([](const std::string& l) { return std::string("NORMAL"); },
//                              [](const std::string& l) { return l.find("/consulta") != std::string::npos; });
//   ... point the client at 127.0.0.1:s.porta() ...
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace edoctest {

class ServidorQueCai {
public:
    using Responde = std::function<std::string(const std::string& linha)>;
    using Ultimo = std::function<bool(const std::string& linha)>;

    ServidorQueCai(Responde responde, Ultimo ultimo) : responde_(std::move(responde)), ultimo_(std::move(ultimo)) {
        const int e = ::socket(AF_INET, SOCK_STREAM, 0);
        if (e < 0) throw std::runtime_error("socket");
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        if (::bind(e, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(e, 8) != 0) {
            ::close(e);
            throw std::runtime_error("bind/listen");
        }
        socklen_t n = sizeof a;
        ::getsockname(e, reinterpret_cast<sockaddr*>(&a), &n);
        porta_ = ntohs(a.sin_port);
        escuta_ = e;
        thread_ = std::thread([this] { atende(); });
    }
    ~ServidorQueCai() {
        // Still listening: the last request never came; shutting the socket down ends the accept.
        const int e = escuta_.exchange(-1);
        if (e >= 0) ::shutdown(e, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        if (e >= 0) ::close(e);
    }
    ServidorQueCai(const ServidorQueCai&) = delete;
    ServidorQueCai& operator=(const ServidorQueCai&) = delete;

    int porta() const { return porta_; }

private:
    void atende() {
        for (;;) {
            const int escuta = escuta_.load();
            if (escuta < 0) return;
            const int c = ::accept(escuta, nullptr, nullptr);
            if (c < 0) return;
            const std::string linha = le(c);
            if (ultimo_(linha)) {
                const int e = escuta_.exchange(-1);
                if (e >= 0) ::close(e);
            }
            const std::string corpo = responde_(linha);
            const std::string resposta = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                         std::to_string(corpo.size()) + "\r\nConnection: close\r\n\r\n" + corpo;
            std::size_t enviado = 0;
            while (enviado < resposta.size()) {
                const ssize_t w = ::send(c, resposta.data() + enviado, resposta.size() - enviado, MSG_NOSIGNAL);
                if (w <= 0) break;
                enviado += std::size_t(w);
            }
            ::close(c);
        }
    }
    // The whole request read; its first line returned.
    static std::string le(int c) {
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
            if (p != std::string::npos && p < fimCabecalho) corpo = std::strtoul(recebido.c_str() + p + 15, nullptr, 10);
            while (recebido.size() < fimCabecalho + 4 + corpo) {
                const ssize_t r = ::recv(c, buf, sizeof buf, 0);
                if (r <= 0) break;
                recebido.append(buf, std::size_t(r));
            }
        }
        return recebido.substr(0, recebido.find("\r\n"));
    }

    Responde responde_;
    Ultimo ultimo_;
    std::atomic<int> escuta_{-1};
    int porta_ = 0;
    std::thread thread_;
};

}  // namespace edoctest
