#pragma once
// The incoming-invoice list on a fresh database with the real schema and the demo company, the area
// registered as the module's load registers it (so the list opens the real header), and a scripted agent.
#include <memory>
#include <string>
#include <vector>

#include "database/TestDatabase.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "platform/ui/ScriptedAgent.h"

namespace invoices_teste {

// How the scene's list gets its header.
enum class ModoCabecalho {
    DoModulo,  // the area's own registration, as the module's load runs it; taken back when the scene ends
    Nenhum,    // no registration at all: a list outside the module's load, whose header refuses to open
};

// The area's own registration for one scene (the header, its item form, sub-forms and dialogs, the
// first generation's header and item form, the area's screens), taken back when it goes, for the next one.
struct AreaRegistrada {
    AreaRegistrada();
    ~AreaRegistrada();
    AreaRegistrada(const AreaRegistrada&) = delete;
    AreaRegistrada& operator=(const AreaRegistrada&) = delete;
};

class Cenario {
public:
    // usuario: the database user of the session (KORVA, the owner, writes no audit rows).
    explicit Cenario(ModoCabecalho cabecalho = ModoCabecalho::DoModulo, const std::string& usuario = "KORVA");
    // On a database file: a new one gets the schema and the demo data; `reusa` opens one a test
    // prepared before as it stands.
    Cenario(const std::string& arquivo, bool reusa, const std::string& usuario = "KORVA");
    ~Cenario();
    db::Session& s() { return t.session(); }
    // Creates and shows the list (Free() it through fecha()).
    invoices::TF_Nota_Entrada_Novo* abre();
    void fecha();
    database::TestDatabase t;
    ui::ScriptedAgent agente;
    std::vector<std::string> erros;
    invoices::TF_Nota_Entrada_Novo* lista = nullptr;

private:
    void prepara(ModoCabecalho cabecalho);
    std::unique_ptr<AreaRegistrada> area_;
};

// The grid column of a field, or -1.
int coluna(const ui::DBGrid& g, const std::string& campo);
// The values of one field over the grid's rows.
std::vector<std::string> valores(const ui::DBGrid& g, const std::string& campo);
// Marks the inbox rows whose keys are given and unmarks the others, as a clerk does: "Desmarcar Todos",
// then a tick in each row's check box.
void marca(invoices::TF_Nota_Entrada_Novo* f, const std::vector<std::string>& chaves);

}  // namespace invoices_teste
