#pragma once
// A fresh company database of the real schema bound to "Data_Base", the errors the application's
// handler saw, a scripted agent, and builders of the rows the item tests need: rules, materials,
// stock rooms, categories.
#include <string>
#include <vector>

#include "database/Fixture.h"
#include "database/TestDatabase.h"
#include "platform/db/Session.h"
#include "platform/ui/Form.h"
#include "platform/ui/ScriptedAgent.h"
#include "tests/invoices/Digitacao.h"

namespace itens_teste {

// Day serials of a few dates (days since 1899-12-30).
inline constexpr double kDia = 46000;  // 2025-12-09

// The default columns with `valores` over them: a column they name takes their value, the others are
// added.
db::Params junta(db::Params padrao, const db::Params& valores);

// What the clerk does on a screen, through its own controls and their events.
// Types and leaves a control; leaves the focused one (see Digitacao.h).
using teste_digitacao::digita;
using teste_digitacao::sai;
// Clicks into a control without typing: the focus goes there (the exit of the one it leaves runs).
void clica(ui::Form& tela, const std::string& controle);
// Presses a button (or menu item) by name or caption; a key ("F3", "Enter").
void aperta(ui::Form& tela, const std::string& controle);
void tecla(ui::Form& tela, const std::string& controle, const std::string& k);

class BaseItens {
public:
    BaseItens();
    ~BaseItens();
    db::Session& s() { return t.session(); }
    database::Fixture& f() { return fixture; }

    // A rule row with sensible defaults for category 1, SP -> SP; `valores` override or add columns.
    double regraIcms(const db::Params& valores);
    double regraIpi(const db::Params& valores);
    double regraPisCofins(const db::Params& valores);
    void material(double codigo, const db::Params& valores = {});
    void categoria(double codigo, const db::Params& valores = {});
    void almoxarifado(double codigo, double empresa, double material, const std::string& ativo = "1");

    database::TestDatabase t;
    database::Fixture fixture{t.session()};
    ui::ScriptedAgent agente;
    std::vector<std::string> erros;

private:
    double regra(const std::string& tabela, const std::string& id, db::Params padrao, const db::Params& valores);
    double proximaRegra_ = 1;
};

}  // namespace itens_teste
