#pragma once
// A fresh company database of the stand-in's schema bound to "Data_Base" for each test. Tables the
// common routines read that the schema does not hold yet are added with the columns they use.
#include <memory>

#include "database/TestDatabase.h"
#include "platform/db/Session.h"

namespace shell::teste {

class BancoTeste {
public:
    explicit BancoTeste(const std::string& usuario = "JOAO");
    ~BancoTeste();
    db::Session& operator*() { return banco_->session(); }
    db::Session* operator->() { return &banco_->session(); }

private:
    std::unique_ptr<database::TestDatabase> banco_;
};

}  // namespace shell::teste
