// The detail form as the invoice headers drive it: the hand-over, the checks of its own save and
// close, the choice between editing and a read-only view, and the reload of a title.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "CenarioTitulo.h"
#include "platform/ui/Actions.h"
#include "payables/TituloPagarNota.h"
#include "platform/ui/Abort.h"

using namespace payables_teste;
using payables::TF_Titulo_Pagar_Detalhe;
using ui::mrCancel;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;

namespace {

TF_Titulo_Pagar_Detalhe& comoDetalhe(ui::Form& f) { return dynamic_cast<TF_Titulo_Pagar_Detalhe&>(f); }

const char* const kDetalhe = "TF_Titulo_Pagar_Detalhe";
const char* const kAlterados = "Dados alterados. Deseja gravar o registro?";

}  // namespace

// On the stand-in header: no header of the module ever sets the flag "AdicionaImpostoRetido".
TEST(PayablesDetalhe, AWithheldTaxTitleKeepsItsDates) {
    Cenario c;
    c.abreCabecalhos(true, false);
    c.atual->flag_ = "AdicionaImpostoRetido";
    c.atual->insereData = "";
    c.agente.expectForm(kDetalhe, [&](ui::Form& f) {
        auto& d = comoDetalhe(f);
        EXPECT_FALSE(d.Browse().Q_TituloPagar.FieldByName("DATA_VENCIMENTO").IsNull());
        EXPECT_EQ(d.ActiveControl(), d.DBDateEdit2);
        ui::user::press(f, "B_Grava");
    });
    const payables::ResultadoTituloNota r = payables::AdicionaTituloNota(false, [](data::DataSet& t) {
        t.FieldByName("DATA_VENCIMENTO_ORIGINAL").SetValue(data::Variant(data::DateTime{hoje() + 30}));
        t.FieldByName("DATA_VENCIMENTO").SetValue(data::Variant(data::DateTime{hoje() + 30}));
    });
    EXPECT_TRUE(c.agente.done()) << (c.agente.failures().empty() ? "" : c.agente.failures()[0]);
    EXPECT_FALSE(r.nao_gravou);
    EXPECT_EQ(c.s().scalar("SELECT NUMERO_TITULO FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = 900").asString(), "778899");
    EXPECT_EQ(r.chave, 1);
}

TEST(PayablesDetalhe, AChequeRequestIsToldAndTheFormStillOpens) {
    Cenario c;
    const double k = c.titulo({{"PEDIDO_CHEQUE", 1}});
    c.agente.expectMessage(ui::mtInformation, "ATENÇÃO: Já foi efetuado um pedido de cheque para este título !", {mrOk}, mrOk);
    c.agente.expectForm(kDetalhe, [](ui::Form& f) { f.Close(); });
    payables::AlteraTituloNota(k, false);
    EXPECT_TRUE(c.agente.done());
}

TEST(PayablesDetalhe, SaveRefusesAnEmptyNumber) {
    Cenario c;
    const double k = c.titulo();
    c.agente.expectForm(kDetalhe, [&](ui::Form& f) {
        auto& d = comoDetalhe(f);
        ui::user::type(f, "DBEdit1", "");
        ui::user::press(f, "B_Grava");
        EXPECT_EQ(d.Browse().Q_TituloPagar.State(), data::DataSetState::Edit);
        f.Close();
    });
    c.agente.expectMessage(ui::mtError, "Numero do Titulo Precisa Ser Preenchido !", {mrOk}, mrOk);
    c.agente.expectMessage(ui::mtConfirmation, kAlterados, {mrYes, mrNo, mrCancel}, mrNo);
    payables::AlteraTituloNota(k, false);
    EXPECT_TRUE(c.agente.done()) << (c.agente.pending().empty() ? "" : c.agente.pending()[0]);
    EXPECT_EQ(c.coluna(k, "NUMERO_TITULO"), "T-" + std::to_string(int(k)));
}

TEST(PayablesDetalhe, ClosingWithAChangeAsksAndCancelKeepsTheForm) {
    Cenario c;
    const double k = c.titulo();
    int turnos = 0;
    const auto turno = [&](ui::Form& f) {
        ++turnos;
        if (turnos == 1) {
            ui::user::type(f, "DBEdit7", "321");
            ui::user::key(f, "Tab");
        }
        ui::user::press(f, "B_Sair");
    };
    c.agente.expectForm(kDetalhe, turno);
    c.agente.expectMessage(ui::mtConfirmation, kAlterados, {mrYes, mrNo, mrCancel}, mrCancel);
    c.agente.expectForm(kDetalhe, turno);
    c.agente.expectMessage(ui::mtConfirmation, kAlterados, {mrYes, mrNo, mrCancel}, mrYes);
    const payables::ResultadoTituloNota r = payables::AlteraTituloNota(k, false);
    EXPECT_EQ(turnos, 2);
    EXPECT_FALSE(r.nao_gravou);
    EXPECT_TRUE(c.agente.done()) << (c.agente.pending().empty() ? "" : c.agente.pending()[0]);
    EXPECT_EQ(c.coluna(k, "VALOR"), "321");
}

TEST(PayablesDetalhe, AUserWithoutTheUpdateRightIsNotAsked) {
    Cenario c;
    c.fx().rights("KORVA", false, true, false);
    const double k = c.titulo();
    c.agente.expectForm(kDetalhe, [&](ui::Form& f) {
        ui::user::type(f, "DBEdit7", "321");
        ui::user::key(f, "Tab");
        ui::user::press(f, "B_Sair");
    });
    const payables::ResultadoTituloNota r = payables::AlteraTituloNota(k, false);
    EXPECT_FALSE(r.nao_gravou);
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(c.coluna(k, "VALOR"), "100");
}

TEST(PayablesDetalhe, AnEndorsedTitleOpensReadOnlyUnlessTheCompanyAllowsChanges) {
    for (int altera : {0, 1}) {
        Cenario c;
        c.s().execute("UPDATE KORVA_FIN.PARAMETROS SET ALTERA_TITULO_PAGAR = :A", {{"A", altera}});
        const double k = c.titulo({{"SITUACAO_APROVACAO", "V"}});
        c.fx().row("KORVA_FIN.TITULO_PAGAR_APROVACAO", {{"SEQUENCIAL_TITULO_PAGAR", k}, {"TIPO", "V"}, {"USUARIO", "MARIA"}, {"DATA", db::Value::dateTime(hoje())}});
        c.agente.expectForm(kDetalhe, [&](ui::Form& f) {
            auto& d = comoDetalhe(f);
            // Both end in edit state (a title in the national currency is put there by the hidden
            // exchange-closing panel), the read-only view with nothing written and its value locked.
            EXPECT_EQ(d.Browse().Q_TituloPagar.State(), data::DataSetState::Edit) << altera;
            EXPECT_FALSE(d.Browse().Q_TituloPagar.Modified()) << altera;
            EXPECT_EQ(d.AtivaOuDesativa, altera == 1);
            EXPECT_EQ(d.DBEdit7->Enabled(), altera == 1) << altera;
            EXPECT_EQ(d.Browse().Q_TituloPagar.FieldByName("USUARIO_VISTO").AsString(), "MARIA");
            f.Close();
        });
        payables::AlteraTituloNota(k, false);
        EXPECT_TRUE(c.agente.done()) << altera;
    }
}

// An occurrence added on the title opened through "Altera" reloads the title as stored, writing nothing
// for it; the title stays in editing and its own save writes it again.
TEST(PayablesDetalhe, AnAddedOccurrenceShowsTheStoredTitleWithoutWritingIt) {
    DialogosArea dialogos;
    Cenario c;
    c.fx().row("KORVA_FIN.OCORRENCIA_PAGAR", {{"ID_OCORRENCIA_PAGAR", 1}, {"DESCRICAO", "PROTESTO"}, {"TIPO_COMPLEMENTO", ""},
                                              {"CAMPO_MODIFICACAO", ""}, {"COMPLEMENTO", 0}, {"ATUALIZA_TITULO", 0}});
    const double k = c.titulo({{"NUMERO_TITULO_BANCO", "111"}});
    // Every update of the title is counted from here on.
    ASSERT_EQ(sqlite3_exec(c.s().handle(),
                           "CREATE TABLE CONTA_UPDATE (N INTEGER); CREATE TRIGGER CONTA_UPDATE_T AFTER UPDATE ON "
                           "\"KORVA_FIN.TITULO_PAGAR\" BEGIN INSERT INTO CONTA_UPDATE VALUES (1); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const auto updates = [&c] { return c.s().scalar("SELECT COUNT(*) FROM CONTA_UPDATE").asInt(); };
    int antes = -1;
    c.abre(k);
    c.naTela([&](TF_Titulo_Pagar_Detalhe& d) {
        auto& q = c.q();
        c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Ocorrencia", [&](ui::Form& f) {
            // Meanwhile another session changes the title.
            c.s().execute("UPDATE KORVA_FIN.TITULO_PAGAR SET NUMERO_TITULO_BANCO = '222', VALOR = 150 WHERE SEQUENCIAL_TITULO_PAGAR = :K",
                          {{"K", k}});
            antes = updates();
            ui::user::type(f, "DBEdit1", "1");
            ui::user::press(f, "DBMemo1");
            ui::user::press(f, "B_Grava");
        });
        ui::user::tab(d, "TabSheet5");
        ui::user::press(d, "b_add_ocorrencia");
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
        EXPECT_EQ(updates(), antes);
        EXPECT_EQ(q.FieldByName("NUMERO_TITULO_BANCO").AsString(), "222");
        EXPECT_DOUBLE_EQ(q.FieldByName("VALOR").AsFloat(), 150);
        EXPECT_EQ(q.State(), data::DataSetState::Edit);
        EXPECT_FALSE(q.UpdatesPending());
        EXPECT_EQ(q.GetUpdateStatus(), data::UpdateStatus::Unmodified);
        EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN").asInt(), 0);
        // The title's own modify statement is back (the reload locks the number, as at the opening of a
        // title no header holds).
        EXPECT_FALSE(d.DBEdit1->Enabled());
        ui::user::tab(d, "TabSheet1");
        c.digita("DBEdit11", "NOVO");
        ui::user::press(d, "B_Grava");
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_EQ(c.coluna(k, "NUMERO_TITULO_BANCO"), "NOVO");
    EXPECT_EQ(c.coluna(k, "VALOR"), "150");
    EXPECT_EQ(updates(), antes + 1);
}

// The modality tab's totals take off the title's value what was paid outside any modality: payments less
// reversals, a payment through a modality left out. A title with a modality row keeps that rest in its
// portfolio, stored as its opening through "Altera" shows the tab.
TEST(PayablesDetalhe, PaidOutsideAnyModalitySumsPaymentsLessReversals) {
    Cenario c;
    const double k = c.titulo();
    c.fx().row("KORVA_FIN.TITULO_PAGAR_MODALIDADE", {{"ID_TITULO_PAGAR_MODALIDADE", 1}, {"SEQUENCIAL_TITULO_PAGAR", k}, {"DESCRICAO", "TED"}});
    const auto paga = [&](int id, double valor, int estorno, db::Value modalidade) {
        c.fx().row("KORVA_FIN.PAGAMENTO_TITULO", {{"ID_PAGAMENTO_TITULO", id}, {"SEQUENCIAL_TITULO_PAGAR", k}, {"DATA_PAGAMENTO", db::Value::dateTime(hoje())},
                                                  {"VALOR_BRUTO", valor}, {"ESTORNO", estorno}, {"ID_TITULO_PAGAR_MODALIDADE", modalidade}});
    };
    const auto carteira = [&c](double esperada) {
        c.naTela([&](TF_Titulo_Pagar_Detalhe& d) {
            ui::user::tab(d, "TabSheet4");
            EXPECT_DOUBLE_EQ(c.q().FieldByName("VALOR_CARTEIRA").AsFloat(), esperada);
            EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        });
        EXPECT_TRUE(c.agente.done()) << esperada << testing::PrintToString(c.agente.failures());
    };
    c.abre(k);
    carteira(100);
    paga(1, 60, 0, db::Value());
    paga(3, 500, 0, db::Value(1));
    // A payment of 15 that was reversed: the history lists it and its reversal.
    c.fx().row("KORVA_FIN.ESTORNO_PAGAMENTO", {{"ID_ESTORNO_PAGAMENTO", 1}, {"DATA", db::Value::dateTime(hoje())}});
    c.fx().row("KORVA_FIN.ESTORNO_PAGAMENTO_TITULO", {{"ID_ESTORNO_PAGAMENTO", 1}, {"SEQUENCIAL_TITULO_PAGAR", k}, {"VALOR_BRUTO", 15}});
    c.abre(k);
    carteira(100 - 60);
    EXPECT_EQ(c.coluna(k, "VALOR_CARTEIRA"), "40");
}

TEST(PayablesDetalhe, EditingATitleTheUserMayNotSeeOpensNothing) {
    Cenario c;
    const double k = c.titulo({{"CODIGO_EMPRESA", 3}});
    const payables::ResultadoTituloNota r = payables::AlteraTituloNota(k, false);
    EXPECT_TRUE(c.agente.shown().empty());
    EXPECT_FALSE(r.nao_gravou);
    EXPECT_EQ(r.chave, 0);
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR").asInt(), 1);
}

// A title the clerk opens and leaves with "Sair" untouched closes without asking, also when its stored
// due date carries a time of day (written by another screen of the ERP or by the database). When its
// portfolio value is already stored, the opening writes nothing and the time stays as stored. When it
// has none yet, the opening stores it, and the title is written as every save of this form writes it
// (its dates as days): that save is the form's own, not the clerk's change, so leaving asks nothing.
TEST(PayablesDetalhe, AnUntouchedTitleWithATimeOnItsDueDateClosesWithoutAsking) {
    const struct {
        const char* nome;
        bool carteiraGuardada;
    } casos[] = {{"the portfolio value stored", true}, {"no portfolio value stored yet", false}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nome);
        Cenario c;
        const double vencimento = hoje() + 10 + 9.5 / 24;
        db::Params colunas = {{"DATA_VENCIMENTO", db::Value::dateTime(vencimento)}};
        if (!k.carteiraGuardada) colunas.push_back({"VALOR_CARTEIRA", db::Value()});
        const double chave = c.titulo(colunas);
        const auto guardado = [&](const char* coluna) {
            return c.s().scalar(std::string("SELECT ") + coluna + " FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :K",
                                {{"K", chave}});
        };
        c.agente.expectForm(kDetalhe, [&](ui::Form& f) { ui::user::press(f, "B_Sair"); });
        // As the invoice header's "Modifica Vencimento" opens it.
        const payables::ResultadoTituloNota r = payables::AlteraTituloNota(chave, false, true);
        EXPECT_TRUE(c.agente.done()) << (c.agente.failures().empty() ? "" : c.agente.failures()[0]);
        EXPECT_FALSE(r.nao_gravou);
        EXPECT_TRUE(c.erros.empty()) << (c.erros.empty() ? "" : c.erros[0]);
        EXPECT_DOUBLE_EQ(guardado("VALOR_CARTEIRA").asDouble(), 100);
        EXPECT_DOUBLE_EQ(guardado("DATA_VENCIMENTO").asDateTime(), k.carteiraGuardada ? vencimento : hoje() + 10);
    }
}

// A due date another session stores while the title is on the list is what the form shows when the
// edit begins: another day, or the same day with a time of its own.
TEST(PayablesDetalhe, ADueDateAnotherSessionStoredIsShownWhenTheEditBegins) {
    for (const double outra : {hoje() + 15, hoje() + 10 + 9.5 / 24}) {
        SCOPED_TRACE(outra);
        Cenario c;
        const double chave = c.titulo();
        c.abre(chave);
        c.s().execute("UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_VENCIMENTO = :D WHERE SEQUENCIAL_TITULO_PAGAR = :K",
                      {{"D", db::Value::dateTime(outra)}, {"K", chave}});
        double mostrado = 0;
        c.naTela([&](TF_Titulo_Pagar_Detalhe&) { mostrado = c.q().FieldByName("DATA_VENCIMENTO").AsFloat(); });
        EXPECT_TRUE(c.agente.done()) << (c.agente.failures().empty() ? "" : c.agente.failures()[0]);
        EXPECT_DOUBLE_EQ(mostrado, outra);
    }
}
