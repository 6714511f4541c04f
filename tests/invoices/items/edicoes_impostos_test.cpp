// The tax edits of the item (ICMS base and value, ICMS ST, IPI CST, freight) with their change tests,
// and the shared click handler of the release boxes.
#include <gtest/gtest.h>

#include "CenarioImpostos.h"
#include "invoices/items/engine/AparenciaImposto.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"

using namespace itens_teste;
using ui::mrOk;

namespace {

// A taxed item of goods 1000: ICMS 12 % on its full value, PIS 1.65 % and COFINS 7.6 %, stale values
// that a recomputation replaces.
db::Params itemTributado(db::Params extra = {}) {
    db::Params p = {{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"ICMS", 12}, {"VALOR_MERCADORIA", 1000},
                    {"BASE_CALCULO_ICMS", 1000},          {"VALOR_ICMS_NFE", 999},  {"SITUACAO_TRIBUTARIA_PIS", "50"},
                    {"ALIQUOTA_PERCENTUAL_PIS", 1.65},    {"ALIQUOTA_PERCENTUAL_COFINS", 7.6},
                    {"BASE_CALCULO_PIS", 500},            {"BASE_CALCULO_COFINS", 500}};
    return junta(p, extra);
}

void codigos(CenarioImpostos& c) {
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    c.fixture.row("KORVA_FIS.SITUACAO_TRIBUTARIA", {{"CODIGO_SITUACAO_TRIBUTARIA", "040"}, {"DESCRICAO", "ISENTA"},
                                                    {"CODIGO_TIPO_TRIBUTACAO", 2}, {"SUBSTITUICAO_TRIBUTARIA", 0},
                                                    {"CODIGO_TIPO_REDUCAO", 0}, {"DIFERIMENTO", 0}});
}

}  // namespace

TEST(ItensEdicoesImpostos, IcmsBaseExitRecomputesByItsChange) {
    struct Caso {
        const char* nome;
        bool muda;
        double base;  // < 0: emptied
        double icms, basePis;
        bool pisLiberado;
    };
    for (const Caso& k : {Caso{"unchanged: only the unreleased ICMS value", false, 1000, 120, 500, true},
                          Caso{"changed: PIS/COFINS base and values, releases taken back", true, 800, 96, 1000, false},
                          Caso{"emptied: counts as a change, the base is derived again", true, -1, 120, 1000, false}}) {
        CenarioImpostos c;
        codigos(c);
        // The base is released, as the clerk does before typing it.
        c.abre(itemTributado({{"LIBERADO_VALOR_PIS_NFE", 1}, {"VALOR_PIS_NFE", 3}, {"TRIBUTACAO_ALTERADA_MANUAL", 1}}));
        auto& f = c.tela();
        ASSERT_TRUE(f.cbLiberaPis->Checked()) << k.nome;
        c.campo("VALOR_ICMS_NFE").SetAsFloat(999);
        digita(f, "DBEdit43", k.base < 0 ? "" : std::to_string(int(k.base)));
        EXPECT_DOUBLE_EQ(c.campo("VALOR_ICMS_NFE").AsFloat(), k.icms) << k.nome;
        EXPECT_DOUBLE_EQ(c.campo("BASE_CALCULO_PIS").AsFloat(), k.basePis) << k.nome;
        EXPECT_EQ(f.cbLiberaPis->Checked(), k.pisLiberado) << k.nome;
        EXPECT_EQ(c.campo("LIBERADO_VALOR_PIS_NFE1").AsString(), k.pisLiberado ? "1" : "0") << k.nome;
        // A released PIS keeps its typed value; a handed-back one is computed on the new base.
        EXPECT_DOUBLE_EQ(c.campo("VALOR_PIS_NFE").AsFloat(), k.pisLiberado ? 3 : 16.5) << k.nome;
        EXPECT_TRUE(c.agente.done()) << k.nome;
    }
}

// Leaving the ICMS or the IPI rate recomputes the tax value also when the rate stayed; only a changed
// rate hands a released value back.
TEST(ItensEdicoesImpostos, TheRateExitsRecomputeAlsoWhenTheRateStayed) {
    const struct {
        const char* nome;
        const char* aba;
        const char* edit;
        const char* aliquota;
        const char* valor;
        double esperado;
    } casos[] = {
        {"ICMS rate", "TS_ICMS", "DBEdit4", "12", "VALOR_ICMS_NFE", 120},
        {"IPI rate", "TS_IPI", "DBEdit5", "10", "VALOR_IPI_NFE", 100},
    };
    for (const auto& k : casos) {
        CenarioImpostos c;
        codigos(c);
        c.abre(itemTributado({{"SITUACAO_TRIBUTARIA_IPI", "50"}, {"IPI", 10}, {"BASE_CALCULO_IPI", 1000}, {"VALOR_IPI_NFE", 1}}));
        auto& f = c.tela();
        c.campo(k.valor).SetAsFloat(999);
        ui::user::tab(f, k.aba);
        digita(f, k.edit, k.aliquota);
        EXPECT_DOUBLE_EQ(c.campo(k.valor).AsFloat(), k.esperado) << k.nome;
        EXPECT_TRUE(c.agente.done()) << k.nome << testing::PrintToString(c.agente.pending());
    }
}

TEST(ItensEdicoesImpostos, AChangedFreightTakesBackTheSixReleasesAndRecomputesTheBases) {
    CenarioImpostos c;
    codigos(c);
    c.abre(itemTributado({{"SITUACAO_TRIBUTARIA_IPI", "50"}, {"IPI", 10}, {"BASE_CALCULO_IPI", 1}, {"VALOR_IPI_NFE", 1},
                          {"BASE_CALCULO_ISS", 1}, {"ALIQUOTA_ISS", 5}, {"VALOR_ISS", 1},
                          {"TRIBUTACAO_ALTERADA_MANUAL", 1}, {"LIBERADO_VALOR_ICMS_NFE", 1}, {"LIBERADO_VALOR_IPI_NFE", 1},
                          {"LIBERADO_VALOR_PIS_NFE", 1}, {"LIBERADO_VALOR_COFINS_NFE", 1}, {"LIBERADO_VALOR_ISS", 1}}));
    auto& f = c.tela();
    for (ui::DBCheckBox* b : {f.cbLiberaBaseIcms, f.cbLiberaIcms, f.cbLiberaIpi, f.cbLiberaPis, f.cbLiberaCofins, f.cbLiberaIss})
        ASSERT_TRUE(b->Checked()) << b->Name();
    // Unchanged: nothing is handed back.
    digita(f, "DBEdit46", "");
    EXPECT_TRUE(f.cbLiberaIpi->Checked());
    EXPECT_DOUBLE_EQ(c.campo("BASE_CALCULO_IPI").AsFloat(), 1);
    digita(f, "DBEdit46", "100");
    for (ui::DBCheckBox* b : {f.cbLiberaBaseIcms, f.cbLiberaIcms, f.cbLiberaIpi, f.cbLiberaPis, f.cbLiberaCofins, f.cbLiberaIss})
        EXPECT_FALSE(b->Checked()) << b->Name();
    EXPECT_EQ(c.campo("TRIBUTACAO_ALTERADA_MANUAL").AsFloat(), 0);
    EXPECT_DOUBLE_EQ(c.campo("BASE_CALCULO_IPI").AsFloat(), 1100);
    EXPECT_DOUBLE_EQ(c.campo("VALOR_IPI_NFE").AsFloat(), 110);
    EXPECT_DOUBLE_EQ(c.campo("BASE_CALCULO_PIS").AsFloat(), 1100);
    EXPECT_DOUBLE_EQ(c.campo("VALOR_PIS_NFE").AsFloat(), 18.15);
    EXPECT_DOUBLE_EQ(c.campo("BASE_CALCULO_ISS").AsFloat(), 1000);
    EXPECT_DOUBLE_EQ(c.campo("VALOR_ISS").AsFloat(), 50);
    EXPECT_DOUBLE_EQ(c.campo("VALOR_ICMS_NFE").AsFloat(), 132);
    EXPECT_TRUE(c.agente.done());
}

TEST(ItensEdicoesImpostos, RetainedStFormatsOneAndTwoCopyTheWithheldValue) {
    for (const auto& [formato, copia] : {std::pair{1, true}, std::pair{2, true}, std::pair{3, false}}) {
        CenarioImpostos c;
        codigos(c);
        c.abre(itemTributado({{"FORMATO_ICMS_ST_RETIDO", formato}, {"VALOR_ICMS_ST_RETIDO", 50}, {"VALOR_ICMS_ST", 0}}));
        auto& f = c.tela();
        ui::user::tab(f, "TSICMSST");
        c.campo("VALOR_ICMS_ST").SetAsFloat(0);
        // The withheld value is open only for the two formats that copy it.
        ASSERT_EQ(ui::user::reachable(f.DbEdtValorSAproveitamentoICMSST), copia) << formato;
        if (copia) digita(f, "DbEdtValorSAproveitamentoICMSST", "50");
        EXPECT_DOUBLE_EQ(c.campo("VALOR_ICMS_ST").AsFloat(), copia ? 50 : 0) << formato;
    }
}

TEST(ItensEdicoesImpostos, TypedIcmsValueOfATaxedCstIsTheNfeValue) {
    for (const auto& [cst, copia] : {std::pair{"000", true}, std::pair{"040", false}}) {
        CenarioImpostos c;
        codigos(c);
        // The value released, as the clerk does before typing it.
        c.abre(itemTributado({{"CODIGO_SITUACAO_TRIBUTARIA", cst}, {"VALOR_ICMS_DESTACADO_NFE", 0},
                              {"LIBERADO_VALOR_ICMS_NFE", 1}}));
        auto& f = c.tela();
        digita(f, "DBEdit44", "77");
        EXPECT_DOUBLE_EQ(c.campo("VALOR_ICMS_DESTACADO_NFE").AsFloat(), copia ? 77 : 0) << cst;
    }
}

// The stated ICMS of a taxed CST follows the ICMS value the rate computes, so the item is stored with it
// and a later opening finds nothing to change.
TEST(ItensEdicoesImpostos, ComputedIcmsValueOfATaxedCstIsTheNfeValue) {
    CenarioImpostos c;
    codigos(c);
    c.abre(itemTributado());
    auto& f = c.tela();
    c.campo("VALOR_ICMS_DESTACADO_NFE").SetAsFloat(0);
    digita(f, "DBEdit4", "10");
    EXPECT_DOUBLE_EQ(c.campo("VALOR_ICMS_NFE").AsFloat(), 100);
    EXPECT_DOUBLE_EQ(c.campo("VALOR_ICMS_DESTACADO_NFE").AsFloat(), 100);
    EXPECT_TRUE(c.agente.done());
}

TEST(ItensEdicoesImpostos, ARefusedIpiCstKeepsTheUserOnTheIpiTab) {
    for (const double pais : {1058.0, 5860.0}) {
        CenarioImpostos c;
        codigos(c);
        c.fixture.config({{"CODIGO_PAIS_EMPRESA", pais}});
        if (pais == 5860) {
            // Abroad the IPI tab is hidden: the code comes from elsewhere (a stored item) and the opening
            // runs its exit; the IPI box's own check at the opening tells it first.
            for (int vez = 0; vez < 2; ++vez)
                c.agente.expectMessage(ui::mtError, "Código Situação Tributária de IPI não cadastrado. Por Favor verifique!",
                                       {mrOk}, mrOk);
            c.abre(itemTributado({{"SITUACAO_TRIBUTARIA_IPI", "99"}}));
            auto& f = c.tela();
            EXPECT_TRUE(c.agente.done()) << pais;
            // The refusal does not end the exit abroad: it goes on to the recomputation.
            const auto saida = std::find(f.Chamadas.begin(), f.Chamadas.end(), "DBEdit38Exit");
            ASSERT_NE(saida, f.Chamadas.end());
            ASSERT_NE(saida + 1, f.Chamadas.end());
            EXPECT_EQ(saida[1], "verifica_situacao") << testing::PrintToString(f.Chamadas);
            EXPECT_TRUE(c.campo("DESCRICAO_SITUACAO_IPI").IsNull());
            continue;
        }
        c.abre(itemTributado({{"SITUACAO_TRIBUTARIA_IPI", "50"}}));
        auto& f = c.tela();
        ui::user::tab(f, "TS_IPI");
        ui::user::type(f, "DBEdit38", "99");
        f.Chamadas.clear();
        // Told once, by the exit's own check (the release box the change takes back stays silent).
        c.agente.expectMessage(ui::mtError, "Código Situação Tributária de IPI não cadastrado. Por Favor verifique!",
                               {mrOk}, mrOk);
        ui::user::tab(f, "TS_ICMS");  // the ICMS tab clicked while the code is in edit runs the code's exit
        EXPECT_TRUE(c.agente.done()) << pais;
        EXPECT_EQ(std::find(f.Chamadas.begin(), f.Chamadas.end(), "verifica_situacao"), f.Chamadas.end());
        EXPECT_EQ(f.PageControl2->ActivePage(), f.TS_IPI);
        EXPECT_EQ(f.ActiveControl(), f.DBEdit38);
    }
}

TEST(ItensLiberacao, TheIcmsValueBoxWithoutACstUnchecksItself) {
    CenarioImpostos c;
    codigos(c);
    c.abre(itemTributado({{"CODIGO_SITUACAO_TRIBUTARIA", db::Value()}}));
    auto& f = c.tela();
    ui::user::press(f, "chkLiberadoICMS");
    EXPECT_FALSE(f.cbLiberaIcms->Checked());
    EXPECT_EQ(c.campo("LIBERADO_VALOR_ICMS_NFE1").AsString(), "0");
    EXPECT_TRUE(f.DBEdit44->ReadOnly);
    EXPECT_EQ(f.DBEdit44->Color_, ui::clBtnFace);
    EXPECT_TRUE(c.agente.done());
}

TEST(ItensLiberacao, UncheckingTheBaseBoxHandsBackBaseValueAndPisCofins) {
    CenarioImpostos c;
    codigos(c);
    c.abre(itemTributado({{"TRIBUTACAO_ALTERADA_MANUAL", 1}, {"LIBERADO_VALOR_ICMS_NFE", 1}, {"BASE_CALCULO_ICMS", 500},
                          {"BASE_CALCULO_PIS", 100}}));
    auto& f = c.tela();
    ASSERT_TRUE(f.cbLiberaBaseIcms->Checked());
    ASSERT_TRUE(f.cbLiberaIcms->Checked());
    EXPECT_FALSE(f.DBEdit43->ReadOnly);
    EXPECT_EQ(f.DBEdit43->Color_, invoices::motor::kCorLiberado);
    ui::user::press(f, "chkLiberadaBaseICMS");
    EXPECT_FALSE(f.cbLiberaBaseIcms->Checked());
    EXPECT_FALSE(f.cbLiberaIcms->Checked());
    EXPECT_EQ(c.campo("TRIBUTACAO_ALTERADA_MANUAL").AsFloat(), 0);
    EXPECT_EQ(c.campo("LIBERADO_VALOR_ICMS_NFE1").AsString(), "0");
    EXPECT_DOUBLE_EQ(c.campo("BASE_CALCULO_ICMS").AsFloat(), 1000);
    EXPECT_DOUBLE_EQ(c.campo("VALOR_ICMS_NFE").AsFloat(), 120);
    EXPECT_DOUBLE_EQ(c.campo("BASE_CALCULO_PIS").AsFloat(), 1000);
    EXPECT_DOUBLE_EQ(c.campo("VALOR_PIS_NFE").AsFloat(), 16.5);
    EXPECT_DOUBLE_EQ(c.campo("VALOR_COFINS_NFE").AsFloat(), 76);
    EXPECT_TRUE(f.DBEdit43->ReadOnly);
    EXPECT_EQ(f.DBEdit43->Color_, ui::clBtnFace);
    EXPECT_EQ(f.DBEdit43->Font_.color, ui::clGray);
}

TEST(ItensLiberacao, TheIssBoxWithoutBaseUnchecksItself) {
    CenarioImpostos c;
    codigos(c);
    c.abre(itemTributado({{"BASE_CALCULO_ISS", 0}, {"ALIQUOTA_ISS", 5}}));
    auto& f = c.tela();
    ui::user::tab(f, "TS_ISS");
    ui::user::press(f, "chkLiberadoISS");
    EXPECT_FALSE(f.cbLiberaIss->Checked());
    EXPECT_EQ(c.campo("LIBERADO_VALOR_ISS1").AsString(), "0");
    EXPECT_TRUE(f.DBEdit60->ReadOnly);
    EXPECT_EQ(f.DBEdit60->Color_, ui::clBtnFace);
}

TEST(ItensLiberacao, ThePisBoxRewritesTheCofinsFlag) {
    CenarioImpostos c;
    codigos(c);
    c.abre(itemTributado({{"LIBERADO_VALOR_COFINS_NFE", 1}}));
    auto& f = c.tela();
    ASSERT_TRUE(f.cbLiberaCofins->Checked());
    // The COFINS box shows unchecked while its column still says released: no clerk can part a box from
    // its column, so the parting is set up with the box's handler held off.
    auto clique = std::move(f.cbLiberaCofins->OnClick);
    f.cbLiberaCofins->SetChecked(false);
    f.cbLiberaCofins->OnClick = std::move(clique);
    ASSERT_EQ(c.campo("LIBERADO_VALOR_COFINS_NFE1").AsString(), "1");
    ui::user::tab(f, "TS_PISCOFINS");
    ui::user::press(f, "chkLiberadoPIS");
    EXPECT_EQ(c.campo("LIBERADO_VALOR_PIS_NFE1").AsString(), "1");
    EXPECT_EQ(c.campo("LIBERADO_VALOR_COFINS_NFE1").AsString(), "0");
    EXPECT_EQ(f.ActiveControl(), f.DBEdit56);
}

TEST(ItensLiberacao, ReleasedAndHandedBackLooksOfTheIpiValue) {
    CenarioImpostos c;
    codigos(c);
    c.abre(itemTributado({{"SITUACAO_TRIBUTARIA_IPI", "50"}, {"IPI", 10}, {"BASE_CALCULO_IPI", 1000}, {"VALOR_IPI_NFE", 100}}));
    auto& f = c.tela();
    ui::user::tab(f, "TS_IPI");
    ui::user::press(f, "chkLiberadoIPI");
    EXPECT_TRUE(f.cbLiberaIpi->Checked());
    EXPECT_EQ(f.ActiveControl(), f.DBEdit48);
    EXPECT_FALSE(f.DBEdit48->ReadOnly);
    EXPECT_EQ(f.DBEdit48->Color_, invoices::motor::kCorLiberado);
    EXPECT_EQ(f.DBEdit48->Font_.color, ui::clBlack);
    EXPECT_FALSE(f.DBEdit5->ReadOnly);
    ui::user::type(f, "DBEdit48", "33");
    ui::user::press(f, "chkLiberadoIPI");
    EXPECT_FALSE(f.cbLiberaIpi->Checked());
    EXPECT_DOUBLE_EQ(c.campo("VALOR_IPI_NFE").AsFloat(), 100);
    EXPECT_TRUE(f.DBEdit48->ReadOnly);
    EXPECT_EQ(f.DBEdit48->Color_, ui::clBtnFace);
    EXPECT_EQ(f.DBEdit48->Font_.color, ui::clGray);
}

TEST(ItensLiberacao, ABoxChangedByAnotherHandlerRecomputesNothing) {
    CenarioImpostos c;
    codigos(c);
    c.abre(itemTributado({{"LIBERADO_VALOR_ICMS_NFE", 1}}));
    auto& f = c.tela();
    ASSERT_TRUE(f.cbLiberaIcms->Checked());
    // A changed rate hands the value back: its exit unchecks the box from code, which runs the box's click
    // handler as well, with the focus elsewhere; only the exit's own recomputation runs.
    ui::user::type(f, "DBEdit4", "10");
    f.Chamadas.clear();
    sai(f);
    EXPECT_FALSE(f.cbLiberaIcms->Checked());
    EXPECT_EQ(c.campo("LIBERADO_VALOR_ICMS_NFE1").AsString(), "0");
    EXPECT_DOUBLE_EQ(c.campo("VALOR_ICMS_NFE").AsFloat(), 100);
    EXPECT_EQ(std::count(f.Chamadas.begin(), f.Chamadas.end(), "verifica_situacao"), 1) << testing::PrintToString(f.Chamadas);
    EXPECT_EQ(f.ActiveControl(), nullptr);
    // The user's own click releases it, and the next one hands it back recomputed.
    ui::user::press(f, "chkLiberadoICMS");
    EXPECT_EQ(f.ActiveControl(), f.DBEdit44);
    ui::user::type(f, "DBEdit44", "55");
    ui::user::press(f, "chkLiberadoICMS");
    EXPECT_FALSE(f.cbLiberaIcms->Checked());
    EXPECT_DOUBLE_EQ(c.campo("VALOR_ICMS_NFE").AsFloat(), 100);
}

// The release boxes and the other controls go by their own names on the screen, as the clerk and the
// scripts name them.
TEST(ItensLiberacao, TheBoxesGoByTheirNames) {
    CenarioImpostos c;
    codigos(c);
    c.abre(itemTributado());
    auto& f = c.tela();
    const std::pair<const char*, ui::DBCheckBox*> caixas[] = {
        {"chkLiberadaBaseICMS", f.cbLiberaBaseIcms}, {"chkLiberadoICMS", f.cbLiberaIcms},
        {"chkLiberadoIPI", f.cbLiberaIpi},           {"chkLiberadoPIS", f.cbLiberaPis},
        {"chkLiberadoCOFINS", f.cbLiberaCofins},     {"chkLiberadoISS", f.cbLiberaIss},
        {"chkLiberadaValorDesoneracao", f.cbLiberaDesoneracao}};
    for (const auto& [nome, caixa] : caixas) EXPECT_EQ(ui::user::find(f, nome), caixa) << nome;
    // And so do the item form's other controls its scripts name.
    const std::pair<const char*, ui::Component*> outros[] = {
        {"PageControl4", f.PageControl2},
        {"cbTipoAplicacao", f.DBCheckBoxAplicacaoDireta},
        {"tbDifal", f.TS_DIFAL},
        {"tbPrevidencia", f.TS_Previdencia},
        {"Edt_AliquotaDesoneracao", f.edtAliquotaDesoneracao},
        {"Edt_ValorDesoneracao", f.edtValorDesoneracao},
        {"Edt_ValorDiferencialAliquota", f.edtValorDiferencialAliquota},
        {"DBEditCSTOBS", f.edtObsCst},
        {"b_exc_obj_custo_empenho", f.b_exc_obj_custo_empenho},
        {"btnDespesa", f.btnDespesa}};
    for (const auto& [nome, controle] : outros) EXPECT_EQ(ui::user::find(f, nome), controle) << nome;
    // Pressed by its name, the ICMS value box releases the value.
    aperta(f, "chkLiberadoICMS");
    EXPECT_EQ(c.campo("LIBERADO_VALOR_ICMS_NFE1").AsString(), "1");
}
