// The title's cost rows: the right to change them, the new row's value, the checks before a row is
// posted, the lock of the costs an invoice generated, the apportionment check, the generation from the
// invoice inside the title's save, and the cost row form.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "CenarioTitulo.h"
#include "platform/ui/Actions.h"
#include "payables/RegistroArea.h"
#include "payables/TituloPagarNota.h"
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

// The cost tab's three buttons each refuse a user without the right, or with no employee row at all.
TEST(PayablesCustos, WithoutTheRightNoOperationOnTheDistribution) {
    for (bool semFuncionario : {false, true}) {
        Cenario c;
        empenhos(c);
        if (semFuncionario) c.s().execute("DELETE FROM KORVA_RH.FUNCIONARIO");
        else c.s().execute("UPDATE KORVA_RH.FUNCIONARIO SET PERMITE_EXCLUIR_DISTRIB_FIN = 0");
        const double k = c.titulo({{"VALOR", 1000.0}});
        custo(c, 1, k, 11, 1000);
        c.abre(k);
        c.naTela([&](payables::TF_Titulo_Pagar_Detalhe& d) {
            ui::user::tab(d, "TabSheet2");
            for (auto [botao, palavra] :
                 {std::pair{"b_adiciona", "adicionar"}, std::pair{"b_modifica", "alterar"}, std::pair{"b_exclui", "excluir"}}) {
                c.agente.expectMessage(ui::mtInformation,
                                       std::string("Usuário não possui permissão para ") + palavra + " a Distribuição Financeira !",
                                       {mrOk}, mrOk);
                ui::user::press(d, botao);
                EXPECT_TRUE(c.agente.done()) << palavra << ::testing::PrintToString(c.agente.pending());
            }
        });
        EXPECT_TRUE(c.agente.done()) << semFuncionario;
        EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.CUSTO_TITULO_PAGAR").asInt(), 1);
    }
}

// "Adiciona" on the cost tab of a title opened for editing: the new row starts with what is left of the
// title's value to distribute, the whole value when nothing is distributed yet.
TEST(PayablesCustos, ANewRowStartsWithWhatIsLeftToDistribute) {
    DialogosArea dialogos;
    Cenario c;
    empenhos(c);
    const double com = c.titulo({{"VALOR", 1000.0}});
    custo(c, 1, com, 11, 600);
    const double sem = c.titulo({{"VALOR", 1000.0}});
    for (auto [titulo, resto] : {std::pair{com, 400.0}, std::pair{sem, 1000.0}}) {
        c.abre(titulo);
        c.naTela([&](payables::TF_Titulo_Pagar_Detalhe& d) {
            c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Custo", [&](ui::Form& f) {
                EXPECT_DOUBLE_EQ(d.Q_Custo_Titulo_Pagar.FieldByName("VALOR").AsFloat(), resto);
                EXPECT_DOUBLE_EQ(d.Q_Custo_Titulo_Pagar.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat(), titulo);
                c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, ui::mrCancel},
                                       mrNo);
                ui::user::press(f, "B_Sair");
            });
            ui::user::tab(d, "TabSheet2");
            ui::user::press(d, "b_adiciona");
        });
        EXPECT_TRUE(c.agente.done()) << resto << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
    }
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.CUSTO_TITULO_PAGAR").asInt(), 1);
}

// The row's own check of the commitment's group, posted on the cost list: no road of the screen reaches it,
// as the account's check (at its field's exit and again at the cost form's save) refuses a commitment
// outside an expense group first, with its own message.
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
        DialogosArea dialogos;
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
        custo(c, 901, k, 11, 1000);
        // Commitment 12 is the user's through a cost object of his.
        c.fx().row("KORVA_GER.OBJETO_CUSTO", {{"CODIGO_OBJETO_CUSTO", 77}, {"DESCRICAO", "ADMINISTRACAO"}, {"ATIVO", 1}});
        c.fx().row("KORVA_GER.OBJETO_CUSTO_FUNCIONARIO", {{"CODIGO_FUNCIONARIO", 1}, {"CODIGO_OBJETO_CUSTO", 77}});
        c.fx().row("KORVA_GER.EMPENHO_CONTA", {{"CODIGO_EMPRESA", 1}, {"CODIGO_EMPENHO", 12}, {"CODIGO_OBJETO_CUSTO", 77}});
        c.abre(k);
        // On the cost tab of the title opened through "Altera", the cost form opened by "Modifica" on the
        // row or by "Adiciona", typed and saved; the refusal keeps the form, left with "Sair".
        const auto noFormulario = [&](const char* botao, const char* campo, const char* valor, bool recusa, const char* o_que) {
            c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Custo", [&](ui::Form& f) {
                ui::user::type(f, campo, valor);
                ui::user::key(f, "Tab");
                if (recusa) c.agente.expectMessage(ui::mtError, texto, {mrOk}, mrOk);
                ui::user::press(f, "B_Grava");
                EXPECT_TRUE(c.agente.done()) << o_que << testing::PrintToString(c.agente.pending());
                EXPECT_TRUE(c.erros.empty()) << o_que << testing::PrintToString(c.erros);
                // A refused row is still there to give up.
                if (recusa) {
                    EXPECT_TRUE(f.Visible()) << o_que;
                    c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, ui::mrCancel},
                                           mrNo);
                }
                ui::user::press(f, "B_Sair");
            });
            if (std::string(botao) == "b_modifica") ui::user::pick(c.detalhe(), "DBGrid2", 1);
            ui::user::press(c.detalhe(), botao);
            EXPECT_TRUE(c.agente.done()) << o_que << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
        };
        const auto linhas = [&c, k] {
            return size_t(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :K", {{"K", k}}).asInt());
        };
        // The account of the invoice's row.
        const auto empenhoDaLinha = [&c] {
            return c.s().scalar("SELECT CODIGO_EMPENHO FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE ID_CUSTO_TITULO_PAGAR = 901").asString();
        };
        c.naTela([&](TF_Titulo_Pagar_Detalhe& d) {
            ui::user::tab(d, "TabSheet2");
            noFormulario("b_modifica", "DBEdit1", "990", false, "a value change passes");
            EXPECT_EQ(c.s().scalar("SELECT VALOR FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE ID_CUSTO_TITULO_PAGAR = 901").asDouble(), 990);
            noFormulario("b_modifica", "DBEdit3", "12", !antesDoSistema, "another account");
            EXPECT_EQ(empenhoDaLinha(), antesDoSistema ? "12" : "11");
            noFormulario("b_adiciona", "DBEdit3", "12", !antesDoSistema, "a new row");
            EXPECT_EQ(linhas(), antesDoSistema ? 2u : 1u);
            // A deletion.
            c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {mrYes, mrNo}, mrYes);
            if (!antesDoSistema)
                c.agente.expectMessage(ui::mtError, texto, {mrOk}, mrOk);
            else
                c.agente.expectMessage(ui::mtWarning, "Atenção! Faltam 10 a serem distribuídos na apuração dos custos!!!", {mrOk}, mrOk);
            ui::user::pick(d, "DBGrid2", 1);
            ui::user::press(d, "b_exclui");
            EXPECT_TRUE(c.agente.done()) << "a deletion" << testing::PrintToString(c.agente.pending());
            // Before the system's date the first row of the grid, the new one, goes; after it the invoice's stays.
            EXPECT_EQ(linhas(), 1u);
            EXPECT_EQ(empenhoDaLinha(), antesDoSistema ? "12" : "11");
        });
        EXPECT_TRUE(c.agente.done()) << antesDoSistema << testing::PrintToString(c.agente.failures());
    }
}

// A species that obliges the apportionment: leaving a title opened for editing is refused until its cost
// rows add up to its value to the cent; a title opened to be viewed only is left with nothing checked.
TEST(PayablesCustos, TheApportionmentMustMatchTheTitleToTheCent) {
    Cenario c;
    empenhos(c);
    c.s().execute("UPDATE KORVA_FIN.ESPECIE_TITULO SET OBRIGATORIO_RATEIO_CUSTO_PAGAR = 1 WHERE CODIGO_ESPECIE = 'DUP'");
    const double k = c.titulo({{"VALOR", 1000.0}});
    c.abre(k);
    // Each refused close keeps the form on the screen for another turn.
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe", [&](ui::Form& f) {
        c.agente.expectMessage(ui::mtError, textoRateio("0,00", "1.000,00"), {mrOk}, mrOk);  // no cost row at all
        c.agente.expectForm("TF_Titulo_Pagar_Detalhe", [&](ui::Form& f2) {
            EXPECT_EQ(c.q().State(), data::DataSetState::Edit);
            custo(c, 1, k, 11, 600);
            custo(c, 2, k, 12, 399.99);
            c.agente.expectMessage(ui::mtError, textoRateio("999,99", "1.000,00"), {mrOk}, mrOk);
            c.agente.expectForm("TF_Titulo_Pagar_Detalhe", [&](ui::Form& f3) {
                EXPECT_EQ(c.q().State(), data::DataSetState::Edit);
                c.s().execute("UPDATE KORVA_FIN.CUSTO_TITULO_PAGAR SET VALOR = 400 WHERE ID_CUSTO_TITULO_PAGAR = 2");
                ui::user::press(f3, "B_Sair");
            });
            ui::user::press(f2, "B_Sair");
        });
        ui::user::press(f, "B_Sair");
    });
    ui::user::press(*c.browse, "B_Altera");
    EXPECT_TRUE(c.agente.done()) << ::testing::PrintToString(c.agente.pending()) << ::testing::PrintToString(c.agente.failures());
    // Approved, and the company does not let approved titles change: the title is only shown.
    c.s().execute("UPDATE KORVA_FIN.CUSTO_TITULO_PAGAR SET VALOR = 1 WHERE ID_CUSTO_TITULO_PAGAR = 2");
    c.fx().row("KORVA_FIN.TITULO_PAGAR_APROVACAO", {{"SEQUENCIAL_TITULO_PAGAR", k}, {"TIPO", "A"}});
    c.abre(k);
    // The read-only view checks nothing: one turn, and the form is gone.
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe", [&](ui::Form& f) { ui::user::press(f, "B_Sair"); });
    ui::user::press(*c.browse, "B_Altera");
    EXPECT_TRUE(c.agente.done()) << ::testing::PrintToString(c.agente.pending()) << ::testing::PrintToString(c.agente.failures());
}

TEST(PayablesCustos, DeletingTheLastRowWarnsWhatIsLeft) {
    DialogosArea dialogos;
    Cenario c;
    empenhos(c);
    const double k = c.titulo({{"VALOR", 1000.0}});
    custo(c, 1, k, 11, 1000);
    c.abre(k);
    c.naTela([&](payables::TF_Titulo_Pagar_Detalhe& d) {
        c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {mrYes, mrNo}, mrYes);
        c.agente.expectMessage(ui::mtWarning, "Atenção! Faltam 1000 a serem distribuídos na apuração dos custos!!!", {mrOk}, mrOk);
        ui::user::tab(d, "TabSheet2");
        ui::user::pick(d, "DBGrid2", 1);
        ui::user::press(d, "b_exclui");
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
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
        // The database refuses the second generated row: the title's new value is applied by then.
        if (falha) {
            ASSERT_EQ(sqlite3_exec(c.s().handle(),
                                   "CREATE TRIGGER FALHA_CUSTO AFTER INSERT ON \"KORVA_FIN.CUSTO_TITULO_PAGAR\""
                                   " WHEN NEW.CODIGO_EMPENHO = 12 BEGIN SELECT RAISE(ABORT, 'falha na geração'); END",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
        }
        c.abre(k);
        // The clerk types the new value into the title opened for editing and saves it.
        c.agente.expectForm("TF_Titulo_Pagar_Detalhe", [&](ui::Form& d) {
            c.digita("DBEdit7", "800");
            ui::user::press(d, "B_Grava");
            if (falha) {
                // The value's exit and the save each try the generation, and each is refused.
                EXPECT_EQ(c.erros.size(), 2u) << testing::PrintToString(c.erros);
                for (const std::string& e : c.erros) EXPECT_NE(e.find("falha na geração"), std::string::npos) << e;
                EXPECT_EQ(c.coluna(k, "VALOR"), "1000");
                EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.CUSTO_TITULO_PAGAR").asInt(), 0);
                // The clerk gives the change up.
                c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, ui::mrCancel},
                                       mrNo);
                ui::user::press(d, "B_Sair");
            } else {
                EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
                EXPECT_EQ(c.coluna(k, "VALOR"), "800");
                EXPECT_EQ(c.s().scalar("SELECT SUM(VALOR) FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :K", {{"K", k}})
                              .asDouble(),
                          800);
                EXPECT_EQ(c.detalhe().Q_Custo_Titulo_Pagar.RecordCount(), 2);
            }
        });
        ui::user::press(*c.browse, "B_Altera");
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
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
        c.naTela([&](payables::TF_Titulo_Pagar_Detalhe& d) {
            c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Custo", [&](ui::Form& f) {
                auto& t = dynamic_cast<TF_Titulo_Pagar_Detalhe_Custo&>(f);
                EXPECT_FALSE(t.DBEdit3->Enabled());
                EXPECT_FALSE(t.DBEdit2->Enabled());
                EXPECT_FALSE(t.b_empenho->Enabled());
                EXPECT_FALSE(t.b_objeto->Enabled());
                EXPECT_TRUE(t.DBEdit1->Enabled());
                EXPECT_EQ(t.Panelhistorico->Visible(), historico);
                EXPECT_EQ(t.Label3->Caption(), "Empenho");
                ui::user::press(f, "B_Sair");
            });
            ui::user::tab(d, "TabSheet2");
            ui::user::pick(d, "DBGrid2", 1);
            ui::user::press(d, "b_modifica");
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
}

// Under the unified chart the account typed in a new row prescribes its cost object when it has one
// (filled and locked); an account without a cost centre takes none.
TEST(PayablesCustoForm, WithTheUnifiedChartAnAccountWithOneObjectFillsAndLocksIt) {
    DialogosArea dialogos;
    Cenario c;
    empenhos(c);
    c.s().execute("UPDATE KORVA.CONFIG_KORVA SET PLANO_CONTAS_UNIFICADO = 1");
    c.fx().row("KORVA_GER.OBJETO_CUSTO", {{"CODIGO_OBJETO_CUSTO", 77}, {"DESCRICAO", "ADMINISTRACAO"}, {"ATIVO", 1}});
    c.fx().row("KORVA_GER.OBJETO_CUSTO", {{"CODIGO_OBJETO_CUSTO", 78}, {"DESCRICAO", "VENDAS"}, {"ATIVO", 1}});
    c.fx().row("KORVA_FIS.CONTA_CONTABIL",
               {{"CODIGO_CONTA_CONTABIL", 500}, {"CODIGO_EMPRESA", 1}, {"CONTA", "11"}, {"DESCRICAO", "DESPESAS"}, {"POSSUI_CENTRO_CUSTO", 1}});
    c.fx().row("KORVA_FIS.CONTA_CONTABIL",
               {{"CODIGO_CONTA_CONTABIL", 501}, {"CODIGO_EMPRESA", 1}, {"CONTA", "12"}, {"DESCRICAO", "OUTRAS"}, {"POSSUI_CENTRO_CUSTO", 0}});
    c.fx().row("KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO", {{"CODIGO_CONTA_CONTABIL", 500}, {"CODIGO_OBJETO_CUSTO", 77}});
    const double k = c.titulo({{"VALOR", 1000.0}});
    c.abre(k);
    c.naTela([&](payables::TF_Titulo_Pagar_Detalhe& d) {
        auto& q = d.Q_Custo_Titulo_Pagar;
        c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Custo", [&](ui::Form& f) {
            auto& t = dynamic_cast<TF_Titulo_Pagar_Detalhe_Custo&>(f);
            ASSERT_EQ(q.State(), data::DataSetState::Insert);
            ui::user::type(f, "DBEdit3", "11");
            ui::user::key(f, "Tab");
            EXPECT_DOUBLE_EQ(q.FieldByName("CODIGO_OBJETO_CUSTO").AsFloat(), 77);
            EXPECT_EQ(q.FieldByName("DESCRICAO_OBJETO_CUSTO").AsString(), "ADMINISTRACAO");
            EXPECT_FALSE(t.b_objeto->Enabled());
            EXPECT_TRUE(t.DBEdit2->ReadOnly);
            ui::user::type(f, "DBEdit3", "12");
            ui::user::key(f, "Tab");
            EXPECT_TRUE(q.FieldByName("CODIGO_OBJETO_CUSTO").IsNull()) << "no cost centre, no cost object";
            c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, ui::mrCancel}, mrNo);
            ui::user::press(f, "B_Sair");
        });
        ui::user::tab(d, "TabSheet2");
        ui::user::press(d, "b_adiciona");
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
    });
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.CUSTO_TITULO_PAGAR").asInt(), 0);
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
    c.naTela([&](payables::TF_Titulo_Pagar_Detalhe& d) {
        auto& q = d.Q_Custo_Titulo_Pagar;
        ui::user::tab(d, "TabSheet2");
        for (bool prescrito : {true, false}) {
            SCOPED_TRACE(prescrito);
            c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Custo", [&](ui::Form& f) {
                auto& t = dynamic_cast<TF_Titulo_Pagar_Detalhe_Custo&>(f);
                EXPECT_EQ(q.FieldByName("ID_CUSTO_TITULO_PAGAR").AsFloat(), prescrito ? 1 : 2);
                EXPECT_EQ(t.Label3->Caption(), "Conta Contábil");
                EXPECT_EQ(t.DBEdit2->ReadOnly, prescrito);
                EXPECT_EQ(t.b_objeto->Enabled(), !prescrito);
                EXPECT_TRUE(t.DBEdit3->Enabled());
                if (prescrito) {
                    EXPECT_DOUBLE_EQ(q.FieldByName("CODIGO_OBJETO_CUSTO").AsFloat(), 77);
                    EXPECT_EQ(q.FieldByName("DESCRICAO_OBJETO_CUSTO").AsString(), "ADMINISTRACAO");
                    // What the opening filled is a change: leaving asks.
                    c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                           {mrYes, mrNo, ui::mrCancel}, mrNo);
                }
                ui::user::press(f, "B_Sair");
            });
            ui::user::pick(d, "DBGrid2", prescrito ? 1 : 2);
            ui::user::press(d, "b_modifica");
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
        }
    });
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
    c.naTela([&](payables::TF_Titulo_Pagar_Detalhe& d) {
        auto& q = d.Q_Custo_Titulo_Pagar;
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
            c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, ui::mrCancel}, mrNo);
            ui::user::press(f, "B_Sair");
        });
        ui::user::tab(d, "TabSheet2");
        ui::user::press(d, "b_adiciona");
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
    });
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.CUSTO_TITULO_PAGAR").asInt(), 0);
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

// The title of a closed invoice, opened from its header: its cost row is shown and nothing in it can change.
TEST(PayablesCustoForm, TheRowOfAClosedInvoiceCannotBeChanged) {
    DialogosArea dialogos;
    Cenario c;
    empenhos(c);
    const double k = c.titulo({{"VALOR", 1000.0}});
    custo(c, 1, k, 11, 1000);
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe", [&](ui::Form& d) {
        c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Custo", [&](ui::Form& f) {
            auto& t = dynamic_cast<TF_Titulo_Pagar_Detalhe_Custo&>(f);
            EXPECT_FALSE(t.DBEdit1->Enabled());
            EXPECT_TRUE(t.DBEdit3->ReadOnly);
            EXPECT_FALSE(t.b_empenho->Enabled());
            EXPECT_FALSE(t.B_Grava->Enabled());
            EXPECT_FALSE(t.B_Novo->Enabled());
            ui::user::press(f, "B_Sair");
        });
        ui::user::tab(d, "TabSheet2");
        ui::user::press(d, "b_modifica");
        ui::user::press(d, "B_Sair");
    });
    payables::AlteraTituloNota(k, true);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
}
