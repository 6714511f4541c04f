// The module as the host composes it (the load's registrations, DBSync, the demo company), with nothing
// registered by the test: every screen the entry points open, and those their buttons open in turn,
// and every profile of the mapping screens, are looked over for what they name and nothing attached -
// a hook fired or asked that nothing installed, a handler of a registry whose control's event is
// empty, a pop-up menu no control shows, a button a person can press that does nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "module/Exports.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/UserAgent.h"
#include "platform/ui/Wiring.h"
#include "tests/module/ModuloTeste.h"
#include "xmlimport/engine/TF_Mapeamento.h"

namespace module::teste {
namespace {

using ui::wiring::Unwired;

// Findings whose mends are on their way from the areas that own them; each goes once its mend is in.
struct Conhecido {
    const char* tela;
    const char* nome;
};
// None pending now.
const std::vector<Conhecido> kConhecidos = {};

bool conhecido(const Unwired& u) {
    for (const Conhecido& c : kConhecidos)
        if (u.form == c.tela && u.name == c.nome) return true;
    return false;
}

// A person who opens whatever the screens offer: every button of a screen the first time the screen
// comes up, on every tab, answering each question with its "no" and closing each modal screen.
class Varredura : public ui::UserAgent {
public:
    Varredura() : anterior_(ui::installedAgent()) {
        ui::setAgent(this);
        observador_ = ui::wiring::setObserver([this](const Unwired& u) { anota(u); });
    }
    ~Varredura() override {
        ui::wiring::setObserver(observador_);
        ui::setAgent(anterior_);
    }

    int message(const ui::MessageRequest& r) override {
        for (int preferida : {ui::mrNo, ui::mrCancel, ui::mrOk})
            if (std::find(r.buttons.begin(), r.buttons.end(), preferida) != r.buttons.end()) return preferida;
        return r.buttons.empty() ? ui::mrOk : r.buttons.front();
    }
    std::optional<std::string> input(const ui::InputRequest&) override { return std::nullopt; }
    std::optional<ui::FileAnswer> file(const ui::FileRequest&) override { return std::nullopt; }
    std::optional<std::string> printer(const ui::PrinterRequest&) override { return std::nullopt; }

    bool modalTurn(ui::Form& form) override {
        olha(form);
        form.SetModalResult(ui::mrCancel);
        return true;
    }
    void formShown(ui::Form& form) override { olha(form); }

    void olhaPerfil(ui::Form& form, const std::string& nome) {
        for (const Unwired& u : ui::wiring::inspect(form, nome)) anota(u);
    }

    // A list opened again is walked again (its setting changed).
    void novaAbertura() {
        for (const std::string& t : telas) vistas.insert(t);
        telas.clear();
        pressionados_.clear();
    }
    std::set<std::string> vistas;

    std::vector<Unwired> achados;
    std::set<std::string> telas;

private:
    void anota(const Unwired& u) {
        if (std::find(achados.begin(), achados.end(), u) == achados.end()) achados.push_back(u);
    }

    void olha(ui::Form& form) {
        for (const Unwired& u : ui::wiring::inspect(form)) anota(u);
        if (!telas.insert(form.ClassName()).second || profundidade_ >= 3) return;
        ++profundidade_;
        pressionaTudo(form);
        --profundidade_;
    }

    void pressionaTudo(ui::Form& form) {
        ui::application().ProcessMessages();
        if (!form.Visible()) return;
        pressionaVisiveis(form);
        std::vector<ui::Component*> todos;
        ui::user::screenComponents(form, todos);
        std::vector<std::string> abas;
        for (ui::Component* c : todos)
            if (auto* t = dynamic_cast<ui::TabSheet*>(c); t && t->TabVisible && !t->Name().empty()) abas.push_back(t->Name());
        for (const std::string& aba : abas) {
            if (!form.Visible()) return;
            try {
                ui::user::tab(form, aba);
            } catch (const std::exception&) {
                continue;
            }
            pressionaVisiveis(form);
        }
    }

    void pressionaVisiveis(ui::Form& form) {
        std::vector<ui::Component*> todos;
        ui::user::screenComponents(form, todos);
        // The first row of each grid picked, so that what acts on a row has one.
        for (ui::Component* c : todos)
            if (auto* g = dynamic_cast<ui::DBGrid*>(c); g && ui::user::reachable(g) && !g->Name().empty() && !g->VisibleRows().empty()) {
                try {
                    ui::user::pick(form, g->Name(), 1);
                } catch (const std::exception&) {
                }
                if (!form.Visible()) return;
            }
        std::vector<std::string> botoes;
        for (ui::Component* c : todos)
            if (auto* b = dynamic_cast<ui::Button*>(c); b && b->OnClick && ui::user::reachable(b) && !b->Name().empty())
                botoes.push_back(b->Name());
        for (const std::string& b : botoes) {
            // What the screen posted (a close) runs before a person's next click, as in the message loop.
            ui::application().ProcessMessages();
            if (!form.Visible() || !pressionados_.insert(form.ClassName() + "." + b).second) continue;
            try {
                ui::user::press(form, b);
            } catch (const std::exception&) {
                // A button out of reach by now, or a step the screen refused: the next one.
            }
        }
    }

    ui::UserAgent* anterior_;
    ui::wiring::Observer observador_;
    int profundidade_ = 0;
    std::set<std::string> pressionados_;
};

TEST(ModuleLigacoes, EveryScreenOfTheComposedModuleHasWhatItNamesAttached) {
    ModuloCarregado m(true);
    m.sincroniza();
    m.modulo().setClockOffset(0);  // the server's clock is the test's: the modal openings go on
    Varredura agente;

    // The lists of both generations, with the unified invoice entry on (the demo's) and off.
    for (int unificada : {1, 0}) {
        m.host().execute("UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = :1", {{"1", db::Value::real(unificada)}});
        for (ScreenProc abre : {Ex_F_Nota_Entrada_Novo, executa_nota_entrada}) {
            agente.novaAbertura();
            abre(nullptr, true);
        }
    }
    for (xmlimport::engine::Perfil p : xmlimport::engine::TodosPerfis()) {
        ui::Freed<xmlimport::engine::TF_Mapeamento> tela(xmlimport::engine::CriaMapeamento(p, &ui::application()));
        agente.olhaPerfil(*tela, xmlimport::engine::DadosPerfil(p).classe);
    }

    std::vector<Unwired> achados = agente.achados;
    std::sort(achados.begin(), achados.end(), [](const Unwired& a, const Unwired& b) {
        return a.form != b.form ? a.form < b.form : a.name < b.name;
    });
    std::string novos, sabidos;
    for (const Unwired& u : achados) (conhecido(u) ? sabidos : novos) += "  " + u.describe() + "\n";
    agente.novaAbertura();
    std::string telas;
    for (const std::string& t : agente.vistas) telas += " " + t;
    std::printf("telas vistas:%s\nligações ausentes já em conserto:\n%s", telas.c_str(), sabidos.c_str());
    EXPECT_EQ(novos, "") << "ligações ausentes:\n" << novos;
}

}  // namespace
}  // namespace module::teste
