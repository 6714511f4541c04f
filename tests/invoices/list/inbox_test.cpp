// The inbox: XML fields read in SQL, one species per selection, ignore and undo, the download loop.
#include <gtest/gtest.h>

#include "platform/ui/Actions.h"
#include "tests/invoices/CenarioNotaEntrada.h"
#include "platform/ui/Actions.h"
#include "tests/support/LoopbackServer.h"

using namespace invoices_teste;
using ui::mrOk;
using ui::mrYes;

namespace {
// The tab is changed through the ui::user layer, the same one the tests below use for clicks and
// typing, so the inbox is reached as a person reaches it.
invoices::TF_Nota_Entrada_Novo* abreInbox(Cenario& c) {
    auto* f = c.abre();
    ui::user::tab(*f, "tsImportacaoXML");
    return f;
}
// Turns a species into a grid row: valores counts from 0, rows from 1, hence i + 1. n skips that
// many earlier matches: with NFE, CTE, NFE, linha(f, "NFE", 1) passes index 0 while n drops to 0,
// then returns 3. The result 0 means no such row, so callers that need one must check it.
int linha(invoices::TF_Nota_Entrada_Novo* f, const std::string& especie, int n = 0) {
    const auto v = valores(*f->grd_ImportacaoXml, "ESPECIE");
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i] == especie && n-- == 0) return int(i) + 1;
    return 0;
}
}  // namespace

TEST(InvoicesInbox, GridReadsTheStoredXml) {
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = abreInbox(c);
    auto& g = *f->grd_ImportacaoXml;
    // Errors gathered while the form opened are reported first, so a failed query shows its own
    // message next to the wrong row count.
    for (auto& e : c.erros) ADD_FAILURE() << e;
    EXPECT_EQ(g.RowCount(), 6);
    const int cte = linha(f, "CTE");
    // Fatal on purpose: linha gives 0 when there is no CT-e, and the cell reads below need a real
    // row.
    ASSERT_GT(cte, 0);
    EXPECT_EQ(g.CellText(cte, coluna(g, "CNPJ")), "34567890000130");
    EXPECT_EQ(g.CellText(cte, coluna(g, "NOMEEMITENTE")), "TRANSPORTES RAPIDO SUL S/A");
    EXPECT_EQ(g.CellText(cte, coluna(g, "VALORTOTAL")), "5.882,40");
    for (const std::string& v : valores(g, "VALORTOTAL")) EXPECT_NE(v.find(','), std::string::npos) << v;
    // A document the authority did not authorise is drawn struck out in black; the others are not.
    ui::user::pick(*f, "grd_ImportacaoXml", 1);
    // The row is picked before painting, so the styles read back belong to a grid whose current
    // row is 1. The loop starts at row 2 to leave that row out, and row r pairs with situacoes[r -
    // 1].
    g.Paint();
    const auto situacoes = valores(g, "SITUACAO");
    int canceladas = 0;
    for (int r = 2; r <= g.RowCount(); ++r) {
        const ui::CellDraw& cell = g.CellStyle(r, coluna(g, "CHAVE"));
        const bool autorizada = situacoes[std::size_t(r - 1)] == "AUTORIZADA";
        canceladas += !autorizada;
        EXPECT_EQ(cell.Font.strikeOut, !autorizada) << r;
        if (!autorizada) {
            EXPECT_EQ(cell.Font.color, ui::clBlack);
        }
    }
    // Without at least one document that is not authorised, the loop would never have expected a
    // struck-out cell and would prove half the rule.
    EXPECT_GT(canceladas, 0);
}

TEST(InvoicesInbox, OneSpeciesIgnoreAndUndo) {
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = abreInbox(c);
    auto& g = *f->grd_ImportacaoXml;
    auto marca = [&](int row) { ui::user::check(*f, "grd_ImportacaoXml", row, "check"); };
    marca(linha(f, "NFE"));
    marca(linha(f, "CTE"));
    // The CT-e mark is refused and the NF-e marked first stays, so the count is 1 and not 2 or 0.
    EXPECT_EQ(f->QuantidadeSelecionados(), 1);
    ASSERT_FALSE(f->redtResultado->Lines().empty());
    EXPECT_EQ(f->redtResultado->Lines().back().text, "Não é permitido selecionar NF-e e CTe simultaneamente!");
    EXPECT_EQ(f->redtResultado->Lines().back().color, ui::clRed);
    // Ignore the current row only.
    ui::user::pick(*f, "grd_ImportacaoXml", 1);
    // Read before the row is ignored: the document then leaves the grid and the current record is
    // another one. The undo is checked against this id at the end.
    const double id = f->Q_ImportaXML.FieldByName("ID_MDECONSULTARETORNO").AsFloat();
    // The answer is scripted before the press, because the question comes up while the press is
    // still running.
    c.agente.expectMessage(ui::mtConfirmation, "Deseja realmente marcar esse documento como \"Importação de XML ignorada\"?",
                           {mrYes, ui::mrNo}, mrYes);
    ui::user::press(*f, "btnIgnorarImportacao");
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIS.MDE_CONSULTARETORNO WHERE IGNORAR_IMPORTACAO = 1").asInt(), 1);
    EXPECT_EQ(g.RowCount(), 5);
    // The box switches the grid from the five pending documents to the single ignored one, and the
    // two buttons change places with it.
    ui::user::press(*f, "cbExibiDocumentosImportacaoXmllgnorada");
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_FALSE(f->btnIgnorarImportacao->Visible());
    EXPECT_TRUE(f->btnDesfazerIgnorarImportacao->Visible());
    c.agente.expectMessage(ui::mtConfirmation, "Deseja realmente desmarcar esse documento como \"Importação de XML ignorada\"?",
                           {mrYes, ui::mrNo}, mrYes);
    ui::user::press(*f, "btnDesfazerIgnorarImportacao");
    // NVL accepts both ways of undoing, a 0 or a NULL. Looking the row up by id ties the check to
    // the very document that was ignored.
    EXPECT_EQ(c.s().scalar("SELECT NVL(IGNORAR_IMPORTACAO, 0) FROM KORVA_FIS.MDE_CONSULTARETORNO WHERE ID_MDECONSULTARETORNO = :I",
                           {{"I", id}}).asInt(),
              0);
    EXPECT_TRUE(c.agente.done());
}

TEST(InvoicesInbox, DownloadLoopLogsEachDocument) {
    // Declared before the scenario, so it is destroyed after it and keeps listening for as long as
    // the form exists.
    zvtest::LoopbackServer server;
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = abreInbox(c);
    // The host and port change with the form already open, so the test also relies on the download
    // reading them when it runs.
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET XML_HOST = '127.0.0.1', XML_PORTA = :P", {{"P", server.port()}});
    auto& q = f->Q_ImportaXML;
    std::vector<std::string> autorizadas;
    std::string cancelada;
    // Both arms of the conditional are strings to assign to: emplace_back adds an empty one and
    // returns it, otherwise cancelada is chosen. Just the chosen arm runs, so a cancelled row adds
    // nothing to autorizadas.
    for (q.First(); !q.Eof(); q.Next())
        if (q.FieldByName("ESPECIE").AsString() == "NFE" && q.FieldByName("XML").AsString() == "Não")
            (q.FieldByName("SITUACAO").AsString() == "AUTORIZADA" ? autorizadas.emplace_back() : cancelada) =
                q.FieldByName("CHAVE").AsString();
    // Two authorised, one cancelled: the cancelled one is never asked for.
    ASSERT_EQ(autorizadas.size(), 2u);
    ASSERT_FALSE(cancelada.empty());
    marca(f, {autorizadas[0], autorizadas[1], cancelada});
    const std::string baixada = autorizadas[0];
    // The key is looked for in path and query together, so the answer does not depend on which
    // parameter carries it. One key gets an XML, any other request a 404, which leaves one
    // authorised document missing for the second run.
    server.handle("GET", "/ManagerAPIWeb/mde/xml", [&](const zvtest::Request& r) {
        if ((r.path + "?" + r.query).find(baixada) != std::string::npos) return zvtest::Reply{200, "<nfeProc/>"};
        return zvtest::Reply{404, ""};
    });
    // The download's button is shown disabled: "Gerar Nota Entrada" runs it for each marked authorised row
    // whose XML is not here yet, and each run logs anew.
    EXPECT_FALSE(f->b_download->Enabled());
    ui::user::press(*f, "b_importa_nota");
    std::vector<std::pair<std::string, ui::Color>> linhas;
    for (const auto& l : f->redtResultado->Lines()) linhas.emplace_back(l.text, l.color);
    const auto pedidos = [&](const std::string& chave) {
        std::size_t n = 0;
        for (const auto& r : server.requests()) n += (r.path + "?" + r.query).find(chave) != std::string::npos;
        return n;
    };
    ASSERT_FALSE(server.requests().empty());
    EXPECT_EQ(server.requests()[0].header("cnpj"), "11222333000181");
    // The first run asks both authorised keys; the second only the one still missing.
    EXPECT_EQ(pedidos(baixada), 1u);
    EXPECT_EQ(pedidos(autorizadas[1]), 2u);
    EXPECT_EQ(pedidos(cancelada), 0u);
    // 1 + 2 + 0 requests: the total rules out a call for some other document that the counts by
    // key would not notice.
    EXPECT_EQ(server.requestCount(), 3u);
    ASSERT_GE(linhas.size(), 3u);
    // Counted from the end, since the lines before may vary. The size check above keeps size() - 3
    // from wrapping round, as it is unsigned.
    EXPECT_EQ(linhas[linhas.size() - 3], std::make_pair(std::string("XML não disponível ou com mais 6 meses de emissão."), ui::clRed));
    EXPECT_EQ(linhas.back().first.rfind("Não foi gerado Entrada para a Chave de acesso: ", 0), 0u) << linhas.back().first;
    bool sucesso = false;
    for (auto& l : linhas) sucesso = sucesso || (l.first == "XML exportado com sucesso!" && l.second == ui::clGreen);
    EXPECT_TRUE(sucesso);
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIS.MDE_XMLNFE WHERE CHAVE = :K", {{"K", baixada}}).asInt(), 1);
    for (auto& e : c.erros) ADD_FAILURE() << e;
}

namespace {

// Every NF-e row whose XML is not here yet is marked: the CT-e and the rows with their XML are left.
void marcaNfeSemXml(invoices::TF_Nota_Entrada_Novo* f) {
    // Everything is marked first, then a click on the CT-e and on the rows with XML takes their
    // marks off again.
    ui::user::press(*f, "b_SelecionarTodos");
    const auto especies = valores(*f->grd_ImportacaoXml, "ESPECIE"), xml = valores(*f->grd_ImportacaoXml, "XML");
    for (std::size_t i = 0; i < especies.size(); ++i)
        if (especies[i] == "CTE" || xml[i] == "Sim") ui::user::check(*f, "grd_ImportacaoXml", int(i) + 1, "check");
}

}  // namespace

TEST(InvoicesInbox, RefusedConnectionIsLoggedAsAnError) {
    int porta = 0;
    {
        // The server lives just long enough to be given a port. Once the block ends nothing
        // listens there, so the download meets a refused connection instead of an HTTP answer.
        zvtest::LoopbackServer fechado;
        porta = fechado.port();
    }
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = abreInbox(c);
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET XML_HOST = '127.0.0.1', XML_PORTA = :P", {{"P", porta}});
    marcaNfeSemXml(f);
    // The download runs from "Gerar Nota Entrada" (its own button is shown disabled); the last run's lines
    // stand, then the generation's two for the row.
    ui::user::press(*f, "b_importa_nota");
    const auto& l = f->redtResultado->Lines();
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[l.size() - 3].text, "XML não disponível ou com mais 6 meses de emissão.");
    EXPECT_EQ(l[l.size() - 3].color, ui::clRed);
    EXPECT_EQ(l.back().text.rfind("Não foi gerado Entrada para a Chave de acesso: ", 0), 0u) << l.back().text;
    for (const auto& x : l) EXPECT_NE(x.text, "XML exportado com sucesso!");
}

TEST(InvoicesInbox, MissingParametersStopTheDownload) {
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = abreInbox(c);
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET XML_HOST = NULL");
    marcaNfeSemXml(f);
    // The first row's download stops the generation: its error reaches the application.
    ui::user::press(*f, "b_importa_nota");
    // Two authorised rows are marked, so a generation that went on after the first failure would
    // have left more than one error here.
    ASSERT_EQ(c.erros.size(), 1u);
    // rfind with position 0 tests for a prefix: the application's message may carry more text
    // after it, while the log line below must match whole.
    EXPECT_EQ(c.erros[0].rfind("Atenção! Host não configurado", 0), 0u) << c.erros[0];
    EXPECT_EQ(f->redtResultado->Lines()[0].text, "Atenção! Host não configurado!");
}
