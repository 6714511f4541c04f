// Prints of a coupon by the point of sale's printing mode and print kind (the first print is the
// authorised send's, a second copy the point of sale's), its PDF on screen and its e-mail.
#include "tests/edoc/pdv_envio_Cenario.h"

using namespace edoctest;

namespace {

using edoc::TTipoEnvioNFCe;

const std::string kChave = "35240312345678000190650010000001231000001234";

struct ImpressaoPDV : CenarioEnvioPDV {
    // The reply that makes the server offer a PDF for kChave. It serves as a scripted answer and
    // also as the exact text an NF-e print must return.
    std::string pdf;
    // Id of the next coupon to send. Each enviaAutorizado() uses one up, so the second send of a
    // test is coupon 11.
    int proximo = 10;
    void SetUp() override {
        CenarioEnvioPDV::SetUp();
        pdf = manager.pdf(kChave, "%PDF-1.4\n%%EOF\n");
        // A plain "OK" suits the modes in which the server prints. A test of the workstation mode
        // must replace it with the PDF reply.
        manager.reply("GET", "/ManagerAPIWeb/nfce/imprime", "OK");
        manager.reply("GET", "/ManagerAPIWeb/nfe/imprime", pdf);
        manager.reply("POST", "/ManagerAPIWeb/printmanager", "OK");
        responde(autorizada());
    }
    // Changes the printing mode of point of sale 7 and connects again after the update. A missing
    // printer is bound as NULL. It can be called repeatedly in one test to move between modes.
    void impressao(const std::string& modo, const std::optional<std::string>& impressora) {
        s().execute("UPDATE KORVA_PDV.PDV SET FORMA_IMPRESSAO = :F, NFCE_IMPRESSORA = :I WHERE SEQUENCIAL_PDV = 7",
                    {{"F", modo}, {"I", impressora ? db::Value(*impressora) : db::Value()}});
        conecta(7);
    }
    // A coupon sent and authorised: the send's own first print (kind "I") of the authorised key.
    bool enviaAutorizado() {
        cupomPDV(proximo, "D");
        return f->EnviarNFCe(proximo++, &fita, forma(1), TTipoEnvioNFCe::teNFCE);
    }
    std::size_t impressoes(const std::string& caminho) const { return pedidos("GET", caminho).size(); }
    // Counts downloads of the PDF itself, apart from the print request that announces it. The
    // rfind call with position 0 is a prefix test on the path.
    std::size_t pedidosPdf() const {
        std::size_t n = 0;
        for (const auto& r : manager.requests())
            if (r.path.rfind("/pdf/", 0) == 0) ++n;
        return n;
    }
};

TEST_F(ImpressaoPDV, TheServerPrintsOnThePointOfSalesPrinterOnlyForASecondCopy) {
    impressao("E", "Caixa 1");
    EXPECT_TRUE(enviaAutorizado());
    // In mode "E" the authorised send prints nothing: the server is asked only for the second copy
    // below.
    EXPECT_EQ(impressoes("/ManagerAPIWeb/nfce/imprime"), 0u);
    f->ImprimirNFCe(kChave, &fita);
    auto r = pedidos("GET", "/ManagerAPIWeb/nfce/imprime");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].query, "ChaveNota=" + kChave +
                              "&Url=0&ModoImpressao=impressora&Impressora=Caixa%201&quantidade=1&TextoLivre=SEGUNDA%20VIA");
    // With no printer set, the Impressora parameter must vanish from the query altogether, not go
    // out empty.
    impressao("E", std::nullopt);
    EXPECT_EQ(f->ImprimirNFe_NFCeManagerEdoc("1", kChave, TTipoEnvioNFCe::teNFCE, "R"), "OK");
    r = pedidos("GET", "/ManagerAPIWeb/nfce/imprime");
    EXPECT_EQ(r.back().query, "ChaveNota=" + kChave + "&Url=0&ModoImpressao=impressora&quantidade=1&TextoLivre=SEGUNDA%20VIA");
    // A blank key asks nothing.
    EXPECT_EQ(f->ImprimirNFe_NFCeManagerEdoc("1", "  ", TTipoEnvioNFCe::teNFCE, "R"), "");
    // Still the two earlier requests, one from each print call, so the blank key added none.
    EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/nfce/imprime").size(), 2u);
    EXPECT_TRUE(shell.requests().empty());
}

TEST_F(ImpressaoPDV, TheWorkstationPrintsTheFetchedPdf) {
    impressao("L", std::nullopt);
    manager.reply("GET", "/ManagerAPIWeb/nfce/imprime", pdf);
    EXPECT_TRUE(enviaAutorizado());
    f->ImprimirNFe_NFCeManagerEdoc("1", kChave, TTipoEnvioNFCe::teNFCE, "R");
    const auto r = pedidos("GET", "/ManagerAPIWeb/nfce/imprime");
    // One request from the send and one from the direct call. Only the second carries the
    // second-copy text.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].query, "chavenota=" + kChaveCupom + "&url=1");
    EXPECT_EQ(r[1].query, "chavenota=" + kChave + "&url=1&TextoLivre=SEGUNDA%20VIA");
    ASSERT_EQ(shell.requests().size(), 2u);
    EXPECT_EQ(shell.requests()[0].verb, "print");
    EXPECT_EQ(shell.requests()[0].show, sys::ShowWindow::Hidden);
    EXPECT_EQ(std::filesystem::path(shell.requests()[0].file).filename().string(), kChaveCupom + ".pdf");
    // The shell is handed just a path, so the file must still exist after the print call has
    // returned.
    EXPECT_TRUE(std::filesystem::exists(shell.requests()[1].file));

    // An error reply to the first print fetches nothing and prints nothing: red on the send's tape.
    manager.reply("GET", "/ManagerAPIWeb/nfce/imprime", FakeDocServer::excecao("EspdManagerException", "sem nota"));
    fita.Clear();
    enviaAutorizado();
    // A failed print does not undo the authorisation: the second coupon sent, 11, stays "A".
    EXPECT_EQ(situacao(11), "A");
    ASSERT_NE(linha("sem nota"), nullptr);
    EXPECT_EQ(linha("sem nota")->color, ui::clRed);
    // Both downloads date from the good prints above. The error reply led to no third one.
    EXPECT_EQ(pedidosPdf(), 2u);
    EXPECT_EQ(shell.requests().size(), 2u);
}

TEST_F(ImpressaoPDV, ThePrintManagerGetsSecondCopiesOnly) {
    impressao("P", std::nullopt);
    EXPECT_TRUE(enviaAutorizado());
    // The authorised send leaves the print manager alone in mode "P", as it does the server's
    // printer in mode "E".
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/printmanager").empty());
    EXPECT_EQ(f->ImprimirNFe_NFCeManagerEdoc("1", kChave, TTipoEnvioNFCe::teNFCE, "R"), "OK");
    const auto r = pedidos("POST", "/ManagerAPIWeb/printmanager");
    ASSERT_EQ(r.size(), 1u);
    // Compares the whole form, so an extra or missing field fails as well as a wrong value.
    EXPECT_EQ(r[0].formularioDecodificado,
              (Campos{{"chave", kChave}, {"Visao", "TspdNFCe"}, {"sincronizadopm", "0"}, {"cnpj", "12345678000190"},
                      {"grupo", "LOJAS"}}));
    // "X" is none of the modes handled above. The print then returns an empty text and asks
    // nothing, instead of falling back to another mode.
    impressao("X", std::nullopt);
    manager.clearRequests();
    EXPECT_EQ(f->ImprimirNFe_NFCeManagerEdoc("1", kChave, TTipoEnvioNFCe::teNFCE, "R"), "");
    EXPECT_EQ(manager.requestCount(), 0u);
}

TEST_F(ImpressaoPDV, AnNFeFromThePointOfSaleOpensItsPdfHidden) {
    impressao("E", "P1");
    // Neither mode "E" nor printer "P1" counts for an NF-e: the request asks for a PDF, and the
    // server's reply is returned unchanged.
    EXPECT_EQ(f->ImprimirNFe_NFCeManagerEdoc("1", kChave, TTipoEnvioNFCe::TeNFE, "R"), pdf);
    const auto r = pedidos("GET", "/ManagerAPIWeb/nfe/imprime");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].query, "chavenota=" + kChave + "&url=1&ModoImpressao=PDF");
    ASSERT_EQ(shell.requests().size(), 1u);
    EXPECT_EQ(shell.requests()[0].verb, "open");
    EXPECT_EQ(shell.requests()[0].show, sys::ShowWindow::Hidden);
}

TEST_F(ImpressaoPDV, ThePreviewAsksOnceFetchesOnceAndOpensOneFile) {
    conecta();
    f->PreviewNFCe(kChave, &fita);
    // The preview goes through the NF-e print route, although the key is passed as a coupon's.
    EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/nfe/imprime").size(), 1u);
    EXPECT_EQ(pedidosPdf(), 1u);
    ASSERT_EQ(shell.requests().size(), 1u);
    EXPECT_EQ(shell.requests()[0].verb, "open");
    // Shown in a normal window, unlike the NF-e print, which opens hidden.
    EXPECT_EQ(shell.requests()[0].show, sys::ShowWindow::Normal);
    EXPECT_EQ(linhasFita(), (std::vector<std::string>{"   ----------------------------------------", "     Gerando PDF...",
                                                     "   ----------------------------------------"}));

    manager.reply("GET", "/ManagerAPIWeb/nfe/imprime", FakeDocServer::excecao("EspdManagerException", "sem PDF"));
    // Here the error reaches the caller, whereas a failed first print only leaves a red line on
    // the tape. It is raised before any download, so both counts below stay at 1.
    EXPECT_THROW(f->PreviewNFCe(kChave, &fita), edoc::server::ErroManager);
    EXPECT_EQ(pedidosPdf(), 1u);
    EXPECT_EQ(shell.requests().size(), 1u);
}

TEST_F(ImpressaoPDV, TheEmailIsLoggedEvenWhenTheServerRefusesIt) {
    conecta();
    // A bare row is enough: it gives the tape a coupon to be stored on.
    s().execute("INSERT INTO KORVA_PDV.CUPOM (ID_CUPOM, CODIGO_EMPRESA) VALUES (5, 1)");
    // A blank address ends the call before anything reaches the tape or the server.
    f->EnviarEmailNFCe(5, "", kChave, &fita, TTipoEnvioNFCe::teNFCE);
    EXPECT_TRUE(fita.Lines().empty());
    EXPECT_EQ(manager.requestCount(), 0u);

    manager.reply("POST", "/ManagerAPIWeb/nfce/email", "OK, e-mail enviado");
    f->EnviarEmailNFCe(5, "a@b.com", kChave, &fita, TTipoEnvioNFCe::teNFCE);
    auto r = pedidos("POST", "/ManagerAPIWeb/nfce/email");
    ASSERT_EQ(r.size(), 1u);
    // The body is percent-encoded as a whole. Decoded, it is two name=value lines joined by a
    // CRLF.
    EXPECT_EQ(decodificaPercentual(r[0].body), "EmailDestinatario=a@b.com\r\nChaveNota=" + kChave);
    EXPECT_EQ(linhasFita(), (std::vector<std::string>{"   ----------------------------------------", "   Enviando e-mail...",
                                                     "      OK, e-mail enviado", "      E-mail enviado para: a@b.com",
                                                     "   ----------------------------------------"}));
    // From the point of sale the tape reaches the coupon.
    EXPECT_FALSE(cupom("LOG_OPERACAO_VENDA", 5).isNull());

    fita.Clear();
    manager.reply("POST", "/ManagerAPIWeb/nfe/email", FakeDocServer::excecao("EspdManagerException", "caixa cheia"));
    EXPECT_THROW(f->EnviarEmailNFCe(5, "x", kChave, &fita, TTipoEnvioNFCe::TeNFE), edoc::server::ErroManager);
    // All five lines are there although the call threw, so the tape is completed before the error
    // is raised. The assertion also protects the indexing below.
    ASSERT_EQ(fita.Lines().size(), 5u);
    EXPECT_EQ(fita.Lines()[2].text, "      EXCEPTION|EspdManagerException|caixa cheia");
    // This line appears after a refusal too, so it records the address used and does not prove
    // delivery. The reply on the line before it tells the outcome.
    EXPECT_EQ(fita.Lines()[3].text, "      E-mail enviado para: x");
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/nfe/email").size(), 1u);
}

}  // namespace
