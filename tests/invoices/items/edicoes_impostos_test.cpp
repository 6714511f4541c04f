// The tax edits of the item (ICMS base and value, ICMS ST, IPI CST, freight) with their change tests,
// and the shared click handler of the release boxes, worked in the header's own item form.
#include <gtest/gtest.h>

#include <algorithm>

#include "ImpostosReais.h"
#include "invoices/items/engine/AparenciaImposto.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"

using namespace impostos_reais;
using ui::mrOk;

namespace {

// A taxed item of goods 1000: ICMS 12 % on its full value, PIS 1.65 % and COFINS 7.6 %, stale values
// that a recomputation replaces.
Colunas itemTributado(const Colunas& extra = {}) {
    Colunas p = {{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"ICMS", 12}, {"VALOR_MERCADORIA", 1000},
                 {"BASE_CALCULO_ICMS", 1000},          {"VALOR_ICMS_NFE", 999},  {"SITUACAO_TRIBUTARIA_PIS", "50"},
                 {"ALIQUOTA_PERCENTUAL_PIS", 1.65},    {"ALIQUOTA_PERCENTUAL_COFINS", 7.6},
                 {"BASE_CALCULO_PIS", 500},            {"BASE_CALCULO_COFINS", 500}};
    for (const auto& [k, v] : extra) p[k] = v;
    return p;
}

}  // namespace

TEST(ItensEdicoesImpostos, IcmsBaseExitRecomputesByItsChange) {
    struct Caso {
        const char* nome;
        double base;  // < 0: emptied
        double icms, basePis;
        bool pisLiberado;
    };
    for (const Caso& c : {Caso{"unchanged: only the unreleased ICMS value", 1000, 120, 500, true},
                          Caso{"changed: PIS/COFINS base and values, releases taken back", 800, 96, 1000, false},
                          Caso{"emptied: counts as a change, the base is derived again", -1, 120, 1000, false}}) {
        ImpostosReais k;
        // The base is released, as the clerk does before typing it.
        k.item(itemTributado({{"LIBERADO_VALOR_PIS_NFE", 1}, {"VALOR_PIS_NFE", 3}, {"TRIBUTACAO_ALTERADA_MANUAL", 1}}));
        k.modifica([&](FormItemImpostos& f) {
            ASSERT_TRUE(f.cbLiberaPis->Checked()) << c.nome;
            // A stale value no control leaves (the opening computes it): the exit must compute it again.
            k.campo("VALOR_ICMS_NFE").SetAsFloat(999);
            teste_digitacao::escreve(f, "DBEdit43", c.base < 0 ? "" : std::to_string(int(c.base)));
            EXPECT_DOUBLE_EQ(k.campo("VALOR_ICMS_NFE").AsFloat(), c.icms) << c.nome;
            EXPECT_DOUBLE_EQ(k.campo("BASE_CALCULO_PIS").AsFloat(), c.basePis) << c.nome;
            EXPECT_EQ(f.cbLiberaPis->Checked(), c.pisLiberado) << c.nome;
            EXPECT_EQ(k.campo("LIBERADO_VALOR_PIS_NFE1").AsString(), c.pisLiberado ? "1" : "0") << c.nome;
            // A released PIS keeps its typed value; a handed-back one is computed on the new base.
            EXPECT_DOUBLE_EQ(k.campo("VALOR_PIS_NFE").AsFloat(), c.pisLiberado ? 3 : 16.5) << c.nome;
            EXPECT_TRUE(k.agente().done()) << c.nome << testing::PrintToString(k.agente().failures());
        });
        EXPECT_TRUE(k.agente().done()) << c.nome << testing::PrintToString(k.agente().failures());
    }
}

// Leaving the ICMS or the IPI rate recomputes the tax value also when the rate stayed; only a changed
// rate hands a released value back.
TEST(ItensEdicoesImpostos, TheRateExitsRecomputeAlsoWhenTheRateStayed) {
    const struct {
        const char* nome;
        const char* edit;
        const char* aliquota;
        const char* valor;
        double esperado;
    } casos[] = {
        {"ICMS rate", "DBEdit4", "12", "VALOR_ICMS_NFE", 120},
        {"IPI rate", "DBEdit5", "10", "VALOR_IPI_NFE", 100},
    };
    for (const auto& c : casos) {
        ImpostosReais k;
        k.item(itemTributado({{"SITUACAO_TRIBUTARIA_IPI", "50"}, {"IPI", 10}, {"BASE_CALCULO_IPI", 1000}, {"VALOR_IPI_NFE", 1}}));
        k.modifica([&](FormItemImpostos& f) {
            // A stale value no control leaves (the opening computes it): the exit must compute it again.
            k.campo(c.valor).SetAsFloat(999);
            teste_digitacao::escreve(f, c.edit, c.aliquota);
            EXPECT_DOUBLE_EQ(k.campo(c.valor).AsFloat(), c.esperado) << c.nome;
            EXPECT_TRUE(k.agente().done()) << c.nome << testing::PrintToString(k.agente().failures());
        });
        EXPECT_TRUE(k.agente().done()) << c.nome << testing::PrintToString(k.agente().failures());
    }
}

TEST(ItensEdicoesImpostos, AChangedFreightTakesBackTheSixReleasesAndRecomputesTheBases) {
    ImpostosReais k;
    k.item(itemTributado({{"SITUACAO_TRIBUTARIA_IPI", "50"}, {"IPI", 10}, {"BASE_CALCULO_IPI", 1}, {"VALOR_IPI_NFE", 1},
                          {"BASE_CALCULO_ISS", 1}, {"ALIQUOTA_ISS", 5}, {"VALOR_ISS", 1},
                          {"TRIBUTACAO_ALTERADA_MANUAL", 1}, {"LIBERADO_VALOR_ICMS_NFE", 1}, {"LIBERADO_VALOR_IPI_NFE", 1},
                          {"LIBERADO_VALOR_PIS_NFE", 1}, {"LIBERADO_VALOR_COFINS_NFE", 1}, {"LIBERADO_VALOR_ISS", 1}}));
    k.modifica([&](FormItemImpostos& f) {
        for (ui::DBCheckBox* b :
             {f.cbLiberaBaseIcms, f.cbLiberaIcms, f.cbLiberaIpi, f.cbLiberaPis, f.cbLiberaCofins, f.cbLiberaIss})
            ASSERT_TRUE(b->Checked()) << b->Name();
        // Unchanged: nothing is handed back.
        teste_digitacao::escreve(f, "DBEdit46", "");
        EXPECT_TRUE(f.cbLiberaIpi->Checked());
        EXPECT_DOUBLE_EQ(k.campo("BASE_CALCULO_IPI").AsFloat(), 1);
        teste_digitacao::escreve(f, "DBEdit46", "100");
        for (ui::DBCheckBox* b :
             {f.cbLiberaBaseIcms, f.cbLiberaIcms, f.cbLiberaIpi, f.cbLiberaPis, f.cbLiberaCofins, f.cbLiberaIss})
            EXPECT_FALSE(b->Checked()) << b->Name();
        EXPECT_EQ(k.campo("TRIBUTACAO_ALTERADA_MANUAL").AsFloat(), 0);
        EXPECT_DOUBLE_EQ(k.campo("BASE_CALCULO_IPI").AsFloat(), 1100);
        EXPECT_DOUBLE_EQ(k.campo("VALOR_IPI_NFE").AsFloat(), 110);
        EXPECT_DOUBLE_EQ(k.campo("BASE_CALCULO_PIS").AsFloat(), 1100);
        EXPECT_DOUBLE_EQ(k.campo("VALOR_PIS_NFE").AsFloat(), 18.15);
        EXPECT_DOUBLE_EQ(k.campo("BASE_CALCULO_ISS").AsFloat(), 1000);
        EXPECT_DOUBLE_EQ(k.campo("VALOR_ISS").AsFloat(), 50);
        EXPECT_DOUBLE_EQ(k.campo("VALOR_ICMS_NFE").AsFloat(), 132);
    });
    EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
}

// The withheld value of the two formats that copy it goes into the ICMS ST value; the third format
// keeps the withheld value closed and the ST value as it was.
TEST(ItensEdicoesImpostos, RetainedStFormatsOneAndTwoCopyTheWithheldValue) {
    for (const auto& [formato, copia] : {std::pair{1, true}, std::pair{2, true}, std::pair{3, false}}) {
        ImpostosReais k;
        k.item(itemTributado({{"FORMATO_ICMS_ST_RETIDO", formato}, {"VALOR_ICMS_ST_RETIDO", 40}, {"VALOR_ICMS_ST", 0}}));
        k.modifica([&](FormItemImpostos& f) {
            ui::user::tab(f, "TSICMSST");
            ASSERT_EQ(ui::user::reachable(f.DbEdtValorSAproveitamentoICMSST), copia) << formato;
            if (copia) digita(f, "DbEdtValorSAproveitamentoICMSST", "50");
            EXPECT_DOUBLE_EQ(k.campo("VALOR_ICMS_ST").AsFloat(), copia ? 50 : 0) << formato;
        });
        EXPECT_TRUE(k.agente().done()) << formato << testing::PrintToString(k.agente().failures());
    }
}

TEST(ItensEdicoesImpostos, TypedIcmsValueOfATaxedCstIsTheNfeValue) {
    for (const auto& [cst, copia] : {std::pair{"000", true}, std::pair{"040", false}}) {
        ImpostosReais k;
        // The value released, as the clerk does before typing it.
        k.item(itemTributado({{"CODIGO_SITUACAO_TRIBUTARIA", cst}, {"VALOR_ICMS_DESTACADO_NFE", 0},
                              {"LIBERADO_VALOR_ICMS_NFE", 1}}));
        k.modifica([&](FormItemImpostos& f) {
            teste_digitacao::escreve(f, "DBEdit44", "77");
            EXPECT_DOUBLE_EQ(k.campo("VALOR_ICMS_DESTACADO_NFE").AsFloat(), copia ? 77 : 0) << cst;
        });
        EXPECT_TRUE(k.agente().done()) << cst << testing::PrintToString(k.agente().failures());
    }
}

// The stated ICMS of a taxed CST follows the ICMS value the rate computes, so the item is stored with it
// and a later opening finds nothing to change.
TEST(ItensEdicoesImpostos, ComputedIcmsValueOfATaxedCstIsTheNfeValue) {
    ImpostosReais k;
    k.item(itemTributado({{"VALOR_ICMS_DESTACADO_NFE", 0}}));
    k.modifica([&](FormItemImpostos& f) {
        teste_digitacao::escreve(f, "DBEdit4", "10");
        EXPECT_DOUBLE_EQ(k.campo("VALOR_ICMS_NFE").AsFloat(), 100);
        EXPECT_DOUBLE_EQ(k.campo("VALOR_ICMS_DESTACADO_NFE").AsFloat(), 100);
        EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
    });
    EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
}

TEST(ItensEdicoesImpostos, ARefusedIpiCstKeepsTheUserOnTheIpiTab) {
    {
        // Abroad the IPI tab is hidden: the code comes from elsewhere (a stored item) and the opening runs
        // its exit; the IPI box's own check at the opening tells it first.
        ImpostosReais k;
        k.s().execute("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = 5860");
        k.item(itemTributado({{"SITUACAO_TRIBUTARIA_IPI", "99"}}));
        k.modifica(
            [&](FormItemImpostos& f) {
                EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
                // The refusal does not end the exit abroad: it goes on to the recomputation.
                const auto saida = std::find(f.Chamadas.begin(), f.Chamadas.end(), "DBEdit38Exit");
                ASSERT_NE(saida, f.Chamadas.end());
                ASSERT_NE(saida + 1, f.Chamadas.end());
                EXPECT_EQ(saida[1], "verifica_situacao") << testing::PrintToString(f.Chamadas);
                EXPECT_TRUE(k.campo("DESCRICAO_SITUACAO_IPI").IsNull());
            },
            [&] {
                for (int vez = 0; vez < 2; ++vez)
                    k.agente().expectMessage(ui::mtError,
                                             "Código Situação Tributária de IPI não cadastrado. Por Favor verifique!", {mrOk},
                                             mrOk);
            });
        EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
    }
    ImpostosReais k;
    k.item(itemTributado({{"SITUACAO_TRIBUTARIA_IPI", "50"}}));
    k.modifica([&](FormItemImpostos& f) {
        ui::user::tab(f, "TS_IPI");
        ui::user::type(f, "DBEdit38", "99");
        f.Chamadas.clear();
        // Told once, by the exit's own check (the release box the change takes back stays silent).
        k.agente().expectMessage(ui::mtError, "Código Situação Tributária de IPI não cadastrado. Por Favor verifique!",
                                 {mrOk}, mrOk);
        ui::user::tab(f, "TS_ICMS");  // the ICMS tab clicked while the code is in edit runs the code's exit
        EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
        EXPECT_EQ(std::find(f.Chamadas.begin(), f.Chamadas.end(), "verifica_situacao"), f.Chamadas.end());
        EXPECT_EQ(f.PageControl2->ActivePage(), f.TS_IPI);
        EXPECT_EQ(f.ActiveControl(), f.DBEdit38);
        // The code typed back, so that leaving the form asks nothing more of it.
        digita(f, "DBEdit38", "50");
    });
    EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
}

TEST(ItensLiberacao, TheIcmsValueBoxWithoutACstUnchecksItself) {
    ImpostosReais k;
    k.item(itemTributado({{"CODIGO_SITUACAO_TRIBUTARIA", db::Value()}}));
    k.modifica([&](FormItemImpostos& f) {
        teste_digitacao::clica(f, "chkLiberadoICMS");
        EXPECT_FALSE(f.cbLiberaIcms->Checked());
        EXPECT_EQ(k.campo("LIBERADO_VALOR_ICMS_NFE1").AsString(), "0");
        EXPECT_TRUE(f.DBEdit44->ReadOnly);
        EXPECT_EQ(f.DBEdit44->Color_, ui::clBtnFace);
        EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
    });
    EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
}

TEST(ItensLiberacao, UncheckingTheBaseBoxHandsBackBaseValueAndPisCofins) {
    ImpostosReais k;
    k.item(itemTributado({{"TRIBUTACAO_ALTERADA_MANUAL", 1}, {"LIBERADO_VALOR_ICMS_NFE", 1}, {"BASE_CALCULO_ICMS", 500},
                          {"BASE_CALCULO_PIS", 100}}));
    k.modifica([&](FormItemImpostos& f) {
        ASSERT_TRUE(f.cbLiberaBaseIcms->Checked());
        ASSERT_TRUE(f.cbLiberaIcms->Checked());
        EXPECT_FALSE(f.DBEdit43->ReadOnly);
        EXPECT_EQ(f.DBEdit43->Color_, invoices::motor::kCorLiberado);
        teste_digitacao::clica(f, "chkLiberadaBaseICMS");
        EXPECT_FALSE(f.cbLiberaBaseIcms->Checked());
        EXPECT_FALSE(f.cbLiberaIcms->Checked());
        EXPECT_EQ(k.campo("TRIBUTACAO_ALTERADA_MANUAL").AsFloat(), 0);
        EXPECT_EQ(k.campo("LIBERADO_VALOR_ICMS_NFE1").AsString(), "0");
        EXPECT_DOUBLE_EQ(k.campo("BASE_CALCULO_ICMS").AsFloat(), 1000);
        EXPECT_DOUBLE_EQ(k.campo("VALOR_ICMS_NFE").AsFloat(), 120);
        EXPECT_DOUBLE_EQ(k.campo("BASE_CALCULO_PIS").AsFloat(), 1000);
        EXPECT_DOUBLE_EQ(k.campo("VALOR_PIS_NFE").AsFloat(), 16.5);
        EXPECT_DOUBLE_EQ(k.campo("VALOR_COFINS_NFE").AsFloat(), 76);
        EXPECT_TRUE(f.DBEdit43->ReadOnly);
        EXPECT_EQ(f.DBEdit43->Color_, ui::clBtnFace);
        EXPECT_EQ(f.DBEdit43->Font_.color, ui::clGray);
    });
    EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
}

TEST(ItensLiberacao, TheIssBoxWithoutBaseUnchecksItself) {
    ImpostosReais k;
    k.item(itemTributado({{"BASE_CALCULO_ISS", 0}, {"ALIQUOTA_ISS", 5}}));
    k.modifica([&](FormItemImpostos& f) {
        teste_digitacao::clica(f, "chkLiberadoISS");
        EXPECT_FALSE(f.cbLiberaIss->Checked());
        EXPECT_EQ(k.campo("LIBERADO_VALOR_ISS1").AsString(), "0");
        EXPECT_TRUE(f.DBEdit60->ReadOnly);
        EXPECT_EQ(f.DBEdit60->Color_, ui::clBtnFace);
    });
    EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
}

TEST(ItensLiberacao, ThePisBoxRewritesTheCofinsFlag) {
    ImpostosReais k;
    k.item(itemTributado({{"LIBERADO_VALOR_COFINS_NFE", 1}}));
    k.modifica([&](FormItemImpostos& f) {
        ASSERT_TRUE(f.cbLiberaCofins->Checked());
        // The COFINS box shows unchecked while its column still says released: no clerk can part a box
        // from its column, so the parting is set up with the box's handler held off.
        auto clique = std::move(f.cbLiberaCofins->OnClick);
        f.cbLiberaCofins->SetChecked(false);
        f.cbLiberaCofins->OnClick = std::move(clique);
        ASSERT_EQ(k.campo("LIBERADO_VALOR_COFINS_NFE1").AsString(), "1");
        teste_digitacao::clica(f, "chkLiberadoPIS");
        EXPECT_EQ(k.campo("LIBERADO_VALOR_PIS_NFE1").AsString(), "1");
        EXPECT_EQ(k.campo("LIBERADO_VALOR_COFINS_NFE1").AsString(), "0");
        EXPECT_EQ(f.ActiveControl(), f.DBEdit56);
    });
    EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
}

TEST(ItensLiberacao, ReleasedAndHandedBackLooksOfTheIpiValue) {
    ImpostosReais k;
    k.item(itemTributado({{"SITUACAO_TRIBUTARIA_IPI", "50"}, {"IPI", 10}, {"BASE_CALCULO_IPI", 1000}, {"VALOR_IPI_NFE", 100}}));
    k.modifica([&](FormItemImpostos& f) {
        teste_digitacao::clica(f, "chkLiberadoIPI");
        EXPECT_TRUE(f.cbLiberaIpi->Checked());
        EXPECT_EQ(f.ActiveControl(), f.DBEdit48);
        EXPECT_FALSE(f.DBEdit48->ReadOnly);
        EXPECT_EQ(f.DBEdit48->Color_, invoices::motor::kCorLiberado);
        EXPECT_EQ(f.DBEdit48->Font_.color, ui::clBlack);
        EXPECT_FALSE(f.DBEdit5->ReadOnly);
        ui::user::type(f, "DBEdit48", "33");
        teste_digitacao::clica(f, "chkLiberadoIPI");
        EXPECT_FALSE(f.cbLiberaIpi->Checked());
        EXPECT_DOUBLE_EQ(k.campo("VALOR_IPI_NFE").AsFloat(), 100);
        EXPECT_TRUE(f.DBEdit48->ReadOnly);
        EXPECT_EQ(f.DBEdit48->Color_, ui::clBtnFace);
        EXPECT_EQ(f.DBEdit48->Font_.color, ui::clGray);
    });
    EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
}

TEST(ItensLiberacao, ABoxChangedByAnotherHandlerRecomputesNothing) {
    ImpostosReais k;
    k.item(itemTributado({{"LIBERADO_VALOR_ICMS_NFE", 1}}));
    k.modifica([&](FormItemImpostos& f) {
        ASSERT_TRUE(f.cbLiberaIcms->Checked());
        // A changed rate hands the value back: its exit unchecks the box from code, which runs the box's
        // click handler as well, with the focus elsewhere; only the exit's own recomputation runs.
        teste_digitacao::vaiPara(f, "DBEdit4");
        ui::user::type(f, "DBEdit4", "10");
        f.Chamadas.clear();
        sai(f);
        EXPECT_FALSE(f.cbLiberaIcms->Checked());
        EXPECT_EQ(k.campo("LIBERADO_VALOR_ICMS_NFE1").AsString(), "0");
        EXPECT_DOUBLE_EQ(k.campo("VALOR_ICMS_NFE").AsFloat(), 100);
        EXPECT_EQ(std::count(f.Chamadas.begin(), f.Chamadas.end(), "verifica_situacao"), 1)
            << testing::PrintToString(f.Chamadas);
        EXPECT_EQ(f.ActiveControl(), nullptr);
        // The user's own click releases it, and the next one hands it back recomputed.
        teste_digitacao::clica(f, "chkLiberadoICMS");
        EXPECT_EQ(f.ActiveControl(), f.DBEdit44);
        ui::user::type(f, "DBEdit44", "55");
        teste_digitacao::clica(f, "chkLiberadoICMS");
        EXPECT_FALSE(f.cbLiberaIcms->Checked());
        EXPECT_DOUBLE_EQ(k.campo("VALOR_ICMS_NFE").AsFloat(), 100);
    });
    EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
}

// The release boxes and the other controls go by their own names on the screen, as the clerk and the
// scripts name them.
TEST(ItensLiberacao, TheBoxesGoByTheirNames) {
    ImpostosReais k;
    k.item(itemTributado());
    k.modifica([&](FormItemImpostos& f) {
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
        teste_digitacao::clica(f, "chkLiberadoICMS");
        EXPECT_EQ(k.campo("LIBERADO_VALOR_ICMS_NFE1").AsString(), "1");
    });
    EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
}
