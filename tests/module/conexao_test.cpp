// A connection of Database1's own runs the role step, the NLS settings and the company; an adopted
// handle runs none of them. The role password comes from a setting and shows up nowhere.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "module/U_Datamodule_Library.h"
#include "platform/db/Routines.h"
#include "platform/sys/Log.h"
#include "tests/module/ModuloTeste.h"

namespace module::teste {
namespace {

// Records the calls of the two routines a connection makes, around their real bodies.
class Chamadas {
public:
    // The two routines are wrapped here, so an instance has to exist before the connection is
    // opened; calls made earlier are not in the list.
    Chamadas() {
        envolve("KORVA.SET_NLS_PARAMETERS", "NLS");
        envolve("KORVA.PKG_KORVA.SET_EMPRESA", "EMPRESA");
    }
    // Puts the saved routines back, as a function or a procedure according to returnsValue. The
    // table is global and the wrappers capture this object, so a wrapper left behind would write
    // into a destroyed list at the next connection.
    ~Chamadas() {
        for (auto& r : originais_) {
            if (r.returnsValue) db::Routines::global().addFunction(r.name, r.params, r.body);
            else db::Routines::global().addProcedure(r.name, r.params, r.body);
        }
    }
    // In call order: the label alone for a call without arguments, otherwise the label with the
    // first argument cut to an integer, so a company of 7 becomes "EMPRESA(7)".
    std::vector<std::string> feitas;

private:
    // The routine must already be registered under this name, since the result of find is
    // dereferenced directly.
    void envolve(const char* nome, std::string rotulo) {
        // Copied rather than referenced: the same name is registered again below, and both the
        // wrapper and the destructor still need the old body.
        const db::Routine original = *db::Routines::global().find(nome);
        originais_.push_back(original);
        db::Routines::global().addProcedure(
            nome, original.params, [this, original, rotulo](db::Session& s, std::vector<db::Value>& a) {
                // Noted before the real body runs, so a call whose body throws is still listed.
                feitas.push_back(a.empty() ? rotulo : rotulo + "(" + std::to_string(int(a[0].asDouble())) + ")");
                return original.body(s, a);
            });
    }
    std::vector<db::Routine> originais_;
};

// The role password as an installation keeps it: a private settings file.
struct Configuracao {
    // The default mode, 0600, lets only the owner read the file; a test passes a wider one to have
    // the file refused. The environment variable is removed so that a value set on the machine
    // running the tests takes no part.
    explicit Configuracao(const std::filesystem::path& pasta, const std::string& senha, mode_t modo = 0600)
        : arquivo(pasta / "settings.conf") {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the mode is changed and the settings are read.
        std::ofstream(arquivo) << "role_password=" << senha << "\n";
        ::chmod(arquivo.c_str(), modo);
        ::unsetenv("ZARVENTO_ROLE_PASSWORD");
        // Needs the data module, so a ModuloCarregado has to be alive before a Configuracao is
        // made.
        DataModule_Library->Configuracoes = sys::Settings(arquivo);
    }
    std::filesystem::path arquivo;
};

// Opens Database1 from its own parameters instead of a handed-over handle. An empty company leaves
// the DEFAULT COMPANY line out altogether, while "7" adds it after a line break. Whatever Open
// throws reaches the caller.
void conectaPropria(ModuloCarregado& m, const std::string& empresa) {
    auto& p = DataModule_Library->Database1->Params;
    p.SetText("SERVER NAME=" + m.arquivo() + (empresa.empty() ? "" : "\r\nDEFAULT COMPANY=" + empresa));
    DataModule_Library->Database1->Open();
}

TEST(ModuleConexao, OwnConnectionRunsRoleNlsAndCompanyInOrder) {
    struct Caso {
        std::string empresa;
        double esperada;
    };
    // "7" is taken as it is; "x", which is no number, and a missing company both end as company 1.
    for (const Caso& c : {Caso{"7", 7}, Caso{"x", 1}, Caso{"", 1}}) {
        SCOPED_TRACE(c.empresa);
        ModuloCarregado m;
        Configuracao conf(m.pasta.caminho, "SENHAPAPELTESTE2026");
        Chamadas chamadas;
        conectaPropria(m, c.empresa);
        const std::string empresa = c.esperada == 7 ? "EMPRESA(7)" : "EMPRESA(1)";
        // Comparing the whole list checks the order and also that neither routine ran twice.
        EXPECT_EQ(chamadas.feitas, (std::vector<std::string>{"NLS", empresa}));
        EXPECT_EQ(m.modulo().company(), c.esperada);
    }
}

TEST(ModuleConexao, AdoptedHandleRunsNoneOfTheSteps) {
    ModuloCarregado m;
    Chamadas chamadas;
    // With a default company of 7 at hand, an empty list shows that adopting the handle ignores it
    // rather than having nothing to set.
    m.dados().sessionParameter("DEFAULT COMPANY", "7", 1);
    m.sincroniza();
    EXPECT_TRUE(chamadas.feitas.empty());
}

TEST(ModuleConexao, TheRoleStepComesFirstAndAnUnsafePasswordStopsTheConnection) {
    struct Caso {
        const char* descricao;
        std::string senha;
        mode_t modo;
    };
    // Each case breaks one condition only: a good password in a file others can read, a private
    // file whose text holds a space and a semicolon, and a private file with no password.
    for (const Caso& c : {Caso{"arquivo aberto a outros", "SENHAPAPELTESTE2026", 0644},
                          Caso{"texto que mudaria o comando", "X; DROP TABLE Y", 0600},
                          Caso{"sem senha", "", 0600}}) {
        SCOPED_TRACE(c.descricao);
        ModuloCarregado m;
        Configuracao conf(m.pasta.caminho, c.senha, c.modo);
        Chamadas chamadas;
        EXPECT_THROW(conectaPropria(m, "7"), std::exception);
        EXPECT_TRUE(chamadas.feitas.empty()) << "nothing after the role step ran";
        EXPECT_FALSE(DataModule_Library->Database1->Connected());
    }
}

TEST(ModuleConexao, RolePasswordIsInNoLogAndNoSourceFile) {
    const std::string senha = "Q7W2E9R4T1Y6U3I8O5P0A2S7D4F";
    std::vector<std::string> linhas;
    // Installed before the module loads and put back after the inner block has unloaded it, so
    // lines logged at start-up and shut-down are examined too.
    auto anterior = sys::setLogSink([&](const std::string& l) { linhas.push_back(l); });
    {
        ModuloCarregado m;
        Configuracao conf(m.pasta.caminho, senha);
        conectaPropria(m, "1");
        ::chmod(conf.arquivo.c_str(), 0644);
        // The file is now readable by others, so this second opening goes down the refusal path,
        // whose message must not quote the password either.
        try {
            DataModule_Library->Database1->Close();
            conectaPropria(m, "1");
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()).find(senha), std::string::npos);
        }
    }
    // The sink holds a reference to linhas, so it has to be replaced before the test returns.
    sys::setLogSink(anterior);
    for (const auto& l : linhas) EXPECT_EQ(l.find(senha), std::string::npos) << l;

    // No source of the module holds a password of the shipped shape (29 upper-case letters and digits).
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(ZV_SOURCE_DIR) + "/module")) {
        std::ifstream in(e.path());
        std::stringstream texto;
        texto << in.rdbuf();
        const std::string s = texto.str();
        int corrida = 0;
        for (char ch : s) {
            // Length of the current run; any other character, lower-case letters included, sets it
            // back to zero. "ORA-00001" counts to 3, drops to 0 at the hyphen and then reaches 5.
            corrida = ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) ? corrida + 1 : 0;
            EXPECT_LT(corrida, 29) << e.path();
            // One failure per file is enough; without the break a longer run would report again at
            // each further character.
            if (corrida >= 29) break;
        }
    }
}

}  // namespace
}  // namespace module::teste
