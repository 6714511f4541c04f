// The five slip texts of all 28 banks for one title whose members are all digits, transcribed cell
// by cell from the banks' rules: the check of the rows' recipes. "{DV}" stands for the bank's own
// nosso-número digit, computed by the bank (its rules are checked elsewhere).
#include <gtest/gtest.h>

#include "TituloTeste.h"
#include "bankslips/RegistroArea.h"
#include "bankslips/engine/Digitos.h"
#include "platform/sys/Clock.h"

namespace bankslips {
namespace {

// Checks what the banks make of one sample title: the slip texts, the 25-digit free field and the
// check digit of the nosso número. Each test registers the area, walks a table with one row per
// bank, builds the sample for that bank and compares its answers with the row. Expected values are
// written as adjacent string literals, one piece per field, so padding and order can be read from
// the row. Placeholders for computed digits are filled in by troca, which loops until none is left
// and so needs a digit text that does not contain the placeholder itself.
std::string troca(std::string texto, const std::string& dv) {
    for (std::size_t p; (p = texto.find("{DV}")) != std::string::npos;) texto.replace(p, 4, dv);
    return texto;
}

TEST(BankslipsTabelaTextos, AllBanks) {
    // Called at the start of all three tests, so each can be run alone.
    bankslips::RegistraArea();
    // Fixes the date at 1 June 2026, so no row can depend on the day of the run. The clock comes
    // before the scope that refers to it.
    sys::ManualClock relogio{teste::Data(2026, 6, 1)};
    sys::ClockScope escopo{relogio};
    // The adjacent literals form one argument: 13 digits of nosso número, 4 of agency and 7 of
    // account.
    const std::string d347 = DigitoModulo10("0000012345678" "1234" "1234567");
    // The slip text of 356 takes the seven-digit nosso número here, whereas its free field in the
    // next test takes the number padded to 13.
    const std::string d356 = DigitoModulo10("2345678" "1234" "0123456");
    const struct {
        const char* banco;
        // Blanks inside these texts count: the "  77 " of 237 and the "09 " of 409 must match
        // exactly, padding included.
        std::string agencia, nosso, carteira, especie, uso;
    } casos[] = {
        {"001", "1234-5/01234567-8", "00012345678-{DV}", "09", "DM", "77"},
        {"004", "1234-5/1234567-8", "2345678-{DV}", "09", "DM", "77"},
        {"021", "1234/00001234567-8", "12345678-{DV}", "09", "DM", "77"},
        {"033", "1234/1234567", "000012345678-{DV}", "009", "DM", "77"},
        {"094", "1234-5/1234567-8", "0012345678-{DV}", "09", "DM", "0000077"},
        {"104", "1234/234567-8", "00000000012345678-{DV}", "09", "RC", "77"},
        {"212", "01234/012345678", "12345/009/0012345678-{DV}", "009", "DM", "77"},
        {"224", "1234/0012345678", "1234/009/0012345678-{DV}", "009", "DM", "  77 "},
        {"237", "1234-5/1234567-8", "09/00012345678-{DV}", "09", "DM", "  77 "},
        {"246", "01234/012345678", "12345/009/0012345678-{DV}", "009", "DM", "77"},
        {"275", "1234/0123456-7", "000000012345678-{DV}", "9", "", "77"},
        {"329", "1234/1234567-8", "00012345678-{DV}", "009", "DM", "0000077"},
        {"341", "1234/34567-8", "009/12345678-{DV}", "009", "DM", "77"},
        {"347", "1234.1234567." + d347, "0000012345678", "09", "05", "77"},
        {"356", "1234/0123456-" + d356, "2345678", "09", "DM", "77"},
        {"399", "1234/23456-07", "0012345678-{DV}", "09", "", "77"},
        {"409", "1234-5/234567-8", "1/0012345678{DV}/{M409}", "09 ", "DM", "77"},
        {"422", "01234/01234567-8", "12345678-{DV}", "09", "DM", "77"},
        {"453", "1234 01.0123456-7", "2345678-{DV}", "CV", "DM", "0000000077"},
        {"457", "1234-5/1234567-8", "09/00012345678-{DV}", "09", "DM", "  77 "},
        {"479", "1234/1234567", "      12345678-{DV}", "09 ", "DM", "77"},
        {"604", "12345/012345678", "12345/009/0012345678-{DV}", "009", "DM", "77"},
        {"643", "1234/1234567", "1234/009/0012345678{DV}", "009", "DM", "  77 "},
        {"653", "1234/001234567-8", "12345678", "009", "DM", "77"},
        {"707", "1234-5/1234567-8", "12345/009/0012345678-{DV}", "009", "DM", "  77 "},
        {"745", "1234/000123456", "0012345678-{DV}", "09", "", "77"},
        {"748", "1234.01.34567", "12/345678-{DV}", "009", "DM", "0000077"},
        {"756", "1234/2345678", "2345678-{DV}", "9", "DM", "77"},
    };
    for (const auto& c : casos) {
        // Adds the bank's code to any failure below, since the compared texts alone do not say
        // which row they belong to.
        SCOPED_TRACE(c.banco);
        auto t = teste::Amostra(c.banco);
        const std::string dv = t->DigitoNossoNumero();
        // FormatarBoleto changes these texts in place, so a field that a bank does not set comes
        // back with its starting value from here.
        TextosBoleto textos{"1234/1234567", "12345678-" + dv, "09", "", ""};
        FormatarBoleto(*t, textos);
        std::string nosso = troca(c.nosso, dv);
        // Just the row of 409 holds this second placeholder. Its digit also covers the first one:
        // if dv were 5, it would be computed over 100123456785, that is 1, 0012345678 and 5. The 6
        // is the length of the placeholder.
        if (const auto p = nosso.find("{M409}"); p != std::string::npos)
            nosso.replace(p, 6, DigitoModulo11("1" "0012345678" + dv, 9));
        EXPECT_EQ(textos.AgenciaCodigoCedente, c.agencia);
        EXPECT_EQ(textos.NossoNumero, nosso);
        EXPECT_EQ(textos.Carteira, c.carteira);
        EXPECT_EQ(textos.EspecieDocumento, c.especie);
        EXPECT_EQ(textos.UsoBanco, c.uso);
    }
}

// The free fields of the banks that are rows of data, with the same title: the check of the recipes.
TEST(BankslipsTabelaTextos, FreeFieldsOfTheRows) {
    bankslips::RegistraArea();
    // Agency 1234 and account 23456 joined, the input of the modulo 10 digit inside the row of
    // 341.
    const std::string base = "123423456";
    const struct {
        const char* banco;
        // Adjacent literals are joined before any + is applied, so a computed digit can stand
        // between fields. For 341 the pieces are 3 + 8 + 1 + 4 + 5 + 1 + 3 = 25 characters.
        std::string livre;
    } casos[] = {
        {"004", "1234" "0123456" "7" "2345678" "{DV}" "09" "000"},
        {"094", "000001234567" "0012345678" "09" "3"},
        {"212", "1234" "009" "0123456" "0012345678" "{DV}"},
        {"224", "1234" "009" "0123456" "0012345678" "{DV}"},
        {"246", "1234" "009" "0123456" "0012345678" "{DV}"},
        {"275", "1234" "0123456" "7" "0000012345678"},
        {"329", "1234" "09" "00012345678" "0123456" "0"},
        {"341", "009" "12345678" "{DV}" "1234" "23456" + DigitoModulo10(base) + "000"},
        {"347", "1234" "1234567" + DigitoModulo10("0000012345678" "1234" "1234567") + "0000012345678"},
        {"356", "1234" "0123456" + DigitoModulo10("0000012345678" "1234" "0123456") + "0000012345678"},
        {"422", "7" "01234" "00123456" "8" "12345678" "{DV}" "2"},
        {"453", "0" "234" "01" "1234567" "1" "2345678" "{DV}" "000"},
        {"457", "1234" "09" "00012345678" "0123456" "0"},
        {"479", "001234567" "00000012345678" "{DV}" "8"},
        {"604", "1234" "009" "0123456" "0012345678" "{DV}"},
        {"643", "1234" "009" "0123456" "0012345678" "{DV}"},
        {"653", "30000" "12345678" "12345678" "0000"},
        {"707", "1234" "009" "0123456" "0012345678" "{DV}"},
        {"745", "3" "009" "000123456" "00012345678" "{DV}"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.banco);
        auto t = teste::Amostra(c.banco);
        const std::string livre = troca(c.livre, t->DigitoNossoNumero());
        // Checks the row itself: a miscounted field in the table shows up here as a wrong length,
        // apart from any difference in the bank's answer.
        EXPECT_EQ(livre.size(), 25u);
        EXPECT_EQ(teste::CampoLivre(*t), livre);
    }
}

// The nosso-número digits of the rows, over the inputs the rules name.
TEST(BankslipsTabelaTextos, DigitsOfTheRows) {
    bankslips::RegistraArea();
    // The rule for 094 and 329. The value r is used as a remainder: 0 stays 0, 1 becomes P because
    // 11 - 1 would need two digits, and the others are taken from 11, so 4 gives 7.
    const auto regraP = [](const std::string& v) {
        const int r = std::stoi(DigitoModulo11(v, 7, true));
        return r == 0 ? std::string("0") : r == 1 ? std::string("P") : std::to_string(11 - r);
    };
    // What goes into the digit differs by bank: 653 uses the nosso número alone, 341 puts agency,
    // account and carteira in front, and 347 takes just its last six digits after the 09. Padding
    // belongs to the input too, so copy it exactly when adding a row.
    const std::pair<const char*, std::string> casos[] = {
        {"004", DigitoModulo11("2345678", 9)},
        {"094", regraP("09" "0012345678")},
        {"104", DigitoModulo11("00000000012345678", 9)},
        {"212", DigitoModulo10("1234" "009" "0012345678")},
        {"275", DigitoModulo10("000000012345678" "1234" "0123456")},
        {"329", regraP("09" "00012345678")},
        {"341", DigitoModulo10("1234" "23456" "009" "12345678")},
        {"347", DigitoModulo11("09" "345678", 9)},
        {"356", DigitoModulo10("000000012345678" "1234" "0123456")},
        {"409", DigitoModulo11("0012345678", 9)},
        {"422", DigitoModulo11Safra("12345678", 9)},
        {"479", DigitoModulo11("12345678", 9)},
        {"653", DigitoModulo10("12345678")},
        {"745", DigitoModulo11Base9("00012345678")},
        {"748", DigitoModulo11("1234" "01" "34567" "12345678", 9)},
        {"756", DigitoModulo11Sicoob("1234", "001234567" "8", "2345678")},
    };
    for (const auto& [banco, digito] : casos) {
        auto t = teste::Amostra(banco);
        // The bank's code goes into the message here because this loop sets no trace.
        EXPECT_EQ(t->DigitoNossoNumero(), digito) << banco;
    }
}

}  // namespace
}  // namespace bankslips
