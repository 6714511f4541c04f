#pragma once
// A fresh in-memory company database bound to "Data_Base" for each test, with the tables the common
// routines read and the stored routines they call.
#include <memory>

#include "platform/db/Session.h"

namespace shell::teste {

class BancoTeste {
public:
    explicit BancoTeste(const std::string& usuario = "JOAO");
    ~BancoTeste();
    db::Session& operator*() { return *sessao_; }
    db::Session* operator->() { return sessao_.get(); }

private:
    std::unique_ptr<db::Session> sessao_;
};

}  // namespace shell::teste
