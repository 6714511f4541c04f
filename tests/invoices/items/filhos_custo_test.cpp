// The item's financial distribution: the balance still to distribute, the checks of a posted cost
// line, the cost-line dialog's account rule and locks, the apportionment table and the trip expenses.
#include <gtest/gtest.h>

#include "CenarioItem.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Despesa_Novo.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.h"
#include "invoices/items/engine/FilhosItem.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "shell/RegrasContaContabil.h"

using namespace itens_teste;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;

namespace {

const char* const kDialogo = "TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo";

// An invoice item of value 100 (goods 100) with cost objects by item, and the accounts the tests use:
// 500 a financial account of group type "D" with a leaf ledger account 50 of company 1 carrying the
// same group, 600 one without a ledger account.
struct CenarioCusto : CenarioItem {
    CenarioCusto() {
        fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
        s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 1");
        fixture.row("KORVA_GER.GRUPO_EMPENHO", {{"CODIGO_GRUPO_EMPENHO", 1}, {"DESCRICAO", "DESPESAS"}, {"TIPO", "D"}});
        for (int e : {500, 600})
            fixture.row("KORVA_GER.EMPENHO", {{"CODIGO_EMPENHO", e}, {"DESCRICAO", "CONTA " + std::to_string(e)}, {"ATIVO", 1},
                                              {"TIPO_EMPENHO_FINANCEIRO", 1}, {"CODIGO_GRUPO_EMPENHO", 1}});
        fixture.row("KORVA_FIS.CONTA_CONTABIL", {{"CODIGO_CONTA_CONTABIL", 50}, {"CODIGO_EMPRESA", 1}, {"CONTA", 500},
                                                 {"DESCRICAO", "DESPESAS GERAIS"}, {"POSSUI_CENTRO_CUSTO", 1},
                                                 {"CODIGO_GRUPO_EMPENHO", 1}});
        for (int o : {7, 8}) fixture.row("KORVA_GER.OBJETO_CUSTO", {{"CODIGO_OBJETO_CUSTO", o}, {"DESCRICAO", "OBJETO " + std::to_string(o)}, {"ATIVO", 1}});
        chave = itemGravado({{"VALOR_TOTAL", 100}, {"VALOR_MERCADORIA", 100}, {"QUANTIDADE_UND", 1}, {"QUANTIDADE_CONVERSAO", 1},
                             {"VALOR_UNITARIO_ITEM", 100}});
    }
    void linha(double id, double valor, const db::Params& mais = {}) {
        db::Params p = {{"ID_OBJETO_CUSTO_ITEM_ENTRADA", id}, {"SEQUENCIAL_NOTA_ENTRADA", 1}, {"CODIGO_MATERIAL", 100},
                        {"CODIGO_ALMOXARIFADO", 5}, {"CODIGO_EMPENHO", 500}, {"VALOR", valor}};
        p.insert(p.end(), mais.begin(), mais.end());
        fixture.row("KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA", p);
    }
    invoices::TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo& dialogo() { return *form->ObjetoCustoDetalhe; }
    data::Query& linhas() { return form->Q_Objeto_Custo_Empenho; }
    // A new line of the value on the open item, posted straight on the form's cost lines.
    void novaLinha(double valor, const db::Params& campos = {}) {
        linhas().Close();
        linhas().Open();
        linhas().Append();
        linhas().FieldByName("VALOR").SetAsFloat(valor);
        for (const auto& c : campos) {
            data::Field& f = linhas().FieldByName(c.name);
            if (c.value.isNull()) f.Clear();
            else if (c.value.type() == db::ValueType::Text) f.SetAsString(c.value.asString());
            else f.SetAsFloat(c.value.asDouble());
        }
    }
    double linhasGravadas() { return s().scalar("SELECT COUNT(*) FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA").asDouble(); }
    double chave = 0;
};

}  // namespace

TEST(ItensCusto, BalanceTakesTheDiscountShareOnlyWhileNoItemCarriesADiscount) {
    CenarioCusto c;
    c.nota({{"DESCONTOS", 10}, {"TOTAL_PRODUTOS", 100}});
    // The balance as the item form opens.
    c.abreItem(c.chave);
    EXPECT_DOUBLE_EQ(c.form->Q_Total_Custo.FieldByName("A_DISTRIBUIR").AsFloat(), 90);
    EXPECT_DOUBLE_EQ(c.form->Q_Total_Custo.FieldByName("VALOR_DISTRIBUIDO").AsFloat(), 0);
    c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, ui::mrCancel}, mrNo);
    aperta(*c.form, "B_Sair");
    ASSERT_FALSE(c.form->Visible());
    EXPECT_TRUE(c.agente.done());
    // Another item of the invoice with a discount of its own: no share is taken off, as the item is
    // opened again.
    c.fixture.row("KORVA_MAT.ITEM_ENTRADA", {{"SEQUENCIAL_ITEM_ENTRADA", 900}, {"SEQUENCIAL_NOTA_ENTRADA", 1},
                                            {"CODIGO_MATERIAL", 200}, {"VALOR_DESCONTO_ITEM", 5}});
    c.linha(1001, 30);
    c.abreItem(c.chave);
    EXPECT_DOUBLE_EQ(c.form->Q_Total_Custo.FieldByName("A_DISTRIBUIR").AsFloat(), 70);
    EXPECT_DOUBLE_EQ(c.form->Q_Total_Custo.FieldByName("VALOR_DISTRIBUIDO").AsFloat(), 30);
}

TEST(ItensCusto, AddingOnAFullyDistributedItemIsRefusedAndANewLineStartsWithTheBalance) {
    CenarioCusto c;
    c.linha(1001, 60);
    c.abreItem(c.chave);
    // The dialog opens on a new line holding what is left.
    double valorInicial = -1;
    c.agente.expectForm(kDialogo, [&](ui::Form&) {
        valorInicial = c.linhas().FieldByName("VALOR").AsFloat();
        EXPECT_DOUBLE_EQ(c.linhas().FieldByName("CODIGO_MATERIAL").AsFloat(), 100);
        EXPECT_DOUBLE_EQ(c.linhas().FieldByName("CODIGO_ALMOXARIFADO").AsFloat(), 5);
        aperta(c.dialogo(), "B_Grava");
    });
    ui::user::tab(*c.form, "TabSheet2");
    aperta(*c.form, "b_add_obj_custo_empenho");
    EXPECT_TRUE(c.agente.done());
    EXPECT_DOUBLE_EQ(valorInicial, 40);
    EXPECT_EQ(c.linhasGravadas(), 2);
    EXPECT_EQ(c.cabecalho.antesDeGravar, 1);  // the item was saved in place first
    EXPECT_EQ(c.cabecalho.itens.State(), data::DataSetState::Edit);
    EXPECT_FALSE(c.form->DBEdit1->Enabled());  // the material is fixed while lines exist
    // Now nothing is left.
    c.agente.expectMessage(ui::mtWarning, "Não há mais Saldo a ser Distribuído!!!", {mrOk}, mrOk);
    aperta(*c.form, "b_add_obj_custo_empenho");
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(c.linhasGravadas(), 2);
}

TEST(ItensCusto, AValueUpToTheBalanceInCentsPassesOneCentMoreIsRefused) {
    CenarioCusto c;
    c.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET VALOR_IPI = 5.25, VALOR_FRETE = 2, VALOR_ICMS_ST = 1.1");
    c.cabecalho.itens.Close();
    c.cabecalho.itens.Open();
    c.linha(1001, 8.74);
    c.abreItem(c.chave);
    // 100 + 5.25 + 2 - 8.74 + 1.10 = 99.61
    invoices::motor::LinhaDataSet item(c.cabecalho.itens);
    EXPECT_NEAR(invoices::motor::SaldoLinhaCusto(c.s(), item, db::Value()), 99.61, 1e-9);
    c.novaLinha(99.62);
    c.agente.expectMessage(ui::mtWarning, "Valor maior que saldo a ser Distribuído!!!", {mrOk}, mrOk);
    EXPECT_THROW(c.linhas().Post(), ui::EAbort);
    EXPECT_TRUE(c.agente.done());
    c.linhas().FieldByName("VALOR").SetAsFloat(99.61);
    c.linhas().Post();
    EXPECT_EQ(c.linhas().State(), data::DataSetState::Browse);
}

TEST(ItensCusto, ACostObjectOfAWrittenOffAssetIsRefusedEvenWithAnActiveAssetOnTheLine) {
    CenarioCusto c;
    c.fixture.row("KORVA_FIS.BEM", {{"ID_BEM", 1}, {"CODIGO_BEM", "11"}, {"CODIGO_EMPRESA", 1}});
    c.fixture.row("KORVA_FIS.BEM", {{"ID_BEM", 2}, {"CODIGO_BEM", "12"}, {"CODIGO_EMPRESA", 1}, {"CODIGO_OBJETO_CUSTO", 7},
                                    {"DATA_BAIXA", db::Value::dateTime(kDia - 30)}});
    c.abreItem(c.chave);
    c.dialogo().DBEdit4->SetVisible(true);
    struct Caso {
        db::Value bem, objeto;
        const char* mensagem;
        ui::DialogKind tipo;
    } casos[] = {
        {db::Value(), db::Value(), "É obrigatório a escolha um patrimônio.!", ui::mtWarning},
        {db::Value("12"), db::Value(), "OPERAÇÃO NÃO PERMITIDA! O Bem informado já foi baixado. Por favor verifique.", ui::mtError},
        {db::Value("11"), db::Value(7.0),
         "OPERAÇÃO NÃO PERMITIDA! O Objeto de Custo informado está vinculado a um Bem que já foi baixado. Por favor verifique.",
         ui::mtError},
    };
    for (const Caso& k : casos) {
        c.novaLinha(10, {{"CODIGO_BEM", k.bem}, {"CODIGO_OBJETO_CUSTO", k.objeto}});
        c.agente.expectMessage(k.tipo, k.mensagem, {mrOk}, mrOk);
        EXPECT_THROW(c.linhas().Post(), ui::EAbort) << k.mensagem;
        EXPECT_TRUE(c.agente.done()) << k.mensagem;
        c.linhas().Cancel();
    }
    // The active asset with another cost object passes and its id is kept on the line.
    c.novaLinha(10, {{"CODIGO_BEM", db::Value("11")}, {"CODIGO_OBJETO_CUSTO", db::Value(8.0)}});
    c.linhas().Post();
    EXPECT_DOUBLE_EQ(c.linhas().FieldByName("ID_BEM").AsFloat(), 1);
}

TEST(ItensCusto, UnifiedChartAcceptsOnlyAccountsOfTheRuleAndWithReferencedInvoicesTheirCostAccounts) {
    CenarioCusto c;
    c.abreItem(c.chave);
    c.dialogo().plano_contas_unificado = 1;
    c.novaLinha(10, {{"CODIGO_EMPENHO", db::Value(600.0)}});
    c.agente.expectMessage(ui::mtError, shell::kMsgContaInvalidaGravar, {mrOk}, mrOk);
    EXPECT_THROW(c.linhas().Post(), ui::EAbort);
    EXPECT_TRUE(c.agente.done());
    c.linhas().FieldByName("CODIGO_EMPENHO").SetAsFloat(500);
    c.linhas().Post();
    c.linhas().Cancel();
    // With related invoices (referenced kind 1) only the related invoices' cost accounts pass.
    data::Query& ref = c.cabecalho.consultas["Q_VerificaNotasReferenciadas"];
    ref.SQL().SetText("SELECT 1 REFERENCIADA FROM DUAL");
    ref.Open();
    c.novaLinha(10, {{"CODIGO_EMPENHO", db::Value(500.0)}});
    c.agente.expectMessage(ui::mtError, shell::kMsgContaInvalidaGravar, {mrOk}, mrOk);
    EXPECT_THROW(c.linhas().Post(), ui::EAbort);
    EXPECT_TRUE(c.agente.done());
    c.fixture.row("KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS",
                  {{"ID_NOTA_ENTRADA_DOCUMENTOS", 1}, {"SEQUENCIAL_NOTA_ENTRADA", 1}, {"NOTA_ENTRADA_RELACIONADA", 77}});
    c.fixture.row("KORVA_MAT.NOTA_ENTRADA_CUSTO",
                  {{"ID_NOTA_ENTRADA_CUSTO", 1}, {"SEQUENCIAL_NOTA_ENTRADA", 77}, {"CODIGO_CONTA_CONTABIL", 50}});
    c.linhas().Post();
    EXPECT_EQ(c.linhas().State(), data::DataSetState::Browse);
}

TEST(ItensCusto, AnAccountWithOneLinkedCostObjectFillsAndLocksItWithoutCostCentreClearsAndLocks) {
    CenarioCusto c;
    c.fixture.row("KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO", {{"CODIGO_CONTA_CONTABIL", 50}, {"CODIGO_OBJETO_CUSTO", 7}});
    c.abreItem(c.chave);
    auto& d = c.dialogo();
    c.novaLinha(10, {{"CODIGO_OBJETO_CUSTO", db::Value(8.0)}});
    d.verifica_conta_contabil(db::Value(500.0));
    EXPECT_DOUBLE_EQ(c.linhas().FieldByName("CODIGO_OBJETO_CUSTO").AsFloat(), 7);
    EXPECT_EQ(c.linhas().FieldByName("DESCRICAO_OBJETO_CUSTO").AsString(), "OBJETO 7");
    EXPECT_FALSE(d.b_objeto_custo->Enabled());
    EXPECT_TRUE(d.DBEdit1->ReadOnly);
    // An account without a ledger account (so without a cost centre) clears and locks.
    d.verifica_conta_contabil(db::Value(600.0));
    EXPECT_TRUE(c.linhas().FieldByName("CODIGO_OBJETO_CUSTO").IsNull());
    EXPECT_FALSE(d.b_objeto_custo->Enabled());
    // A cost centre with several objects frees the choice, and the line check then keeps to them.
    c.fixture.row("KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO", {{"CODIGO_CONTA_CONTABIL", 50}, {"CODIGO_OBJETO_CUSTO", 8}});
    d.verifica_conta_contabil(db::Value(500.0));
    EXPECT_TRUE(d.b_objeto_custo->Enabled());
    EXPECT_FALSE(d.DBEdit1->ReadOnly);
    d.plano_contas_unificado = 1;
    c.linhas().FieldByName("CODIGO_EMPENHO").SetAsFloat(500);
    c.linhas().FieldByName("CODIGO_OBJETO_CUSTO").SetAsFloat(9);
    c.agente.expectMessage(ui::mtError, shell::kMsgObjetoNaoPermitidoConta, {mrOk}, mrOk);
    EXPECT_THROW(c.linhas().Post(), ui::EAbort);
    EXPECT_TRUE(c.agente.done());
}

TEST(ItensCusto, DialogRefusesAnAssetOfAnUnrelatedCompanyAndAFleetOrderWithoutAsset) {
    CenarioCusto c;
    c.fixture.row("KORVA_FIS.BEM", {{"ID_BEM", 1}, {"CODIGO_BEM", "31"}, {"CODIGO_EMPRESA", 9}});
    c.fixture.row("KORVA_FRO.EQUIPAMENTO", {{"ID_EQUIPAMENTO", 1}, {"ID_BEM", 1}, {"ATIVO_INATIVO", "A"}});
    c.abreItem(c.chave);
    auto& d = c.dialogo();
    // A category that asks for the asset of each line.
    c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET INFORMAR_EQUIPAMENTO_ITEM = 1,"
                  " EXIGE_OS_MNT_APLICACAO_DIRETA = 1, TIPO_OS_APLICACAO_DIRETA = 'F'");
    // The account is the user's, so that the dialog's opening finds it.
    c.fixture.row("KORVA_GER.OBJETO_CUSTO_FUNCIONARIO", {{"CODIGO_FUNCIONARIO", 1}, {"CODIGO_OBJETO_CUSTO", 8}});
    c.fixture.row("KORVA_RH.FUNCIONARIO", {{"CODIGO_FUNCIONARIO", 1}, {"USERNAME", c.s().scalar("SELECT USER FROM DUAL").asString()}});
    c.fixture.row("KORVA_GER.EMPENHO_CONTA", {{"CODIGO_EMPRESA", 1}, {"CODIGO_EMPENHO", 500}, {"CODIGO_OBJETO_CUSTO", 8}});
    c.novaLinha(10, {{"CODIGO_EMPENHO", db::Value(500.0)}});
    d.Show();
    c.agente.expectMessage(ui::mtError, "ATENÇÃO: O Bem não foi localizado !", {mrOk}, mrOk);
    EXPECT_FALSE(digita(d, "DBEdit4", "31"));
    EXPECT_TRUE(c.agente.done());
    // A branch of the invoice's company is related: the asset is found and brings its cost object.
    c.fixture.row("KORVA_FIS.FILIAL", {{"CODIGO_EMPRESA", 1}, {"CODIGO_EMPRESA_FILIAL", 9}});
    c.s().execute("UPDATE KORVA_FIS.BEM SET DESCRICAO = 'CAMINHAO', CODIGO_OBJETO_CUSTO = 8 WHERE ID_BEM = 1");
    EXPECT_TRUE(digita(d, "DBEdit4", "31"));
    EXPECT_EQ(c.linhas().FieldByName("DESCRICAO_BEM").AsString(), "CAMINHAO");
    EXPECT_DOUBLE_EQ(c.linhas().FieldByName("CODIGO_OBJETO_CUSTO").AsFloat(), 8);
    EXPECT_EQ(c.linhas().FieldByName("DESCRICAO_OBJETO_CUSTO").AsString(), "OBJETO 8");
    // A fleet order needs an asset first.
    c.linhas().FieldByName("CODIGO_BEM").Clear();
    c.agente.expectMessage(ui::mtWarning, "É Necessário Infromar o Bem!", {mrOk}, mrOk);
    aperta(d, "b_OrdemServicoFrotas");
    EXPECT_TRUE(c.agente.done());
}

TEST(ItensCusto, ALineFromATripExpenseOpensLockedAndItsDeleteMakesTheExpenseListedAgain) {
    CenarioCusto c;
    c.linha(1001, 25, {{"CODIGO_OBJETO_CUSTO", 7}});
    c.fixture.row("KORVA_FIS.CTE_VIAGEM_DESPESA", {{"ID_CTE_VIAGEM_DESPESA", 70}, {"ID_CTE_VIAGEM", 3}, {"CODIGO_FORNECEDOR", 1},
                                                   {"CODIGO_CONTA_CONTABIL", 50}, {"DESPESA_VALOR", 25},
                                                   {"ID_OBJETO_CUSTO_ITEM_ENTRADA", 1001}});
    c.abreItem(c.chave);
    auto& d = c.dialogo();
    c.agente.expectForm(kDialogo, [&](ui::Form&) {
        for (ui::DBEdit* e : {d.DBEdit2, d.DBEdit1, d.DBEdit3, d.DBEdit4, d.edtQuantidadeComb, d.edtKMAtual}) {
            EXPECT_FALSE(e->Enabled()) << e->Name();
            EXPECT_TRUE(e->Font_.bold);
            EXPECT_EQ(e->Font_.color, ui::clNavy);
        }
        EXPECT_FALSE(d.b_empenho->Enabled());
        c.linhas().Cancel();
        d.Close();
    });
    ui::user::tab(*c.form, "TabSheet2");
    aperta(*c.form, "b_modify_obj_custo_empenho");
    EXPECT_TRUE(c.agente.done());
    c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {mrYes, mrNo}, mrYes);
    aperta(*c.form, "b_exc_obj_custo_empenho");
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(c.linhasGravadas(), 0);
    EXPECT_TRUE(c.s().scalar("SELECT ID_OBJETO_CUSTO_ITEM_ENTRADA FROM KORVA_FIS.CTE_VIAGEM_DESPESA").isNull());
    EXPECT_TRUE(c.form->DBEdit1->Enabled());
}

TEST(ItensCusto, TheApportionmentAsksByTheTableAndShowsTheLinesTheRoutineWrote) {
    CenarioCusto c;
    c.fixture.config({{"PLANO_CONTAS_UNIFICADO", 1}});
    c.fixture.row("KORVA_GER.TABELA_RATEIO", {{"ID_TABELA_RATEIO", 4}, {"DESCRICAO", "RATEIO ADM"}});
    c.fixture.row("KORVA_GER.TABELA_RATEIO_ITEM", {{"ID_TABELA_RATEIO", 4}, {"CODIGO_EMPENHO", 500}, {"CODIGO_OBJETO_CUSTO", 7}, {"PERCENTUAL", 30}});
    c.fixture.row("KORVA_GER.TABELA_RATEIO_ITEM", {{"ID_TABELA_RATEIO", 4}, {"CODIGO_EMPENHO", 500}, {"CODIGO_OBJETO_CUSTO", 8}, {"PERCENTUAL", 70}});
    c.abreItem(c.chave);
    EXPECT_TRUE(c.form->Panel5->Visible());
    ui::user::tab(*c.form, "TabSheet2");
    digita(*c.form, "Edit2", "4");
    EXPECT_EQ(c.form->Label29->Caption(), "RATEIO ADM");
    c.agente.expectMessage(ui::mtConfirmation, "Deseja incluir a Distribuição Financeira com base na Tabela RATEIO ADM?",
                           {mrYes, mrNo}, mrNo);
    aperta(*c.form, "SpeedButton2");
    EXPECT_EQ(c.linhasGravadas(), 0);
    c.agente.expectMessage(ui::mtConfirmation, "Deseja incluir a Distribuição Financeira com base na Tabela RATEIO ADM?",
                           {mrYes, mrNo}, mrYes);
    aperta(*c.form, "SpeedButton2");
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(c.linhas().RecordCount(), 2);
    EXPECT_EQ(c.s().scalar("SELECT SUM(VALOR) FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA").asDouble(), 100);
    EXPECT_FALSE(c.s().inTransaction());
}

TEST(ItensCusto, ABlockEndingInCommitJoinsTheCallersTransaction) {
    CenarioCusto c;
    c.s().startTransaction();
    invoices::motor::ExecutaBlocoConfirmado(c.s(), "DELETE FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = :I;",
                                            {{"I", c.chave}});
    EXPECT_TRUE(c.s().inTransaction());
    c.s().rollback();
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA").asDouble(), 1);
    // Alone it commits.
    invoices::motor::ExecutaBlocoConfirmado(c.s(), "DELETE FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = :I;",
                                            {{"I", c.chave}});
    EXPECT_FALSE(c.s().inTransaction());
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA").asDouble(), 0);
}

TEST(ItensCusto, TheAccountModesOfTheLine) {
    CenarioCusto c;
    c.s().execute("UPDATE KORVA_MAT.MATERIAL SET CODIGO_FAMILIA = 1, CODIGO_GRUPO = 2");
    c.fixture.row("KORVA_MAT.GRUPO", {{"CODIGO_FAMILIA", 1}, {"CODIGO_GRUPO", 2}, {"CODIGO_EMPENHO", 500},
                                      {"PERMITE_TODAS_CONTAS_CONSUMO", 0}});
    c.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET APLICACAO_DIRETA = 1");
    c.cabecalho.itens.Close();
    c.cabecalho.itens.Open();
    c.abreItem(c.chave);
    auto& d = c.dialogo();
    ASSERT_EQ(d.Modo(), shell::ModoConta::AplicacaoDireta);
    // Direct application: the group's own account only, until the group allows every consumption account.
    c.novaLinha(10);
    d.Show();
    c.agente.expectMessage(ui::mtWarning,
                           "Esta conta contábil pode não estar cadastrada, pode não estar ativa ou pode não estar no grupo "
                           "famila deste material! Verifique o cadastro de Conta Contábil!",
                           {mrOk}, mrOk);
    EXPECT_FALSE(digita(d, "DBEdit2", "600"));
    EXPECT_TRUE(c.agente.done());
    EXPECT_TRUE(digita(d, "DBEdit2", "500"));
    EXPECT_EQ(c.linhas().FieldByName("DESCRICAO_EMPENHO").AsString(), "CONTA 500");
    c.s().execute("UPDATE KORVA_MAT.GRUPO SET PERMITE_TODAS_CONTAS_CONSUMO = 1");
    EXPECT_TRUE(digita(d, "DBEdit2", "600"));
    EXPECT_EQ(c.linhas().FieldByName("DESCRICAO_EMPENHO").AsString(), "CONTA 600");
    // Commitments: linked for the company to a cost object of the user.
    c.linhas().Cancel();
    c.campo("APLICACAO_DIRETA").SetAsString("0");
    ASSERT_EQ(d.Modo(), shell::ModoConta::Empenho);
    c.novaLinha(10);
    c.agente.expectMessage(ui::mtWarning,
                           "Este empenho pode não estar cadastrado ou então não permitido para o usuário, pode não estar "
                           "ativo ou não ser um empenho financeiro! Verifique no cadastro de empenho!",
                           {mrOk}, mrOk);
    EXPECT_FALSE(digita(d, "DBEdit2", "500"));
    EXPECT_TRUE(c.agente.done());
    c.fixture.row("KORVA_RH.FUNCIONARIO", {{"CODIGO_FUNCIONARIO", 1}, {"USERNAME", c.s().scalar("SELECT USER FROM DUAL").asString()}});
    c.fixture.row("KORVA_GER.OBJETO_CUSTO_FUNCIONARIO", {{"CODIGO_FUNCIONARIO", 1}, {"CODIGO_OBJETO_CUSTO", 7}});
    c.fixture.row("KORVA_GER.EMPENHO_CONTA", {{"CODIGO_EMPRESA", 1}, {"CODIGO_EMPENHO", 500}, {"CODIGO_OBJETO_CUSTO", 7}});
    EXPECT_TRUE(digita(d, "DBEdit2", "500"));
    EXPECT_EQ(c.linhas().FieldByName("DESCRICAO_EMPENHO").AsString(), "CONTA 500");
    // Every mode's look-up runs on the database with its word search.
    for (auto modo : {shell::ModoConta::AplicacaoDireta, shell::ModoConta::PlanoUnificado, shell::ModoConta::Empenho})
        for (int referenciada : {0, 1, 2}) {
            shell::OpcoesConta o;
            o.modo = modo;
            o.pesquisa = true;
            o.referenciada = referenciada;
            const std::string sql = shell::SqlContas(o);
            db::Params p = {{"wordsearch", db::Value("%")}, {"CODIGO_EMPRESA", db::Value(1.0)}};
            if (sql.find(":SEQUENCIAL_NOTA_ENTRADA") != std::string::npos) p.push_back({"SEQUENCIAL_NOTA_ENTRADA", db::Value(1.0)});
            if (sql.find(":CODIGO_MATERIAL") != std::string::npos) p.push_back({"CODIGO_MATERIAL", db::Value(100.0)});
            if (sql.find(":CODIGO_EMPRESA") == std::string::npos) p.erase(p.begin() + 1);
            EXPECT_NO_THROW(c.s().query(sql, p)) << sql;
        }
}

TEST(ItensCusto, TheInPlaceSaveGivesTheHandlerBackAlsoWhenItFailsAndTheDistributionIsRebuilt) {
    CenarioCusto c;
    c.linha(1001, 10);
    c.linha(1002, 30);
    c.abreItem(c.chave);
    int validacoes = 0;
    c.cabecalho.BeforePost = [&](data::DataSet&) { ++validacoes; };
    // A public operation of the form for its callers outside the module: no control of its own runs it.
    c.form->AtualizarDistribuicaoFinanceira();
    EXPECT_EQ(validacoes, 0);  // the header's full validation is off during the save in place
    EXPECT_TRUE(c.cabecalho.itens.BeforePost);
    EXPECT_EQ(c.cabecalho.itens.State(), data::DataSetState::Edit);
    EXPECT_EQ(c.s().scalar("SELECT SUM(VALOR) FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA").asDouble(), 100);
    EXPECT_EQ(c.linhas().RecordCount(), 2);
    EXPECT_FALSE(c.s().inTransaction());
    // A save that fails: the handler is back and the item in editing again.
    c.s().execute("DROP TABLE KORVA_MAT.ITEM_ENTRADA");
    c.cabecalho.itens.FieldByName("QUANTIDADE_CONVERSAO").SetAsFloat(2);
    EXPECT_ANY_THROW(c.form->AtualizarDistribuicaoFinanceira());
    EXPECT_TRUE(c.cabecalho.itens.BeforePost);
    EXPECT_EQ(c.cabecalho.itens.State(), data::DataSetState::Edit);
}

// The fuel columns show for a fuel material of a category that asks for the equipment: on the item the
// form opens, and on a new item once its fuel material is typed in, the cost tab already up.
TEST(ItensCusto, FuelAndServiceOrderColumnsFollowTheCategoryAndTheInvoice) {
    for (int informa : {0, 1})
        for (bool novo : {false, true}) {
            SCOPED_TRACE(testing::Message() << "informa " << informa << (novo ? ", novo" : ", gravado"));
            CenarioCusto c;
            c.fixture.row("KORVA_FRO.PARAMETRO_EMPRESA",
                          {{"CODIGO_EMPRESA", 1}, {"CODIGO_GRUPO_COMBUSTIVEL", 2}, {"CODIGO_FAMILIA_COMBUSTIVEL", 1}});
            c.s().execute("UPDATE KORVA_MAT.MATERIAL SET CODIGO_FAMILIA = 1, CODIGO_GRUPO = 2");
            c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET INFORMAR_EQUIPAMENTO_ITEM = :I", {{"I", informa}});
            auto& f = c.tela();
            const auto& col = f.cxGridDistribuicaoDBTableView1->Columns;
            if (novo) {
                c.abreNovo();
                ASSERT_TRUE(f.TabSheet2->Showing());
                EXPECT_FALSE(col[6].Visible);
                ui::user::type(f, "DBEdit1", "100");
                ui::user::key(f, "Tab");
                EXPECT_EQ(c.campo("NOME_MATERIAL").AsString(), "MATERIAL 100");
                EXPECT_EQ(c.erros, std::vector<std::string>{});
            } else {
                c.abreItem(c.chave);
            }
            EXPECT_EQ(col[6].Visible, informa == 1);
            EXPECT_EQ(col[7].Visible, informa == 1);
            EXPECT_FALSE(col[8].Visible);
        }
}

TEST(ItensCusto, TheTripExpenseButtonSavesTheItemAndRereadsTheLines) {
    CenarioCusto c;
    c.fixture.row("KORVA_FIS.CTE_VIAGEM_DESPESA", {{"ID_CTE_VIAGEM_DESPESA", 70}, {"ID_CTE_VIAGEM", 3}, {"CODIGO_FORNECEDOR", 1},
                                                   {"CODIGO_CONTA_CONTABIL", 50}, {"DESPESA_VALOR", 25}});
    c.s().execute("UPDATE KORVA_GER.EMPENHO SET CODIGO_CONTA_CONTABIL = 50 WHERE CODIGO_EMPENHO = 500");
    c.abreItem(c.chave);
    c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Despesa_Novo", [&](ui::Form& f) {
        auto& l = static_cast<invoices::TF_Nota_Entrada_Detalhe_Item_Despesa_Novo&>(f);
        ASSERT_EQ(l.Q_ViagemDespesa.RecordCount(), 1);
        aperta(l, "btnMarcarTodosImportar");
        aperta(l, "btnGravar");
    });
    ui::user::tab(*c.form, "TabSheet2");
    aperta(*c.form, "btnDespesa");
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(c.cabecalho.antesDeGravar, 1);
    ASSERT_EQ(c.linhas().RecordCount(), 1);
    EXPECT_DOUBLE_EQ(c.linhas().FieldByName("VALOR").AsFloat(), 25);
    EXPECT_DOUBLE_EQ(c.linhas().FieldByName("CODIGO_EMPENHO").AsFloat(), 500);
    EXPECT_FALSE(c.form->Q_Viagem_Despesa.IsEmpty());
}

// The goods reception put the material of this invoice into stock room 5: an item of it in stock room 6
// saves, but no cost line is added to it; back in 5 the cost line is offered.
TEST(ItensCusto, AStockRoomUnlikeTheGoodsReceptionsSavesButRefusesTheCostLine) {
    CenarioCusto c;
    c.almoxarifado(6, 1, 100);
    c.fixture.row("KORVA_VEN.ITEM_RECEPCAO_PRODUTO",
                  {{"ID_ITEM_RECEPCAO_PRODUTO", 1}, {"ID_RECEPCAO_PRODUTO", 1}, {"CODIGO_ALMOXARIFADO", 5}});
    const double outro = c.itemGravado({{"VALOR_TOTAL", 50}, {"VALOR_MERCADORIA", 50}, {"CODIGO_ALMOXARIFADO", 6},
                                        {"NOME_ALMOXARIFADO", "ALMOX 6"}});
    c.abreItem(outro);
    const std::string divergente =
        "O Almoxarifado: 6 - ALMOX 6 está Divergente do Almoxarifado 5 - ALMOX 5 Informado nos Itens da Nota: 123 Série: 1 "
        "Emitida Dia: 09/12/2025 Por Favor, Verifique o Almoxarifado!";
    c.agente.expectMessage(ui::mtError, divergente, {mrOk}, mrOk);
    ui::user::tab(*c.form, "TabSheet2");
    aperta(*c.form, "b_add_obj_custo_empenho");
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(c.linhasGravadas(), 0);
    c.campo("DETALHES").SetAsString("ENTREGA PARCIAL");
    aperta(*c.form, "B_Grava");
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
    EXPECT_EQ(c.s().scalar("SELECT CODIGO_ALMOXARIFADO || ' ' || DETALHES FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = :K",
                           {{"K", outro}})
                  .asString(),
              "6 ENTREGA PARCIAL");
}

// The grid's context menu: add, modify and delete do nothing while their buttons are disabled, the trip
// expenses open all the same.
TEST(ItensCusto, TheGridsMenuRunsTheButtonsHandlers) {
    CenarioCusto c;
    c.linha(1001, 60);
    c.abreItem(c.chave);
    auto& f = *c.form;
    ASSERT_EQ(f.cxGridDistribuicaoDBTableView1->PopupMenu, f.PopupMenu2);
    c.agente.expectForm(kDialogo, [&](ui::Form&) { aperta(c.dialogo(), "B_Grava"); });
    ui::user::tab(f, "TabSheet2");
    ui::user::popup(f, "cxGridDistribuicaoDBTableView1");
    aperta(f, "Adiciona1");
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(c.linhasGravadas(), 2);
    bool despesas = false;
    c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Despesa_Novo", [&](ui::Form& d) {
        despesas = true;
        d.Close();
    });
    ui::user::popup(f, "cxGridDistribuicaoDBTableView1");
    aperta(f, "Despesa1");
    EXPECT_TRUE(despesas);
    EXPECT_TRUE(c.agente.done());
    // No screen disables these buttons and leaves their grid open (a closed invoice locks both), so their
    // entries' own checks are pressed directly.
    for (ui::SpeedButton* b : {f.b_add_obj_custo_empenho, f.b_modify_obj_custo_empenho, f.b_exc_obj_custo_empenho,
                               f.btnDespesa})
        b->SetEnabled(false);
    f.Adiciona1->Click();
    f.Modifica1->Click();
    f.Exclui1->Click();
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(c.linhasGravadas(), 2);
}

// A closed invoice's item locks the distribution grid: its menu is out of the clerk's reach.
TEST(ItensCusto, AClosedInvoicesItemKeepsTheGridsMenuOutOfReach) {
    CenarioCusto c;
    c.linha(1001, 60);
    c.nota({{"SITUACAO", "F"}});
    c.abreItem(c.chave);
    auto& f = *c.form;
    EXPECT_THROW(ui::user::popup(f, "cxGridDistribuicaoDBTableView1"), ui::AgentFailure);
    EXPECT_FALSE(ui::user::reachable(f.Adiciona1));
    EXPECT_THROW(aperta(f, "b_add_obj_custo_empenho"), ui::AgentFailure);
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(c.linhasGravadas(), 1);
}
