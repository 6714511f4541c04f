#pragma once
// A loopback HTTP peer that answers exactly one request and is gone before its answer arrives: its
// listening socket is closed as soon as the request is accepted, so the client's next request finds
// no one listening (connection refused). It stands for a server that drops off the network between a
// consult and the request that follows it.
//
//   edoctest::ServidorDeUmaResposta s("linha da consulta");
//   ... point the client at 127.0.0.1:s.porta() ...
#include <atomic>
#include <string>
#include <thread>

namespace edoctest {

class ServidorDeUmaResposta {
public:
    explicit ServidorDeUmaResposta(std::string corpo);
    ~ServidorDeUmaResposta();
    ServidorDeUmaResposta(const ServidorDeUmaResposta&) = delete;
    ServidorDeUmaResposta& operator=(const ServidorDeUmaResposta&) = delete;

    int porta() const { return porta_; }

private:
    void atende();

    std::string corpo_;
    std::atomic<int> escuta_{-1};
    int porta_ = 0;
    std::thread thread_;
};

}  // namespace edoctest
