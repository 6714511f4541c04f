#pragma once
// A loopback HTTP peer that answers exactly one request and is gone before its answer arrives: its
// listening socket is closed as soon as the request is read, so the client's next request finds no
// one listening (connection refused). It stands for a server that drops off the network between a
// consult and the request that follows it.
//
//   edoctest::ServidorDeUmaResposta s("linha da consulta");
//   ... point the client at 127.0.0.1:s.porta() ...
#include <string>

#include "tests/edoc/ServidorQueCai.h"

namespace edoctest {

class ServidorDeUmaResposta : public ServidorQueCai {
public:
    explicit ServidorDeUmaResposta(std::string corpo)
        : ServidorQueCai([corpo = std::move(corpo)](const std::string&) { return corpo; },
                         [](const std::string&) { return true; }) {}
};

}  // namespace edoctest
