// The access key's status at the tax authority, checked from the real header against a loopback XML
// web service (IPXN, RPC/encoded) and a loopback document server, under a manual clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

#include "platform/ui/Actions.h"
#include "tests/invoices/CenarioCabecalho.h"
#include "invoices/sefaz/WS_MDE.h"
#include "platform/data/FormatSettings.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Settings.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "tests/invoices/PeersSefaz.h"
#include "tests/support/LoopbackServer.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;
using ui::mrOk;

namespace {

// The test types this key, the service's answers repeat it and the request filter must contain it.
// It is one constant so that a match in the header is a match of equal text.
const std::string kChave = "35260112345678000195550010000010171000010170";
// The password expected in the document server's cookie. The same text is searched for in the logs
// and error dialogs, where it must not appear, so it should stay distinctive enough not to turn up
// there by chance.
const std::string kSenha = "troque-esta-senha";

// The service's answer, each document carrying its number too.
zvtest::Reply respostaComNumero(const std::vector<std::pair<std::string, std::string>>& notas) {
    return respostaIPXN(notas, "<nnf xsi:type=\"xsd:int\">1017</nnf>");
}

// The peers, and the clerk typing the key on this header.
struct Sefaz : PeersSefaz {
    // The base class gets the scenario's database session, while the scenario itself is held by
    // reference. Declare the CenarioCabecalho before this object, as the tests do, so that it
    // outlives it.
    explicit Sefaz(CenarioCabecalho& k) : PeersSefaz(k.s()), k(k) {}

    // A new NF-e with its dates whose key is typed and left.
    void digita(TF_Nota_Entrada_Detalhe_Novo& f, const std::string& chave = kChave) {
        // The log is hooked up before the key is left, so that the requests which that exit
        // triggers are already recorded.
        registraLog(*f.VerificadorChave);
        auto& r = f.Registro();
        // The qualification is needed because this member has the same name as the free function
        // and hides it.
        invoices_teste::digita(f, "edtModelo", "55");
        // These two dates become the datainicial and datafinal of the query. They differ by three
        // days, so a request that swapped them or used one twice would fail the comparison of
        // parameters.
        r.FieldByName("DATA_EMISSAO").SetValue(data::Variant(data::DateTime{46020}));
        r.FieldByName("DATA_ENTRADA").SetValue(data::Variant(data::DateTime{46023}));
        // The key goes straight into the record. Entering the edit and then leaving it is what
        // runs the check, so both calls must follow this line.
        r.FieldByName("CHAVE_ACESSO_NFE").SetAsString(chave);
        entra(f, "edtChaveAcesso");
        sai(f);
    }

    CenarioCabecalho& k;
};

}  // namespace

TEST(InvoicesCabecalhoCamposChave, AuthorisedKeyShowsTheOkIconAndIsNotAskedAgain) {
    CenarioCabecalho k;
    Sefaz p(k);
    // The wanted key comes second, behind a cancelled note, and is padded with blanks. The OK icon
    // expected below therefore proves that the header picks the row by key, not by position, and
    // ignores the surrounding spaces.
    p.ws.reply("POST", kCaminhoWs, respostaComNumero({{"outra", "CANCELADA"}, {" " + kChave + " ", "AUTORIZADA"}}));
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        EXPECT_EQ(f.SBConsultaSEFAZ->Hint, "Consultar situação da Nota na SEFAZ.");
        EXPECT_EQ(f.SBSinconizaSEFAZ->Hint, "Sincronizar com SEFAZ.");
        p.digita(f);
        EXPECT_TRUE(f.PnConsultaChaveAcesso->Visible());
        EXPECT_FALSE(f.LblResultadoSefaz->Visible());
        EXPECT_TRUE(f.SBResultadoSefazOk->Visible());
        EXPECT_FALSE(f.SBResultadoSefazErro->Visible());
        // "N" is also what the header answers when nothing was asked at all, so it stands for no
        // bad status on record and not for a confirmed authorisation.
        EXPECT_EQ(f.ErroChaveAcessoSefaz(), "N");
        EXPECT_EQ(ui::application().ScreenCursor(), ui::Cursor::crDefault);
        EXPECT_TRUE(f.TimerSefaz->Enabled());
        // Left again unchanged: no second question.
        entra(f, "edtChaveAcesso");
        sai(f);
    });
    // The streamed text is evaluated only when the expectation fails, and then the list has an
    // element, so front() is valid here.
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
    // The key edit was left twice, yet one request is expected because the key had not changed.
    // The check is an ASSERT since the next lines read request 0.
    ASSERT_EQ(p.ws.requestCount(), 1u);
    EXPECT_EQ(p.edoc.requestCount(), 0u);
    const zvtest::Request r = p.ws.requests().at(0);
    EXPECT_EQ(r.header("SOAPAction"), "\"urn:U_PXN-IPXN#ConsultaNotasDestinadas\"");
    // The expected parameters form one unbroken piece of XML, so their order and declared types
    // are checked along with the values. The dates are formatted from the same day numbers that
    // digita writes, 46020 and 46023.
    const std::string parametros =
        "<grupo xsi:type=\"xsd:string\">ZARVENTO</grupo><cnpj xsi:type=\"xsd:string\">11222333000181</cnpj>"
        "<datainicial xsi:type=\"xsd:string\">" + data::FormatDateTime("dd/mm/yyyy", data::DateTime{46020}) +
        "</datainicial><datafinal xsi:type=\"xsd:string\">" + data::FormatDateTime("dd/mm/yyyy", data::DateTime{46023}) +
        "</datafinal><limit xsi:type=\"xsd:int\">50</limit><customwhere xsi:type=\"xsd:string\">chave LIKE '" + kChave +
        "'</customwhere>";
    EXPECT_NE(r.body.find(parametros), std::string::npos) << r.body;
}

TEST(InvoicesCabecalhoCamposChave, CancelledKeyIsShownAndTheSaveRefusesIt) {
    CenarioCabecalho k;
    Sefaz p(k);
    p.ws.reply("POST", kCaminhoWs, respostaComNumero({{kChave, "CANCELADA"}}));
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        // The dialog opens while the key is being left, so its answer has to be queued before
        // digita runs.
        k.c.agente.expectMessage(ui::mtError,
                                 "Não é permitido gravar essa Nota pois ela se encontra CANCELADA na SEFAZ! Por favor, verifique!",
                                 {mrOk}, mrOk);
        p.digita(f);
        EXPECT_TRUE(f.LblResultadoSefaz->Visible());
        EXPECT_EQ(f.LblResultadoSefaz->Caption(), "Nota Cancelada na SEFAZ!");
        EXPECT_EQ(f.LblResultadoSefaz->Font_.color, ui::clRed);
        EXPECT_TRUE(f.SBResultadoSefazErro->Visible());
        EXPECT_FALSE(f.SBResultadoSefazOk->Visible());
        // For a bad status the header keeps the service's own word, and the save's message further
        // down repeats it.
        EXPECT_EQ(f.ErroChaveAcessoSefaz(), "CANCELADA");
        // The save has a refusal of its own, which names the key, unlike the message shown on
        // leaving the edit. It is queued once the first one has been used up.
        k.c.agente.expectMessage(ui::mtError,
                                 "Não é permitido gravar essa Nota com a Chave de acesso " + kChave +
                                     " pois ela se encontra com a situação CANCELADA, na SEFAZ! Por favor,verifique! ",
                                 {mrOk}, mrOk);
        ui::user::press(f, "B_Grava");
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
        EXPECT_TRUE(f.Visible()) << "refused, the header stays";
        // The label clears itself on the clock, the icons stay.
        p.relogio.advance(5999);
        EXPECT_TRUE(f.LblResultadoSefaz->Visible());
        p.relogio.advance(1);
        EXPECT_FALSE(f.LblResultadoSefaz->Visible());
        EXPECT_EQ(f.LblResultadoSefaz->Caption(), "");
        EXPECT_EQ(f.LblResultadoSefaz->Font_.color, ui::clWindowText);
        EXPECT_TRUE(f.SBResultadoSefazErro->Visible());
    });
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
}

// A key the service does not know: one synchronisation, whose reply decides what follows.
TEST(InvoicesCabecalhoCamposChave, UnknownKeySynchronisesOnceAndReadsTheServersReply) {
    // One reply of the document server and what the header does with it: whether the service is
    // asked a second time, the text left on the label and whether the error icon shows.
    struct Caso {
        const char* resposta;
        bool consultaDeNovo;
        const char* rotuloFinal;
        bool erroIcone;
    };
    // Codes 138 and 137 lead to a second query, which again finds nothing. Code 656 stops there
    // with a fixed text and no icon. From the EXCEPTION line the part after the second comma,
    // "bad", is shown. Other replies are shown as received with the bars turned into carriage
    // returns, so "100|lote|vazio" becomes three lines.
    const Caso casos[] = {
        {"138|", true, "Nota não localizada na SEFAZ! Tente a opção Sincronizar!", true},
        {"137|", true, "Nota não localizada na SEFAZ! Tente a opção Sincronizar!", true},
        {"656|", false, "Consumo indevido, tente mais tarde.", false},
        {"EXCEPTION,EspdAPIWebAuthenticationException,bad", false, "bad", true},
        {"100|lote|vazio", false, "100\rlote\rvazio", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resposta);
        // Scenario and peers are built anew for each reply, so the request counts start from zero
        // and no label or timer state carries over.
        CenarioCabecalho k;
        Sefaz p(k);
        p.edoc.reply("POST", kCaminhoEdoc, {200, c.resposta});
        p.ws.reply("POST", kCaminhoWs, respostaComNumero({}));
        k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
            // The "not found" dialog belongs to the second query. Queued for the other replies it
            // would stay pending and fail the done() check below.
            if (c.consultaDeNovo)
                k.c.agente.expectMessage(ui::mtError, invoices::sefaz::kNotaNaoLocalizada, {mrOk}, mrOk);
            p.digita(f);
            EXPECT_EQ(f.LblResultadoSefaz->Caption(), c.rotuloFinal);
            EXPECT_TRUE(f.LblResultadoSefaz->Visible());
            EXPECT_EQ(f.SBResultadoSefazErro->Visible(), c.erroIcone);
            EXPECT_FALSE(f.SBResultadoSefazOk->Visible());
            // The status stays "not located" whatever the server replied, even for 656, where no
            // error icon is shown.
            EXPECT_EQ(f.ErroChaveAcessoSefaz(), "NÃO LOCALIZADA");
            EXPECT_TRUE(f.TimerSefaz->Enabled());
        });
        EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
        EXPECT_EQ(p.ws.requestCount(), c.consultaDeNovo ? 2u : 1u);
        ASSERT_EQ(p.edoc.requestCount(), 1u);
        const zvtest::Request r = p.edoc.requests().at(0);
        // The form value is itself a pair, Documento=dfe, so its equals sign has to travel encoded
        // as %3D.
        EXPECT_EQ(r.body, "arquivo=Documento%3Ddfe");
        // The credentials go in a cookie made of name=value pairs joined by "&" and closed by ";".
        // The comparison covers the whole header, so a changed order or a lost semicolon fails.
        EXPECT_EQ(r.header("Cookie"), "ManagerAPIWeb=cnpj=11222333000181&grupo=ZARVENTO&usuario=edoc&senha=" + kSenha + ";");
        EXPECT_FALSE(r.hasHeader("Authorization"));
        EXPECT_EQ(r.version, "HTTP/1.0");
        // The mutex is held during the whole loop, so no line can be added to the log while it is
        // being read.
        std::lock_guard<std::mutex> g(p.trava);
        for (const std::string& l : p.log) EXPECT_EQ(l.find(kSenha), std::string::npos) << l;
    }
}

TEST(InvoicesCabecalhoCamposChave, MissingPasswordIsNamedAndNothingIsSent) {
    CenarioCabecalho k;
    Sefaz p(k);
    k.s().execute("UPDATE KORVA_NFE.PARAMETROS SET XML_SENHA = NULL");
    p.ws.reply("POST", kCaminhoWs, respostaComNumero({}));
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        p.digita(f);
        EXPECT_EQ(f.LblResultadoSefaz->Caption(), "Atenção! Senha não configurada!");
        EXPECT_EQ(f.LblResultadoSefaz->Font_.color, ui::clRed);
        EXPECT_EQ(ui::application().ScreenCursor(), ui::Cursor::crDefault);
        EXPECT_TRUE(f.TimerSefaz->Enabled());
    });
    ASSERT_EQ(k.c.erros.size(), 1u);
    // The same refusal gives two texts: the label speaks of the password, while the reported error
    // speaks of the host and names the CNPJ.
    EXPECT_EQ(k.c.erros[0], "Atenção! Host não configurado para CNPJ 11222333000181");
    EXPECT_EQ(p.ws.requestCount() + p.edoc.requestCount(), 0u);
}

TEST(InvoicesCabecalhoCamposChave, SeparatorInAParameterIsRefusedByNameBeforeSending) {
    CenarioCabecalho k;
    Sefaz p(k);
    // The value holds ";", "=" and "&", the very characters that separate the cookie's parts. Sent
    // as it is, it would read as a second usuario entry.
    k.s().execute("UPDATE KORVA_NFE.PARAMETROS SET XML_SENHA = 'abc;usuario=root&x'");
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        // With an empty key, leaving the edit asks nothing, so the single error counted below
        // comes from the synchronise button.
        p.digita(f, "");
        ui::user::press(f, "SBSinconizaSEFAZ");
        EXPECT_TRUE(f.TimerSefaz->Enabled()) << "started again after the refusal";
    });
    ASSERT_EQ(k.c.erros.size(), 1u);
    // The message has to name the parameter without quoting its value, hence one search that must
    // succeed and one that must not.
    EXPECT_NE(k.c.erros[0].find("XML_SENHA"), std::string::npos) << k.c.erros[0];
    EXPECT_EQ(k.c.erros[0].find("abc"), std::string::npos) << k.c.erros[0];
    EXPECT_EQ(p.edoc.requestCount(), 0u);
}

TEST(InvoicesCabecalhoCamposChave, EachButtonDoesWhatItsHintSays) {
    CenarioCabecalho k;
    Sefaz p(k);
    p.ws.reply("POST", kCaminhoWs, respostaComNumero({{kChave, "AUTORIZADA"}}));
    p.edoc.reply("POST", kCaminhoEdoc, {200, "138|"});
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        p.digita(f);
        ASSERT_EQ(p.ws.requestCount(), 1u);
        // The helper presses both buttons and returns the counts taken in between. The service
        // goes from 1 to 2 on the query button, and the synchronisation adds one document request
        // plus a third query.
        const auto n = p.pressionaConsultaESincroniza(f);
        EXPECT_EQ(n.wsAposConsulta, 2u);
        EXPECT_EQ(n.edocAposConsulta, 0u);
        EXPECT_EQ(n.edocAposSincronia, 1u);
        EXPECT_EQ(p.ws.requestCount(), 3u) << "an answered synchronisation asks the service again";
        EXPECT_EQ(f.ErroChaveAcessoSefaz(), "N");
    });
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

TEST(InvoicesCabecalhoCamposChave, NothingIsAskedOutsideANewNfeOfACompanyThatChecks) {
    struct Caso {
        const char* nome;
        std::function<void(CenarioCabecalho&, TF_Nota_Entrada_Detalhe_Novo&)> prepara;
        const char* modelo;
    };
    const Caso casos[] = {
        {"imported", [](CenarioCabecalho&, TF_Nota_Entrada_Detalhe_Novo& f) { f.Registro().FieldByName("IMPORTADA").SetAsInteger(1); }, "55"},
        {"CT-e", [](CenarioCabecalho&, TF_Nota_Entrada_Detalhe_Novo&) {}, "57"},
        {"switch off", [](CenarioCabecalho& k, TF_Nota_Entrada_Detalhe_Novo&) {
             // The switch is turned off with the header already open, so the case also shows that
             // its value is read later than the opening.
             k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA_PARAMETROS SET CONSULTA_CHAVE_ACESSO_SEFAZ = 0");
         }, "55"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        CenarioCabecalho k;
        Sefaz p(k);
        k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
            // The preparation runs before the model and key are entered, because leaving the key
            // edit is the moment at which a query could start.
            c.prepara(k, f);
            auto& r = f.Registro();
            digita(f, "edtModelo", c.modelo);
            r.FieldByName("CHAVE_ACESSO_NFE").SetAsString(kChave);
            entra(f, "edtChaveAcesso");
            sai(f);
            EXPECT_FALSE(f.PnConsultaChaveAcesso->Visible());
            EXPECT_EQ(f.ErroChaveAcessoSefaz(), "N");
        });
        EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
        EXPECT_EQ(p.ws.requestCount() + p.edoc.requestCount(), 0u);
    }
}

TEST(InvoicesCabecalhoCamposChave, RefusedConnectionAndSoapFaultReachTheErrorDialogWithCursorAndTimerBack) {
    for (const bool falha : {false, true}) {
        SCOPED_TRACE(falha ? "fault" : "refused");
        CenarioCabecalho k;
        Sefaz p(k);
        if (falha) {
            // The fault arrives with HTTP status 500, and its faultstring still has to reach the
            // user, which is checked below.
            p.ws.reply("POST", kCaminhoWs,
                       {500,
                        "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                        "<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>Grupo inexistente"
                        "</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>",
                        "text/xml"});
        } else {
            // The service is asked first and finds nothing; then the document server refuses.
            p.ws.reply("POST", kCaminhoWs, respostaComNumero({}));
            int porta = 0;
            {
                // The server exists just long enough to be given a port. The inner block closes it
                // before the port is stored, so the later connection finds nobody listening.
                zvtest::LoopbackServer fechado;
                porta = fechado.port();
            }
            k.s().execute("UPDATE KORVA_NFE.PARAMETROS SET XML_PORTA = :P", {{"P", porta}});
        }
        k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
            p.digita(f);
            EXPECT_EQ(ui::application().ScreenCursor(), ui::Cursor::crDefault);
            EXPECT_TRUE(f.TimerSefaz->Enabled());
        });
        ASSERT_EQ(k.c.erros.size(), 1u);
        if (falha) {
            EXPECT_NE(k.c.erros[0].find("Grupo inexistente"), std::string::npos) << k.c.erros[0];
        }
        EXPECT_EQ(k.c.erros[0].find(kSenha), std::string::npos) << k.c.erros[0];
    }
}

TEST(InvoicesCabecalhoCamposChave, HttpsHostIsTakenAsGivenAndVerified) {
    CenarioCabecalho k;
    Sefaz p(k);
    zvtest::LoopbackServer seguro(zvtest::testCertificate());
    // Reply 656 ends the exchange without a second query, which keeps the expected count at a
    // single request.
    seguro.reply("POST", kCaminhoEdoc, {200, "656|"});
    p.ws.reply("POST", kCaminhoWs, respostaComNumero({}));
    // The host already carries its scheme. The header has to add the port and nothing else, which
    // the comparison of ServerURL with the server's own address confirms.
    k.s().execute("UPDATE KORVA_NFE.PARAMETROS SET XML_HOST = 'https://127.0.0.1', XML_PORTA = :P", {{"P", seguro.port()}});
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        // The certificate is a test one, so the client must be told which authority to accept.
        // This has to be set before digita, whose exit makes the connection.
        f.VerificadorChave->OpcoesHttp.caFile = zvtest::testCertificate().caFile;
        p.digita(f);
        EXPECT_EQ(f.ServerURL, seguro.url());
        EXPECT_EQ(f.LblResultadoSefaz->Caption(), "Consumo indevido, tente mais tarde.");
    });
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
    EXPECT_EQ(seguro.requestCount(), 1u);
}

TEST(InvoicesCabecalhoCamposChave, OwnNfeStatusOfTheInvoice) {
    CenarioCabecalho k;
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ID_NOTA_FISCAL = 9003 WHERE SEQUENCIAL_NOTA_ENTRADA = 3");
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        EXPECT_EQ(f.retornaSituacaoNfe(1), "D") << "no own NF-e";
        // The expected value is read from the fiscal note instead of being written here, so the
        // test does not depend on the status the base data gives note 9003.
        EXPECT_EQ(f.retornaSituacaoNfe(3), k.s().scalar("SELECT SITUACAO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9003").asString());
    });
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
}
