#pragma once
// The walk over the module as the host composes it (the load's registrations, DBSync, the demo
// company), with nothing registered by the test: a person who opens every screen the entry points open
// and those their buttons and tabs open in turn, on the demo's invoices, and the mapping screens of every
// profile. The checks that look over what the screens hold ride on it.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "edoc/invoiceprint/U_Rel_Nota_Entrada_Unica.h"
#include "edoc/invoiceprint/U_Relatorio_Recibo_Nota.h"
#include "platform/print/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/UserAgent.h"
#include "platform/ui/Wiring.h"
#include "tests/module/ModuloTeste.h"
#include "tests/module/Percurso.h"

namespace module::teste {

using ui::wiring::Unwired;

// The report event routines the module's headers declare, by class.
std::map<std::string, std::vector<std::string>> rotinasDeRelatorio();

// The report holders looked over, by class, with what they hold.
struct Relatorios {
    std::map<std::string, std::vector<std::string>> rotinas = rotinasDeRelatorio();
    std::map<std::string, std::string> vistos;  // class -> its reports' names
    std::vector<Unwired> achados;

    void olha(const print::HoldsReports& h);
};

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
        ditos_.push_back(r.text);
        // What a person who pressed the button for it confirms: an order added to an invoice with items.
        static const std::set<std::string> confirma = {"Atencão! Existem itens lançados na Nota de Entrada. Confirmar a Operação ?"};
        if (confirma.count(r.text) && std::find(r.buttons.begin(), r.buttons.end(), ui::mrYes) != r.buttons.end()) return ui::mrYes;
        for (int preferida : {ui::mrNo, ui::mrCancel, ui::mrOk})
            if (std::find(r.buttons.begin(), r.buttons.end(), preferida) != r.buttons.end()) return preferida;
        return r.buttons.empty() ? ui::mrOk : r.buttons.front();
    }
    std::optional<std::string> input(const ui::InputRequest&) override { return std::nullopt; }
    std::optional<ui::FileAnswer> file(const ui::FileRequest&) override { return std::nullopt; }
    std::optional<std::string> printer(const ui::PrinterRequest&) override { return std::nullopt; }

    bool modalTurn(ui::Form& form) override {
        // A screen that will not close on its cancel is given up after a few turns (its modal run fails).
        auto& [classe, turnos] = turnos_[&form];
        if (classe != form.ClassName()) classe = form.ClassName(), turnos = 0;
        if (turnos == 0) olha(form);
        if (++turnos > 3) {
            turnos = 0;
            return false;
        }
        form.SetModalResult(ui::mrCancel);
        return true;
    }
    void formShown(ui::Form& form) override {
        turnos_.erase(&form);
        olha(form);
    }

    void olhaPerfil(ui::Form& form, const std::string& nome) {
        for (const Unwired& u : ui::wiring::inspect(form, nome)) anota(u);
        if (aoVer) aoVer(form);
    }

    // A list opened again is walked again (its setting changed).
    void novaAbertura() {
        for (const std::string& t : telas) vistas.insert(t);
        telas.clear();
        aberturas_.clear();
    }
    std::set<std::string> vistas;
    std::string nota;  // the number of the invoice the lists' buttons act on

    std::vector<Unwired> achados;
    std::set<std::string> telas;
    // Told each screen the walk comes to, each time it comes up (before its buttons are pressed).
    std::function<void(ui::Form&)> aoVer;
    // The screen being walked now (the innermost); nullptr between the openings.
    const ui::Form* emFrente() const { return pilha_.empty() ? nullptr : pilha_.back(); }
    // The screens being walked now, outermost first.
    const std::vector<const ui::Form*>& emCurso() const { return pilha_; }
    Relatorios relatorios;
    int cfopsCorrigidos = 0;  // the operation codes the clerk typed again when a tab click was refused

private:
    void anota(const Unwired& u) {
        if (std::find(achados.begin(), achados.end(), u) == achados.end()) achados.push_back(u);
    }

    void olha(ui::Form& form) {
        for (const Unwired& u : ui::wiring::inspect(form)) anota(u);
        telas.insert(form.ClassName());
        if (aoVer) aoVer(form);
        if (auto* h = dynamic_cast<print::HoldsReports*>(&form)) relatorios.olha(*h);
        auto* lista = dynamic_cast<shell::ContextoImpressaoLista*>(&form);
        if (lista && !relatorios.vistos.count("TF_Relatorio_Recibo_Nota")) {
            // Made and freed inside the list's report and receipt commands, never shown: the walk's
            // options form refuses an empty destination and the receipt asks for a login first.
            ui::Freed<edoc::invoiceprint::TF_Relatorio_Nota_Entrada_Unica> unica(
                new edoc::invoiceprint::TF_Relatorio_Nota_Entrada_Unica(&form, *lista));
            ui::Freed<edoc::invoiceprint::TF_Relatorio_Recibo_Nota> recibo(
                new edoc::invoiceprint::TF_Relatorio_Recibo_Nota(&form));
            relatorios.olha(*unica);
            relatorios.olha(*recibo);
        }
        // A screen is walked the first times it comes up from each button that opens it (a new record, an
        // existing one, from each pass).
        const std::string deOnde = (pilha_.empty() ? std::string() : pilha_.back()->ClassName()) + "." + botao_ + ">" +
                                   form.ClassName();
        if (++aberturas_[deOnde] > 4 || profundidade_ >= 4) return;
        ++profundidade_;
        pilha_.push_back(&form);
        std::set<std::string> antes;
        std::swap(antes, pressionados_);
        pressionaTudo(form);
        std::swap(antes, pressionados_);
        pilha_.pop_back();
        --profundidade_;
    }

    void pressionaTudo(ui::Form& form) {
        ui::application().ProcessMessages();
        if (!form.Visible()) return;
        const int antes = vez_;
        for (vez_ = 0; vez_ < 2; ++vez_) {
            if (!form.Visible()) break;
            pressionaVisiveis(form);
            for (const std::string& aba : percurso::abasVisiveis(form)) {
                if (!form.Visible()) break;
                if (!clicaAba(form, aba)) continue;
                pressionaVisiveis(form);
            }
        }
        vez_ = 2;
        if (form.Visible()) pressionaVisiveis(form);
        vez_ = antes;
    }

    // A tab clicked as a person clicks it; false when it is out of reach or the page stays. The exit
    // the click runs may refuse what the focused edit holds: told that an operation code does not fit
    // the states of company and party, the clerk types the one of the invoice's kind and clicks again.
    bool clicaAba(ui::Form& form, const std::string& aba) {
        // What a clerk types for each refusal of an operation code by the states.
        static const std::map<std::string, std::string> cfopQueCabe = {
            {"Não pode utilizar esta CFOP, pois não é Fora do Estado!", "2102"},
            {"Não pode utilizar esta CFOP, pois não é de Dentro do Estado!", "1102"},
            {"Não pode utilizar esta CFOP, pois não é Exportação/Importação !", "3102"}};
        for (int vez = 0; vez < 2; ++vez) {
            const size_t ditosAntes = ditos_.size();
            try {
                ui::user::tab(form, aba);
            } catch (const std::exception&) {
                return false;
            }
            if (!form.Visible()) return false;
            auto* pagina = dynamic_cast<ui::TabSheet*>(form.FindComponent(aba));
            if (!pagina || pagina->PageControl_()->ActivePage() == pagina) return true;
            if (vez == 1 || ditos_.size() == ditosAntes || !form.ActiveControl()) return false;
            const auto cabe = cfopQueCabe.find(ditos_.back());
            if (cabe == cfopQueCabe.end()) return false;
            ++cfopsCorrigidos;
            try {
                ui::user::type(form, form.ActiveControl()->Name(), cabe->second);
            } catch (const std::exception&) {
                return false;
            }
        }
        return false;
    }

    // The first row of each grid picked, so that what acts on a row has one.
    void escolheLinhas(ui::Form& form) {
        std::vector<ui::Component*> todos;
        ui::user::screenComponents(form, todos);
        for (ui::Component* c : todos)
            if (auto* g = dynamic_cast<ui::DBGrid*>(c); g && ui::user::reachable(g) && !g->Name().empty() && !g->VisibleRows().empty()) {
                try {
                    ui::user::pick(form, g->Name(), linhaDaNota(*g));
                } catch (const std::exception&) {
                }
                if (!form.Visible()) return;
            }
    }

    // In a header's payable titles the first row on the first pass over the buttons (a supplier's advance
    // compensated on the invoice comes first by its due date, and shows the invoices it paid) and the
    // invoice's own title on the second, as a clerk picks it to generate its instalments: an advance
    // offers none. In the invoice lists, the invoice's row.
    int linhaDaNota(const ui::DBGrid& g) const { return percurso::linhaDaNota(g, nota, passe_ != 0); }

    void pressionaVisiveis(ui::Form& form) {
        std::vector<std::string> botoes = percurso::botoesAoAlcance(form);
        // What starts another record, saves, closes or deletes is pressed once every tab is walked, so that
        // the buttons acting on the record the screen came up with are pressed on it (a closed invoice
        // takes no other tax); what leaves goes last.
        std::erase_if(botoes, [vez = vez_](const std::string& b) { return percurso::vezDoBotao(b) != vez; });
        // Twice: a search further on fills the grid the buttons before it act on.
        for (int vez = 0; vez < 2; ++vez) {
            std::set<std::string> pressionados;
            for (const std::string& b : botoes) {
                // What the screen posted (a close) runs before a person's next click, as in the message loop.
                ui::application().ProcessMessages();
                if (!form.Visible()) return;
                if (!pressionados.insert(b).second || pressionados_.count(b + std::to_string(vez))) continue;
                pressionados_.insert(b + std::to_string(vez));
                passe_ = vez;  // again after each click: a screen it opened walked passes of its own
                escolheLinhas(form);
                if (!form.Visible()) return;
                const std::string anterior = std::exchange(botao_, b);
                try {
                    ui::user::press(form, b);
                } catch (const std::exception&) {
                    // A button out of reach by now, or a step the screen refused: the next one.
                }
                botao_ = anterior;
                // A modal screen the click opened has ended with it: its next opening is a new one.
                std::erase_if(turnos_, [this](const auto& t) {
                    return std::find(pilha_.begin(), pilha_.end(), t.first) == pilha_.end();
                });
            }
        }
    }

    std::vector<std::string> ditos_;  // the messages told, in order
    ui::UserAgent* anterior_;
    ui::wiring::Observer observador_;
    int profundidade_ = 0;
    std::set<std::string> pressionados_;
    std::map<std::string, int> aberturas_;
    std::map<const ui::Form*, std::pair<std::string, int>> turnos_;
    std::vector<const ui::Form*> pilha_;
    std::string botao_;  // the button being pressed
    int passe_ = 0;      // the pass over a screen's buttons: 0 the first, 1 the second
    int vez_ = 0;  // the buttons pressed now: 0 those acting on the record, 1 a new record, a save or a delete, 2 leaving
};

// The lists of both generations, with the unified invoice entry on (the demo's) and off, walked on
// the invoice given.
void percorreListas(ModuloCarregado& m, Varredura& agente, const char* nota);
// The mapping screens of every profile, looked over.
void percorrePerfis(Varredura& agente);

}  // namespace module::teste
