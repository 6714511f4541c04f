// Every statement the module holds, prepared on the real schema with its parameters unbound, so that a
// table or column the schema lacks is named with the screen and the dataset that hold it before a clerk
// meets it as an "invalid identifier" box. Over the module as the host composes it, walked as the
// wiring check walks it: the statement of every query alive when a screen comes up (and its update
// object's), every statement a query prepares during the walk (so those built from parts are checked
// in the forms they take on the demo), and the SQL constants the areas keep for their look-ups,
// whether or not a screen opened them. One test per invoice the lists are walked on, and one for the
// mapping screens and the constants, so that each stays within seconds.
#include <gtest/gtest.h>

#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator answers for the blocks it hands out (GCC ships no header for these two).
extern "C" int __sanitizer_get_ownership(const volatile void* p);
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);
#endif

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/data/Query.h"
#include "platform/data/StatementWatch.h"
#include "platform/db/Error.h"
#include "platform/db/Session.h"
#include "tests/module/Varredura.h"

namespace module::teste {
namespace {

// The first line of a statement that holds text, as the finding names it.
std::string primeiraLinha(const std::string& texto) {
    std::istringstream in(texto);
    for (std::string l; std::getline(in, l);) {
        const auto b = l.find_first_not_of(" \t\r");
        if (b == std::string::npos) continue;
        const auto e = l.find_last_not_of(" \t\r");
        return l.substr(b, e - b + 1);
    }
    return {};
}

// Statements that carry what a person typed: the filter's trial of the clerk's own criterion (run with
// "1 = 0" so that a wrong one is told before the list opens it) refuses a criterion that does not read
// as SQL, which is its purpose; a table or column it lacks is still a finding.
struct TextoDaPessoa {
    const char* tela;
    const char* conjunto;
};
const TextoDaPessoa kTextosDaPessoa[] = {{"TF_FiltroGlobal", "Query1"}};

bool erroDeSintaxe(const std::string& mensagem) {
    for (const char* codigo : {"ORA-00933", "ORA-00936", "ORA-00907", "ORA-00921", "ORA-00920"})
        if (mensagem.find(codigo) != std::string::npos) return true;
    return false;
}

bool daPessoa(const std::string& tela, const std::string& conjunto, const std::string& mensagem) {
    for (const TextoDaPessoa& t : kTextosDaPessoa)
        if (tela == t.tela && conjunto == t.conjunto) return erroDeSintaxe(mensagem);
    return false;
}

bool vazio(const std::string& t) { return t.find_first_not_of(" \t\r\n") == std::string::npos; }

struct Achado {
    std::string tela, conjunto, linha, mensagem;
    bool operator<(const Achado& o) const {
        return std::tie(tela, conjunto, linha, mensagem) < std::tie(o.tela, o.conjunto, o.linha, o.mensagem);
    }
};

// What the check went through and what it found: each distinct text prepared once, each finding named
// by every screen and dataset that holds the text.
class Verificacao {
public:
    // The text prepared as the product prepares it (the dialect's rewrite, then the engine), nothing run.
    // `tela` is a screen's class, or for a constant of the sources (deTela false) its file.
    void verifica(db::Session& sessao, const std::string& tela, const std::string& conjunto, const std::string& texto,
                  bool deTela = true) {
        if (vazio(texto)) return;
        if (deTela) telas_.insert(tela), conjuntos_.insert(tela + "/" + conjunto);
        auto [e, novo] = resultados_.try_emplace(texto);
        if (novo) e->second = prepara(sessao, texto);
        if (!e->second.empty() && !daPessoa(tela, conjunto, e->second))
            achados_.insert({tela, conjunto, primeiraLinha(texto), e->second});
    }

    std::string relatorio(const std::string& parte) const {
        std::string out = "sentenças (" + parte + "): " + std::to_string(telas_.size()) + " telas, " +
                          std::to_string(conjuntos_.size()) + " conjuntos de dados, " + std::to_string(resultados_.size()) +
                          " sentenças preparadas, " + std::to_string(achados_.size()) + " achados\n";
        for (const Achado& a : achados_) out += "  " + a.tela + " / " + a.conjunto + ": " + a.mensagem + "\n      " + a.linha + "\n";
        return out;
    }
    const std::set<Achado>& achados() const { return achados_; }
    size_t sentencas() const { return resultados_.size(); }

private:
    static std::string prepara(db::Session& sessao, const std::string& texto) {
        try {
            db::Statement st = sessao.prepare(texto);
            if (!st.isBlock()) (void)st.isQuery();  // the engine's prepare: tables and columns resolved
            return {};
        } catch (const std::exception& e) {
            return e.what();
        }
    }

    std::set<std::string> telas_, conjuntos_;
    std::map<std::string, std::string> resultados_;  // text -> the error it prepares with ("" none)
    std::set<Achado> achados_;
};

// The extent of a form's own object, allocated whole as every screen is (createForm, new): its member
// queries lie inside it.
size_t tamanhoDe(const void* inicio) {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_ownership(inicio) ? __sanitizer_get_allocated_size(inicio) : 0;
#else
    return malloc_usable_size(const_cast<void*>(inicio));
#endif
}

bool dentro(const data::Query& q, const ui::Form& f) {
    const char* inicio = static_cast<const char*>(dynamic_cast<const void*>(&f));
    const char* p = reinterpret_cast<const char*>(&q);
    return p >= inicio && p < inicio + tamanhoDe(inicio);
}

// The screen of a query: the one whose object holds it (a member), else the one in front when it was
// first seen alive (what a screen's parts made for it); those alive before the first screen are the
// module's own.
class Coleta {
public:
    Coleta(Varredura& agente, Verificacao& v) : agente_(agente), v_(v) {
        data::watch::forEachQuery([&](const data::Query& q) { donos_[&q] = "(módulo)"; });
        agente.aoVer = [this](ui::Form& f) { viu(f); };
        anterior_ = data::watch::setObserver([this](const data::Query& q, const std::string& texto) { preparou(q, texto); });
    }
    ~Coleta() {
        data::watch::setObserver(anterior_);
        agente_.aoVer = nullptr;
    }

private:
    void viu(ui::Form& f) {
        std::map<const data::Query*, std::string> vivos;
        data::watch::forEachQuery([&](const data::Query& q) {
            const auto d = donos_.find(&q);
            const std::string& tela = vivos[&q] =
                dentro(q, f) || d == donos_.end() ? std::string(f.ClassName()) : d->second;
            conjunto(q, tela);
        });
        donos_ = std::move(vivos);
    }

    void conjunto(const data::Query& q, const std::string& tela) {
        db::Session* sessao = nullptr;
        try {
            sessao = &q.Session();
        } catch (const std::exception&) {
            return;  // a query of no database yet holds nothing to prepare
        }
        db::Session& s = *sessao;
        const std::string nome = q.DisplayName();
        v_.verifica(s, tela, nome, q.SQL().Text());
        if (const data::UpdateSQL* u = q.UpdateObject) {
            const std::string upd = nome + "." + (u->Name.empty() ? std::string("UpdateObject") : u->Name);
            v_.verifica(s, tela, upd + ".ModifySQL", u->ModifySQL.Text());
            v_.verifica(s, tela, upd + ".InsertSQL", u->InsertSQL.Text());
            v_.verifica(s, tela, upd + ".DeleteSQL", u->DeleteSQL.Text());
        }
    }

    // A statement a query prepares now: of the screen walked now that holds the query, else of the one
    // it was seen with, else of the one in front.
    void preparou(const data::Query& q, const std::string& texto) {
        std::string tela;
        for (const ui::Form* f : agente_.emCurso())
            if (dentro(q, *f)) tela = f->ClassName();
        if (const auto d = donos_.find(&q); tela.empty() && d != donos_.end()) tela = d->second;
        if (const ui::Form* f = agente_.emFrente(); tela.empty() && f) tela = f->ClassName();
        v_.verifica(q.Session(), tela.empty() ? std::string("(módulo)") : tela, q.DisplayName(), texto);
    }

    Varredura& agente_;
    Verificacao& v_;
    data::watch::Observer anterior_;
    std::map<const data::Query*, std::string> donos_;  // the queries seen alive, by the screen that held them
};

// ---- the SQL constants of the areas -------------------------------------------------------------------

struct Constante {
    std::string arquivo, nome, texto;
};

// A C++ string literal's text, its escapes read.
std::string literal(const std::string& s, size_t& i) {
    std::string out;
    for (++i; i < s.size() && s[i] != '"'; ++i) {
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    ++i;
    return out;
}

void brancos(const std::string& s, size_t& i) {
    for (;;) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        if (s.compare(i, 2, "//") == 0) {
            i = s.find('\n', i);
            if (i == std::string::npos) i = s.size();
        } else if (s.compare(i, 2, "/*") == 0) {
            i = s.find("*/", i + 2);
            i = i == std::string::npos ? s.size() : i + 2;
        } else {
            return;
        }
    }
}

bool ehStatement(const std::string& texto) {
    // Leading comments (the programs' marks) say nothing of the kind.
    size_t i = 0;
    brancos(texto, i);
    std::string palavra;
    for (char c : texto.substr(i)) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        palavra += char(std::toupper(static_cast<unsigned char>(c)));
    }
    if (palavra == "SELECT" || palavra == "WITH") {
        // A select list without its FROM (Oracle has no statement without one) is the head of a
        // statement the code completes.
        std::string maiusculo;
        for (char c : texto) maiusculo += char(std::toupper(static_cast<unsigned char>(c)));
        static const std::regex from(R"(\bFROM\b)");
        return std::regex_search(maiusculo, from);
    }
    return palavra == "UPDATE" || palavra == "INSERT" || palavra == "DELETE";
}

// The SQL constants one source keeps (`kName = "..." "...";`) whose text is a whole statement, named by
// the constant. A text with a placeholder to fill ("{ORDEM}"), or a select list without its FROM, is a
// piece of a statement built at run time, checked in its built forms by the walk; so are the literals
// the code joins with other pieces where it uses them (`"... = " + codigo`), which are no constants.
void constantesDe(const std::filesystem::path& arquivo, const std::string& relativo, std::vector<Constante>& out) {
    std::ifstream in(arquivo, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string s = ss.str();
    std::string anterior;      // the last token read: an identifier, or one character
    std::string identificador;  // the identifier before an '=' just read
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (s.compare(i, 2, "//") == 0 || s.compare(i, 2, "/*") == 0 || std::isspace(static_cast<unsigned char>(c))) {
            brancos(s, i);
        } else if (c == '\'') {
            for (++i; i < s.size() && s[i] != '\''; ++i)
                if (s[i] == '\\') ++i;
            ++i;
            anterior = "'";
        } else if (c == '"') {
            std::string texto;
            for (;;) {
                texto += literal(s, i);
                size_t j = i;
                brancos(s, j);
                if (s.compare(j, 3, "u8\"") == 0) j += 2;
                if (j >= s.size() || s[j] != '"') break;
                i = j;
            }
            size_t j = i;
            brancos(s, j);
            const char depois = j < s.size() ? s[j] : ';';
            const bool constante = anterior == "=" && identificador.size() > 1 && identificador[0] == 'k' &&
                                   std::isupper(static_cast<unsigned char>(identificador[1]));
            if (constante && (depois == ';' || depois == ',') && ehStatement(texto) && texto.find('{') == std::string::npos)
                out.push_back({relativo, identificador, texto});
            anterior = "\"";
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            const size_t b = i;
            while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) ++i;
            // A literal's prefix (u8"...") leaves the token before it as it was.
            if (s.compare(b, i - b, "u8") != 0 || i >= s.size() || s[i] != '"') anterior = s.substr(b, i - b);
        } else {
            // '=' alone is an assignment or an initialiser; "==", "<=", "!=" and the like are not.
            const bool igual = c == '=' && s.compare(i, 2, "==") != 0 &&
                               (anterior.size() != 1 || std::string("=<>!+-*/%&|^").find(anterior[0]) == std::string::npos);
            if (igual) identificador = std::exchange(anterior, "=");
            else anterior = std::string(1, c), identificador.clear();
            i += c == '=' && s.compare(i, 2, "==") == 0 ? 2 : 1;
            if (igual) anterior = "=";
        }
    }
}

std::vector<Constante> constantesDasAreas() {
    namespace fs = std::filesystem;
    std::vector<Constante> out;
    const fs::path raiz(ZV_SOURCE_ROOT);
    for (const char* area : {"invoices", "xmlimport", "payables", "edoc", "prints", "bankslips", "integrations", "shell",
                             "module"})
        for (const auto& e : fs::recursive_directory_iterator(raiz / area)) {
            const auto ext = e.path().extension();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            constantesDe(e.path(), fs::relative(e.path(), raiz).generic_string(), out);
        }
    return out;
}

// ---- the parts of the check ----------------------------------------------------------------------------

// "1051", "1085", "7701": the lists walked on that invoice; "perfis": the mapping screens of every
// profile and the areas' constants.
class ModuleSentencas : public ::testing::TestWithParam<const char*> {};

TEST_P(ModuleSentencas, EveryStatementTheScreensHoldPreparesOnTheSchema) {
    const std::string parte = GetParam();
    ModuloCarregado m(true);
    percurso::preparaDemonstracao(m);
    Verificacao v;
    {
        Varredura agente;
        Coleta coleta(agente, v);
        if (parte == "perfis") percorrePerfis(agente);
        else percorreListas(m, agente, parte.c_str());
    }
    size_t constantes = 0;
    if (parte == "perfis") {
        for (const Constante& c : constantesDasAreas()) v.verifica(m.modulo(), c.arquivo, c.nome, c.texto, false), ++constantes;
        // The scan finds the look-ups' constants it was written for.
        EXPECT_GT(constantes, 50u);
    }
    const std::string relatorio = v.relatorio(parte + (constantes ? ", " + std::to_string(constantes) + " constantes" : ""));
    std::printf("%s", relatorio.c_str());
    EXPECT_GT(v.sentencas(), 0u);
    EXPECT_TRUE(v.achados().empty()) << relatorio;
}

INSTANTIATE_TEST_SUITE_P(Partes, ModuleSentencas, ::testing::Values("1051", "1085", "7701", "perfis"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
}  // namespace module::teste
