// The module as the host composes it, walked as a person walks it: on a fresh copy of the demo company
// for each opening of a list, every visible and enabled button and speed button of every screen it
// reaches is pressed, every item of a pop-up menu through the control it is attached to and of a main
// menu, every tab, and F3 in every edit that answers keys (its look-up). Each box is answered with its
// default button, each look-up with its first row, each input box with its proposed text; a modal screen
// is walked and then cancelled. The walk fails on a database error that reaches the clerk (an ORA- text
// that is not a routine's own refusal, the data layer's faults of a statement or a field), a library
// fault that escaped a handler (a standard library's text in the error box, an exception out of a
// click) and a screen that never ends (a bound on the agent's interactions). The screens' own refusals,
// in their own words, are what a clerk is told and pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "module/U_Erro.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/UserAgent.h"
#include "tests/module/ModuloTeste.h"
#include "tests/module/Percurso.h"

namespace module::teste {
namespace {

namespace pc = percurso;

// What of a text the clerk reads is a fault rather than a screen's word: a database error other than a
// routine's own refusal (ORA-20000 to ORA-20999, which the routines raise for the clerk), SQLite's own
// texts, the data layer's faults of a statement, a field or a parameter the code names, and the texts of
// the standard library's exceptions.
std::optional<std::string> falha(const std::string& texto) {
    // The free filter's check of the criterion the clerk wrote shows the database's words on purpose.
    if (ui::plainLines(texto).rfind("Erro no filtro!\nVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\n", 0) == 0)
        return std::nullopt;
    for (size_t p = texto.find("ORA-"); p != std::string::npos; p = texto.find("ORA-", p + 4)) {
        const int codigo = std::atoi(texto.substr(p + 4, 5).c_str());
        if (codigo < 20000 || codigo > 20999) return "erro do banco";
    }
    static const std::vector<std::pair<const char*, const char*>> marcas = {
        {"no such table", "erro do banco"},
        {"no such column", "erro do banco"},
        {"no such function", "erro do banco"},
        {"syntax error", "erro do banco"},
        {"SQLITE_", "erro do banco"},
        {"sqlite3", "erro do banco"},
        {"' não encontrado", "erro de campo ou parâmetro"},
        {"Nenhum comando SQL foi informado", "erro de comando"},
        {"não retorna registros", "erro de comando"},
        {"em um DataSet fechado", "erro de conjunto de dados"},
        {"índice de campo fora dos limites", "erro de campo ou parâmetro"},
        {"filtro inválido", "erro de filtro"},
        {"Não é possível focar uma janela desabilitada ou invisível", "operação inválida"},
        {"basic_string", "exceção da biblioteca"},
        {"vector::", "exceção da biblioteca"},
        {"map::at", "exceção da biblioteca"},
        {"stoi", "exceção da biblioteca"},
        {"stod", "exceção da biblioteca"},
        {"stol", "exceção da biblioteca"},
        {"bad_", "exceção da biblioteca"},
        {"std::", "exceção da biblioteca"},
        {"out_of_range", "exceção da biblioteca"},
    };
    for (const auto& [marca, tipo] : marcas)
        if (texto.find(marca) != std::string::npos) return std::string(tipo);
    return std::nullopt;
}

struct Achado {
    std::string tela, controle, mensagem;
    bool operator==(const Achado&) const = default;
    bool operator<(const Achado& o) const {
        return std::tie(tela, controle, mensagem) < std::tie(o.tela, o.controle, o.mensagem);
    }
};

// A person walking every screen: what they press, what they answer.
class Percurso : public ui::UserAgent {
public:
    // limite: the agent's interactions (presses, answers, modal turns) after which the walk stops as
    // a screen that never ends.
    explicit Percurso(int limite) : limite_(limite), anterior_(ui::installedAgent()) { ui::setAgent(this); }
    ~Percurso() override { ui::setAgent(anterior_); }

    std::string nota;  // the invoice the lists' buttons act on
    std::set<Achado> achados;
    std::set<std::string> telas;       // the screens walked, by class
    std::set<std::string> controles;   // the controls pressed, "screen.control"
    int interacoes = 0;
    int pesquisas = 0;  // the look-ups answered
    // The first screen's controls are taken one per opening: only the one numbered `alvo` is pressed
    // on it (with all that its screens offer walked), so that each is pressed on the screen as it came up;
    // with a negative `alvo` all are pressed in turn, as a clerk goes on from what the last one left (the
    // rows ticked in the inbox, then its actions on them).
    int alvo = 0;
    int controlesDoTopo = 0;  // the first screen's controls counted by this opening
    bool recusa = false;      // the boxes are answered "Não" (or "Cancelar") where they offer it

    int message(const ui::MessageRequest& r) override {
        conta();
        confere(r.text);
        if (recusa) {
            // The clerk who declines: "Não", else "Cancelar", else what there is.
            for (int b : {ui::mrNo, ui::mrCancel})
                if (std::find(r.buttons.begin(), r.buttons.end(), b) != r.buttons.end()) return b;
        }
        if (r.defaultButton != ui::mrNone &&
            std::find(r.buttons.begin(), r.buttons.end(), r.defaultButton) != r.buttons.end())
            return r.defaultButton;
        return r.buttons.empty() ? ui::mrOk : r.buttons.front();
    }
    std::optional<std::string> input(const ui::InputRequest& r) override {
        conta();
        confere(r.prompt);
        return r.value;
    }
    std::optional<ui::FileAnswer> file(const ui::FileRequest&) override {
        conta();
        return std::nullopt;
    }
    std::optional<std::string> printer(const ui::PrinterRequest&) override {
        conta();
        return std::nullopt;
    }

    bool modalTurn(ui::Form& form) override {
        conta();
        auto& [classe, turnos] = turnos_[&form];
        if (classe != form.ClassName()) classe = form.ClassName(), turnos = 0;
        if (++turnos > 3) {
            turnos = 0;
            return false;  // a screen that does not close on its cancel: its modal run fails
        }
        if (auto* erro = dynamic_cast<module::TF_Erro*>(&form)) {
            // The application's error box: what it shows the clerk (the database's refusals it words for
            // the clerk pass; the technical text is kept for the clipboard).
            confere(erro->Memo1->Text());
            aperta(form, "SpeedButton1");
            return true;
        }
        if (form.ClassName().rfind("TF_PesquisaGlobal", 0) == 0) {
            // A look-up: its first row, or its cancel when it has none.
            if (turnos == 1) ++pesquisas;
            auto* grade = dynamic_cast<ui::DBGrid*>(form.FindComponent("DBGrid1"));
            if (grade && !grade->VisibleRows().empty() && turnos == 1) {
                tenta([&] { ui::user::pick(form, "DBGrid1", 1); });
                aperta(form, "B_OK");
            } else {
                aperta(form, "B_Cancela");
            }
            if (form.ModalResult() == ui::mrNone) form.SetModalResult(ui::mrCancel);
            return true;
        }
        if (turnos == 1) percorre(form);
        form.SetModalResult(ui::mrCancel);
        return true;
    }
    void formShown(ui::Form& form) override {
        turnos_.erase(&form);
        percorre(form);
    }

    // Something the walk's own steps raised past the screens' handlers.
    void escapou(const std::string& onde, const std::string& texto) {
        achados.insert({tela(), onde, "exceção escapou: " + texto});
    }

private:
    std::string tela() const { return pilha_.empty() ? std::string("(abertura)") : pilha_.back()->ClassName(); }

    void conta() {
        if (++interacoes == limite_) {
            achados.insert({tela(), botao_, "sem fim: mais de " + std::to_string(limite_) + " interações"});
        }
        if (interacoes >= limite_) throw ui::AgentFailure("o percurso passou do limite de interações");
    }

    void confere(const std::string& texto) {
        if (const auto f = falha(texto)) achados.insert({tela(), botao_, *f + ": " + ui::plainLines(texto)});
    }

    // A step the walk takes: out of reach or refused by the agent's layer, it is skipped; anything else
    // that comes out of it escaped the screen's handlers.
    void tenta(const std::function<void()>& passo) {
        try {
            passo();
        } catch (const ui::AgentFailure&) {
            if (interacoes >= limite_) throw;
        } catch (const std::exception& e) {
            escapou(botao_, e.what());
        } catch (...) {
            escapou(botao_, "exceção desconhecida");
        }
    }

    void aperta(ui::Form& form, const std::string& nome) {
        tenta([&] { ui::user::press(form, nome); });
    }

    // One control pressed as a person presses it, named in the output. A tab of the first screen is
    // always chosen (the controls on its page are reached through it).
    void passo(ui::Form& form, const std::string& controle, const std::function<void()>& acao, bool aba = false) {
        ui::application().ProcessMessages();
        if (!form.Visible()) return;
        if (pilha_.size() == 1 && !aba && controlesDoTopo++ != alvo && alvo >= 0) return;
        conta();
        controles.insert(form.ClassName() + "." + controle);
        escolheLinhas(form);
        if (!form.Visible()) return;
        const std::string anterior = std::exchange(botao_, controle);
        tenta(acao);
        botao_ = anterior;
        // A modal screen the click opened has ended with it: its next opening is a new one.
        std::erase_if(turnos_, [this](const auto& t) {
            return std::find(pilha_.begin(), pilha_.end(), t.first) == pilha_.end();
        });
    }

    void percorre(ui::Form& form) {
        telas.insert(form.ClassName());
        // A screen is walked the first times it comes up from each control that opens it.
        const std::string deOnde = (pilha_.empty() ? std::string() : pilha_.back()->ClassName()) + "." + botao_ + ">" +
                                   form.ClassName();
        if (++aberturas_[deOnde] > 3 || pilha_.size() >= 6) return;
        pilha_.push_back(&form);
        std::set<std::string> feitos;
        std::swap(feitos, feitos_);
        ui::application().ProcessMessages();
        for (int vez = 0; vez < 3 && form.Visible(); ++vez) {
            pressionaVisiveis(form, vez);
            if (vez != 0) continue;
            for (const std::string& aba : pc::abasVisiveis(form)) {
                if (!form.Visible()) break;
                if (!feitos_.insert("aba " + aba).second) continue;
                passo(form, aba, [&] { ui::user::tab(form, aba); }, true);
                if (form.Visible()) pressionaVisiveis(form, 0);
            }
        }
        std::swap(feitos, feitos_);
        pilha_.pop_back();
    }

    // What a person reaches on the screen as it shows now: the buttons of this pass, the items of the
    // pop-up menus of the controls and of the main menu, F3 in the edits with a look-up.
    void pressionaVisiveis(ui::Form& form, int vez) {
        for (const std::string& b : pc::botoesAoAlcance(form)) {
            if (!form.Visible()) return;
            if (pc::vezDoBotao(b) != vez || !feitos_.insert(b).second) continue;
            passo(form, b, [&] { ui::user::press(form, b); });
        }
        if (vez != 0) return;
        pressionaMenus(form);
        pressionaPesquisas(form);
        // A screen shown inside this one (the mapping screen in the XML dialog) is walked as a screen.
        for (ui::Form* dentro : std::vector<ui::Form*>(ui::application().Forms())) {
            if (dentro == &form || !dentro->Parent() || !dentro->Visible() || !form.Visible()) continue;
            if (std::find(pilha_.begin(), pilha_.end(), dentro) != pilha_.end()) continue;
            bool nesta = false;
            for (const ui::Control* c = dentro->Parent(); c && !nesta; c = c->Parent()) nesta = c == &form;
            if (nesta) percorre(*dentro);
        }
    }

    static void itens(const ui::MenuItem& raiz, std::vector<const ui::MenuItem*>& out) {
        for (const ui::MenuItem* i : raiz.Items()) {
            if (!i->Visible || !i->Enabled) continue;
            if (!i->Items().empty()) {
                itens(*i, out);
            } else if (i->OnClick && !i->Name().empty()) {
                out.push_back(i);
            }
        }
    }

    void pressionaMenus(ui::Form& form) {
        std::vector<ui::Component*> todos;
        ui::user::screenComponents(form, todos);
        std::vector<std::pair<std::string, std::string>> alvos;  // control, item
        for (ui::Component* c : todos)
            // A form the screen owns is a window of its own, reached when it shows, not by a right click here.
            if (auto* ctl = dynamic_cast<ui::Control*>(c); ctl && ctl->PopupMenu && !ctl->Name().empty() &&
                                                          !dynamic_cast<ui::Form*>(ctl) && ui::user::reachable(ctl)) {
                std::vector<const ui::MenuItem*> lista;
                itens(ctl->PopupMenu->Items(), lista);
                for (const ui::MenuItem* i : lista) alvos.push_back({ctl->Name(), i->Name()});
            }
        if (form.Menu) {
            std::vector<const ui::MenuItem*> lista;
            itens(form.Menu->Items(), lista);
            for (const ui::MenuItem* i : lista) alvos.push_back({"", i->Name()});
        }
        for (const auto& [controle, item] : alvos) {
            if (!form.Visible()) return;
            if (!feitos_.insert("menu " + controle + "." + item).second) continue;
            passo(form, (controle.empty() ? "" : controle + ">") + item, [&, controle = controle, item = item] {
                if (!controle.empty()) ui::user::popup(form, controle);
                auto* m = dynamic_cast<ui::MenuItem*>(form.FindComponent(item));
                if (m && (!m->Visible || !m->Enabled)) return;  // the menu opened with it off
                ui::user::press(form, item);
            });
        }
    }

    void pressionaPesquisas(ui::Form& form) {
        std::vector<ui::Component*> todos;
        ui::user::screenComponents(form, todos);
        std::vector<std::string> edits;
        for (ui::Component* c : todos)
            if (auto* e = dynamic_cast<ui::Edit*>(c); e && e->OnKeyDown && !e->Name().empty() && ui::user::reachable(e))
                edits.push_back(e->Name());
        for (const std::string& e : edits) {
            if (!form.Visible()) return;
            if (!feitos_.insert("F3 " + e).second) continue;
            passo(form, e + " F3", [&] {
                ui::user::press(form, e);  // the click into the edit
                if (form.Visible()) ui::user::key(form, "F3");
            });
        }
    }

    // The row of the invoice in the lists, the first row of every other grid, so that what acts on a
    // row has one.
    void escolheLinhas(ui::Form& form) {
        std::vector<ui::Component*> todos;
        ui::user::screenComponents(form, todos);
        for (ui::Component* c : todos)
            if (auto* g = dynamic_cast<ui::DBGrid*>(c);
                g && ui::user::reachable(g) && !g->Name().empty() && !g->VisibleRows().empty()) {
                const int linha = pc::linhaDaNota(*g, nota, true);
                tenta([&] { ui::user::pick(form, g->Name(), linha); });
                if (!form.Visible()) return;
            }
    }

    const int limite_;
    ui::UserAgent* anterior_;
    std::vector<const ui::Form*> pilha_;  // the screens being walked, outermost first
    std::string botao_;                   // the control being pressed
    std::set<std::string> feitos_;        // what was pressed on the screen being walked
    std::map<std::string, int> aberturas_;
    std::map<const ui::Form*, std::pair<std::string, int>> turnos_;
};

class ModulePercurso : public ::testing::TestWithParam<pc::Abertura> {};

TEST_P(ModulePercurso, EveryControlPressedOnTheDemoGivesNoDatabaseError) {
    const pc::Abertura& a = GetParam();
    std::set<Achado> achados;
    std::set<std::string> telas, controles;
    int interacoes = 0, aberturas = 0, pesquisas = 0;
    // All the list's controls in turn (the boxes answered with their default button, then declined),
    // then each of them alone on a fresh copy of the demo, the list opened again for it.
    for (int alvo = -2, total = 1; alvo < total; ++alvo, ++aberturas) {
        ModuloCarregado m(true);
        pc::preparaDemonstracao(m);
        Percurso agente(40000);
        agente.nota = a.nota;
        agente.alvo = std::max(alvo, -1);
        agente.recusa = alvo == -2;
        try {
            pc::abre(m, a);
        } catch (const ui::AgentFailure&) {
            // the bound: its finding is written
        } catch (const std::exception& e) {
            agente.escapou(a.lista, e.what());
        }
        total = std::max(total, agente.controlesDoTopo);
        achados.insert(agente.achados.begin(), agente.achados.end());
        telas.insert(agente.telas.begin(), agente.telas.end());
        controles.insert(agente.controles.begin(), agente.controles.end());
        interacoes += agente.interacoes;
        pesquisas += agente.pesquisas;
        if (std::getenv("ZV_PERCURSO_CONTROLES"))
            for (const std::string& c : agente.controles) std::printf("%d %s\n", alvo, c.c_str());
    }
    std::string lista;
    for (const Achado& f : achados) lista += "  " + f.tela + " / " + f.controle + ": " + f.mensagem + "\n";
    std::string nomes;
    for (const std::string& t : telas) nomes += " " + t;
    std::printf("%s (nota %s, entrada unificada %d): %d aberturas, %zu telas, %zu controles, %d pesquisas, %d interações\n"
                "telas:%s\nachados: %zu\n%s",
                a.lista.c_str(), a.nota.c_str(), a.unificada, aberturas, telas.size(), controles.size(), pesquisas, interacoes,
                nomes.c_str(), achados.size(), lista.c_str());
    // The screens a clerk reaches from this opening: a walk that no longer comes to one looks over less.
    const bool atual = a.abre == Ex_F_Nota_Entrada_Novo;
    std::vector<std::string> alcance = {atual ? "TF_Nota_Entrada_Detalhe_Novo" : "TF_Nota_Entrada_Detalhe",
                                        atual ? "TF_Nota_Entrada_Detalhe_Item_Novo" : "TF_Nota_Entrada_Detalhe_Item"};
    if (atual) alcance.push_back("TF_Notas_Destinadas_Mde");
    if (a.nota == "1051") alcance.push_back("TF_eDoc");
    if (a.nota == "7701") alcance.insert(alcance.end(), {"TF_Titulo_Pagar_Detalhe", "TF_Banco"});
    for (const std::string& t : alcance) EXPECT_TRUE(telas.count(t)) << t << " não foi alcançada";
    EXPECT_EQ(lista, "") << "achados:\n" << lista;
}

// The openings the setting lets open: the unified entry opens the current list, the first generation's
// opens without it.
std::vector<pc::Abertura> abrem() {
    std::vector<pc::Abertura> out;
    for (const pc::Abertura& a : pc::aberturas())
        if ((a.abre == Ex_F_Nota_Entrada_Novo) == (a.unificada == 1)) out.push_back(a);
    return out;
}

INSTANTIATE_TEST_SUITE_P(DemoLists, ModulePercurso, ::testing::ValuesIn(abrem()),
                         [](const ::testing::TestParamInfo<pc::Abertura>& i) {
                             return i.param.lista + "_" + i.param.nota;
                         });

}  // namespace
}  // namespace module::teste
