// The session hand-over: the host's rows become the parameters of Database1 and are deleted.
#include <gtest/gtest.h>

#include "module/Exports.h"
#include "module/U_Datamodule_Library.h"
#include "platform/ui/Application.h"
#include "platform/ui/Localization.h"
#include "shell/U_KORVA_Consultas.h"
#include "tests/module/ModuloTeste.h"

namespace module::teste {
namespace {

// A row of the host's session table: nome goes to NAME, valor to C_VALUE and ordem to N_VALUE.
struct Linha {
    std::string nome, valor;
    int ordem;
};

// parametros is the whole text expected in Params, with CRLF between lines and none after the
// last; idioma is the language in force after the hand-over.
struct Caso {
    const char* descricao;
    std::vector<Linha> linhas;
    std::string parametros;
    int idioma;
};

TEST(ModuleSessao, RowsBecomeParameterLinesAndAreDeleted) {
    // Insertion order does not count: "segundo" is stored first with N_VALUE 2, yet "primeiro"
    // with 1 comes out ahead of it. A language of "x" or "9" still becomes a parameter line, but
    // the language in force falls to 1.
    const std::vector<Caso> casos = {
        {"idioma e usuário", {{"*BDE*LANGUAGE", "3", 1}, {"*BDE*USER NAME", "SCOTT", 2}},
         "LANGUAGE=3\r\nUSER NAME=SCOTT", 3},
        {"marca duas vezes", {{"*BDE*X*BDE*", "v", 1}}, "X=v", 1},
        {"sem linhas", {}, "", 1},
        {"mesmo nome, ordem de N_VALUE", {{"*BDE*A", "segundo", 2}, {"*BDE*A", "primeiro", 1}},
         "A=primeiro\r\nA=segundo", 1},
        {"idioma não numérico", {{"*BDE*LANGUAGE", "x", 1}}, "LANGUAGE=x", 1},
        {"idioma fora da faixa", {{"*BDE*LANGUAGE", "9", 1}}, "LANGUAGE=9", 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.descricao);
        ModuloCarregado m;
        // No case expects 2, so a hand-over that left the language untouched would fail in each of
        // them.
        ui::SetLanguage(2);
        for (const auto& l : c.linhas)
            m.dados().row("KORVA.KORVA_SESSION", {{"NAME", l.nome}, {"C_VALUE", l.valor}, {"N_VALUE", l.ordem}});
        // This row lacks the mark and must survive: it is the one row counted at the end.
        m.dados().row("KORVA.KORVA_SESSION", {{"NAME", "OUTRA"}, {"C_VALUE", "fica"}, {"N_VALUE", 9}});
        m.sincroniza();
        EXPECT_EQ(DataModule_Library->Database1->Params.Text(), c.parametros);
        EXPECT_EQ(ui::Language(), c.idioma);
        EXPECT_EQ(m.linhas("KORVA.KORVA_SESSION WHERE NAME LIKE '*BDE*%'"), 0);
        EXPECT_EQ(m.linhas("KORVA.KORVA_SESSION"), 1) << "only the '*BDE*' rows go";
    }
}

TEST(ModuleSessao, TheModuleWorksOnTheHostsDatabaseAsItsUser) {
    ModuloCarregado m;
    m.dados().sessionParameter("USER NAME", "SCOTT", 1).sessionParameter("DEFAULT COMPANY", "7", 2);
    m.sincroniza();
    EXPECT_EQ(shell::UsuarioBanco(), "SCOTT");
    EXPECT_EQ(shell::EmpresaAtual().AsFloat(), 7) << "the host's session carries its company";
    // The name was stored in upper case and is asked for in lower case, so the look-up must ignore
    // case.
    EXPECT_EQ(DataModule_Library->Database1->Params.Value("user name").value_or("?"), "SCOTT");
    // What the module writes, the host reads: one database.
    m.modulo().execute("INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('M', 'x', 1)");
    EXPECT_EQ(m.linhas("KORVA.KORVA_SESSION WHERE NAME = 'M'"), 1);
}

TEST(ModuleSessao, HandOverRepeatsWithTheRowsThenPresent) {
    ModuloCarregado m;
    m.dados().sessionParameter("LANGUAGE", "2", 1);
    m.sincroniza();
    EXPECT_EQ(ui::Language(), 2);
    // The first hand-over deleted its rows, so this one finds none: the parameters are emptied and
    // the language returns to 1 instead of staying at 2.
    m.sincroniza();
    EXPECT_EQ(DataModule_Library->Database1->Params.Text(), "");
    EXPECT_EQ(ui::Language(), 1);
}

// Without the table the read fails, but the connection and the exception handler must already be
// set up by then and stay so.
TEST(ModuleSessao, ReadErrorReachesTheHostWithHandlerAndHandleInPlace) {
    ModuloCarregado m;
    m.host().execute("DROP TABLE KORVA.KORVA_SESSION");
    EXPECT_THROW(m.sincroniza(), std::exception);
    EXPECT_TRUE(DataModule_Library->Database1->Connected());
    EXPECT_TRUE(bool(ui::application().OnException()));
}

TEST(ModuleSessao, AHandleWithoutADatabaseFileIsRefused) {
    ModuloCarregado m;
    // An in-memory SQLite database has no file behind it, which is what the refusal is about.
    db::Session memoria(":memory:");
    try {
        DBSync(nullptr, memoria.handle(), nullptr);
        FAIL() << "adopted a handle without a file";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("não está em um arquivo"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace module::teste
