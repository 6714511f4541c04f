// Freight letters (first print, reprint with its rough-copy box, the emission log, notices and the
// carrier's header), delivery receipts with their pages and totals, the stub list and the trips'
// fuelling orders, printed and previewed from the manager.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "edoc/dialogs/PortaGerenciador.h"
#include "edoc/dialogs/U_eDocImpressaoDocumentos.h"
#include "edoc/dialogs/U_eDoc_Impressao_Comprovantes.h"
#include "edoc/manager/U_eDoc.h"
#include "platform/db/Session.h"
#include "platform/print/ExtensoIngles.h"
#include "platform/print/PrinterDevice.h"
#include "platform/print/ReportRenderer.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "shell/forms/U_Preview.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/CenarioEdoc.h"
#include "tests/edoc/FakeDocServer.h"

using namespace edoctest;

namespace {

// The pages a report gives, kept whole (texts, lines).
struct Paginas : print::PageDevice {
    // Pages are copied in the order AddPage receives them, so index 0 is the report's first page.
    // The copies keep their drawn items, which lets tests count bar codes and ruled lines as well
    // as search text.
    std::vector<print::Page> paginas;
    void AddPage(const print::Page& p) override { paginas.push_back(p); }
    // The index is zero-based and goes through at(), so asking for a page the report did not give
    // throws instead of reading past the end.
    std::string texto(std::size_t i) const { return print::PageText(paginas.at(i)); }
};

// The search resumes one character after the last hit, so overlapping matches count too: "aa" in
// "aaa" gives 2. The text to look for must not be empty, because an empty one matches at each
// position.
int ocorrencias(const std::string& t, const std::string& de) {
    int n = 0;
    for (auto p = t.find(de); p != std::string::npos; p = t.find(de, p + 1)) ++n;
    return n;
}

// Shared fixture: a database scenario, a fake document server and one manager form that lives for
// the whole test. Tests queue the dialogs they expect on `c.agente`, drive the form through
// gerencia(), then call confere() and read the print log, the emission table or the form's still
// open queries.
struct Frete : ::testing::Test {
    CenarioEdoc c;
    FakeDocServer manager;
    // Kept alive between manager sessions, so a test can open it several times and still read its
    // queries, reports and progress log after the window has closed.
    ui::Freed<edoc::manager::TF_eDoc> f;

    // The order matters: the print log is emptied, the HTTP limits are set and the company's rows
    // exist before SET_EMPRESA selects company 1, and the form is created last so that it starts
    // with all of this in place.
    void SetUp() override {
        // The job log is a process-wide singleton. Pages left there by an earlier test would
        // otherwise be counted by paginasImpressas().
        print::PrintJobLog::Instance().Clear();
        net::HttpOptions o;
        o.connectTimeoutMs = 2000;
        o.timeoutMs = 5000;
        edoc::manager::TF_eDoc::defineOpcoesHttp(o);
        c.empresa(1, manager);
        c.s().execute("UPDATE KORVA_FIS.EMPRESA SET INSCRICAO_ESTADUAL = '123456', ENDERECO = 'RUA A', NUMERO = '10',"
                      " BAIRRO = 'CENTRO', CEP = '16200-000' WHERE CODIGO_EMPRESA = 1");
        // Company 1 gets its one parameter row here. Later tests change it with an UPDATE that has
        // no WHERE, which relies on no other row being added.
        c.s().execute("INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE) VALUES (1, 1)");
        c.s().execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
        // The CT-e's subcontracted carrier, which is none of the companies: its trips have freight letters.
        c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, CPF_CNPJ) VALUES (800, 800,"
                      " '11111111000111')");
        c.s().execute("INSERT INTO KORVA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, ID_ENTIDADE) VALUES (91, 800)");
        f.reset(ui::createForm<edoc::manager::TF_eDoc>(nullptr));
    }
    // The form goes first, while the HTTP options set for it still hold. The options are static,
    // so clearing them keeps the short timeouts out of the tests that follow.
    void TearDown() override {
        f.reset();
        edoc::manager::TF_eDoc::defineOpcoesHttp(std::nullopt);
    }
    // Fails when a dialog or message that was expected did not appear, and prints the ones still
    // pending. Call it after each manager session, since a leftover expectation would meet the
    // next session's dialogs.
    void confere() { EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()); }

    // Closed CT-e of company 1: id, number, state, emission mode.
    void ctes(const std::vector<std::tuple<int, int, std::string, int>>& lista) {
        // The id is also written to ID_CTE_VIAGEM_PEDIDO, so a test gives CT-e 14 its trip charges
        // just by inserting a CTE_VIAGEM_PEDIDO row with id 14. Issuer 700 and subcontractor 800
        // are the same for the whole list.
        for (const auto& [id, numero, situacao, forma] : lista)
            c.s().execute("INSERT INTO KORVA_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO, FORMA_EMISSAO,"
                          " EMITENTE_ID_ENTIDADE, SUBCONTRATADO_ID_ENTIDADE, ID_CTE_VIAGEM_PEDIDO, FECHADO, ESPECIE)"
                          " VALUES (:I, 1, :N, :S, :F, 700, 800, :I, 1, 'CTe')",
                          {{"I", id}, {"N", numero}, {"S", situacao}, {"F", forma}});
    }
    // The manager opened on the CT-e `ids` (key 15) as the CT-e list opens it, the server answering the
    // opening: the clerk ticks every row (or none), takes the turn, then the window's close box.
    void gerencia(const std::vector<int>& ids, const std::function<void(edoc::manager::TF_eDoc&)>& turno,
                  bool marcaTodos = true) {
        manager.abreManagerCTe();
        // The list under key 15 outlives a manager session, so it is emptied first. Without this a
        // second call would open on the earlier call's CT-e as well.
        shell::LimpaClausulaIn(15);
        for (int id : ids) shell::InsereClausulaIn(15, data::Variant(double(id)));
        naTela(&edoc::manager::TF_eDoc::Q_Cte, "cxGridDBTCTeAvulso", marcaTodos, turno, [this] { f->gerenciarCTe(); });
    }
    // The manager's modal turn once `abre` opens it: the clerk ticks every row of `grade` (or none),
    // takes the turn, then the window's close box.
    void naTela(data::Query edoc::manager::TF_eDoc::*consulta, const char* grade, bool marcaTodos,
                const std::function<void(edoc::manager::TF_eDoc&)>& turno, const std::function<void()>& abre) {
        // Set inside the handler. The handler runs only if the form shows up, so without this flag
        // a manager that failed to open would skip the whole turn and its checks in silence.
        bool aberto = false;
        c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
            aberto = true;
            auto& m = static_cast<edoc::manager::TF_eDoc&>(tela);
            data::Query& q = m.*consulta;
            // The rows to click are gathered before any click, so the walk over the query is not
            // mixed with changes to it. Row numbers start at 1, as ui::user::check takes them.
            std::vector<int> linhas;
            int linha = 1;
            // A click toggles the box, so only rows in the wrong state are collected. With SEL at
            // 1, 0, 1, ticking all clicks row 2, while ticking none clicks rows 1 and 3.
            for (q.First(); !q.Eof(); q.Next(), ++linha)
                if ((q.FieldByName("SEL").AsInteger() == 1) != marcaTodos) linhas.push_back(linha);
            for (int l : linhas) ui::user::check(m, grade, l, "Sel");
            turno(m);
            // The window is modal: `abre` does not return until it closes, so the turn has to end
            // with this.
            tela.Close();
        });
        // Comes after expectForm because the handler must already be waiting when the modal window
        // appears.
        abre();
        EXPECT_TRUE(aberto) << "the manager did not open";
    }
    // The freight letters as the clerk prints them: "Documentos", the dialog's "Carta Frete" ticked, then
    // its "Imprime"; `durante` gives the boxes the print shows, in order.
    void imprimeCartas(edoc::manager::TF_eDoc& m, const std::function<void()>& durante = {}) {
        // `durante` is captured by value because the handler runs later, inside the press of
        // "btnDocumentos" at the end of this method.
        c.agente.expectForm("TF_eDocImpressaoDocumentos", [this, durante](ui::Form& d) {
            if (!static_cast<edoc::dialogs::TF_eDocImpressaoDocumentos&>(d).chkCartaFrete->Checked())
                ui::user::press(d, "chkCartaFrete");
            // Expectations are met in the order they are queued. The reprint box appears during
            // the print, so it has to be queued ahead of the closing "Processo Concluído!"
            // message.
            if (durante) durante();
            c.agente.expectMessage(ui::mtInformation, "Processo Concluído!", {ui::mrOk}, ui::mrOk, ".:: Aviso ::.");
            // The boxes queued above appear while this press runs, so nothing may be queued for
            // the print after it.
            ui::user::press(d, "B_Imprime");
            d.Close();
        });
        ui::user::press(m, "btnDocumentos");
    }
    // Wraps imprimeCartas() as a turn for gerencia(), for the tests that expect no box between the
    // print and its closing message.
    std::function<void(edoc::manager::TF_eDoc&)> impressaoDasCartas() {
        return [this](edoc::manager::TF_eDoc& m) { imprimeCartas(m); };
    }
    // Every letter is worth 1000 with an advance of 300, so one without trip charges has a balance
    // of 700. Leaving `ciot` empty binds a default db::Value, which makes a letter without CIOT.
    void carta(int sequencial, int idCte, const std::string& ciot = "") {
        c.s().execute("INSERT INTO KORVA_FIS.CTE_CARTA_FRETE (SEQUENCIAL_CARTA_FRETE, ID_CTE, TOTAL_SUBCONTRATACAO,"
                      " SUBCONTRATADO_ADIANTAMENTO, REGISTRO_CIOT) VALUES (:S, :C, 1000, 300, :R)",
                      {{"S", sequencial}, {"C", idCte}, {"R", ciot.empty() ? db::Value() : db::Value(ciot)}});
    }
    // Gives the letter one emission row, which turns its next print into a reprint. The id is the
    // letter's plus 9000 (512 gives 9512), so call it once per letter. The user 'OUTRO' lets a
    // query tell this row from those the print writes.
    void jaImpressa(int sequencial) {
        c.s().execute("INSERT INTO KORVA_FIS.CTE_CARTA_FRETE_EMISSAO (ID_CTE_CARTA_FRETE_EMISSAO, ID_CTE_CARTA_FRETE,"
                      " USUARIO, DATA) VALUES (:S + 9000, :S, 'OUTRO', SYSDATE)",
                      {{"S", sequencial}});
    }
    // Counts all emission rows of the letter, including the one from jaImpressa(). After a
    // reprint, an unchanged count therefore means nothing was logged.
    long long emissoes(int sequencial) {
        return c.s()
            .scalar("SELECT COUNT(*) FROM KORVA_FIS.CTE_CARTA_FRETE_EMISSAO WHERE ID_CTE_CARTA_FRETE = :S",
                    {{"S", sequencial}})
            .asInt();
    }
    // Joins the pages of all jobs logged since the last Clear(), in job order. A test with several
    // sessions must clear the log between them or allow for the earlier pages.
    std::vector<std::string> paginasImpressas() {
        std::vector<std::string> r;
        for (const print::PrintJob& j : print::PrintJobLog::Instance().Jobs())
            for (const std::string& t : j.pageTexts) r.push_back(t);
        return r;
    }
    // Red is the colour the progress log gives to errors, so this tells whether the session
    // reported one. It reads `f`, which is the same form the turns receive.
    bool temLinhaVermelha() {
        for (const ui::LogLine& l : f->RichProgresso->Lines())
            if (l.color == ui::clRed) return true;
        return false;
    }
};

// ---------------------------------------------------------------------------------------------------
// Freight letters

TEST_F(Frete, FirstPrintSkipsTypedNormalCTeLogsEachLetterAndComputesTheBalance) {
    // Three cases side by side: 14 is authorised, 15 is in typing with emission mode 1, and 16 is
    // in typing with mode 5. Only 15 is to be skipped, so being in typing is not enough to lose
    // the letter.
    ctes({{14, 14, "A", 1}, {15, 15, "D", 1}, {16, 16, "D", 5}});
    c.s().execute("UPDATE KORVA_FIS.CTE SET SERIE = '1' WHERE ID_CTE = 14");
    carta(501, 14);
    carta(502, 15);
    carta(503, 16);
    // Only CT-e 14 gets trip charges. Letter 503 has none, so its balance must come out as 1000 -
    // 300 = 700 even though the charges are missing.
    c.s().execute("INSERT INTO KORVA_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, VALOR_SEGURO, VALOR_PEDAGIO,"
                  " VALOR_INSS, VALOR_SISTSENAT, VALOR_IRRF) VALUES (14, 5, 40, 11, 2.5, 15)");
    gerencia({14, 15, 16}, [&](edoc::manager::TF_eDoc& m) {
        // The documents dialog refuses a selection holding a typed normal CT-e before it prints: the
        // letters' own skip of it is read through the dialog's port.
        c.agente.expectMessage(ui::mtWarning, "O CT-e 15 Não esta com situação Autorizada! Por favor Verifique.",
                               ui::DialogButtons{ui::mrOk}, ui::mrOk);
        // The call goes on after its warning: letters 501 and 503 are still printed and logged, as
        // the counts below show.
        edoc::dialogs::portaDe(m)->imprimeCartaFrete(true);
    });
    confere();
    EXPECT_EQ(emissoes(501), 1);
    // The skipped letter must leave no emission row, otherwise its real first print would later be
    // taken for a reprint.
    EXPECT_EQ(emissoes(502), 0);
    EXPECT_EQ(emissoes(503), 1);
    const auto paginas = paginasImpressas();
    ASSERT_EQ(paginas.size(), 2u);
    EXPECT_EQ(ocorrencias(paginas[0], "Sem Valor"), 0);
    EXPECT_NE(paginas[0].find("CARTA FRETE"), std::string::npos);

    // The query is still open after the window closes because the form lives on. Its rows are the
    // two printed letters, 501 and then 503.
    data::Query& q = f->Q_CartaFrete;
    q.First();
    EXPECT_EQ(q.FieldByName("NUMERO_CARTA_FRETE").AsString(), "0000000000114");
    // 1000 - 11 INSS - 2.5 SEST/SENAT - 300 advance - 40 toll - 15 IRRF - 5 insurance.
    EXPECT_DOUBLE_EQ(q.FieldByName("SALDO_RECEBER").AsFloat(), 626.5);
    q.Next();
    EXPECT_DOUBLE_EQ(q.FieldByName("SALDO_RECEBER").AsFloat(), 700);
    // The print button must be usable again once the print has ended, including after a print that
    // showed a warning.
    EXPECT_TRUE(f->btnImprime->Enabled());
}

TEST_F(Frete, NothingSelectedAndTheOwnFleetPrintNothing) {
    ctes({{20, 20, "A", 1}});
    carta(520, 20);
    // The last argument is false, so rows that open ticked are unticked before the turn runs.
    gerencia(
        {20},
        [&](edoc::manager::TF_eDoc& m) {
            // Nothing ticked, the documents dialog offers no letters: the print's own warning, read through
            // the dialog's port.
            c.agente.expectMessage(ui::mtWarning, "Nenhum Documento Selecionado para ser Impresso!",
                                   ui::DialogButtons{ui::mrOk}, ui::mrOk);
            edoc::dialogs::portaDe(m)->imprimeCartaFrete(true);
        },
        false);
    confere();
    // A letter of a carrier with the company's own CNPJ is no freight letter.
    c.s().execute("INSERT INTO KORVA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, ID_ENTIDADE, CGC)"
                  " VALUES (1, 800, '12345678000190')");
    // The dialog still ends with "Processo Concluído!", which imprimeCartas() expects, although no
    // letter qualifies. The missing letter shows only in the page and emission checks.
    gerencia({20}, impressaoDasCartas());
    confere();
    // The print log was not cleared between the two sessions, so this covers both of them.
    EXPECT_TRUE(paginasImpressas().empty());
    EXPECT_EQ(emissoes(520), 0);
}

TEST_F(Frete, ReprintWithoutRightsPrintsSemValorAndLogsNothing) {
    ctes({{12, 12, "A", 1}});
    carta(512, 12);
    // The letter counts as printed before, and this test gives the user no PARAMETROS_USUARIO_2VIA
    // row. The print must then go ahead without asking, so no reprint box is queued.
    jaImpressa(512);
    gerencia({12}, impressaoDasCartas());
    confere();
    // The one row is the one jaImpressa() wrote; the reprint added none.
    EXPECT_EQ(emissoes(512), 1);
    const auto paginas = paginasImpressas();
    ASSERT_EQ(paginas.size(), 1u);
    // The page carries the watermark three times. The same count is expected of a rough copy in
    // the Reimpressao tests.
    EXPECT_EQ(ocorrencias(paginas[0], "Sem Valor"), 3);
}

// Two letters already printed and a user who has the right to reprint. That right is what brings
// up the box asking whether to reprint, which responde() checks and answers.
struct Reimpressao : Frete {
    shell::TDateTime agora = 45356.0 + 0.5;  // 05/03/2024 12:00 on the local clock
    void SetUp() override {
        Frete::SetUp();
        // The clock reads `agora` at each call, so a test can move time by assigning to the
        // member. The captured `this` has to outlive the session's use of the clock.
        c.s().setLocalClock([this] { return agora; });
        // Dates are counted in days, so three hours are 3/24 = 0.125. With the local clock at
        // 12:00 the server's stands at 15:00, which lets a test see which of the two was stored.
        c.s().setClockOffset(3.0 / 24);  // the server three hours ahead
        ctes({{12, 12, "A", 1}, {13, 13, "A", 1}});
        carta(512, 12);
        carta(513, 13);
        jaImpressa(512);
        jaImpressa(513);
        // This row, keyed by the session's user, is what separates these tests from the reprint
        // without rights, where the pages come out with the watermark and no question is asked.
        c.s().execute("INSERT INTO KORVA_FIS.PARAMETROS_USUARIO_2VIA (USUARIO) VALUES (:U)", {{"U", c.s().user()}});
    }
    // The box as shown, answered with `resposta` after the rough-copy box is set to `rascunho`.
    void responde(int resposta, bool rascunho) {
        // The answers are captured by value because the handler runs after responde() has
        // returned, when the print shows the box.
        c.agente.expectForm("TMessageForm", [resposta, rascunho](ui::Form& caixa) {
            EXPECT_EQ(caixa.Caption(), "Reimpressão de Carta frete");
            EXPECT_EQ(caixa.Height, 150);
            auto* texto = dynamic_cast<ui::Label*>(caixa.FindComponent("Message"));
            // An ASSERT inside the handler leaves only the handler. The lookup has to succeed
            // before the caption is read through the pointer.
            ASSERT_NE(texto, nullptr);
            EXPECT_EQ(texto->Caption(), std::string("Carta Frete  Nº [") + "12, 13" + "] já impressa." + "\r\n" +
                                            "Deseja reimprimir?");
            auto* modo = dynamic_cast<ui::CheckBox*>(caixa.FindComponent("ModoRascunho"));
            ASSERT_NE(modo, nullptr);
            EXPECT_EQ(modo->Caption(), "Modo Rascunho.");
            // The box starts as a rough copy, so a clerk who just answers yes gets watermarked
            // pages and no log entry.
            EXPECT_TRUE(modo->Checked());
            EXPECT_EQ(std::make_tuple(modo->Left, modo->Top, modo->Width), std::make_tuple(8, 100, 300));
            modo->SetChecked(rascunho);
            // Any answer other than mrYes presses "No".
            ui::user::press(caixa, resposta == ui::mrYes ? "Yes" : "No");
        });
    }
};

TEST_F(Reimpressao, YesWithTheBoxClearedLogsEveryLetterWithUserAndServerTime) {
    gerencia({12, 13}, [&](edoc::manager::TF_eDoc& m) {
        // responde() is passed as `durante`, so the reprint box is queued between the dialog and
        // its closing message. One box covers both letters, hence the numbers "12, 13" in its
        // text.
        imprimeCartas(m, [this] { responde(ui::mrYes, false); });
    });
    confere();
    // Leaving out 'OUTRO' drops the two rows written by jaImpressa(), so what remains is what this
    // reprint logged.
    const db::ResultSet r = c.s().query(
        "SELECT ID_CTE_CARTA_FRETE, USUARIO, DATA FROM KORVA_FIS.CTE_CARTA_FRETE_EMISSAO WHERE USUARIO <> 'OUTRO'"
        " ORDER BY ID_CTE_CARTA_FRETE");
    ASSERT_EQ(r.rows.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(r.at(i, "USUARIO").asString(), c.s().user());
        // The expected time is 45356.5 + 0.125 = 45356.625, the server's 15:00. The tolerance of
        // 1e-6 of a day is under a tenth of a second, so the local time would fail by a wide
        // margin.
        EXPECT_NEAR(r.at(i, "DATA").asDouble(), agora + 3.0 / 24, 1e-6);
    }
    const auto paginas = paginasImpressas();
    ASSERT_EQ(paginas.size(), 2u);
    EXPECT_EQ(ocorrencias(paginas[0] + paginas[1], "Sem Valor"), 0);
    // The watermark is an element of the report that gets hidden, so its state can still be read
    // on the form after the print.
    EXPECT_FALSE(f->ppCartaFrete->Find("pplblSemValor2")->visible);
}

TEST_F(Reimpressao, RoughCopyKeepsTheWatermarksAndNoPrintsNothing) {
    struct Caso {
        int resposta;
        bool rascunho;
        std::size_t paginas;
    };
    // Yes with the rough-copy box ticked gives both letters, and No gives nothing whichever way
    // the box stands. Yes with the box cleared has a test of its own because it adds rows to the
    // log.
    for (const Caso& k : {Caso{ui::mrYes, true, 2}, Caso{ui::mrNo, true, 0}, Caso{ui::mrNo, false, 0}}) {
        // The log adds up across the loop, so without this the two pages of the first case would
        // be counted again in the others.
        print::PrintJobLog::Instance().Clear();
        gerencia({12, 13}, [&](edoc::manager::TF_eDoc& m) {
            imprimeCartas(m, [this, &k] { responde(k.resposta, k.rascunho); });
        });
        confere();
        // Two is the starting count, one earlier emission for each letter. It must hold in all
        // three cases, since neither a rough copy nor a refusal is logged.
        EXPECT_EQ(emissoes(512) + emissoes(513), 2) << k.resposta << k.rascunho;
        const auto paginas = paginasImpressas();
        ASSERT_EQ(paginas.size(), k.paginas);
        // The refused cases have no page, so the first one may be read only when pages are
        // expected.
        if (k.paginas) {
            EXPECT_EQ(ocorrencias(paginas[0], "Sem Valor"), 3);
        }
    }
}

TEST_F(Frete, NoticesFollowTheCIOTAndTheCarrierMayRemoveTheHeader) {
    ctes({{30, 30, "A", 1}, {31, 31, "A", 1}});
    carta(530, 30, "123456789012");
    carta(531, 31);
    // Prints both letters from a clean state and gives back their pages. Deleting the emission
    // rows makes the second run a first print again; otherwise the letters would come out as
    // reprints with the watermark.
    auto imprime = [this] {
        print::PrintJobLog::Instance().Clear();
        c.s().execute("DELETE FROM KORVA_FIS.CTE_CARTA_FRETE_EMISSAO");
        gerencia({30, 31}, impressaoDasCartas());
        confere();
        return paginasImpressas();
    };
    auto p = imprime();
    ASSERT_EQ(p.size(), 2u);
    // Page 0 is the letter with the CIOT. Its notice appears three times with the same wording,
    // while the letter without a CIOT carries three different notices, checked one by one below.
    EXPECT_EQ(ocorrencias(p[0], "A T E N Ç Ã O\nNÃO NEGOGIAVEL EM POSTOS DE COMBUSTÍVEIS\nREGISTRO NO CIOT: 123456789012"), 3);
    EXPECT_NE(p[0].find("CONTRATO DE TRANSPORTES"), std::string::npos);
    EXPECT_NE(p[0].find("RODOVIÁRIO DE BENS"), std::string::npos);
    EXPECT_NE(p[1].find("A T E N Ç Ã O\nVALIDO PARA TROCA EM POSTOS DE COMBUSTÍVEIS\nEM ATÉ 10 DIAS DA EMISSÃO"),
              std::string::npos);
    EXPECT_NE(p[1].find("A T E N Ç Ã O\nNO PAGAMENTO DE ADIANTAMENTO CHECAR NOTA FISCAL,\nPLACA E DADOS DO MOTORISTA"),
              std::string::npos);
    EXPECT_NE(p[1].find("A T E N Ç Ã O\nNÃO VALE PARA RECEBIMENTO DE FRETE"), std::string::npos);
    EXPECT_NE(p[1].find("CARTA FRETE"), std::string::npos);
    EXPECT_EQ(p[1].find("REGISTRO NO CIOT"), std::string::npos);
    // The company name appears once in each of the page's three headers. This count is the
    // baseline for the run without a header, where it must fall to 0 on this page and stay at 3 on
    // the other.
    EXPECT_EQ(ocorrencias(p[1], "EMPRESA 1"), 3);

    // The carrier removes the header: letters without a CIOT lose it, every letter loses its title.
    c.s().execute("UPDATE KORVA_VEN.PARAMETROS SET SEQUENCIAL_TRANSPORTADORA = 700, RETIRAR_CABECALHO_CARTA_FRETE = 1");
    p = imprime();
    ASSERT_EQ(p.size(), 2u);
    // The letter with a CIOT keeps its company header even though the header is switched off; it
    // loses only its title.
    EXPECT_EQ(ocorrencias(p[0], "EMPRESA 1"), 3);
    EXPECT_EQ(ocorrencias(p[0], "ADIANTAMENTO DE FRETE"), 3);
    EXPECT_EQ(p[0].find("CONTRATO DE TRANSPORTES"), std::string::npos);
    EXPECT_EQ(ocorrencias(p[1], "EMPRESA 1"), 0);
    EXPECT_EQ(ocorrencias(p[1], "ADIANTAMENTO DE FRETE"), 0);
    EXPECT_EQ(p[1].find("CARTA FRETE"), std::string::npos);
    EXPECT_TRUE(f->ppCartaFrete->Find("ppLogoEmpresa1")->picture.empty());
    EXPECT_FALSE(f->ppCartaFrete->Find("ppLogoEmpresa2")->visible);
}

TEST_F(Frete, TheDocumentsDialogReachesTheFreightPrintsThroughThePort) {
    ctes({{40, 40, "A", 1}});
    carta(540, 40);
    gerencia({40}, [&](edoc::manager::TF_eDoc& m) {
        // The port gives the manager's prints without the dialog, so no "Processo Concluído!" is
        // queued here: that message belongs to the dialog.
        auto porta = edoc::dialogs::portaDe(m);
        porta->imprimeCartaFrete(true);
        EXPECT_EQ(emissoes(540), 1);
        // The CT-e has no trip and no fuelling order, so the preview ends in this warning and no
        // preview window is expected.
        c.agente.expectMessage(ui::mtWarning, "Não foi Encontrado Dados para a Impressão!", ui::DialogButtons{ui::mrOk},
                               ui::mrOk);
        porta->previewAbastecimentoViagem(true);
    });
    confere();
}

TEST_F(Frete, TheDocumentsButtonPrintsTheLettersOfTheTickedCTe) {
    ctes({{41, 41, "A", 1}, {42, 42, "A", 1}});
    carta(541, 41);
    carta(542, 42);
    gerencia({41, 42}, [&](edoc::manager::TF_eDoc& m) {
        // gerencia() has already ticked both rows, so this click on row 2 unticks it.
        ui::user::check(m, "cxGridDBTCTeAvulso", 2, "Sel");  // 42 is left out
        c.agente.expectForm("TF_eDocImpressaoDocumentos", [&](ui::Form& d) {
            // The dialog must arrive with the letters already ticked, so the test presses
            // "B_Imprime" directly. imprimeCartas() would hide a missing tick by setting it.
            EXPECT_TRUE(static_cast<edoc::dialogs::TF_eDocImpressaoDocumentos&>(d).chkCartaFrete->Checked());
            c.agente.expectMessage(ui::mtInformation, "Processo Concluído!", {ui::mrOk}, ui::mrOk, ".:: Aviso ::.");
            ui::user::press(d, "B_Imprime");
            d.Close();
        });
        ui::user::press(m, "btnDocumentos");
    });
    confere();
    EXPECT_EQ(emissoes(541), 1);
    EXPECT_EQ(emissoes(542), 0);
    EXPECT_EQ(paginasImpressas().size(), 1u);
}

// After the documents dialog each letter it printed gets its entry note: a first print always, a reprint
// only while the letter has none; a CT-e the package no longer finds stops the letters after it.
TEST_F(Frete, TheDocumentsButtonGivesThePrintedLettersTheirEntryNotes) {
    ctes({{41, 41, "A", 1}, {42, 42, "A", 1}, {43, 43, "A", 1}});
    carta(541, 41);
    carta(542, 42);
    carta(543, 43);
    // Letter 543 was printed before and already has its entry note.
    jaImpressa(543);
    c.s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, SEQUENCIAL_CARTA_FRETE)"
                  " VALUES (900, 1, 543)");
    // Reads which CT-e have an entry note linked to their letter, sorted by id so the result can
    // be compared with a plain list.
    auto notas = [this] {
        std::vector<long long> r;
        for (const auto& linha : c.s().query("SELECT ID_CTE FROM KORVA_FIS.CTE_NOTA_ENTRADA_CARTA_FRETE ORDER BY ID_CTE").rows)
            r.push_back(linha[0].asInt());
        return r;
    };
    // One session over the three CT-e. `depoisDeImprimir` runs after the print but before the
    // dialog closes, and `erro` is the message expected once it closes. The notes are made in that
    // last step, so a change made in between affects them but not the print.
    auto documentos = [&](const std::function<void()>& depoisDeImprimir, const std::string& erro = "") {
        gerencia({41, 42, 43}, [&](edoc::manager::TF_eDoc& m) {
            c.agente.expectForm("TF_eDocImpressaoDocumentos", [&](ui::Form& d) {
                c.agente.expectMessage(ui::mtInformation, "Processo Concluído!", {ui::mrOk}, ui::mrOk, ".:: Aviso ::.");
                ui::user::press(d, "B_Imprime");
                depoisDeImprimir();
                // Queued before Close() because the error appears as a result of closing.
                if (!erro.empty()) c.agente.expectMessage(ui::mtError, erro, {ui::mrOk}, ui::mrOk);
                d.Close();
            });
            ui::user::press(m, "btnDocumentos");
            // The button has to be enabled again after the notes step, in the run that ends in an
            // error too.
            EXPECT_TRUE(m.btnDocumentos->Enabled());
        });
        confere();
    };
    documentos([] {});
    // Letters 541 and 542 are first prints and get their notes. Letter 543 is a reprint that has
    // note 900, so it gets no second one.
    EXPECT_EQ(notas(), (std::vector<long long>{41, 42}));

    // Reprinted, every letter without its note gets one.
    c.s().execute("DELETE FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 900");
    c.s().execute("DELETE FROM KORVA_FIS.CTE_NOTA_ENTRADA_CARTA_FRETE");
    // All three letters now have emission rows, so this run is made of reprints alone, and the
    // missing notes are what decides.
    documentos([] {});
    EXPECT_EQ(notas(), (std::vector<long long>{41, 42, 43}));

    // CT-e 41 removed at another station while the dialog was open: the package refuses it, and the
    // letters after it get nothing.
    c.s().execute("DELETE FROM KORVA_FIS.CTE_NOTA_ENTRADA_CARTA_FRETE");
    // Changing the id makes CT-e 41 impossible to find while the selection made earlier still
    // names it. It is the first of the three, so the empty list below shows that 42 and 43 were
    // not reached.
    documentos([this] { c.s().execute("UPDATE KORVA_FIS.CTE SET ID_CTE = 99 WHERE ID_CTE = 41"); },
               "ORA-20001: CT-e 41 não encontrado para gerar a nota de entrada da carta frete");
    EXPECT_TRUE(notas().empty());
}

// ---------------------------------------------------------------------------------------------------
// Delivery receipts and the stub list

struct Comprovante : Frete {
    // The area as the host composes it: the NF-e tab's kind answers the status the manager asks as it
    // shows on the shipment.
    AreaEdoc area;
    void SetUp() override {
        Frete::SetUp();
        // Entity 900 is the customer notas() puts on the notes. Its name and CNPJ are the ones
        // looked for in the receipt's sentence.
        c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, RAZAO_SOCIAL, CPF_CNPJ)"
                      " VALUES (900, 'CLIENTE X', '11222333000144')");
        // Category 1 is what notas() uses. Category 2 differs only in the flag for documents
        // without fiscal validity, and a test moves a note to it to see the refusal lifted.
        c.s().execute("INSERT INTO KORVA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, GERA_DOC_SEM_VALIDADE_FISCAL)"
                      " VALUES (1, 0)");
        c.s().execute("INSERT INTO KORVA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, GERA_DOC_SEM_VALIDADE_FISCAL)"
                      " VALUES (2, 1)");
    }
    // Notes of shipment 1, each through an order of its own: id, number, state; `itens` product lines each.
    void notas(const std::vector<std::tuple<int, int, std::string, int>>& lista) {
        // The ids follow from the note's: note 60 has outgoing note 60, order 160 and order number
        // 5060. Tests use this to attach further rows, such as traceability to order 160. The
        // fourth value is the number of product lines, not an emission mode.
        for (const auto& [id, numero, situacao, itens] : lista) {
            c.s().execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE,"
                          " ESPECIE, SITUACAO, FORMA_EMISSAO, ORIGEM, ID_ENTIDADE_DEST, CHAVE_ACESSO, VALOR_TOTAL)"
                          " VALUES (:I, 1, :N, 1, 'NFe', :S, 1, 'A', 900, :K, 1234.56)",
                          {{"I", id}, {"N", numero}, {"S", situacao}, {"K", "3524" + std::string(40, '1')}});
            c.s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO,"
                          " SEQUENCIAL_CATEGORIA_PEDIDO, PLACA_VEICULO) VALUES (:I, :I, :I + 100, 1, 'ABC1D23')",
                          {{"I", id}});
            c.s().execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA,"
                          " SEQUENCIAL_ROMANEIO) VALUES (:I + 100, :I + 5000, 1, 1)",
                          {{"I", id}});
            for (int i = 1; i <= itens; ++i) {
                // Notes share the products 1, 2, 3 and so on, so a product is added only when no
                // earlier note has brought it in. Descriptions run from "PRODUTO 101", so
                // searching for "PRODUTO 1" finds one hit per line for up to 99 lines.
                c.s().execute("INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, DESCRICAO) SELECT :P, :D FROM DUAL"
                              " WHERE NOT EXISTS (SELECT 1 FROM KORVA_VEN.PRODUTO WHERE CODIGO_PRODUTO = :P)",
                              {{"P", i}, {"D", "PRODUTO " + std::to_string(100 + i)}});
                c.s().execute("INSERT INTO KORVA_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_NOTA_SAIDA, CODIGO_PRODUTO,"
                              " SEQUENCIA, QUANTIDADE, PESO, VALOR_UNITARIO, CODIGO_UNIDADE_MEDIDA)"
                              " VALUES (:I, :P, :P, 2, 10, 1, 'KG')",
                              {{"I", id}, {"P", i}});
            }
        }
    }
    // The manager opened on shipment 1 as the shipment list opens it, the server answering the
    // opening: the clerk ticks every note (or none), takes the turn, then the window's close box.
    void gerencia(const std::function<void(edoc::manager::TF_eDoc&)>& turno, bool marcaTodos = true) {
        // One address serves two questions, told apart by the query string: the certificate's
        // expiry date or the emission mode. The date is far ahead so that the certificate counts
        // as valid.
        manager.handle("GET", "/ManagerAPIWeb/nfe/modo", [](const RequisicaoDoc& r) {
            zvtest::Reply rep;
            rep.body = r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos ? "01/01/2099 00:00:00" : "NORMAL";
            return rep;
        });
        manager.reply("GET", "/ManagerAPIWeb/nfe/status",
                      FakeDocServer::status("Homologação", "Normal", "xxxx Ativo", "xxxx Em operação"));
        // Shipments go under key 14, as CT-e go under key 15 in the base fixture. This overload
        // hides the base gerencia(), so tests of this fixture work on shipment 1.
        shell::LimpaClausulaIn(14);
        shell::InsereClausulaIn(14, data::Variant(1.0));
        naTela(&edoc::manager::TF_eDoc::Q_Romaneio, "DBTVRomaneio", marcaTodos, turno, [this] { f->gerenciarRomaneio(); });
    }
    // The options dialog the receipt button opens: its boxes as `entrega` and `canhotos`, then Imprime.
    void opcoes(bool entrega, bool canhotos) {
        // Both boxes arrive ticked, so a press clears the one that is not wanted. At least one
        // argument must be true: with both cleared, "Imprime" warns and the dialog stays open.
        // Call this before pressing the button that opens the dialog.
        c.agente.expectForm("TF_eDoc_Impressao_Comprovantes", [entrega, canhotos](ui::Form& d) {
            if (!entrega) ui::user::press(d, "cbxComprovanteEntrega");
            if (!canhotos) ui::user::press(d, "cbxRelacaoCanhotos");
            ui::user::press(d, "B_Imprime");
        });
    }
    // The receipt report of the ticked notes, `linhas` item lines a page, rendered whole.
    Paginas imprime(int linhas) {
        // Renders straight to a page device instead of going through the options dialog, so the
        // page size can be chosen and nothing reaches the print log.
        Paginas p;
        gerencia([&](edoc::manager::TF_eDoc& m) {
            // Must come before the query is opened, because the query's rows are the receipts of
            // the ticked notes.
            m.selecionarNFe();
            // The query is closed and reopened around the parameter so that its page breaks are
            // worked out again for the new number of lines.
            m.Q_ComprovanteQuebra.Close();
            m.Q_ComprovanteQuebra.ParamByName("LINHAS").SetValue(data::Variant(linhas));
            m.Q_ComprovanteQuebra.Open();
            // The report's line counter belongs to the form and would otherwise carry over from an
            // earlier render of the same test.
            m.contadorDetalheComprovante = 0;
            print::RenderReport(*m.ppComprovante, p);
        });
        confere();
        return p;
    }
};

TEST_F(Comprovante, RefusalsComeBeforeTheOptionsDialog) {
    // Note 45 is in typing and 46 is authorised, with three product lines each.
    notas({{45, 45, "D", 3}, {46, 46, "A", 3}});
    gerencia(
        [&](edoc::manager::TF_eDoc& m) {
            c.agente.expectMessage(ui::mtWarning, "Nenhum Documento Selecionado para Impressão do Comprovante!",
                                   ui::DialogButtons{ui::mrOk}, ui::mrOk);
            ui::user::press(m, "btnComprovante");
        },
        false);
    confere();

    gerencia([&](edoc::manager::TF_eDoc& m) {
        // Only 45 is named, yet 46 is not printed either: one note that may not be printed stops
        // the whole request before the options dialog, which is why opcoes() is not called here.
        c.agente.expectMessage(ui::mtWarning,
                               std::string("Os Documentos ") + "45" +
                                   " não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!",
                               ui::DialogButtons{ui::mrOk}, ui::mrOk);
        ui::user::press(m, "btnComprovante");
    });
    confere();
    EXPECT_TRUE(paginasImpressas().empty());

    // A note in typing whose order category makes documents without fiscal validity gets its receipt.
    c.s().execute("UPDATE KORVA_MAT.NOTA_SAIDA SET SEQUENCIAL_CATEGORIA_PEDIDO = 2 WHERE ID_NOTA_FISCAL = 45");
    // Starts as true so that the final check passes only if the turn really ran and found no red
    // line.
    bool vermelha = true;
    gerencia([&](edoc::manager::TF_eDoc& m) {
        opcoes(true, false);
        ui::user::press(m, "btnComprovante");
        vermelha = temLinhaVermelha();
    });
    confere();
    // One page for each note, as three lines fit on a single page.
    EXPECT_EQ(paginasImpressas().size(), 2u);
    EXPECT_FALSE(vermelha);
}

TEST_F(Comprovante, PagesOfLinhasLinesWithTheTotalsOnTheLastPage) {
    // 27 lines leave a partly filled last page with either page size: 13 + 13 + 1 and 20 + 7.
    notas({{50, 50, "A", 27}});
    struct Caso {
        int linhas;
        std::vector<int> linhasPorPagina;
    };
    for (const Caso& k : {Caso{13, {13, 13, 1}}, Caso{20, {20, 7}}}) {
        Paginas p = imprime(k.linhas);
        data::Query& q = f->Q_ComprovanteQuebra;
        ASSERT_EQ(p.paginas.size(), k.linhasPorPagina.size()) << k.linhas;
        int pagina = 0;
        // With 13 lines a page the rows cover 1 to 13, 14 to 26 and 27 to 39. The end of the last
        // range is not cut down to the 27 lines there are, so it must not be read as a line count.
        for (q.First(); !q.Eof(); q.Next(), ++pagina) {
            EXPECT_EQ(q.FieldByName("QUEBRA").AsInteger(), pagina + 1);
            EXPECT_EQ(q.FieldByName("QUEBRA_FINAL").AsInteger(), int(k.linhasPorPagina.size()));
            EXPECT_EQ(q.FieldByName("INICIO_SELECAO").AsInteger(), pagina * k.linhas + 1);
            EXPECT_EQ(q.FieldByName("FIM_SELECAO").AsInteger(), (pagina + 1) * k.linhas);
        }
        for (std::size_t i = 0; i < p.paginas.size(); ++i) {
            const std::string t = p.texto(i);
            const bool ultima = i + 1 == p.paginas.size();
            EXPECT_EQ(ocorrencias(t, "PRODUTO 1"), k.linhasPorPagina[i]) << k.linhas << " " << i;
            // The first page is marked "1a. Via" and the pages after it "2a. Via", whatever the
            // number of pages.
            EXPECT_EQ(t.find(i == 0 ? "1a. Via" : "2a. Via") != std::string::npos, true) << i;
            EXPECT_EQ(t.find("Itens: 27") != std::string::npos, ultima) << i;
            // 27 lines of weight 10 make 270,00. Like the item count, it may appear on the last
            // page only.
            EXPECT_EQ(t.find("270,00") != std::string::npos, ultima) << i;
            // Turned around compared with the two checks above: the dots stand on the pages that
            // go on to another, and must be missing from the last.
            EXPECT_EQ(t.find("...............") == std::string::npos, ultima) << i;
        }
    }
}

TEST_F(Comprovante, TheSentenceTheTraceabilityPageAndTheFooter) {
    notas({{60, 60, "A", 1}});
    // A weight of 1234.56 at a unit price of 1 makes the line's amount equal to the VALOR_TOTAL
    // that notas() writes. A value in the thousands also shows the grouping, as 1.234,56.
    c.s().execute("UPDATE KORVA_VEN.ITEM_SAIDA_PRODUTO SET PESO = 1234.56, VALOR_UNITARIO = 1");
    Paginas p = imprime(13);
    ASSERT_EQ(p.paginas.size(), 1u);
    EXPECT_NE(p.texto(0).find(std::string("Recebemos de ") + "CLIENTE X" + " (" + "11.222.333/0001-44" +
                              ") a importância de " + "R$ " + "1.234,56"),
              std::string::npos);
    // No traceability and no payment receipt: the footer is left out.
    EXPECT_FALSE(f->ppComprovante->FindBand("ppFooterBand1")->visible);
    EXPECT_EQ(p.texto(0).find("Recebi(emos) o pagamento"), std::string::npos);

    // The footer holds the payment receipt, so this one setting is enough to bring it back on a
    // note without traceability.
    c.s().execute("UPDATE KORVA_VEN.PARAMETROS SET IMPRIME_RECIBO_PGTO_ENTREGA = 1");
    p = imprime(13);
    EXPECT_NE(p.texto(0).find("Recebi(emos) o pagamento"), std::string::npos);

    // The orders' slaughter traceability starts a page of its own.
    c.s().execute("INSERT INTO KORVA_VEN.RASTREABILIDADE_PEDIDO (SEQUENCIAL_PEDIDO, ESPECIE, SEQUENCIA_ABATE,"
                  " QUANTIDADE, CODIGO_PRODUTO, PESO, VALOR_UNITARIO) VALUES (160, 'BOVINO', 77, 1, 1, 10, 2.555)");
    shell::LimpaClausulaIn(13);
    p = imprime(13);
    ASSERT_EQ(p.paginas.size(), 2u);
    EXPECT_NE(p.texto(0).find("Recebi(emos) o pagamento"), std::string::npos);
    EXPECT_NE(p.texto(1).find("BOVINO"), std::string::npos);
    // Weight 10 at a unit price of 2.555 gives 25.55, printed with a decimal comma.
    EXPECT_NE(p.texto(1).find("25,55"), std::string::npos);
    // The payment receipt stays on the receipt's own page and is not repeated under the
    // traceability.
    EXPECT_EQ(p.texto(1).find("Recebi(emos) o pagamento"), std::string::npos);
}

TEST_F(Comprovante, AnErrorOfTheReceiptIsLoggedRed) {
    notas({{70, 70, "A", 1}});
    bool vermelha = false;
    gerencia([&](edoc::manager::TF_eDoc& m) {
        // The receipt's page query fails: the order lines it reads are gone.
        c.s().execute("DROP TABLE KORVA_VEN.ITEM_SAIDA_PRODUTO");
        // Both prints are ticked, yet no page comes out: the failure of the receipt also keeps the
        // stub list from printing. No message box is queued, since the error is reported in the
        // progress log alone.
        opcoes(true, true);
        ui::user::press(m, "btnComprovante");
        vermelha = temLinhaVermelha();
    });
    confere();
    EXPECT_TRUE(vermelha);
    EXPECT_TRUE(paginasImpressas().empty());
}

TEST_F(Comprovante, TheStubListPrintsPermittedNFeWithTheKeyAsBarCode) {
    // The id and the number differ on purpose, so that finding "No. 81" proves the document number
    // is printed and not the id.
    notas({{80, 81, "A", 1}});
    // The stub list shows notes of companies the user is linked to in this table. The last part of
    // the test removes the row to see the list come out empty.
    c.s().execute("INSERT INTO KORVA.EMPRESA_USUARIO (USUARIO, CODIGO_EMPRESA) VALUES (:U, 1)", {{"U", c.s().user()}});
    gerencia([&](edoc::manager::TF_eDoc& m) {
        opcoes(false, true);
        ui::user::press(m, "btnComprovante");
    });
    confere();
    const auto paginas = paginasImpressas();
    ASSERT_EQ(paginas.size(), 1u);
    EXPECT_NE(paginas[0].find("SÉRIE : 1"), std::string::npos);
    EXPECT_NE(paginas[0].find("No. 81"), std::string::npos);
    EXPECT_NE(paginas[0].find(c.s().user()), std::string::npos);
    EXPECT_EQ(f->ppCanhotos->Find("ppBarCodeChave")->kind, print::ElementKind::Code128);
    EXPECT_EQ(f->ppCanhotos->Find("ppBarCodeChave")->field, "CHAVE_ACESSO");
    // The print log keeps text only, so the report is rendered again to a page device to look at
    // the drawn items. One note must give exactly one bar code.
    Paginas p;
    print::RenderReport(*f->ppCanhotos, p);
    int barras = 0;
    for (const print::PageItem& i : p.paginas.at(0).items) barras += std::holds_alternative<print::BarsItem>(i);
    EXPECT_EQ(barras, 1);

    // A company the user may not see prints nothing.
    print::PrintJobLog::Instance().Clear();
    c.s().execute("DELETE FROM KORVA.EMPRESA_USUARIO");
    // The receipt button still works and the options dialog still opens; the missing permission
    // shows only in the absence of pages.
    gerencia([&](edoc::manager::TF_eDoc& m) {
        opcoes(false, true);
        ui::user::press(m, "btnComprovante");
    });
    confere();
    EXPECT_TRUE(paginasImpressas().empty());
}

// The options dialog "Comprovantes" opens: both boxes come ticked; with both cleared either button
// warns and the dialog stays; "Visualiza" previews what is ticked, "Imprime" prints it, the close box
// gives up.
TEST_F(Comprovante, TheOptionsDialogWarnsWithNothingTickedAndItsButtonsPreviewOrPrint) {
    notas({{85, 86, "A", 1}});
    c.s().execute("INSERT INTO KORVA.EMPRESA_USUARIO (USUARIO, CODIGO_EMPRESA) VALUES (:U, 1)", {{"U", c.s().user()}});
    const std::string aviso = "Não foi selecionado uma opção para impressão!";
    std::string previsto;
    // The queue below follows the order of events: the dialog, two warnings, the same dialog
    // again, then the preview. A single press of "btnComprovante" sets it all off.
    gerencia([&](edoc::manager::TF_eDoc& m) {
        c.agente.expectForm("TF_eDoc_Impressao_Comprovantes", [](ui::Form& d) {
            auto& o = static_cast<edoc::dialogs::TF_eDoc_Impressao_Comprovantes&>(d);
            EXPECT_EQ(d.Caption(), "Impressão Comprovantes");
            EXPECT_TRUE(o.cbxComprovanteEntrega->Checked());
            EXPECT_TRUE(o.cbxRelacaoCanhotos->Checked());
            ui::user::press(d, "cbxComprovanteEntrega");
            ui::user::press(d, "cbxRelacaoCanhotos");
            // Both boxes are cleared by now, so this press and the next give one warning each and
            // leave the dialog open.
            ui::user::press(d, "B_Imprime");
            ui::user::press(d, "B_Visualiza");
        });
        c.agente.expectMessage(ui::mtWarning, aviso, ui::DialogButtons{ui::mrOk}, ui::mrOk);
        c.agente.expectMessage(ui::mtWarning, aviso, ui::DialogButtons{ui::mrOk}, ui::mrOk);
        c.agente.expectForm("TF_eDoc_Impressao_Comprovantes", [](ui::Form& d) {
            // The dialog is still the one whose boxes were cleared above, so this press ticks the
            // stub list again and leaves the receipt out. That is why the preview must not contain
            // "1a. Via".
            ui::user::press(d, "cbxRelacaoCanhotos");
            ui::user::press(d, "B_Visualiza");
        });
        // Only the stub list, in the preview window.
        c.agente.expectForm("TF_Preview", [&previsto](ui::Form& d) {
            auto& p = static_cast<shell::forms::TF_Preview&>(d);
            // The viewer numbers its pages from 1, unlike Paginas.
            for (int i = 1; i <= p.ppViewer1->PageCount(); ++i) previsto += p.ppViewer1->Device.PageAt(i).text;
            ui::user::press(d, "B_Sair");
        });
        ui::user::press(m, "btnComprovante");
        // Checked in the middle of the turn so that a box left over from the preview is not taken
        // for part of the print that follows.
        confere();
        EXPECT_NE(previsto.find("No. 86"), std::string::npos) << previsto;
        EXPECT_EQ(previsto.find("1a. Via"), std::string::npos) << previsto;
        // A preview must not leave a job in the print log.
        EXPECT_TRUE(paginasImpressas().empty());

        // "Imprime" prints, with no preview.
        opcoes(false, true);
        ui::user::press(m, "btnComprovante");
        confere();
        ASSERT_EQ(paginasImpressas().size(), 1u);
        EXPECT_NE(paginasImpressas()[0].find("No. 86"), std::string::npos);

        // The close box prints nothing.
        c.agente.expectForm("TF_eDoc_Impressao_Comprovantes", [](ui::Form& d) { d.Close(); });
        ui::user::press(m, "btnComprovante");
    });
    confere();
    // Still the single page from "Imprime": closing the dialog added nothing.
    EXPECT_EQ(paginasImpressas().size(), 1u);
}

// ---------------------------------------------------------------------------------------------------
// Fuelling orders

TEST_F(Frete, FuellingOrdersShowTheDividingLineOnTheFirstRowOnly) {
    ctes({{90, 90, "A", 1}});
    // The row's id equals the CT-e's, which is the link ctes() writes, and leads from CT-e 90 to
    // trip 9, where the orders hang.
    c.s().execute("INSERT INTO KORVA_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM) VALUES (90, 9)");
    c.s().execute("INSERT INTO KORVA_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA) VALUES (9, 1)");
    c.s().execute("INSERT INTO KORVA_FRO.COMBUSTIVEL (ID_COMBUSTIVEL, DESCRICAO) VALUES (1, 'DIESEL S10')");
    // Order 301 asks for a full tank and has no litres, so it must print the words instead of a
    // quantity. Order 302 is the opposite case, with 150 litres.
    c.s().execute("INSERT INTO KORVA_FIS.CTE_VIAGEM_ABASTECIMENTO (ID_CTE_VIAGEM_ABASTECIMENTO, ID_CTE_VIAGEM,"
                  " CODIGO_ORDEM_ABASTECIMENTO, COMPLETAR_TANQUE, QUANTIDADE_LITROS, ID_COMBUSTIVEL)"
                  " VALUES (1, 9, 301, 1, NULL, 1)");
    c.s().execute("INSERT INTO KORVA_FIS.CTE_VIAGEM_ABASTECIMENTO (ID_CTE_VIAGEM_ABASTECIMENTO, ID_CTE_VIAGEM,"
                  " CODIGO_ORDEM_ABASTECIMENTO, COMPLETAR_TANQUE, QUANTIDADE_LITROS, ID_COMBUSTIVEL)"
                  " VALUES (2, 9, 302, 0, 150, 1)");
    // Cancelled and invoiced orders are not open.
    c.s().execute("INSERT INTO KORVA_FIS.CTE_VIAGEM_ABASTECIMENTO (ID_CTE_VIAGEM_ABASTECIMENTO, ID_CTE_VIAGEM,"
                  " CODIGO_ORDEM_ABASTECIMENTO, SEQUENCIAL_NOTA_ENTRADA) VALUES (3, 9, 303, 77)");
    std::string texto;
    gerencia({90}, [&](edoc::manager::TF_eDoc& m) {
        c.agente.expectForm("TF_Preview", [this, &texto](ui::Form& d) {
            auto& p = static_cast<shell::forms::TF_Preview&>(d);
            for (int i = 1; i <= p.ppViewer1->PageCount(); ++i) texto += p.ppViewer1->Device.PageAt(i).text;
            // The print button is disabled while the preview is open; the check after the session
            // shows it enabled again.
            EXPECT_FALSE(f->btnImprime->Enabled());
            ui::user::press(d, "B_Sair");
        });
        edoc::dialogs::portaDe(m)->previewAbastecimentoViagem(false);
    });
    confere();
    EXPECT_TRUE(f->btnImprime->Enabled());
    EXPECT_NE(texto.find("COMPLETAR O TANQUE"), std::string::npos);
    EXPECT_NE(texto.find("150 LITROS"), std::string::npos);
    EXPECT_NE(texto.find("DIESEL S10"), std::string::npos);
    // Order 303 already has an entry note, so its number must not appear.
    EXPECT_EQ(texto.find("303"), std::string::npos);

    // The preview's text holds no ruled lines, so the report is rendered again to reach its line
    // items.
    Paginas p;
    print::RenderReport(*f->ppRViagemAbastecimento, p);
    int divisorias = 0;
    for (const print::Page& pg : p.paginas)
        for (const print::PageItem& i : pg.items)
            if (const auto* l = std::get_if<print::LineItem>(&i)) divisorias += l->width == 2;
    EXPECT_EQ(divisorias, 1);
}

// ---------------------------------------------------------------------------------------------------
// Amounts in English words

TEST(ExtensoIngles, WordsOfWholeNumbersAndAmounts) {
    // The values cover zero, the teens, hyphenated tens, a number without "and", and empty groups:
    // 1000000001 must skip the millions and thousands and give "one billion one".
    const std::vector<std::pair<unsigned long long, std::string>> numeros = {
        {0, "zero"},
        {15, "fifteen"},
        {21, "twenty-one"},
        {100, "one hundred"},
        {1234, "one thousand two hundred thirty-four"},
        {2500000, "two million five hundred thousand"},
        {1000000001, "one billion one"}};
    for (const auto& [n, t] : numeros) EXPECT_EQ(print::NumberInWordsEnglish(n), t) << n;
    print::AmountInWordsEnglish e;
    e.Value = 1234.56;
    EXPECT_EQ(e.Text(), "one thousand two hundred thirty-four and 56/100");
    // Setting Value again must replace the earlier amount, and a whole amount leaves out the
    // "/100" part altogether.
    e.Value = 40;
    EXPECT_EQ(e.Text(), "forty");
}

TEST(ExtensoIngles, TheDatabaseFunction) {
    database::TestDatabase t;
    // The fraction is written in hundredths, so .5 becomes 50/100 and not 5/100.
    EXPECT_EQ(t.session().scalar("SELECT KORVA.EXTENSO_INGLES(1200.5, 1) FROM DUAL").asString(),
              "one thousand two hundred and 50/100");
    // A missing amount stays NULL in SQL and is not worded as "zero".
    EXPECT_TRUE(t.session().scalar("SELECT KORVA.EXTENSO_INGLES(NULL, 1) FROM DUAL").isNull());
}

}  // namespace
