// The social-security tab of the item: tax type and its rates, the contribution box's base, the
// released retention and its totals, and the legal-processes dialog with the in-place save before it,
// worked in the header's own item form.
#include <gtest/gtest.h>

#include "ImpostosReais.h"
#include "database/Fixture.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Processos.h"
#include "invoices/items/engine/AparenciaImposto.h"
#include "platform/db/Session.h"
#include "platform/ui/Actions.h"

using namespace impostos_reais;
using ui::mrOk;

namespace {

// Seeds the tax types behind the tab. Type 50 is open to every category and carries the rates,
// while type 51 exists but is tied to category 2 only. `diversas` goes into the type's flag that
// decides whether the rate edits accept typing. Call it before the item is opened, as the other
// helpers build on type 50.
void tiposPrevidencia(ImpostosReais& k, double diversas = 0) {
    database::Fixture d(k.s());
    // The five rates all differ, so an assertion on a copied rate also shows which column it came
    // from: 11 or 3.5 for the principal, 4 for the 15-year one.
    d.row("KORVA_FIS.TIPO_IMPOSTO", {{"CODIGO_TIPO_IMPOSTO", 50}, {"DESCRICAO", "INSS RETIDO"}, {"ENTRADA", 1},
                                     {"REINF_RETENCAO_PREVIDENCIARIA", 1}, {"PERMITIR_TODAS_CATEGORIAS", 1},
                                     {"REINF_ALIQUOTA_PRINCIPAL", 11}, {"REINF_ALIQUOTA_CPRB", 3.5},
                                     {"REINF_ALIQUOTA_15_ANOS", 4}, {"REINF_ALIQUOTA_20_ANOS", 3},
                                     {"REINF_ALIQUOTA_25_ANOS", 2}, {"PERMITIR_ALIQUOTAS_DIVERSAS", diversas}});
    // Allowed only for another category.
    d.row("KORVA_FIS.TIPO_IMPOSTO", {{"CODIGO_TIPO_IMPOSTO", 51}, {"DESCRICAO", "OUTRA CATEGORIA"}, {"ENTRADA", 1},
                                     {"REINF_RETENCAO_PREVIDENCIARIA", 1}, {"PERMITIR_TODAS_CATEGORIAS", 0}});
    // This row ties type 51 to category 2. A rejection of 51 therefore tests the category filter
    // and not a missing tax type.
    d.row("KORVA_FIS.TIPO_IMPOSTO_CATEGORIA_ENTRADA", {{"CODIGO_TIPO_IMPOSTO", 51}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 2}});
}

// Builds the columns of a service item whose results are easy to work by hand: a base of 1000, of
// which 11% is 110, and a 15-year base of 100, of which 4% is 4.
Colunas itemServico(const Colunas& extra = {}) {
    Colunas p = {{"VALOR_MERCADORIA", 1000}, {"PREV_POSSUI_CONTRIBUICAO", 1}, {"PREV_BASE_CALCULO", 1000},
                 {"PREV_BASE_15_ANOS", 100}};
    // Assignment through the key overwrites a default, so a test can pass PREV_BASE_CALCULO as 0
    // or 500 and get that instead of 1000.
    for (const auto& [c, v] : extra) p[c] = v;
    return p;
}

}  // namespace

TEST(ItensPrevidencia, TheTaxTypeBringsItsRatesAndComputesTheRetention) {
    // The supplier's flag picks the principal rate: 0 takes the type's 11, 1 takes its 3.5. Each
    // pass builds a new scenario, so no row or field carries over from the other one.
    for (const double receitaBruta : {0.0, 1.0}) {
        ImpostosReais k;
        tiposPrevidencia(k);
        // The update has no WHERE, so it holds for whichever supplier the invoice names. It comes
        // before the form opens and the tax type is typed.
        k.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET PREVIDENCIA_SOBRE_RECEITA_BRU = :R", {{"R", receitaBruta}});
        k.item(itemServico());
        k.modifica([&](FormItemImpostos& f) {
            teste_digitacao::escreve(f, "edtTipoImposto", "50");
            const double aliquota = receitaBruta == 1 ? 3.5 : 11;
            EXPECT_EQ(k.campo("DESCRICAO_TIPO_IMPOSTO").AsString(), "INSS RETIDO");
            EXPECT_DOUBLE_EQ(k.campo("PREV_ALIQUOTA").AsFloat(), aliquota);
            EXPECT_DOUBLE_EQ(k.campo("PREV_ALIQUOTA_15_ANOS").AsFloat(), 4);
            // The base of 1000 times the rate over 100 is the rate times 10: 110 at 11%, 35 at
            // 3.5%.
            EXPECT_DOUBLE_EQ(k.campo("PREV_RETENCAO_PRINCIPAL").AsFloat(), aliquota * 10);
            EXPECT_DOUBLE_EQ(k.campo("PREV_RETENCAO_ADICIONAL").AsFloat(), 4);
            EXPECT_EQ(k.campo("PREV_RETENCAO_SUBCONTRATADO").AsFloat(), 0);
            // A null field could also read as 0 in the comparison above. This check shows that the
            // computation wrote a real zero.
            EXPECT_FALSE(k.campo("PREV_RETENCAO_SUBCONTRATADO").IsNull());
            // Principal plus additional, with nothing subcontracted: 110 + 4 = 114, or 35 + 4 =
            // 39.
            EXPECT_DOUBLE_EQ(k.campo("PREV_TOTAL_GERAL").AsFloat(), aliquota * 10 + 4);
            // The type was seeded without the flag for differing rates, so the rate it brought
            // cannot be typed over.
            EXPECT_TRUE(f.edtPrincipalAliq->ReadOnly);
            EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
        });
        // Checked again once the form is closed, because a message raised while leaving it would
        // come after the check inside the lambda.
        EXPECT_TRUE(k.agente().done()) << receitaBruta << testing::PrintToString(k.agente().failures());
    }
}

TEST(ItensPrevidencia, AnUnknownTaxTypeWarnsAndKeepsTheFocus) {
    ImpostosReais k;
    tiposPrevidencia(k);
    k.item(itemServico());
    k.modifica([&](FormItemImpostos& f) {
        // The look-up offers only the types of the invoice's category.
        std::vector<std::string> oferecidos;
        // The answer to the look-up has to be arranged before the click, since the look-up runs
        // inside it. The codes on offer are collected in `oferecidos`.
        k.escolhe("", &oferecidos);
        teste_digitacao::clica(f, "btnTipoImposto");
        EXPECT_EQ(oferecidos, std::vector<std::string>{"50"});
        k.agente().expectMessage(
            ui::mtWarning, "Código tipo imposto informado não foi encontrado.\r\n Verifique o cadastro de Tipo Imposto!", {mrOk},
            mrOk);
        // Type 51 is in the table, yet typing it is refused just as the look-up leaves it out. The
        // false result goes with the focus staying on the edit, checked below.
        EXPECT_FALSE(teste_digitacao::escreve(f, "edtTipoImposto", "51"));
        EXPECT_TRUE(k.campo("DESCRICAO_TIPO_IMPOSTO").IsNull());
        EXPECT_EQ(f.ActiveControl(), f.edtTipoImposto);
        // A valid type, so that leaving its edit for the service is silent.
        ui::user::type(f, "edtTipoImposto", "50");
        digita(f, "edtTipoServico", "100000031");
        EXPECT_EQ(k.campo("DESCRICAO_TIPO_SERVICO").AsString(), "Trabalho temporário na forma da Lei nº 6.019, de janeiro de 1974");
        k.agente().expectMessage(ui::mtWarning, "Código tipo serviço informado não foi encontrado.", {mrOk}, mrOk);
        digita(f, "edtTipoServico", "999");
        // The description was filled by the valid code just before, so a null here proves that the
        // unknown code cleared it.
        EXPECT_TRUE(k.campo("DESCRICAO_TIPO_SERVICO").IsNull());
        EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
    });
    EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
}

TEST(ItensPrevidencia, TheContributionBoxProposesTheBase) {
    // One row per way of reaching the base: `base` is what the item already stores, `naoConsidera`
    // its flag to ignore the discount, `esperada` the base after the box is ticked.
    struct Caso {
        const char* nome;
        double base;
        int naoConsidera;
        double esperada;
    };
    // The proposal is goods plus expenses less discount: 1000 + 50 - 30 = 1020. With the flag set
    // the discount is left out, giving 1050. A stored base of 500 is not zero, so ticking the box
    // leaves it alone.
    for (const Caso& c : {Caso{"less the note's discount", 0, 0, 1020}, Caso{"discount not considered", 0, 1, 1050},
                          Caso{"a base already given stays", 500, 0, 500}}) {
        ImpostosReais k;
        tiposPrevidencia(k);
        // The invoice's expenses and discount, which its only item takes whole.
        k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = 1000, DESPESAS_ACESSORIAS = 50, DESCONTOS = 30"
                      " WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        // The item starts with the contribution off, so that the single click below ticks the box.
        // Its expenses and discount repeat the invoice's 50 and 30.
        k.item(itemServico({{"PREV_POSSUI_CONTRIBUICAO", 0}, {"PREV_BASE_CALCULO", c.base}, {"NAO_CONSIDERA_DESCONTO", c.naoConsidera},
                            {"DESPESAS_ACESSORIAS", 50}, {"DESCONTO_NOTA", 30}}));
        k.modifica([&](FormItemImpostos& f) {
            // The starting state matters: only because the edit is closed here do the checks after
            // the click show that the box opened it.
            EXPECT_FALSE(f.edtPrevBaseCalculo->Enabled()) << c.nome;
            teste_digitacao::clica(f, "chkPossuiContribuicao");
            EXPECT_DOUBLE_EQ(k.campo("PREV_BASE_CALCULO").AsFloat(), c.esperada) << c.nome;
            EXPECT_TRUE(f.edtPrevBaseCalculo->Enabled()) << c.nome;
            EXPECT_FALSE(f.edtPrevBaseCalculo->ReadOnly) << c.nome;
            EXPECT_EQ(f.edtPrevBaseCalculo->Color_, ui::clWhite) << c.nome;
            EXPECT_TRUE(f.cbLiberaRetencaoPrincipal->Enabled()) << c.nome;
            // Only the presence of a handler is tested. Pressing the button would open a look-up
            // for which no answer is arranged.
            EXPECT_TRUE(static_cast<bool>(f.btnTipoImposto->OnClick)) << c.nome;
        });
        EXPECT_TRUE(k.agente().done()) << c.nome << testing::PrintToString(k.agente().failures());
    }
    // A closed invoice: nothing happens, nothing is said.
    ImpostosReais k;
    tiposPrevidencia(k);
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'F' WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    k.item(itemServico({{"PREV_POSSUI_CONTRIBUICAO", 0}, {"PREV_BASE_CALCULO", 0}}));
    k.modifica([&](FormItemImpostos& f) {
        teste_digitacao::vaiPara(f, "chkPossuiContribuicao");
        // Both outcomes are accepted: the box may be out of the clerk's reach, or pressing it may
        // do nothing. What counts is that the base stays at 0.
        if (ui::user::reachable(f.chkPossuiContribuicao)) ui::user::press(f, "chkPossuiContribuicao");
        EXPECT_DOUBLE_EQ(k.campo("PREV_BASE_CALCULO").AsFloat(), 0);
        // Nothing to save on a closed invoice: "Sair" asks nothing.
        ui::user::press(f, "B_Sair");
    });
    EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().pending()) << testing::PrintToString(k.agente().failures());
}

TEST(ItensPrevidencia, AReleasedRetentionKeepsTheTypedValueAndTheTotalsFollowIt) {
    ImpostosReais k;
    tiposPrevidencia(k);
    // The stored 5 for the subcontractor and the process row of 10 below are both deducted from
    // the principal, so every principal total in this test is the retention less 15.
    k.item(itemServico({{"CODIGO_TIPO_IMPOSTO", 50}, {"PREV_ALIQUOTA", 11}, {"PREV_RETENCAO_SUBCONTRATADO", 5},
                        {"PREV_ALIQUOTA_15_ANOS", 4}}));
    database::Fixture(k.s()).row("KORVA_MAT.ITEM_ENTRADA_PROCESSO",
                                 {{"ID_ITEM_ENTRADA_PROCESSO", 900}, {"SEQUENCIAL_ITEM_ENTRADA", kItemImpostos}, {"TIPO", "P"}, {"VALOR", 10}});
    k.modifica([&](FormItemImpostos& f) {
        // Nothing retained yet: the opening's total may come out negative (0 - 5 - 10).
        EXPECT_DOUBLE_EQ(k.campo("PREV_TOTAL_PRINCIPAL").AsFloat(), -15);
        // Passing through the base computes the retention.
        teste_digitacao::passa(f, "edtPrevBaseCalculo");
        // 1000 at 11% is 110, and 110 - 5 - 10 = 95.
        EXPECT_DOUBLE_EQ(k.campo("PREV_TOTAL_PRINCIPAL").AsFloat(), 95);
        ui::user::tab(f, "tbPrincipal");
        teste_digitacao::clica(f, "chkLiberaRetencaoPrincipal");
        EXPECT_TRUE(f.edtPrincipalRetApurada->Enabled());
        EXPECT_FALSE(f.edtPrincipalRetApurada->ReadOnly);
        EXPECT_EQ(f.edtPrincipalRetApurada->Color_, invoices::motor::kCorLiberado);
        digita(f, "edtPrincipalRetApurada", "80");
        // The typed 80 replaces the computed 110, and the deductions still apply: 80 - 5 - 10 =
        // 65. The grand total adds the 4 of the 15-year rate, giving 69.
        EXPECT_DOUBLE_EQ(k.campo("PREV_TOTAL_PRINCIPAL").AsFloat(), 65);
        EXPECT_DOUBLE_EQ(k.campo("PREV_TOTAL_GERAL").AsFloat(), 69);
        // Another base recomputes the additional one but keeps the typed principal.
        teste_digitacao::escreve(f, "edt15Anos", "200");
        EXPECT_DOUBLE_EQ(k.campo("PREV_RETENCAO_PRINCIPAL").AsFloat(), 80);
        // The 15-year base is now 200, so the additional retention is 8 and the total 65 + 8 = 73.
        // Had the principal been recomputed as well, the total would be 95 + 8 = 103.
        EXPECT_DOUBLE_EQ(k.campo("PREV_TOTAL_GERAL").AsFloat(), 73);
        teste_digitacao::clica(f, "chkLiberaRetencaoPrincipal");
        // Taking the release back drops the typed 80 and computes 1000 at 11% again, so the
        // principal total returns to 110 - 15 = 95.
        EXPECT_DOUBLE_EQ(k.campo("PREV_RETENCAO_PRINCIPAL").AsFloat(), 110);
        EXPECT_DOUBLE_EQ(k.campo("PREV_TOTAL_PRINCIPAL").AsFloat(), 95);
        EXPECT_TRUE(f.edtPrincipalRetApurada->ReadOnly);
        EXPECT_EQ(f.edtPrincipalRetApurada->Font_.color, ui::clGray);
    });
    EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
}

TEST(ItensPrevidencia, TheRatesTabFollowsTheTypesFlag) {
    for (const double diversas : {0.0, 1.0}) {
        ImpostosReais k;
        tiposPrevidencia(k, diversas);
        k.item(itemServico({{"CODIGO_TIPO_IMPOSTO", 50}}));
        k.modifica([&](FormItemImpostos& f) {
            ui::user::tab(f, "tbPrevidencia");
            for (ui::DBEdit* e : {f.edtPrincipalAliq, f.edtAliq15Anos, f.edtAliq25Anos}) {
                // Read-only state and colour must change together: flag 0 gives locked edits in
                // the button-face colour, flag 1 gives open ones in the window colour.
                EXPECT_EQ(e->ReadOnly, diversas == 0) << diversas;
                EXPECT_EQ(e->Color_, diversas == 0 ? ui::clBtnFace : ui::clWindow) << diversas;
            }
        });
        EXPECT_TRUE(k.agente().done()) << diversas << testing::PrintToString(k.agente().failures());
    }
}

namespace {

// Company 1 is a branch of head office 9 (unless `filial` is false): the processes of 9 are its own,
// those of 1 and of 7 are not.
void processos(ImpostosReais& k, bool filial = true) {
    database::Fixture d(k.s());
    d.row("KORVA_FIS.EMPRESA", {{"CODIGO_EMPRESA", 9}, {"RAZAO_SOCIAL", "MATRIZ"}});
    // This link is what makes the processes of company 9 available to company 1. Without it
    // company 1 stands alone and is offered its own.
    if (filial) d.row("KORVA_FIS.FILIAL", {{"CODIGO_EMPRESA", 9}, {"CODIGO_EMPRESA_FILIAL", 1}, {"COLIGADA", 0}});
    // Each process gets one suspension whose id is ten times its own. The look-ups offer those
    // ids, so 10 stands for company 9, 20 for company 7 and 30 for company 1.
    const struct {
        double id, empresa;
        const char* numero;
    } ps[] = {{1, 9, "00000010120251234567"}, {2, 7, "00000020120251234567"}, {3, 1, "00000030120251234567"}};
    for (const auto& p : ps) {
        d.row("KORVA_FIS.REINF_PROCESSO", {{"ID_REINF_PROCESSO", p.id}, {"NUMERO_PROCESSO", p.numero},
                                           {"CODIGO_TIPO_PROCESSO", 2}, {"CODIGO_EMPRESA", p.empresa}});
        // The decision date is counted back from the session's clock, so it lies in the past on
        // whatever day the tests run.
        d.row("KORVA_FIS.REINF_PROCESSO_SUSPENSAO",
              {{"ID_REINF_PROCESSO_SUSPENSAO", p.id * 10}, {"ID_REINF_PROCESSO", p.id}, {"CODIGO_SUSPENSAO", 1},
               {"CODIGO_INDICATIVO_SUSPENSAO", "01"}, {"DATA_DECISAO", db::Value::dateTime(k.s().now() - 30)}});
    }
}

// The item lacks the stock quantity the header's full check of an item wants: its save is refused so.
void recusadoPeloCabecalho(ImpostosReais& k) {
    // Call this right before pressing B_Grava, as the message comes up during the press.
    k.agente().expectMessage(ui::mtError,
                             "Quantidade de estoque deve ser maior que ZERO!\rVerifique a quantidade de compra ou o fator de "
                             "conversão(Cadastro do Material) da unidade de medida informada!",
                             {mrOk}, mrOk);
}

}  // namespace

TEST(ItensProcessos, SavedInPlaceTheDialogKeepsOnlyTheCompanysProcessesWithAValue) {
    ImpostosReais k;
    tiposPrevidencia(k);
    processos(k);
    k.item(itemServico({{"CODIGO_TIPO_IMPOSTO", 50}, {"CODIGO_TIPO_SERVICO", 100000031}, {"PREV_ALIQUOTA", 11}}));
    k.modifica([&](FormItemImpostos& f) {
        data::DataSet& itens = k.cab().Q_Item_Entrada();
        std::vector<std::string> oferecidos;
        // The handler is registered first and runs inside the click on the label further down,
        // while the dialog is open. `oferecidos` lives outside it so that it can be checked
        // afterwards.
        k.agente().expectForm("TF_Nota_Entrada_Detalhe_Item_Processos", [&](ui::Form& tela) {
            // The cast is not checked at run time. It holds because the expectation names this
            // very form class.
            auto& d = static_cast<invoices::TF_Nota_Entrada_Detalhe_Item_Processos&>(tela);
            EXPECT_EQ(tela.Caption(), "Valores não retidos por Processos Administrativos/Judiciais");
            k.escolhe("10", &oferecidos, true);
            ui::user::press(tela, "btnAdiciona");
            data::Query& q = d.qryItemProcesso;
            EXPECT_EQ(q.FieldByName("numero_processo").AsString(), "00000010120251234567");
            // The field keeps the 20 bare digits, and only the display text groups them as 7, 2,
            // 4, 1, 2 and 4.
            EXPECT_EQ(q.FieldByName("numero_processo").DisplayText(), "0000001.01.2025.1.23.4567");
            EXPECT_EQ(q.FieldByName("descricao_tipo_processo").AsString(), "Judicial");
            EXPECT_EQ(q.FieldByName("descricao_indicativo_suspensao").AsString(), "Liminar em Mandado de Segurança");
            // A value of zero counts as not informed. The first attempt to leave is refused, and
            // the row stays in insert so that the value can be corrected to 25 and the dialog
            // left.
            k.agente().expectMessage(ui::mtError, "O valor retido não foi informado", {mrOk}, mrOk);
            ui::user::cell(tela, "grdProcessosItemEntrada", 1, "valor", "0");
            ui::user::press(d, "B_Sair");
            EXPECT_EQ(q.State(), data::DataSetState::Insert);
            ui::user::cell(tela, "grdProcessosItemEntrada", 1, "valor", "25");
            ui::user::press(d, "B_Sair");
        });
        // The item is saved in place first, without the header's full check (it would refuse the stock quantity).
        teste_digitacao::clica(f, "lblPrevProcessoPrincipal");
        EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
        // Suspension 20 belongs to an unrelated company and 30 to the branch itself. A branch is
        // offered the head office's processes only.
        EXPECT_EQ(oferecidos, std::vector<std::string>{"10"});
        // The in-place save must hand the item back in edit, so that the clerk can go on working
        // on it and the dialog's total can be written to its fields.
        EXPECT_EQ(itens.State(), data::DataSetState::Edit);
        EXPECT_DOUBLE_EQ(k.campo("PREV_VALOR_PROCESSO_PRINCIPAL").AsFloat(), 25);
        EXPECT_DOUBLE_EQ(k.campo("PREV_TOTAL_PRINCIPAL").AsFloat(), 110 - 25);
        // Read from the table, to show that the dialog stored its row with kind 'P' and the chosen
        // suspension, and did not just update the item's field.
        EXPECT_DOUBLE_EQ(k.s().scalar("SELECT SUM(VALOR) FROM KORVA_MAT.ITEM_ENTRADA_PROCESSO WHERE SEQUENCIAL_ITEM_ENTRADA = :I"
                                      " AND TIPO = 'P' AND ID_REINF_PROCESSO_SUSPENSAO = 10",
                                      {{"I", kItemImpostos}})
                             .asDouble(),
                         25);
        // The full check is back for the clerk's own save.
        recusadoPeloCabecalho(k);
        ui::user::press(f, "B_Grava");
        EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
        EXPECT_EQ(itens.State(), data::DataSetState::Edit);

        // Deleting the last row of the kind and closing leaves nothing not withheld.
        k.agente().expectForm("TF_Nota_Entrada_Detalhe_Item_Processos", [&](ui::Form& tela) {
            auto& d = static_cast<invoices::TF_Nota_Entrada_Detalhe_Item_Processos&>(tela);
            // The dialog opened anew finds the one row stored by its first run.
            EXPECT_EQ(d.qryItemProcesso.RecordCount(), 1);
            ui::user::press(tela, "btnExclui");
            ui::user::press(d, "B_Sair");
        });
        teste_digitacao::clica(f, "lblPrevProcessoPrincipal");
        EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
        EXPECT_DOUBLE_EQ(k.campo("PREV_VALOR_PROCESSO_PRINCIPAL").AsFloat(), 0);
        EXPECT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA_PROCESSO WHERE SEQUENCIAL_ITEM_ENTRADA = 901"), 0);
    });
    EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
}

TEST(ItensProcessos, ARefusedInPlaceSaveOpensNoDialog) {
    ImpostosReais k;
    tiposPrevidencia(k);
    k.item(itemServico({{"CODIGO_TIPO_IMPOSTO", 50}, {"CODIGO_TIPO_SERVICO", 100000031}}));
    k.modifica([&](FormItemImpostos& f) {
        data::DataSet& itens = k.cab().Q_Item_Entrada();
        teste_digitacao::vaiPara(f, "edtPrevBaseCalculo");
        // The new base is typed but not yet saved when the label is clicked, so the failing save
        // has something to lose.
        ui::user::type(f, "edtPrevBaseCalculo", "800");
        // The database refuses the item's row: the in-place save fails in its own statement.
        k.falhaEm("falha_item", "BEFORE UPDATE ON \"KORVA_MAT.ITEM_ENTRADA\"");
        teste_digitacao::clica(f, "lblPrevProcessoPrincipal");
        EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());  // no dialog
        // The database's refusal reaches the application's error box.
        ASSERT_EQ(k.c.erros.size(), 1u);
        EXPECT_NE(k.c.erros.front().find("falha simulada"), std::string::npos) << k.c.erros.front();
        // Nothing of the clerk's is lost: the item stays in edit with what was typed, its checks back.
        EXPECT_EQ(itens.State(), data::DataSetState::Edit);
        EXPECT_DOUBLE_EQ(k.campo("PREV_BASE_CALCULO").AsFloat(), 800);
        // The form keeps the typed 800 while the table still holds the 1000 the item was created
        // with, so nothing was half saved.
        EXPECT_DOUBLE_EQ(k.gravado("PREV_BASE_CALCULO"), 1000);
        // With the trigger gone, the refusal that follows can be put down to the header's stock
        // check. It shows that the full check returns even after an in-place save that failed.
        k.s().execute("DROP TRIGGER falha_item");
        recusadoPeloCabecalho(k);
        ui::user::press(f, "B_Grava");
        EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
    });
    EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
}

// An independent company's look-up offers its own processes only.
TEST(ItensProcessos, TheCompanySetOfAnIndependentCompanyIsItself) {
    ImpostosReais k;
    tiposPrevidencia(k);
    processos(k, false);
    k.item(itemServico({{"CODIGO_TIPO_IMPOSTO", 50}, {"PREV_ALIQUOTA", 11}}));
    k.modifica([&](FormItemImpostos& f) {
        std::vector<std::string> oferecidos;
        k.agente().expectForm("TF_Nota_Entrada_Detalhe_Item_Processos", [&](ui::Form& tela) {
            k.escolhe("", &oferecidos, true);
            ui::user::press(tela, "btnAdiciona");
            ui::user::press(tela, "B_Sair");
        });
        teste_digitacao::clica(f, "lblPrevProcessoPrincipal");
        // Without the branch link only process 3, owned by company 1, is left, hence suspension
        // 30. The list is filled inside the dialog's handler, so this also fails if the dialog
        // never opened.
        EXPECT_EQ(oferecidos, std::vector<std::string>{"30"});
    });
    EXPECT_TRUE(k.c.agente.failures().empty()) << testing::PrintToString(k.agente().failures());
}
