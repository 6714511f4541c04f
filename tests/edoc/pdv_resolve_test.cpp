// Consulting, resolving and discarding a coupon at the server, and recovering its authorised XML.
#include <fstream>
#include <sstream>

#include "tests/edoc/pdv_envio_Cenario.h"

using namespace edoctest;

namespace {

using edoc::TTipoEnvioNFCe;

// Runs the form's consult, resolve and XML recovery against a scripted server, then checks the
// reply, the coupon's state in the database, the tape and the requests the server recorded. A test
// first scripts the replies, puts the coupon in state P where one is needed and queues the answers
// to expected dialogs, since the form's call uses them all as it runs. A resolve consults first,
// posts the resolve only if that reply allows it, and then either takes the state of a second
// consult or handles the failure, which may post a discard. The tests share the form, the tape and
// the server through the scene.
struct ResolvePDV : CenarioEnvioPDV {
    // The reply as the point of sale's consult reads it.
    edoc::TRetornoManager le(const std::string& resposta) {
        // Replaces the reply set by an earlier call, so the table loop can read a new text on each
        // pass.
        manager.reply("GET", "/ManagerAPIWeb/nfce/consulta", resposta);
        return f->ConsultarNFCe(10, kChaveCupom, &fita, TTipoEnvioNFCe::teNFCE);
    }
};

TEST_F(ResolvePDV, TheConsultReplyIsReadUnderTheCouponsRules) {
    struct Caso {
        std::string situacao, motivo, estado;
    };
    // REJEITADA alone does not settle the state: the reason "Rejeicao: CNPJ" gives D, while a
    // batch in processing, a duplicate or a key not in the SEFAZ base gives P. The last two rows
    // show that case and accents do not matter there. A status with no letter of its own,
    // RECEBIDA, comes through unchanged.
    const std::vector<Caso> casos = {
        {"AUTORIZADA", "Autorizado o uso", "A"},  {"CANCELADA", "Cancelamento homologado", "C"},
        {"DENEGADA", "Uso denegado", "G"},         {"REJEITADA", "Rejeicao: CNPJ", "D"},
        {"INUTILIZADA", "Inutilizada", "D"},       {"REJEITADA", "rejeicao: lote em processamento", "P"},
        {"REJEITADA", "Duplicidade de NF-e", "P"}, {"", "null", "P"},
        {"AUTORIZADA", "null", "A"},               {"RECEBIDA", "Recebida", "RECEBIDA"},
        {"REJEITADA", "Não consta na base de dados da SEFAZ", "P"},
        {"REJEITADA", "NAO CONSTA NA BASE DE DADOS DA SEFAZ", "P"},
    };
    for (const Caso& c : casos) {
        const edoc::TRetornoManager r = le(consulta({{"situacao", c.situacao}, {"xmotivo", c.motivo}}));
        EXPECT_EQ(r.situacao, c.estado) << c.situacao << " / " << c.motivo;
    }
    const edoc::TRetornoManager a = le(consulta(autorizada()));
    EXPECT_EQ(a.descricaoSituacao, "Autorizada");
    EXPECT_EQ(a.digitoChaveAcesso, "8");
    EXPECT_EQ(a.protocolo, "135240000001");
    EXPECT_EQ(a.codigoRetorno, "100");
    // Twelve fields: no XML; the thirteenth is taken as it stands, delimiters and all.
    EXPECT_EQ(le("1|" + kChaveCupom + "|100|ok|AUTORIZADA|Nao||||5|1|").xmlDestinatario, "");
    // The pipe between a and b comes after the twelfth delimiter; splitting on it too would leave
    // only "<nfeProc>a".
    EXPECT_EQ(le("1|" + kChaveCupom + "|100|ok|AUTORIZADA|Nao|||||1|9|<nfeProc>a|b</nfeProc>").xmlDestinatario,
              "<nfeProc>a|b</nfeProc>");
}

TEST_F(ResolvePDV, TheConsultNamesAnAuthorisationOutOfTime) {
    responde({{"situacao", "AUTORIZADA"}, {"cstat", "150"}, {"xmotivo", "Autorizado fora de prazo"}});
    edoc::TRetornoManager r = f->ConsultarNFCe(10, kChaveCupom, &fita, TTipoEnvioNFCe::teNFCE);
    EXPECT_EQ(r.descricaoRetorno, "Autorizado o uso da NFCe, Autorização Fora Do Prazo");
    EXPECT_TRUE(temLinha("Autorizado o uso da NFCe, Autorização Fora Do Prazo"));
    // The kind of document picks the path, so the NF-e consult needs its own scripted reply; the
    // one set above answers only the nfce path.
    manager.reply("GET", "/ManagerAPIWeb/nfe/consulta", consulta(autorizada()));
    r = f->ConsultarNFCe(10, kChaveCupom, &fita, TTipoEnvioNFCe::TeNFE);
    EXPECT_EQ(r.descricaoRetorno, "Autorizado o uso da NFe");
    EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/nfe/consulta")[0].consulta("Visao"), "TspdNFe");
}

TEST_F(ResolvePDV, OnlyACouponStillOnItsWayIsResolved) {
    cupomPDV(10, "P");
    // The coupon is P locally, yet the decision rests on the state the server reports: AUTORIZADA
    // stops the resolve before its POST, and the refusal leaves the local state as it was.
    responde(autorizada());
    EXPECT_EQ(f->ResolverNFCe(10, kChaveCupom, &fita, TTipoEnvioNFCe::teNFCE), "");
    EXPECT_TRUE(temLinha("Somente os Cupons com a situação em: Processamento, Registrado, Enviado ou Recebido podem "
                         "ser resolvidos!"));
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfce/resolve").empty());
    EXPECT_EQ(situacao(10), "P");
    EXPECT_TRUE(agente.done());
}

TEST_F(ResolvePDV, AResolvedCouponTakesTheStateOfTheNextConsult) {
    cupomPDV(10, "P");
    // Replies are handed out in order. ENVIADA lets the resolve through, and AUTORIZADA answers
    // the consult made after it, which is where the final A comes from.
    manager.script("GET", "/ManagerAPIWeb/nfce/consulta",
                   {consulta({{"situacao", "ENVIADA"}, {"xmotivo", "Enviada"}}), consulta(autorizada())});
    manager.reply("POST", "/ManagerAPIWeb/nfce/resolve", "Resolvido: Autorização concluída");
    // The server's text is returned with its accents removed.
    EXPECT_EQ(f->ResolverNFCe(10, kChaveCupom, &fita, TTipoEnvioNFCe::teNFCE), "Resolvido: Autorizacao concluida");
    const auto r = pedidos("POST", "/ManagerAPIWeb/nfce/resolve");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].formulario("chaveNota"), kChaveCupom);
    EXPECT_EQ(situacao(10), "A");
    EXPECT_FALSE(f->exceptionStandBy);
}

TEST_F(ResolvePDV, AFailureSendsTheCouponBackToTypingUnlessTheRequestTimedOutAfterLeaving) {
    struct Caso {
        std::string resposta;
        int status;
        std::string estado;
        bool descarta, standBy;
    };
    // Handle-not-found and stand-by errors send the coupon to D without a discard; another server
    // exception or an HTTP 500 also discards it. The first three arrive with status 200, so the
    // error has to be recognised in the body.
    const std::vector<Caso> casos = {
        {FakeDocServer::excecao("EspdManNFCeHandleNotFoundException", "Nota nao encontrada"), 200, "D", false, false},
        {FakeDocServer::excecao("EspdManNFCeStandByException", "Em espera"), 200, "D", false, true},
        {FakeDocServer::excecao("EspdManNFCeException", "Rejeicao: 225"), 200, "D", true, false},
        {"Erro interno", 500, "D", true, false},
    };
    int id = 10;
    for (const Caso& c : casos) {
        // A new coupon for each case, because the previous one has already gone to D. The recorded
        // requests are cleared as well, so the discard count belongs to this case alone.
        ++id;
        cupomPDV(id, "P");
        manager.clearRequests();
        responde({{"situacao", "ENVIADA"}, {"xmotivo", "Enviada"}});
        manager.reply("POST", "/ManagerAPIWeb/nfce/resolve", c.resposta, c.status);
        EXPECT_NO_THROW(f->ResolverNFCe(id, kChaveCupom, &fita, TTipoEnvioNFCe::teNFCE)) << c.resposta;
        EXPECT_EQ(situacao(id), c.estado) << c.resposta;
        EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/nfce/descarta").size(), c.descarta ? 1u : 0u) << c.resposta;
        // The third row expects false right after the second left the flag true, so each resolve
        // has to reset it.
        EXPECT_EQ(f->exceptionStandBy, c.standBy) << c.resposta;
    }
    // A resolve that left and got no answer in time: the server may be resolving it, so it stays in
    // processing and nothing is discarded.
    cupomPDV(19, "P");
    // The short limit is set before the form is created again and connected, so that the new form
    // works under it.
    net::HttpOptions curto;
    curto.timeoutMs = 300;
    edoc::manager::TF_eDoc::defineOpcoesHttp(curto);
    f.reset(ui::createForm<edoc::manager::TF_eDoc>(nullptr));
    conecta(7);
    manager.clearRequests();
    // The request is recorded but gets no answer until release(), which outlasts the 300 ms limit.
    // The ENVIADA consult from the loop is still scripted, so the resolve does get as far as its
    // POST.
    manager.hold("POST", "/ManagerAPIWeb/nfce/resolve");
    EXPECT_NO_THROW(f->ResolverNFCe(19, kChaveCupom, &fita, TTipoEnvioNFCe::teNFCE));
    manager.release();
    EXPECT_EQ(situacao(19), "P");
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/nfce/resolve").size(), 1u);
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfce/descarta").empty());
    // A server no one answers at: nothing reached it, the coupon goes back to typing.
    cupomPDV(20, "P");
    // The port is changed in the parameters, so the form has to connect again to use it.
    s().execute("UPDATE KORVA_PDV.PARAMETROS SET EDOC_PORTA = '1'");
    conecta(7);
    EXPECT_NO_THROW(f->ResolverNFCe(20, kChaveCupom, &fita, TTipoEnvioNFCe::teNFCE));
    EXPECT_EQ(situacao(20), "D");
}

TEST_F(ResolvePDV, AFailingDiscardIsRaisedWithItsOwnMessage) {
    cupomPDV(10, "P");
    responde({{"situacao", "ENVIADA"}, {"xmotivo", "Enviada"}});
    manager.reply("POST", "/ManagerAPIWeb/nfce/resolve", FakeDocServer::excecao("EspdManNFCeException", "falhou"));
    // Both errors have the same class and differ only in text, so "bloqueado" in the message
    // proves that the discard's error is raised and not the resolve's "falhou".
    manager.reply("POST", "/ManagerAPIWeb/nfce/descarta", FakeDocServer::excecao("EspdManNFCeException", "bloqueado"));
    try {
        f->ResolverNFCe(10, kChaveCupom, &fita, TTipoEnvioNFCe::teNFCE);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Problemas ao descartar no Manager e-Doc! EspdManNFCeException bloqueado");
    }
    // With the discard refused the coupon stays in P, and the tape still gets its closing rule
    // although the call throws.
    EXPECT_EQ(situacao(10), "P");
    EXPECT_EQ(fita.Lines().back().text, "   ----------------------------------------");
}

TEST_F(ResolvePDV, TheRecoveredXmlIsSavedUnwrappedAndShownOnlyWhenAsked) {
    // The wrapper and the trailing line delimiter mark both have to go before the text is saved.
    manager.reply("GET", "/ManagerAPIWeb/nfce/consulta", "<![CDATA[<nfeProc><NFe/></nfeProc>\\\\linedelimiter]]>");
    agente.expectMessage(ui::mtConfirmation, "Deseja visualizar o arquivo XML referente ao cupom nº 5?",
                         {ui::mrYes, ui::mrNo}, ui::mrYes);
    f->RecuperarXMLNFCe(kChaveCupom, &fita, 5, TTipoEnvioNFCe::teNFCE);
    ASSERT_EQ(shell.requests().size(), 1u);
    EXPECT_EQ(shell.requests()[0].verb, "open");
    const std::string caminho = shell.requests()[0].file;
    EXPECT_EQ(caminho, sys::processTempFolder() + kChaveCupom + ".xml");
    // Binary mode, so the bytes are compared without newline translation.
    std::ifstream in(caminho, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "<nfeProc><NFe/></nfeProc>");
    const auto q = pedidos("GET", "/ManagerAPIWeb/nfce/consulta");
    EXPECT_EQ(q[0].consulta("Filtro"), "chave=" + kChaveCupom + " and situacao=AUTORIZADA");
    // No: nothing opened. Without the wrapper the text is saved unchanged.
    manager.reply("GET", "/ManagerAPIWeb/nfce/consulta", "<nfeProc><![CDATA[x]]></nfeProc>");
    agente.expectMessage(ui::mtConfirmation, "Deseja visualizar o arquivo XML referente ao cupom nº 5?",
                         {ui::mrYes, ui::mrNo}, ui::mrNo);
    f->RecuperarXMLNFCe(kChaveCupom, &fita, 5, TTipoEnvioNFCe::teNFCE);
    // Still the one request from the first recovery; the file is rewritten even when the answer is
    // No.
    EXPECT_EQ(shell.requests().size(), 1u);
    std::ifstream in2(caminho, std::ios::binary);
    std::stringstream ss2;
    ss2 << in2.rdbuf();
    EXPECT_EQ(ss2.str(), "<nfeProc><![CDATA[x]]></nfeProc>");
    // Nothing to recover.
    manager.reply("GET", "/ManagerAPIWeb/nfce/consulta", "  ");
    // A reply of blanks counts as no XML: no question is queued for this call, and the tape gets
    // the message instead.
    f->RecuperarXMLNFCe(kChaveCupom, &fita, 5, TTipoEnvioNFCe::teNFCE);
    EXPECT_TRUE(temLinha("  Não foi possível recuperar o xml."));
    EXPECT_TRUE(agente.done()) << ::testing::PrintToString(agente.pending());
    std::filesystem::remove(caminho);
}

}  // namespace
