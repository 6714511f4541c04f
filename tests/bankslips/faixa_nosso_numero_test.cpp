// The nosso-número range warning over the bank, branch and account rows.
#include <gtest/gtest.h>

#include "CenarioTela.h"
#include "bankslips/screen/U_MensagemNossoNumero.h"
#include "platform/ui/Actions.h"

using namespace bankslips::screen;
using bankslips::teste::CenarioTela;

namespace {

// The messages break their lines with a lone carriage return, so the expected texts must too.
const std::string CR = "\r";

// Faixa writes the rows, EsperaAviso queues the answer to the warning, and only then may Verifica
// run. A test that expects silence leaves EsperaAviso out.
class FaixaNossoNumero : public testing::Test {
protected:
    CenarioTela c;
    // The bank's or the account's last number, the end of the range and the ending-warning settings.
    void Faixa(const std::string& tipo, double numero, const db::Value& fim, double resta = 0, int flag = 0) {
        // Only the counter named by the type gets the number, and the other is set to zero, so
        // reading the wrong one would show 1 as the current number.
        c.Atualiza("UPDATE KORVA_FIN.BANCO SET TIPO_NUMERACAO_BOLETO = :T, NUMERO_BOLETO = :N, NOME = 'ITAU'",
                   {{"T", tipo}, {"N", tipo == "B" ? numero : 0.0}});
        c.Atualiza("UPDATE KORVA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = :N, NOSSO_NUMERO_FIM = :F,"
                   " QUANTIDADE_RESTA_MSG = :Q, FLAG_MENSAGEM = :M, NUMERO_CONTA = '123', DIGITO = '4', NOME = 'NOME'",
                   {{"N", tipo == "C" ? numero : 0.0}, {"F", fim}, {"Q", resta}, {"M", flag}});
    }
    // The warning as the user sees it, closed with its button.
    void EsperaAviso(std::string* texto) {
        // The handler runs later, inside Verifica, and writes through this pointer, so the
        // caller's string must still exist then.
        c.agente.expectForm("TF_MensagemNossoNumero", [texto](ui::Form& f) {
            auto& m = static_cast<TF_MensagemNossoNumero&>(f);
            *texto = m.lblMensagem->Caption();
            EXPECT_EQ(m.B_Sair->Caption(), "&Ok");
            EXPECT_EQ(m.SeqNumeroConta.AsFloat(), 20);
            ui::user::press(f, "B_Sair");
        });
    }
    bool Verifica(double banco = 341) { return VerificaFaixaNossoNumero(banco, 20.0); }
};

// The tail shared by the warnings. The current number shown is the next one to be issued, the
// stored number plus one.
std::string Rodape(const std::string& atual, const std::string& limite) {
    return CR + "Nosso-Número: " + " Atual  -> " + atual + " Limite -> " + limite + CR +
           "Entre em contato com o Banco ITAU, para obter uma nova faixa.";
}

// The next number is 99 + 1 = 100, equal to the limit: the user is warned, but the result is still
// false.
TEST_F(FaixaNossoNumero, AcabouNoLimite) {
    Faixa("B", 99, 100.0);
    std::string texto;
    EsperaAviso(&texto);
    EXPECT_FALSE(Verifica());
    EXPECT_EQ(texto, "A faixa de nosso-número acabou!" + Rodape("100", "100"));
    EXPECT_TRUE(c.agente.done());
}

// Here the next number, 101, is beyond the limit, and this is what makes the result true. Compare
// the case before, which shows the same warning with false.
TEST_F(FaixaNossoNumero, PassouDoLimite) {
    Faixa("B", 100, 100.0);
    std::string texto;
    EsperaAviso(&texto);
    EXPECT_TRUE(Verifica());
    EXPECT_EQ(texto, "A faixa de nosso-número acabou!" + Rodape("101", "100"));
}

TEST_F(FaixaNossoNumero, DaContaCorrenteNomeiaAConta) {
    Faixa("C", 100, 100.0);
    std::string texto;
    EsperaAviso(&texto);
    EXPECT_TRUE(Verifica());
    EXPECT_EQ(texto, "A faixa de nosso-número da conta corrente 123-4(NOME) acabou!" + Rodape("101", "100"));
}

// Next is 91, nine short of 100 and within the margin of 10, so with the flag on the user is told
// the range is ending. The result stays false.
TEST_F(FaixaNossoNumero, AcabandoSoComOAvisoLigado) {
    Faixa("B", 90, 100.0, 10, 1);
    std::string texto;
    EsperaAviso(&texto);
    EXPECT_FALSE(Verifica());
    EXPECT_EQ(texto, "A faixa de nosso-número atual está acabando!!" + Rodape("91", "100"));

    Faixa("C", 90, 100.0, 10, 1);
    EsperaAviso(&texto);
    EXPECT_FALSE(Verifica());
    EXPECT_EQ(texto, "A faixa de nosso-número atual da conta corrente 123-4(NOME) está acabando!!" + Rodape("91", "100"));
    EXPECT_TRUE(c.agente.done());
}

TEST_F(FaixaNossoNumero, NadaAMostrar) {
    // Each case removes one condition for a warning: the flag is off, 81 is still 19 away from
    // 100, there is no limit, or the bank asked about is 237 instead of 341.
    struct Caso {
        const char* quando;
        double numero;
        db::Value fim;
        double resta;
        int flag;
        double banco;
    } casos[] = {
        {"aviso desligado", 90, db::Value(100.0), 10, 0, 341},
        {"longe do fim", 80, db::Value(100.0), 10, 1, 341},
        {"sem fim", 100, db::Value(), 10, 1, 341},
        {"agência de outro banco", 100, db::Value(100.0), 10, 1, 237},
    };
    c.boleto.banco(237, 20);
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.quando);
        Faixa("B", k.numero, k.fim, k.resta, k.flag);
        EXPECT_FALSE(Verifica(k.banco));
    }
    EXPECT_TRUE(c.agente.shown().empty());
    EXPECT_TRUE(c.agente.done());
}

// The numbers are those that otherwise warn and return true, so false with no form shown can only
// come from the failed query.
TEST_F(FaixaNossoNumero, ErroDoBancoDaFalsoEmSilencio) {
    Faixa("B", 100, 100.0);
    c.s().execute("DROP TABLE KORVA_FIN.AGENCIA");
    EXPECT_FALSE(Verifica());
    EXPECT_TRUE(c.agente.shown().empty());
    EXPECT_TRUE(c.agente.done());
}

// Values compare across numeric types, 10.0 with 10. Null equals null but not zero.
TEST(IIfIgual, EscolhePelaIgualdade) {
    EXPECT_EQ(IIfIgual("B", "B", 1, 2).AsFloat(), 1);
    EXPECT_EQ(IIfIgual("C", "B", 1, 2).AsFloat(), 2);
    EXPECT_EQ(IIfIgual(10.0, 10, "s", "n").AsString(), "s");
    EXPECT_EQ(IIfIgual(data::Variant(), data::Variant(), "s", "n").AsString(), "s");
    EXPECT_EQ(IIfIgual(data::Variant(), 0, "s", "n").AsString(), "n");
}

}  // namespace
