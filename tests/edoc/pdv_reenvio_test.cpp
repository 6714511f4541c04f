// Resending a coupon the server may already know, the NF-e issued for a coupon, and the coupon
// updates shared by the point-of-sale flows.
#include "tests/edoc/pdv_envio_Cenario.h"

using namespace edoctest;

namespace {

using edoc::TTipoEnvioNFCe;

struct ReenvioPDV : CenarioEnvioPDV {
    bool reenvia(int id, int docPendente = 0) {
        return f->ReenviarNFCe(id, &fita, forma(1), "CAIXA1", TTipoEnvioNFCe::teNFCE, docPendente);
    }
};

TEST_F(ReenvioPDV, ACouponAuthorisedAtTheServerIsBroughtUpToDate) {
    cupomPDV(10, "A");
    responde(autorizada());
    EXPECT_TRUE(reenvia(10));
    EXPECT_TRUE(fita.Lines().empty());
    cupomPDV(11, "P");
    EXPECT_TRUE(reenvia(11));
    EXPECT_TRUE(temLinha("O Cupom está AUTORIZADO na SEFAZ e no sistema não. Será feita a atualização da situação no sistema."));
    EXPECT_TRUE(temLinha("Atualização realizada!"));
    EXPECT_EQ(situacao(11), "A");
    EXPECT_EQ(cupom("NUMERO_PROTOCOLO", 11).asString(), "135240000001");
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfce/envia").empty());
    // A coupon without a key is not resent.
    cupomPDV(12, "D", "");
    s().execute("UPDATE KORVA_PDV.CUPOM SET CHAVE_ACESSO = NULL WHERE ID_CUPOM = 12");
    EXPECT_FALSE(reenvia(12));
}

TEST_F(ReenvioPDV, ACouponCancelledAtTheServerIsCancelledHereOnce) {
    responde({{"situacao", "CANCELADA"}, {"xmotivo", "Cancelamento homologado"}, {"dtCancelamento", "06/03/2024 09:15:00"}});
    cupomPDV(10, "C");
    EXPECT_FALSE(reenvia(10));
    EXPECT_TRUE(temLinha("O Cupom está CANCELADO na SEFAZ e no sistema não. Será feita a atualização da situação no sistema."));
    EXPECT_FALSE(temLinha("Atualização realizada!"));
    EXPECT_TRUE(cupom("CANCELAMENTO_MOTIVO", 10).isNull());
    cupomPDV(11, "A");
    EXPECT_FALSE(reenvia(11));
    EXPECT_EQ(situacao(11), "C");
    EXPECT_EQ(cupom("CANCELAMENTO_MOTIVO", 11).asString(), "Cancelamento da NFCe");
    EXPECT_EQ(cupom("CANCELAMENTO_USER", 11).asString(), "CAIXA1");
    EXPECT_EQ(db::dates::defaultText(cupom("CANCELAMENTO_DATA", 11).asDateTime()), "06/03/2024 09:15:00");
}

TEST_F(ReenvioPDV, ACouponTheServerDoesNotKnowIsSentAgainOrAnnulled) {
    manager.script("GET", "/ManagerAPIWeb/nfce/consulta", {"", consulta(autorizada())});
    cupomPDV(10, "P");
    EXPECT_TRUE(reenvia(10));
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/nfce/envia").size(), 1u);
    EXPECT_EQ(situacao(10), "A");
    // Ignored by the point of sale and marked "I": not transmitted.
    manager.reply("GET", "/ManagerAPIWeb/nfce/consulta", "");
    cupomPDV(11, "I");
    s().execute("UPDATE KORVA_PDV.CUPOM SET SITUACAO_CUPOM_IGNORADO = 'N' WHERE ID_CUPOM = 11");
    EXPECT_FALSE(reenvia(11));
    EXPECT_EQ(situacao(11), "B");
    EXPECT_TRUE(temLinha("Documento Não encontrado. Cupom foi ANULADA"));
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/nfce/envia").size(), 1u);
}

TEST_F(ReenvioPDV, ACouponStillOnItsWayIsResolved) {
    cupomPDV(10, "P");
    s().execute("UPDATE KORVA_PDV.CUPOM SET RESOLVER_CONTINGENCIA_OFFLINE = 1 WHERE ID_CUPOM = 10");
    manager.script("GET", "/ManagerAPIWeb/nfce/consulta",
                   {consulta({{"situacao", "RECEBIDA"}, {"xmotivo", "Recebida"}}),
                    consulta({{"situacao", "RECEBIDA"}, {"xmotivo", "Recebida"}}),
                    consulta({{"situacao", "REJEITADA"}, {"xmotivo", "Rejeicao: Data-Hora de Emissao atrasada"}}),
                    consulta({{"situacao", "REJEITADA"}, {"xmotivo", "Rejeicao: Data-Hora de Emissao atrasada"}})});
    manager.reply("POST", "/ManagerAPIWeb/nfce/resolve", "Rejeicao: Data-Hora de Emissao atrasada");
    EXPECT_FALSE(reenvia(10, 1));
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/nfce/resolve").size(), 1u);
    EXPECT_EQ(cupom("RESOLVER_CONTINGENCIA_OFFLINE", 10).asDouble(), 0);
    EXPECT_EQ(situacao(10), "D");
}

TEST_F(ReenvioPDV, TheNFeOfACouponIsReadByFieldName) {
    const std::vector<std::string> campos = {"nprotenvio", "chave", "xmotivo", "situacao", "envemail", "email",
                                             "dtCancelamento", "dtAutorizacao", "nnf", "serie", "nprotcanc",
                                             "xmldestinatario"};
    manager.reply("POST", "/ManagerAPIWeb/nfe/envia", "OK");
    manager.reply("GET", "/ManagerAPIWeb/nfe/consulta",
                  FakeDocServer::linha(campos, {{"nprotenvio", "135240000002"},
                                                {"chave", kChaveCupom},
                                                {"xmotivo", "Autorizado o uso da NF-e"},
                                                {"situacao", "AUTORIZADA"},
                                                {"envemail", "Sim"},
                                                {"email", "cliente@exemplo.com"}}));
    manager.reply("GET", "/ManagerAPIWeb/nfe/imprime", manager.pdf(kChaveCupom, "%PDF-1.4\n%%EOF\n"));
    cupomPDV(10, "D");
    EXPECT_TRUE(f->EnviarNFCe(10, &fita, forma(1), TTipoEnvioNFCe::TeNFE));
    EXPECT_EQ(situacao(10), "A");
    EXPECT_EQ(cupom("NUMERO_PROTOCOLO", 10).asString(), "135240000002");
    EXPECT_TRUE(temLinha("   Autorizado o uso da NFe"));
    const auto e = pedidos("POST", "/ManagerAPIWeb/nfe/envia");
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].formulario("arquivo").substr(0, 23), "Formato=tx2\r\nNumLote=1\r");
    EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/nfe/imprime").size(), 1u);
    // Automatic numbering at the server: nothing is sent and the caller's tape gets the message.
    manager.reply("GET", "/ManagerAPIWeb/nfe/modo", "NumeroAutomatico=1");
    cupomPDV(11, "D");
    EXPECT_FALSE(f->EnviarNFCe(11, &fita, forma(1), TTipoEnvioNFCe::TeNFE));
    EXPECT_TRUE(temLinha("   Atenção! Operação não permitida!\r    O ducumento NF-e está com numeração\r      "
                         "automática ativa no ManagerEdoc."));
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/nfe/envia").size(), 1u);
    EXPECT_EQ(situacao(11), "D");
}

TEST_F(ReenvioPDV, SharedCouponUpdates) {
    // The send keeps the consult's reply and the recipient's XML out of its wrapper.
    cupomPDV(10, "D");
    auto autorizadaComXml = autorizada();
    autorizadaComXml["xmldestinatario"] = "<![CDATA[<nfeProc/>]]>";
    responde(autorizadaComXml);
    EXPECT_TRUE(f->EnviarNFCe(10, &fita, forma(1), TTipoEnvioNFCe::teNFCE));
    EXPECT_EQ(cupom("XML_SEFAZ", 10).asString(), "<nfeProc/>");
    EXPECT_EQ(cupom("RETORNO_SEFAZ", 10).asString(), consulta(autorizadaComXml));
    s().execute("UPDATE KORVA_PDV.CUPOM SET SITUACAO = 'D', DATA_AUTORIZACAO = NULL WHERE ID_CUPOM = 10");
    manager.clearRequests();
    // A coupon of this month not yet authorised gets today's date as the point of sale passes it on (a
    // CF-e send only reads the state back); one of another month keeps its own.
    pdv->setLocalClock([] { return db::dates::toSerial({2026, 6, 15, 10, 0, 0}); });
    s().execute("UPDATE KORVA_PDV.CUPOM SET DATA_EMISSAO = TO_DATE('02/06/2026', 'DD/MM/YYYY') WHERE ID_CUPOM = 10");
    f->EnviarNFCe(10, &fita, forma(1), TTipoEnvioNFCe::TeCFE);
    EXPECT_EQ(db::dates::defaultText(cupom("DATA_EMISSAO", 10).asDateTime()), "15/06/2026 10:00:00");
    cupomPDV(11, "D");
    f->EnviarNFCe(11, &fita, forma(1), TTipoEnvioNFCe::TeCFE);
    EXPECT_EQ(db::dates::defaultText(cupom("DATA_EMISSAO", 11).asDateTime()), "05/03/2024 14:30:15");
    EXPECT_EQ(manager.requestCount(), 0u);
    // A state the coupon rules leave as the server wrote it is described by the database's own function.
    responde({{"situacao", "B"}});
    EXPECT_EQ(f->ConsultarNFCe(10, kChaveCupom, &fita, TTipoEnvioNFCe::teNFCE).descricaoSituacao, "Não Transmitida");
    // The cancellation reply's description keeps every delimiter after its code: a cancellation the key
    // consult does not confirm puts it in red on the tape.
    cupomPDV(13, "A");
    manager.reply("POST", "/ManagerAPIWeb/nfce/cancela", "P1|135|Evento|registrado");
    responde(autorizada());
    f->CancelarNFCe(13, kChaveCupom, "troca", &fita, "CAIXA1", TTipoEnvioNFCe::teNFCE);
    const ui::LogLine* l = linha("   Evento|registrado");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->color, ui::clRed);
    EXPECT_EQ(situacao(13), "A");
}

}  // namespace
