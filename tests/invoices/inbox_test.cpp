// The inbox: XML fields read in SQL, one species per selection, ignore and undo, the download loop.
#include <gtest/gtest.h>

#include "platform/ui/Actions.h"
#include "CenarioNotaEntrada.h"
#include "platform/ui/Actions.h"
#include "tests/support/LoopbackServer.h"

using namespace invoices_teste;
using ui::mrOk;
using ui::mrYes;

namespace {
// Common start of these tests: opens the form through the scenario and brings the XML import tab
// forward before a grid row or button is used.
invoices::TF_Nota_Entrada_Novo* abreInbox(Cenario& c) {
    auto* f = c.abre();
    ui::user::tab(*f, "tsImportacaoXML");
    return f;
}
// Gives the 1-based grid row of the n-th document of a species, with n counted from 0, or 0 when
// there is none. The countdown runs on matching rows only, because && stops at the first false
// operand: for NFE, CTE, NFE and n = 1, row 1 lowers n to 0 and row 3 is returned.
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
    // Errors the scenario gathered while opening are reported first, so a failed query shows its
    // own message beside the cell mismatches it causes.
    for (auto& e : c.erros) ADD_FAILURE() << e;
    EXPECT_EQ(g.RowCount(), 6);
    const int cte = linha(f, "CTE");
    // 0 means no such row, and the cell reads below need a real one.
    ASSERT_GT(cte, 0);
    EXPECT_EQ(g.CellText(cte, coluna(g, "CNPJ")), "34567890000130");
    EXPECT_EQ(g.CellText(cte, coluna(g, "NOMEEMITENTE")), "TRANSPORTES RAPIDO SUL S/A");
    EXPECT_EQ(g.CellText(cte, coluna(g, "VALORTOTAL")), "5.882,40");
    // An empty total would fail here too, since it has no comma.
    for (const std::string& v : valores(g, "VALORTOTAL")) EXPECT_NE(v.find(','), std::string::npos) << v;
    // A document the authority did not authorise is drawn struck out in black; the others are not.
    ui::user::pick(*f, "grd_ImportacaoXml", 1);
    g.Paint();
    const auto situacoes = valores(g, "SITUACAO");
    int canceladas = 0;
    // Row 1 was picked as the current row and is left out of the style check. Grid rows count from
    // 1 and the vector from 0, hence r - 1.
    for (int r = 2; r <= g.RowCount(); ++r) {
        const ui::CellDraw& cell = g.CellStyle(r, coluna(g, "CHAVE"));
        const bool autorizada = situacoes[std::size_t(r - 1)] == "AUTORIZADA";
        canceladas += !autorizada;
        EXPECT_EQ(cell.Font.strikeOut, !autorizada) << r;
        if (!autorizada) {
            EXPECT_EQ(cell.Font.color, ui::clBlack);
        }
    }
    // Without at least one unauthorised row the loop would pass without ever testing the
    // struck-out style.
    EXPECT_GT(canceladas, 0);
}

// Ticks two species to provoke the refusal, then takes one document through ignore and undo,
// following it by its key because it moves between the two lists.
TEST(InvoicesInbox, OneSpeciesIgnoreAndUndo) {
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = abreInbox(c);
    auto& g = *f->grd_ImportacaoXml;
    auto marca = [&](int row) { ui::user::check(*f, "grd_ImportacaoXml", row, "check"); };
    marca(linha(f, "NFE"));
    marca(linha(f, "CTE"));
    // The second tick is refused: the count stays at 1 and the reason is the last line of the log.
    EXPECT_EQ(f->QuantidadeSelecionados(), 1);
    ASSERT_FALSE(f->redtResultado->Lines().empty());
    EXPECT_EQ(f->redtResultado->Lines().back().text, "Não é permitido selecionar NF-e e CTe simultaneamente!");
    EXPECT_EQ(f->redtResultado->Lines().back().color, ui::clRed);
    // Ignore the current row only.
    ui::user::pick(*f, "grd_ImportacaoXml", 1);
    // The key is kept now because the row leaves this list once ignored, and the last query needs
    // it.
    const double id = f->Q_ImportaXML.FieldByName("ID_MDECONSULTARETORNO").AsFloat();
    c.agente.expectMessage(ui::mtConfirmation, "Deseja realmente marcar esse documento como \"Importação de XML ignorada\"?",
                           {mrYes, ui::mrNo}, mrYes);
    ui::user::press(*f, "btnIgnorarImportacao");
    // The count covers the whole table, so it also shows that no other document was flagged.
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIS.MDE_CONSULTARETORNO WHERE IGNORAR_IMPORTACAO = 1").asInt(), 1);
    EXPECT_EQ(g.RowCount(), 5);
    // The box switches the grid to the ignored documents, so 5 rows become 1 and the undo button
    // takes the place of the ignore button.
    ui::user::press(*f, "cbExibiDocumentosImportacaoXmllgnorada");
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_FALSE(f->btnIgnorarImportacao->Visible());
    EXPECT_TRUE(f->btnDesfazerIgnorarImportacao->Visible());
    c.agente.expectMessage(ui::mtConfirmation, "Deseja realmente desmarcar esse documento como \"Importação de XML ignorada\"?",
                           {mrYes, ui::mrNo}, mrYes);
    ui::user::press(*f, "btnDesfazerIgnorarImportacao");
    // NVL lets the undo pass whether it writes 0 or clears the column.
    EXPECT_EQ(c.s().scalar("SELECT NVL(IGNORAR_IMPORTACAO, 0) FROM KORVA_FIS.MDE_CONSULTARETORNO WHERE ID_MDECONSULTARETORNO = :I",
                           {{"I", id}}).asInt(),
              0);
    EXPECT_TRUE(c.agente.done());
}

// Runs the loop against a local server that has the XML of one document only, so a single run
// shows both a success and a failure.
TEST(InvoicesInbox, DownloadLoopLogsEachDocument) {
    zvtest::LoopbackServer server;
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = abreInbox(c);
    // The form is already open at this point, so the test relies on the download reading host and
    // port when it runs.
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET XML_HOST = '127.0.0.1', XML_PORTA = :P", {{"P", server.port()}});
    auto& q = f->Q_ImportaXML;
    std::vector<std::string> chaves;
    // Ticks are written through the dataset, each row with its own Edit and Post, rather than by
    // clicking in the grid.
    for (q.First(); !q.Eof(); q.Next())
        if (q.FieldByName("ESPECIE").AsString() == "NFE" && q.FieldByName("XML").AsString() == "Não") {
            chaves.push_back(q.FieldByName("CHAVE").AsString());
            q.Edit();
            q.FieldByName("check").SetAsInteger(1);
            q.Post();
        }
    ASSERT_EQ(chaves.size(), 3u);  // two authorised, one cancelled: the cancelled one is never asked for
    q.First();
    // Finds the first authorised NF-e still without XML and puts its key in front, so chaves[0] is
    // the one the server answers. That key is then in the list twice, but only the first entry is
    // read from here on.
    ASSERT_TRUE(q.Locate("SITUACAO;ESPECIE;XML", {data::Variant("AUTORIZADA"), data::Variant("NFE"), data::Variant("Não")}));
    chaves.insert(chaves.begin(), q.FieldByName("CHAVE").AsString());
    // The key is searched for in path and query together, so the test does not depend on where the
    // request carries it. Any other key gets a 404.
    server.handle("GET", "/ManagerAPIWeb/mde/xml", [&](const zvtest::Request& r) {
        if ((r.path + "?" + r.query).find(chaves[0]) != std::string::npos) return zvtest::Reply{200, "<nfeProc/>"};
        return zvtest::Reply{404, ""};
    });
    EXPECT_FALSE(f->b_download->Enabled());  // shown disabled; the import runs it without a sender
    f->b_downloadClick(nullptr);
    std::vector<std::pair<std::string, ui::Color>> linhas;
    for (const auto& l : f->redtResultado->Lines()) linhas.emplace_back(l.text, l.color);
    // Three rows are ticked but two requests arrive, as the cancelled one is skipped.
    EXPECT_EQ(server.requestCount(), 2u);
    EXPECT_EQ(server.requests()[0].header("cnpj"), "11222333000181");
    // The answered document comes first in dataset order, so the 404 of the other one closes the
    // log and the success has to be looked for among the earlier lines.
    EXPECT_EQ(linhas.back(), std::make_pair(std::string("XML não disponível ou com mais 6 meses de emissão."), ui::clRed));
    bool sucesso = false;
    for (auto& l : linhas) sucesso = sucesso || (l.first == "XML exportado com sucesso!" && l.second == ui::clGreen);
    EXPECT_TRUE(sucesso);
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIS.MDE_XMLNFE WHERE CHAVE = :K", {{"K", chaves[0]}}).asInt(), 1);
}

TEST(InvoicesInbox, RefusedConnectionIsLoggedAsAnError) {
    int porta = 0;
    {
        // The server lives only in this inner block: its port is known to have been usable, and
        // nothing listens there once the block ends.
        zvtest::LoopbackServer fechado;
        porta = fechado.port();
    }
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = abreInbox(c);
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET XML_HOST = '127.0.0.1', XML_PORTA = :P", {{"P", porta}});
    ui::user::press(*f, "b_SelecionarTodos");
    // Untick the CT-e and the rows whose XML is already here.
    const auto especies = valores(*f->grd_ImportacaoXml, "ESPECIE"), xml = valores(*f->grd_ImportacaoXml, "XML");
    // Both columns were copied before the first click, so index i still stands for grid row i + 1.
    // The same check action that ticks an empty box clears a ticked one.
    for (std::size_t i = 0; i < especies.size(); ++i)
        if (especies[i] == "CTE" || xml[i] == "Sim") ui::user::check(*f, "grd_ImportacaoXml", int(i) + 1, "check");
    f->b_downloadClick(nullptr);  // disabled on the screen: the import runs it without a sender
    const auto& l = f->redtResultado->Lines();
    ASSERT_FALSE(l.empty());
    // A refused connection ends in the same red line as a 404 does in the download loop test.
    EXPECT_EQ(l.back().text, "XML não disponível ou com mais 6 meses de emissão.");
    EXPECT_EQ(l.back().color, ui::clRed);
    for (const auto& x : l) EXPECT_NE(x.text, "XML exportado com sucesso!");
}

TEST(InvoicesInbox, MissingParametersStopTheDownload) {
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = abreInbox(c);
    // The host alone is cleared, which is enough to stop the run.
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET XML_HOST = NULL");
    ui::user::press(*f, "b_SelecionarTodos");
    EXPECT_THROW(f->b_downloadClick(nullptr), std::runtime_error);  // as the import runs it: no button to press
    // The message is the first line of the log and is written before the exception leaves the
    // handler, so it can still be read here.
    EXPECT_EQ(f->redtResultado->Lines()[0].text, "Atenção! Host não configurado!");
}
