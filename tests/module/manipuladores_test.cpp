// Every event handler a screen of the module declares is attached by the module's own code. No
// registry names a C++ handler method, so this reads the sources: a method of a class in a header,
// named as an event handler ("…Click", "…Exit", "…Change", "…Show", "…KeyDown", grid and menu
// handlers), must be named again by the product somewhere besides its declaration and its definition -
// assigned to an event, called from a lambda or another handler, or registered by its name as a hook
// or slot. A handler that is only called by other code counts as a routine of its screen and passes; a
// virtual override is attached by its base, and a handler a base declares is attached by the sources of
// the classes that derive from it as by its own. The tests' sources are not read: a test that calls a
// handler attaches nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Handlers the screen declares that its original never attached either: each with its reason.
struct SemLigacao {
    const char* classe;
    const char* nome;
    const char* motivo;
};
const SemLigacao kSemLigacao[] = {
    {"PrintFormBase", "B_ConfiguraClick", "the print dialogs' tool bar has no printer set-up button to attach it to"},
};

struct Fonte {
    std::string caminho;
    std::string texto;  // comments blanked, strings kept (a hook registered by its name counts)
};

std::string semComentarios(const std::string& s) {
    std::string out = s;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '"' || out[i] == '\'') {
            const char q = out[i];
            for (++i; i < out.size() && out[i] != q; ++i)
                if (out[i] == '\\') ++i;
        } else if (out.compare(i, 2, "//") == 0) {
            while (i < out.size() && out[i] != '\n') out[i++] = ' ';
        } else if (out.compare(i, 2, "/*") == 0) {
            const size_t fim = out.find("*/", i + 2);
            const size_t ate = fim == std::string::npos ? out.size() : fim + 2;
            for (; i < ate; ++i)
                if (out[i] != '\n') out[i] = ' ';
            --i;
        }
    }
    return out;
}

std::vector<Fonte> fontesDoProduto() {
    std::vector<Fonte> out;
    const fs::path raiz = ZV_SOURCE_ROOT;
    for (const char* area : {"invoices", "xmlimport", "payables", "edoc", "prints", "bankslips", "integrations", "shell",
                             "module", "host"}) {
        for (const auto& e : fs::recursive_directory_iterator(raiz / area)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            out.push_back({fs::relative(e.path(), raiz).string(), semComentarios(ss.str())});
        }
    }
    std::sort(out.begin(), out.end(), [](const Fonte& a, const Fonte& b) { return a.caminho < b.caminho; });
    return out;
}

bool ehLetra(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

struct Declarado {
    std::string classe, nome;
    size_t arquivo, pos;
};

struct Uso {
    size_t arquivo, pos;
    std::string antes;  // the characters right before the name, spaces skipped ("::", "->", ".", "\"")
};

// Every use of the names, by name.
std::map<std::string, std::vector<Uso>> usos(const std::vector<Fonte>& fontes, const std::set<std::string>& nomes) {
    std::map<std::string, std::vector<Uso>> out;
    for (size_t a = 0; a < fontes.size(); ++a) {
        const std::string& t = fontes[a].texto;
        for (size_t p = 0; p < t.size();) {
            if (!ehLetra(t[p]) || (p > 0 && ehLetra(t[p - 1]))) {
                ++p;
                continue;
            }
            size_t fim = p;
            while (fim < t.size() && ehLetra(t[fim])) ++fim;
            std::string nome = t.substr(p, fim - p);
            if (nomes.count(nome)) {
                std::string antes;
                for (size_t q = p; q > 0 && antes.size() < 2;) {
                    const char c = t[--q];
                    if (c == ' ' || c == '\n' || c == '\t') {
                        if (!antes.empty()) break;
                        continue;
                    }
                    antes.insert(antes.begin(), c);
                }
                out[nome].push_back({a, p, antes});
            }
            p = fim;
        }
    }
    return out;
}

std::vector<Declarado> manipuladores(const std::vector<Fonte>& fontes) {
    static const std::regex classe(R"(^\s*(?:class|struct)\s+(\w+)[^;]*$)");
    static const std::regex declaracao(
        R"(^\s*(?:virtual\s+)?void\s+([A-Za-z_]\w*(?:Click|DblClick|Exit|Enter|Change|Changing|Show|Hide|KeyDown|KeyPress|KeyUp|Popup|Timer|CloseUp|DropDown|Select|TitleClick|CellClick|DrawColumnCell|CustomDrawCell|GetText|Validate|InitEdit|EditValueChanged|MouseDown|MouseUp|Resize))\s*\()");
    std::vector<Declarado> out;
    for (const Fonte& f : fontes) {
        if (f.caminho.size() < 2 || f.caminho.compare(f.caminho.size() - 2, 2, ".h") != 0) continue;
        // The classes open at each line, by the depth of their braces.
        std::vector<std::pair<std::string, int>> abertas;
        std::string pendente;
        int profundidade = 0;
        size_t pos = 0;
        std::istringstream linhas(f.texto);
        for (std::string linha; std::getline(linhas, linha); pos += linha.size() + 1) {
            std::smatch m;
            if (std::regex_search(linha, m, classe)) pendente = m[1];
            if (!abertas.empty() && std::regex_search(linha, m, declaracao) &&
                linha.find("override") == std::string::npos && linha.find("final") == std::string::npos)
                out.push_back({abertas.back().first, m[1], size_t(&f - fontes.data()), pos + size_t(m.position(1))});
            for (char c : linha) {
                if (c == '{') {
                    ++profundidade;
                    if (!pendente.empty()) abertas.push_back({pendente, profundidade}), pendente.clear();
                } else if (c == '}') {
                    if (!abertas.empty() && abertas.back().second == profundidade) abertas.pop_back();
                    --profundidade;
                } else if (c == ';') {
                    pendente.clear();  // a declaration of the class, not its body
                }
            }
        }
    }
    return out;
}

bool semLigacaoSabida(const Declarado& d) {
    for (const SemLigacao& s : kSemLigacao)
        if (d.classe == s.classe && d.nome == s.nome) return true;
    return false;
}

// A name is used by its own class's sources anywhere but its declaration and its definition; by other
// sources as a member (after "->" or ".") or by its name in a string.
// The names a class goes by: its own and those of the aliases for it ("using Item = TF_…;").
std::map<std::string, std::vector<std::string>> apelidos(const std::vector<Fonte>& fontes) {
    static const std::regex usando(R"(\busing\s+(\w+)\s*=\s*(?:\w+::)*(\w+)\s*;)");
    std::map<std::string, std::vector<std::string>> out;
    for (const Fonte& f : fontes)
        for (auto it = std::sregex_iterator(f.texto.begin(), f.texto.end(), usando); it != std::sregex_iterator(); ++it)
            out[(*it)[2]].push_back((*it)[1]);
    return out;
}

// The classes that derive from each class, by name, through any number of steps: a handler a base
// declares is the derived classes' own, and their sources attach it.
std::map<std::string, std::vector<std::string>> derivadas(const std::vector<Fonte>& fontes) {
    static const std::regex cabeca(R"(\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?:([^{;]*)\{)");
    std::map<std::string, std::set<std::string>> diretas;
    for (const Fonte& f : fontes)
        for (auto it = std::sregex_iterator(f.texto.begin(), f.texto.end(), cabeca); it != std::sregex_iterator(); ++it) {
            const std::string bases = (*it)[2];
            // Each base at the top level of the list, by its last name before any template arguments.
            std::vector<std::string> partes(1);
            int angulos = 0;
            for (char c : bases) {
                if (c == '<') ++angulos;
                if (angulos == 0 && c == ',') partes.emplace_back();
                else if (angulos == 0) partes.back() += c;
                if (c == '>') --angulos;
            }
            static const std::regex ultimo(R"((\w+)\s*$)");
            for (const std::string& parte : partes) {
                std::smatch m;
                if (std::regex_search(parte, m, ultimo)) diretas[m[1]].insert((*it)[1]);
            }
        }
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& [base, filhas] : diretas) {
        std::set<std::string> todas;
        std::vector<std::string> aVer(filhas.begin(), filhas.end());
        while (!aVer.empty()) {
            const std::string c = aVer.back();
            aVer.pop_back();
            if (!todas.insert(c).second) continue;
            if (auto d = diretas.find(c); d != diretas.end()) aVer.insert(aVer.end(), d->second.begin(), d->second.end());
        }
        out[base].assign(todas.begin(), todas.end());
    }
    return out;
}

bool ligado(const Declarado& d, const std::vector<Fonte>& fontes, const std::vector<Uso>& usosDoNome,
            const std::vector<std::string>& nomesDaClasse) {
    for (const Uso& u : usosDoNome) {
        const Fonte& f = fontes[u.arquivo];
        if (u.arquivo == d.arquivo && u.pos == d.pos) continue;
        std::string qualificado;
        bool daClasse = u.arquivo == d.arquivo;
        for (const std::string& n : nomesDaClasse) {
            if (f.texto.find(n + "::") == std::string::npos) continue;
            daClasse = true;
            if (u.pos >= n.size() + 2 && f.texto.compare(u.pos - n.size() - 2, n.size() + 2, n + "::") == 0)
                qualificado = n + "::";
        }
        if (daClasse) {
            if (u.antes == "::" && !qualificado.empty()) {
                // Its definition, unless its address is taken (&Classe::Nome, a table of handlers).
                size_t q = u.pos - qualificado.size();
                while (q > 0 && (f.texto[q - 1] == ' ' || f.texto[q - 1] == '\n')) --q;
                if (q > 0 && f.texto[q - 1] == '&') return true;
                continue;
            }
            return true;
        }
        if (u.antes == "->" || (!u.antes.empty() && (u.antes.back() == '.' || u.antes.back() == '"'))) return true;
    }
    return false;
}

TEST(ModuleManipuladores, EveryHandlerAScreenDeclaresIsAttachedByTheModule) {
    const std::vector<Fonte> fontes = fontesDoProduto();
    const std::vector<Declarado> todos = manipuladores(fontes);
    ASSERT_GT(todos.size(), 1000u) << "the sources were not found under " << ZV_SOURCE_ROOT;
    std::set<std::string> nomes;
    for (const Declarado& d : todos) nomes.insert(d.nome);
    const auto porNome = usos(fontes, nomes);
    const auto outrosNomes = apelidos(fontes);
    const auto filhas = derivadas(fontes);
    std::string achados;
    std::set<std::string> sabidosVistos;
    for (const Declarado& d : todos) {
        std::vector<std::string> nomesDaClasse{d.classe};
        if (auto a = outrosNomes.find(d.classe); a != outrosNomes.end())
            nomesDaClasse.insert(nomesDaClasse.end(), a->second.begin(), a->second.end());
        if (auto f = filhas.find(d.classe); f != filhas.end())
            nomesDaClasse.insert(nomesDaClasse.end(), f->second.begin(), f->second.end());
        if (ligado(d, fontes, porNome.at(d.nome), nomesDaClasse)) continue;
        if (semLigacaoSabida(d)) {
            sabidosVistos.insert(d.classe + "." + d.nome);
            continue;
        }
        achados += "  " + d.classe + ": " + d.nome + " (" + fontes[d.arquivo].caminho + ")\n";
    }
    EXPECT_EQ(achados, "") << "manipuladores declarados e ligados a nada:\n" << achados;
    // A reason left for a handler that is attached by now, or gone, is dropped with it.
    for (const SemLigacao& s : kSemLigacao)
        EXPECT_TRUE(sabidosVistos.count(std::string(s.classe) + "." + s.nome)) << s.classe << "." << s.nome;
}

}  // namespace
