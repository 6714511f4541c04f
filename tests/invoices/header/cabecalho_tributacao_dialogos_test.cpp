// The record forms of the tax tab: a typed main-tax line (exempt or other only, its observation taken
// from the nature), and an other-tax line with its fixed rates, withholding codes and a value the user
// may take over.
#include <gtest/gtest.h>

#include "tests/invoices/CenarioItensCabecalho.h"
#include "tests/invoices/first_generation/primeira_geracao_fechamento_cenario.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Tributacao_Novo.h"
#include "platform/db/Session.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Color.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;
using invoices::TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo;
using invoices::TF_Nota_Entrada_Detalhe_Tributacao_Novo;
using ui::mrOk;

namespace {

// A category that keeps the fiscal books and debits other taxes: the taxes tab shows both groups.
// The record forms and the item form come from the area's own registration, as the host composes it.
struct CenarioDialogos : CenarioItensReais {
    CenarioDialogos() {
        s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET LIVRO_FISCAL = 1, CONTA_DEBITO = 1 WHERE"
                    " SEQUENCIAL_CATEGORIA_ENTRADA = (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA"
                    " WHERE SEQUENCIAL_NOTA_ENTRADA = 1)");
    }
};

TEST(InvoicesCabecalhoTributacaoDialogos, ATypedMainLineIsExemptOrOtherAndTakesTheNaturesObservation) {
    CenarioDialogos k;
    k.s().execute("INSERT INTO KORVA_MAT.OBSERVACAO_IMPOSTO (SEQUENCIAL_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO,"
                  " CODIGO_TIPO_TRIBUTACAO, CODIGO_EMPRESA, OBSERVACAO) VALUES (2102, 1, 3, NULL, 'OUTRAS CONFORME RICMS')");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        auto* d = dynamic_cast<TF_Nota_Entrada_Detalhe_Tributacao_Novo*>(f.F_Nota_Entrada_Detalhe_Tributacao_Novo);
        ASSERT_NE(d, nullptr);
        ui::user::tab(f, "TabSheetImpostos");
        digita(f, "Edit1", "2102");  // the supplier is from another state
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Tributacao_Novo", [&](ui::Form& form) {
            data::Query& g = f.Q_Grid_Tributacao;
            EXPECT_EQ(g.FieldByName("CODIGO_TIPO_IMPOSTO").AsFloat(), 1);
            EXPECT_EQ(g.FieldByName("CODIGO_TIPO_TRIBUTACAO").AsFloat(), 2);
            EXPECT_EQ(d->cx->ItemIndex(), 1);
            for (int i = 0; i < 5; ++i) EXPECT_EQ(d->cx->ItemEnabled(i), i == 1 || i == 2) << i;
            EXPECT_TRUE(d->DBEdit1->Enabled());
            EXPECT_FALSE(d->DBEdit2->Enabled());
            EXPECT_EQ(d->DBEdit2->Color_, ui::clMenu);
            ui::user::type(form, "DBEdit1", "250");
            EXPECT_THROW(ui::user::type(form, "cx", "Tributado"), ui::AgentFailure);  // not offered
            EXPECT_EQ(d->cx->ItemIndex(), 1);
            ui::user::type(form, "cx", "Outras");
            ui::user::type(form, "DBEdit4", "0");  // leaving the taxation type brings the observation
            EXPECT_EQ(g.FieldByName("OBSERVACOES").AsString(), "OUTRAS CONFORME RICMS");
            ui::user::press(form, "B_Grava");
        });
        // The add/delete panel is hidden on the tab: the grid's menu runs its button.
        ui::user::popup(f, "grdTributacao");
        ui::user::press(f, "MenuItem1");
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
    });
    const auto linha = k.s().query("SELECT ORIGEM, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, OBSERVACOES, CODIGO_NATUREZA_OPERACAO"
                                   " FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1 AND ORIGEM = 'M'");
    ASSERT_EQ(linha.rows.size(), 1u);
    EXPECT_EQ(linha.rows[0][1].asDouble(), 3);
    EXPECT_EQ(linha.rows[0][2].asDouble(), 250);
    EXPECT_EQ(linha.rows[0][3].asString(), "OUTRAS CONFORME RICMS");
    EXPECT_EQ(linha.rows[0][4].asDouble(), 2102);
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

TEST(InvoicesCabecalhoTributacaoDialogos, OnlyNewOrTypedLinesOfAGoodsInvoiceMayBeTyped) {
    CenarioDialogos k;
    k.insereTributacao(801, 1, 1, "M");
    k.insereTributacao(802, 1, 1, "A");
    struct Caso {
        const char* nome;
        double frete;
        double linha;  // 0: a new line
        bool digitavel;
    };
    const Caso casos[] = {{"new line", 0, 0, true}, {"typed line", 0, 801, true}, {"generated line", 0, 802, false},
                          {"new line of a freight invoice", 1, 0, false}};
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        auto* d = dynamic_cast<TF_Nota_Entrada_Detalhe_Tributacao_Novo*>(f.F_Nota_Entrada_Detalhe_Tributacao_Novo);
        ASSERT_NE(d, nullptr);
        data::Query& g = f.Q_Grid_Tributacao;
        ui::user::tab(f, "TabSheetImpostos");
        digita(f, "Edit1", "2102");  // the supplier is from another state
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            if (!f.Registro().Modified()) f.Registro().Edit();
            f.Registro().FieldByName("EH_FRETE").SetAsFloat(c.frete);
            k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Tributacao_Novo", [&](ui::Form& form) {
                for (ui::Control* e : {static_cast<ui::Control*>(d->DBEdit1), static_cast<ui::Control*>(d->rtipoimposto),
                                       static_cast<ui::Control*>(d->cx), static_cast<ui::Control*>(d->DBEdit4)})
                    EXPECT_EQ(e->Enabled(), c.digitavel) << e->Name();
                EXPECT_FALSE(d->DBEdit2->Enabled());
                EXPECT_FALSE(d->DBEdit3->Enabled());
                if (c.linha == 0)
                    k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                             {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
                ui::user::press(form, "B_Sair");
            });
            if (c.linha == 0) {
                // The add/delete panel is hidden on the tab: the grid's menu runs its button.
                ui::user::popup(f, "grdTributacao");
                ui::user::press(f, "MenuItem1");
            } else {
                // The header offers no way to reopen a stored line (no button, menu entry or double click
                // on the tax grid): the record form's own rule is run directly.
                ASSERT_TRUE(g.Locate("SEQUENCIAL_TRIBUTACAO_ENTRADA", data::Variant(c.linha)));
                d->AlteraRegistro(g);
            }
        }
        f.Registro().Cancel();
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
}

// The other taxes' kinds of the company's country (fixed-rate INSS, IRRF that goes to the withholding
// declaration, CSRF for no category), the withholding codes IRRF permits, an invoice of 1000.
void tiposOutrosImpostos(db::Session& s) {
    s.execute("INSERT INTO KORVA_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, ENTRADA, TIPO_ALIQUOTA_IMP_RETENCAO,"
              " ALIQUOTA_FIXA_IMP_RETENCAO, INCLUIR_DIRF, PERMITIR_TODAS_CATEGORIAS, BASE_CALCULO_CUMULATIVA)"
              " VALUES (20, 'INSS', 1, 'F', 11, 0, 1, 0), (21, 'IRRF', 1, 'V', NULL, 1, 1, 0),"
              " (22, 'CSRF', 1, 'V', NULL, 0, 0, 0)");
    s.execute("INSERT INTO KORVA_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 20), (1, 21), (1, 22)");
    s.execute("INSERT INTO KORVA_FIS.TIPO_RETENCAO_IRRF (ID_TIPO_RETENCAO_IRRF, CODIGO_RETENCAO, DESCRICAO)"
              " VALUES (1, 1708, 'SERVICOS PROFISSIONAIS'), (2, 5952, 'CSRF')");
    s.execute("INSERT INTO KORVA_FIS.TIPO_IMPOSTO_RET_PERMITIDO (CODIGO_TIPO_IMPOSTO, ID_TIPO_RETENCAO_IRRF) VALUES (21, 1)");
    s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET VALOR_TOTAL = 1000 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
}

struct CenarioOutros : CenarioDialogos {
    CenarioOutros() { tiposOutrosImpostos(s()); }
};

TEST(InvoicesCabecalhoTributacaoDialogos, AnOtherTaxLineFollowsItsKind) {
    CenarioOutros k;
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        auto* d = dynamic_cast<TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo*>(f.F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo);
        ASSERT_NE(d, nullptr);
        data::Query& o = f.Q_Outra_Tributacao;
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo", [&](ui::Form& form) {
            EXPECT_TRUE(d->DBEdit1->Enabled());
            EXPECT_EQ(form.ActiveControl(), d->DBEdit1);
            // A fixed-rate kind takes its rate, and the rate is not typed.
            ui::user::type(form, "DBEdit1", "20");
            ui::user::type(form, "DBEdit2", "500");
            EXPECT_EQ(o.FieldByName("NOME_IMPOSTO").AsString(), "INSS");
            EXPECT_FALSE(d->DBEdit3->Enabled());
            EXPECT_EQ(o.FieldByName("ALIQUOTA").AsFloat(), 11);
            EXPECT_FALSE(d->pnlCodigoRetencao->Visible());
            entra(form, "DBEdit4");
            EXPECT_TRUE(d->DBEdit4->ReadOnly);  // until the box is ticked
            EXPECT_DOUBLE_EQ(o.FieldByName("IMPOSTO_CREDITADO").AsFloat(), 55);
            // Ticking hands the value to the user; the same base keeps it, a new one hands it back.
            ui::user::press(form, "chkLiberadoImposto");
            EXPECT_FALSE(d->DBEdit4->ReadOnly);
            EXPECT_EQ(d->DBEdit4->Color_, ui::RGB(255, 255, 128));
            EXPECT_EQ(form.ActiveControl(), d->DBEdit4);
            ui::user::type(form, "DBEdit4", "60");
            ui::user::type(form, "DBEdit2", "500");
            entra(form, "DBEdit4");
            EXPECT_DOUBLE_EQ(o.FieldByName("IMPOSTO_CREDITADO").AsFloat(), 60);
            EXPECT_EQ(o.FieldByName("LIBERADO_IMPOSTO_CREDITADO").AsFloat(), 1);
            ui::user::type(form, "DBEdit2", "400");
            entra(form, "DBEdit4");
            EXPECT_EQ(o.FieldByName("LIBERADO_IMPOSTO_CREDITADO").AsFloat(), 0);
            EXPECT_TRUE(d->DBEdit4->ReadOnly);
            EXPECT_DOUBLE_EQ(o.FieldByName("IMPOSTO_CREDITADO").AsFloat(), 44);
            ui::user::press(form, "B_Grava");
        });
        ui::user::tab(f, "TabSheetImpostos");
        ui::user::press(f, "b_add_tributacao");
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());

        // A kind that reports to the withholding declaration needs a permitted withholding code.
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo", [&](ui::Form& form) {
            ui::user::type(form, "DBEdit1", "21");
            ui::user::key(form, "Tab");
            EXPECT_TRUE(d->pnlCodigoRetencao->Visible());
            EXPECT_EQ(form.ActiveControl(), d->DBEdit5);
            EXPECT_TRUE(d->DBEdit3->Enabled());
            k.c.agente.expectMessage(ui::mtWarning, "Atenção! Código Retenção não localizado. Por favor verifique.", {mrOk}, mrOk);
            ui::user::type(form, "DBEdit5", "0");
            ui::user::type(form, "DBEdit2", "100");
            k.c.agente.expectMessage(ui::mtWarning,
                                     "Atenção! Este tipo de retenção não é permitido para este imposto! Verifique o cadastro "
                                     "de Tipo Imposto!",
                                     {mrOk}, mrOk);
            ui::user::type(form, "DBEdit5", "5952");
            ui::user::type(form, "DBEdit2", "100");
            ui::user::type(form, "DBEdit5", "1708");
            ui::user::type(form, "DBEdit3", "1,5");
            EXPECT_EQ(o.FieldByName("DESCRICAO_CODIGO_RETENCAO").AsString(), "SERVICOS PROFISSIONAIS");
            ui::user::press(form, "B_Grava");
        });
        ui::user::press(f, "b_add_tributacao");
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());

        // A kind neither for all categories nor linked to the invoice's is refused at once.
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo", [&](ui::Form& form) {
            k.c.agente.expectMessage(ui::mtWarning,
                                     "Atenção! Este tipo de imposto não é permitido para esta operação de entrada! Verifique "
                                     "o cadastro de Tipo Imposto!",
                                     {mrOk}, mrOk);
            ui::user::type(form, "DBEdit1", "22");
            ui::user::type(form, "DBEdit2", "1");
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                     {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
            ui::user::press(form, "B_Sair");
        });
        ui::user::press(f, "b_add_tributacao");
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
    });
    const auto linhas = k.s().query("SELECT CODIGO_TIPO_IMPOSTO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO, ID_TIPO_RETENCAO_IRRF"
                                    " FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"
                                    " AND CODIGO_TIPO_IMPOSTO >= 20 ORDER BY CODIGO_TIPO_IMPOSTO");
    ASSERT_EQ(linhas.rows.size(), 2u);
    EXPECT_EQ(linhas.rows[0][1].asDouble(), 400);
    EXPECT_EQ(linhas.rows[0][3].asDouble(), 44);
    EXPECT_EQ(linhas.rows[1][4].asDouble(), 1);
    EXPECT_DOUBLE_EQ(linhas.rows[1][3].asDouble(), 1.5);  // the rate's exit ran as the line was saved
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

TEST(InvoicesCabecalhoTributacaoDialogos, AClosedInvoicesOtherTaxesAreOnlyShown) {
    CenarioOutros k;
    k.s().execute("INSERT INTO KORVA_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                  " CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO, ORIGEM,"
                  " LIBERADO_IMPOSTO_CREDITADO) VALUES (811, 1, 20, 1, 100, 11, 11, 'M', 0)");
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'F' WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        auto* d = dynamic_cast<TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo*>(f.F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(f.Q_Outra_Tributacao.RecordCount(), 1);
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo", [&](ui::Form& form) {
            for (ui::Control* c : {static_cast<ui::Control*>(d->DBEdit1), static_cast<ui::Control*>(d->DBEdit2),
                                   static_cast<ui::Control*>(d->DBEdit3), static_cast<ui::Control*>(d->DBEdit4),
                                   static_cast<ui::Control*>(d->chkLiberadoImposto), static_cast<ui::Control*>(d->B_Grava),
                                   static_cast<ui::Control*>(d->B_Novo), static_cast<ui::Control*>(d->b_imposto)})
                EXPECT_FALSE(c->Enabled()) << c->Name();
            ui::user::press(form, "B_Sair");
        });
        ui::user::tab(f, "TabSheetImpostos");
        ui::user::press(f, "b_modifica_tributacao");
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
}

}  // namespace

// The withholding code's exit and the other-tax row's checks are one rule for both headers: the
// current dialog only ends the exit on a refused code and also refuses a negative one, the first
// generation keeps the focus on the code; the current tax page tells a base above the invoice's total in
// a message box, the first generation in a dialog box. The clerk adds an IRRF line on each header's tax
// page, types each code in turn, then a base above the total and the total itself, pressing "Grava".
TEST(InvoicesCabecalhoTributacaoDialogos, TheOtherTaxRulesRunUnderEachHeadersProfile) {
    const std::string naoLocalizado = "Atenção! Código Retenção não localizado. Por favor verifique.";
    const std::string naoPermitido =
        "Atenção! Este tipo de retenção não é permitido para este imposto! Verifique o cadastro de Tipo Imposto!";
    const std::string acima = "ATENÇÃO: a base de cálculo informada (1000,01) está maior que o total da nota (1000,00)";
    struct Codigo {
        const char* texto;
        std::string atual, primeira;  // what each header's exit says; empty: accepted
    };
    const Codigo codigos[] = {{"0", naoLocalizado, naoLocalizado},
                              {"-5", naoLocalizado, naoPermitido},
                              {"5952", naoPermitido, naoPermitido},
                              {"1708", "", ""}};
    struct Perfil {
        const char* nome;
        const char* tipo;  // the dialog's edits of the tax type, the code and the base
        const char* base;
        bool atual;
    };
    // `d` is the other-tax dialog shown for a new line; `agente` and `linhas` are the header's scene's.
    const auto digitaLinha = [&](const Perfil& p, ui::Form& d, ui::ScriptedAgent& agente, data::DataSet& linha) {
        SCOPED_TRACE(p.nome);
        ui::user::type(d, p.tipo, "21");
        ui::user::key(d, "Tab");
        ASSERT_TRUE(focado(d, "DBEdit5"));
        for (const Codigo& c : codigos) {
            SCOPED_TRACE(c.texto);
            const std::string& mensagem = p.atual ? c.atual : c.primeira;
            if (!mensagem.empty()) agente.expectMessage(ui::mtWarning, mensagem, {mrOk}, mrOk);
            ui::user::type(d, "DBEdit5", c.texto);
            ui::user::key(d, "Tab");
            EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.failures());
            EXPECT_EQ(focado(d, "DBEdit5"), !p.atual && !mensagem.empty()) << "a refusal holds the first generation's focus";
            EXPECT_EQ(linha.FieldByName("DESCRICAO_CODIGO_RETENCAO").AsString(), mensagem.empty() ? "SERVICOS PROFISSIONAIS" : "");
        }
        const std::size_t antes = agente.shown().size();
        agente.expectMessage(ui::mtWarning, acima, {mrOk}, mrOk);
        ui::user::type(d, p.base, "1000,01");
        ui::user::press(d, "B_Grava");
        EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.failures());
        ASSERT_EQ(agente.shown().size(), antes + 1);
        // The message box carries its own caption; the dialog box the application's.
        EXPECT_EQ(agente.shown().back().caption == "Atenção", p.atual);
        ui::user::type(d, p.base, "1000");
        ui::user::press(d, "B_Grava");
        EXPECT_EQ(agente.shown().size(), antes + 1) << "the base equal to the total is taken";
    };
    const auto gravada = [](db::Session& s) {
        return s.query("SELECT BASE_CALCULO, ID_TIPO_RETENCAO_IRRF FROM KORVA_MAT.TRIBUTACAO_ENTRADA"
                       " WHERE SEQUENCIAL_NOTA_ENTRADA = 1 AND CODIGO_TIPO_IMPOSTO = 21");
    };
    {
        CenarioOutros k;
        k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo", [&](ui::Form& d) {
                digitaLinha({"current", "DBEdit1", "DBEdit2", true}, d, k.c.agente, f.Q_Outra_Tributacao);
            });
            ui::user::tab(f, "TabSheetImpostos");
            ui::user::press(f, "b_add_tributacao");
            EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
        });
        const auto linha = gravada(k.s());
        ASSERT_EQ(linha.rows.size(), 1u);
        EXPECT_EQ(linha.rows[0][0].asDouble(), 1000);
        EXPECT_EQ(linha.rows[0][1].asDouble(), 1);
        EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
    }
    {
        CenarioV1 v;
        tiposOutrosImpostos(v.s());
        // A category that books the fiscal ledger and debits other taxes: both groups of the tax page.
        v.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'A', IMPORTADA = 0, SEQUENCIAL_CATEGORIA_ENTRADA = 1,"
                      " TOTAL_PRODUTOS = 1000, DESCONTOS = 0, FRETE = 0, DESPESAS_ACESSORIAS = 0, VALOR_IPI = 0,"
                      " SUBSTITUICAO_ICMS = 0, VALOR_SERVICO = 0, VALOR_TOTAL = 1000 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET LIVRO_FISCAL = 1, CONTA_DEBITO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
        v.altera(1, [&](invoices::TF_Nota_Entrada_Detalhe& f) {
            v.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Outra_Tributacao", [&](ui::Form& d) {
                digitaLinha({"first generation", "DBEdit4", "DBEdit1", false}, d, v.c.agente, f.Q_Outra_Tributacao);
            });
            ui::user::tab(f, "TabSheetImpostos");
            ui::user::press(f, "b_add_tributacao");
            EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
        });
        const auto linha = gravada(v.s());
        ASSERT_EQ(linha.rows.size(), 1u);
        EXPECT_EQ(linha.rows[0][0].asDouble(), 1000);
        EXPECT_EQ(linha.rows[0][1].asDouble(), 1);
        EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
    }
}
