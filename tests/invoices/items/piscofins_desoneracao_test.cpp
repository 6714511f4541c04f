// The item's PIS/COFINS tab (credit base, CST with the company's rates and the stock-credit boxes) and
// the ICMS relief by the installation's billing method.
#include <gtest/gtest.h>

#include "CenarioImpostos.h"
#include "invoices/items/engine/DesoneracaoIcms.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"

using namespace itens_teste;
using ui::mrOk;

namespace {

void codigosPis(CenarioImpostos& c) {
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    c.s().execute(
        "UPDATE KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS SET ALIQ_PIS_NAO_CUMULATIVO = 1.65, ALIQ_COFINS_NAO_CUMULATIVO = 7.6,"
        " ALIQ_PIS_CUMULATIVO = 0.65, ALIQ_COFINS_CUMULATIVO = 3 WHERE CODIGO_SITUACAO_PIS_COFINS = '50'");
    c.fixture.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
                  {{"CODIGO_SITUACAO_PIS_COFINS", "51"}, {"DESCRICAO", "CREDITO TRIBUTADO"}, {"OPERACAO", "E"},
                   {"CODIGO_TIPO_TRIBUTACAO", 1}, {"TRIBUTADO_ALIQUOTA_ZERO", 0}, {"INCIDE_CUSTO_MEDIO", 0},
                   {"ALIQ_PIS_NAO_CUMULATIVO", 1.65}, {"ALIQ_COFINS_NAO_CUMULATIVO", 7.6}, {"ALIQ_PIS_CUMULATIVO", 0.65},
                   {"ALIQ_COFINS_CUMULATIVO", 3}, {"DEDUZ_ICMS_BASE_PIS", 1}, {"POSSUI_EXCECAO_BASE_PIS_COFINS", 1}});
}

db::Params itemPis(const char* cst) {
    return {{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"ICMS", 12}, {"VALOR_MERCADORIA", 1000}, {"BASE_CALCULO_ICMS", 1000},
            {"SITUACAO_TRIBUTARIA_PIS", cst},     {"SITUACAO_TRIBUTARIA_COFINS", cst},
            {"ALIQUOTA_PERCENTUAL_PIS", 2},       {"ALIQUOTA_PERCENTUAL_COFINS", 9}, {"BASE_CALCULO_PIS", 1000},
            {"BASE_CALCULO_COFINS", 1000},        {"CODIGO_NATUREZA_OPERACAO", 1102}};
}

}  // namespace

TEST(ItensPisCofins, TheCstBringsTheCompanysRatesOnlyWhenItChanges) {
    struct Caso {
        const char* nome;
        const char* cst;
        double incidencia;  // < 0: none (non-cumulative)
        bool pesquisa;
        double pis, cofins;
        const char* cstCofins;
    };
    for (const Caso& k : {Caso{"typed, non-cumulative company", "51", 1, false, 1.65, 7.6, "50"},
                          Caso{"typed, company without incidence", "51", -1, false, 1.65, 7.6, "50"},
                          Caso{"typed, cumulative company", "51", 2, false, 0.65, 3, "50"},
                          Caso{"the same CST keeps the typed rates", "50", 2, false, 2, 9, "50"},
                          Caso{"chosen in the look-up: both CST columns", "51", 1, true, 1.65, 7.6, "51"}}) {
        CenarioImpostos c;
        codigosPis(c);
        if (k.incidencia >= 0)
            c.s().execute("UPDATE KORVA_FIS.EMPRESA SET INCIDENCIA_TRIB_PIS_COFINS = :I", {{"I", k.incidencia}});
        c.abre(itemPis("50"));
        auto& f = c.tela();
        ui::user::tab(f, "TS_PISCOFINS");
        if (k.pesquisa) {
            std::vector<std::string> oferecidos;
            c.escolhe(k.cst, &oferecidos);
            clica(f, "DBEdit51");
            aperta(f, "b_sit_pis_cofins");
            EXPECT_EQ(oferecidos, (std::vector<std::string>{"50", "51"})) << k.nome;
        } else {
            digita(f, "DBEdit51", k.cst);
        }
        EXPECT_TRUE(c.agente.done()) << k.nome;
        EXPECT_DOUBLE_EQ(c.campo("ALIQUOTA_PERCENTUAL_PIS").AsFloat(), k.pis) << k.nome;
        EXPECT_DOUBLE_EQ(c.campo("ALIQUOTA_PERCENTUAL_COFINS").AsFloat(), k.cofins) << k.nome;
        EXPECT_DOUBLE_EQ(c.campo("VALOR_PIS_NFE").AsFloat(), k.pis * 10) << k.nome;
        EXPECT_EQ(c.campo("SITUACAO_TRIBUTARIA_COFINS").AsString(), k.cstCofins) << k.nome;
        EXPECT_EQ(c.campo("DESCRICAO_SITUACAO_PIS_COFINS").AsString(),
                  std::string(k.cst) == "50" ? "CREDITO VINCULADO" : "CREDITO TRIBUTADO")
            << k.nome;
    }
}

TEST(ItensPisCofins, TheCstSetsAndLocksTheStockCreditsAndCopiesItsBaseFlags) {
    for (const auto& [cst, credita] : {std::pair{"50", 1.0}, std::pair{"51", 0.0}}) {
        CenarioImpostos c;
        codigosPis(c);
        c.abre(itemPis(std::string(cst) == "50" ? "51" : "50"));
        auto& f = c.tela();
        ui::user::tab(f, "TS_PISCOFINS");
        digita(f, "DBEdit51", cst);
        EXPECT_EQ(c.campo("CREDITA_PIS").AsFloat(), credita) << cst;
        EXPECT_EQ(c.campo("CREDITA_COFINS").AsFloat(), credita) << cst;
        EXPECT_EQ(f.cbPis->Checked(), credita == 1) << cst;
        EXPECT_FALSE(f.cbPis->Enabled()) << cst;
        EXPECT_FALSE(f.cbCofins->Enabled()) << cst;
        EXPECT_EQ(c.campo("DEDUZ_ICMS_BASE_PIS").AsFloat(), std::string(cst) == "51" ? 1 : 0) << cst;
        EXPECT_EQ(c.campo("POSSUI_EXCECAO_BASE_PIS_COFINS").AsFloat(), std::string(cst) == "51" ? 1 : 0) << cst;
    }
}

// A code of no default rates (as code 50 of the demo company): its rate edits open only when the CST
// edit is left, and until rates are typed the save's check refuses; a not-taxed code keeps them closed
// and passes.
TEST(ItensPisCofins, ATaxedCstOpensTheRatesWhenItsEditIsLeftAndTheSaveWantsThemTyped) {
    struct Caso {
        const char* cst;
        bool abertas, gravaSemAliquotas;
    };
    for (const Caso& k : {Caso{"50", true, false}, Caso{"70", false, true}}) {
        CenarioImpostos c;
        c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
        c.fixture.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
                      {{"CODIGO_SITUACAO_PIS_COFINS", "70"}, {"DESCRICAO", "SEM DIREITO A CREDITO"}, {"OPERACAO", "E"},
                       {"CODIGO_TIPO_TRIBUTACAO", 2}, {"TRIBUTADO_ALIQUOTA_ZERO", 0}, {"INCIDE_CUSTO_MEDIO", 1}});
        c.abre(itemPis("70"));
        auto& f = c.tela();
        ASSERT_FALSE(f.DBEdit53->Enabled()) << k.cst;
        ui::user::tab(f, "TS_PISCOFINS");
        ui::user::type(f, "DBEdit51", k.cst);
        // Typed, not yet left: nothing has run.
        EXPECT_FALSE(f.DBEdit53->Enabled()) << k.cst;
        sai(f);
        EXPECT_EQ(f.DBEdit53->Enabled(), k.abertas) << k.cst;
        EXPECT_EQ(f.DBEdit54->Enabled(), k.abertas) << k.cst;
        if (!k.gravaSemAliquotas)
            c.agente.expectMessage(ui::mtError, "A alíquota de PIS/Cofins deve ser maior que zero. Por favor verifique!",
                                   {mrOk}, mrOk);
        EXPECT_EQ(f.validaSituacaoTributariaPisCofins(k.cst, true), k.gravaSemAliquotas) << k.cst;
        EXPECT_TRUE(c.agente.done()) << k.cst;
    }
}

TEST(ItensPisCofins, ACreditBaseTheCfopDoesNotAllowIsRefused) {
    CenarioImpostos c;
    codigosPis(c);
    c.fixture.row("KORVA_MAT.NATUREZA_OPERACAO", {{"CODIGO_NATUREZA_OPERACAO", 1102}, {"OPERACAO", "E"}, {"TIPO_NATUREZA", "DE"}});
    c.fixture.row("KORVA_FIS.BASE_CREDITO_PIS_COFINS", {{"CODIGO_CREDITO", 1}, {"DESCRICAO", "BASE UM"}});
    c.fixture.row("KORVA_FIS.BASE_CREDITO_PIS_COFINS", {{"CODIGO_CREDITO", 2}, {"DESCRICAO", "BASE DOIS"}});
    c.fixture.row("KORVA_FIS.BASE_CREDITO_CFOP", {{"CODIGO_NATUREZA_OPERACAO", 1102}, {"CODIGO_BASE_CREDITO", 1}});
    c.abre(itemPis("50"));
    auto& f = c.tela();
    // The look-up offers only the CFOP's bases.
    std::vector<std::string> oferecidos;
    c.escolhe("1", &oferecidos);
    ui::user::tab(f, "TS_PISCOFINS");
    aperta(f, "b_base_credito");
    EXPECT_EQ(oferecidos, std::vector<std::string>{"1"});
    EXPECT_EQ(c.campo("DESCRICAO_BASE_CREDITO").AsString(), "BASE UM");
    c.agente.expectMessage(ui::mtError, "Base de Crédito não permitido para o CFOP 1102! ", {mrOk}, mrOk);
    EXPECT_FALSE(digita(f, "DBEdit49", "2"));
    EXPECT_TRUE(c.campo("DESCRICAO_BASE_CREDITO").IsNull() || c.campo("DESCRICAO_BASE_CREDITO").AsString().empty());
    EXPECT_TRUE(c.agente.done());
    // Emptied: the description goes, nothing is said.
    EXPECT_TRUE(digita(f, "DBEdit49", ""));
    EXPECT_TRUE(c.campo("DESCRICAO_BASE_CREDITO").IsNull());
}

TEST(ItensDesoneracao, TheThreeFormulasUnrounded) {
    using namespace invoices::motor;
    EXPECT_DOUBLE_EQ(DesoneracaoPorDentro(1000, 12), 1000 / 0.88 * 0.12);
    EXPECT_DOUBLE_EQ(DesoneracaoPelaReducao(1000, 12, 50), 1000 * 0.94 / 0.88 - 1000);
    EXPECT_DOUBLE_EQ(DesoneracaoPelaBase(12, 800), 96);
    EXPECT_NE(DesoneracaoPorDentro(1000, 12), 136.36);
}

TEST(ItensDesoneracao, ByMethodCustomerAndBenefit) {
    struct Caso {
        const char* nome;
        const char* metodo;
        const char* suframa;
        double validade;  // day offset from the entry date
        int orgaoPublico;
        const char* cst;
        bool beneficio;
        int resolucao;
        double valor;
        double motivo;  // < 0: empty
        const char* ajuste;
    };
    const double porDentro = 1000 / 0.88 * 0.12;
    const Caso casos[] = {
        {"METODO_M with a valid SUFRAMA: the base formula, motive 7, whatever the CST", "METODO_M", "123", 5, 0, "040", false, 0,
         96, 7, "ANTERIOR"},
        {"METODO_H public body without SUFRAMA: motive 8", "METODO_H", "", 0, 1, "040", false, 0, 96, 8, "ANTERIOR"},
        {"METODO_H expired SUFRAMA of a public body: motive 7", "METODO_H", "123", -5, 1, "040", false, 0, 96, 7, "ANTERIOR"},
        {"METODO_O with any SUFRAMA changes nothing", "METODO_O", "123", -5, 0, "040", true, 1, 5, 9, "ANTERIOR"},
        {"METODO_E without the benefit row clears the relief", "METODO_E", "", 0, 0, "040", false, 1, 0, -1, nullptr},
        {"METODO_E with the benefit and the resolution: gross-up of an exempt CST", "METODO_E", "", 0, 0, "040", true, 1,
         porDentro, 9, "ANTERIOR"},
        {"METODO_E without the resolution keeps the relief", "METODO_E", "", 0, 0, "040", true, 0, 5, 9, "ANTERIOR"},
        {"METODO_M without the resolution: the base formula", "METODO_M", "", 0, 0, "040", true, 0, 96, 9, "ANTERIOR"},
        {"an empty method never computes", "", "123", 5, 1, "040", true, 1, 5, 9, "ANTERIOR"},
    };
    for (const Caso& k : casos) {
        CenarioImpostos c;
        c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}, {"CALCULO_FATURAMENTO", k.metodo}});
        c.fixture.row("KORVA_FIS.SITUACAO_TRIBUTARIA", {{"CODIGO_SITUACAO_TRIBUTARIA", "040"}, {"DESCRICAO", "ISENTA"},
                                                        {"CODIGO_TIPO_TRIBUTACAO", 2}, {"CODIGO_TIPO_REDUCAO", 0},
                                                        {"DIFERIMENTO", 0}, {"SUBSTITUICAO_TRIBUTARIA", 0}});
        c.s().execute("UPDATE KORVA_FIS.EMPRESA SET EXIGE_BENEFICIO_FISCAL_ICMS = 1");
        if (k.beneficio)
            c.fixture.row("KORVA_FIS.EMPRESA_BENEFICIO_ICMS",
                          {{"CODIGO_EMPRESA", 1}, {"CODIGO_SITUACAO_TRIBUTARIA", k.cst}, {"CODIGO_BENEFICIO", "SP000001"}});
        c.s().execute("UPDATE KORVA_MAT.TESTE_CLIENTE SET SUFRAMA = :S, VALIDADE_SUFRAMA = :V, ORGAO_PUBLICO = :O",
                      {{"S", k.suframa}, {"V", db::Value::dateTime(kDia + k.validade)}, {"O", k.orgaoPublico}});
        c.cabecalho.nota.Close();
        c.cabecalho.nota.Open();
        c.abre({{"CODIGO_SITUACAO_TRIBUTARIA", k.cst}, {"VALOR_MERCADORIA", 1000}, {"BASE_CALCULO_ICMS", 800},
                {"ALIQUOTA_DESONERACAO", 12}, {"VALOR_DESONERACAO", 5}, {"MOTIVO_DESONERACAO_ICMS", 9},
                {"COD_AJUSTE_ICMS_DESONERADO", "ANTERIOR"}, {"POSSUI_RESOLUCAO_ICMS_SEFAZ", k.resolucao}});
        c.tela().calculaDesoneracaoIcms();
        EXPECT_DOUBLE_EQ(c.campo("VALOR_DESONERACAO").AsFloat(), k.valor) << k.nome;
        if (k.motivo < 0)
            EXPECT_TRUE(c.campo("MOTIVO_DESONERACAO_ICMS").IsNull()) << k.nome;
        else
            EXPECT_EQ(c.campo("MOTIVO_DESONERACAO_ICMS").AsFloat(), k.motivo) << k.nome;
        if (k.ajuste)
            EXPECT_EQ(c.campo("COD_AJUSTE_ICMS_DESONERADO").AsString(), k.ajuste) << k.nome;
        else
            EXPECT_TRUE(c.campo("COD_AJUSTE_ICMS_DESONERADO").IsNull()) << k.nome;
    }
}

TEST(ItensDesoneracao, TheAdjustmentCodeOfTheStateAndCategory) {
    CenarioImpostos c;
    c.fixture.row("KORVA_MAT.CATEGORIA_AJUSTES_EFD",
                  {{"UF", "SP"}, {"FINALIDADE", "ID"}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 1}, {"CODIGO_AJUSTE", "SP10090718"}});
    c.fixture.row("KORVA_MAT.CATEGORIA_AJUSTES_EFD",
                  {{"UF", "SP"}, {"FINALIDADE", "CR"}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 2}, {"CODIGO_AJUSTE", "OUTRO"}});
    std::string codigo = "X";
    c.tela().buscaAjusteIcmsDesonerado("SP", codigo, 1);
    EXPECT_EQ(codigo, "SP10090718");
    c.tela().buscaAjusteIcmsDesonerado("SP", codigo, 2);
    EXPECT_EQ(codigo, "");
    EXPECT_EQ(c.tela().exigeBeneficioFiscalIcms(99), 0);
    EXPECT_EQ(c.tela().possuiBeneficioIcms("000", 1), 0);
}

// With the occurrence bulletin asked by the header, a company that demands the ICMS tax benefit opens the
// relief rate even for an item without a relief reason and without the special regime.
TEST(ItensDesoneracao, TheRateOpensForACompanyThatDemandsTheBenefit) {
    struct Caso {
        int boletim, exige;
        bool aberta;
    };
    for (const Caso& k : {Caso{1, 1, true}, Caso{1, 0, false}, Caso{0, 1, false}}) {
        CenarioImpostos c;
        c.s().execute("UPDATE KORVA_FIS.EMPRESA SET EXIGE_BENEFICIO_FISCAL_ICMS = :E WHERE CODIGO_EMPRESA = 1", {{"E", k.exige}});
        c.abre({{"CODIGO_SITUACAO_TRIBUTARIA", "000"}});
        c.cabecalho.boletim = k.boletim;
        auto& f = c.tela();
        f.HabilitaDesoneracaoIcms(*f.edtAliquotaDesoneracao, *f.edtValorDesoneracao, *f.cbLiberaDesoneracao, 0);
        EXPECT_EQ(f.edtAliquotaDesoneracao->Enabled(), k.aberta) << k.boletim << k.exige;
        EXPECT_EQ(f.cbLiberaDesoneracao->Enabled(), k.aberta) << k.boletim << k.exige;
        EXPECT_EQ(f.edtAliquotaDesoneracao->Color_, k.aberta ? ui::clWindow : ui::clMenu);
    }
}
