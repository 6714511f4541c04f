// Sending a coupon: the checks before a send, the request text, the reply table and its states, the
// stand-by failure, the answer of EnviarNFCe and the contingency replies.
#include "tests/edoc/pdv_envio_Cenario.h"

using namespace edoctest;

namespace {

using edoc::TTipoEnvioNFCe;

// Cuts at each CRLF and drops the terminator. A trailing CRLF adds no empty last entry, since the
// loop stops once i reaches the size: "a\r\nb\r\n" gives {"a", "b"}. Checks on back() therefore
// see the last real line of the request.
std::vector<std::string> linhasDe(const std::string& texto) {
    std::vector<std::string> r;
    std::size_t i = 0;
    while (i < texto.size()) {
        auto f = texto.find("\r\n", i);
        if (f == std::string::npos) f = texto.size();
        r.push_back(texto.substr(i, f - i));
        // After an unterminated last piece this puts i two past the end, which the loop condition
        // also takes as finished.
        i = f + 2;
    }
    return r;
}

struct EnvioPDV : CenarioEnvioPDV {
    // Reads the latest NFC-e send only, so after several sends in one test it describes the last.
    // It is empty when nothing was posted, which is why a size assertion comes before the first
    // indexing.
    std::vector<std::string> arquivoEnviado() const {
        const auto r = pedidos("POST", "/ManagerAPIWeb/nfce/envia");
        return r.empty() ? std::vector<std::string>{} : linhasDe(r.back().formulario("arquivo"));
    }
};

TEST_F(EnvioPDV, OnlyACouponInTypingWithAReasonForContingencyIsSent) {
    cupomPDV(10, "P");
    // Each box is queued before the call that raises it, with the answer it will get. The done()
    // check at the end proves that every queued box did appear.
    agente.expectMessage(ui::mtWarning,
                         "Atenção! Somente é permitido enviar NFCe em Digitação!\rUtilize o botão resolver caso tenha "
                         "NFCe em Processamento.",
                         {ui::mrOk}, ui::mrOk);
    EXPECT_FALSE(f->EnviarNFCe(10, &fita, forma(1), TTipoEnvioNFCe::teNFCE));
    // Both boxes for a contingency send without a reason.
    agente.expectMessage(ui::mtWarning,
                         "Atenção! Somente é permitido enviar NFCe em Digitação!\rUtilize o botão resolver caso tenha "
                         "NFCe em Processamento.",
                         {ui::mrOk}, ui::mrOk);
    agente.expectMessage(ui::mtWarning, "Atenção! Informe o motivo da Contingência para prosseguir! ", {ui::mrOk},
                         ui::mrOk);
    // A reason of two blanks counts as missing. The coupon is still "P", so both boxes come from
    // one call: the refusal for the state does not cut the reason check short.
    EXPECT_FALSE(f->EnviarNFCe(10, &fita, forma(9, "Contingencia Offline", "  "), TTipoEnvioNFCe::teNFCE));
    cupomPDV(11, "D");
    agente.expectMessage(ui::mtWarning, "Atenção! Informe o motivo da Contingência para prosseguir! ", {ui::mrOk},
                         ui::mrOk);
    EXPECT_FALSE(f->EnviarNFCe(11, &fita, forma(9, "Contingencia Offline"), TTipoEnvioNFCe::teNFCE));
    EXPECT_TRUE(agente.done()) << ::testing::PrintToString(agente.pending());
    // No request at all, not even for the numbering mode, so these checks come before the first
    // contact with the server.
    EXPECT_EQ(manager.requestCount(), 0u);
    EXPECT_EQ(situacao(10), "P");
    // The emission code follows the chosen mode while the coupon was never transmitted.
    EXPECT_EQ(cupom("TIPO_EMISSAO_NFCE", 11).asDouble(), 9.0);
    // Once transmitted, the coupon must keep the emission code it went out with. The send below is
    // refused for its missing reason just like the earlier one that stored 9, so only this flag
    // explains why 5 is not written.
    s().execute("UPDATE KORVA_PDV.CUPOM SET ID_TRANSMITIDO = 1 WHERE ID_CUPOM = 11");
    agente.expectMessage(ui::mtWarning, "Atenção! Informe o motivo da Contingência para prosseguir! ", {ui::mrOk},
                         ui::mrOk);
    EXPECT_FALSE(f->EnviarNFCe(11, &fita, forma(5, "FS-DA"), TTipoEnvioNFCe::teNFCE));
    EXPECT_EQ(cupom("TIPO_EMISSAO_NFCE", 11).asDouble(), 9.0);
}

TEST_F(EnvioPDV, AutomaticNumberingAtTheServerStopsTheSend) {
    cupomPDV(10, "D");
    // The mode route's configuration reply is what stops this send. The warning goes to the tape
    // in red, with no message box queued.
    manager.reply("GET", "/ManagerAPIWeb/nfce/modo", "NumeroAutomatico=1");
    EXPECT_FALSE(f->EnviarNFCe(10, &fita, forma(1), TTipoEnvioNFCe::teNFCE));
    const ui::LogLine* l = linha("Atenção! Operação não permitida!\r    O ducumento NFC-e está com numeração\r      "
                                 "automática ativa no ManagerEdoc.");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->color, ui::clRed);
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfce/envia").empty());
    // Still in typing, so the state check would let a later attempt through.
    EXPECT_EQ(situacao(10), "D");
}

TEST_F(EnvioPDV, AnAuthorisedCouponStoresItsProtocolAndIsPrinted) {
    // The mode is written before conecta(7) connects as this point of sale. Under "L" the
    // workstation prints a fetched PDF, hence the PDF reply on the print route.
    s().execute("UPDATE KORVA_PDV.PDV SET FORMA_IMPRESSAO = 'L' WHERE SEQUENCIAL_PDV = 7");
    conecta(7);
    manager.reply("GET", "/ManagerAPIWeb/nfce/imprime", manager.pdf(kChaveCupom, "%PDF-1.4\n%%EOF\n"));
    cupomPDV(10, "D");
    responde(autorizada());
    EXPECT_TRUE(f->EnviarNFCe(10, &fita, forma(1), TTipoEnvioNFCe::teNFCE));
    const std::vector<std::string> arquivo = arquivoEnviado();
    // Guards the indexing below: a send that never posted would leave the vector empty.
    ASSERT_GT(arquivo.size(), 3u);
    EXPECT_EQ(arquivo[0], "Formato=tx2");
    EXPECT_EQ(arquivo[1], "NumLote=1");
    EXPECT_NE(arquivo.back(), "ignorarmodo=true");
    // The stored text is the whole request.
    EXPECT_EQ(linhasDe(cupom("TXT2", 10).asString()), arquivo);
    const auto c = pedidos("GET", "/ManagerAPIWeb/nfce/consulta");
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].consulta("Filtro"), "chave=" + kChaveCupom);
    const std::string q = decodificaPercentual(c[0].query);
    // "&Ordem=handle desc" is 18 characters long, so this checks that the ordering closes the
    // query. Descending order puts the highest handle first.
    EXPECT_EQ(q.substr(q.size() - 18), "&Ordem=handle desc");
    EXPECT_EQ(situacao(10), "A");
    EXPECT_EQ(cupom("NUMERO_PROTOCOLO", 10).asString(), "135240000001");
    EXPECT_EQ(db::dates::defaultText(cupom("DATA_AUTORIZACAO", 10).asDateTime()), "05/03/2024 14:31:02");
    const ui::LogLine* l = linha("   Autorizado o uso da NFCe");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->color, ui::clGreen);
    EXPECT_TRUE(l->bold);
    // Print kind "I": the first copy, without the second-copy text.
    const auto imprime = pedidos("GET", "/ManagerAPIWeb/nfce/imprime");
    ASSERT_EQ(imprime.size(), 1u);
    EXPECT_EQ(imprime[0].query, "chavenota=" + kChaveCupom + "&url=1");
    EXPECT_TRUE(temLinha("Término do Envio da NFCe a SEFAZ"));
    // The next send draws the next batch number.
    cupomPDV(11, "D");
    EXPECT_TRUE(f->EnviarNFCe(11, &fita, forma(1), TTipoEnvioNFCe::teNFCE));
    EXPECT_EQ(arquivoEnviado()[1], "NumLote=2");
}

TEST_F(EnvioPDV, ACouponKeyedOfflineAsksTheServerToIgnoreItsModeOnlyOutsideOfflineMode) {
    std::string chave9 = kChaveCupom;
    // Index 34 is the 35th digit, the emission type in the access key layout, after 2+4+14+2+3+9
    // digits for state, month, CNPJ, model, series and number. A 9 there means offline
    // contingency. The check digit is left as it was, as the test depends on this one position.
    chave9[34] = '9';
    cupomPDV(10, "D", chave9);
    responde({{"chave", chave9}, {"situacao", "REGISTRADA"}, {"xmotivo", "Registrada"}});
    f->EnviarNFCe(10, &fita, forma(1), TTipoEnvioNFCe::teNFCE);
    EXPECT_EQ(arquivoEnviado().back(), "ignorarmodo=true");
    // A send accepts only "D", so the state is set again whatever the first reply left behind.
    s().execute("UPDATE KORVA_PDV.CUPOM SET SITUACAO = 'D' WHERE ID_CUPOM = 10");
    // Same key, but now the send itself is in mode 9, so the extra line must be gone.
    f->EnviarNFCe(10, &fita, forma(9, "Contingencia Offline", "Sem internet"), TTipoEnvioNFCe::teNFCE);
    EXPECT_NE(arquivoEnviado().back(), "ignorarmodo=true");
}

TEST_F(EnvioPDV, TheConsultedStateDecidesTheCoupon) {
    struct Caso {
        std::map<std::string, std::string> resposta;
        std::string estado;
        // Whether the send must also post a discard of the key to the server.
        bool descarta;
    };
    // The state word alone does not decide. Both "REJEITADA" rows differ only in xmotivo: an
    // ordinary rejection returns the coupon to "D" and discards the key, while "Lote em
    // Processamento" keeps it in "P" with no discard. A blank state is treated as still processing
    // too.
    const std::vector<Caso> casos = {
        {{{"situacao", "DENEGADA"}, {"nprotenvio", "99"}, {"dtAutorizacao", "05/03/2024 15:00:00"}, {"xmotivo", "Uso Denegado"}}, "G", false},
        {{{"situacao", "REJEITADA"}, {"xmotivo", "Rejeicao: CNPJ invalido"}}, "D", true},
        {{{"situacao", "REJEITADA"}, {"xmotivo", "Rejeicao: Lote em Processamento"}}, "P", false},
        {{{"situacao", ""}, {"xmotivo", "null"}}, "P", false},
        {{{"situacao", "INUTILIZADA"}, {"xmotivo", "Inutilizada"}}, "D", true},
    };
    int id = 20;
    for (const Caso& c : casos) {
        // Incremented before use, so the cases take coupons 21 to 25 and the denied one, checked
        // after the loop, is 21.
        ++id;
        cupomPDV(id, "D");
        // Without this, the discard of an earlier case would be counted in this one.
        manager.clearRequests();
        responde(c.resposta);
        f->EnviarNFCe(id, &fita, forma(1), TTipoEnvioNFCe::teNFCE);
        EXPECT_EQ(situacao(id), c.estado) << c.resposta.at("xmotivo");
        const auto d = pedidos("POST", "/ManagerAPIWeb/nfce/descarta");
        EXPECT_EQ(d.size(), c.descarta ? 1u : 0u) << c.resposta.at("xmotivo");
        if (!d.empty()) {
            EXPECT_EQ(d[0].formulario("chaveNota"), kChaveCupom);
        }
    }
    // A denied coupon keeps what authorisation stored.
    EXPECT_EQ(cupom("NUMERO_PROTOCOLO", 21).asString(), "99");
    EXPECT_EQ(cupom("CHAVE_ACESSO", 21).asString(), kChaveCupom);
    EXPECT_FALSE(cupom("DATA_AUTORIZACAO", 21).isNull());
}

TEST_F(EnvioPDV, AStandByFailureLeavesTheCouponInProcessing) {
    cupomPDV(10, "D");
    manager.reply("POST", "/ManagerAPIWeb/nfce/envia",
                  FakeDocServer::excecao("EspdManNFCeStandByException", "Manager em stand-by"));
    // An empty consult offers no state that could settle the coupon, so it has to wait in "P".
    manager.reply("GET", "/ManagerAPIWeb/nfce/consulta", "");
    EXPECT_FALSE(f->EnviarNFCe(10, &fita, forma(1), TTipoEnvioNFCe::teNFCE));
    EXPECT_TRUE(f->exceptionStandBy);
    EXPECT_EQ(situacao(10), "P");
    const ui::LogLine* l = linha("EspdManNFCeStandByException Manager em stand-by");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->color, ui::clRed);
    // The next good send clears the flag.
    cupomPDV(11, "D");
    // A reply stays in force until it is replaced, so the exception has to be overwritten before
    // the good send.
    manager.reply("POST", "/ManagerAPIWeb/nfce/envia", "OK");
    responde(autorizada());
    EXPECT_TRUE(f->EnviarNFCe(11, &fita, forma(1), TTipoEnvioNFCe::teNFCE));
    EXPECT_FALSE(f->exceptionStandBy);
}

TEST_F(EnvioPDV, OutsideNormalModeACouponLeftInAnotherStateCountsAsIssued) {
    // One reply serves both sends below, so the different results come from the mode alone: false
    // in mode 1, true in mode 9.
    responde({{"situacao", "REGISTRADA"}, {"xmotivo", "Registrada em contingencia"}});
    cupomPDV(10, "D");
    EXPECT_FALSE(f->EnviarNFCe(10, &fita, forma(1), TTipoEnvioNFCe::teNFCE));
    EXPECT_EQ(situacao(10), "D");
    cupomPDV(11, "D");
    EXPECT_TRUE(f->EnviarNFCe(11, &fita, forma(9, "Contingencia Offline", "Sem internet"), TTipoEnvioNFCe::teNFCE));
    // A CF-e is not sent here: only the state is read again.
    cupomPDV(12, "D");
    manager.clearRequests();
    // With the coupon in "D", the CF-e path gives the same pair of answers, false in mode 1 and
    // true in mode 9, without asking the server.
    EXPECT_FALSE(f->EnviarNFCe(12, &fita, forma(1), TTipoEnvioNFCe::TeCFE));
    EXPECT_TRUE(f->EnviarNFCe(12, &fita, forma(9, "Contingencia Offline", "Sem internet"), TTipoEnvioNFCe::TeCFE));
    EXPECT_EQ(manager.requestCount(), 0u);
}

// The point of sale sends in the mode it names; the reply's reading shows on the tape (green for a coupon
// the contingency issued) and in the state the coupon is left in.
TEST_F(EnvioPDV, ContingencyRepliesByTheModeDescription) {
    struct Caso {
        int codigo;
        // Passed to the send as the mode's description and expected word for word at the end of
        // the contingency text.
        std::string modo;
        std::map<std::string, std::string> resposta;
        TTipoEnvioNFCe tipo;
        std::string estado, descricao;  // no state for the coupon's NF-e, whose send has states of its own
        ui::Color cor;
    };
    // The first and last rows share mode and state and differ in cstat and xmotivo: 999 gives the
    // contingency text, 1 leaves the server's own. Colour is a separate matter, as the "RECEBIDA"
    // rows carry the contingency text and are still red.
    const std::vector<Caso> casos = {
        {5, "FS-DA", {{"situacao", "REGISTRADA"}, {"cstat", "999"}, {"xmotivo", "x"}}, TTipoEnvioNFCe::teNFCE, "D",
         "NFCe emitida em Contingência FS-DA", ui::clGreen},
        {9, "OFFLINE", {{"situacao", "REGISTRADA"}, {"cstat", "1"}, {"xmotivo", "x"}}, TTipoEnvioNFCe::teNFCE, "D",
         "NFCe emitida em Contingência OFFLINE", ui::clGreen},
        {4, "DPEC", {{"situacao", "RECEBIDA"}, {"cstat", "124"}, {"xmotivo", "DPEC recebido"}}, TTipoEnvioNFCe::TeNFE,
         "", "NFe emitida em Contingência DPEC", ui::clRed},
        {5, "FSDA", {{"situacao", "RECEBIDA"}, {"cstat", "5"}, {"xmotivo", "x"}}, TTipoEnvioNFCe::teNFCE, "P",
         "NFCe emitida em Contingência FSDA", ui::clRed},
        // Not a contingency reply: the reading stands.
        {5, "FS-DA", {{"situacao", "REGISTRADA"}, {"cstat", "1"}, {"xmotivo", "Registrada"}}, TTipoEnvioNFCe::teNFCE,
         "D", "Registrada", ui::clGreen},
    };
    int id = 20;
    for (const Caso& c : casos) {
        // The cstat is needed in the trace because "FS-DA" appears in two rows.
        SCOPED_TRACE(c.modo + " " + c.resposta.at("cstat"));
        cupomPDV(id, "D");
        responde(c.resposta);
        // An NF-e of the point of sale goes to the NF-e routes.
        manager.reply("POST", "/ManagerAPIWeb/nfe/envia", "OK");
        manager.reply("GET", "/ManagerAPIWeb/nfe/consulta", consulta(c.resposta));
        // Leaves only this case's lines on the tape, so a match cannot come from an earlier one.
        fita.Clear();
        f->EnviarNFCe(id, &fita, forma(c.codigo, c.modo, "Sem internet"), c.tipo);
        const ui::LogLine* l = linha("   " + c.descricao);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->color, c.cor);
        if (!c.estado.empty()) {
            EXPECT_EQ(situacao(id), c.estado);
        }
        ++id;
    }
}

}  // namespace
