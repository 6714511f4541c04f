/*
 * Checks the text rewrite that switches named SQL blocks on and off. An active block is live SQL
 * between two marker comments; an inactive one sits whole inside a single comment, with its colons
 * doubled so that it names no parameter. The tests go through both directions and expect the
 * original text back.
 */
#include <gtest/gtest.h>

#include "shell/U_KORVA_Macros.h"

namespace shell {
namespace {

const std::string kAtivo =
    "SELECT * FROM KORVA_MAT.NOTA_ENTRADA N WHERE 1=1\n"
    "/*CHAVE(I)*/  AND N.SEQUENCIAL_NOTA_ENTRADA = DECODE(:CHAVE,0,N.SEQUENCIAL_NOTA_ENTRADA,:CHAVE) /*CHAVE(F)*/\n"
    "/*DATA(I)*/ AND N.DATA_ENTRADA >= :DATA /*DATA(F)*/";
// Both uses of :CHAVE are doubled, while the DATA block keeps its single colon.
const std::string kChaveInativa =
    "SELECT * FROM KORVA_MAT.NOTA_ENTRADA N WHERE 1=1\n"
    "/*CHAVE(R)  AND N.SEQUENCIAL_NOTA_ENTRADA = DECODE(::CHAVE,0,N.SEQUENCIAL_NOTA_ENTRADA,::CHAVE) CHAVE(R)*/\n"
    "/*DATA(I)*/ AND N.DATA_ENTRADA >= :DATA /*DATA(F)*/";

TEST(ShellMacros, DeactivateAndActivate) {
    EXPECT_EQ(AplicaMacrosTexto(kAtivo, {"CHAVE"}, false), kChaveInativa);
    EXPECT_EQ(AplicaMacrosTexto(kChaveInativa, {"CHAVE"}, true), kAtivo);
    // Switching off twice must not double the colons again.
    EXPECT_EQ(AplicaMacrosTexto(AplicaMacrosTexto(kAtivo, {"CHAVE"}, false), {"CHAVE"}, false), kChaveInativa);
    EXPECT_EQ(AplicaMacrosTexto(kAtivo, {"DATA"}, true), kAtivo);
    EXPECT_EQ(AplicaMacrosTexto(kAtivo, {"NADA"}, false), kAtivo);
    const auto ambos = AplicaMacrosTexto(kAtivo, {"CHAVE", "DATA"}, false);
    EXPECT_NE(ambos.find("/*DATA(R) AND N.DATA_ENTRADA >= ::DATA DATA(R)*/"), std::string::npos);
    // The names come in the opposite order here, which must not matter.
    EXPECT_EQ(AplicaMacrosTexto(ambos, {"DATA", "CHAVE"}, true), kAtivo);
}

TEST(ShellMacros, EveryBlockOfTheNameAndOnlyItsColons) {
    const std::string sql = "a = :A /*X(I)*/ b = :B /*X(F)*/ c = :C /*X(I)*/ d = :D /*X(F)*/";
    // :A and :C lie outside the blocks and stay single.
    EXPECT_EQ(AplicaMacrosTexto(sql, {"X"}, false), "a = :A /*X(R) b = ::B X(R)*/ c = :C /*X(R) d = ::D X(R)*/");
    EXPECT_EQ(AplicaMacrosTexto("/*X(I)*//*X(F)*/", {"X"}, false), "/*X(R)X(R)*/");
    EXPECT_EQ(AplicaMacrosTexto("/*X(R)X(R)*/", {"X"}, true), "/*X(I)*//*X(F)*/");
}

// End before start, no end, and no start: none of them delimits a block.
TEST(ShellMacros, MisplacedMarkersLeaveTheTextUnchanged) {
    const std::string casos[] = {
        "x /*X(F)*/ y /*X(I)*/ z :P",
        "x /*X(I)*/ y :P",
        "x y :P /*X(F)*/",
    };
    for (const auto& sql : casos) EXPECT_EQ(AplicaMacrosTexto(sql, {"X"}, false), sql) << sql;
    // The same rule holds when activating, so ::P stays doubled.
    EXPECT_EQ(AplicaMacrosTexto("X(R)*/ /*X(R) ::P", {"X"}, true), "X(R)*/ /*X(R) ::P");
}

}  // namespace
}  // namespace shell
