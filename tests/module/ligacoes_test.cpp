// The module as the host composes it (the load's registrations, DBSync, the demo company), with nothing
// registered by the test: every screen the entry points open, and those their buttons open in turn,
// and every profile of the mapping screens, are looked over for what they name and nothing attached -
// a hook fired or asked that nothing installed, a handler of a registry whose control's event is
// empty, a pop-up menu no control shows, a button a person can press that does nothing - and so are
// the reports they build: a report event routine a class declares ("ppDetailBand4BeforePrint": the
// before-print event of the object "ppDetailBand4") whose object none of its reports has, or has with
// no event attached.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "bankslips/run/U_Rel_DivergenciaHomologacao.h"
#include "edoc/invoiceprint/U_NFe.h"
#include "edoc/invoiceprint/U_Rel_Nota_Entrada_Unica.h"
#include "edoc/invoiceprint/U_Relatorio_Recibo_Nota.h"
#include "edoc/manager/Ganchos.h"
#include "module/Exports.h"
#include "module/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/print/Report.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/UserAgent.h"
#include "platform/ui/Wiring.h"
#include "tests/module/ModuloTeste.h"
#include "tests/module/Percurso.h"
#include "xmlimport/engine/TF_Mapeamento.h"

namespace module::teste {
namespace {

using ui::wiring::Unwired;

// Findings left for a reason of their own, each with it (where it is mended, why it stays).
struct Conhecido {
    const char* tela;
    const char* nome;
    const char* motivo;
};
// None is left today; an entry names the screen, the control and why it stays.
const std::vector<Conhecido> kConhecidos = {};

bool conhecido(const Unwired& u) {
    for (const Conhecido& c : kConhecidos)
        if (u.form == c.tela && u.name == c.nome) return true;
    return false;
}


// ---- report events ----------------------------------------------------------------------------------

// The events of the report objects; only the report and its bands carry one (before-print) here: a
// picture's or a sub-report's runs in its band's.
const char* const kEventosRelatorio[] = {"BeforePrint", "AfterPrint", "BeforeGenerate", "OnPrint"};

// The report event routines the module's headers declare, by class: a method named for an object and a
// report event, with what may follow the event naming the report ("ppDetailBand1BeforePrintComprovante").
std::map<std::string, std::vector<std::string>> rotinasDeRelatorio() {
    namespace fs = std::filesystem;
    static const std::regex classe(R"(^\s*(?:class|struct)\s+(\w+)[^;]*$)");
    static const std::regex metodo(R"(^\s*(?:virtual\s+)?(?:void|bool)\s+(\w+)\s*\()");
    std::map<std::string, std::vector<std::string>> out;
    for (const char* area : {"invoices", "xmlimport", "payables", "edoc", "prints", "bankslips", "integrations", "shell",
                             "module"})
        for (const auto& e : fs::recursive_directory_iterator(fs::path(ZV_SOURCE_ROOT) / area)) {
            if (!e.is_regular_file() || e.path().extension() != ".h") continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::vector<std::pair<std::string, int>> abertas;  // the classes open, by the depth of their braces
            std::string pendente;
            int profundidade = 0;
            bool emComentario = false;
            for (std::string linha; std::getline(in, linha);) {
                // Comments and texts say nothing of the class's braces.
                std::string codigo;
                for (size_t i = 0; i < linha.size(); ++i) {
                    if (emComentario) {
                        if (linha.compare(i, 2, "*/") == 0) emComentario = false, ++i;
                    } else if (linha.compare(i, 2, "/*") == 0) {
                        emComentario = true, ++i;
                    } else if (linha.compare(i, 2, "//") == 0) {
                        break;
                    } else if (linha[i] == '"' || linha[i] == '\'') {
                        const char q = linha[i];
                        for (++i; i < linha.size() && linha[i] != q; ++i)
                            if (linha[i] == '\\') ++i;
                    } else {
                        codigo += linha[i];
                    }
                }
                std::smatch m;
                if (std::regex_search(codigo, m, classe)) pendente = m[1];
                if (!abertas.empty() && std::regex_search(codigo, m, metodo))
                    for (const char* ev : kEventosRelatorio)
                        if (const std::string n = m[1]; n.find(ev) != std::string::npos && n.find(ev) > 0) {
                            out[abertas.back().first].push_back(n);
                            break;
                        }
                for (char c : codigo) {
                    if (c == '{') {
                        ++profundidade;
                        if (!pendente.empty()) abertas.push_back({pendente, profundidade}), pendente.clear();
                    } else if (c == '}') {
                        if (!abertas.empty() && abertas.back().second == profundidade) abertas.pop_back();
                        --profundidade;
                    } else if (c == ';') {
                        pendente.clear();
                    }
                }
            }
        }
    return out;
}

// The class of a report holder as its sources name it (without its namespaces).
std::string classeDe(const print::HoldsReports& h) {
    int estado = 0;
    std::unique_ptr<char, void (*)(void*)> nome(abi::__cxa_demangle(typeid(h).name(), nullptr, nullptr, &estado),
                                                std::free);
    std::string n = estado == 0 && nome ? nome.get() : typeid(h).name();
    const auto p = n.rfind("::");
    return p == std::string::npos ? n : n.substr(p + 2);
}

struct ObjetoDeRelatorio {
    std::string relatorio;  // the holder's report it belongs to
    std::string nome;
    bool evento;  // its before-print has something attached
};

void objetos(const print::Report& r, const std::string& topo, std::vector<ObjetoDeRelatorio>& out) {
    out.push_back({topo, r.name, bool(r.beforePrint)});
    for (const print::Band& b : r.bands) {
        out.push_back({topo, b.name, bool(b.beforePrint)});
        for (const print::Element& e : b.elements) {
            if (!e.name.empty()) out.push_back({topo, e.name, false});
            if (e.subReport) objetos(*e.subReport, topo, out);
        }
    }
}

// What the reports of one holder leave unattached of its class's report event routines.
std::vector<Unwired> olhaRelatorios(const print::HoldsReports& h, const std::vector<std::string>& rotinas) {
    std::vector<ObjetoDeRelatorio> todos;
    for (const print::Report* r : h.Reports()) objetos(*r, r->name, todos);
    const std::string classe = classeDe(h);
    std::vector<Unwired> out;
    for (const std::string& rotina : rotinas) {
        std::string objeto, evento, relatorio;
        for (const char* ev : kEventosRelatorio)
            if (const auto p = rotina.find(ev); p != std::string::npos && p > 0) {
                objeto = rotina.substr(0, p), evento = ev, relatorio = rotina.substr(p + evento.size());
                break;
            }
        std::vector<const ObjetoDeRelatorio*> candidatos;
        for (const ObjetoDeRelatorio& o : todos)
            if (o.nome == objeto && o.relatorio.ends_with(relatorio)) candidatos.push_back(&o);
        if (candidatos.empty()) {
            out.push_back(
                {classe + " (nenhum objeto '" + objeto + "' nos seus relatórios)", "evento de relatório", rotina});
            continue;
        }
        bool ligado = false;
        for (const ObjetoDeRelatorio* o : candidatos) ligado = ligado || (evento == "BeforePrint" && o->evento);
        if (!ligado) out.push_back({classe + "/" + candidatos.front()->relatorio, "evento de relatório", rotina});
    }
    return out;
}

// The report holders looked over, by class, with what they hold.
struct Relatorios {
    std::map<std::string, std::vector<std::string>> rotinas = rotinasDeRelatorio();
    std::map<std::string, std::string> vistos;  // class -> its reports' names
    std::vector<Unwired> achados;

    void olha(const print::HoldsReports& h) {
        const std::string classe = classeDe(h);
        if (vistos.count(classe)) return;
        std::string nomes;
        for (const print::Report* r : h.Reports()) nomes += (nomes.empty() ? "" : ", ") + r->name;
        vistos[classe] = nomes;
        for (const Unwired& u : olhaRelatorios(h, rotinas[classe])) achados.push_back(u);
    }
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
    Relatorios relatorios;
    int cfopsCorrigidos = 0;  // the operation codes the clerk typed again when a tab click was refused

private:
    void anota(const Unwired& u) {
        if (std::find(achados.begin(), achados.end(), u) == achados.end()) achados.push_back(u);
    }

    void olha(ui::Form& form) {
        for (const Unwired& u : ui::wiring::inspect(form)) anota(u);
        telas.insert(form.ClassName());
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

    // In a header's payable titles, the first row on the first pass over the buttons (a supplier's advance
    // compensated on the invoice comes first by its due date, and shows the invoices it paid) and the
    // invoice's own title on the second, as a clerk picks it to generate its instalments: an advance
    // offers none.
    int linhaDaNota(const ui::DBGrid& g) const { return percurso::linhaDaNota(g, nota, passe_ != 0); }

    void pressionaVisiveis(ui::Form& form) {
        std::vector<std::string> botoes = percurso::botoesAoAlcance(form);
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
    int vez_ = 0;  // the buttons pressed now: 0 those acting on the record, 1 a new record, a save or a delete, 2 leaving  // the screens being walked, outermost first
};

TEST(ModuleLigacoes, EveryScreenOfTheComposedModuleHasWhatItNamesAttached) {
    ModuloCarregado m(true);
    percurso::preparaDemonstracao(m);
    Varredura agente;
    // The lists of both generations, with the unified invoice entry on (the demo's) and off, on three of
    // the demo's invoices, one after the other on the same company.
    for (const percurso::Abertura& a : percurso::aberturas()) {
        agente.novaAbertura();
        agente.nota = a.nota;
        percurso::abre(m, a);
    }
    for (xmlimport::engine::Perfil p : xmlimport::engine::TodosPerfis()) {
        ui::Freed<xmlimport::engine::TF_Mapeamento> tela(xmlimport::engine::CriaMapeamento(p, &ui::application()));
        agente.olhaPerfil(*tela, xmlimport::engine::DadosPerfil(p).classe);
    }

    // Report holders the walk does not reach, made as their callers make them: the NF-e export's
    // conference report (made inside the export's run), the slip homologation's divergences (the slip
    // run's), the accounting inconsistencies (the accounting export's).
    {
        ui::Freed<edoc::invoiceprint::TF_NFe> nfe(ui::createForm<edoc::invoiceprint::TF_NFe>(nullptr));
        ui::Freed<bankslips::screen::TF_Rel_DivergenciaHomologacao> divergencia(
            ui::createForm<bankslips::screen::TF_Rel_DivergenciaHomologacao>(nullptr));
        ui::Freed<module::TF_ProcessarContabilizacaoInconsistencia> inconsistencia(
            ui::createForm<module::TF_ProcessarContabilizacaoInconsistencia>(&ui::application()));
        agente.relatorios.olha(*nfe);
        agente.relatorios.olha(*divergencia);
        agente.relatorios.olha(*inconsistencia);
    }
    // Every class declaring report events had its reports looked over.
    for (const auto& [classe, rotinas] : agente.relatorios.rotinas)
        if (!rotinas.empty() && !agente.relatorios.vistos.count(classe))
            agente.achados.push_back({classe, "relatório", "nenhuma instância vista"});
    for (const Unwired& u : agente.relatorios.achados) agente.achados.push_back(u);

    // The manager's rules, whichever of its tabs the walk reaches.
    for (const ui::wiring::Hook& h : edoc::manager::ganchos().Membros())
        if (!h.installed && !h.optional) agente.achados.push_back({"TF_eDoc", "gancho", h.name});

    std::vector<Unwired> achados = agente.achados;
    std::sort(achados.begin(), achados.end(), [](const Unwired& a, const Unwired& b) {
        return a.form != b.form ? a.form < b.form : a.name < b.name;
    });
    std::string novos, sabidos;
    for (const Unwired& u : achados) (conhecido(u) ? sabidos : novos) += "  " + u.describe() + "\n";
    agente.novaAbertura();
    std::string telas;
    for (const std::string& t : agente.vistas) telas += " " + t;
    std::string relatorios;
    for (const auto& [classe, nomes] : agente.relatorios.vistos)
        relatorios += "  " + classe + " (" + std::to_string(agente.relatorios.rotinas[classe].size()) +
                      " eventos): " + nomes + "\n";
    std::printf("telas vistas:%s\ncódigos de operação digitados de novo: %d\nrelatórios vistos:\n%s"
                "ligações ausentes já em conserto:\n%s",
                telas.c_str(), agente.cfopsCorrigidos, relatorios.c_str(), sabidos.c_str());
    // The screens a person reaches from the lists: a walk that no longer comes to one of them looks over less.
    for (const char* t : {"TF_Nota_Entrada_Detalhe_Novo", "TF_Nota_Entrada_Detalhe_Item_Novo", "TF_Nota_Entrada_Detalhe",
                          "TF_Nota_Entrada_Detalhe_Item", "TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo", "TF_eDoc",
                          "TF_Notas_Destinadas_Mde", "TF_Nota_Entrada_Detalhe_Ordem_Novo", "TF_Nota_Entrada_Detalhe_Anexos_Novo",
                          "TF_Nota_Entrada_Detalhe_Titulo_Adiantamento", "TF_Titulo_Pagar_Detalhe", "TF_Titulo_Pagar_Detalhe_Modalidade",
                          "TF_Titulo_Pagar_Detalhe_Custo", "TF_Titulo_Pagar_Detalhe_Ocorrencia", "TF_Titulo_Pagar_Detalhe_Anexos",
                          "TF_Titulo_Pagar_Vencimentos_Notas_Entrada", "TF_GerarParcelasContasPagar", "TF_Banco",
                          "TF_Nota_Entrada_Detalhe_Outra_Tributacao", "TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo",
                          "TF_Consulta_Divergencia_Detalhe", "TF_Consulta_Divergencia_Detalhe_Novo", "TF_Nota_Entrada_Detalhe_Ordem"})
        EXPECT_TRUE(agente.vistas.count(t)) << t << " não foi alcançada";
    EXPECT_EQ(novos, "") << "ligações ausentes:\n" << novos;
}

}  // namespace
}  // namespace module::teste
