// The events of an authorised MDF-e: the cancellation through the cancel facade and its dialog (the
// selection check, the reply codes, the transaction), the closing with the state applied from the
// consult that follows it, and a new driver chosen in the look-up.
#include <functional>
#include <tuple>

#include "database/Fixture.h"
#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/ui/Actions.h"
#include "shell/forms/C_PesquisaGlobal5.h"
#include "tests/edoc/cancelamento_Cenario.h"
#include "tests/edoc/mdfe_aba_Cenario.h"

using namespace edoctest;
using edoc::manager::TF_eDoc;

namespace {

// Fixture for the event tests. Beyond the base scenario it touches three things that outlive a
// single test: the cancellation data, the look-up's global pointer and the routine registry. SetUp
// and TearDown therefore have to put each of them back.
struct EventosMDFe : AbaMDFe {
    // Replication calls in the order they were made. It stays empty unless the test calls
    // gravaReplicacao first.
    std::vector<std::string> replicacao;

    void SetUp() override {
        AbaMDFe::SetUp();
        // The cancellation data is reached through a function that returns shared storage, so it
        // is emptied here and again in TearDown. Otherwise a justification typed in one test could
        // still be there in the next.
        edoc::cancel::dadosCancelamento() = {};
    }
    void TearDown() override {
        // The recorders set by gravaReplicacao capture this fixture, and the registry outlives it.
        // Registering the package again keeps a later call from reaching a destroyed object.
        database::routines::registerPkgRpl();
        edoc::cancel::dadosCancelamento() = {};
        // The global pointer is cleared before the form is freed, so it never points at a dead
        // form. Both steps come before the base TearDown, while the scenario the form was created
        // in is still up.
        shell::forms::F_PesquisaGlobal5 = nullptr;
        pesquisa.reset();
        AbaMDFe::TearDown();
    }
    // Stores a manifest with a protocol number, in the authorised state unless another is given.
    // The number is a fixed prefix followed by the id, so id 40 gives 135240000040, which the
    // closing test expects to see sent.
    void autorizado(int id, const std::string& situacao = "A") {
        mdfe(id, situacao);
        c.s().execute("UPDATE KORVA_FIS.MDFE SET NUMERO_PROTOCOLO = :P WHERE ID_MDFE = :I",
                      {{"P", "1352400000" + std::to_string(id)}, {"I", id}});
    }
    // Takes the date from the database rather than from the test's own clock, in the Oracle format
    // mask given. The mask becomes part of the SQL text, so callers pass plain literals.
    std::string hoje(const std::string& formato) {
        return c.s().scalar("SELECT TO_CHAR(SYSDATE, '" + formato + "') FROM DUAL").asString();
    }
    // The replication switch records its calls while the test runs.
    void gravaReplicacao() {
        // Both recorders also switch the session's replication flag, so the code under test still
        // gets the effect it asked for and not just a log entry.
        auto& r = db::Routines::global();
        r.addProcedure("KORVA.PKG_RPL.ENABLE_REPLICATION_MODE", {}, [this](db::Session& s, std::vector<db::Value>&) {
            replicacao.push_back("ENABLE");
            s.setReplicationEnabled(true);
            return db::Value();
        });
        r.addProcedure("KORVA.PKG_RPL.DISABLE_REPLICATION_MODE", {}, [this](db::Session& s, std::vector<db::Value>&) {
            replicacao.push_back("DISABLE");
            s.setReplicationEnabled(false);
            return db::Value();
        });
    }
    // Drivers: function 7 is the configuration's driver function.
    void condutores() {
        // Sets the configured function to 7. Of the three employees below, 55 and 56 have function
        // 7 and 57 has function 8, which is why the look-up must offer exactly two rows.
        database::Fixture(c.s()).config({{"CODIGO_FUNCAO_MOTORISTA", 7}});
        c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME, RAZAO_SOCIAL, CPF_CNPJ)"
                      " VALUES (855, 'ANA VIAJANTE', 'ANA VIAJANTE', '987.654.321-00')");
        // The tax number is stored with its punctuation on purpose: 123.456.789-01 must be sent
        // and saved as 12345678901.
        c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME, RAZAO_SOCIAL, CPF_CNPJ)"
                      " VALUES (856, 'JOAO MOTORISTA', 'JOAO MOTORISTA', '123.456.789-01')");
        c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME, RAZAO_SOCIAL, CPF_CNPJ)"
                      " VALUES (857, 'PEDRO ESCRITORIO', 'PEDRO ESCRITORIO', '111.222.333-44')");
        // Each employee is named FUNC plus the code, unlike the linked entity. A test that finds
        // JOAO MOTORISTA for employee 56 therefore proves that the name was read from entity 856.
        for (const auto& [codigo, entidade, funcao] :
             std::vector<std::tuple<int, int, int>>{{55, 855, 7}, {56, 856, 7}, {57, 857, 8}})
            c.s().execute("INSERT INTO KORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, ID_ENTIDADE, CODIGO_FUNCAO)"
                          " VALUES (:C, 'FUNC ' || :C, :E, :F)",
                          {{"C", codigo}, {"E", entidade}, {"F", funcao}});
        // The fixture owns the look-up form, and the global pointer only lends it to the code
        // under test.
        pesquisa.reset(ui::createForm<shell::forms::TF_PesquisaGlobal5>(nullptr));
        shell::forms::F_PesquisaGlobal5 = pesquisa.get();
    }
    // The look-up answers with the driver of that code; `antes` runs while it is open.
    void escolheCondutor(double codigo, std::function<void()> antes = {}) {
        // This only registers the answer, so it must be called before the routine that opens the
        // look-up. The handler runs later, after this function has returned, so the code and the
        // callback are captured by value.
        c.agente.expectForm("TF_PesquisaGlobal5", [codigo, antes](ui::Form& d) {
            auto& p = static_cast<shell::forms::TF_PesquisaGlobal5&>(d);
            // Only the employees of the driver function are offered.
            EXPECT_EQ(p.Query.RecordCount(), 2);
            // A failed assertion here leaves just the handler, so OK is not pressed on a wrong
            // row.
            ASSERT_TRUE(p.Query.Locate("Código", data::Variant(codigo)));
            // Runs with the row already located but not yet confirmed, which lets a test change
            // the database between the choice and its use.
            if (antes) antes();
            ui::user::press(d, "B_OK");
        });
    }
    long long motoristas(int id) {
        return c.s().scalar("SELECT COUNT(*) FROM KORVA_FIS.MDFE_MOTORISTA WHERE ID_MDFE = :I", {{"I", id}}).asInt();
    }
    ui::Freed<shell::forms::TF_PesquisaGlobal5> pesquisa;
};

TEST_F(EventosMDFe, TheCancelButtonChecksTheWholeSelection) {
    autorizado(9, "D");
    autorizado(10);
    // Manifest 9 is in typing and 10 is authorised. The warning names 9 alone, yet 10 is not sent
    // either: one unsuitable manifest stops the whole selection.
    gerencia([this](TF_eDoc& m) {
        marcaSo(m, {9, 10});
        espera("Não é permitido o cancelamento da(s) MDFe(s) 9 pois somente é permitido o cancelamento de MDFe "
               "Autorizadas! ");
        ui::user::press(m, "btnCancela");
        confere();
        ui::user::press(m, "Desmarcar Todos");
        espera("Atenção! Selecione uma MDFe para prosseguir! ");
        ui::user::press(m, "btnCancela");
        confere();
    });
    // Checked after both presses, so it covers the refused selection as well as the empty one.
    EXPECT_TRUE(posts("/ManagerAPIWeb/mdfe/cancela").empty());
}

TEST_F(EventosMDFe, TheCancelButtonCancelsEachAuthorisedManifestAndRefusesAClosedOneAlone) {
    autorizado(20);
    autorizado(21, "E");
    autorizado(22);
    // Two replies are enough for three manifests, because 21 is refused before any request. The
    // parts of a reply are the event's protocol, the reply code and the description, so 555 goes
    // to manifest 20 and 556 to 22.
    manager.script("POST", "/ManagerAPIWeb/mdfe/cancela",
                   {"555|135|Evento registrado e vinculado a MDF-e", "556|135|Evento registrado e vinculado a MDF-e"});
    gerencia([this](TF_eDoc& m) {
        marcaSo(m, {20, 21, 22});
        c.agente.expectMessage(ui::mtConfirmation, "Deseja realmente Cancelar esta(s) MDFe(s)?",
                               {ui::mrYes, ui::mrNo}, ui::mrYes);
        // The ampersand is deliberate: it separates fields in a form body, so it must be encoded
        // to arrive as part of the justification.
        preencheCancelamento(c.agente, "Erro na carga & retorno do frete");
        // The closed manifest passes the selection check and is refused on its own.
        espera("Atenção! Somente é permitido cancelar uma MDFe na situação \"Autorizada\"!");
        ui::user::press(m, "btnCancela");
        confere();
        EXPECT_TRUE(logTem("Evento registrado e vinculado a MDF-e", ui::clGreen));
    });
    // One dialog serves the whole batch: its justification is used for both manifests that are
    // sent.
    EXPECT_EQ(dialogosMostrados(c.agente), 1);
    EXPECT_TRUE(dialogoLiberado(*f));

    const auto cancelas = posts("/ManagerAPIWeb/mdfe/cancela");
    ASSERT_EQ(cancelas.size(), 2u);
    EXPECT_EQ(cancelas[0].formulario("ChaveNota"), chave(20));
    EXPECT_EQ(cancelas[1].formulario("ChaveNota"), chave(22));
    // Every value is a field of its own, whatever it holds.
    EXPECT_EQ(cancelas[0].formulario("Justificativa"), "Erro na carga & retorno do frete");
    // A search limited to position 0 is a starts-with test. The time after the T varies from run
    // to run, so only the date is compared.
    EXPECT_EQ(cancelas[0].formulario("DHEvento").rfind(hoje("YYYY-MM-DD") + "T", 0), 0u);
    // The three fields are the key, the justification and the event time. An unencoded ampersand
    // would have split the justification and raised the count.
    EXPECT_EQ(cancelas[0].formularioDecodificado.size(), 3u);

    EXPECT_EQ(valor(20, "SITUACAO_MDFE"), "C");
    EXPECT_EQ(valor(20, "NUMERO_PROTOCOLO_CANCELAMENTO"), "555");
    EXPECT_EQ(valor(20, "JUSTIFICATIVA_CANCELAMENTO"), "Erro na carga & retorno do frete");
    EXPECT_EQ(valor(20, "USUARIO_CANCELAMENTO"), c.s().scalar("SELECT TRIM(USER) FROM DUAL").asString());
    EXPECT_EQ(valor(21, "SITUACAO_MDFE"), "E");
    EXPECT_EQ(valor(22, "SITUACAO_MDFE"), "C");
    EXPECT_EQ(valor(22, "NUMERO_PROTOCOLO_CANCELAMENTO"), "556");
    EXPECT_FALSE(c.s().inTransaction());
}

TEST_F(EventosMDFe, ARefusedCancellationRaisesItsDescriptionAndLeavesTheManifestInProcessing) {
    autorizado(30);
    // Code 136 takes the refusal path, where 135 in the test above is a success. The protocol 557
    // comes with the refusal and must not be stored.
    manager.reply("POST", "/ManagerAPIWeb/mdfe/cancela", "557|136|Rejeição: prazo de cancelamento superior");
    // Runs one refused cancellation from selection to log line, so that the two kinds of failure
    // go through the same steps. The manifest must be authorised when it is called.
    const auto cancela = [this](TF_eDoc& m, const std::string& erro) {
        marcaSo(m, {30});
        c.agente.expectMessage(ui::mtConfirmation, "Deseja realmente Cancelar esta(s) MDFe(s)?",
                               {ui::mrYes, ui::mrNo}, ui::mrYes);
        preencheCancelamento(c.agente, "Manifesto emitido em duplicidade");
        ui::user::press(m, "btnCancela");
        confere();
        // The refusal the run raises is the log's red line.
        EXPECT_TRUE(logTem(erro, ui::clRed)) << erro;
    };
    gerencia([&](TF_eDoc& m) {
        cancela(m, "Rejeição: prazo de cancelamento superior");
        // The processing state survives the error with no transaction left open, so it is saved
        // apart from the cancellation data, which stays empty.
        EXPECT_EQ(valor(30, "SITUACAO_MDFE"), "P");
        EXPECT_EQ(valor(30, "NUMERO_PROTOCOLO_CANCELAMENTO"), "");
        EXPECT_EQ(valor(30, "JUSTIFICATIVA_CANCELAMENTO"), "");
        EXPECT_EQ(m.retornoCancelamentoMDFe, "Rejeição: prazo de cancelamento superior");
        EXPECT_FALSE(c.s().inTransaction());

        // A server error reply is raised with the server's text, the same way.
        c.s().execute("UPDATE KORVA_FIS.MDFE SET SITUACAO_MDFE = 'A' WHERE ID_MDFE = 30");
        manager.reply("POST", "/ManagerAPIWeb/mdfe/cancela",
                      FakeDocServer::excecao("EspdManMDFeException", "Sem conexão"));
        cancela(m, "EspdManMDFeException Sem conexão");
        EXPECT_EQ(valor(30, "SITUACAO_MDFE"), "P");
        EXPECT_FALSE(c.s().inTransaction());
    });
}

// The server's cancelled state reaches the manifest through Resolve.
TEST_F(EventosMDFe, TheCancelledStateIsWrittenWithReplicationSwitchedOffAgainAlsoOnAFailure) {
    // The manifest starts in processing, the state Resolve works on.
    autorizado(31, "P");
    gravaReplicacao();
    porChave[chave(31)] = {linha(31, "CANCELADA", "", "", {{"dtCancelamento", "07/03/2024 09:10:11"}})};
    // The text around the element checks that only the part from the opening to the closing
    // procCancMDFe tag is kept.
    xmlCancelamentoPorChave[chave(31)] = "XXXXXXXXX<procCancMDFe><evento/></procCancMDFe>lixo";
    gerencia([this](TF_eDoc& m) {
        marcaSo(m, {31});
        ui::user::press(m, "Resolve");
        EXPECT_EQ(valor(31, "SITUACAO_MDFE"), "C");
        EXPECT_EQ(valor(31, "XML_CANCELAMENTO"), "<procCancMDFe><evento/></procCancMDFe>");
        EXPECT_EQ(valor(31, "TO_CHAR(DATA_CANCELAMENTO, 'DD/MM/YYYY HH24:MI:SS')"), "07/03/2024 09:10:11");
        EXPECT_EQ(replicacao, (std::vector<std::string>{"ENABLE", "DISABLE"}));
        EXPECT_FALSE(c.s().inTransaction());

        // Returns the manifest to processing and empties its XML, so that the second Resolve has
        // the write to do again.
        c.s().execute("UPDATE KORVA_FIS.MDFE SET SITUACAO_MDFE = 'P', XML_CANCELAMENTO = NULL WHERE ID_MDFE = 31");
        // A date with day and month 99 cannot be converted, which makes the write fail after
        // replication has been enabled.
        porChave[chave(31)] = {linha(31, "CANCELADA", "", "", {{"dtCancelamento", "99/99/2024 99:99:99"}})};
        // Without this the list would still hold the first run's pair, and the comparison below
        // would see four entries.
        replicacao.clear();
        marcaSo(m, {31});
        ui::user::press(m, "Resolve");
        EXPECT_TRUE(logVermelho("Problemas ao setar a MDFe Cancelado\r"));
        // The DISABLE entry is the point of this run: replication is switched off again even
        // though the write failed.
        EXPECT_EQ(replicacao, (std::vector<std::string>{"ENABLE", "DISABLE"}));
        EXPECT_EQ(valor(31, "SITUACAO_MDFE"), "P");
    });
}

TEST_F(EventosMDFe, ClosingSendsTheIssuersPlaceAndAppliesTheConsultedClosedState) {
    autorizado(40);
    autorizado(41);
    // There is no WHERE, so the issuer's place is set for both manifests, and they must exist
    // before this runs.
    c.s().execute("UPDATE KORVA_FIS.V_MDFE SET EMITENTE_CODIGO_UF = 35, EMITENTE_CODIGO_MUNICIPIO = 3506508");
    // 41 has its closing date stored already.
    c.s().execute("UPDATE KORVA_FIS.MDFE SET DATA_ENCERRAMENTO = TO_DATE('05/03/2024', 'DD/MM/YYYY')"
                  " WHERE ID_MDFE = 41");
    manager.reply("POST", "/ManagerAPIWeb/mdfe/encerra", "OK");
    // The consult answers with a closing time of its own, different from the date sent, so the
    // checks below can tell which of the two was stored.
    porChave[chave(40)] = {linha(40, "ENCERRADA", "", "",
                                 {{"dtencerramento", "10/03/2024 18:00:00"}, {"nprotenc", "935000000001"}})};
    porChave[chave(41)] = {linha(41, "ENCERRADA", "", "",
                                 {{"dtencerramento", "05/03/2024 08:00:00"}, {"nprotenc", "935000000002"}})};
    gerencia([this](TF_eDoc& m) {
        marcaSo(m, {40, 41});
        c.agente.expectMessage(ui::mtConfirmation, "Deseja realmente Encerrar esta(s) MDFe(s)?",
                               {ui::mrYes, ui::mrNo}, ui::mrYes);
        ui::user::press(m, "btnEncerra");
        confere();
        // The button is usable again once the batch has ended.
        EXPECT_TRUE(m.btnEncerra->Enabled());
    });

    const auto encerra = posts("/ManagerAPIWeb/mdfe/encerra");
    ASSERT_EQ(encerra.size(), 2u);
    EXPECT_EQ(encerra[0].formulario("ChaveNota"), chave(40));
    EXPECT_EQ(encerra[0].formulario("NumProtocolo"), "135240000040");
    EXPECT_EQ(encerra[0].formulario("SequenciaEvento"), "1");
    // Manifest 40 has no closing date stored, so today's date is sent. Manifest 41 has 05/03/2024
    // stored, so 2024-03-05 is sent for it further down.
    EXPECT_EQ(encerra[0].formulario("DataEncerramento"), hoje("YYYY-MM-DD"));
    EXPECT_EQ(encerra[0].formulario("CodUfEncerramento"), "35");
    EXPECT_EQ(encerra[0].formulario("CodMunicipioEncerramento"), "3506508");
    EXPECT_EQ(encerra[0].formulario("DHEvento").rfind(hoje("YYYY-MM-DD") + "T", 0), 0u);
    EXPECT_EQ(encerra[1].formulario("DataEncerramento"), "2024-03-05");

    EXPECT_EQ(valor(40, "SITUACAO_MDFE"), "E");
    // The stored value is the consulted 10/03/2024 18:00:00 and not today's date, which was the
    // one sent in the request.
    EXPECT_EQ(valor(40, "TO_CHAR(DATA_ENCERRAMENTO, 'DD/MM/YYYY HH24:MI:SS')"), "10/03/2024 18:00:00");
    EXPECT_EQ(valor(40, "NUMERO_PROTOCOLO_ENCERRAMENTO"), "935000000001");
    EXPECT_EQ(valor(40, "USUARIO_ENCERRAMENTO"), c.s().scalar("SELECT USER FROM DUAL").asString());
    EXPECT_EQ(valor(41, "SITUACAO_MDFE"), "E");
    EXPECT_FALSE(c.s().inTransaction());
}

// The clerk unticks a manifest's row: the closing goes only to the one still ticked.
TEST_F(EventosMDFe, AManifestUntickedInTheGridIsNotClosed) {
    autorizado(40);
    autorizado(41);
    manager.reply("POST", "/ManagerAPIWeb/mdfe/encerra", "OK");
    // Only manifest 41 is given a closed state to consult, since 40 must not take part.
    porChave[chave(41)] = {linha(41, "ENCERRADA", "", "",
                                 {{"dtencerramento", "10/03/2024 18:00:00"}, {"nprotenc", "935000000002"}})};
    gerencia([this](TF_eDoc& m) {
        // Both open ticked; the clerk unticks 40.
        EXPECT_EQ(marcas(m), (std::vector<std::string>{"40=1", "41=1"}));
        marcaSo(m, {41});
        EXPECT_EQ(marcas(m), (std::vector<std::string>{"40=0", "41=1"}));
        c.agente.expectMessage(ui::mtConfirmation, "Deseja realmente Encerrar esta(s) MDFe(s)?",
                               {ui::mrYes, ui::mrNo}, ui::mrYes);
        ui::user::press(m, "btnEncerra");
        confere();
    });
    const auto encerra = posts("/ManagerAPIWeb/mdfe/encerra");
    ASSERT_EQ(encerra.size(), 1u);
    EXPECT_EQ(encerra[0].formulario("ChaveNota"), chave(41));
    EXPECT_EQ(valor(40, "SITUACAO_MDFE"), "A");
    EXPECT_EQ(valor(41, "SITUACAO_MDFE"), "E");
}

TEST_F(EventosMDFe, AFailedClosingShowsItsBoxRollsBackAndLogsTheMessage) {
    autorizado(42);
    manager.reply("POST", "/ManagerAPIWeb/mdfe/encerra", FakeDocServer::excecao("EspdManMDFeException", "Rejeitado"));
    gerencia([this](TF_eDoc& m) {
        {
            // The error box opens with the closing already rolled back.
            VigiaTransacao vigia(c.s());
            vigia.expectMessage(ui::mtConfirmation, "Deseja realmente Encerrar esta(s) MDFe(s)?",
                                {ui::mrYes, ui::mrNo}, ui::mrYes);
            vigia.expectMessage(ui::mtError,
                                "Ocorreu um erro durante o Encerramento da MDFe.\rVerifique a mensagem destacada em "
                                "vermelho no campo \"Progresso\" !",
                                {ui::mrOk}, ui::mrOk);
            ui::user::press(m, "btnEncerra");
            EXPECT_TRUE(vigia.done()) << testing::PrintToString(vigia.failures());
            // One entry per box, in order: the confirmation comes before any transaction has
            // begun, and the error box after the rollback.
            EXPECT_EQ(vigia.emTransacao, (std::vector<bool>{false, false}));
        }
        confere();
        EXPECT_EQ(valor(42, "SITUACAO_MDFE"), "A");
        EXPECT_TRUE(logTem("EspdManMDFeException Rejeitado", ui::clRed));
        EXPECT_FALSE(c.s().inTransaction());
        // The manifest stays marked in the grid.
        EXPECT_EQ(marcas(m), (std::vector<std::string>{"42=1"}));

        // Answered No, nothing is sent.
        manager.clearRequests();
        c.agente.expectMessage(ui::mtConfirmation, "Deseja realmente Encerrar esta(s) MDFe(s)?",
                               {ui::mrYes, ui::mrNo}, ui::mrNo);
        ui::user::press(m, "btnEncerra");
        confere();
        EXPECT_TRUE(posts("/ManagerAPIWeb/mdfe/encerra").empty());
    });
}

// "Inserir Condutor" is kept hidden by the tab's set-up: no clerk reaches it, so the driver tests
// call its routine.
TEST_F(EventosMDFe, ADriverWithoutItsEmployeeRowIsLoggedAndNothingIsSent) {
    autorizado(50);
    condutores();
    preparaManual();
    // The routine is called directly on the form without going through gerencia, so the manifests
    // are prepared and selected by hand first.
    seleciona({50});
    // The employee leaves the register while the look-up is open.
    escolheCondutor(55, [this] { c.s().execute("DELETE FROM KORVA_RH.FUNCIONARIO WHERE CODIGO_FUNCIONARIO = 55"); });
    f->incluirCondutorMDFe();
    confere();
    EXPECT_TRUE(logTem("Condutor 55não localizado...", ui::clRed));
    // The missing employee is found before the request is made, so neither the server nor the
    // driver table sees anything of it.
    EXPECT_TRUE(posts("/ManagerAPIWeb/mdfe/inccond").empty());
    EXPECT_EQ(motoristas(50), 0);
}

TEST_F(EventosMDFe, ANewDriverIsAddedToAuthorisedManifestsUntilOneIsNot) {
    autorizado(50);
    // Manifest 51 is not authorised and comes after 50. The driver is added to 50 first, then 51
    // stops the run without undoing what was done for 50.
    autorizado(51, "G");
    condutores();
    preparaManual();
    manager.reply("POST", "/ManagerAPIWeb/mdfe/inccond", "OK");
    seleciona({50, 51});
    escolheCondutor(56);
    espera("Atenção! Somente é permitido inserir um novo condutor para uma MDFe na situação \"Autorizada\"!");
    f->incluirCondutorMDFe();
    confere();

    const auto envios = posts("/ManagerAPIWeb/mdfe/inccond");
    ASSERT_EQ(envios.size(), 1u);
    EXPECT_EQ(envios[0].formulario("ChaveNota"), chave(50));
    EXPECT_EQ(envios[0].formulario("NumProtocolo"), "135240000050");
    EXPECT_EQ(envios[0].formulario("SequenciaEvento"), "1");
    EXPECT_EQ(envios[0].formulario("Documento"), "ICO");
    EXPECT_EQ(envios[0].formulario("NomeCondutor"), "JOAO MOTORISTA");
    EXPECT_EQ(envios[0].formulario("CPFCondutor"), "12345678901");
    EXPECT_EQ(motoristas(50), 1);
    EXPECT_EQ(motoristas(51), 0);
    const db::ResultSet r = c.s().query("SELECT ID_MDFE_MOTORISTA, ID_ENTIDADE, NOME, CPF FROM KORVA_FIS.MDFE_MOTORISTA");
    ASSERT_EQ(r.rows.size(), 1u);
    // The row must have been given a key, whose value does not matter here.
    EXPECT_FALSE(r.rows[0][0].isNull());
    EXPECT_EQ(r.rows[0][1].asInt(), 856);
    EXPECT_EQ(r.rows[0][2].asString(), "JOAO MOTORISTA");
    EXPECT_EQ(r.rows[0][3].asString(), "12345678901");
    EXPECT_FALSE(c.s().inTransaction());
    // The refusal cleared the log; the state of the manifests is untouched.
    EXPECT_TRUE(f->RichProgresso->Lines().empty());
    EXPECT_EQ(valor(50, "SITUACAO_MDFE"), "A");

    // A refused request is rolled back: no driver row is kept.
    manager.reply("POST", "/ManagerAPIWeb/mdfe/inccond", FakeDocServer::excecao("EspdManMDFeException", "Recusado"));
    seleciona({50});
    escolheCondutor(55);
    // Here the server's refusal leaves the routine as an exception, unlike the missing employee,
    // which is only logged.
    EXPECT_THROW(f->incluirCondutorMDFe(), ui::Error);
    confere();
    // The one row is the driver added in the first run. A row kept for driver 55 would make it
    // two.
    EXPECT_EQ(motoristas(50), 1);
    EXPECT_FALSE(c.s().inTransaction());
}

}  // namespace
