/*
 * Finds report event routines that a class declares but its live report objects leave unattached,
 * and drives the openings that bring those objects up. Header text is scanned into routine names
 * by class, and a report holder's tree of reports, bands and elements is flattened and matched
 * against the names for its class. The two sides meet on the class name without namespaces. The
 * agent has to be installed before the walks below run, since it is the agent that hands each
 * holder it meets to the matching.
 */
#include "tests/module/Varredura.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <typeinfo>

#include "module/Exports.h"
#include "xmlimport/engine/TF_Mapeamento.h"

namespace module::teste {

namespace eventos {

// The events of the report objects; only the report and its bands carry one (before-print) here: a
// picture's or a sub-report's runs in its band's.
const char* const kEventosRelatorio[] = {"BeforePrint", "AfterPrint", "BeforeGenerate", "OnPrint"};

// The report event routines the module's headers declare, by class: a method named for an object and a
// report event, with what may follow the event naming the report ("ppDetailBand1BeforePrintComprovante").
std::map<std::string, std::vector<std::string>> rotinasDeRelatorio() {
    namespace fs = std::filesystem;
    // A line holding a semicolon does not match, so forward declarations open no class.
    static const std::regex classe(R"(^\s*(?:class|struct)\s+(\w+)[^;]*$)");
    static const std::regex metodo(R"(^\s*(?:virtual\s+)?(?:void|bool)\s+(\w+)\s*\()");
    // Keyed by the bare class name: classes of the same name in different namespaces share one
    // list, and an overload adds its name again.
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
                // A block comment carries over to the next line through emComentario; a quoted
                // text ends with its line at the latest.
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
                // Methods are matched before this line's braces are counted, so they belong to the
                // class that was already open when the line began.
                std::smatch m;
                if (std::regex_search(codigo, m, classe)) pendente = m[1];
                if (!abertas.empty() && std::regex_search(codigo, m, metodo))
                    for (const char* ev : kEventosRelatorio)
                        if (const std::string n = m[1]; n.find(ev) != std::string::npos && n.find(ev) > 0) {
                            out[abertas.back().first].push_back(n);
                            break;
                        }
                // A class is stored with the depth inside its brace. In a namespace at depth 1 its
                // brace makes 2; a method body goes to 3 and back, and the closing brace met at 2
                // pops the class. Hence the comparison comes before the decrement.
                for (char c : codigo) {
                    if (c == '{') {
                        ++profundidade;
                        if (!pendente.empty()) abertas.push_back({pendente, profundidade}), pendente.clear();
                    } else if (c == '}') {
                        if (!abertas.empty() && abertas.back().second == profundidade) abertas.pop_back();
                        --profundidade;
                    } else if (c == ';') {
                        // A semicolon before any brace means the name was only declared; kept, it
                        // would claim the next unrelated brace.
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
    // The demangled name is allocated with malloc, so it is released with free; when demangling
    // fails the raw type name is used.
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

// Nested sub-reports keep the outermost report's name in topo, because a routine's suffix is
// matched against that name.
void objetos(const print::Report& r, const std::string& topo, std::vector<ObjetoDeRelatorio>& out) {
    out.push_back({topo, r.name, bool(r.beforePrint)});
    for (const print::Band& b : r.bands) {
        out.push_back({topo, b.name, bool(b.beforePrint)});
        for (const print::Element& e : b.elements) {
            // Listed without an event, so a routine named for an element finds its object yet
            // still counts as unattached.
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
                // "ppDetailBand1BeforePrintComprovante" splits into "ppDetailBand1", "BeforePrint"
                // and "Comprovante". With nothing after the event the suffix is empty, and every
                // report of the holder matches.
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
        // One attached candidate is enough, even when several reports hold an object of that name.
        // Only BeforePrint can be satisfied.
        for (const ObjetoDeRelatorio* o : candidatos) ligado = ligado || (evento == "BeforePrint" && o->evento);
        if (!ligado) out.push_back({classe + "/" + candidatos.front()->relatorio, "evento de relatório", rotina});
    }
    return out;
}

}  // namespace eventos

std::map<std::string, std::vector<std::string>> rotinasDeRelatorio() { return eventos::rotinasDeRelatorio(); }

void Relatorios::olha(const print::HoldsReports& h) {
    const std::string classe = eventos::classeDe(h);
    // Only the first holder of a class is examined; later instances add nothing, even if their
    // reports differ.
    if (vistos.count(classe)) return;
    std::string nomes;
    for (const print::Report* r : h.Reports()) nomes += (nomes.empty() ? "" : ", ") + r->name;
    vistos[classe] = nomes;
    // A class without declared routines gets an empty list here and so yields no findings.
    for (const Unwired& u : eventos::olhaRelatorios(h, rotinas[classe])) achados.push_back(u);
}

void percorreListas(ModuloCarregado& m, Varredura& agente, const char* nota) {
    for (const percurso::Abertura& a : percurso::aberturas())
        if (a.nota == nota) {
            // Clears the agent's opening counts first, otherwise its limit per button would stop
            // the later openings from being walked. An invoice in kNotas gets four openings (two
            // settings, two entry points); another number opens nothing. The last one leaves the
            // unified entry off.
            agente.novaAbertura();
            agente.nota = nota;
            percurso::abre(m, a);
        }
}

void percorrePerfis(Varredura& agente) {
    for (xmlimport::engine::Perfil p : xmlimport::engine::TodosPerfis()) {
        // These screens are not shown here, so the agent is handed each one directly, with the
        // profile's class name for its findings; each is freed before the next is made.
        ui::Freed<xmlimport::engine::TF_Mapeamento> tela(xmlimport::engine::CriaMapeamento(p, &ui::application()));
        agente.olhaPerfil(*tela, xmlimport::engine::DadosPerfil(p).classe);
    }
}

}  // namespace module::teste
