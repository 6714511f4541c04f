#pragma once
// A fresh company database bound to "Data_Base" for each test of the form framework, with the
// tables the bases and dialogs touch, the rights functions answering what the test sets, and a
// scripted user agent whose unexpected dialogs fail the test.
#include <memory>
#include <string>
#include <vector>

#include "platform/data/Query.h"
#include "platform/db/Session.h"
#include "platform/ui/ScriptedAgent.h"

namespace forms_teste {

struct DireitosTeste {
    int noInsert = 0, noUpdate = 0, noDelete = 0;
};
// What the rights functions answer in this process.
DireitosTeste& direitos();

class BancoForms {
public:
    // An empty path gives an in-memory database; a file path lets a second session open it.
    explicit BancoForms(const std::string& caminho = ":memory:", const std::string& usuario = "JOAO");
    ~BancoForms();
    db::Session& operator*() { return *sessao_; }
    db::Session* operator->() { return sessao_.get(); }
    // Errors that reached the application's handler (Abort shows nothing and is not kept).
    std::vector<std::string> erros;

private:
    std::unique_ptr<db::Session> sessao_;
};

// The bank table as a cached-updates query with its update object, as a browse form holds it.
struct QueryBanco {
    data::UpdateSQL upd{"UPD_Banco"};
    data::Query q{"Q_Banco"};
    QueryBanco();
};

}  // namespace forms_teste
