// CF-e SAT against the scripted point-of-sale server: the send with its query and print, the state
// written once, the query's and the cancellation's replies, the prints, the credentials' Cookie line,
// and the manager running the real SAT class.
#include <gtest/gtest.h>

#include <filesystem>

#include "edoc/pos/ApoioEnvioPDV.h"
#include "platform/sys/TempFolder.h"
#include "tests/edoc/sat_Cenario.h"

using namespace edoctest;
using edoc::TTipoConexao;
using edoc::sat::TSAT;

namespace {

const char* const kEnvia = "/ManagerAPIWeb/nfce/envia";
const char* const kConsulta = "/ManagerAPIWeb/nfce/consultaoffline";
const char* const kCancela = "/ManagerAPIWeb/nfce/cancela";
const char* const kImprime = "/ManagerAPIWeb/nfce/imprime";
// The send puts this before its errors, including those raised by the query it makes; a query
// called directly raises its message without it.
const char* const kPrefixoEnvio = "Ocorreu um erro ao enviar o CF-e ao SAT. Segue abaixo o erro retornado.\r\n";

// The SAT class as the manager drives it: one object per coupon, the send handed the manager's own
// parameter row of the point of sale (7: the server prints on "P1").
struct SatServidor : CenarioSAT {
    // Scripts a send, query and print that all succeed, so a test replaces only the reply it is
    // about.
    void SetUp() override {
        CenarioSAT::SetUp();
        conecta(7);
        sat.reply("POST", kEnvia, envio("06000"));
        sat.reply("GET", kConsulta, consulta("06000"));
        sat.reply("GET", kImprime, "Impresso");
    }
    // The caller passes in cfe because the generated lines are left in its NFCe list, where a test
    // can compare them with the request and the stored text. The SAT object lives only for this
    // call.
    edoc::TRetornoManager envia(edoc::TNFCe& cfe) {
        TSAT s(20, TTipoConexao::tcDBE);
        cfe.id_NFCe = 20;
        return s.enviarCFESat(0, cfe, f->Q_Parametros_NFCe_DBE, nullptr);
    }
    // NULL and empty text both come back as "", so a check for empty text cannot tell them apart.
    std::string texto(const char* coluna) {
        const db::Value v = cupom(coluna, 20);
        return v.isNull() ? "" : v.asString();
    }
    double data(const char* coluna) { return cupom(coluna, 20).asDouble(); }
};

// Reads day/month/year, so 05/03/2024 here matches 2024-03-05 in the server's reply. Text that
// does not parse fails the test at this point.
double serial(const char* texto) {
    double d = 0;
    EXPECT_TRUE(edoc::pos::apoio::lerDataHora(texto, d)) << texto;
    return d;
}

// The steps build on each other's stored state: authorised, queried again unchanged, put back in
// processing, cancelled, given an unknown status, and finally authorised with no earlier date.
TEST_F(SatServidor, TheSendQueriesPrintsAndStoresTheStateOnce) {
    edoc::TNFCe cfe;
    const edoc::TRetornoManager r = envia(cfe);
    EXPECT_EQ(r.situacao, "A");
    EXPECT_EQ(r.codigoRetorno, "100");
    EXPECT_EQ(r.descricaoRetorno, "Autorizado o uso da CFe pelo SAT.");
    EXPECT_EQ(r.chaveAcesso, kChaveCFe);
    EXPECT_EQ(r.numero_documento, "321");

    // The whole text as the value of one field named by its first line; nothing in it adds a field.
    const std::vector<RequisicaoDoc> envios = pedidosSat("POST", kEnvia);
    ASSERT_EQ(envios.size(), 1u);
    ASSERT_FALSE(cfe.NFCe.empty());
    std::string textoTX2;
    for (const std::string& l : cfe.NFCe) textoTX2 += l + "\r\n";
    // The first generated line is Formato=tx2. Cutting its first eight characters leaves a value
    // starting with tx2, and the form encoding supplies the field name again. The database column
    // keeps the full text, prefix included.
    EXPECT_EQ(envios[0].formularioDecodificado, (Campos{{"Formato", textoTX2.substr(std::string("Formato=").size())}}));
    EXPECT_EQ(envios[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(texto("TXT2"), textoTX2);

    // Then the query by the integration id and the print on the server's printer.
    const std::vector<RequisicaoDoc> consultas = pedidosSat("GET", kConsulta);
    ASSERT_EQ(consultas.size(), 1u);
    // The coupon's own id, 20, serves as the integration id; it is the same number the text
    // carries in its IdIntegracao line.
    EXPECT_EQ(consultas[0].query, "consulta=sat&filtro=idintegracao=20");
    EXPECT_EQ(consultas[0].header("Content-Type"), "text/html");
    const std::vector<RequisicaoDoc> impressoes = pedidosSat("GET", kImprime);
    ASSERT_EQ(impressoes.size(), 1u);
    EXPECT_EQ(impressoes[0].query, "ChaveNota=" + kChaveCFe + "&Url=0&ModoImpressao=impressora&Impressora=P1&quantidade=1");

    // Every request: the credentials' Cookie line and the headers the server expects; the password
    // reaches no log line.
    for (const RequisicaoDoc& q : sat.requests()) {
        EXPECT_EQ(q.header("Cookie"), "ManagerAPIWeb=cnpj=12345678000190&grupo=LOJAS&usuario=caixa&senha=s3nhaSat;");
        EXPECT_EQ(q.header("Accept"), "*/*");
        EXPECT_EQ(q.header("Content-Encoding"), "UFT-8");
        EXPECT_EQ(q.header("Content-Language"), "pt-br");
    }
    // Without this check, an empty log would let the password loop pass without testing anything.
    ASSERT_FALSE(logSat.empty());
    for (const std::string& l : logSat) EXPECT_EQ(l.find("s3nhaSat"), std::string::npos) << l;

    EXPECT_EQ(texto("SITUACAO"), "A");
    EXPECT_EQ(texto("CHAVE_ACESSO"), kChaveCFe);
    EXPECT_EQ(texto("NUMERO_DOCUMENTO"), "321");
    EXPECT_EQ(texto("SERIE_NFE"), "900001");
    EXPECT_DOUBLE_EQ(data("DATA_AUTORIZACAO"), serial("05/03/2024 14:30:15"));

    // The same state again writes nothing; back in processing, the authorisation date stays.
    s().execute("UPDATE KORVA_PDV.CUPOM SET SERIE_NFE = 'X' WHERE ID_CUPOM = 20");
    // A later date and time, so that a wrong overwrite of the first authorisation would show up.
    sat.reply("GET", kConsulta, consulta("06000", "20240306", "09:00:00"));
    // One object serves the rest of the test: each query asks the server again and compares with
    // the coupon's current state, not with what was loaded at the start.
    TSAT outro(20, TTipoConexao::tcDBE);
    EXPECT_EQ(outro.ConsultarCFeSAT().situacao, "A");
    EXPECT_EQ(texto("SERIE_NFE"), "X");
    // Back in P, the next 06000 counts as a change: the series X is rewritten to 900001, but the
    // date already stored is kept.
    s().execute("UPDATE KORVA_PDV.CUPOM SET SITUACAO = 'P' WHERE ID_CUPOM = 20");
    outro.ConsultarCFeSAT();
    EXPECT_EQ(texto("SITUACAO"), "A");
    EXPECT_EQ(texto("SERIE_NFE"), "900001");
    EXPECT_DOUBLE_EQ(data("DATA_AUTORIZACAO"), serial("05/03/2024 14:30:15"));

    // A cancelled coupon keeps its authorisation date; another status leaves the coupon alone.
    sat.reply("GET", kConsulta, consulta("07000"));
    const edoc::TRetornoManager c = outro.ConsultarCFeSAT();
    EXPECT_EQ(c.situacao, "C");
    EXPECT_EQ(c.codigoRetorno, "101");
    EXPECT_EQ(c.descricaoRetorno, "Cancelamento Homologado pelo SAT.");
    EXPECT_EQ(texto("SITUACAO"), "C");
    EXPECT_DOUBLE_EQ(data("DATA_AUTORIZACAO"), serial("05/03/2024 14:30:15"));
    sat.reply("GET", kConsulta, consulta("06098"));
    // Status 06098 is neither authorised nor cancelled: the result stays blank, the raw code is
    // readable through Stat(), and the coupon remains C.
    const edoc::TRetornoManager x = outro.ConsultarCFeSAT();
    EXPECT_EQ(x.situacao, "");
    EXPECT_EQ(x.codigoRetorno, "");
    EXPECT_EQ(outro.Stat(), "06098");
    EXPECT_EQ(texto("SITUACAO"), "C");
    // A coupon never authorised takes the date the SAT gives.
    s().execute("UPDATE KORVA_PDV.CUPOM SET SITUACAO = 'P', DATA_AUTORIZACAO = NULL WHERE ID_CUPOM = 20");
    // With the old date set to NULL, the date of this reply is now stored, here given without
    // dashes.
    sat.reply("GET", kConsulta, consulta("06000", "20240306", "09:00:00"));
    outro.ConsultarCFeSAT();
    EXPECT_DOUBLE_EQ(data("DATA_AUTORIZACAO"), serial("06/03/2024 09:00:00"));
}

TEST_F(SatServidor, ASendTheSatRefusesRaisesWithTheTextStoredAndTheStateUnchanged) {
    // The cases are a refused status, an empty reply, a server exception and a wrong delimiter.
    // The exception's text arrives with a leading blank. In the last one the fields are split by
    // semicolons while the parameters say "|", so the error speaks of the delimiter and not of the
    // status.
    const struct {
        std::string resposta;
        std::string mensagem;
    } casos[] = {
        {envio("06001"), std::string(kPrefixoEnvio) + "Problema ao Enviar CFe ao SAT: " + envio("06001")},
        {"", std::string(kPrefixoEnvio) + "Problema ao Enviar CFe ao SAT: O retorno não foi preenchido pelo SAT"},
        {FakeDocServer::excecao("EspdManSATException", "SAT sem papel"), std::string(kPrefixoEnvio) + " SAT sem papel"},
        {"135;CFe;06000",
         std::string(kPrefixoEnvio) +
             "O Delimitador de arquivo, para documentos do tipo CFE, configurado no sitema está diferente do "
             "Delimitador configurado no VavorEvev, por favor verifique."},
    };
    for (const auto& caso : casos) {
        // Cleared on each round, so a filled TXT2 afterwards proves that this send stored its text
        // before failing.
        s().execute("UPDATE KORVA_PDV.CUPOM SET TXT2 = NULL WHERE ID_CUPOM = 20");
        sat.clearRequests();
        sat.reply("POST", kEnvia, caso.resposta);
        edoc::TNFCe cfe;
        try {
            envia(cfe);
            ADD_FAILURE() << caso.resposta;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), caso.mensagem);
        }
        EXPECT_FALSE(texto("TXT2").empty()) << caso.resposta;
        EXPECT_EQ(texto("SITUACAO"), "P");
        // A failed send stops there: no query follows, and the coupon stays in processing.
        EXPECT_TRUE(pedidosSat("GET", kConsulta).empty());
    }
    // A coupon the SAT does not find after the send loses the not-found class under the send's prefix.
    sat.reply("POST", kEnvia, envio("06000"));
    // The send itself is accepted here; the failure comes from the query that follows it.
    sat.reply("GET", kConsulta, "Nenhum registro foi encontrado");
    edoc::TNFCe cfe;
    try {
        envia(cfe);
        FAIL();
    } catch (const edoc::pos::TRegistroNaoEncontrado&) {
        FAIL() << "the class is lost";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), std::string(kPrefixoEnvio) + "O Cupom Consultado não foi encontrado no SAT.");
    }
}

TEST_F(SatServidor, TheQueryRaisesNotFoundByClassAndChecksItsReply) {
    TSAT s(20, TTipoConexao::tcDBE);
    // Mixed case with words around it: the phrase must be found anywhere in the reply, whatever
    // its case.
    sat.reply("GET", kConsulta, "Erro: NENHUM registro FOI encontrado para o filtro");
    try {
        s.ConsultarCFeSAT();
        FAIL();
    } catch (const edoc::pos::TRegistroNaoEncontrado& e) {
        // Called directly, the query keeps the exception's class, which lets a caller tell an
        // unknown coupon from other failures.
        EXPECT_STREQ(e.what(), "O Cupom Consultado não foi encontrado no SAT.");
    }
    sat.reply("GET", kConsulta, "");
    try {
        s.ConsultarCFeSAT();
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Problema ao Consultar CFe no SAT: O retorno não foi preenchido pelo SAT");
    }
    sat.reply("GET", kConsulta, FakeDocServer::excecao("EspdX", "SAT desligado"));
    try {
        s.ConsultarCFeSAT();
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), " SAT desligado");
    }
    EXPECT_EQ(texto("SITUACAO"), "P");
}

TEST_F(SatServidor, TheCancellationSendsTheKeyAloneAndWritesNothing) {
    TSAT s(20, TTipoConexao::tcDBE);
    // In this reply the status is the second field. Everything after it is the description, so the
    // later "|" stays inside "Cupom cancelado|ok".
    sat.reply("POST", kCancela, "P9|07000|Cupom cancelado|ok");
    // The "&senha=1" tail would become a second form field if the key were posted without
    // encoding; the request must show one field with the whole value.
    const std::string chave = kChaveCFe + "&senha=1";
    edoc::TRetornoManager r = s.CancelarCFESAT(chave, "Cancelamento da CFe.");
    EXPECT_EQ(r.situacao, "C");
    EXPECT_EQ(r.descricaoRetorno, "Cupom cancelado|ok");
    EXPECT_EQ(s.protocolo(), "P9");
    const std::vector<RequisicaoDoc> pedidos = pedidosSat("POST", kCancela);
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].formularioDecodificado, (Campos{{"chavenota", chave}}));

    sat.reply("POST", kCancela, "P9|07001|Prazo de cancelamento esgotado");
    r = s.CancelarCFESAT(kChaveCFe, "Cancelamento da CFe.");
    // A refusal by status is returned, not thrown, with an empty situation and the code inside the
    // description; an exception reply from the server does throw.
    EXPECT_EQ(r.situacao, "");
    EXPECT_EQ(r.descricaoRetorno, "\r\n Problema ao Cancelar CFe pelo SAT. \r\n07001: Prazo de cancelamento esgotado");
    sat.reply("POST", kCancela, FakeDocServer::excecao("EspdX", "Cupom inexistente"));
    EXPECT_THROW(s.CancelarCFESAT(kChaveCFe, ""), std::exception);
    // Still P even after the accepted cancellation above: it is a query answering 07000 that
    // stores C.
    EXPECT_EQ(texto("SITUACAO"), "P");
}

TEST_F(SatServidor, ThePrintsGoToTheServersPrinterOrThroughAPrivatePdf) {
    // Mode E without a printer name: no printer part.
    s().execute("UPDATE KORVA_PDV.PDV SET NFCE_IMPRESSORA = NULL WHERE SEQUENCIAL_PDV = 7");
    {
        // Created after the UPDATE and confined to this block, so the second half of the test
        // works with an object made under the other print mode.
        TSAT s(20, TTipoConexao::tcDBE);
        EXPECT_EQ(s.ImprimirCFE(kChaveCFe), "Impresso");
    }
    EXPECT_EQ(pedidosSat("GET", kImprime).back().query,
              "ChaveNota=" + kChaveCFe + "&Url=0&ModoImpressao=impressora&quantidade=1");

    // Any other mode: the PDF at the address of the reply, printed from a private file then removed.
    s().execute("UPDATE KORVA_PDV.PDV SET FORMA_IMPRESSAO = 'L' WHERE SEQUENCIAL_PDV = 7");
    TSAT s(20, TTipoConexao::tcDBE);
    const std::string endereco = sat.pdf("cfe", "%PDF-1.4 cupom");
    // The method returns the reply as received, line end included, yet the download must still
    // work, so the address has to be trimmed before use.
    sat.reply("GET", kImprime, endereco + "\r\n");
    shell.clear();
    EXPECT_EQ(s.ImprimirCFE(kChaveCFe), endereco + "\r\n");
    EXPECT_EQ(pedidosSat("GET", kImprime).back().query, "ChaveNota=" + kChaveCFe + "&Url=1&ModoImpressao=PDF");
    ASSERT_EQ(shell.requests().size(), 1u);
    const sys::ShellRequest& pedido = shell.requests()[0];
    EXPECT_EQ(pedido.verb, "print");
    EXPECT_EQ(pedido.show, sys::ShowWindow::Hidden);
    // Finding the folder at position 0 means the path starts with it, so the file lies in the
    // process's own temporary folder.
    EXPECT_EQ(pedido.file.rfind(sys::processTempFolder(), 0), 0u) << pedido.file;
    EXPECT_EQ(std::filesystem::path(pedido.file).filename(), kChaveCFe + ".pdf");
    // The file is already gone when the method returns, so the print request must have been handed
    // over before the removal.
    EXPECT_FALSE(std::filesystem::exists(pedido.file));

    // Another scheme, or a body that is no PDF, is refused and nothing reaches the printer.
    for (const std::string& resposta : {std::string("file:///etc/passwd"), sat.pdf("pagina", "<html>erro</html>")}) {
        sat.reply("GET", kImprime, resposta);
        shell.clear();
        EXPECT_THROW(s.ImprimirCFE(kChaveCFe), std::exception) << resposta;
        EXPECT_TRUE(shell.requests().empty());
    }
}

TEST_F(SatServidor, ACredentialThatWouldBreakTheCookieIsRefusedByName) {
    // Created while the credentials are still valid: the refusal comes at the query, which shows
    // that the environment is read then and not only at construction.
    TSAT s(20, TTipoConexao::tcDBE);
    for (const auto& [variavel, nome] : std::vector<std::pair<const char*, const char*>>{
             {"ZARVENTO_SAT_SENHA", "sat_senha"}, {"ZARVENTO_SAT_GRUPO", "sat_grupo"}}) {
        setenv(variavel, "a&b;c", 1);
        try {
            s.ConsultarCFeSAT();
            FAIL();
        } catch (const std::exception& e) {
            const std::string m = e.what();
            EXPECT_EQ(m, std::string("Atenção! A configuração ") + nome +
                             " do SAT contém caractere não permitido (quebra de linha, \";\" ou \"&\")!");
            // The message names the setting but must not repeat its value, since that may be the
            // password.
            EXPECT_EQ(m.find("a&b;c"), std::string::npos);
        }
        // Restored before the next round, so each round has only one bad credential and the name
        // in the message is certain.
        setenv(variavel, "ok", 1);
    }
    // A line break in the value would end the Cookie line and start another header, so the
    // cancellation must refuse it as well.
    setenv("ZARVENTO_SAT_USUARIO", "caixa\r\nX-Evil: 1", 1);
    EXPECT_THROW(s.CancelarCFESAT(kChaveCFe, ""), std::exception);
    // The server has received nothing during the whole test, so each refusal came before a request
    // went out.
    EXPECT_EQ(sat.requestCount(), 0u);
}

TEST_F(SatServidor, TheManagerRunsTheRealSatClass) {
    // Goes through the manager's public call, without handing over a SAT object or parameter row
    // as envia does.
    const edoc::TRetornoManager r = f->EnviarCFeSAT(20, &fita, edoc::TFormaEmissao{}, edoc::TTipoEnvioNFCe::TeCFE);
    EXPECT_EQ(r.situacao, "A");
    EXPECT_EQ(texto("SITUACAO"), "A");
    EXPECT_EQ(edoc::pos::ReplaceCaracteres("Conceição"), "Conceicao");

    // The resend of a coupon the SAT does not know sends it again.
    s().execute("UPDATE KORVA_PDV.CUPOM SET SITUACAO = 'P' WHERE ID_CUPOM = 20");
    // The replies are used in turn: the resend's first query finds nothing, which leads to a new
    // send, and the query after that send gets the authorised reply.
    sat.script("GET", kConsulta, {"Nenhum registro foi encontrado", consulta("06000")});
    // Removes the requests of the first send, so the count of one below belongs to the resend
    // alone.
    sat.clearRequests();
    EXPECT_TRUE(f->ReenviarCFe(20, &fita, edoc::TFormaEmissao{}, "CAIXA1", edoc::TTipoEnvioNFCe::TeCFE));
    EXPECT_EQ(pedidosSat("POST", kEnvia).size(), 1u);
    EXPECT_EQ(edoc::sat::F_SAT, nullptr);
}

}  // namespace
