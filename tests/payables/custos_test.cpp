// The title's cost rows: the right to change them, the new row's value, the checks before a row is
// posted, the lock of the costs an invoice generated, the apportionment check, the generation from the
// invoice inside the title's save, and the cost row form.
#include <gtest/gtest.h>

#include "CenarioTitulo.h"
#include "platform/ui/Actions.h"
#include "payables/RegistroArea.h"
#include "payables/U_Titulo_Pagar_Detalhe_Custo.h"
#include "platform/ui/Abort.h"

using namespace payables_teste;
using payables::TF_Titulo_Pagar_Detalhe_Custo;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;

namespace {

// Commitments 11 and 12 of an expense group, linked to company 1 without a cost object, and 13 of an
// operating group; the user may change distributions.
void empenhos(Cenario& c) {
    c.fx().row("KORVA_GER.GRUPO_EMPENHO", {{"CODIGO_GRUPO_EMPENHO", 1}, {"DESCRICAO", "DESPESAS"}, {"TIPO", "D"}});
    c.fx().row("KORVA_GER.GRUPO_EMPENHO", {{"CODIGO_GRUPO_EMPENHO", 2}, {"DESCRICAO", "OPERACIONAL"}, {"TIPO", "O"}});
    for (int e : {11, 12, 13}) {
        c.fx().row("KORVA_GER.EMPENHO", {{"CODIGO_EMPENHO", e},
                                         {"DESCRICAO", "CONTA " + std::to_string(e)},
                                         {"ATIVO", 1},
                                         {"TIPO_EMPENHO_FINANCEIRO", 1},
                                         {"CODIGO_GRUPO_EMPENHO", e == 13 ? 2 : 1}});
        c.fx().row("KORVA_GER.EMPENHO_CONTA", {{"CODIGO_EMPRESA", 1}, {"CODIGO_EMPENHO", e}});
    }
    c.s().execute("UPDATE KORVA_RH.FUNCIONARIO SET PERMITE_EXCLUIR_DISTRIB_FIN = 1");
    c.fx().config({{"CALCULO_FATURAMENTO", "METODO_C"}});
}

void custo(Cenario& c, double id, double titulo, double empenho, double valor) {
    c.fx().row("KORVA_FIN.CUSTO_TITULO_PAGAR",
               {{"ID_CUSTO_TITULO_PAGAR", id}, {"SEQUENCIAL_TITULO_PAGAR", titulo}, {"CODIGO_EMPENHO", empenho}, {"VALOR", valor}});
}

void reabreCustos(Cenario& c, double titulo) {
    auto& q = c.detalhe().Q_Custo_Titulo_Pagar;
    q.Close();
    q.ParamByName("SEQUENCIAL_TITULO_PAGAR").SetAsFloat(titulo);
    q.Open();
}

// The cost row form behind the detail form's cost dialog.
TF_Titulo_Pagar_Detalhe_Custo* telaCusto(Cenario& c) {
    return dynamic_cast<TF_Titulo_Pagar_Detalhe_Custo*>(c.detalhe().Dialogo(payables::DialogoTitulo::Custo)->Tela());
}

// A title of 1000 with one cost row of commitment 11 for the whole value, open on the detail form with
// its cost rows read.
void abreComUmCusto(Cenario& c) {
    empenhos(c);
    const double k = c.titulo({{"VALOR", 1000.0}});
    custo(c, 1, k, 11, 1000);
    c.abre(k);
    reabreCustos(c, k);
}

std::string textoRateio(const std::string& s, const std::string& t) {
    return "O total do rateio custo ( " + s + " ) não confere com o \r\nvalor do título ( " + t + " ) !";
}

}  // namespace

TEST(PayablesCustos, WithoutTheRightNoOperationOnTheDistribution) {
    for (bool semFuncionario : {false, true}) {
        Cenario c;
        if (semFuncionario) c.s().execute("DELETE FROM KORVA_RH.FUNCIONARIO");
        else c.s().execute("UPDATE KORVA_RH.FUNCIONARIO SET PERMITE_EXCLUIR_DISTRIB_FIN = 0");
        c.abre(c.titulo());
        for (auto [op, palavra] : {std::pair{0, "adicionar"}, std::pair{1, "alterar"}, std::pair{2, "excluir"}}) {
            c.agente.expectMessage(ui::mtInformation,
                                   std::string("Usuário não possui permissão para ") + palavra + " a Distribuição Financeira !", {mrOk},
                                   mrOk);
            EXPECT_THROW(c.detalhe().VerificaPermissaoDistribuicao(op), ui::EAbort) << palavra;
        }
        EXPECT_TRUE(c.agente.done());
    }
}

TEST(PayablesCustos, ANewRowStartsWithWhatIsLeftToDistribute) {
    Cenario c;
    empenhos(c);
    const double com = c.titulo({{"VALOR", 1000.0}});
    custo(c, 1, com, 11, 600);
    c.abre(com);
    reabreCustos(c, com);
    c.detalhe().Q_Custo_Titulo_Pagar.Insert();
    EXPECT_DOUBLE_EQ(c.detalhe().Q_Custo_Titulo_Pagar.FieldByName("VALOR").AsFloat(), 400);
    EXPECT_DOUBLE_EQ(c.detalhe().Q_Custo_Titulo_Pagar.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat(), com);
    c.detalhe().Q_Custo_Titulo_Pagar.Cancel();
    const double sem = c.titulo({{"VALOR", 1000.0}});
    c.abre(sem);
    reabreCustos(c, sem);
    c.detalhe().Q_Custo_Titulo_Pagar.Insert();
    EXPECT_DOUBLE_EQ(c.detalhe().Q_Custo_Titulo_Pagar.FieldByName("VALOR").AsFloat(), 1000);
    c.detalhe().Q_Custo_Titulo_Pagar.Cancel();
}

TEST(PayablesCustos, ARowNeedsAnExpenseCommitment) {
    Cenario c;
    empenhos(c);
    const double k = c.titulo({{"VALOR", 1000.0}});
    c.abre(k);
    reabreCustos(c, k);
    auto& q = c.detalhe().Q_Custo_Titulo_Pagar;
    q.Insert();
    q.FieldByName("CODIGO_EMPENHO").SetAsFloat(13);
    c.agente.expectMessage(ui::mtError, "O empenho deve pertencer a um grupo de empenho do tipo 'Despesas' ou 'Não Operacionais' !",
                           {mrOk}, mrOk);
    EXPECT_THROW(q.Post(), ui::EAbort);
    q.FieldByName("CODIGO_EMPENHO").SetAsFloat(11);
    q.Post();
    q.ApplyUpdates();
    q.CommitUpdates();
    EXPECT_EQ(c.s().scalar("SELECT VALOR FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE CODIGO_EMPENHO = 11").asDouble(), 1000);
    EXPECT_TRUE(c.agente.done());
}

TEST(PayablesCustos, TheCostsOfAnInvoiceTitleAreAdjustedInTheInvoice) {
    const char* texto =
        "Operação não permitida ! Para ajustar a Distribuição Financeira de Títulos originados de Notas de Entrada, é "
        "necessário ajustar a Distribuição Financeira da Nota!";
    for (bool antesDoSistema : {false, true}) {
        Cenario c;
        empenhos(c);
        c.fx().config({{"DATA_SISTEMA_CUSTO_NE", db::Value::dateTime(hoje() - 30)}});
        c.fx().row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", 900},
                                              {"CODIGO_EMPRESA", 1},
                                              {"CODIGO_FORNECEDOR", 100},
                                              {"ORIGEM", "M"},
                                              {"VALOR_TOTAL", 1000.0},
                                              {"DATA_ENTRADA", db::Value::dateTime(hoje() - (antesDoSistema ? 40 : 10))}});
        const double k = c.titulo({{"VALOR", 1000.0}, {"ORIGEM", "M"}, {"SEQUENCIAL_NOTA_ENTRADA", 900}});
        custo(c, 1, k, 11, 1000);
        c.abre(k);
        reabreCustos(c, k);
        auto& q = c.detalhe().Q_Custo_Titulo_Pagar;
        const auto recusado = [&](const std::function<void()>& passo, const char* o_que) {
            if (antesDoSistema) {
                EXPECT_NO_THROW(passo()) << o_que;
                return;
            }
            c.agente.expectMessage(ui::mtError, texto, {mrOk}, mrOk);
            EXPECT_THROW(passo(), ui::EAbort) << o_que;
        };
        q.Edit();
        q.FieldByName("VALOR").SetAsFloat(990);
        q.Post();
        EXPECT_EQ(q.State(), data::DataSetState::Browse) << "a value change passes";
        q.CancelUpdates();
        q.Edit();
        q.FieldByName("CODIGO_EMPENHO").SetAsFloat(12);
        recusado([&] { q.Post(); }, "another account");
        q.Cancel();
        q.Insert();
        q.FieldByName("CODIGO_EMPENHO").SetAsFloat(12);
        recusado([&] { q.Post(); }, "a new row");
        q.Cancel();
        q.CancelUpdates();
        reabreCustos(c, k);
        recusado([&] { q.Delete(); }, "a deletion");
        EXPECT_TRUE(c.agente.done()) << antesDoSistema;
    }
}

TEST(PayablesCustos, TheApportionmentMustMatchTheTitleToTheCent) {
    Cenario c;
    empenhos(c);
    c.s().execute("UPDATE KORVA_FIN.ESPECIE_TITULO SET OBRIGATORIO_RATEIO_CUSTO_PAGAR = 1 WHERE CODIGO_ESPECIE = 'DUP'");
    const double k = c.titulo({{"VALOR", 1000.0}});
    c.abre(k);
    auto& d = c.detalhe();
    d.AtivaOuDesativa = true;
    c.agente.expectMessage(ui::mtError, textoRateio("0,00", "1.000,00"), {mrOk}, mrOk);
    EXPECT_THROW(d.Verifica_Rateio(), ui::EAbort) << "no cost row at all";
    custo(c, 1, k, 11, 600);
    custo(c, 2, k, 12, 399.99);
    c.agente.expectMessage(ui::mtError, textoRateio("999,99", "1.000,00"), {mrOk}, mrOk);
    EXPECT_THROW(d.Verifica_Rateio(), ui::EAbort);
    EXPECT_EQ(c.q().State(), data::DataSetState::Edit);
    c.s().execute("UPDATE KORVA_FIN.CUSTO_TITULO_PAGAR SET VALOR = 400 WHERE ID_CUSTO_TITULO_PAGAR = 2");
    EXPECT_NO_THROW(d.Verifica_Rateio());
    d.AtivaOuDesativa = false;
    c.s().execute("UPDATE KORVA_FIN.CUSTO_TITULO_PAGAR SET VALOR = 1 WHERE ID_CUSTO_TITULO_PAGAR = 2");
    EXPECT_NO_THROW(d.Verifica_Rateio()) << "the read-only view checks nothing";
    EXPECT_TRUE(c.agente.done());
}

TEST(PayablesCustos, DeletingTheLastRowWarnsWhatIsLeft) {
    DialogosArea dialogos;
    Cenario c;
    abreComUmCusto(c);
    c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {mrYes, mrNo}, mrYes);
    c.agente.expectMessage(ui::mtWarning, "Atenção! Faltam 1000 a serem distribuídos na apuração dos custos!!!", {mrOk}, mrOk);
    ui::user::tab(c.detalhe(), "TabSheet2");
    ui::user::press(c.detalhe(), "b_exclui");
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.CUSTO_TITULO_PAGAR").asInt(), 0);
}

// An invoice title from the system's cost date on: its costs come from the invoice's lines once the
// title's new value is stored, in the save's own transaction.
TEST(PayablesCustos, TheInvoiceCostsFollowTheSavedValueOrNothingIsKept) {
    for (bool falha : {true, false}) {
        Cenario c;
        empenhos(c);
        c.fx().config({{"DATA_SISTEMA_CUSTO_NE", db::Value::dateTime(hoje() - 30)}});
        c.fx().row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", 900}, {"CODIGO_EMPRESA", 1}, {"CODIGO_FORNECEDOR", 100}, {"VALOR_TOTAL", 1000.0}});
        c.fx().row("KORVA_MAT.NOTA_ENTRADA_CUSTO",
                   {{"ID_NOTA_ENTRADA_CUSTO", 1}, {"SEQUENCIAL_NOTA_ENTRADA", 900}, {"CODIGO_EMPENHO", 11}, {"VALOR", 750.0}});
        c.fx().row("KORVA_MAT.NOTA_ENTRADA_CUSTO",
                   {{"ID_NOTA_ENTRADA_CUSTO", 2}, {"SEQUENCIAL_NOTA_ENTRADA", 900}, {"CODIGO_EMPENHO", 12}, {"VALOR", 250.0}});
        const double k = c.titulo({{"VALOR", 1000.0}, {"SEQUENCIAL_NOTA_ENTRADA", 900}});
        c.abre(k);
        auto& d = c.detalhe();
        reabreCustos(c, k);
        if (falha)
            d.OnCommit = [antes = d.OnCommit](bool excluindo) {
                antes(excluindo);
                throw std::runtime_error("falha depois da geração");
            };
        c.q().Edit();
        c.q().FieldByName("VALOR").SetAsFloat(800);
        if (falha) {
            EXPECT_THROW(c.grava(), std::runtime_error);
            EXPECT_EQ(c.coluna(k, "VALOR"), "1000");
            EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.CUSTO_TITULO_PAGAR").asInt(), 0);
        } else {
            c.grava();
            EXPECT_EQ(c.coluna(k, "VALOR"), "800");
            EXPECT_EQ(c.s().scalar("SELECT SUM(VALOR) FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :K", {{"K", k}})
                          .asDouble(),
                      800);
            EXPECT_EQ(d.Q_Custo_Titulo_Pagar.RecordCount(), 2);
        }
    }
}

TEST(PayablesCustoForm, AnAdvanceRowKeepsItsAccountAndTheHistoryPanelFollowsItsParameter) {
    for (bool historico : {false, true}) {
        DialogosArea dialogos;
        Cenario c;
        empenhos(c);
        if (historico)
            c.fx().row("KORVA_FIS.PARAMETRO_CONTABIL", {{"NOME", "p$_visualiza_historico_titulo_pagar"}, {"VALOR_N", 1}});
        const double k = c.titulo({{"VALOR", 1000.0}});
        custo(c, 1, k, 11, 1000);
        c.s().execute("UPDATE KORVA_FIN.CUSTO_TITULO_PAGAR SET ORIGEM = 'A'");
        c.abre(k);
        reabreCustos(c, k);
        c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Custo", [&](ui::Form& f) {
            auto& t = dynamic_cast<TF_Titulo_Pagar_Detalhe_Custo&>(f);
            EXPECT_FALSE(t.DBEdit3->Enabled());
            EXPECT_FALSE(t.DBEdit2->Enabled());
            EXPECT_FALSE(t.b_empenho->Enabled());
            EXPECT_FALSE(t.b_objeto->Enabled());
            EXPECT_TRUE(t.DBEdit1->Enabled());
            EXPECT_EQ(t.Panelhistorico->Visible(), historico);
            EXPECT_EQ(t.Label3->Caption(), "Empenho");
            f.Close();
        });
        c.detalhe().Dialogo(payables::DialogoTitulo::Custo)->AlteraRegistro(c.detalhe().Q_Custo_Titulo_Pagar);
        EXPECT_TRUE(c.agente.done());
    }
}

TEST(PayablesCustoForm, WithTheUnifiedChartAnAccountWithOneObjectFillsAndLocksIt) {
    DialogosArea dialogos;
    Cenario c;
    empenhos(c);
    c.fx().row("KORVA_GER.OBJETO_CUSTO", {{"CODIGO_OBJETO_CUSTO", 77}, {"DESCRICAO", "ADMINISTRACAO"}, {"ATIVO", 1}});
    c.fx().row("KORVA_GER.OBJETO_CUSTO", {{"CODIGO_OBJETO_CUSTO", 78}, {"DESCRICAO", "VENDAS"}, {"ATIVO", 1}});
    c.fx().row("KORVA_FIS.CONTA_CONTABIL",
               {{"CODIGO_CONTA_CONTABIL", 500}, {"CODIGO_EMPRESA", 1}, {"CONTA", "11"}, {"DESCRICAO", "DESPESAS"}, {"POSSUI_CENTRO_CUSTO", 1}});
    c.fx().row("KORVA_FIS.CONTA_CONTABIL",
               {{"CODIGO_CONTA_CONTABIL", 501}, {"CODIGO_EMPRESA", 1}, {"CONTA", "12"}, {"DESCRICAO", "OUTRAS"}, {"POSSUI_CENTRO_CUSTO", 0}});
    c.fx().row("KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO", {{"CODIGO_CONTA_CONTABIL", 500}, {"CODIGO_OBJETO_CUSTO", 77}});
    const double k = c.titulo({{"VALOR", 1000.0}});
    c.abre(k);
    reabreCustos(c, k);
    auto* t = telaCusto(c);
    ASSERT_NE(t, nullptr);
    auto& q = c.detalhe().Q_Custo_Titulo_Pagar;
    q.Insert();
    t->verifica_conta_contabil(db::Value(11.0));
    EXPECT_DOUBLE_EQ(q.FieldByName("CODIGO_OBJETO_CUSTO").AsFloat(), 77);
    EXPECT_EQ(q.FieldByName("DESCRICAO_OBJETO_CUSTO").AsString(), "ADMINISTRACAO");
    EXPECT_FALSE(t->b_objeto->Enabled());
    EXPECT_TRUE(t->DBEdit2->ReadOnly);
    t->verifica_conta_contabil(db::Value(12.0));
    EXPECT_TRUE(q.FieldByName("CODIGO_OBJETO_CUSTO").IsNull()) << "no cost centre, no cost object";
    q.Cancel();
}

// Opened on a stored row under the unified chart, the row's account prescribes its cost object: the
// opening fills it and leaves it locked; a row whose account has none keeps the object open.
TEST(PayablesCustoForm, AStoredRowUnderTheUnifiedChartOpensWithItsPrescribedObjectLocked) {
    DialogosArea dialogos;
    Cenario c;
    empenhos(c);
    c.s().execute("UPDATE KORVA.CONFIG_KORVA SET PLANO_CONTAS_UNIFICADO = 1");
    c.fx().row("KORVA_GER.OBJETO_CUSTO", {{"CODIGO_OBJETO_CUSTO", 77}, {"DESCRICAO", "ADMINISTRACAO"}, {"ATIVO", 1}});
    c.fx().row("KORVA_FIS.CONTA_CONTABIL",
               {{"CODIGO_CONTA_CONTABIL", 500}, {"CODIGO_EMPRESA", 1}, {"CONTA", "11"}, {"DESCRICAO", "DESPESAS"}, {"POSSUI_CENTRO_CUSTO", 1}});
    c.fx().row("KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO", {{"CODIGO_CONTA_CONTABIL", 500}, {"CODIGO_OBJETO_CUSTO", 77}});
    c.fx().row("KORVA_FIS.CONTA_CONTABIL",
               {{"CODIGO_CONTA_CONTABIL", 502}, {"CODIGO_EMPRESA", 1}, {"CONTA", "12"}, {"DESCRICAO", "OUTRAS"}, {"POSSUI_CENTRO_CUSTO", 1}});
    const double k = c.titulo({{"VALOR", 1000.0}});
    custo(c, 1, k, 11, 600);
    custo(c, 2, k, 12, 400);
    c.abre(k);
    reabreCustos(c, k);
    auto& q = c.detalhe().Q_Custo_Titulo_Pagar;
    for (bool prescrito : {true, false}) {
        SCOPED_TRACE(prescrito);
        ASSERT_TRUE(q.Locate("ID_CUSTO_TITULO_PAGAR", data::Variant(prescrito ? 1.0 : 2.0)));
        c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Custo", [&](ui::Form& f) {
            auto& t = dynamic_cast<TF_Titulo_Pagar_Detalhe_Custo&>(f);
            EXPECT_EQ(t.Label3->Caption(), "Conta Contábil");
            EXPECT_EQ(t.DBEdit2->ReadOnly, prescrito);
            EXPECT_EQ(t.b_objeto->Enabled(), !prescrito);
            EXPECT_TRUE(t.DBEdit3->Enabled());
            if (prescrito) {
                EXPECT_DOUBLE_EQ(q.FieldByName("CODIGO_OBJETO_CUSTO").AsFloat(), 77);
                EXPECT_EQ(q.FieldByName("DESCRICAO_OBJETO_CUSTO").AsString(), "ADMINISTRACAO");
            }
            q.Cancel();
            f.Close();
        });
        c.detalhe().Dialogo(payables::DialogoTitulo::Custo)->AlteraRegistro(q);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
}

TEST(PayablesCustoForm, TheAccountIsCheckedAndShownWithItsCodeAndASaveNeedsIt) {
    DialogosArea dialogos;
    Cenario c;
    empenhos(c);
    c.fx().row("KORVA_GER.OBJETO_CUSTO", {{"CODIGO_OBJETO_CUSTO", 77}, {"DESCRICAO", "ADMINISTRACAO"}, {"ATIVO", 1}});
    c.fx().row("KORVA_GER.OBJETO_CUSTO_FUNCIONARIO", {{"CODIGO_FUNCIONARIO", 1}, {"CODIGO_OBJETO_CUSTO", 77}});
    c.fx().row("KORVA_GER.EMPENHO", {{"CODIGO_EMPENHO", 123},
                                     {"DESCRICAO", "DESCRICAO"},
                                     {"ATIVO", 1},
                                     {"TIPO_EMPENHO_FINANCEIRO", 1},
                                     {"CODIGO_GRUPO_EMPENHO", 1}});
    c.fx().row("KORVA_GER.EMPENHO_CONTA", {{"CODIGO_EMPRESA", 1}, {"CODIGO_EMPENHO", 123}, {"CODIGO_OBJETO_CUSTO", 77}});
    const double k = c.titulo({{"VALOR", 1000.0}});
    c.abre(k);
    reabreCustos(c, k);
    auto& q = c.detalhe().Q_Custo_Titulo_Pagar;
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Custo", [&](ui::Form& f) {
        auto& t = dynamic_cast<TF_Titulo_Pagar_Detalhe_Custo&>(f);
        c.agente.expectMessage(ui::mtInformation, "Cadastre um empenho válido!", {mrOk}, mrOk);
        ui::user::press(f, "B_Grava");
        ui::user::type(f, "DBEdit3", "123");
        ui::user::key(f, "Tab");
        EXPECT_EQ(q.FieldByName("DESCRICAO_EMPENHO").AsString(), "(123) DESCRICAO");
        c.agente.expectMessage(ui::mtWarning,
                               "Este empenho pode não estar cadastrado ou então não permitido para o usuário, pode não estar ativo ou "
                               "não ser um empenho financeiro! Verifique no cadastro de empenho!",
                               {mrOk}, mrOk);
        ui::user::type(f, "DBEdit3", "11");
        ui::user::key(f, "Tab");
        EXPECT_EQ(t.ActiveControl(), t.DBEdit3) << "11 is linked to no object of the user";
        q.Cancel();
        f.Close();
    });
    c.detalhe().Dialogo(payables::DialogoTitulo::Custo)->NovoRegistro(q);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

TEST(PayablesCustoForm, InReturnModeAChangedRowAsksToBeSaved) {
    DialogosArea dialogos;
    Cenario c;
    abreComUmCusto(c);
    // The list's caller opens it in return mode.
    c.browse->utiliza_devolucao = 1;
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Custo", [&](ui::Form& f) {
        EXPECT_FALSE(dynamic_cast<TF_Titulo_Pagar_Detalhe_Custo&>(f).B_Novo->Enabled());
        ui::user::type(f, "DBMemo1", "ajuste");
        ui::user::key(f, "Tab");
        f.Close();
    });
    c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo}, mrYes);
    ui::user::tab(c.detalhe(), "TabSheet2");
    ui::user::press(c.detalhe(), "b_modifica");
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_EQ(c.s().scalar("SELECT OBSERVACAO FROM KORVA_FIN.CUSTO_TITULO_PAGAR").asString(), "ajuste");
}

TEST(PayablesCustoForm, InReturnModeTheCostButtonsStoreTheRowAtOnce) {
    DialogosArea dialogos;
    Cenario c;
    empenhos(c);
    c.fx().row("KORVA_GER.OBJETO_CUSTO", {{"CODIGO_OBJETO_CUSTO", 77}, {"DESCRICAO", "ADMINISTRACAO"}, {"ATIVO", 1}});
    c.fx().row("KORVA_GER.OBJETO_CUSTO_FUNCIONARIO", {{"CODIGO_FUNCIONARIO", 1}, {"CODIGO_OBJETO_CUSTO", 77}});
    c.fx().row("KORVA_GER.EMPENHO_CONTA", {{"CODIGO_EMPRESA", 1}, {"CODIGO_EMPENHO", 11}, {"CODIGO_OBJETO_CUSTO", 77}});
    const double k = c.titulo({{"VALOR", 1000.0}});
    c.abre(k);
    reabreCustos(c, k);
    // The list's caller outside this module opens it in return mode.
    c.browse->utiliza_devolucao = 1;
    c.q().Edit();
    c.q().FieldByName("OBSERVACAO").SetAsString("não gravar");
    auto& d = c.detalhe();
    auto linhas = [&] { return c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.CUSTO_TITULO_PAGAR").asInt(); };
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Custo", [&](ui::Form& f) {
        EXPECT_EQ(d.Q_Custo_Titulo_Pagar.State(), data::DataSetState::Insert);
        ui::user::type(f, "DBEdit3", "11");
        ui::user::key(f, "Tab");
        ui::user::press(f, "B_Grava");
    });
    ui::user::tab(d, "TabSheet2");
    ui::user::press(d, "b_adiciona");
    ASSERT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_EQ(linhas(), 1);
    EXPECT_EQ(c.coluna(k, "OBSERVACAO"), "") << "the title is not saved first";

    c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Custo", [&](ui::Form& f) {
        EXPECT_EQ(d.Q_Custo_Titulo_Pagar.State(), data::DataSetState::Edit);
        ui::user::type(f, "DBMemo1", "ajuste");
        ui::user::key(f, "Tab");
        ui::user::press(f, "B_Grava");
    });
    // A changed title value would have the title saved first outside this mode.
    c.q().FieldByName("VALOR").SetAsFloat(1200);
    ui::user::press(d, "b_modifica");
    ASSERT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_EQ(c.s().scalar("SELECT OBSERVACAO FROM KORVA_FIN.CUSTO_TITULO_PAGAR").asString(), "ajuste");
    EXPECT_EQ(c.coluna(k, "VALOR"), "1000");

    // A user without the update right is only shown the row, as on the normal road.
    c.s().execute("INSERT INTO KORVA.DIREITO_USUARIO (USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES (USER, 0, 1, 0)");
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Custo", [&](ui::Form& f) {
        EXPECT_FALSE(static_cast<ui::Control*>(f.FindComponent("B_Grava"))->Enabled());
        ui::user::press(f, "B_Sair");
    });
    ui::user::press(d, "b_modifica");
    ASSERT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_EQ(c.s().scalar("SELECT OBSERVACAO FROM KORVA_FIN.CUSTO_TITULO_PAGAR").asString(), "ajuste");
    c.s().execute("DELETE FROM KORVA.DIREITO_USUARIO WHERE USUARIO = USER");

    // No question before the delete, only what is left of the value on the screen.
    c.agente.expectMessage(ui::mtWarning, "Atenção! Faltam 1200 a serem distribuídos na apuração dos custos!!!", {mrOk}, mrOk);
    ui::user::press(d, "b_exclui");
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_EQ(linhas(), 0);
}

TEST(PayablesCustoForm, TheRowOfAClosedInvoiceCannotBeChanged) {
    DialogosArea dialogos;
    Cenario c;
    abreComUmCusto(c);
    c.detalhe().v_nota_entrada_fechado = true;
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Custo", [&](ui::Form& f) {
        auto& t = dynamic_cast<TF_Titulo_Pagar_Detalhe_Custo&>(f);
        EXPECT_FALSE(t.DBEdit1->Enabled());
        EXPECT_TRUE(t.DBEdit3->ReadOnly);
        EXPECT_FALSE(t.b_empenho->Enabled());
        EXPECT_FALSE(t.B_Grava->Enabled());
        EXPECT_FALSE(t.B_Novo->Enabled());
        f.Close();
    });
    ui::user::tab(c.detalhe(), "TabSheet2");
    ui::user::press(c.detalhe(), "b_modifica");
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}
