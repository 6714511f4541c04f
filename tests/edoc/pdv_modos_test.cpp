// Emission modes of the points of sale: the server's NFC-e and NF-e modes read and switched, the mode
// recorded on the company's points of sale and the log of every switch.
#include "platform/data/FormatSettings.h"
#include "tests/edoc/pdv_Cenario.h"

using namespace edoctest;

namespace {

struct ModosPDV : CenarioPDV {
    void SetUp() override {
        CenarioPDV::SetUp();
        // Both mode routes accept by default, so a test overrides only the route whose failure or
        // configuration it needs.
        manager.reply("GET", "/ManagerAPIWeb/nfce/modo", "OK");
        manager.reply("GET", "/ManagerAPIWeb/nfe/modo", "OK");
        conecta();
    }
    std::string ultimaConsulta(const std::string& caminho) {
        const auto r = pedidos("GET", caminho);
        return r.empty() ? "<none>" : r.back().query;
    }
};

TEST_F(ModosPDV, ThePointOfSalesModeCodesBecomeTheServersWords) {
    // Codes are translated, not passed through: "5" becomes the word FSDA and "9" becomes 10. "4"
    // has no word here, yet the request still goes out with an empty value.
    const std::vector<std::pair<std::string, std::string>> casos = {{"1", "modo=1"}, {"5", "modo=FSDA"},
                                                                    {"9", "modo=10"}, {"4", "modo="}};
    for (const auto& [codigo, consulta] : casos) {
        f->SetarModoManagerNFCe(codigo);
        EXPECT_EQ(ultimaConsulta("/ManagerAPIWeb/nfce/modo"), consulta) << codigo;
    }
    EXPECT_TRUE(agente.done());
    // A failed switch is an error box, never raised.
    manager.reply("GET", "/ManagerAPIWeb/nfce/modo", FakeDocServer::excecao("EspdManagerException", "Modo inválido"));
    agente.expectMessage(ui::mtError, "Problemas ao alterar Modo!\rEspdManagerException Modo inválido", {ui::mrOk},
                         ui::mrOk);
    EXPECT_NO_THROW(f->SetarModoManagerNFCe("5"));
    // The same error reply makes the activity check answer false without a box of its own: only
    // one box was queued, for the switch.
    EXPECT_FALSE(f->verificarManagerAtivoNFCe());
    EXPECT_TRUE(agente.done()) << ::testing::PrintToString(agente.pending());
    manager.reply("GET", "/ManagerAPIWeb/nfce/modo", "Modo=Normal");
    EXPECT_TRUE(f->verificarManagerAtivoNFCe());
}

TEST_F(ModosPDV, TheNFeSwitchReportsItsOutcomeOnlyAfterTheReplyPassed) {
    // An empty mode does nothing: no request and no box, as none is queued at this point.
    f->AlterarModoNFeParametros("");
    EXPECT_TRUE(pedidos("GET", "/ManagerAPIWeb/nfe/modo").empty());
    // The contingency text ends in a carriage return and puts "Contingência" before the mode. The
    // text for "Normal" has neither, so the two cannot share one expected string.
    agente.expectMessage(ui::mtInformation, "Modo de Emissão alterado com sucesso para Contingência FS-DA\r", {ui::mrOk},
                         ui::mrOk);
    f->AlterarModoNFeParametros("FS-DA");
    // The dash is dropped on the way to the server, while the box above keeps the user's spelling
    // "FS-DA".
    EXPECT_EQ(ultimaConsulta("/ManagerAPIWeb/nfe/modo"), "Modo=FSDA");
    agente.expectMessage(ui::mtInformation, "Modo de Emissão alterado com sucesso para Normal", {ui::mrOk}, ui::mrOk);
    f->AlterarModoNFeParametros("Normal");
    EXPECT_EQ(ultimaConsulta("/ManagerAPIWeb/nfe/modo"), "Modo=Normal");

    manager.reply("GET", "/ManagerAPIWeb/nfe/modo", FakeDocServer::excecao("EspdManagerException", "Sem certificado"));
    agente.expectMessage(ui::mtError, "Problemas ao alterar Modo!\rEspdManagerException Sem certificado", {ui::mrOk},
                         ui::mrOk);
    // Only the error box is queued, so a success message shown before the reply was examined would
    // fail here. "SVCAN" reaches the server unchanged.
    f->AlterarModoNFeParametros("SVCAN");
    EXPECT_EQ(ultimaConsulta("/ManagerAPIWeb/nfe/modo"), "Modo=SVCAN");
    EXPECT_TRUE(agente.done()) << ::testing::PrintToString(agente.pending());
}

TEST_F(ModosPDV, ConfigurationAndStatusReads) {
    manager.reply("GET", "/ManagerAPIWeb/nfce/modo", "NumeroAutomatico=1");
    EXPECT_EQ(f->ConsultaFormaEmissaoNFCE(), "NumeroAutomatico=1");
    // Reading uses the same route as switching. Only the parameter differs, and GetConfig must
    // never turn into a mode.
    EXPECT_EQ(ultimaConsulta("/ManagerAPIWeb/nfce/modo"), "GetConfig=1");
    EXPECT_EQ(f->ConsultaFormaEmissaoNFE(), "OK");
    EXPECT_EQ(ultimaConsulta("/ManagerAPIWeb/nfe/modo"), "GetConfig=1");
    manager.reply("GET", "/ManagerAPIWeb/nfe/status", "AMBIENTE=1|MODOATUAL=Normal");
    EXPECT_EQ(f->ConsultarStatusNFeParametros(), "AMBIENTE=1|MODOATUAL=Normal");
    manager.reply("GET", "/ManagerAPIWeb/nfe/status", FakeDocServer::excecao("EspdManagerException", "parado"));
    // Unlike a failed switch, which ends in a box, a failed status read is raised to the caller.
    EXPECT_THROW(f->ConsultarStatusNFeParametros(), edoc::server::ErroManager);
}

TEST_F(ModosPDV, TheModeIsRecordedOnTheActivePointsOfSaleWithBoundValues) {
    pontoDeVenda(11, "E", "");
    // Point of sale 11 is inactive and has its own reason, so any update that reached it would
    // show. Ordered by number it is the third row, index 2.
    s().execute("UPDATE KORVA_PDV.PDV SET ATIVO = 0, CONTINGENCIA_MOTIVO = 'antigo' WHERE SEQUENCIAL_PDV = 11");
    const double quando = db::dates::toSerial({2024, 3, 5, 14, 30, 15});
    // The apostrophe in the reason would end a quoted SQL literal early. Stored intact, it shows
    // that the text travels as a bound value.
    f->AtualizarTipoEmissaoPDVs("9", edoc::TTipoConexao::tcDBE, 1, "Queda d'água", quando);
    const db::ResultSet r =
        s().query("SELECT SEQUENCIAL_PDV, TIPO_EMISSAO, CONTINGENCIA_DATA, CONTINGENCIA_MOTIVO FROM KORVA_PDV.PDV ORDER BY 1");
    ASSERT_EQ(r.rows.size(), 3u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(r.at(i, "TIPO_EMISSAO").asInt(), 9);
        EXPECT_DOUBLE_EQ(r.at(i, "CONTINGENCIA_DATA").asDateTime(), quando);
        EXPECT_EQ(r.at(i, "CONTINGENCIA_MOTIVO").asString(), "Queda d'água");
    }
    EXPECT_EQ(r.at(2, "TIPO_EMISSAO").asInt(), 1);
    EXPECT_EQ(r.at(2, "CONTINGENCIA_MOTIVO").asString(), "antigo");

    // Gives the inactive row a date of its own. Its emission type is already 1, so without the
    // date the count below would take it in and give 3.
    s().execute("UPDATE KORVA_PDV.PDV SET CONTINGENCIA_DATA = SYSDATE WHERE SEQUENCIAL_PDV = 11");
    // Going back to normal passes the date as 0, which must be stored as NULL and not as the day
    // that serial 0 denotes.
    f->AtualizarTipoEmissaoPDVs("1", edoc::TTipoConexao::tcBDE, 1, "", 0);
    EXPECT_EQ(s().scalar("SELECT COUNT(*) FROM KORVA_PDV.PDV WHERE CONTINGENCIA_DATA IS NULL AND TIPO_EMISSAO = 1").asInt(), 2);
    EXPECT_FALSE(s().scalar("SELECT CONTINGENCIA_DATA FROM KORVA_PDV.PDV WHERE SEQUENCIAL_PDV = 11").isNull());
}

TEST_F(ModosPDV, EverySwitchIsLoggedForTheActiveOnlinePointsOfSale) {
    // Of the points of sale, 7, 9 and 11 are logged. Number 12 is made offline and 13 inactive,
    // which leaves three rows.
    pontoDeVenda(11, "E", "");
    pontoDeVenda(12, "E", "");
    pontoDeVenda(13, "E", "");
    s().execute("UPDATE KORVA_PDV.PDV SET MODO_INTEGRACAO = 'OFFLINE' WHERE SEQUENCIAL_PDV = 12");
    s().execute("UPDATE KORVA_PDV.PDV SET ATIVO = 0 WHERE SEQUENCIAL_PDV = 13");
    s().execute("UPDATE KORVA_PDV.PDV SET CONTINGENCIA_DATA = TO_DATE('05/03/2024 10:00:00', 'DD/MM/YYYY HH24:MI:SS')"
                " WHERE SEQUENCIAL_PDV = 9");
    // 13 characters plus 260 give 273, over the 256 that the other points' rows keep. The
    // switching point's own row must hold the reason uncut.
    const std::string motivo = "Queda d'água " + std::string(260, 'x');
    f->InserirLogTipoEmissao(7, 9, 33, 1, motivo, "CAIXA1", "OFFLINE", edoc::TTipoConexao::tcDBE);
    const db::ResultSet r = s().query(
        "SELECT SEQUENCIAL_PDV, DATA, MOTIVO, TIPO_EMISSAO, USUARIO, ID_USUARIO, CONTINGENCIA_FORMA"
        " FROM KORVA_PDV.PDV_LOG_TIPO_EMISSAO ORDER BY SEQUENCIAL_PDV");
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.at(0, "SEQUENCIAL_PDV").asInt(), 7);
    EXPECT_EQ(r.at(0, "MOTIVO").asString(), motivo);
    // The prefix takes 43 characters, so 213 of the reason fit into 256: its first 13 and 200 of
    // the "x". The two extra bytes expected below come from the "ã" of "Emissão" and the "á" of
    // "água".
    const std::string outro = std::string("Tipo Emissão Alterado pelo PDV:  7 Motivo: ") + motivo;
    for (std::size_t i : {1u, 2u}) {
        const std::string m = r.at(i, "MOTIVO").asString();
        EXPECT_EQ(m.rfind("Tipo Emissão Alterado pelo PDV:  7 Motivo: Queda d'água x", 0), 0u);
        EXPECT_EQ(m, outro.substr(0, m.size()));
        EXPECT_EQ(m.size(), 256u + 2u);  // 256 characters, each "ã" taking two bytes
        EXPECT_EQ(r.at(i, "USUARIO").asString(), "CAIXA1");
        EXPECT_EQ(r.at(i, "ID_USUARIO").asInt(), 33);
        EXPECT_EQ(r.at(i, "TIPO_EMISSAO").asInt(), 9);
        EXPECT_EQ(r.at(i, "CONTINGENCIA_FORMA").asString(), "OFFLINE");
    }
    // Point of sale 9 has a contingency date, and its log row takes that date. Row 2 is point 11,
    // for which only the presence of a date is required.
    EXPECT_DOUBLE_EQ(r.at(1, "DATA").asDateTime(), db::dates::toSerial({2024, 3, 5, 10, 0, 0}));
    EXPECT_FALSE(r.at(2, "DATA").isNull());
    // Neither the test's session nor the point of sale's may be left with an open transaction, so
    // the log has to finish its own work before returning.
    EXPECT_FALSE(s().inTransaction());
    EXPECT_FALSE(pdv->inTransaction());
}

}  // namespace
