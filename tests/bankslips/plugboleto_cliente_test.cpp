// The slip-registration client against loopback registration and print-download hosts: the titles
// registered one request each, the replies written to the titles, the HTTP refusals, the slip PDFs
// fetched and stored, the failure state, and the batch print.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "PlugBoletoTeste.h"
#include "platform/net/HttpError.h"
#include "platform/net/Json.h"
#include "platform/sys/CodePage1252.h"
#include "platform/ui/Abort.h"

using bankslips::teste::CenarioPlugBoleto;
using bankslips::teste::kToken;

namespace {

const std::string kLote = "/api/v1/boletos/lote";
const std::string kBoletos = "/api/v1/boletos";
// Two hosts share this path. A POST to the registration host asks for a print run and returns a
// protocol; a GET to the download host with that protocol appended, such as /P1, returns the PDF.
const std::string kImpressao = "/api/v1/boletos/impressao/lote";
// The control bytes 1 and 2 and the bare line feeds make the later equality checks byte-exact: a
// text conversion on the way to the database or to disk would change them.
const std::string kPdf = "%PDF-1.4\n\x01\x02 boleto\n%%EOF";

zvtest::Reply Json(const std::string& body, int status = 200) { return {status, body, "application/json"}; }
// One success entry and an empty failure list, so the outcome of a registration is decided by the
// body alone while the status stays 200.
zvtest::Reply Sucesso(const std::string& id) {
    return Json(R"({"_dados":{"_sucesso":[{"idintegracao":")" + id + R"("}],"_falha":[]}})");
}

class PlugBoleto : public testing::Test {
protected:
    CenarioPlugBoleto c;

    // Keeps the order of the log and returns one string per entry. An entry may itself hold
    // several lines joined by \r\n, so the size of the result counts entries, not printed lines.
    std::vector<std::string> Linhas(ui::Color cor) const {
        std::vector<std::string> r;
        for (const auto& l : c.log.Lines())
            if (l.color == cor) r.push_back(l.text);
        return r;
    }
    // Queues a warning that is answered with OK. It has to be called before the operation that
    // shows the dialog, and several queued messages are listed in the order they should appear;
    // agente.done() then confirms that none is still waiting.
    void Aviso(const std::string& texto) { c.agente.expectMessage(ui::mtWarning, texto, {ui::mrOk}, ui::mrOk); }
    // Searches both the system log and the log shown for the titles, because the token must appear
    // in neither. It means something only after an operation that has written to them.
    void SemSegredo() {
        for (const auto& l : c.logSistema) EXPECT_EQ(l.find(kToken), std::string::npos) << l;
        for (const auto& l : c.log.Lines()) EXPECT_EQ(l.text.find(kToken), std::string::npos) << l.text;
    }
    // Reads the identifier back from the database. A NULL column becomes the text <null>, so a
    // title that was never registered can't be mistaken for one holding an empty identifier.
    std::string Id(double seq) {
        const db::Value v = c.s().scalar("SELECT ID_INTEGRACAO_PLUGBOLETO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :S",
                                         {{"S", db::Value(seq)}});
        return v.isNull() ? std::string("<null>") : v.asString();
    }
    // The stock answers of the two hosts for slips that are registered and print.
    void ServicoImprime(const std::string& protocolo = "P1") {
        // Echoes whatever follows the first '=', so one handler serves all identifiers and either
        // spelling of the parameter name. The value is echoed as it travelled: Ab/34 comes back as
        // Ab%2F34.
        c.registro.handle("GET", kBoletos, [](const zvtest::Request& r) {
            const std::string id = r.query.substr(r.query.find('=') + 1);
            return Json(R"({"_dados":[{"idintegracao":")" + id + R"(","situacao":"EMITIDO"}]})");
        });
        c.registro.reply("POST", kImpressao, Json(R"({"_dados":{"protocolo":")" + protocolo + R"("}})"));
        // Notes the simulated time when the download arrives, which shows that the wait came
        // before the request. A second download overwrites the first reading, so with two titles
        // the field holds the time of the last one.
        c.download.handle("GET", kImpressao + "/" + protocolo, [this](const zvtest::Request&) {
            esperaNoDownload = c.relogio.millis();
            return zvtest::Reply{200, kPdf, "application/pdf"};
        });
    }
    // Stays at -1 until a download handler runs, which can't be confused with a download made at
    // time zero.
    std::int64_t esperaNoDownload = -1;
};

TEST_F(PlugBoleto, RegistraCadaTituloEmUmPedido) {
    c.Titulo(100, "123", "JOSÉ ÇÃO \"X\" ŁÓDŹ");
    c.Titulo(101, "124");
    c.Titulo(102, "125");
    // The three replies are used up in order, one per request, so the failure belongs to title
    // 101. Placing it between two successes shows that a refused title doesn't stop the ones after
    // it.
    c.registro.script("POST", kLote,
                      {Sucesso("Xy12"),
                       Json(R"({"_dados":{"_sucesso":[],"_falha":[{"_erro":{"erros":{"SacadoCEP":"CEP inválido"}}}]}})"),
                       Sucesso("Ab34")});
    c.Inclui();

    const auto pedidos = c.registro.requests();
    ASSERT_EQ(pedidos.size(), 3u);
    for (const auto& p : pedidos) {
        EXPECT_EQ(p.method, "POST");
        EXPECT_EQ(p.path, kLote);
        EXPECT_EQ(p.header("cnpj-sh"), "11222333000181");
        EXPECT_EQ(p.header("token-sh"), kToken);
        EXPECT_EQ(p.header("cnpj-cedente"), "44555666000172");
        EXPECT_EQ(p.header("Content-Type"), "application/json");
        // The body is Windows-1252, where a letter such as É is the single byte C9. That isn't
        // valid UTF-8, so it must be decoded before the JSON parser sees it.
        const net::Json corpo = net::parseJson(sys::DecodeWindows1252(p.body));
        ASSERT_TRUE(corpo.is_array());
        // The path is the batch one and the body is an array, yet each request carries exactly one
        // slip. That is what lets a reply be tied to its title.
        EXPECT_EQ(corpo.size(), 1u);
    }
    // The payer's name travels as Windows-1252 JSON: quotes escaped, Ł and Ź as escapes.
    EXPECT_NE(pedidos[0].body.find("JOS\xC9 \xC7\xC3O \\\"X\\\" \\u0141\xD3" "D\\u0179"), std::string::npos);
    EXPECT_EQ(net::parseJson(sys::DecodeWindows1252(pedidos[0].body))[0]["SacadoNome"], "JOSÉ ÇÃO \"X\" ŁÓDŹ");
    EXPECT_EQ(net::parseJson(sys::DecodeWindows1252(pedidos[1].body))[0]["TituloNossoNumero"], "124");

    EXPECT_EQ(Id(100), "Xy12");
    EXPECT_EQ(c.Coluna("SELECT TIPO_REMESSA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 100").asString(), "R1");
    // The reply for this title had status 200 but an entry under _falha, so no identifier is
    // written and the column stays NULL.
    EXPECT_EQ(Id(101), "<null>");
    // The errors first, then the successes, each as one entry of the log.
    ASSERT_EQ(c.log.Lines().size(), 2u);
    EXPECT_EQ(c.log.Lines()[0].color, ui::clRed);
    // The text is the content of the erros object with its outer braces gone and the quotes kept,
    // after a fixed prefix.
    EXPECT_EQ(Linhas(ui::clRed), std::vector<std::string>{"Ocorreu um erro:\"SacadoCEP\":\"CEP inválido\""});
    // Titles 123 and 125 share one entry, joined by \r\n, although a failed title lay between
    // them. The messages are therefore gathered over the whole run and written at its end.
    EXPECT_EQ(Linhas(ui::clGreen), std::vector<std::string>{"Boleto com título nosso número 123 foi incluído.\r\n"
                                                            "Boleto com título nosso número 125 foi incluído."});
    for (const auto& l : c.log.Lines()) EXPECT_TRUE(l.bold);
    EXPECT_FALSE(c.logSistema.empty());  // the client logged its exchanges, token masked
    SemSegredo();
    EXPECT_TRUE(c.agente.done());
}

TEST_F(PlugBoleto, RespostaDiferenteDe200NaoGravaNemRegistra) {
    c.Titulo(100, "123");
    c.Registrado(100, "antigo");
    // The body is a valid success and only the status 201 differs. Nothing may be read from it:
    // the title keeps "antigo", and no line or dialog appears.
    c.registro.reply("POST", kLote, Json(R"({"_dados":{"_sucesso":[{"idintegracao":"Xy12"}]}})", 201));
    c.Inclui();
    EXPECT_EQ(Id(100), "antigo");
    EXPECT_TRUE(c.log.Lines().empty());
    EXPECT_TRUE(c.agente.done());
}

TEST_F(PlugBoleto, RecusasHttpDoRegistro) {
    // This text ends in a space, as the log entry does, while the warning below has none at its
    // end and starts with one. The comparisons are exact, so the two can't be built from one
    // constant.
    const std::string campos = "Verifique os campos Cedente Conta Número, Cedente Código Banco e/ou Cedente Convenio Número. Campos Obrigatórios. ";
    const std::string aviso400 = " Boleto 123 não Gerado, Verifique os campos Cedente Conta Número, Cedente Código Banco e/ou "
                                 "Cedente Convenio Número. Campos Obrigatórios.";
    c.Titulo(100, "123");

    // 400 with a log: two red lines and the warning.
    c.registro.reply("POST", kLote, Json(R"({"erro":"campos"})", 400));
    Aviso(aviso400);
    c.Inclui();
    // Both lines sit in a single entry, separated by \r\n, hence a vector of one string.
    EXPECT_EQ(Linhas(ui::clRed), (std::vector<std::string>{"Boleto com o título nosso número 123 não foi incluído. \r\n" + campos}));
    EXPECT_TRUE(c.agente.done());

    // 400 without a log: the reply body, then the warning.
    c.agente.expectMessage(ui::mtCustom, R"({"erro":"campos"})", {ui::mrOk}, ui::mrOk);
    Aviso(aviso400);
    c.Inclui(false);
    EXPECT_TRUE(c.agente.done());

    // 403 with a log: the red lines only; without one, the warning only.
    c.log.Clear();
    c.registro.reply("POST", kLote, Json("{}", 403));
    c.Inclui();
    EXPECT_EQ(Linhas(ui::clRed), (std::vector<std::string>{"Boleto com título nosso número 123 não foi incluído. \r\n"
                                                          "Número do Banco, Conta e/ou Dígito Verificador Inválidos. "}));
    Aviso(" Boleto 123 não Gerado, Número do Banco, Conta e/ou Dígito Verificador Inválidos. ");
    c.Inclui(false);
    EXPECT_TRUE(c.agente.done());

    // Any other refusal: nothing for that title.
    c.log.Clear();
    // A status of 500 is neither of the two refusals with a message of their own, so the run ends
    // normally with no entry, no dialog and no identifier.
    c.registro.reply("POST", kLote, Json("{}", 500));
    c.Inclui();
    EXPECT_TRUE(c.log.Lines().empty());
    EXPECT_EQ(Id(100), "<null>");
    EXPECT_TRUE(c.agente.done());
}

TEST_F(PlugBoleto, FalhaDeTransporteOuRespostaSemJSONParaAOperacao) {
    c.Titulo(100, "123");
    c.Titulo(101, "124");
    // The second reply has status 200, so it passes as accepted and fails only when its body is
    // parsed. That separates an unreadable body from an HTTP refusal, which doesn't throw.
    c.registro.script("POST", kLote, {Sucesso("Xy12"), {200, "<html>manutenção</html>"}});
    EXPECT_THROW(c.Inclui(), net::JsonError);
    // Identifiers are written title by title as the replies arrive, so the exception raised at
    // title 101 can't undo what title 100 already received.
    EXPECT_EQ(Id(100), "Xy12");  // the earlier title keeps its identifier
    EXPECT_EQ(Id(101), "<null>");

    std::string fechado;
    {
        // The server lives only long enough to be given an address. Once the block ends nothing
        // listens there, so the next connection is refused at once instead of waiting for a
        // timeout.
        zvtest::LoopbackServer s;
        fechado = s.url();
    }
    CenarioPlugBoleto::Ajusta(bankslips::registration::kUrlPlugBoleto, fechado);
    try {
        c.Inclui();
        FAIL() << "a refused connection must stop the operation";
    } catch (const net::ConnectError& e) {
        // The exception text may end up in front of a user, so it is held to the same rule as the
        // logs and must not contain the token.
        EXPECT_EQ(std::string(e.what()).find(kToken), std::string::npos);
    }
    SemSegredo();
}

TEST_F(PlugBoleto, BuscaEGuardaOPdfDeCadaBoleto) {
    c.Titulo(100, "123");
    c.Titulo(101, "124");
    c.Titulo(102, "125");
    c.Registrado(100, "Xy12");
    c.Registrado(101, "Ab/34");
    // Title 100 already has its slip; 102 has no identifier.
    c.s().execute("INSERT INTO KORVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO)"
                  " VALUES (900, 100, 'antigo.pdf')");
    ServicoImprime();
    c.Consulta();

    const auto pedidos = c.registro.requests();
    // Two requests, a GET and a POST, for each of the two titles with an identifier. Title 100
    // goes through the full exchange although its slip is already stored, and title 102 causes no
    // request.
    ASSERT_EQ(pedidos.size(), 4u);
    EXPECT_EQ(pedidos[0].method, "GET");
    EXPECT_EQ(pedidos[0].path, kBoletos);
    EXPECT_EQ(pedidos[0].query, "IdIntegracao=Xy12");
    EXPECT_EQ(pedidos[0].header("token-sh"), kToken);
    EXPECT_EQ(pedidos[1].method, "POST");
    EXPECT_EQ(pedidos[1].path, kImpressao);
    EXPECT_EQ(pedidos[1].body, R"({"TipoImpressao":0,"Boletos":["Xy12"]})");
    EXPECT_EQ(pedidos[2].query, "IdIntegracao=Ab%2F34");  // identifiers are percent-encoded
    EXPECT_EQ(c.download.requestCount(), 2u);
    EXPECT_EQ(c.download.requests()[0].path, kImpressao + "/P1");
    EXPECT_EQ(esperaNoDownload, 10000);  // two waits of 5000 ms, each before its download
    // The clock reads the same as at the last download, so no wait follows it.
    EXPECT_EQ(c.relogio.millis(), 10000);

    // 100 left untouched, 101 stored; nothing left in the temporary folder.
    EXPECT_EQ(c.Conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 100"), 1);
    const db::ResultSet r = c.s().query(
        "SELECT BOLETO_IMPRESSO, NOME_ARQUIVO, ORIGEM, VALOR_BOLETO FROM KORVA_FIN.TITULO_RECEBER_BOLETO"
        " WHERE SEQUENCIAL_TITULO_RECEBER = 101");
    ASSERT_EQ(r.rows.size(), 1u);
    // The PDF is compared as bytes from the stored blob, which covers the control characters that
    // a text column might not keep.
    const db::Blob& b = r.rows[0][0].asBlob();
    EXPECT_EQ(std::string(b.begin(), b.end()), kPdf);
    // The slash of Ab/34 becomes a dash in the file name, since a slash would be taken as a folder
    // separator. In the query the same character is percent-encoded instead.
    EXPECT_EQ(r.rows[0][1].asString(), "pb_14-12-2026_Ab-34.pdf");
    EXPECT_EQ(r.rows[0][2].asString(), "A");
    EXPECT_DOUBLE_EQ(r.rows[0][3].asDouble(), 1234.5);
    EXPECT_FALSE(std::filesystem::exists(sys::privateTempFolder() + "pb_14-12-2026_Ab-34.pdf"));
    EXPECT_TRUE(c.agente.done());
}

TEST_F(PlugBoleto, NomeDoArquivoComADataDoRelogio) {
    c.Titulo(100, "123");
    c.Registrado(100, "Xy12");
    ServicoImprime();
    c.Consulta("TITULOS_RECEBER");
    EXPECT_EQ(c.Coluna("SELECT NOME_ARQUIVO FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 100").asString(),
              "pb_14-12-2026_Xy12.pdf");
    // A single title means a single wait, so the download arrives at 5000 and not at the 10000
    // seen with two titles.
    EXPECT_EQ(esperaNoDownload, 5000);
}

TEST_F(PlugBoleto, BoletoEmFalhaParaComOsDialogos) {
    c.Titulo(100, "123");
    c.Titulo(101, "124");
    c.Registrado(100, "Xy12");
    c.Registrado(101, "Ab34");
    ServicoImprime();
    // Takes the place of the handler installed by ServicoImprime. Both titles now report FALHA
    // here, yet title 100 is still printed and stored: this state alone doesn't stop the run.
    c.registro.handle("GET", kBoletos, [](const zvtest::Request& r) {
        const std::string id = r.query.substr(r.query.find('=') + 1);
        return Json(R"({"_dados":[{"idintegracao":")" + id + R"(","situacao":"FALHA","motivo":"CEP do pagador inválido"}]})");
    });
    // Only the print request for Ab34 is refused, through _status in a reply whose HTTP status is
    // 200. This is the answer that leads to the two dialogs and the abort.
    c.registro.handle("POST", kImpressao, [](const zvtest::Request& r) {
        if (r.body.find("Ab34") != std::string::npos) return Json(R"({"_status":"FALHA","_dados":{}})");
        return Json(R"({"_dados":{"protocolo":"P1"}})");
    });
    Aviso("Atenção! Boleto em situação de Falha, por favor, verifique os dados do título.");
    c.agente.expectMessage(ui::mtError, "CEP do pagador inválido", {ui::mrOk}, ui::mrOk);
    EXPECT_THROW(c.Consulta(), ui::EAbort);
    EXPECT_TRUE(c.agente.done());
    const auto pedidos = c.registro.requests();
    // GET and POST for title 100, GET and POST for title 101, then one more GET that fetches the
    // reason shown in the error dialog. That last query begins with a small i, unlike the first
    // ones.
    ASSERT_EQ(pedidos.size(), 5u);
    EXPECT_EQ(pedidos[4].query, "idIntegracao=Ab34");
    // The slip of title 100 was stored before the abort and stays stored.
    EXPECT_EQ(c.Conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 100"), 1);
    EXPECT_EQ(c.Conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 101"), 0);
}

TEST_F(PlugBoleto, ImprimeOLoteDeTodosOsBoletos) {
    c.Titulo(100, "123");
    c.Titulo(101, "124");
    c.Titulo(102, "125");
    c.Registrado(100, "Xy12");
    c.Registrado(101, "Ab34");
    // Ab34 is listed as FALHA and still appears in the print request below, so the batch doesn't
    // filter by state. Title 102 has no identifier and is left out of both requests.
    c.registro.reply("GET", kBoletos,
                     Json(R"({"_dados":[{"idintegracao":"Xy12","situacao":"EMITIDO"},{"idintegracao":"Ab34","situacao":"FALHA"}]})"));
    c.registro.reply("POST", kImpressao, Json(R"({"_dados":{"protocolo":"L9"}})"));
    c.download.handle("GET", kImpressao + "/L9", [this](const zvtest::Request&) {
        esperaNoDownload = c.relogio.millis();
        return zvtest::Reply{200, kPdf, "application/pdf"};
    });
    // An older, longer file already sits at the output path. If it were overwritten without being
    // cut to the new length, its tail would remain after the PDF and the comparison would fail.
    const std::string arquivo = c.pastaSaida + "ZARVENTOPlugBoleto.pdf";
    { std::ofstream(arquivo) << "um PDF mais antigo e mais comprido que o novo, que precisa sumir por inteiro"; }
    c.Imprime();

    const auto pedidos = c.registro.requests();
    ASSERT_EQ(pedidos.size(), 2u);
    // The batch asks for all slips in one query, with a plain comma between the identifiers, and
    // needs a single wait of 6000 ms before its only download.
    EXPECT_EQ(pedidos[0].query, "IdIntegracao=Xy12,Ab34");
    EXPECT_EQ(pedidos[1].body, R"({"TipoImpressao":0,"Boletos":["Xy12","Ab34"]})");
    EXPECT_EQ(esperaNoDownload, 6000);
    std::ifstream in(arquivo, std::ios::binary);
    std::stringstream lido;
    lido << in.rdbuf();
    EXPECT_EQ(lido.str(), kPdf);
    const auto& shell = sys::shellRecorder().requests();
    ASSERT_EQ(shell.size(), 1u);
    EXPECT_EQ(shell[0].verb, "print");
    EXPECT_EQ(shell[0].file, arquivo);
    EXPECT_TRUE(c.log.Lines().empty());
    SemSegredo();
}

TEST_F(PlugBoleto, LoteSemBoletosListadosSegueELoteRecusadoPara) {
    c.Titulo(100, "123");
    c.Registrado(100, "Xy12");
    c.registro.reply("GET", kBoletos, Json(R"({"_dados":[]})"));
    c.registro.reply("POST", kImpressao, Json(R"({"_dados":{"protocolo":"L9"}})"));
    c.download.reply("GET", kImpressao + "/L9", {200, kPdf, "application/pdf"});
    c.Imprime();
    EXPECT_EQ(c.log.Lines().size(), 1u);
    EXPECT_EQ(Linhas(ui::clRed), std::vector<std::string>{"Não foi possível solicitar os Boletos"});
    // The empty listing causes a red line but no stop: the print request goes out with an empty
    // list, and the PDF that comes back is still sent to the printer.
    EXPECT_EQ(c.registro.requests()[1].body, R"({"TipoImpressao":0,"Boletos":[]})");
    EXPECT_EQ(sys::shellRecorder().requests().size(), 1u);

    // A refused request: the warning and a silent abort, nothing printed.
    sys::shellRecorder().clear();
    c.registro.reply("GET", kBoletos, Json("{}", 404));
    Aviso("Ocorreu algum Erro ao Solicitar o Processo de Geração de Boletos. ");
    EXPECT_THROW(c.Imprime(), ui::EAbort);
    EXPECT_TRUE(c.agente.done());
    // Another refusal ends quietly.
    c.registro.reply("GET", kBoletos, Json("{}", 500));
    // With 500 the call must return normally. An EAbort here would leave the test as a failure, in
    // contrast to the 404 just above, which warns and aborts.
    c.Imprime();
    EXPECT_TRUE(sys::shellRecorder().requests().empty());
    EXPECT_TRUE(c.agente.done());
}

}  // namespace
