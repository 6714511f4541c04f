/*
 * Checks EmbaralhaTexto, which with mode E turns text into hexadecimal and with mode D turns it
 * back. The output opens with the start value and each code is chained to the one before, so
 * reading back needs no start, only the same key and constant.
 */
#include <gtest/gtest.h>

#include "shell/ErroConversao.h"
#include "shell/U_KORVA_Embaralha.h"
#include "shell/Utf16.h"

namespace shell {
namespace {

const std::string kConstante = "Kq7#vR2!mZp9@Lx4$Tn8%Wc1^Hb6&Jd3*Fg5(Ys0)Ue-Ai+";

// Without inicio the start is drawn, so two results for one text may differ.
std::string embaralha(const std::string& modo, const std::string& texto, const std::string& chave,
                      int inicio = -1) {
    std::string r = "lixo";
    EmbaralhaTexto(modo, texto, chave, kConstante, r, inicio);
    return r;
}

TEST(ShellEmbaralha, KnownScrambleAndRoundTrip) {
    // The key is followed by the constant, whose first character, K, encodes the B below.
    ASSERT_EQ(kConstante.size(), 47u);
    // s0 = 0x10; 'A' (65): (16 + 65) mod 255 = 81 xor 'k' (107) = 58 = 0x3A;
    // 'B' (66): (58 + 66) mod 255 = 124 xor 'K' (75) = 55 = 0x37.
    EXPECT_EQ(embaralha("E", "AB", "k", 0x10), "103A37");
    EXPECT_EQ(embaralha("D", "103A37", "k"), "AB");
    EXPECT_EQ(embaralha("D", "103a37", "k"), "AB");

    // The 120 letters outlast the 6 characters of the key plus the 47 of the constant.
    const std::string textos[] = {"", "12345-6", "Conta Âncora ção ÿ", std::string(120, 'z')};
    for (const auto& t : textos) {
        const auto e = embaralha("E", t, "1234-5");
        EXPECT_EQ(e.size(), 2 + 2 * comprimentoUtf16(t)) << t;
        EXPECT_EQ(embaralha("D", e, "1234-5"), t) << t;
        // Half a pair at the end is ignored.
        EXPECT_EQ(embaralha("D", e + "F", "1234-5"), t) << "final odd character";
        if (!t.empty()) {
            EXPECT_NE(embaralha("D", e, "outra"), t);
        }
    }
}

TEST(ShellEmbaralha, ACode255ReadsBackWhateverTheDrawnStart) {
    // The running value 255 followed by the code 255 decodes as 0: that start is not drawn.
    EXPECT_EQ(embaralha("D", embaralha("E", "\u00ff", "k", 255), "k"), std::string(1, '\0'));
    const std::string t(40, 'a');
    std::string texto;
    for (int i = 0; i < 20; ++i) texto += "\u00ff" + t;
    // Repeated because each pass draws a new start.
    for (int i = 0; i < 200; ++i) ASSERT_EQ(embaralha("D", embaralha("E", texto, "1234-5"), "1234-5"), texto) << i;
}

TEST(ShellEmbaralha, ModesAndBadInput) {
    EXPECT_EQ(embaralha("e", "abc", "k"), "");
    EXPECT_EQ(embaralha("X", "abc", "k"), "");
    // A start of 0 is valid: 2 + 2 * 3 = 8 characters.
    EXPECT_EQ(embaralha("E", "abc", "k", 0).size(), 8u);
    EXPECT_THROW(embaralha("D", "1", "k"), ErroConversao);
    EXPECT_THROW(embaralha("D", "10ZZ", "k"), ErroConversao);
}

}  // namespace
}  // namespace shell
