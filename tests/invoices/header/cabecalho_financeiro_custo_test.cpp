// The invoice's cost distribution: new lines take the remainder, the employee's rights and the
// approved titles guard changes, the checks of a line, and the line form's account rule.
#include <gtest/gtest.h>

#include "tests/invoices/CenarioFinanceiro.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Custo_Novo.h"
#include "platform/ui/Actions.h"
#include "platform/ui/DBText.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Custo_Novo;
using invoices::TF_Nota_Entrada_Detalhe_Novo;
using ui::mrOk;
using ui::mrYes;

namespace {

// Commitments 3101 (expenses) and 3102 (an operating group), accounts 3101 (cost centre, one cost
// object), 3102 (no cost centre), 3103 (with a child account), the user's employee with the right to
// change the distribution, and a line of 400 already there.
void cadastros(CenarioFinanceiro& k, int permite = 1) {
    for (const char* sql : {
             "INSERT INTO KORVA_GER.GRUPO_EMPENHO (CODIGO_GRUPO_EMPENHO, DESCRICAO, TIPO) VALUES (1, 'DESPESAS', 'D'), (2, 'OPERACIONAL', 'O')",
             "INSERT INTO KORVA_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO, CODIGO_GRUPO_EMPENHO)"
             " VALUES (3101, 'INSUMOS', 1, 1, 1), (3102, 'SERVICOS', 1, 1, 1), (3109, 'OPERACIONAL', 1, 1, 2)",
             "INSERT INTO KORVA_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (10, 'ABATE', 1), (11, 'DESOSSA', 1)",
             "INSERT INTO KORVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, CONTA_PAI, DESCRICAO,"
             " POSSUI_CENTRO_CUSTO, ATIVA) VALUES (1, 1, 3101, NULL, 'INSUMOS', 1, 1), (2, 1, 3102, NULL, 'SERVICOS', 0, 1),"
             " (3, 1, 3103, NULL, 'GRUPO', 0, 1), (4, 1, 3104, 3103, 'FILHA', 0, 1)",
             "INSERT INTO KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (1, 10)",
             "INSERT INTO KORVA_GER.OBJETO_CUSTO_FUNCIONARIO (CODIGO_FUNCIONARIO, CODIGO_OBJETO_CUSTO) VALUES (7, 10), (7, 11)",
             "UPDATE KORVA.CONFIG_KORVA SET DATA_SISTEMA_CUSTO_NE = SYSDATE - 400",
             "INSERT INTO KORVA_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPENHO, VALOR, ORIGEM)"
             " VALUES (KORVA_MAT.SQ_NOTA_ENTRADA_CUSTO.NEXTVAL, 1, 3101, 400, 'M')"})
        k.s().execute(sql);
    k.s().execute("INSERT INTO KORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, PERMITE_EXCLUIR_DISTRIB_FIN, ALTERAR_DISTRIBUICAO)"
                  " VALUES (7, 'KORVA', 'KORVA', :P, 0)",
                  {{"P", permite}});
}

TF_Nota_Entrada_Detalhe_Custo_Novo& linha(ui::Form& f) { return dynamic_cast<TF_Nota_Entrada_Detalhe_Custo_Novo&>(f); }

double distribuido(CenarioFinanceiro& k) {
    return k.s().scalar("SELECT NVL(SUM(VALOR), 0) FROM KORVA_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asDouble();
}

}  // namespace

TEST(InvoicesCabecalhoFinanceiroCusto, ANewLineTakesTheRemainderAndAFullDistributionTakesNoMore) {
    CenarioFinanceiro k;
    cadastros(k);
    k.financeiro([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ASSERT_TRUE(f.GrCusto->Visible());
        EXPECT_DOUBLE_EQ(f.Q_Total_Custo.FieldByName("A_DISTRIBUIR").AsFloat(), 600);
        EXPECT_FALSE(f.b_add_vencimento->Enabled()) << "no title while value is left to distribute";
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Custo_Novo", [&](ui::Form& form) {
            TF_Nota_Entrada_Detalhe_Custo_Novo& l = linha(form);
            data::Query& q = f.Q_DistribuicaoCusto;
            EXPECT_DOUBLE_EQ(q.FieldByName("VALOR").AsFloat(), 600);
            EXPECT_EQ(q.FieldByName("ORIGEM").AsString(), "M");
            q.FieldByName("CODIGO_EMPENHO").SetAsFloat(3102);
            ui::user::press(l, "B_Grava");
        });
        ui::user::press(f, "b_add_custo");
        EXPECT_DOUBLE_EQ(f.Q_Total_Custo.FieldByName("A_DISTRIBUIR").AsFloat(), 0);
        EXPECT_TRUE(f.b_add_vencimento->Enabled()) << "fully distributed: the due-date buttons follow";
        k.c.agente.expectMessage(ui::mtWarning, "Não há mais Saldo a ser Distribuído!!!", {mrOk}, mrOk);
        ui::user::press(f, "b_add_custo");
    });
    EXPECT_DOUBLE_EQ(distribuido(k), 1000);
    EXPECT_TRUE(k.c.agente.done());
    EXPECT_TRUE(k.c.erros.empty()) << (k.c.erros.empty() ? "" : k.c.erros.front());
}

TEST(InvoicesCabecalhoFinanceiroCusto, WithoutTheEmployeesRightTheDistributionStaysAsItIs) {
    CenarioFinanceiro k;
    cadastros(k, 0);
    k.financeiro([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ASSERT_EQ(f.Q_DistribuicaoCusto.RecordCount(), 1);
        k.c.agente.expectMessage(ui::mtInformation, "Usuário não possui permissão para alterar a Distribuição Financeira !", {mrOk}, mrOk);
        ui::user::press(f, "b_modifica_custo");
        k.c.agente.expectMessage(ui::mtInformation, "Usuário não possui permissão para excluir a Distribuição Financeira !", {mrOk}, mrOk);
        ui::user::press(f, "b_exclui_custo");
    });
    EXPECT_DOUBLE_EQ(distribuido(k), 400);
    EXPECT_TRUE(k.c.agente.done());
}

// An approved title of the invoice blocks a user without ALTERAR_DISTRIBUICAO wherever the title list
// stands; a forecast's approval ('P') does not.
TEST(InvoicesCabecalhoFinanceiroCusto, ApprovedTitlesGuardTheDistributionWhateverTheCurrentTitle) {
    for (const char* origem : {"M", "P"}) {
        SCOPED_TRACE(origem);
        CenarioFinanceiro k;
        cadastros(k);
        k.s().execute("UPDATE KORVA.CONFIG_KORVA SET APROVACAO_PAGAMENTO = 1");
        k.titulo({{"SITUACAO_APROVACAO", "A"}, {"ORIGEM", origem}, {"DATA_VENCIMENTO", db::Value::dateTime(k.s().now() + 1)}});
        k.titulo({{"DATA_VENCIMENTO", db::Value::dateTime(k.s().now() + 60)}});
        const bool bloqueia = std::string(origem) == "M";
        k.financeiro([&](TF_Nota_Entrada_Detalhe_Novo& f) {
            f.Q_Titulo_Pagar.Last();
            ASSERT_TRUE(f.Q_Titulo_Pagar.FieldByName("SITUACAO_APROVACAO").IsNull()) << "on the title that is not approved";
            if (bloqueia) {
                k.c.agente.expectMessage(
                    ui::mtInformation,
                    "Usuário não possui permissão para alterar a Distribuição Financeira de Títulos Aprovados ou Vistados !", {mrOk}, mrOk);
                ui::user::press(f, "b_modifica_custo");
                k.c.agente.expectMessage(
                    ui::mtInformation,
                    "Usuário não possui permissão para excluir a Distribuição Financeira de Títulos Aprovados ou Vistados !", {mrOk}, mrOk);
                ui::user::press(f, "b_exclui_custo");
            } else {
                k.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {mrYes, ui::mrNo}, mrYes);
                ui::user::press(f, "b_exclui_custo");
            }
        });
        EXPECT_DOUBLE_EQ(distribuido(k), bloqueia ? 400 : 0);
        EXPECT_TRUE(k.c.agente.done());
        EXPECT_TRUE(k.c.erros.empty()) << (k.c.erros.empty() ? "" : k.c.erros.front());
    }
}

// The save's checks of a line see what its fields hold, typed or stored. What the edits' own exits
// refuse never gets that far, so each case is a stored line (an old distribution, or one whose
// account belongs to another company) that the clerk opens for a change of its value and saves.
TEST(InvoicesCabecalhoFinanceiroCusto, TheChecksOfALine) {
    struct Caso {
        const char* nome;
        bool unificado;
        double empenho;
        double objeto;        // 0: none
        double contaContabil; // the stored account's key, 0: none
        const char* mensagem;
    };
    for (const Caso& c : {Caso{"grupo operacional", false, 3109, 0, 0,
                               "O empenho deve pertencer a um grupo de empenho do tipo 'Despesas' ou 'Não Operacionais' !"},
                          Caso{"conta com filhas", false, 3101, 0, 3, "Conta Contábil não é do último nível !"},
                          Caso{"conta de outra empresa", false, 3101, 0, 5, "Conta Contábil inválida !"},
                          Caso{"conta sem centro de custo", true, 3102, 11, 0,
                               "Objeto de Custo não Permitido! A Conta Contábil 3102 não requer Objeto de Custo! Verifique o Cadastro de "
                               "Plano de Contas !"}}) {
        SCOPED_TRACE(c.nome);
        CenarioFinanceiro k;
        cadastros(k);
        k.s().execute("INSERT INTO KORVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, CONTA_PAI, DESCRICAO,"
                      " POSSUI_CENTRO_CUSTO, ATIVA) VALUES (5, 2, 9999, NULL, 'OUTRA EMPRESA', 0, 1)");
        if (c.unificado) k.s().execute("UPDATE KORVA.CONFIG_KORVA SET PLANO_CONTAS_UNIFICADO = 1");
        k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA_CUSTO SET CODIGO_EMPENHO = :E, CODIGO_OBJETO_CUSTO = :O,"
                      " CODIGO_CONTA_CONTABIL = :C",
                      {{"E", c.empenho},
                       {"O", c.objeto ? db::Value::real(c.objeto) : db::Value()},
                       {"C", c.contaContabil ? db::Value::real(c.contaContabil) : db::Value()}});
        k.financeiro([&](TF_Nota_Entrada_Detalhe_Novo& f) {
            k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Custo_Novo", [&](ui::Form& form) {
                ui::user::type(form, "DBEdit4", "300");
                k.c.agente.expectMessage(ui::mtError, c.mensagem, {mrOk}, mrOk);
                ui::user::press(form, "B_Grava");
                EXPECT_TRUE(form.Visible()) << "the line stays in the form";
                // Leaving without keeping the change.
                k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                         {mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
                ui::user::press(form, "B_Sair");
            });
            ui::user::press(f, "b_modifica_custo");
        });
        EXPECT_DOUBLE_EQ(distribuido(k), 400);
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
        EXPECT_TRUE(k.c.erros.empty()) << (k.c.erros.empty() ? "" : k.c.erros.front());
    }
}

TEST(InvoicesCabecalhoFinanceiroCusto, TheLineFormsAccountRuleAndItsQuietOpening) {
    CenarioFinanceiro k;
    cadastros(k);
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET PLANO_CONTAS_UNIFICADO = 1");
    // The stored line names an account without cost centre but carries a cost object.
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA_CUSTO SET CODIGO_EMPENHO = 3102, CODIGO_OBJETO_CUSTO = 11");
    k.financeiro([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        data::Query& q = f.Q_DistribuicaoCusto;
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Custo_Novo", [&](ui::Form& form) {
            TF_Nota_Entrada_Detalhe_Custo_Novo& l = linha(form);
            // Opening for a change checked nothing and kept the line as stored.
            EXPECT_DOUBLE_EQ(q.FieldByName("CODIGO_OBJETO_CUSTO").AsFloat(), 11);
            EXPECT_TRUE(l.vchecaFormShow);
            // An account with exactly one cost object fills it and locks its edit.
            digita(form, "DBEdit2", "3101");
            EXPECT_DOUBLE_EQ(q.FieldByName("CODIGO_OBJETO_CUSTO").AsFloat(), 10);
            EXPECT_EQ(q.FieldByName("DESCRICAO_OBJETO_CUSTO").AsString(), "ABATE");
            EXPECT_FALSE(l.b_ObjetoCusto->Enabled());
            EXPECT_TRUE(l.DBEdit1->ReadOnly);
            // One without cost centre clears it.
            digita(form, "DBEdit2", "3102");
            EXPECT_TRUE(q.FieldByName("CODIGO_OBJETO_CUSTO").IsNull());
            EXPECT_EQ(l.lblEmpenho->Caption(), "Conta Contábil");
            EXPECT_FALSE(l.Panel1->Visible());
            q.Cancel();
            form.Close();
        });
        ui::user::press(f, "b_modifica_custo");
    });
    EXPECT_DOUBLE_EQ(k.s().scalar("SELECT CODIGO_OBJETO_CUSTO FROM KORVA_MAT.NOTA_ENTRADA_CUSTO").asDouble(), 11) << "nothing saved";
    EXPECT_TRUE(k.c.agente.done());
    EXPECT_TRUE(k.c.erros.empty()) << (k.c.erros.empty() ? "" : k.c.erros.front());
}

namespace {

std::string textoDe(ui::Form& f, const char* caption) {
    // The caption's label points at the text it names.
    auto* l = dynamic_cast<ui::Label*>(ui::user::find(f, caption));
    auto* t = l ? dynamic_cast<ui::DBText*>(l->FocusControl) : nullptr;
    return t && ui::user::reachable(t) ? t->Text() : "<" + std::string(caption) + " não mostrado>";
}

}  // namespace

// The tab says what the invoice is worth, what its lines hold and what is left; the grid's own menu adds
// the remainder, and the due-date buttons follow once nothing is left.
TEST(InvoicesCabecalhoFinanceiroCusto, TheTabShowsWhatIsLeftAndTheGridsMenuDistributesIt) {
    CenarioFinanceiro k;
    cadastros(k);
    k.financeiro([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        EXPECT_EQ(textoDe(f, "Valor Nota"), "1.000,00");
        EXPECT_EQ(textoDe(f, "Distribuído"), "400,00");
        EXPECT_EQ(textoDe(f, "A Distribuir"), "600,00");
        EXPECT_FALSE(f.b_add_vencimento->Enabled());
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Custo_Novo", [&](ui::Form& form) {
            f.Q_DistribuicaoCusto.FieldByName("CODIGO_EMPENHO").SetAsFloat(3102);
            ui::user::press(form, "B_Grava");
        });
        ui::user::pick(f, "grdCusto", 1);
        ASSERT_EQ(f.ActiveControl(), f.grdCusto);
        ui::user::press(f, "MenuItem2");
        EXPECT_EQ(textoDe(f, "Distribuído"), "1.000,00");
        EXPECT_EQ(textoDe(f, "A Distribuir"), "0,00");
        EXPECT_TRUE(f.b_add_vencimento->Enabled());
        // The grid's menu holds the three entries; its delete entry asks as the button does.
        std::vector<std::string> entradas;
        for (const ui::MenuItem* m : f.grdCusto->PopupMenu->Items().Items()) entradas.push_back(m->Caption);
        EXPECT_EQ(entradas, (std::vector<std::string>{"Adiciona", "Modifica", "Exclui"}));
        k.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {mrYes, ui::mrNo}, ui::mrNo);
        ui::user::press(f, "MenuItem5");
    });
    EXPECT_DOUBLE_EQ(distribuido(k), 1000);
    EXPECT_TRUE(k.c.agente.done());
    EXPECT_TRUE(k.c.erros.empty()) << (k.c.erros.empty() ? "" : k.c.erros.front());
}

// Under the unified chart the invoice's own commitment is an account, and its tab says so.
TEST(InvoicesCabecalhoFinanceiroCusto, UnderTheUnifiedChartTheAccountingTabNamesTheAccount) {
    for (const int unificado : {0, 1}) {
        SCOPED_TRACE(unificado);
        CenarioFinanceiro k;
        k.s().execute("UPDATE KORVA.CONFIG_KORVA SET PLANO_CONTAS_UNIFICADO = :U, UTILIZA_OBJETO_CUSTO_ENTRADA = 1", {{"U", unificado}});
        k.altera(CenarioFinanceiro::kNota, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            ui::user::tab(f, "tsContabil");
            EXPECT_EQ(ui::user::find(f, unificado ? "Conta Contábil" : "Empenho"), f.DBEdit23);
        });
        EXPECT_TRUE(k.c.erros.empty()) << (k.c.erros.empty() ? "" : k.c.erros.front());
    }
}
