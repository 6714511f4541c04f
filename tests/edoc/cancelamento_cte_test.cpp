// Cancelling CT-e: the settled-title refusal, the server's reply codes (101/135 commit and store the
// cancelled state, any other rolls back), the CT-e issued outside the system, the cancel facade's
// insurance follow-up after a failure, and undoing a trip CT-e's invoicing.
#include <tuple>

#include "edoc/cancel/PassosCancelamento.h"
#include "edoc/manager/TabKind.h"
#include "edoc/mdfe/PassosMDFe.h"
#include "platform/ui/Abort.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/cancelamento_Cenario.h"
#include "tests/edoc/cte_Cenario.h"
#include "tests/edoc/TurnoGerenciador.h"

using namespace edoctest;

namespace {

// Drives the manager screen's cancel button, and later its undo-invoicing button, from the clerk's
// click to the database rows, the server requests and the log lines. A test seeds CT-e, queues the
// server's replies and the boxes the clerk will answer, then presses the button inside gerencia or
// naViagem and checks what is left behind. Replies and expected boxes must be queued before the
// press, because the run consumes them while the press is being handled. Insurance sending is
// replaced by a stub that records ids. DesfazerFaturamento reuses this setup and adds a trip on
// top of it.
struct CancelamentoCTe : CenarioCTe {
    // The area as the host composes it: its own cancellation dialog among what it installs.
    AreaEdoc area;
    // The CT-e ids handed to the insurance stub, in call order.
    std::vector<double> averbacoes;

    void SetUp() override {
        prepara();
        // The cancellation data is shared outside the fixture, so it is emptied before the test as
        // well as after it; a leftover from an earlier test would otherwise reach this run.
        edoc::cancel::dadosCancelamento() = {};
        edoc::cte::instalaEnvioAverbacao([this](int, edoc::TXMLAverbacao& r, double id) {
            averbacoes.push_back(id);
            // This answer stands for an insurer without a web service, so the run goes on without
            // a network call.
            r.tipoRetorno = edoc::TTipoRetorno::trNaoUtilizaWebService;
        });
    }
    void TearDown() override {
        // The base fixture closes down first; the shared cancellation steps and data are emptied
        // after it.
        CenarioCTe::TearDown();
        edoc::cancel::passosCancelamento() = {};
        edoc::cancel::dadosCancelamento() = {};
    }
    // Creates the CT-e in situation A and then gives each the access key derived from its id. The
    // same chave(id) is what the tests expect in the server's ChaveNota field, so both sides agree
    // without literal keys.
    void autorizados(const std::vector<int>& ids) {
        ctes(ids, "A");
        for (int id : ids)
            c.s().execute("UPDATE KORVA_FIS.CTE SET CHAVE_ACESSO = :K WHERE ID_CTE = :I", {{"K", chave(id)}, {"I", id}});
    }
    // Counts the recorded calls of the database's cancelar_cte routine made with situation C. The
    // record is a table row, so it tells whether the cancellation was kept: 1 after a commit, 0
    // after a rollback.
    long long cancelamentosBanco(int id) {
        return c.s()
            .scalar("SELECT COUNT(*) FROM KORVA_FIS.CHAMADA_PKG_CTE WHERE ROTINA = 'cancelar_cte' AND ID_CTE = :I"
                    " AND SITUACAO = 'C'",
                    {{"I", id}})
            .asInt();
    }
    // Filters the cancellation requests out of the traffic and keeps their order, so index 0 is
    // the first CT-e asked about.
    std::vector<RequisicaoDoc> cancelas() const {
        std::vector<RequisicaoDoc> r;
        for (const RequisicaoDoc& q : manager.requests())
            if (q.method == "POST" && q.path == "/ManagerAPIWeb/cte/cancela") r.push_back(q);
        return r;
    }
    // Text and colour must match on the same line, since the colour is how the log tells a failure
    // from a success.
    bool logTem(const std::string& texto, ui::Color cor) const {
        for (const auto& l : linhas())
            if (l.text == texto && l.color == cor) return true;
        return false;
    }
    // The clerk's ticks on the CT-e `numeros`, the confirmation the cancel button asks first and the
    // cancellation dialog that follows it, its justification typed.
    void cancela(edoc::manager::TF_eDoc& m, const std::vector<int>& numeros, ui::ScriptedAgent& agente,
                 const std::string& justificativa = "Cancelamento pedido pelo tomador") {
        // The rows are ticked at once, while the boxes are only queued: confirmation first, then
        // the dialog. The caller still has to press btnCancela, and may queue further boxes before
        // that.
        marca(m, numeros);
        agente.expectMessage(ui::mtConfirmation, "Deseja realmente Cancelar esta(s) CTe(s)?", {ui::mrYes, ui::mrNo},
                             ui::mrYes);
        preencheCancelamento(agente, justificativa);
    }
};

TEST_F(CancelamentoCTe, ASettledReceivableTitleRefusesTheCancellation) {
    autorizados({15, 16});
    c.s().execute("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR, VALOR_RECEBIDO)"
                  " VALUES (900, 100, 10)");
    // Title 900 has 10 of its 100 received and title 901 has none. A part payment is therefore
    // enough to block CT-e 15, while 16 goes on to the server.
    c.s().execute("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR, VALOR_RECEBIDO)"
                  " VALUES (901, 100, 0)");
    c.s().execute("INSERT INTO KORVA_FIS.CTE_TITULO_RECEBER (ID_CTE, SEQUENCIAL_TITULO_RECEBER) VALUES (15, 900)");
    c.s().execute("INSERT INTO KORVA_FIS.CTE_TITULO_RECEBER (ID_CTE, SEQUENCIAL_TITULO_RECEBER) VALUES (16, 901)");
    // The server refuses 16, which is asked all the same: its title has nothing received.
    manager.reply("POST", "/ManagerAPIWeb/cte/cancela", "0|100|Rejeição: CT-e já encerrado");
    gerencia({15, 16}, [&](edoc::manager::TF_eDoc& m) {
        cancela(m, {15, 16}, c.agente);
        // Queued after the confirmation and the dialog, so the title is examined once the clerk
        // has already given the justification.
        c.agente.expectMessage(ui::mtWarning,
                               "Atenção! O CTe não poderá ser cancelado pois possui título a receber baixado! "
                               "Para cancelar o CTe é necessário estornar a baixa do título.",
                               {ui::mrOk}, ui::mrOk);
        ui::user::press(m, "btnCancela");
    });
    EXPECT_EQ(valor(15, "SITUACAO"), "A");
    // One request for two ticked CT-e: the refusal of 15 comes before the server is asked and does
    // not stop the run for 16.
    ASSERT_EQ(cancelas().size(), 1u);
    EXPECT_EQ(cancelas()[0].formulario("ChaveNota"), chave(16));
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

TEST_F(CancelamentoCTe, TheReplyCodeDecidesBetweenCommitAndRollback) {
    // Two CT-e in one run show that each gets its own outcome: the refusal of the second must not
    // undo the first.
    autorizados({15, 16});
    manager.script("POST", "/ManagerAPIWeb/cte/cancela",
                   {"555|135|Evento registrado e vinculado a CT-e", "0|100|Rejeição: CT-e já encerrado"});
    // The server's own record of the key, with state and cancellation date, stands ready for the
    // accepted CT-e.
    porChave[chave(15)] = linhaChave({{"chave", chave(15)}, {"situacao", "CANCELADA"},
                                      {"dtCancelamento", "07/03/2024 08:00:00"}});
    // The nine leading characters are not part of the document; the stored column is expected to
    // start at the procEventoCTe tag.
    xmlCancelamento[chave(15)] = "XXXXXXXXX<procEventoCTe><evento/></procEventoCTe>";

    // Both in one run: 15 is answered first.
    gerencia({15, 16}, [&](edoc::manager::TF_eDoc& m) {
        cancela(m, {15, 16}, c.agente, "Frete lançado em duplicidade");
        ui::user::press(m, "btnCancela");
    });
    ASSERT_EQ(cancelas().size(), 2u);
    EXPECT_EQ(cancelas()[0].formulario("ChaveNota"), chave(15));
    EXPECT_EQ(cancelas()[0].formulario("Justificativa"), "Frete lançado em duplicidade");
    EXPECT_EQ(valor(15, "SITUACAO"), "C");
    // The reply reads protocol, code, text, split at the bars: 555|135|... gives protocol 555 and
    // code 135, which commits.
    EXPECT_EQ(valor(15, "NUMERO_PROTOCOLO_CANCELAMENTO"), "555");
    EXPECT_EQ(valor(15, "JUSTIFICATIVA_CANCELAMENTO"), "Frete lançado em duplicidade");
    EXPECT_EQ(valor(15, "XML_CANCELAMENTO"), "<procEventoCTe><evento/></procEventoCTe>");
    EXPECT_EQ(cancelamentosBanco(15), 1);
    EXPECT_EQ(cancelas()[1].formulario("ChaveNota"), chave(16));
    // Code 100 is not a cancellation. The CT-e ends in P, not in the A it started with, while its
    // cancelar_cte call is gone, as the next check shows.
    EXPECT_EQ(valor(16, "SITUACAO"), "P");
    EXPECT_EQ(cancelamentosBanco(16), 0);
    EXPECT_TRUE(logTem("Rejeição: CT-e já encerrado", ui::clRed));
    // Neither the commit nor the rollback may leave a transaction open for the screen's next
    // action.
    EXPECT_FALSE(c.s().inTransaction());
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

TEST_F(CancelamentoCTe, ACTeIssuedOutsideTheSystemIsCancelledInTheDatabaseOnly) {
    autorizados({17});
    c.s().execute("INSERT INTO KORVA_FIS.CATEGORIA_CTE (ID_CATEGORIA_CTE, DOCUMENTO_EMITIDO_FORA_SISTEMA, DESCRICAO)"
                  " VALUES (7, 1, 'Manual')");
    // The category is what marks CT-e 17 as issued elsewhere; in other respects it is set up like
    // an ordinary authorised one.
    c.s().execute("UPDATE KORVA_FIS.CTE SET ID_CATEGORIA_CTE = 7 WHERE ID_CTE = 17");
    gerencia({17}, [&](edoc::manager::TF_eDoc& m) {
        cancela(m, {17}, c.agente);
        ui::user::press(m, "btnCancela");
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    // No request goes out, yet the dialog was still shown and the database routine still ran once.
    EXPECT_TRUE(cancelas().empty());
    EXPECT_FALSE(c.s().inTransaction());
    EXPECT_EQ(cancelamentosBanco(17), 1);
}

TEST_F(CancelamentoCTe, AFailingFacadeRunStillRegistersTheInsuranceThenLogsTheError) {
    autorizados({15});
    // The server reports an exception instead of a protocol, code and text, so the run takes its
    // error path and not the refused-reply path.
    manager.reply("POST", "/ManagerAPIWeb/cte/cancela", FakeDocServer::excecao("EspdManCTeException", "Sem conexão"));
    {
        // The error box opens with the cancellation already rolled back.
        VigiaTransacao vigia(c.s());
        // The watching agent has to be passed in place of the fixture's own, because it answers
        // the boxes and takes its notes as they open.
        gerencia(
            {15},
            [&](edoc::manager::TF_eDoc& m) {
                cancela(m, {15}, vigia, "Erro na emissão do conhecimento");
                vigia.expectMessage(ui::mtError,
                                    "Ocorreu um erro durante o cancelamento da CTe.\rVerifique a mensagem destacada em "
                                    "vermelho no campo \"Progresso\" !",
                                    {ui::mrOk}, ui::mrOk);
                ui::user::press(m, "btnCancela");
            },
            &vigia);
        EXPECT_TRUE(vigia.done()) << testing::PrintToString(vigia.failures());
        // Two boxes, the confirmation and the error, and no transaction open at either. The
        // cancellation dialog is a form and not a message, so it adds no entry.
        EXPECT_EQ(vigia.emTransacao, (std::vector<bool>{false, false}));
    }
    // The insurance step ran for 15 although the cancellation itself failed.
    EXPECT_EQ(averbacoes, (std::vector<double>{15}));
    const auto& l = linhas();
    // Guards the index below: with fewer than two lines, the unsigned size minus 2 would wrap or
    // point outside the log.
    ASSERT_GE(l.size(), 2u);
    // An empty red line comes before the one that names the exception and its message.
    EXPECT_EQ(l[l.size() - 2].text, "");
    EXPECT_EQ(l[l.size() - 2].color, ui::clRed);
    EXPECT_EQ(l.back().text, "EspdManCTeException Sem conexão");
    EXPECT_EQ(l.back().color, ui::clRed);
    EXPECT_EQ(valor(15, "SITUACAO"), "P");
    EXPECT_EQ(cancelamentosBanco(15), 0);
    EXPECT_TRUE(dialogoLiberado(*f));
    // Moves the dataset to CT-e 15, because SEL on the next line is read from the current row.
    ASSERT_TRUE(f->Q_Cte.Locate("ID_CTE", data::Variant(15.0)));
    // The row stays ticked and the button is enabled again, so the clerk can retry without
    // selecting anew.
    EXPECT_EQ(f->Q_Cte.FieldByName("SEL").AsInteger(), 1);
    EXPECT_TRUE(f->btnCancela->Enabled());
}

TEST_F(CancelamentoCTe, TheCTeEmailGoesToThePartyOfTheTakerRole) {
    autorizados({15, 16, 17});
    c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, RAZAO_SOCIAL) VALUES (801, 'Remetente SA')");
    c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, RAZAO_SOCIAL) VALUES (805, 'Tomador Ltda')");
    // CT-e 15 and 16 have parties in roles 0 and 4; 17 has role 0 alone.
    for (const auto& [cte, papel, entidade] : std::vector<std::tuple<int, int, int>>{
             {15, 0, 801}, {15, 4, 805}, {16, 0, 801}, {16, 4, 805}, {17, 0, 801}})
        c.s().execute("INSERT INTO KORVA_FIS.CTE_PARTICIPANTE (ID_CTE, PAPEL, ID_ENTIDADE) VALUES (:C, :P, :E)",
                      {{"C", cte}, {"P", papel}, {"E", entidade}});
    c.s().execute("UPDATE KORVA_FIS.CTE SET TOMADOR_PAPEL = 4 WHERE ID_CTE = 15");
    // Role 5 has no party on CT-e 16, so no recipient is found even though its other two parties
    // have addresses. The null role of 17 falls to the party in role 0.
    c.s().execute("UPDATE KORVA_FIS.CTE SET TOMADOR_PAPEL = 5 WHERE ID_CTE = 16");
    c.s().execute("UPDATE KORVA_FIS.CTE SET TOMADOR_PAPEL = NULL WHERE ID_CTE = 17");
    c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL)"
                  " VALUES (1, 801, 'remetente@cliente.com.br', 'FA')");
    c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL)"
                  " VALUES (2, 805, 'tomador@cliente.com.br', 'FA')");
    manager.reply("POST", "/ManagerAPIWeb/cte/email", "OK,Enviado");
    // The e-mail step the area installs, with the document server as its only peer.
    AreaEdoc area;
    gerencia({15, 16, 17}, [&](edoc::manager::TF_eDoc& m) {
        marca(m, {15, 16, 17});
        c.agente.expectMessage(ui::mtConfirmation, "Deseja reenviar o email da CTe?", {ui::mrYes, ui::mrNo},
                               ui::mrYes);
        ui::user::press(m, "btnReenvia");
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    std::map<std::string, std::string> enviados;
    for (const RequisicaoDoc& q : manager.requests())
        if (q.method == "POST" && q.path == "/ManagerAPIWeb/cte/email") {
            // The body is form-encoded; once decoded it holds name=value pairs separated by line
            // ends.
            const std::string corpo = decodificaPercentual(q.body);
            const auto campo = [&](const std::string& nome) {
                const auto i = corpo.find(nome + "=");
                if (i == std::string::npos) return std::string();
                // For ChaveNota, nine letters, found at position 0, the value starts at 0 + 9 + 1
                // = 10, just past the equals sign. On a last field without a line end, find gives
                // npos and substr stops at the end of the text.
                const auto inicio = i + nome.size() + 1;
                return corpo.substr(inicio, corpo.find("\r\n", inicio) - inicio);
            };
            enviados[campo("ChaveNota")] = campo("EmailDestinatario");
        }
    // Comparing the whole map also proves that nothing was sent for 16, whose key is absent.
    EXPECT_EQ(enviados, (std::map<std::string, std::string>{{chave(15), "tomador@cliente.com.br"},
                                                            {chave(17), "remetente@cliente.com.br"}}));
    EXPECT_TRUE(logTem("OK,Enviado! CTe: 15 ! Destinatário :Tomador Ltda", ui::clGreen));
    // The name before the comma is blank because no party was found to take it from.
    EXPECT_TRUE(logTem("Não existe email cadastrado para destinatário: , cte :16", ui::clRed));
    EXPECT_TRUE(logTem("OK,Enviado! CTe: 17 ! Destinatário :Remetente SA", ui::clGreen));
}

TEST_F(CancelamentoCTe, ACTeCarriedByAClosedManifestIsNotCancelled) {
    // The MDF-e area's registration brings the check, as the host's composition does.
    edoc::mdfe::RegistraMDFe();
    autorizados({15});
    for (const auto& [id, situacao] : std::vector<std::pair<int, std::string>>{{1, "C"}, {2, "E"}}) {
        c.s().execute("INSERT INTO KORVA_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SITUACAO_MDFE)"
                      " VALUES (:I, 1, :I, :S)",
                      {{"I", id}, {"S", situacao}});
        c.s().execute("INSERT INTO KORVA_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, ID_CTE) VALUES (:I, :I, 15)",
                      {{"I", id}});
    }
    gerencia({15}, [&](edoc::manager::TF_eDoc& m) {
        cancela(m, {15}, c.agente);
        c.agente.expectMessage(ui::mtWarning,
                               "Atenção! O CTe não poderá ser cancelado pois está ligado a um MDFe que está com a "
                               "situação \"ENCERRADA\"!",
                               {ui::mrOk}, ui::mrOk);
        ui::user::press(m, "btnCancela");
    });
    EXPECT_EQ(valor(15, "SITUACAO"), "A");
    // The refusal happens before the server is contacted, and the situation stays A rather than
    // moving to P.
    EXPECT_TRUE(cancelas().empty());
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    // The registration made at the top reaches beyond this fixture, so the MDF-e tab kind is set
    // back to null. The checks above are EXPECTs, which do not leave the function, so a failed one
    // does not skip this line.
    edoc::manager::InstalaTabKind(edoc::manager::TipoAba::MDFe, nullptr);
}

// Undoing the invoicing of trip CT-e: trip 40 of issuer 30 carries CT-e 15 and 16 through its order 50.
struct DesfazerFaturamento : CancelamentoCTe {
    // Builds on the base setup, then adds rows from parent to child: issuer, trip, trip order, and
    // finally the link from both CT-e to that order. The CT-e are in situation D, which is the one
    // that may be undone.
    void SetUp() override {
        CancelamentoCTe::SetUp();
        ctes({15, 16}, "D");
        c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (30, 'E30',"
                      " '12.345.678/0001-90')");
        c.s().execute("INSERT INTO KORVA_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA, ID_EMITENTE) VALUES (40, 1, 30)");
        c.s().execute("INSERT INTO KORVA_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM) VALUES (50, 40)");
        c.s().execute("UPDATE KORVA_FIS.CTE SET ID_CTE_VIAGEM_PEDIDO = 50, EMITENTE_ID_ENTIDADE = 30"
                      " WHERE ID_CTE IN (15, 16)");
        // USER resolves to the connected database user, so the employee allowed to invoice is
        // whoever runs the test.
        c.s().execute("INSERT INTO KORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, USERNAME, CTE_PERMITIR_FATURAR)"
                      " VALUES (1, USER, 1)");
    }
    // The manager opened on trip 40 as the trip list opens it: the clerk's turn, then the close box.
    void naViagem(const std::function<void(edoc::manager::TF_eDoc&)>& turno) {
        // The id list in slot 14 is shared, so it is cleared first; a trip left there by an
        // earlier test would be opened along with 40.
        shell::LimpaClausulaIn(14);
        shell::InsereClausulaIn(14, data::Variant(40.0));
        manager.reply("GET", "/ManagerAPIWeb/nfe/modo", "NORMAL");
        turnoNoGerenciador(c.agente, turno, [this] { f->gerenciarViagem(); });
    }
    // The SEL of each row of the trip grid, in its order.
    static std::vector<int> marcas(edoc::manager::TF_eDoc& m) {
        // Walks the dataset itself, so the cursor is left past the last row; code that needs a
        // current row must position it again.
        std::vector<int> r;
        for (m.Q_Viagem.First(); !m.Q_Viagem.Eof(); m.Q_Viagem.Next())
            r.push_back(int(m.Q_Viagem.FieldByName("SEL").AsInteger()));
        return r;
    }
    // Renders a recorded call as routine(trip,CT-e), for example desfaturar_cte(40,15). Rows are
    // sorted by CT-e id, so the result does not depend on the order of the calls.
    std::vector<std::string> chamadas() {
        std::vector<std::string> r;
        const db::ResultSet rs = c.s().query(
            "SELECT ROTINA, ID_CTE_VIAGEM, ID_CTE FROM KORVA_FIS.CHAMADA_DESFATURAR_CTE ORDER BY ID_CTE");
        for (std::size_t i = 0; i < rs.rows.size(); ++i)
            r.push_back(rs.at(i, "ROTINA").asString() + "(" + rs.at(i, "ID_CTE_VIAGEM").asString() + "," +
                        rs.at(i, "ID_CTE").asString() + ")");
        return r;
    }
    // Kept in one place because the button must ask this same question for a trip and for a
    // shipment.
    const std::string pergunta = "Deseja desfazer o faturamento do(s) CTe(s) selecionado(s)?";
};

TEST_F(DesfazerFaturamento, TheButtonAsksFirstMarksTheCTeAgainOnAFailureAndEndsWithTheConclusion) {
    naViagem([&](edoc::manager::TF_eDoc& m) {
        // Both CT-e in typing come ticked.
        ASSERT_EQ(marcas(m), (std::vector<int>{1, 1}));
        // Answering No has to end the action before a database call is made.
        c.agente.expectMessage(ui::mtConfirmation, pergunta, {ui::mrYes, ui::mrNo}, ui::mrNo);
        ui::user::press(m, "btnDesfazerFaturamentoCTe");
        EXPECT_TRUE(chamadas().empty());

        // Each CT-e is undone by its own call and a failure stops the rest.
        c.s().execute("INSERT INTO KORVA_FIS.FALHA_PKG_CTE (ROTINA, ID_CTE, MENSAGEM) VALUES ('desfaturar_cte', 16,"
                      " 'CT-e com título baixado')");
        c.agente.expectMessage(ui::mtConfirmation, pergunta, {ui::mrYes, ui::mrNo}, ui::mrYes);
        // The database's refusal, as the screen's error box tells it.
        c.agente.expectMessage(ui::mtError, "ORA-20001: CT-e com título baixado", {ui::mrOk}, ui::mrOk);
        ui::user::press(m, "btnDesfazerFaturamentoCTe");
        // The call for 15 survives the failure of 16, so the two are not rolled back together.
        EXPECT_EQ(chamadas(), (std::vector<std::string>{"desfaturar_cte(40,15)"}));
        EXPECT_FALSE(c.s().inTransaction());
        // Both ticks are back, including the one on 15, which had been undone, so a second press
        // covers the whole selection.
        EXPECT_EQ(marcas(m), (std::vector<int>{1, 1}));
        EXPECT_TRUE(m.btnEnvia->Enabled());

        // Removing the seeded failure lets 16 pass, and emptying the call record keeps the earlier
        // call for 15 out of the final count.
        c.s().execute("DELETE FROM KORVA_FIS.FALHA_PKG_CTE");
        c.s().execute("DELETE FROM KORVA_FIS.CHAMADA_DESFATURAR_CTE");
        c.agente.expectMessage(ui::mtConfirmation, pergunta, {ui::mrYes, ui::mrNo}, ui::mrYes);
        c.agente.expectMessage(ui::mtInformation, "Processamento Concluído!", {ui::mrOk}, ui::mrOk);
        ui::user::press(m, "btnDesfazerFaturamentoCTe");
    });
    // 15 is called again along with 16, since both were still ticked.
    EXPECT_EQ(chamadas(), (std::vector<std::string>{"desfaturar_cte(40,15)", "desfaturar_cte(40,16)"}));
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

// Only CT-e in typing (or imported from a third party) are undone; an empty selection is refused too.
TEST_F(DesfazerFaturamento, TheButtonRefusesACTeOutOfTypingAndAnEmptySelection) {
    c.s().execute("UPDATE KORVA_FIS.CTE SET SITUACAO = 'A' WHERE ID_CTE = 16");
    naViagem([&](edoc::manager::TF_eDoc& m) {
        // The clerk ticks every row: 15 in typing and the authorised 16.
        std::vector<int> linhas;
        int linha = 1;
        // Collects the unticked rows first and ticks them afterwards, so the clicks do not disturb
        // the cursor this loop is moving. Row numbers start at 1.
        for (m.Q_Viagem.First(); !m.Q_Viagem.Eof(); m.Q_Viagem.Next(), ++linha)
            if (m.Q_Viagem.FieldByName("SEL").AsInteger() == 0) linhas.push_back(linha);
        for (int l : linhas) ui::user::check(m, "cxGridDBTViagem", l, "Sel");
        ASSERT_EQ(marcas(m), (std::vector<int>{1, 1}));
        // One authorised CT-e refuses the whole selection: 15 is in typing, yet it is not undone
        // either.
        c.agente.expectMessage(ui::mtWarning, "Somente é permitido Desfazer o faturamento de CTe´s em digitaçao!",
                               {ui::mrOk}, ui::mrOk);
        ui::user::press(m, "btnDesfazerFaturamentoCTe");
        // Checked here as well as at the end, so a missing first warning is reported before the
        // second press.
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
        // A click on Sel toggles it, so the same gesture that ticked a row now clears it.
        for (int l : {1, 2}) ui::user::check(m, "cxGridDBTViagem", l, "Sel");
        ASSERT_EQ(marcas(m), (std::vector<int>{0, 0}));
        c.agente.expectMessage(ui::mtWarning, "Selecione um CTe para prosseguir!", {ui::mrOk}, ui::mrOk);
        ui::user::press(m, "btnDesfazerFaturamentoCTe");
    });
    EXPECT_TRUE(chamadas().empty());
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

TEST_F(DesfazerFaturamento, ATripReachedFromAShipmentIsUndoneThroughTheShipment) {
    // Shipment 9's note 500 went on trip 40's order.
    c.s().execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO)"
                  " VALUES (300, 300, 1, 9)");
    // Links the records step by step: shipment 9 has order 300, the order has outgoing note 300,
    // and that note points at fiscal note 500.
    c.s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO)"
                  " VALUES (300, 500, 300)");
    c.s().execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, EMITENTE, SITUACAO, FORMA_EMISSAO,"
                  " NUMERO_DOCUMENTO, SERIE, TIPO_DOCUMENTO, VALOR_TOTAL, ORIGEM) VALUES (500, 1, 0, 'A', 1, 500, 1, 1, 10,"
                  " 'F')");
    // This link is what lets the screen find trip 40 when it is opened with a shipment id.
    c.s().execute("UPDATE KORVA_FIS.CTE_VIAGEM_PEDIDO SET SEQUENCIAL_NOTA_SAIDA = 300 WHERE ID_CTE_VIAGEM_PEDIDO = 50");
    // Opening by shipment asks this one address two things, told apart by the query: the
    // certificate's expiry, answered with a far date, and the emission mode.
    manager.handle("GET", "/ManagerAPIWeb/nfe/modo", [](const RequisicaoDoc& r) {
        zvtest::Reply rep;
        rep.body = r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos ? "01/01/2099 00:00:00" : "NORMAL";
        return rep;
    });
    shell::LimpaClausulaIn(14);
    // Slot 14 now carries the shipment's id, 9, where the trip tests put the trip's id.
    shell::InsereClausulaIn(14, data::Variant(9.0));
    // The checks inside the callback run only if the form opens; this flag makes a form that did
    // not open fail the test.
    bool aberto = false;
    c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
        aberto = true;
        auto& m = static_cast<edoc::manager::TF_eDoc&>(tela);
        // An ASSERT inside the callback leaves only the callback, and the checks after
        // gerenciarRomaneio still run.
        ASSERT_TRUE(m.TabSheetViagem->TabVisible);
        ui::user::tab(m, "TabSheetViagem");
        // Only 16 is undone: the clerk takes the tick off 15.
        ASSERT_EQ(marcas(m), (std::vector<int>{1, 1}));
        // Row 1 is CT-e 15; the click toggles its tick from 1 to 0 and leaves 16 as the one
        // selected.
        ui::user::check(m, "cxGridDBTViagem", 1, "Sel");
        c.agente.expectMessage(ui::mtConfirmation, pergunta, {ui::mrYes, ui::mrNo}, ui::mrYes);
        c.agente.expectMessage(ui::mtInformation, "Processamento Concluído!", {ui::mrOk}, ui::mrOk);
        ui::user::press(m, "btnDesfazerFaturamentoCTe");
        tela.Close();
    });
    f->gerenciarRomaneio();
    EXPECT_TRUE(aberto);
    // A different routine is called from the one the trip tests record, and the trip column holds
    // 0 instead of 40.
    EXPECT_EQ(chamadas(), (std::vector<std::string>{"desfaturar_cte_romaneio(0,16)"}));
    EXPECT_FALSE(c.s().inTransaction());
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

}  // namespace
