// The item's financial distribution as the clerk meets it: the invoice opened in the header, the item
// opened with "Modifica" from the items tab, its distribution tab, the cost-line dialog typed and saved;
// the balance still to distribute, the checks of a saved line, the dialog's account rule and locks, the
// apportionment table and the trip expenses.
#include <gtest/gtest.h>

#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Despesa_Novo.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.h"
#include "invoices/items/engine/FilhosItem.h"
#include "database/Fixture.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/StdControls.h"
#include "shell/RegrasContaContabil.h"
#include "tests/invoices/CenarioItensCabecalho.h"
#include "tests/invoices/DigitacaoAbas.h"

using invoices::TF_Nota_Entrada_Detalhe_Novo;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;
using Item = invoices::TF_Nota_Entrada_Detalhe_Item_Novo;
using Dialogo = invoices::TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo;

namespace {

const char* const kFormItem = "TF_Nota_Entrada_Detalhe_Item_Novo";
const char* const kDialogo = "TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo";
const char* const kDespesas = "TF_Nota_Entrada_Detalhe_Item_Despesa_Novo";
constexpr double kItem = 901;

// An item of 1 at 100 whose codes pass the header's checks.
std::map<std::string, db::Value> valorDe100() {
    return {{"VALOR_TOTAL", 100}, {"VALOR_MERCADORIA", 100}, {"QUANTIDADE_UND", 1}, {"QUANTIDADE_CONVERSAO", 1},
            {"VALOR_UNITARIO", 100}, {"VALOR_UNITARIO_ITEM", 100}, {"BASE_CALCULO_ICMS", 100}, {"VALOR_ICMS_NFE", 12},
            {"QUANTIDADE", 1}, {"CODIGO_NATUREZA_OPERACAO", 2102}, {"CODIGO_UNIDADE_MEDIDA", "KG"}, {"UNIDADE_ENTRADA", "KG"},
            {"CODIGO_EMPRESA", 1}};
}

std::string dinheiro(double v) { return data::FormatFloat("##,###,###,##0.00", v); }

// The warning the header's apportionment check gives when the item's lines do not add up to its value.
std::string rateio(double distribuido, double valor) {
    return "O total do rateio custo ( " + dinheiro(distribuido) + " ) não confere com o \r\nvalor da nota ( " + dinheiro(valor) +
           " ) !";
}

// Invoice 1 of the demo company, its category now distributing the cost by item, and its item 901 of
// material 1 in stock room 1 of value 100 (goods 100); the accounts the tests use: 500 a financial
// account of group type "D" with a leaf ledger account 50 of company 1 carrying the same group, 600 one
// without a ledger account; cost objects 7 and 8.
struct CenarioCusto : invoices_teste::CenarioItensReais {
    CenarioCusto() {
        s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
        cadastrosFiscais();
        s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
        fx.row("KORVA_GER.GRUPO_EMPENHO", {{"CODIGO_GRUPO_EMPENHO", 1}, {"DESCRICAO", "DESPESAS"}, {"TIPO", "D"}});
        for (int e : {500, 600})
            fx.row("KORVA_GER.EMPENHO", {{"CODIGO_EMPENHO", e}, {"DESCRICAO", "CONTA " + std::to_string(e)}, {"ATIVO", 1},
                                         {"TIPO_EMPENHO_FINANCEIRO", 1}, {"CODIGO_GRUPO_EMPENHO", 1}});
        fx.row("KORVA_FIS.CONTA_CONTABIL", {{"CODIGO_CONTA_CONTABIL", 50}, {"CODIGO_EMPRESA", 1}, {"CONTA", 500},
                                            {"DESCRICAO", "DESPESAS GERAIS"}, {"POSSUI_CENTRO_CUSTO", 1},
                                            {"CODIGO_GRUPO_EMPENHO", 1}});
        for (int o : {7, 8})
            fx.row("KORVA_GER.OBJETO_CUSTO", {{"CODIGO_OBJETO_CUSTO", o}, {"DESCRICAO", "OBJETO " + std::to_string(o)}, {"ATIVO", 1}});
        item(kItem);
    }
    void item(double sequencial, const std::map<std::string, db::Value>& mais = {}) {
        std::map<std::string, db::Value> c = tributacaoQuePassa();
        for (const auto& [k, v] : valorDe100()) c[k] = v;
        for (const auto& [k, v] : mais) c[k] = v;
        insereItem(sequencial, 1, c);
    }
    // A stored cost line of the item's material and stock room.
    void linha(double id, double valor, const db::Params& mais = {}) {
        db::Params p = {{"ID_OBJETO_CUSTO_ITEM_ENTRADA", id}, {"SEQUENCIAL_NOTA_ENTRADA", 1}, {"CODIGO_MATERIAL", 1},
                        {"CODIGO_ALMOXARIFADO", 1}, {"CODIGO_EMPENHO", 500}, {"VALOR", valor}};
        p.insert(p.end(), mais.begin(), mais.end());
        fx.row("KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA", p);
    }
    // The user's own cost objects and the commitment accounts linked to them for company 1.
    void objetosDoUsuario(std::initializer_list<int> objetos, std::initializer_list<int> contas = {}) {
        fx.row("KORVA_RH.FUNCIONARIO", {{"CODIGO_FUNCIONARIO", 1}, {"USERNAME", s().scalar("SELECT USER FROM DUAL").asString()}});
        for (int o : objetos) {
            fx.row("KORVA_GER.OBJETO_CUSTO_FUNCIONARIO", {{"CODIGO_FUNCIONARIO", 1}, {"CODIGO_OBJETO_CUSTO", o}});
            for (int e : contas) fx.row("KORVA_GER.EMPENHO_CONTA", {{"CODIGO_EMPRESA", 1}, {"CODIGO_EMPENHO", e}, {"CODIGO_OBJETO_CUSTO", o}});
        }
    }
    double linhasGravadas() { return s().scalar("SELECT COUNT(*) FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA").asDouble(); }
    // The invoice opened with "Altera", its items tab, the item's row picked and "Modifica": the turn
    // works in the item form; one left open is left with "Sair", its changes dropped (`aviso`: the header's
    // apportionment warning that the drop brings, when the lines do not add up).
    void noItem(double sequencial, const std::function<void(Item&, TF_Nota_Entrada_Detalhe_Novo&)>& turno,
                const std::string& aviso = "") {
        bool aberto = false;
        altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            c.agente.expectForm(kFormItem, [&](ui::Form& d) {
                aberto = true;
                turno(static_cast<Item&>(d), f);
                if (d.Visible() && d.ModalResult() == ui::mrNone) sai(d, aviso);
            });
            ui::user::tab(f, "TabSheetItens");
            data::Query& itens = f.Q_Item_Entrada();
            int linha = 0;
            for (itens.First(); !itens.Eof(); itens.Next()) {
                ++linha;
                if (itens.FieldByName("SEQUENCIAL_ITEM_ENTRADA").AsFloat() == sequencial) break;
            }
            ASSERT_FALSE(itens.Eof()) << sequencial;
            ui::user::pick(f, "grdItens", linha);
            ui::user::press(f, "b_modifica_item");
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
        });
        EXPECT_TRUE(aberto);
        EXPECT_TRUE(c.erros.empty()) << c.erros.front();
    }
    void sai(ui::Form& d, const std::string& aviso = "") {
        c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, ui::mrCancel}, mrNo);
        if (!aviso.empty()) c.agente.expectMessage(ui::mtWarning, aviso, {mrOk}, mrOk);
        ui::user::press(d, "B_Sair");
    }
    database::Fixture fx{s()};
};

data::DataSet& linhas(Item& d) { return d.Q_Objeto_Custo_Empenho; }

// Material 1 a service, whose details the clerk types.
void servico(CenarioCusto& c) { c.s().execute("UPDATE KORVA_MAT.MATERIAL SET TIPO_MATERIAL = 'S' WHERE CODIGO_MATERIAL = 1"); }

}  // namespace

TEST(ItensCusto, BalanceTakesTheDiscountShareOnlyWhileNoItemCarriesADiscount) {
    CenarioCusto c;
    c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET DESCONTOS = 10, TOTAL_PRODUTOS = 100 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    // The balance as the item form opens.
    c.noItem(kItem, [&](Item& d, TF_Nota_Entrada_Detalhe_Novo&) {
        EXPECT_DOUBLE_EQ(d.Q_Total_Custo.FieldByName("A_DISTRIBUIR").AsFloat(), 90);
        EXPECT_DOUBLE_EQ(d.Q_Total_Custo.FieldByName("VALOR_DISTRIBUIDO").AsFloat(), 0);
    }, rateio(0, 90));
    // Another item of the invoice with a discount of its own: no share is taken off, as the item is
    // opened again.
    c.item(900, {{"CODIGO_MATERIAL", 2}, {"VALOR_DESCONTO_ITEM", 5}});
    c.linha(1001, 30);
    c.noItem(kItem, [&](Item& d, TF_Nota_Entrada_Detalhe_Novo&) {
        EXPECT_DOUBLE_EQ(d.Q_Total_Custo.FieldByName("A_DISTRIBUIR").AsFloat(), 70);
        EXPECT_DOUBLE_EQ(d.Q_Total_Custo.FieldByName("VALOR_DISTRIBUIDO").AsFloat(), 30);
    }, rateio(30, 100));
}

TEST(ItensCusto, AddingOnAFullyDistributedItemIsRefusedAndANewLineStartsWithTheBalance) {
    CenarioCusto c;
    servico(c);
    c.linha(1001, 60);
    c.noItem(kItem, [&](Item& d, TF_Nota_Entrada_Detalhe_Novo& f) {
        // A note typed on the item before the line: the item is saved in place first.
        teste_digitacao::escreve(d, "DBMemo1", "ENTREGA PARCIAL");
        // The dialog opens on a new line holding what is left.
        double valorInicial = -1;
        c.c.agente.expectForm(kDialogo, [&](ui::Form& l) {
            valorInicial = linhas(d).FieldByName("VALOR").AsFloat();
            EXPECT_DOUBLE_EQ(linhas(d).FieldByName("CODIGO_MATERIAL").AsFloat(), 1);
            EXPECT_DOUBLE_EQ(linhas(d).FieldByName("CODIGO_ALMOXARIFADO").AsFloat(), 1);
            ui::user::press(l, "B_Grava");
        });
        ui::user::tab(d, "TabSheet2");
        ui::user::press(d, "b_add_obj_custo_empenho");
        EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.pending());
        EXPECT_DOUBLE_EQ(valorInicial, 40);
        EXPECT_EQ(c.linhasGravadas(), 2);
        EXPECT_EQ(c.s().scalar("SELECT DETALHES FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 901").asString(),
                  "ENTREGA PARCIAL");
        EXPECT_EQ(f.Q_Item_Entrada().State(), data::DataSetState::Edit);
        EXPECT_FALSE(d.DBEdit1->Enabled());  // the material is fixed while lines exist
        // Now nothing is left.
        c.c.agente.expectMessage(ui::mtWarning, "Não há mais Saldo a ser Distribuído!!!", {mrOk}, mrOk);
        ui::user::press(d, "b_add_obj_custo_empenho");
        EXPECT_TRUE(c.c.agente.done());
        EXPECT_EQ(c.linhasGravadas(), 2);
    });
}

TEST(ItensCusto, AValueUpToTheBalanceInCentsPassesOneCentMoreIsRefused) {
    CenarioCusto c;
    c.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET VALOR_IPI = 5.25, VALOR_FRETE = 2");
    c.linha(1001, 8.74);
    // 100 + 5.25 + 2 - 8.74 = 98.51
    c.noItem(kItem, [&](Item& d, TF_Nota_Entrada_Detalhe_Novo&) {
        c.c.agente.expectForm(kDialogo, [&](ui::Form& l) {
            c.c.agente.expectMessage(ui::mtWarning, "Valor maior que saldo a ser Distribuído!!!", {mrOk}, mrOk);
                ui::user::type(l, "DBEdit3", data::FloatToStr(98.52));
            ui::user::press(l, "B_Grava");
            EXPECT_TRUE(c.c.agente.done());
            EXPECT_TRUE(l.Visible());
            ui::user::type(l, "DBEdit3", data::FloatToStr(98.51));
            ui::user::press(l, "B_Grava");
        });
        ui::user::tab(d, "TabSheet2");
        ui::user::press(d, "b_add_obj_custo_empenho");
        EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.pending());
        EXPECT_DOUBLE_EQ(c.s().scalar("SELECT MAX(VALOR) FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA").asDouble(), 98.51);
    }, rateio(107.25, 102));
}

TEST(ItensCusto, ACostObjectOfAWrittenOffAssetIsRefusedEvenWithAnActiveAssetOnTheLine) {
    CenarioCusto c;
    // The category asks for the asset of each line; the assets are the fleet's, 12 written off with its
    // cost object 7; the unified chart frees the cost objects of account 500 among the user's.
    c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET INFORMAR_EQUIPAMENTO_ITEM = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    c.fx.config({{"PLANO_CONTAS_UNIFICADO", 1}});
    c.objetosDoUsuario({7, 8});
    c.fx.row("KORVA_FIS.BEM", {{"ID_BEM", 1}, {"CODIGO_BEM", "11"}, {"CODIGO_EMPRESA", 1}, {"CODIGO_OBJETO_CUSTO", 8}});
    c.fx.row("KORVA_FIS.BEM", {{"ID_BEM", 2}, {"CODIGO_BEM", "12"}, {"CODIGO_EMPRESA", 1}, {"CODIGO_OBJETO_CUSTO", 7},
                               {"DATA_BAIXA", db::Value::dateTime(c.s().now() - 30)}});
    for (int b : {1, 2}) c.fx.row("KORVA_FRO.EQUIPAMENTO", {{"ID_EQUIPAMENTO", b}, {"ID_BEM", b}, {"ATIVO_INATIVO", "A"}});
    c.noItem(kItem, [&](Item& d, TF_Nota_Entrada_Detalhe_Novo&) {
        c.c.agente.expectForm(kDialogo, [&](ui::Form& l) {
            teste_digitacao::digita(l, "DBEdit3", "10");
            teste_digitacao::digita(l, "DBEdit2", "500");
            // No asset.
            c.c.agente.expectMessage(ui::mtWarning, "É obrigatório a escolha um patrimônio.!", {mrOk}, mrOk);
            ui::user::press(l, "B_Grava");
            EXPECT_TRUE(c.c.agente.done());
            // The written-off asset (its cost object comes with it).
            EXPECT_TRUE(teste_digitacao::digita(l, "DBEdit4", "12"));
            EXPECT_DOUBLE_EQ(linhas(d).FieldByName("CODIGO_OBJETO_CUSTO").AsFloat(), 7);
            c.c.agente.expectMessage(ui::mtError, "OPERAÇÃO NÃO PERMITIDA! O Bem informado já foi baixado. Por favor verifique.",
                                     {mrOk}, mrOk);
            ui::user::press(l, "B_Grava");
            EXPECT_TRUE(c.c.agente.done());
            // An active asset with the written-off asset's cost object.
            EXPECT_TRUE(teste_digitacao::digita(l, "DBEdit4", "11"));
            EXPECT_TRUE(teste_digitacao::digita(l, "DBEdit1", "7"));
            c.c.agente.expectMessage(ui::mtError,
                                     "OPERAÇÃO NÃO PERMITIDA! O Objeto de Custo informado está vinculado a um Bem que já foi "
                                     "baixado. Por favor verifique.",
                                     {mrOk}, mrOk);
            ui::user::press(l, "B_Grava");
            EXPECT_TRUE(c.c.agente.done());
            // The active asset with another cost object passes.
            EXPECT_TRUE(teste_digitacao::digita(l, "DBEdit1", "8"));
            ui::user::press(l, "B_Grava");
        });
        ui::user::tab(d, "TabSheet2");
        ui::user::press(d, "b_add_obj_custo_empenho");
        EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.pending());
    }, rateio(10, 100));
    // Its id is kept on the line.
    EXPECT_DOUBLE_EQ(c.s().scalar("SELECT ID_BEM FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA").asDouble(), 1);
}

// Under the unified chart the line takes only the accounts of the rule and, on an invoice with related
// invoices, only their cost accounts. The dialog checks the account as it is typed: the save's own
// check of the same rule comes after it, so the clerk meets the exit's refusal.
TEST(ItensCusto, UnifiedChartAcceptsOnlyAccountsOfTheRuleAndWithReferencedInvoicesTheirCostAccounts) {
    CenarioCusto c;
    c.fx.config({{"PLANO_CONTAS_UNIFICADO", 1}});
    const std::string recusada =
        "Esta conta contábil pode não estar cadastrada, pode não estar ativa ou não estar marcada como visível para o módulo "
        "financeiro! Verifique o cadastro de Conta Contábil!";
    const auto linha = [&](std::initializer_list<std::pair<const char*, bool>> contas) {
        c.noItem(kItem, [&](Item& d, TF_Nota_Entrada_Detalhe_Novo&) {
            c.c.agente.expectForm(kDialogo, [&](ui::Form& l) {
                teste_digitacao::digita(l, "DBEdit3", "10");
                for (const auto& [conta, passa] : contas) {
                    if (!passa) c.c.agente.expectMessage(ui::mtWarning, recusada, {mrOk}, mrOk);
                    EXPECT_EQ(teste_digitacao::digita(l, "DBEdit2", conta), passa) << conta;
                    EXPECT_TRUE(c.c.agente.done()) << conta;
                }
                ui::user::press(l, "B_Grava");
            });
            ui::user::tab(d, "TabSheet2");
            ui::user::press(d, "b_add_obj_custo_empenho");
            EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.pending());
        }, rateio(c.s().scalar("SELECT NVL(SUM(VALOR), 0) FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA").asDouble() + 10, 100));
    };
    linha({{"600", false}, {"500", true}});
    EXPECT_EQ(c.linhasGravadas(), 1);
    // With related invoices (referenced kind 1) only the related invoices' cost accounts pass.
    c.fx.row("KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS",
             {{"ID_NOTA_ENTRADA_DOCUMENTOS", 1}, {"SEQUENCIAL_NOTA_ENTRADA", 1}, {"NOTA_ENTRADA_RELACIONADA", 77}});
    c.s().execute("DELETE FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA");
    c.noItem(kItem, [&](Item& d, TF_Nota_Entrada_Detalhe_Novo&) {
        c.c.agente.expectForm(kDialogo, [&](ui::Form& l) {
            c.c.agente.expectMessage(ui::mtWarning, recusada, {mrOk}, mrOk);
            EXPECT_FALSE(teste_digitacao::digita(l, "DBEdit2", "500"));
            EXPECT_TRUE(c.c.agente.done());
            c.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, ui::mrCancel},
                                     mrNo);
            ui::user::press(l, "B_Sair");
        });
        ui::user::tab(d, "TabSheet2");
        ui::user::press(d, "b_add_obj_custo_empenho");
        EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.pending());
    }, rateio(0, 100));
    c.fx.row("KORVA_MAT.NOTA_ENTRADA_CUSTO", {{"ID_NOTA_ENTRADA_CUSTO", 1}, {"SEQUENCIAL_NOTA_ENTRADA", 77}, {"CODIGO_CONTA_CONTABIL", 50}});
    linha({{"500", true}});
    EXPECT_EQ(c.linhasGravadas(), 1);
}

// Under the unified chart the account typed decides the cost object: one linked cost object fills and
// locks it, no ledger account (so no cost centre) clears and locks it, several free the choice among them.
TEST(ItensCusto, AnAccountWithOneLinkedCostObjectFillsAndLocksItWithoutCostCentreClearsAndLocks) {
    CenarioCusto c;
    c.fx.config({{"PLANO_CONTAS_UNIFICADO", 1}});
    c.objetosDoUsuario({7, 8});
    c.fx.row("KORVA_FIS.CONTA_CONTABIL", {{"CODIGO_CONTA_CONTABIL", 60}, {"CODIGO_EMPRESA", 1}, {"CONTA", 600},
                                          {"DESCRICAO", "SEM CENTRO"}, {"POSSUI_CENTRO_CUSTO", 0}, {"CODIGO_GRUPO_EMPENHO", 1}});
    c.fx.row("KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO", {{"CODIGO_CONTA_CONTABIL", 50}, {"CODIGO_OBJETO_CUSTO", 7}});
    c.noItem(kItem, [&](Item& d, TF_Nota_Entrada_Detalhe_Novo&) {
        c.c.agente.expectForm(kDialogo, [&](ui::Form& f) {
            auto& l = static_cast<Dialogo&>(f);
            teste_digitacao::digita(l, "DBEdit3", "10");
            EXPECT_TRUE(teste_digitacao::digita(l, "DBEdit1", "8"));
            EXPECT_TRUE(teste_digitacao::digita(l, "DBEdit2", "500"));
            EXPECT_DOUBLE_EQ(linhas(d).FieldByName("CODIGO_OBJETO_CUSTO").AsFloat(), 7);
            EXPECT_EQ(linhas(d).FieldByName("DESCRICAO_OBJETO_CUSTO").AsString(), "OBJETO 7");
            EXPECT_FALSE(l.b_objeto_custo->Enabled());
            EXPECT_TRUE(l.DBEdit1->ReadOnly);
            // An account without a cost centre clears and locks.
            EXPECT_TRUE(teste_digitacao::digita(l, "DBEdit2", "600"));
            EXPECT_TRUE(linhas(d).FieldByName("CODIGO_OBJETO_CUSTO").IsNull());
            EXPECT_FALSE(l.b_objeto_custo->Enabled());
            // A cost centre with several objects frees the choice, and the object typed then keeps to them.
            c.fx.row("KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO", {{"CODIGO_CONTA_CONTABIL", 50}, {"CODIGO_OBJETO_CUSTO", 8}});
            EXPECT_TRUE(teste_digitacao::digita(l, "DBEdit2", "500"));
            EXPECT_TRUE(l.b_objeto_custo->Enabled());
            EXPECT_FALSE(l.DBEdit1->ReadOnly);
            c.fx.row("KORVA_GER.OBJETO_CUSTO", {{"CODIGO_OBJETO_CUSTO", 9}, {"DESCRICAO", "OBJETO 9"}, {"ATIVO", 1}});
            c.fx.row("KORVA_GER.OBJETO_CUSTO_FUNCIONARIO", {{"CODIGO_FUNCIONARIO", 1}, {"CODIGO_OBJETO_CUSTO", 9}});
            c.c.agente.expectMessage(ui::mtWarning, "Objeto Custo não cadastrado ou não permitido para o usuário ou não está Ativo!",
                                     {mrOk}, mrOk);
            EXPECT_FALSE(teste_digitacao::digita(l, "DBEdit1", "9"));
            EXPECT_TRUE(c.c.agente.done());
            EXPECT_TRUE(teste_digitacao::digita(l, "DBEdit1", "8"));
            ui::user::press(l, "B_Grava");
        });
        ui::user::tab(d, "TabSheet2");
        ui::user::press(d, "b_add_obj_custo_empenho");
        EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.pending());
    }, rateio(10, 100));
    EXPECT_DOUBLE_EQ(c.s().scalar("SELECT CODIGO_OBJETO_CUSTO FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA").asDouble(), 8);
}

TEST(ItensCusto, DialogRefusesAnAssetOfAnUnrelatedCompanyAndAFleetOrderWithoutAsset) {
    CenarioCusto c;
    c.fx.row("KORVA_FIS.BEM", {{"ID_BEM", 1}, {"CODIGO_BEM", "31"}, {"CODIGO_EMPRESA", 9}});
    c.fx.row("KORVA_FRO.EQUIPAMENTO", {{"ID_EQUIPAMENTO", 1}, {"ID_BEM", 1}, {"ATIVO_INATIVO", "A"}});
    // A category that asks for the asset of each line and a fleet order for direct application.
    c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET INFORMAR_EQUIPAMENTO_ITEM = 1,"
                  " EXIGE_OS_MNT_APLICACAO_DIRETA = 1, TIPO_OS_APLICACAO_DIRETA = 'F' WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    // The account is the user's, so that the dialog takes it.
    c.objetosDoUsuario({8}, {500});
    c.noItem(kItem, [&](Item& d, TF_Nota_Entrada_Detalhe_Novo&) {
        c.c.agente.expectForm(kDialogo, [&](ui::Form& l) {
            teste_digitacao::digita(l, "DBEdit3", "10");
            EXPECT_TRUE(teste_digitacao::digita(l, "DBEdit2", "500"));
            c.c.agente.expectMessage(ui::mtError, "ATENÇÃO: O Bem não foi localizado !", {mrOk}, mrOk);
            EXPECT_FALSE(teste_digitacao::digita(l, "DBEdit4", "31"));
            EXPECT_TRUE(c.c.agente.done());
            // A branch of the invoice's company is related: the asset is found and brings its cost object.
            c.fx.row("KORVA_FIS.FILIAL", {{"CODIGO_EMPRESA", 1}, {"CODIGO_EMPRESA_FILIAL", 9}});
            c.s().execute("UPDATE KORVA_FIS.BEM SET DESCRICAO = 'CAMINHAO', CODIGO_OBJETO_CUSTO = 8 WHERE ID_BEM = 1");
            EXPECT_TRUE(teste_digitacao::digita(l, "DBEdit4", "31"));
            EXPECT_EQ(linhas(d).FieldByName("DESCRICAO_BEM").AsString(), "CAMINHAO");
            EXPECT_DOUBLE_EQ(linhas(d).FieldByName("CODIGO_OBJETO_CUSTO").AsFloat(), 8);
            EXPECT_EQ(linhas(d).FieldByName("DESCRICAO_OBJETO_CUSTO").AsString(), "OBJETO 8");
            // A fleet order needs an asset first.
            teste_digitacao::digita(l, "DBEdit4", "");
            c.c.agente.expectMessage(ui::mtWarning, "É Necessário Infromar o Bem!", {mrOk}, mrOk);
            ui::user::press(l, "b_OrdemServicoFrotas");
            EXPECT_TRUE(c.c.agente.done());
            c.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, ui::mrCancel},
                                     mrNo);
            ui::user::press(l, "B_Sair");
        });
        ui::user::tab(d, "TabSheet2");
        ui::user::press(d, "b_add_obj_custo_empenho");
        EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.pending());
    }, rateio(0, 100));
    EXPECT_EQ(c.linhasGravadas(), 0);
}

TEST(ItensCusto, ALineFromATripExpenseOpensLockedAndItsDeleteMakesTheExpenseListedAgain) {
    CenarioCusto c;
    c.linha(1001, 25, {{"CODIGO_OBJETO_CUSTO", 7}});
    c.fx.row("KORVA_FIS.CTE_VIAGEM_DESPESA", {{"ID_CTE_VIAGEM_DESPESA", 70}, {"ID_CTE_VIAGEM", 3}, {"CODIGO_FORNECEDOR", 102},
                                              {"CODIGO_CONTA_CONTABIL", 50}, {"DESPESA_VALOR", 25},
                                              {"ID_OBJETO_CUSTO_ITEM_ENTRADA", 1001}});
    c.noItem(kItem, [&](Item& d, TF_Nota_Entrada_Detalhe_Novo&) {
        c.c.agente.expectForm(kDialogo, [&](ui::Form& f) {
            auto& l = static_cast<Dialogo&>(f);
            for (ui::DBEdit* e : {l.DBEdit2, l.DBEdit1, l.DBEdit3, l.DBEdit4, l.edtQuantidadeComb, l.edtKMAtual}) {
                EXPECT_FALSE(e->Enabled()) << e->Name();
                EXPECT_TRUE(e->Font_.bold);
                EXPECT_EQ(e->Font_.color, ui::clNavy);
            }
            EXPECT_FALSE(l.b_empenho->Enabled());
            ui::user::press(l, "B_Sair");
        });
        ui::user::tab(d, "TabSheet2");
        ui::user::press(d, "b_modify_obj_custo_empenho");
        EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.pending());
        c.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {mrYes, mrNo}, mrYes);
        ui::user::press(d, "b_exc_obj_custo_empenho");
        EXPECT_TRUE(c.c.agente.done());
        EXPECT_EQ(c.linhasGravadas(), 0);
        EXPECT_TRUE(c.s().scalar("SELECT ID_OBJETO_CUSTO_ITEM_ENTRADA FROM KORVA_FIS.CTE_VIAGEM_DESPESA").isNull());
        EXPECT_TRUE(d.DBEdit1->Enabled());
    }, rateio(0, 100));
}

TEST(ItensCusto, TheApportionmentAsksByTheTableAndShowsTheLinesTheRoutineWrote) {
    CenarioCusto c;
    c.fx.config({{"PLANO_CONTAS_UNIFICADO", 1}});
    c.fx.row("KORVA_GER.TABELA_RATEIO", {{"ID_TABELA_RATEIO", 4}, {"DESCRICAO", "RATEIO ADM"}});
    c.fx.row("KORVA_GER.TABELA_RATEIO_ITEM", {{"ID_TABELA_RATEIO", 4}, {"CODIGO_EMPENHO", 500}, {"CODIGO_OBJETO_CUSTO", 7}, {"PERCENTUAL", 30}});
    c.fx.row("KORVA_GER.TABELA_RATEIO_ITEM", {{"ID_TABELA_RATEIO", 4}, {"CODIGO_EMPENHO", 500}, {"CODIGO_OBJETO_CUSTO", 8}, {"PERCENTUAL", 70}});
    c.noItem(kItem, [&](Item& d, TF_Nota_Entrada_Detalhe_Novo&) {
        ui::user::tab(d, "TabSheet2");
        EXPECT_TRUE(d.Panel5->Visible());
        teste_digitacao::digita(d, "Edit2", "4");
        EXPECT_EQ(d.Label29->Caption(), "RATEIO ADM");
        c.c.agente.expectMessage(ui::mtConfirmation, "Deseja incluir a Distribuição Financeira com base na Tabela RATEIO ADM?",
                                 {mrYes, mrNo}, mrNo);
        ui::user::press(d, "SpeedButton2");
        EXPECT_EQ(c.linhasGravadas(), 0);
        c.c.agente.expectMessage(ui::mtConfirmation, "Deseja incluir a Distribuição Financeira com base na Tabela RATEIO ADM?",
                                 {mrYes, mrNo}, mrYes);
        ui::user::press(d, "SpeedButton2");
        EXPECT_TRUE(c.c.agente.done());
        EXPECT_EQ(linhas(d).RecordCount(), 2);
        EXPECT_EQ(c.s().scalar("SELECT SUM(VALOR) FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA").asDouble(), 100);
        EXPECT_FALSE(c.s().inTransaction());
    });
}

// The confirmed block of the database routines, outside any screen: it joins the transaction it finds
// and commits one of its own.
TEST(ItensCusto, ABlockEndingInCommitJoinsTheCallersTransaction) {
    CenarioCusto c;
    c.s().startTransaction();
    invoices::motor::ExecutaBlocoConfirmado(c.s(), "DELETE FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = :I;",
                                            {{"I", kItem}});
    EXPECT_TRUE(c.s().inTransaction());
    c.s().rollback();
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asDouble(), 1);
    // Alone it commits.
    invoices::motor::ExecutaBlocoConfirmado(c.s(), "DELETE FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = :I;",
                                            {{"I", kItem}});
    EXPECT_FALSE(c.s().inTransaction());
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asDouble(), 0);
}

TEST(ItensCusto, TheAccountModesOfTheLine) {
    CenarioCusto c;
    c.s().execute("UPDATE KORVA_MAT.MATERIAL SET CODIGO_FAMILIA = 1, CODIGO_GRUPO = 2 WHERE CODIGO_MATERIAL = 1");
    c.fx.row("KORVA_MAT.GRUPO", {{"CODIGO_FAMILIA", 1}, {"CODIGO_GRUPO", 2}, {"CODIGO_EMPENHO", 500},
                                 {"PERMITE_TODAS_CONTAS_CONSUMO", 0}});
    c.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET APLICACAO_DIRETA = 1");
    const std::string direta =
        "Esta conta contábil pode não estar cadastrada, pode não estar ativa ou pode não estar no grupo famila deste material! "
        "Verifique o cadastro de Conta Contábil!";
    const std::string empenho =
        "Este empenho pode não estar cadastrado ou então não permitido para o usuário, pode não estar ativo ou não ser um "
        "empenho financeiro! Verifique no cadastro de empenho!";
    c.noItem(kItem, [&](Item& d, TF_Nota_Entrada_Detalhe_Novo&) {
        // Direct application: the group's own account only, until the group allows every consumption account.
        c.c.agente.expectForm(kDialogo, [&](ui::Form& f) {
            auto& l = static_cast<Dialogo&>(f);
            ASSERT_EQ(l.Modo(), shell::ModoConta::AplicacaoDireta);
            c.c.agente.expectMessage(ui::mtWarning, direta, {mrOk}, mrOk);
            EXPECT_FALSE(teste_digitacao::digita(l, "DBEdit2", "600"));
            EXPECT_TRUE(c.c.agente.done());
            EXPECT_TRUE(teste_digitacao::digita(l, "DBEdit2", "500"));
            EXPECT_EQ(linhas(d).FieldByName("DESCRICAO_EMPENHO").AsString(), "CONTA 500");
            c.s().execute("UPDATE KORVA_MAT.GRUPO SET PERMITE_TODAS_CONTAS_CONSUMO = 1");
            EXPECT_TRUE(teste_digitacao::digita(l, "DBEdit2", "600"));
            EXPECT_EQ(linhas(d).FieldByName("DESCRICAO_EMPENHO").AsString(), "CONTA 600");
            c.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, ui::mrCancel},
                                     mrNo);
            ui::user::press(l, "B_Sair");
        });
        ui::user::tab(d, "TabSheet2");
        ui::user::press(d, "b_add_obj_custo_empenho");
        EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.pending());
        // The box of an item of direct application is locked.
        EXPECT_FALSE(d.DBCheckBoxAplicacaoDireta->Enabled());
    }, rateio(0, 100));
    // Commitments, on an item stored without direct application: an account linked for the company to a
    // cost object of the user.
    c.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET APLICACAO_DIRETA = 0");
    c.noItem(kItem, [&](Item& d, TF_Nota_Entrada_Detalhe_Novo&) {
        c.c.agente.expectForm(kDialogo, [&](ui::Form& f) {
            auto& l = static_cast<Dialogo&>(f);
            ASSERT_EQ(l.Modo(), shell::ModoConta::Empenho);
            c.c.agente.expectMessage(ui::mtWarning, empenho, {mrOk}, mrOk);
            EXPECT_FALSE(teste_digitacao::digita(l, "DBEdit2", "500"));
            EXPECT_TRUE(c.c.agente.done());
            c.objetosDoUsuario({7}, {500});
            EXPECT_TRUE(teste_digitacao::digita(l, "DBEdit2", "500"));
            EXPECT_EQ(linhas(d).FieldByName("DESCRICAO_EMPENHO").AsString(), "CONTA 500");
            c.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, ui::mrCancel},
                                     mrNo);
            ui::user::press(l, "B_Sair");
        });
        ui::user::tab(d, "TabSheet2");
        ui::user::press(d, "b_add_obj_custo_empenho");
        EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.pending());
    }, rateio(0, 100));
    // Every mode's look-up runs on the database with its word search (the statement text alone, no screen).
    for (auto modo : {shell::ModoConta::AplicacaoDireta, shell::ModoConta::PlanoUnificado, shell::ModoConta::Empenho})
        for (int referenciada : {0, 1, 2}) {
            shell::OpcoesConta o;
            o.modo = modo;
            o.pesquisa = true;
            o.referenciada = referenciada;
            const std::string sql = shell::SqlContas(o);
            db::Params p = {{"wordsearch", db::Value("%")}, {"CODIGO_EMPRESA", db::Value(1.0)}};
            if (sql.find(":SEQUENCIAL_NOTA_ENTRADA") != std::string::npos) p.push_back({"SEQUENCIAL_NOTA_ENTRADA", db::Value(1.0)});
            if (sql.find(":CODIGO_MATERIAL") != std::string::npos) p.push_back({"CODIGO_MATERIAL", db::Value(1.0)});
            if (sql.find(":CODIGO_EMPRESA") == std::string::npos) p.erase(p.begin() + 1);
            EXPECT_NO_THROW(c.s().query(sql, p)) << sql;
        }
}

// The form's public operation for its callers outside the module (no control of its own runs it): it
// saves the item in place without the header's full item checks, gives the header its item check back
// also when the save fails, and rebuilds the distribution.
TEST(ItensCusto, TheInPlaceSaveGivesTheHandlerBackAlsoWhenItFailsAndTheDistributionIsRebuilt) {
    CenarioCusto c;
    servico(c);
    // An item without its CFOP: the header's full check would refuse it.
    c.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET CODIGO_NATUREZA_OPERACAO = NULL");
    c.linha(1001, 10);
    c.linha(1002, 30);
    c.noItem(kItem, [&](Item& d, TF_Nota_Entrada_Detalhe_Novo& f) {
        data::Query& itens = f.Q_Item_Entrada();
        d.AtualizarDistribuicaoFinanceira();
        EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.failures());  // no refusal of the full check
        EXPECT_TRUE(itens.BeforePost);
        EXPECT_EQ(itens.State(), data::DataSetState::Edit);
        EXPECT_EQ(c.s().scalar("SELECT SUM(VALOR) FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA").asDouble(), 100);
        EXPECT_EQ(linhas(d).RecordCount(), 2);
        EXPECT_FALSE(c.s().inTransaction());
        // A save that fails: the handler is back and the item in editing again.
        c.falhaEm("falha_item", "BEFORE UPDATE ON \"KORVA_MAT.ITEM_ENTRADA\"");
        teste_digitacao::escreve(d, "DBMemo1", "OUTRA");
        EXPECT_ANY_THROW(d.AtualizarDistribuicaoFinanceira());
        EXPECT_TRUE(itens.BeforePost);
        EXPECT_EQ(itens.State(), data::DataSetState::Edit);
        c.s().execute("DROP TRIGGER falha_item");
    });
}

// The fuel columns show for a fuel material of a category that asks for the equipment: on the item the
// form opens, and on a new item once its fuel material is typed in, the cost tab already up.
TEST(ItensCusto, FuelAndServiceOrderColumnsFollowTheCategoryAndTheInvoice) {
    for (int informa : {0, 1})
        for (bool novo : {false, true}) {
            SCOPED_TRACE(testing::Message() << "informa " << informa << (novo ? ", novo" : ", gravado"));
            CenarioCusto c;
            c.fx.row("KORVA_FRO.PARAMETRO_EMPRESA",
                     {{"CODIGO_EMPRESA", 1}, {"CODIGO_GRUPO_COMBUSTIVEL", 2}, {"CODIGO_FAMILIA_COMBUSTIVEL", 1}});
            c.s().execute("UPDATE KORVA_MAT.MATERIAL SET CODIGO_FAMILIA = 1, CODIGO_GRUPO = 2 WHERE CODIGO_MATERIAL = 1");
            c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET INFORMAR_EQUIPAMENTO_ITEM = :I WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1",
                          {{"I", informa}});
            const auto confere = [&](Item& d) {
                const auto& col = d.cxGridDistribuicaoDBTableView1->Columns;
                EXPECT_EQ(col[6].Visible, informa == 1);
                EXPECT_EQ(col[7].Visible, informa == 1);
                EXPECT_FALSE(col[8].Visible);
            };
            if (!novo) {
                c.noItem(kItem, [&](Item& d, TF_Nota_Entrada_Detalhe_Novo&) { confere(d); }, rateio(0, 100));
                continue;
            }
            c.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
                c.c.agente.expectForm(kFormItem, [&](ui::Form& f2) {
                    auto& d = static_cast<Item&>(f2);
                    ASSERT_TRUE(d.TabSheet2->Showing());
                    EXPECT_FALSE(d.cxGridDistribuicaoDBTableView1->Columns[6].Visible);
                    ui::user::type(d, "DBEdit1", "1");
                    ui::user::key(d, "Tab");
                    EXPECT_EQ(f.Q_Item_Entrada().FieldByName("CODIGO_MATERIAL").AsFloat(), 1);
                    EXPECT_TRUE(c.c.erros.empty()) << c.c.erros.front();
                    confere(d);
                    c.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                             {mrYes, mrNo, ui::mrCancel}, mrNo);
                    ui::user::press(d, "B_Sair");
                });
                ui::user::tab(f, "TabSheetItens");
                ui::user::press(f, "b_add_item");
                EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.pending())
                                               << testing::PrintToString(c.c.agente.failures());
            });
        }
}

TEST(ItensCusto, TheTripExpenseButtonSavesTheItemAndRereadsTheLines) {
    CenarioCusto c;
    servico(c);
    c.fx.row("KORVA_FIS.CTE_VIAGEM_DESPESA", {{"ID_CTE_VIAGEM_DESPESA", 70}, {"ID_CTE_VIAGEM", 3}, {"CODIGO_FORNECEDOR", 102},
                                              {"CODIGO_CONTA_CONTABIL", 50}, {"DESPESA_VALOR", 25}});
    c.s().execute("UPDATE KORVA_GER.EMPENHO SET CODIGO_CONTA_CONTABIL = 50 WHERE CODIGO_EMPENHO = 500");
    c.noItem(kItem, [&](Item& d, TF_Nota_Entrada_Detalhe_Novo&) {
        // A note typed on the item first: the button saves the item before the list.
        teste_digitacao::escreve(d, "DBMemo1", "VIAGEM 3");
        c.c.agente.expectForm(kDespesas, [&](ui::Form& f) {
            auto& l = static_cast<invoices::TF_Nota_Entrada_Detalhe_Item_Despesa_Novo&>(f);
            ASSERT_EQ(l.Q_ViagemDespesa.RecordCount(), 1);
            ui::user::press(l, "btnMarcarTodosImportar");
            ui::user::press(l, "btnGravar");
        });
        ui::user::tab(d, "TabSheet2");
        ui::user::press(d, "btnDespesa");
        EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.pending());
        EXPECT_EQ(c.s().scalar("SELECT DETALHES FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 901").asString(),
                  "VIAGEM 3");
        ASSERT_EQ(linhas(d).RecordCount(), 1);
        EXPECT_DOUBLE_EQ(linhas(d).FieldByName("VALOR").AsFloat(), 25);
        EXPECT_DOUBLE_EQ(linhas(d).FieldByName("CODIGO_EMPENHO").AsFloat(), 500);
        EXPECT_FALSE(d.Q_Viagem_Despesa.IsEmpty());
    }, rateio(25, 100));
}

// The goods reception put the material of this invoice into stock room 1: an item of it in stock room 6
// saves, but no cost line is added to it.
TEST(ItensCusto, AStockRoomUnlikeTheGoodsReceptionsSavesButRefusesTheCostLine) {
    CenarioCusto c;
    servico(c);
    // The category moves stock.
    c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    c.s().execute("INSERT INTO KORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (6, 'LATERAL', NULL)");
    c.fx.row("KORVA_VEN.ITEM_RECEPCAO_PRODUTO", {{"ID_ITEM_RECEPCAO_PRODUTO", 1}, {"ID_RECEPCAO_PRODUTO", 1}, {"CODIGO_ALMOXARIFADO", 1}});
    c.item(902, {{"VALOR_TOTAL", 50}, {"VALOR_MERCADORIA", 50}, {"VALOR_UNITARIO", 50}, {"VALOR_UNITARIO_ITEM", 50},
                 {"BASE_CALCULO_ICMS", 50}, {"VALOR_ICMS_NFE", 6}, {"CODIGO_ALMOXARIFADO", 6}});
    const auto nota = c.s().query("SELECT NOTA_ENTRADA, SERIE, DATA_EMISSAO FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    const std::string divergente =
        "O Almoxarifado: 6 - LATERAL está Divergente do Almoxarifado 1 - CENTRAL Informado nos Itens da Nota: " +
        nota.rows[0][0].asString() + " Série: " + nota.rows[0][1].asString() + " Emitida Dia: " +
        data::FormatDateTime("dd/mm/yyyy", data::DateTime{nota.rows[0][2].asDouble()}) + " Por Favor, Verifique o Almoxarifado!";
    c.noItem(902, [&](Item& d, TF_Nota_Entrada_Detalhe_Novo&) {
        c.c.agente.expectMessage(ui::mtError, divergente, {mrOk}, mrOk);
        ui::user::tab(d, "TabSheet2");
        ui::user::press(d, "b_add_obj_custo_empenho");
        EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.pending());
        EXPECT_EQ(c.linhasGravadas(), 0);
        teste_digitacao::escreve(d, "DBMemo1", "ENTREGA PARCIAL");
        c.c.agente.expectMessage(ui::mtWarning, rateio(0, 50), {mrOk}, mrOk);
        ui::user::press(d, "B_Grava");
        EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.pending());
    });
    EXPECT_EQ(c.s().scalar("SELECT CODIGO_ALMOXARIFADO || ' ' || DETALHES FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 902")
                  .asString(),
              "6 ENTREGA PARCIAL");
}

// The grid's context menu: add, modify and delete do nothing while their buttons are disabled, the trip
// expenses open all the same.
TEST(ItensCusto, TheGridsMenuRunsTheButtonsHandlers) {
    CenarioCusto c;
    c.linha(1001, 60);
    c.noItem(kItem, [&](Item& f, TF_Nota_Entrada_Detalhe_Novo&) {
        ASSERT_EQ(f.cxGridDistribuicaoDBTableView1->PopupMenu, f.PopupMenu2);
        c.c.agente.expectForm(kDialogo, [&](ui::Form& l) { ui::user::press(l, "B_Grava"); });
        ui::user::tab(f, "TabSheet2");
        ui::user::popup(f, "cxGridDistribuicaoDBTableView1");
        ui::user::press(f, "Adiciona1");
        EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.pending());
        EXPECT_EQ(c.linhasGravadas(), 2);
        bool despesas = false;
        c.c.agente.expectForm(kDespesas, [&](ui::Form& d) {
            despesas = true;
            d.Close();
        });
        ui::user::popup(f, "cxGridDistribuicaoDBTableView1");
        ui::user::press(f, "Despesa1");
        EXPECT_TRUE(despesas);
        EXPECT_TRUE(c.c.agente.done());
        // No screen disables these buttons and leaves their grid open (a closed invoice locks both), so their
        // entries' own checks are pressed directly.
        for (ui::SpeedButton* b : {f.b_add_obj_custo_empenho, f.b_modify_obj_custo_empenho, f.b_exc_obj_custo_empenho,
                                   f.btnDespesa})
            b->SetEnabled(false);
        f.Adiciona1->Click();
        f.Modifica1->Click();
        f.Exclui1->Click();
        EXPECT_TRUE(c.c.agente.done());
        EXPECT_EQ(c.linhasGravadas(), 2);
    });
}

// A closed invoice's item locks the distribution grid: its menu is out of the clerk's reach.
TEST(ItensCusto, AClosedInvoicesItemKeepsTheGridsMenuOutOfReach) {
    CenarioCusto c;
    c.linha(1001, 60);
    c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'F' WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    bool aberto = false;
    c.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::tab(f, "TabSheetItens");
        EXPECT_THROW(ui::user::pick(f, "grdItens", 1), ui::AgentFailure);
        // "Modifica" opens the first item, as it stands.
        c.c.agente.expectForm(kFormItem, [&](ui::Form& d) {
            aberto = true;
            auto& i = static_cast<Item&>(d);
            EXPECT_THROW(ui::user::popup(i, "cxGridDistribuicaoDBTableView1"), ui::AgentFailure);
            EXPECT_FALSE(ui::user::reachable(i.Adiciona1));
            EXPECT_THROW(ui::user::press(i, "b_add_obj_custo_empenho"), ui::AgentFailure);
            c.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, ui::mrCancel},
                                     mrNo);
            c.c.agente.expectMessage(ui::mtWarning, rateio(60, 100), {mrOk}, mrOk);
            d.Close();
        });
        ui::user::press(f, "b_modifica_item");
    });
    EXPECT_TRUE(aberto);
    EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.pending()) << testing::PrintToString(c.c.agente.failures());
    EXPECT_EQ(c.linhasGravadas(), 1);
}
