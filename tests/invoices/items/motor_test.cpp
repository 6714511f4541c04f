// The item tax engine on its own, over rows and a screen of the test's: the generation policy decides
// the cost share, the relief step and whether automatic rules lock anything.
#include <gtest/gtest.h>

#include <map>

#include "BaseItens.h"
#include "invoices/items/engine/SituacaoItem.h"
#include "invoices/items/engine/ValoresItem.h"

using namespace itens_teste;
namespace motor = invoices::motor;

namespace {

// A row held in two maps keyed by column name, one for numbers and one for texts, so that the
// engine runs without a data set. What the engine writes can be read back afterwards through
// Numero.
class LinhaMapa : public motor::Linha {
public:
    explicit LinhaMapa(std::map<std::string, double> v, std::map<std::string, std::string> t = {})
        : valores(std::move(v)), textos(std::move(t)) {}
    // An absent column reads as 0, and the lookup does not insert it, so reading a column never
    // changes what Vazio answers for it.
    double Numero(const std::string& c) const override {
        auto i = valores.find(c);
        return i == valores.end() ? 0 : i->second;
    }
    std::string Texto(const std::string& c) const override {
        auto i = textos.find(c);
        return i == textos.end() ? std::string() : i->second;
    }
    // A stored number counts as filled even when it is 0, while a stored empty text counts as
    // empty.
    bool Vazio(const std::string& c) const override { return !valores.count(c) && Texto(c).empty(); }
    void Grava(const std::string& c, double v) override { valores[c] = v; }
    void GravaTexto(const std::string& c, const std::string& v) override { textos[c] = v; }
    // Both maps are cleared because Vazio looks at both; afterwards the column reads as 0 and as
    // empty text.
    void Limpa(const std::string& c) override {
        valores.erase(c);
        textos.erase(c);
    }
    bool EmEdicao() const override { return true; }
    std::map<std::string, double> valores;
    std::map<std::string, std::string> textos;
};

// A screen with fixed answers. The tests steer it through automatico and regime, and caixas counts
// the calls to CaixasCredito whatever their arguments.
class TelaTeste : public motor::TelaSituacao {
public:
    bool Automatico() override { return automatico; }
    // Regime 1 answers both questions at once: this one with true and RegimeEspecial with 1.
    bool CategoriaTransferenciaOuRegime() override { return regime == 1; }
    double RegimeEspecial() override { return regime; }
    double AliquotaDigitada() override { return 0; }
    bool NaoConsideraDesconto() override { return false; }
    double DescontosNota() override { return 0; }
    void EdicoesDifal(bool, bool) override {}
    void EdicaoReducao(bool abre) override { reducaoAberta = abre; }
    void GruposSubstituicao(bool, bool, bool) override {}
    void EdicaoDiferimento(const std::string&, int) override {}
    void CaixasCredito(bool, bool, bool, bool) override { ++caixas; }
    void AtualizaDiferencialAliquota() override {}
    void BasePisCofinsExclusao(double, double, double, double) override {}
    bool automatico = false;
    double regime = 0;
    bool reducaoAberta = false;
    int caixas = 0;
};

// The first generation's share: truncated to two places.
class PoliticaTruncada : public motor::PoliticaGeracao {
public:
    // The share is a percentage: 33.333... times 100 is 3333.33..., the cast drops the fraction
    // and the result is 33.33. The base method is called by its qualified name, as a plain call
    // would come back here without end.
    double ParcelaCusto(double m, double t) const override {
        const double p = PoliticaGeracao::ParcelaCusto(m, t);
        return double(static_cast<long long>(p * 100)) / 100;
    }
    bool SituacaoComDesoneracao() const override { return false; }
    bool RegrasAutomaticas() const override { return false; }
};

}  // namespace

TEST(ItensMotor, TheCostShareIsThePolicys) {
    // 1000 of 3000 is 33.333...% of a discount of 300: 100.00 with the current share, 99.99 truncated.
    LinhaMapa r({{"VALOR_MERCADORIA", 1000}, {"TOTAL_PRODUTOS_NOTA", 3000}, {"DESCONTOS_NOTA", 300}});
    // Counts the runs of the callback given to CustoLinha; the other two calls pass an empty one.
    int difal = 0;
    EXPECT_DOUBLE_EQ(motor::CustoLinha(r, motor::PoliticaAtual(), [&] { ++difal; }), 900);
    // 33.33 % of 300 is 99.99, which leaves 900.01 of the 1000.
    EXPECT_DOUBLE_EQ(motor::CustoLinha(r, PoliticaTruncada(), {}), 900.01);
    EXPECT_EQ(difal, 1);
    // Without TOTAL_PRODUTOS_NOTA the invoice total reads as 0: no discount is shared out and the
    // whole 1000 stays as the cost.
    LinhaMapa semProdutos({{"VALOR_MERCADORIA", 1000}, {"DESCONTOS_NOTA", 300}});
    EXPECT_DOUBLE_EQ(motor::CustoLinha(semProdutos, motor::PoliticaAtual(), {}), 1000);
}

TEST(ItensMotor, TheReliefStepAndTheAutomaticLockAreThePolicys) {
    BaseItens b;
    b.categoria(1);
    // The stored invoice has the key 1 that the item and invoice rows below also carry.
    b.fixture.row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", 1}, {"CODIGO_EMPRESA", 1},
                                             {"SEQUENCIAL_CATEGORIA_ENTRADA", 1}});
    // Each run needs a fresh row, since VerificaSituacao writes its results, and the cleared
    // reduction, into the one it gets.
    auto item = [] {
        return LinhaMapa({{"SEQUENCIAL_NOTA_ENTRADA", 1}, {"VALOR_MERCADORIA", 1000}, {"ICMS", 12},
                          {"BASE_CALCULO_ICMS", 1000}, {"ALIQUOTA_DESONERACAO", 41.67}, {"REDUCAO_ICMS", 10}});
    };
    LinhaMapa nota({{"SEQUENCIAL_NOTA_ENTRADA", 1}, {"TOTAL_PRODUTOS", 1000}}, {{"SITUACAO", "A"}});
    // These strings are shared by the three runs and keep what a run leaves in them: a starts
    // empty and holds "000" from the first run on.
    std::string a = "", b2 = "000", c = "", d = "50", e = "", f = "50";
    motor::FlagsSituacao flags;
    flags.atualiza_valor_imposto = flags.atualiza_valor_desoneracao = true;

    TelaTeste tela;
    tela.regime = 1;
    LinhaMapa atual = item();
    motor::VerificaSituacao(atual, nota, tela, motor::PoliticaAtual(), "000", "50", "50", flags, {a, b2, c, d, e, f});
    // The plain ICMS is 12 % of 1000, or 120; 41.67 % of it is 50.004, kept as a relief of 50, and
    // 70 remains.
    EXPECT_DOUBLE_EQ(atual.Numero("VALOR_ICMS_NFE"), 70);
    EXPECT_DOUBLE_EQ(atual.Numero("VALOR_DESONERACAO"), 50);
    EXPECT_EQ(atual.Numero("REDUCAO_ICMS"), 0);  // "000" has no reduction type
    EXPECT_EQ(tela.caixas, 1);                    // the ICMS CST came from empty
    EXPECT_EQ(a, "000");

    // Automatic taxes leave the reduction alone, unless the generation has no rules.
    tela.automatico = true;
    LinhaMapa automatico = item();
    motor::VerificaSituacao(automatico, nota, tela, motor::PoliticaAtual(), "000", "50", "50", flags, {a, b2, c, d, e, f});
    EXPECT_EQ(automatico.Numero("REDUCAO_ICMS"), 10);
    // The count stays at 1: this run began with a already holding "000".
    EXPECT_EQ(tela.caixas, 1);
    LinhaMapa primeira = item();
    // The screen is still automatic here, so only the policy's RegrasAutomaticas, which is false,
    // lets the reduction be cleared.
    motor::VerificaSituacao(primeira, nota, tela, PoliticaTruncada(), "000", "50", "50", flags, {a, b2, c, d, e, f});
    EXPECT_EQ(primeira.Numero("REDUCAO_ICMS"), 0);
    // ... and without the relief step the ICMS is the plain one.
    EXPECT_DOUBLE_EQ(primeira.Numero("VALOR_ICMS_NFE"), 120);
    EXPECT_EQ(primeira.Numero("VALOR_DESONERACAO"), 0);
}
