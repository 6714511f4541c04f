/*
 * Checks what each registered bank makes of a title: name, check digit of the nosso número, free
 * field, bar code, typeable line, and the answers for remittance and return files. A title or a
 * TgbBanco finds the bank's class by its code in a registry shared by the whole process, and the
 * calls go through the table of operations that the class publishes. Expected free fields are
 * written as adjacent pieces, one for each part, that add up to 25 positions. Several tests also
 * check that no bank instance is left alive, even after an exception.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

#include "TituloTeste.h"
#include "bankslips/RegistroArea.h"
#include "bankslips/engine/Digitos.h"
#include "bankslips/engine/Formatacao.h"
#include "platform/sys/Clock.h"
#include "shell/DigitosVerificadores.h"
#include "shell/ErroConversao.h"

namespace bankslips {
namespace {

using teste::Data;
using teste::Reais;
using teste::Titulo;

// Codes are text of three positions because they are compared with the start of the bar code. The
// size is fixed, so a code taken out without lowering it would leave a null pointer at the end.
const char* const kBancos[28] = {"001", "004", "021", "033", "094", "104", "212", "224", "237", "246",
                                 "275", "329", "341", "347", "356", "399", "409", "422", "453", "457",
                                 "479", "604", "643", "653", "707", "745", "748", "756"};

// Gives the text of the exception, or a sentence that matches no expected message, so a call that
// fails to throw shows up as a plain mismatch. Exceptions not derived from std::exception pass
// through.
std::string mensagem(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nothing raised)";
}

class BankslipsBancos : public ::testing::Test {
protected:
    // Runs before every test, which relies on registration being repeatable.
    void SetUp() override { bankslips::RegistraArea(); }
    // 2026 on the computer's clock, for the year that bank 237 with correspondent 422 prints.
    sys::ManualClock relogio{Data(2026, 3, 1) + 0.5};
    // Declared after the clock it installs, so it is destroyed before it.
    sys::ClockScope escopo{relogio};
};

// Names are compared exactly, including the blank that opens the name of 212 and the mixed use of
// capitals.
TEST_F(BankslipsBancos, TheTwentyEightNames) {
    const std::pair<const char*, const char*> nomes[28] = {
        {"001", "Banco do Brasil SA"}, {"004", "BANCO DO NORDESTE"}, {"021", "BANESTES"}, {"033", "Santander"},
        {"094", "Banco FINAXIS"}, {"104", "Caixa Econ. Federal"}, {"212", " Banco Original S/A"},
        {"224", "BANCO FIBRA"}, {"237", "BRADESCO S.A."}, {"246", "ABC do Brasil"}, {"275", "Banco Real S.A."},
        {"329", "QI SCD"}, {"341", "Banco Itaú S.A."}, {"347", "SUDAMERIS"}, {"356", "Banco Real ABN AMRO"},
        {"399", "HSBC"}, {"409", "UNIBANCO"}, {"422", "Banco Safra"}, {"453", "BANCO RURAL"}, {"457", "UY3"},
        {"479", "Bank Boston"}, {"604", "BANCO INDUSTRIAL DO BRASIL"}, {"643", "Banco Pine S/A"},
        {"653", "Banco Indusval S. A. - Voiter"}, {"707", "DAYCOVAL"}, {"745", "CITIBANK"}, {"748", "SICREDI"},
        {"756", "SICOOB"}};
    for (const auto& [codigo, nome] : nomes) {
        TgbBanco banco;
        banco.SetCodigo(codigo);
        EXPECT_EQ(banco.Nome(), nome) << codigo;
    }
}

TEST_F(BankslipsBancos, ASecondRegistrationAddsNothing) {
    const int antes = ClassesBancoRegistradas();
    RegistraBancos();
    // The registry outlives a single test, so 998 is present if MissingOperationMessages ran
    // earlier in the process: 29 - 1 = 28. Without the correction the result would depend on the
    // order of the tests.
    EXPECT_EQ(ClassesBancoRegistradas(), antes);
    // Only the test's own class of the missing-operation case may sit beside the 28.
    EXPECT_EQ(antes - (ObterClasseBanco("998") ? 1 : 0), 28);
    for (const char* codigo : kBancos) EXPECT_NE(ObterClasseBanco(codigo), nullptr) << codigo;
    EXPECT_NE(ObterClasseBanco("1"), nullptr);  // fitted like the code write
}

// Every position is written out as a literal here, so this case does not lean on the digit
// routines that other tests use to build their expectations.
TEST_F(BankslipsBancos, Bank341WorkedCase) {
    auto t = Titulo("341");
    t->Cedente.ContaBancaria.CodigoAgencia = "57";
    t->Cedente.ContaBancaria.NumeroConta = "12345";
    t->Carteira = "109";
    t->NossoNumero = "12345678";
    EXPECT_EQ(t->DigitoNossoNumero(), "0");
    t->DataVencimento = Data(2024, 5, 10);
    t->ValorDocumento = Reais(100);
    const auto barras = t->CodigoBarra();
    // The parts are 109, 12345678, its digit 0, agency 57 fitted to 0057, account 12345, the digit
    // 7 of agency and account, and 000.
    EXPECT_EQ(barras->Codigo.substr(19), "1091234567800057123457000");
    // After 341 and the currency 9 come the check digit 8, the due factor 9712 (days from
    // 07/10/1997 to 10/05/2024) and the value in ten positions of centavos, 0000010000.
    EXPECT_EQ(barras->Codigo, "34198971200000100001091234567800057123457000");
    EXPECT_EQ(barras->LinhaDigitavel(), "34191.09123 34567.800056 71234.570001 8 97120000010000");
}

TEST_F(BankslipsBancos, Bank104WorkedCase) {
    auto t = Titulo("104");
    t->Cedente.CodigoCedente = "123456";
    t->Cedente.DigitoCodigoCedente = "7";
    t->NossoNumero = "24000000000000123";
    t->DataVencimento = Data(2024, 5, 10);
    t->ValorDocumento = Reais(1234.56);
    const auto barras = t->CodigoBarra();
    // The number 24000000000000123 is split up: after payee 123456 and digit 7 come its digits 3
    // to 5 (000), its first digit 2, digits 6 to 8 (000), its second digit 4, the last nine
    // (000000123) and the check digit 5.
    EXPECT_EQ(barras->Codigo.substr(19), "1234567000200040000001235");
    EXPECT_EQ(barras->Codigo, "10499971200001234561234567000200040000001235");
    // Seven positions of payee code and no payee digit: still 25 positions.
    t->Cedente.Cedente7posicoes = true;
    t->Cedente.CodigoCedente = "1234567";
    const std::string livre = t->CodigoBarra()->Codigo.substr(19);
    EXPECT_EQ(livre.size(), 25u);
    EXPECT_EQ(livre.substr(0, 7), "1234567");
}

// Runs 28 banks, 4 correspondents and 2 kinds of billing, 224 bar codes in all, through the
// shell's own validators, which tests the engine against a second set of routines.
TEST_F(BankslipsBancos, EveryBankGivesCodesTheCommonRoutinesAccept) {
    for (const char* banco : kBancos) {
        for (const char* correspondente : {"", "320", "422", "229"}) {
            auto t = teste::Amostra(banco);
            t->Cedente.ContaBancaria.BancoCorrespondente = correspondente;
            for (int registrada : {1, 0}) {
                t->CobrancaRegistrada = registrada;
                const auto barras = t->CodigoBarra();
                // An assertion that stops the test, since the checks below only make sense on a
                // code of full length.
                ASSERT_EQ(barras->Codigo.size(), 44u) << banco << " " << barras->Codigo;
                // The code must start with the title's own bank even when a correspondent is set.
                EXPECT_EQ(barras->Codigo.substr(0, 3), banco);
                EXPECT_TRUE(shell::ValidaCodigoBarrasBoleto(barras->Codigo)) << banco << " " << barras->Codigo;
                const std::string linha = barras->LinhaDigitavel();
                // 47 digits, 3 points and 4 blanks make 54.
                EXPECT_EQ(linha.size(), 54u) << banco;
                EXPECT_TRUE(shell::ValidaLinhaDigitavelBoleto(teste::SoDigitos(linha))) << banco << " " << linha;
            }
        }
    }
    // The count of live instances returns to zero only if each call released the one it created.
    EXPECT_EQ(TgbBancoClasse::Vivas(), 0);
}

// The weights run from 2 to 7 from the right and start again. For 237 with 09 and 00000000002 the
// sum is 2x2 + 9x7 = 67, which leaves 1 over 11 and gives P. With 19 the extra 1x2 makes 69, which
// leaves 3, and 11 - 3 = 8.
TEST_F(BankslipsBancos, RemainderRuleP) {
    const struct {
        const char* banco;
        const char* carteira;
        const char* nosso;
        const char* digito;
    } casos[] = {
        {"237", "09", "2", "P"},
        {"237", "19", "00000000002", "8"},
        {"329", "09", "2", "P"},
        {"457", "09", "2", "P"},
        {"094", "09", "1", "P"},  // ten positions: "09" + "0000000001"
    };
    for (const auto& c : casos) {
        auto t = Titulo(c.banco);
        t->Carteira = c.carteira;
        t->NossoNumero = c.nosso;
        EXPECT_EQ(t->DigitoNossoNumero(), c.digito) << c.banco << " " << c.carteira << " " << c.nosso;
    }
}

// Called with `true`, the routine gives the remainder and not the digit. Remainder 0 stays 0, 1
// becomes P, and anything else is taken from 11, so 3 gives 8.
std::string regraP(const std::string& texto) {
    const int r = std::stoi(DigitoModulo11(texto, 7, true));
    return r == 0 ? "0" : r == 1 ? "P" : std::to_string(11 - r);
}

TEST_F(BankslipsBancos, Bradesco320SameFreeFieldOtherDigitInputs) {
    auto sem = teste::Amostra("237");
    auto com = teste::Amostra("237");
    com->Cedente.ContaBancaria.BancoCorrespondente = "320";
    com->Cedente.ContaBancaria.CodigoAgenciaCorrespondente = "31";
    // The correspondent changes only the digit printed with the number, so the two bar codes must
    // be equal.
    EXPECT_EQ(sem->CodigoBarra()->Codigo, com->CodigoBarra()->Codigo);
    EXPECT_EQ(sem->DigitoNossoNumero(), regraP("09" "00012345678"));
    // The correspondent's agency 31 takes two of the eleven positions, which leaves nine for the
    // number; the input is still 13 digits long.
    EXPECT_EQ(com->DigitoNossoNumero(), regraP("09" "31" "012345678"));
    EXPECT_NE(sem->DigitoNossoNumero(), com->DigitoNossoNumero());
}

TEST_F(BankslipsBancos, Bradesco422TakesTheYearFromTheClock) {
    auto t = teste::Amostra("237");
    t->Cedente.ContaBancaria.BancoCorrespondente = "422";
    const std::string safra = DigitoModulo11Safra("12345678", 9);
    // The 26 is the year of the fixture's clock; the title is due in 2024, so a year taken from
    // the due date would fail here. The number carries its Safra digit to fill nine positions.
    EXPECT_EQ(teste::CampoLivre(*t), "1234" "09" "26" "12345678" + safra + "0123456" "0");
    EXPECT_EQ(t->DigitoNossoNumero(), regraP("09" "26" "12345678" + safra));
    relogio.setNow(Data(2027, 1, 1));
    // Positions 6 and 7 follow the agency (4) and the carteira (2). Only the clock has moved since
    // the check above.
    EXPECT_EQ(teste::CampoLivre(*t).substr(6, 2), "27");
    // 229 and 707 put the payee code where the account was.
    t->Cedente.ContaBancaria.BancoCorrespondente = "707";
    // Without the year the number is fitted to eleven positions, and 1234567 is the payee code
    // where 422 had the account, 0123456.
    EXPECT_EQ(teste::CampoLivre(*t), "1234" "09" "00012345678" "1234567" "0");
}

TEST_F(BankslipsBancos, Hsbc399AccountPart) {
    auto t = teste::Amostra("399");
    t->Cedente.ContaBancaria.DigitoConta = "5";
    const std::string nosso = "0012345678";
    const std::string inicio = nosso + DigitoModulo11(nosso, 7) + "1234";
    t->Cedente.ContaBancaria.BancoCorrespondente = "637";
    // With 637 the six digits of the account and its one digit fill seven positions.
    EXPECT_EQ(teste::CampoLivre(*t), inicio + "123456" "5" "001");
    t->Cedente.ContaBancaria.BancoCorrespondente = "";
    // Without a correspondent the same seven positions hold the last five of the account and the
    // digit fitted to two, 05.
    EXPECT_EQ(teste::CampoLivre(*t), inicio + "23456" "05" "001");
    // Correspondent 637 with a digit of two characters: unfitted, and the field is longer.
    t->Cedente.ContaBancaria.BancoCorrespondente = "637";
    t->Cedente.ContaBancaria.DigitoConta = "55";
    // Account 123456 followed by 55 needs eight characters where there is room for seven, and the
    // leading 1 is the one missing from the expected text.
    EXPECT_EQ(teste::CampoLivre(*t), inicio + "23456" "55" "001");
    // Not registered: the first ten of a 13-character number, fitted to 13, and the Julian date.
    t->CobrancaRegistrada = 0;
    t->NossoNumero = "1234567890123";
    // Payee code (7), number (13), Julian date (4) and a closing 2 in place of 001 make the 25
    // positions.
    EXPECT_EQ(teste::CampoLivre(*t), "1234567" "0001234567890" "1234" "2");
}

// The instalment fills the last three positions and is padded on the right: 1 becomes 100, not
// 001. A caller who means the first instalment has to pass all three digits.
TEST_F(BankslipsBancos, Sicoob756Instalment) {
    auto t = teste::Amostra("756");
    t->Parcela = "1";
    EXPECT_EQ(teste::CampoLivre(*t).substr(22), "100");
    t->Parcela = "001";
    EXPECT_EQ(teste::CampoLivre(*t).substr(22), "001");
    t->Cedente.CodigoCedente = "0001234";
    // Of the seven-digit payee code only the last six are used, followed by its digit 8.
    EXPECT_EQ(teste::CampoLivre(*t).substr(0, 14), "9" "1234" "09" "001234" "8");
}

// Eight digits are fitted to twelve before the check digit is added, while a number of seven keeps
// its length and gets five zeros in front. Both forms fill the same 13 positions.
TEST_F(BankslipsBancos, Santander033ByLength) {
    auto t = teste::Amostra("033");
    t->NossoNumero = "12345678";
    EXPECT_EQ(t->DigitoNossoNumero(), DigitoModulo11("000012345678", 9));
    EXPECT_EQ(teste::CampoLivre(*t), "9" "1234567" "000012345678" + t->DigitoNossoNumero() + "0" "009");
    t->NossoNumero = "1234567";
    EXPECT_EQ(t->DigitoNossoNumero(), DigitoModulo11("1234567", 9));
    EXPECT_EQ(teste::CampoLivre(*t), "9" "1234567" "00000" "1234567" + t->DigitoNossoNumero() + "0" "009");
}

// The length of the agreement chooses the layout: with seven digits the number takes 17 positions
// and no agency appears, with six it takes 11 and the agency follows it.
TEST_F(BankslipsBancos, BancoDoBrasil001ByConventionLength) {
    auto t = teste::Amostra("001");
    t->Cedente.CodigoConvenio = "1234567";
    EXPECT_EQ(teste::CampoLivre(*t), "000000" "00000000012345678" "09");
    EXPECT_EQ(t->DigitoNossoNumero(), DigitoModulo11("00000000012345678", 9));
    t->Cedente.CodigoConvenio = "123456";
    EXPECT_EQ(teste::CampoLivre(*t), "00012345678" "1234" "01234567" "09");
}

TEST_F(BankslipsBancos, Banestes021KeyAndTheTitlesAsbaceKey) {
    auto t = teste::Amostra("021");
    const std::string chave = "12345678" "00001234567" "4" "021";
    // The key has 8 + 11 + 1 + 3 = 23 positions, and its two check digits complete the 25.
    const std::string livre = chave + DigitosChaveAsbace(chave);
    EXPECT_EQ(teste::CampoLivre(*t), livre);
    const std::string d1 = DigitoModulo11("12345678", 9);
    // The second digit is calculated over the number with the first digit already attached, so the
    // order of the two steps matters.
    EXPECT_EQ(t->DigitoNossoNumero(), d1 + DigitoModulo11("12345678" + d1, 10));
    t->ChaveASBACE = "antes";
    t->CodigoBarra();
    // Building the bar code also writes the free field to the title, replacing the earlier text.
    EXPECT_EQ(t->ChaveASBACE, livre);
    // A free field that fails leaves the key as it was.
    t->NossoNumero = "1234A678";
    EXPECT_THROW(t->CodigoBarra(), shell::ErroConversao);
    EXPECT_EQ(t->ChaveASBACE, livre);
    // Any other bank clears it.
    auto outro = teste::Amostra("237");
    outro->ChaveASBACE = "antes";
    outro->CodigoBarra();
    EXPECT_TRUE(outro->ChaveASBACE.empty());
}

TEST_F(BankslipsBancos, Sicredi748KAndT) {
    auto t = teste::Amostra("748");
    t->Cedente.CodigoCedente = "0";
    t->Cedente.ContaBancaria.NumeroConta = "98765";
    // With payee code 0 the account number 98765 takes its place, both here and in the free field.
    EXPECT_EQ(t->DigitoNossoNumero(), DigitoModulo11("1234" "01" "98765" "12345678", 9));
    // These 24 positions are closed by a digit calculated over all of them. The number and its
    // digit are fitted to nine together.
    std::string campo = "1" "9" + Campo("12345678" + t->DigitoNossoNumero(), 9) + "1234" "01" "98765" "10";
    EXPECT_EQ(teste::CampoLivre(*t), campo + DigitoModulo11(campo, 9));
    t->CobrancaRegistrada = 0;
    // The first position tells the kind of billing: 1 when registered, 3 when not.
    EXPECT_EQ(teste::CampoLivre(*t)[0], '3');
}

TEST_F(BankslipsBancos, UnibancoDateAndSecondDigit) {
    auto t = teste::Amostra("409");
    const std::string dv = DigitoModulo11("0012345678", 9);
    // The due date 10/05/2024 goes in as year, month and day, 240510. The last digit is calculated
    // over the number and its first digit with a 1 put in front, and that 1 does not appear in the
    // field.
    EXPECT_EQ(teste::CampoLivre(*t), "04" "240510" "1234" "5" "0012345678" + dv + DigitoModulo11("1" "0012345678" + dv, 9));
}

TEST_F(BankslipsBancos, RuralDigitIsTheTensComplement) {
    auto t = teste::Amostra("453");
    // The input takes agency, contract type, contract, its digit and the last seven digits of the
    // number. The routine gives a remainder, which is then taken from ten.
    const int r = std::stoi(DigitoModulo10Rural("1234" "01" "1234567" "1" "2345678"));
    EXPECT_EQ(t->DigitoNossoNumero(), std::to_string(r == 0 ? 0 : 10 - r));
    // A sum that is a multiple of ten gives "0".
    t->Cedente.ContaBancaria.CodigoAgencia = "0";
    t->Cedente.ContaBancaria.TipoContrato = "0";
    t->Cedente.ContaBancaria.NumeroContrato = "0";
    t->Cedente.ContaBancaria.DigitoContrato = "0";
    // With every part zero the sum is 0, and ten less nothing would give two characters, so this
    // case must give a single 0.
    t->NossoNumero = "0";
    EXPECT_EQ(t->DigitoNossoNumero(), "0");
}

TEST_F(BankslipsBancos, MissingClassMessages) {
    // The second member is the code that the message shows: a title of 229 is reported as 237.
    for (const auto& [codigo, mostrado] : {std::pair{"999", "999"}, std::pair{"229", "237"}}) {
        auto t = teste::Amostra(codigo);
        t->ChaveASBACE = "antes";
        const std::string esperado = std::string("Os boletos para o banco ") + mostrado + " não estão disponíveis";
        EXPECT_EQ(mensagem([&] { t->DigitoNossoNumero(); }), esperado);
        EXPECT_EQ(mensagem([&] { t->CodigoBarra(); }), esperado);
        // The failure comes before the title is touched, so the old key survives, unlike with a
        // registered bank.
        EXPECT_EQ(t->ChaveASBACE, "antes");
    }
    TgbBanco vazio;
    // A code that was never set is shown as 000.
    EXPECT_EQ(mensagem([&] { vazio.Nome(); }), "O banco 000 não está disponível");
    TgbBanco outro;
    outro.SetCodigo("999");
    EXPECT_EQ(mensagem([&] { outro.Nome(); }), "O banco 999 não está disponível");
}

// A class that publishes no operation, registered under a code no bank uses.
class SemOperacoes : public TgbBancoClasse {
public:
    // The overrides return values that would be noticed at once if they were called in spite of
    // the empty table.
    std::string GetNomeBanco() override { return "x"; }
    std::string CalcularDigitoNossoNumero(TgbTitulo&) override { return "x"; }
    std::string GetCampoLivreCodigoBarra(TgbTitulo&) override { return "x"; }
    void FormatarBoleto(TgbTitulo&, TextosBoleto& t) override { t.UsoBanco = "x"; }
    bool GerarRemessa(TgbCobranca&, std::vector<std::string>&) override { return true; }
    bool LerRetorno(TgbCobranca&, const std::vector<std::string>&) override { return true; }
    const TabelaOperacoes& Operacoes() const override {
        // Static because the method returns a reference, which must outlive the instance.
        static const TabelaOperacoes nenhuma;
        return nenhuma;
    }
};

TEST_F(BankslipsBancos, MissingOperationMessages) {
    // The class stays registered for the rest of the process, which ASecondRegistrationAddsNothing
    // allows for.
    RegistraClasseBanco("TgbBanco998", [] { return std::make_unique<SemOperacoes>(); });
    auto t = teste::Amostra("998");
    TgbBanco banco;
    banco.SetCodigo("998");
    EXPECT_EQ(mensagem([&] { banco.Nome(); }), "O nome do banco 998 não está disponível");
    EXPECT_EQ(mensagem([&] { t->DigitoNossoNumero(); }),
              "O cálculo do dígito do nosso número para o banco 998 não está disponível");
    EXPECT_EQ(mensagem([&] { t->CodigoBarra(); }),
              "A geração de código de barras para títulos do banco 998 não está disponível");
    TextosBoleto textos;
    FormatarBoleto(*t, textos);
    EXPECT_TRUE(textos.UsoBanco.empty());  // the filling skips it
    EXPECT_EQ(TgbBancoClasse::Vivas(), 0);
}

// The value has ten positions of centavos. 100.000.000,00 would need eleven digits, while
// 99.999.999,99 fills the ten exactly.
TEST_F(BankslipsBancos, ValueTooLargeIsRefusedBeforeTheBankIsAsked) {
    auto t = teste::Amostra("021");
    t->ChaveASBACE = "antes";
    t->ValorDocumento = Reais(100000000);
    EXPECT_NE(mensagem([&] { t->CodigoBarra(); }).find("100.000.000,00"), std::string::npos);
    // Bank 021 writes this key whenever its free field is built, so the unchanged text shows that
    // the bank was not reached.
    EXPECT_EQ(t->ChaveASBACE, "antes");
    t->ValorDocumento = Reais(99999999.99);
    EXPECT_EQ(t->CodigoBarra()->Codigo.substr(9, 10), "9999999999");
}

// The due factor counts days from 07/10/1997 and has four positions, so dates before that day
// either break the code or give a factor that looks normal.
TEST_F(BankslipsBancos, DueDatesBeforeTheBaseDate) {
    auto t = teste::Amostra("341");
    // -35 days keeps its sign inside the four positions, which the check digit refuses ...
    t->DataVencimento = Data(1997, 9, 2);
    EXPECT_THROW(t->CodigoBarra(), shell::ErroConversao);
    // ... while an unset date (35710 days before) loses it with the leading digits.
    t->DataVencimento = 0;
    EXPECT_EQ(t->CodigoBarra()->Codigo.substr(5, 4), "5710");
}

TEST_F(BankslipsBancos, NonDigitMembersFailAndReleaseTheInstance) {
    // A blank, a letter and a sign are tried because a lenient conversion might let one of them
    // through.
    for (const char* valor : {"12 45", "12A45", "-1234"}) {
        for (const char* banco : kBancos) {
            auto t = teste::Amostra(banco);
            t->NossoNumero = valor;
            EXPECT_THROW(t->CodigoBarra(), shell::ErroConversao) << banco << " " << valor;
            // The instance must be released while the exception unwinds, and this is checked for
            // each bank so that a leak names its source.
            EXPECT_EQ(TgbBancoClasse::Vivas(), 0) << banco;
        }
    }
}

// The banks fall into three groups: those that answer false without writing a line, those with
// operations of their own, which are passed over here, and the remaining 17, which raise a message
// with the bank's code and name.
TEST_F(BankslipsBancos, RemittanceAndReturnFiles) {
    const std::set<std::string> falsos = {"094", "224", "237", "329", "457", "707", "748", "756"};
    const std::set<std::string> proprios = {"104", "341", "653"};
    for (const char* codigo : kBancos) {
        const FabricaBanco* f = ObterClasseBanco(codigo);
        ASSERT_NE(f, nullptr);
        TgbBanco banco;
        banco.SetCodigo(codigo);
        TgbCobranca cobranca;
        std::vector<std::string> linhas;
        // Runs only when the class publishes no such operation. Its different text makes a missing
        // entry fail the comparisons below.
        const auto semOperacao = [] { throw std::logic_error("missing"); };
        if (proprios.count(codigo)) continue;
        if (falsos.count(codigo)) {
            EXPECT_FALSE(ChamaOperacao<OperacaoRemessa>(*f, "GerarRemessa", semOperacao, cobranca, linhas)) << codigo;
            EXPECT_FALSE(ChamaOperacao<OperacaoRetorno>(*f, "LerRetorno", semOperacao, cobranca,
                                                        std::as_const(linhas)))
                << codigo;
            EXPECT_TRUE(linhas.empty());
            continue;
        }
        const std::string sufixo = std::string(" para o banco ") + codigo + " - " + banco.Nome();
        EXPECT_EQ(mensagem([&] { ChamaOperacao<OperacaoRemessa>(*f, "GerarRemessa", semOperacao, cobranca, linhas); }),
                  "Geração de arquivo remessa não está disponível" + sufixo);
        // For 347 and 604 the message on reading a return file speaks of remessa, and the test
        // holds them to that text.
        EXPECT_EQ(mensagem([&] {
                      ChamaOperacao<OperacaoRetorno>(*f, "LerRetorno", semOperacao, cobranca, std::as_const(linhas));
                  }),
                  std::string(std::string(codigo) == "347" || std::string(codigo) == "604" ? "Processamento de arquivo remessa não está disponível"
                                                                 : "Processamento de arquivo retorno não está disponível") +
                      sufixo);
    }
    EXPECT_EQ(TgbBancoClasse::Vivas(), 0);
}

}  // namespace
}  // namespace bankslips
