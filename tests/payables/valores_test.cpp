// The "Documento" tab's values: fine and daily interest from their percentages, the net value the
// form computes, the amounts in national and foreign currency and the date and currency checks.
#include <gtest/gtest.h>

#include "CenarioTitulo.h"
#include "payables/TituloPagarNota.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"

using namespace payables_teste;
using ui::mrOk;

namespace {

// A new title of the currency `indice` on the screen: the clerk types the currency's code and its value
// 100, tabbing on after each; `confere`
// reads the title then, before it is given up.
void novoNaTela(Cenario& c, double indice, const std::function<void(data::DataSet&)>& confere) {
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe", [&](ui::Form& f) {
        auto& d = dynamic_cast<payables::TF_Titulo_Pagar_Detalhe&>(f);
        data::Query& t = d.Browse().Q_TituloPagar;
        ui::user::type(f, "DBEdit4", data::FormatFloat("0", indice));
        ui::user::key(f, "Tab");
        ui::user::type(f, "DBEdit7", "100");
        ui::user::key(f, "Tab");
        confere(t);
        t.Cancel();
        f.Close();
    });
    payables::AdicionaTituloNota(false, {});
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

}  // namespace

TEST(PayablesValores, ThePercentagesGiveTheFineAndTheDailyInterestUnrounded) {
    Cenario c;
    c.abre(c.titulo({{"VALOR", 1000.0}}));
    c.naTela([&](payables::TF_Titulo_Pagar_Detalhe&) {
        c.digita("dbMultaPerc", "2");
        EXPECT_DOUBLE_EQ(c.q().FieldByName("MULTA").AsFloat(), 20);
        c.digita("DBEdit12", "15");
        c.digita("dbMoraPerc", "0,033");
        EXPECT_NEAR(c.q().FieldByName("MORA_DIARIA").AsFloat(), 0.33, 1e-12);
        EXPECT_DOUBLE_EQ(c.q().FieldByName("VALOR_JUROS").AsFloat(), 0) << "daily interest and interest value exclude each other";
        c.digita("DBEdit12", "15");
        EXPECT_DOUBLE_EQ(c.q().FieldByName("MORA_DIARIA").AsFloat(), 0);
        EXPECT_DOUBLE_EQ(c.q().FieldByName("JUROS_MORA").AsFloat(), 0);
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

// 10/03/2025, the scenario's day, is a Monday. The clerk opens the title and types its values on
// "Documento" (a settled title is one stored with its settlement day); the form computes the net value
// as each field is left.
TEST(PayablesValores, TheNetValueOfTheForm) {
    struct Caso {
        const char* nome;
        double hoje, valor, vencimentoOriginal;  // vencimento 0: none
        double multa, mora, desconto, dataDesconto, taxa;
        bool baixado;
        double esperado;
    };
    const double h = hoje();
    const Caso casos[] = {
        {"Saturday due date seen on Monday", h, 1000, h - 2, 20, 0.33, 0, 0, 0, false, 1000},
        {"Saturday due date seen on Tuesday", h + 1, 1000, h - 2, 20, 0.33, 0, 0, 0, false, 1000 + 20 + 3 * 0.33},
        {"Sunday due date seen on Monday", h, 1000, h - 1, 20, 0.33, 0, 0, 0, false, 1000},
        {"10 % until today", h, 500, h + 10, 0, 0, 10, h, 0, false, 450},
        {"10 % until yesterday", h, 500, h + 10, 0, 0, 10, h - 1, 0, false, 500},
        {"settled", h, 500, h - 30, 20, 1, 0, 0, 0, true, 0},
        {"bank-slip fee", h, 500, h + 10, 0, 0, 0, 0, 3.5, false, 503.5},
        {"no original due date bears no charges", h, 500, 0, 20, 1, 0, 0, 0, false, 500},
    };
    const auto data = [](double d) { return data::FormatDateTime("dd/mm/yyyy", data::DateTime{d}); };
    const auto numero = [](double v) { return data::FormatFloat("0.##", v); };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        Cenario c;
        c.relogio.setNow(k.hoje + 0.5);
        db::Params guardado;
        if (k.baixado) guardado.push_back({"DATA_BAIXA", db::Value::dateTime(k.hoje - 1)});
        c.abre(c.titulo(guardado));
        c.naTela([&](payables::TF_Titulo_Pagar_Detalhe& d) {
            data::Query& q = c.q();
            c.digita("DBEdit7", numero(k.valor));
            c.digita("DBDateEdit2", k.vencimentoOriginal > 0 ? data(k.vencimentoOriginal) : "");
            if (k.multa > 0) c.digita("DBEdit8", numero(k.multa));
            if (k.mora > 0) c.digita("DBEdit9", numero(k.mora));
            if (k.desconto > 0) {
                c.digita("AdrockDBCalcEdit4", numero(k.desconto));
                c.digita("DBComboBox1", "%");
                if (k.dataDesconto > 0) c.digita("DBDateEdit4", data(k.dataDesconto));
            }
            if (k.taxa > 0) c.digita("dbEdtTaxaBoleto", numero(k.taxa));
            // The clerk goes through "Mora Diária" as it stands.
            c.digita("DBEdit9", d.DBEdit9->Text());
            EXPECT_NEAR(q.FieldByName("VALOR_LIQUIDO").AsFloat(), k.esperado, 1e-9);
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
    }
}

TEST(PayablesValores, ANewTitleTakesItsAmountsInBothCurrencies) {
    struct Caso {
        double nacional, indice, cotacao;
        double total, titulo, atualizado, aberto;
    };
    for (const Caso& k : {Caso{1, 1, 1, 100, 100, 100, 100}, Caso{1, 2, 5.2, 100, 520, 520, 100}, Caso{7, 7, 1, 100, 100, 100, 100},
                          Caso{7, 2, 5.2, 100, 520, 520, 100}}) {
        Cenario c;
        c.fx().config({{"MOEDA_NACIONAL", k.nacional}});
        c.fx().row("KORVA_FIN.INDICE", {{"CODIGO_INDICE", 7}, {"DESCRICAO", "REAL NOVO"}, {"MASCARA", ",0.00"}, {"CIFRA", "R$"}});
        c.fx().row("KORVA_FIN.COTACAO_INDICE", {{"CODIGO_INDICE", 2}, {"DATA", db::Value::dateTime(hoje() - 3)}, {"VALOR", 5.2}});
        novoNaTela(c, k.indice, [&](data::DataSet& t) {
            const auto v = [&t](const char* col) { return t.FieldByName(col).AsFloat(); };
            EXPECT_NEAR(v("VALOR_TOTAL"), k.total, 1e-9) << k.nacional << "/" << k.indice;
            EXPECT_NEAR(v("VALOR_TITULO"), k.titulo, 1e-9) << k.nacional << "/" << k.indice;
            EXPECT_NEAR(v("VALOR_ATUALIZADO"), k.atualizado, 1e-9) << k.nacional << "/" << k.indice;
            EXPECT_NEAR(v("VALOR_ABERTO"), k.aberto, 1e-9) << k.nacional << "/" << k.indice;
            EXPECT_NEAR(v("COTACAO_HOJE"), k.cotacao, 1e-9);
        });
    }
}

// The amounts of a new title read the index against the code 1 itself: with another national currency
// in the configuration, a title in index 1 still counts as the national one.
TEST(PayablesValores, ANewTitleInIndexOneIsNationalWhateverTheConfigurationSays) {
    Cenario c;
    c.fx().config({{"MOEDA_NACIONAL", 7}});
    c.fx().row("KORVA_FIN.COTACAO_INDICE", {{"CODIGO_INDICE", 1}, {"DATA", db::Value::dateTime(hoje() - 3)}, {"VALOR", 2}});
    novoNaTela(c, 1, [](data::DataSet& t) {
        EXPECT_NEAR(t.FieldByName("VALOR_TOTAL").AsFloat(), 200, 1e-9);
        EXPECT_NEAR(t.FieldByName("VALOR_TITULO").AsFloat(), 100, 1e-9);
        EXPECT_NEAR(t.FieldByName("VALOR_ATUALIZADO").AsFloat(), 200, 1e-9);
        EXPECT_NEAR(t.FieldByName("VALOR_ABERTO").AsFloat(), 100, 1e-9);
    });
}

// Another currency shows the foreign side of the payment-history totals at once, under its symbol, and
// the history tab lays the panels out again by the title's currency.
TEST(PayablesValores, ACurrencyChangeShowsTheForeignPanelsAtOnce) {
    Cenario c;
    c.abre(c.titulo());
    c.naTela([&](payables::TF_Titulo_Pagar_Detalhe& d) {
        c.digita("DBEdit4", "2");
        EXPECT_TRUE(d.pCotacao->Visible());
        EXPECT_TRUE(d.pMoedaEstrangeira->Visible());
        EXPECT_EQ(d.pMoedaNacional->Width, 409);
        EXPECT_EQ(d.lbMoedaEstrangeira->Caption(), "US$");
        c.digita("DBEdit4", "1");
        EXPECT_FALSE(d.pCotacao->Visible());
        EXPECT_FALSE(d.pMoedaEstrangeira->Visible());
        EXPECT_EQ(d.pMoedaNacional->Width, 608);
        c.digita("DBEdit4", "2");
        ui::user::tab(d, "TabSheet3");
        EXPECT_TRUE(d.pMoedaEstrangeira->Visible());
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

TEST(PayablesValores, TheDueDateAndTheDiscountDeadline) {
    const char* aviso = "ATENÇÃO: A Data Limite para o Desconto não pode ser maior que a Data de Vencimento do Título!";
    Cenario c;
    c.abre(c.titulo());
    c.naTela([&](payables::TF_Titulo_Pagar_Detalhe& d) {
        c.agente.expectMessage(ui::mtInformation, "Atenção! Informe a data de vencimento! ", {mrOk}, mrOk);
        c.digita("DBDateEdit3", "");
        ASSERT_NE(d.ActiveControl(), nullptr);
        EXPECT_EQ(d.ActiveControl(), d.DBDateEdit3) << "the clerk stays on the due date";

        // A discount until the 16th, then the due date brought back to the 15th.
        c.digita("DBDateEdit3", "20/03/2025");
        c.digita("AdrockDBCalcEdit4", "10");
        c.digita("DBDateEdit4", "16/03/2025");
        EXPECT_DOUBLE_EQ(c.q().FieldByName("DATA_DESCONTO").AsFloat(), hoje() + 6);
        c.agente.expectMessage(ui::mtInformation, aviso, {mrOk}, mrOk);
        c.digita("DBDateEdit3", "15/03/2025");
        EXPECT_TRUE(c.q().FieldByName("DATA_DESCONTO").IsNull());
        // Leaving the discount date: a filled one after the due date, or with no due date, is cleared.
        c.digita("DBDateEdit4", "15/03/2025");
        EXPECT_FALSE(c.q().FieldByName("DATA_DESCONTO").IsNull()) << "on the due date itself it stands";
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    // A new title with no invoice behind it has no due date yet: a discount date is cleared on leaving it.
    c.novoNaTela(
        [&](payables::TF_Titulo_Pagar_Detalhe&) {
            ASSERT_TRUE(c.q().FieldByName("DATA_VENCIMENTO").IsNull());
            c.digita("AdrockDBCalcEdit4", "10");
            c.agente.expectMessage(ui::mtInformation, aviso, {mrOk}, mrOk);
            c.digita("DBDateEdit4", "15/03/2025");
            EXPECT_TRUE(c.q().FieldByName("DATA_DESCONTO").IsNull());
        },
        {});
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

TEST(PayablesValores, AnEmptyCurrencyWarnsAndLetsTheUserGoOn) {
    Cenario c;
    c.abre(c.titulo());
    c.naTela([&](payables::TF_Titulo_Pagar_Detalhe& d) {
        c.digita("DBEdit4", "2");
        EXPECT_EQ(c.q().FieldByName("DESCRICAO_INDICE").AsString(), "DÓLAR");
        EXPECT_TRUE(d.pnlFechamentoCambio->Visible()) << "a foreign currency closes its exchange";
        EXPECT_TRUE(d.Label45->Visible());
        c.agente.expectMessage(ui::mtWarning, "Moeda Inválida", {mrOk}, mrOk);
        c.digita("DBEdit4", "");
        // Back in the national currency the closing is cleared.
        c.digita("DBEdit4", "2");
        c.digita("DBEdit3", "7");
        EXPECT_DOUBLE_EQ(c.q().FieldByName("VALOR_FECHAMENTO_CAMBIO").AsFloat(), 7);
        c.digita("DBEdit4", "1");
        EXPECT_FALSE(d.pnlFechamentoCambio->Visible());
        EXPECT_DOUBLE_EQ(c.q().FieldByName("VALOR_FECHAMENTO_CAMBIO").AsFloat(), 0);
        EXPECT_FALSE(d.Label45->Visible());
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

// Leaving the discount sends the clerk on to its type, the type on to its deadline, and a discount
// taken back to nothing on to the daily discount: each exit moves the focus itself, as a person
// tabbing through the fields sees it.
TEST(PayablesValores, TheDiscountsExitsSendTheFocusOnAsTheClerkTabs) {
    Cenario c;
    const double k = c.titulo();
    std::vector<std::string> focos;
    bool tipoLivre = true, dataLivre = true;
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe", [&](ui::Form& f) {
        const auto foco = [&f] { return f.ActiveControl() ? f.ActiveControl()->Name() : std::string(); };
        const auto tabula = [&] {
            ui::user::key(f, "Tab");
            ui::application().ProcessMessages();
            focos.push_back(foco());
        };
        ui::user::type(f, "AdrockDBCalcEdit4", "10");
        tabula();
        tabula();
        ui::user::type(f, "AdrockDBCalcEdit4", "0");
        tabula();
        auto& d = dynamic_cast<payables::TF_Titulo_Pagar_Detalhe&>(f);
        tipoLivre = d.DBComboBox1->Enabled();
        dataLivre = d.DBDateEdit4->Enabled();
        f.Close();
    });
    c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {ui::mrYes, ui::mrNo, ui::mrCancel},
                           ui::mrNo);
    payables::AlteraTituloNota(k, false);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_EQ(focos, (std::vector<std::string>{"DBComboBox1", "DBDateEdit4", "DBEdit16"}));
    EXPECT_FALSE(tipoLivre) << "no discount, no type";
    EXPECT_FALSE(dataLivre) << "no discount, no deadline";
}
