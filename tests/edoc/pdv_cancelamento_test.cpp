// Cancelling an authorised coupon in one transaction that respects the cash closing, and voiding
// ranges of coupon numbers.
#include "platform/data/Errors.h"
#include "tests/edoc/pdv_envio_Cenario.h"

using namespace edoctest;

namespace {

using edoc::TTipoEnvioNFCe;

const std::string kCaixaFechado = "Ocorreu um erro durante o cancelamento do Cupom! Fechamento de caixa já realizado.";

// Starts from coupon 10, authorised and paid on store credit (form 5), with a server that accepts
// the cancellation. A test replaces the reply or adds a cash closing to reach the other outcomes.
struct CancelamentoPDV : CenarioEnvioPDV {
    void SetUp() override {
        CenarioEnvioPDV::SetUp();
        cupomPDV(10, "A", kChaveCupom, "000", 5);
        manager.reply("POST", "/ManagerAPIWeb/nfce/cancela", "135240000077|135|Evento registrado e vinculado a NFC-e");
    }
    void fechamento(int id, const std::string& data) {
        // The closing belongs to point of sale 7, the same one cupomPDV() gives the coupon, so the
        // two can be compared by date.
        s().execute("INSERT INTO KORVA_PDV.FECHAMENTO (ID_FECHAMENTO, SEQUENCIAL_PDV, DATA_FECHAMENTO)"
                    " VALUES (:I, 7, TO_DATE(:D, 'DD/MM/YYYY HH24:MI:SS'))",
                    {{"I", id}, {"D", data}});
    }
    void cancela(const std::string& justificativa = "troca & devolução") {
        // The default reason contains an ampersand and accented letters, so it also shows whether
        // the text survives form encoding and storage unchanged.
        f->CancelarNFCe(10, kChaveCupom, justificativa, &fita, "CAIXA1", TTipoEnvioNFCe::teNFCE);
    }
};

TEST_F(CancelamentoPDV, OnlyAnAuthorisedCouponIsCancelled) {
    s().execute("UPDATE KORVA_PDV.CUPOM SET SITUACAO = 'P' WHERE ID_CUPOM = 10");
    agente.expectMessage(ui::mtWarning,
                         "Atenção! Somente é permitido cancelar uma nota fiscal de consumidor eletrônica na situação "
                         "\"Autorizada\"!",
                         {ui::mrOk}, ui::mrOk);
    // The refusal is a warning followed by a normal return, unlike the closed cash case, which
    // aborts with an exception.
    EXPECT_NO_THROW(cancela());
    EXPECT_TRUE(agente.done());
    // Zero requests shows that the situation is checked before the server is contacted, and that
    // connecting in SetUp sends nothing either.
    EXPECT_EQ(manager.requestCount(), 0u);
    EXPECT_EQ(situacao(10), "P");
}

TEST_F(CancelamentoPDV, ACashClosingAfterTheCouponBlocksItsCancellation) {
    // This is the very second of the coupon's own date, 05/03/2024 14:30:15, so a closing at an
    // equal time already blocks the cancellation.
    fechamento(1, "05/03/2024 14:30:15");
    agente.expectMessage(ui::mtError, kCaixaFechado, {ui::mrOk}, ui::mrOk);
    // The message box has already told the user, so the caller gets the silent abort exception.
    EXPECT_THROW(cancela(), data::EAbort);
    EXPECT_TRUE(agente.done()) << ::testing::PrintToString(agente.pending());
    EXPECT_EQ(situacao(10), "A");
    EXPECT_TRUE(cupom("CANCELAMENTO_MOTIVO", 10).isNull());
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfce/cancela").empty());
    // The abort must not leave the point-of-sale session inside a transaction, or later work on it
    // would join the abandoned one.
    EXPECT_FALSE(pdv->inTransaction());
    const ui::LogLine* l = linha("Fechamento de caixa já realizado.");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->color, ui::clRed);
}

TEST_F(CancelamentoPDV, TheServersCancellationIsCommittedWithItsProtocol) {
    fechamento(1, "04/03/2024 22:00:00");  // the closing before the sale does not count
    // The consult gives a protocol ending in 88 while the cancel reply from SetUp gives one ending
    // in 77. The coupon must end up with 135240000088, so the consult's value is the one stored.
    responde({{"situacao", "CANCELADA"}, {"xmotivo", "Cancelamento homologado"}, {"nprotcanc", "135240000088"}});
    cancela();
    EXPECT_TRUE(agente.done()) << ::testing::PrintToString(agente.pending());
    // With the transaction closed and the values below read through the other session, they are
    // known to be committed.
    EXPECT_FALSE(pdv->inTransaction());
    EXPECT_EQ(situacao(10), "C");
    EXPECT_EQ(cupom("CANCELAMENTO_PROTOCOLO", 10).asString(), "135240000088");
    EXPECT_EQ(cupom("CANCELAMENTO_MOTIVO", 10).asString(), "troca & devolução");
    EXPECT_EQ(cupom("CANCELAMENTO_USER", 10).asString(), "CAIXA1");
    EXPECT_EQ(cupom("SITUACAO_WS_OFFLINE", 10).asString(), "P");
    EXPECT_FALSE(cupom("CANCELAMENTO_DATA", 10).isNull());
    // The store-credit receipt is to be sent again.
    EXPECT_EQ(s().scalar("SELECT RECEBIMENTO_ENVIADO FROM KORVA_PDV.CUPOM_RECEBIMENTO WHERE ID_CUPOM = 10").asDouble(), 0);
    const auto r = pedidos("POST", "/ManagerAPIWeb/nfce/cancela");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].formulario("ChaveNota"), kChaveCupom);
    EXPECT_EQ(r[0].formulario("Justificativa"), "troca & devolução");
    // An unencoded ampersand would cut the reason in two. One Justificativa field, and four fields
    // in total, show that it travelled whole.
    EXPECT_EQ(r[0].contaFormulario("Justificativa"), 1u);
    // The company is stored as 12.345.678/0001-90; the server receives the digits alone.
    EXPECT_EQ(r[0].formulario("CNPJ"), "12345678000190");
    EXPECT_EQ(r[0].formulario("Grupo"), "LOJAS");
    EXPECT_EQ(r[0].formularioDecodificado.size(), 4u);
    const ui::LogLine* l = linha("   Evento Registrado e Vinculado a NFCe!");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->color, ui::clGreen);
}

TEST_F(CancelamentoPDV, AConsultStillShowingTheCouponAuthorisedRollsTheCancellationBack) {
    // The cancel reply carries no protocol and the consult still says AUTORIZADA, so nothing
    // confirms a cancellation and the coupon has to keep its state.
    responde(autorizada());
    manager.reply("POST", "/ManagerAPIWeb/nfce/cancela", "|573|Rejeicao: Duplicidade de evento");
    cancela();
    EXPECT_FALSE(pdv->inTransaction());
    EXPECT_EQ(situacao(10), "A");
    EXPECT_TRUE(cupom("CANCELAMENTO_MOTIVO", 10).isNull());
    EXPECT_TRUE(cupom("CANCELAMENTO_DATA", 10).isNull());
    // cupomPDV() stores 1 here. Finding 1 again shows that the receipt's change is undone together
    // with the coupon's.
    EXPECT_EQ(s().scalar("SELECT RECEBIMENTO_ENVIADO FROM KORVA_PDV.CUPOM_RECEBIMENTO WHERE ID_CUPOM = 10").asDouble(), 1);
    const ui::LogLine* l = linha("   Rejeicao: Duplicidade de evento");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->color, ui::clRed);
    // An error reply of the server: the box, a rollback and a silent abort.
    manager.reply("POST", "/ManagerAPIWeb/nfce/cancela", FakeDocServer::excecao("EspdManNFCeException", "Prazo expirado"));
    agente.expectMessage(ui::mtError, "Ocorreu um erro durante o cancelamento do Cupom! EspdManNFCeException Prazo expirado",
                         {ui::mrOk}, ui::mrOk);
    EXPECT_THROW(cancela(), data::EAbort);
    EXPECT_TRUE(agente.done()) << ::testing::PrintToString(agente.pending());
    EXPECT_EQ(situacao(10), "A");
}

TEST_F(CancelamentoPDV, VoidingPostsItsFieldsInOrderAndRaisesRejectionsWhenAsked) {
    // The clock is set on the point-of-sale session, and the year 2026 must reach the request as
    // Ano "26". Without it the expected value would depend on the day of the run.
    pdv->setLocalClock([] { return db::dates::toSerial({2026, 6, 15, 10, 0, 0}); });
    manager.reply("POST", "/ManagerAPIWeb/nfce/inutiliza", "135260000001|102|Inutilizacao homologada");
    // The reply is split at the company's delimiter "|" into protocol, code and description, while
    // retorno_completo keeps the whole text.
    const edoc::TRetornoManager r = f->InutilizarNFCe("1", "5", "9", "falha & reinicio", false, TTipoEnvioNFCe::teNFCE);
    EXPECT_EQ(r.protocolo, "135260000001");
    EXPECT_EQ(r.codigoRetorno, "102");
    EXPECT_EQ(r.descricaoRetorno, "Inutilizacao homologada");
    EXPECT_EQ(r.retorno_completo, "135260000001|102|Inutilizacao homologada");
    const auto q = pedidos("POST", "/ManagerAPIWeb/nfce/inutiliza");
    ASSERT_EQ(q.size(), 1u);
    const Campos esperado = {{"Ano", "26"},  {"Serie", "1"},          {"NFIni", "5"},
                             {"NFFin", "9"}, {"CNPJ", "12345678000190"}, {"Justificativa", "falha & reinicio"}};
    // The decoded form is compared as a whole, so a missing, extra or altered field fails the
    // test.
    EXPECT_EQ(q[0].formularioDecodificado, esperado);
    // With MostrarExcecao the rejection is raised with the text after the second delimiter: code 102
    // counts between two delimiters of the company, not between two bars.
    s().execute("UPDATE KORVA_PDV.PARAMETROS SET EDOC_DELIMITADOR = ';'");
    // Connecting again loads the new delimiter; the form would otherwise go on with the one read
    // in SetUp.
    conecta(7);
    manager.reply("POST", "/ManagerAPIWeb/nfce/inutiliza", "p;102;Numeracao usada");
    try {
        f->InutilizarNFCe("1", "5", "9", "motivo", true, TTipoEnvioNFCe::teNFCE);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Numeracao usada");
    }
    // The same code between bars is no match now that the delimiter is ";", so the call returns
    // normally even with MostrarExcecao set.
    manager.reply("POST", "/ManagerAPIWeb/nfce/inutiliza", "p|102|x");
    EXPECT_NO_THROW(f->InutilizarNFCe("1", "5", "9", "motivo", true, TTipoEnvioNFCe::teNFCE));
    // None of these replies holds code 102. They are raised for the rejection word, with or
    // without accents and in either letter case, or for the leading EXCEPTION.
    for (const char* rejeicao : {"p;215;Rejeição: falha", "p;215;rejeicao: falha", "EXCEPTION;EspdX;falha"}) {
        manager.reply("POST", "/ManagerAPIWeb/nfce/inutiliza", rejeicao);
        EXPECT_THROW(f->InutilizarNFCe("1", "5", "9", "motivo", true, TTipoEnvioNFCe::teNFCE), std::exception)
            << rejeicao;
    }
    // The document type picks the path, nfe instead of nfce. With MostrarExcecao false, code 102
    // between two delimiters does not raise.
    manager.reply("POST", "/ManagerAPIWeb/nfe/inutiliza", "p;102;x");
    EXPECT_NO_THROW(f->InutilizarNFCe("1", "5", "9", "motivo", false, TTipoEnvioNFCe::TeNFE));
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/nfe/inutiliza").size(), 1u);
}

}  // namespace
