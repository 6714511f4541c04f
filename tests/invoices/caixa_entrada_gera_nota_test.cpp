// Generating invoices from the inbox: the selection limits, the download and manifest skips, the
// version reader, the duplicate and supplier refusals and the hand-over to the mapping screen.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/Actions.h"
#include "CenarioNotaEntrada.h"
#include "database/demo/DemoData.h"
#include "caixa_entrada_tela_falsa.h"
#include "invoices/RecusaGeracao.h"
#include "invoices/VersaoXml.h"
#include "platform/ui/Application.h"
#include "tests/support/LoopbackServer.h"

using namespace invoices_teste;

namespace {

// Opens the invoice form and switches to the inbox tab, so that the rows and the selection buttons
// the tests use are at hand.
invoices::TF_Nota_Entrada_Novo* abreInbox(Cenario& c) {
    auto* f = c.abre();
    ui::user::tab(*f, "tsImportacaoXML");
    return f;
}

// The key of the first inbox row of that species, situation and XML state.
std::string chaveDa(invoices::TF_Nota_Entrada_Novo* f, const std::string& especie, const std::string& xml,
                    const std::string& situacao = "AUTORIZADA") {
    // The walk moves the query's own cursor and leaves it on the matching row, so a caller may
    // read other fields of that row straight afterwards. With no match the cursor ends past the
    // last row and the result is empty.
    auto& q = f->Q_ImportaXML;
    for (q.First(); !q.Eof(); q.Next())
        if (q.FieldByName("ESPECIE").AsString() == especie && q.FieldByName("XML").AsString() == xml &&
            q.FieldByName("SITUACAO").AsString() == situacao)
            return q.FieldByName("CHAVE").AsString();
    return "";
}

// The button as the user presses it: a silent abort ends the handler without a word.
void gera(invoices::TF_Nota_Entrada_Novo* f) { ui::user::press(*f, "b_importa_nota"); }

// The lines are copied with their colour. A later run clears the control, but a copy taken before
// it stays as it was.
std::vector<std::pair<std::string, ui::Color>> log(invoices::TF_Nota_Entrada_Novo* f) {
    std::vector<std::pair<std::string, ui::Color>> v;
    for (const auto& l : f->redtResultado->Lines()) v.emplace_back(l.text, l.color);
    return v;
}

// Looks at the keys the grid shows, not at the table, so it answers whether the user still sees
// the document. An empty grid gives false.
bool naCaixa(invoices::TF_Nota_Entrada_Novo* f, const std::string& chave) {
    return !valores(*f->grd_ImportacaoXml, "CHAVE").empty() &&
           std::ranges::count(valores(*f->grd_ImportacaoXml, "CHAVE"), chave) > 0;
}

// Counts in the database and is independent of what the form has loaded: 1 means the run made the
// invoice, 0 that it did not.
long long notasCom(Cenario& c, const std::string& chave) {
    return c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :K", {{"K", chave}}).asInt();
}

// Gives an inbox row a stored XML (replacing any it had).
void guardaXml(Cenario& c, const std::string& chave, const std::string& texto) {
    // The old text is deleted first, so one stored XML remains for the key. The flags of the inbox
    // row are set as well, but a form that is already open keeps its loaded rows until it searches
    // again.
    c.s().execute("DELETE FROM KORVA_FIS.MDE_XMLNFE WHERE CHAVE = :K", {{"K", chave}});
    // The next id is the highest plus one, and NVL makes it 1 when the table is empty.
    const long long id = c.s().scalar("SELECT NVL(MAX(ID_MDE_XMLNFE), 0) + 1 FROM KORVA_FIS.MDE_XMLNFE").asInt();
    database::Fixture(c.s()).row("KORVA_FIS.MDE_XMLNFE", {{"ID_MDE_XMLNFE", id}, {"CHAVE", chave}, {"ARQUIVO_XML", texto}});
    c.s().execute("UPDATE KORVA_FIS.MDE_CONSULTARETORNO SET XML_DOWNLOAD = 'S', XML_EXPORTADO = 'S' WHERE CHAVE = :K",
                  {{"K", chave}});
}

void ultimoEvento(Cenario& c, const std::string& chave, const std::string& evento) {
    // Taking the highest id plus one puts this event after those already recorded for the key,
    // whatever the demo data holds.
    const long long id = c.s().scalar("SELECT NVL(MAX(ID_HISTORICO_MANIFESTO), 0) + 1 FROM KORVA_NFE.HISTORICO_MANIFESTO").asInt();
    database::Fixture(c.s()).row("KORVA_NFE.HISTORICO_MANIFESTO",
                                 {{"ID_HISTORICO_MANIFESTO", id}, {"CHAVE_ACESSO", chave}, {"EVENTO", evento}});
}

std::string cnpjDaLinha(invoices::TF_Nota_Entrada_Novo* f, const std::string& chave) {
    auto& q = f->Q_ImportaXML;
    // Like the key search above, this moves the query's cursor and leaves it on the row it finds.
    for (q.First(); !q.Eof(); q.Next())
        if (q.FieldByName("CHAVE").AsString() == chave) return q.FieldByName("CNPJ").AsString();
    return "";
}

// Builds the smallest NF-e these tests need: version 4.00 on both elements, the key behind the
// prefix "NFe" in the Id, and the issuer's CNPJ, by which the supplier is looked up.
std::string nfe400(const std::string& chave, const std::string& cnpj) {
    return "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe Id=\"NFe" + chave +
           "\" versao=\"4.00\"><emit><CNPJ>" + cnpj + "</CNPJ></emit></infNFe></NFe></nfeProc>";
}

}  // namespace

TEST(CaixaEntradaGeraNota, SelectionMustHoldOneToTenAuthorisedDocuments) {
    // The fake screens are declared before the scenario. Locals are destroyed in reverse order, so
    // the fakes outlive the form that may still call them.
    TelasFalsas telas;
    Cenario c{ModoCabecalho::DoModulo};
    // Six more authorised NF-e of the day: eleven in all.
    const db::Value dia = c.s().scalar("SELECT MAX(DHEMI) FROM KORVA_FIS.MDE_CONSULTARETORNO");
    // The added keys differ in three digits: 31 fixed digits, the numbers 100 to 105 and 10 more
    // digits make the 44 of an access key. With the five authorised documents already there, they
    // bring the count to eleven, one above the limit.
    for (int i = 0; i < 6; ++i)
        database::Fixture(c.s()).row("KORVA_FIS.MDE_CONSULTARETORNO",
                                     {{"ID_MDECONSULTARETORNO", 2700 + i},
                                      {"CODIGO_EMPRESA", database::kDemoCompany},
                                      {"CHAVE", "3524011234567800019555001000099" + std::to_string(100 + i) + "1000000010"},
                                      {"SITUACAO_NFE", "AUTORIZADA"},
                                      {"TIPO_CONSULTA", "NFE"},
                                      {"DHEMI", dia},
                                      {"XML_DOWNLOAD", "S"},
                                      {"IGNORAR_IMPORTACAO", 0}});
    auto* f = abreInbox(c);
    gera(f);
    // The last line of the log is compared, since the refusal is the final thing the run writes.
    EXPECT_EQ(log(f).back(), std::make_pair(std::string("Nenhuma nota foi selecionada para gerar a entrada!"), ui::clRed));
    ui::user::press(*f, "b_SelecionarTodos");
    ASSERT_EQ(f->QuantidadeAutorizados(), 11);
    gera(f);
    EXPECT_EQ(log(f).back(), std::make_pair(std::string("Não é permitido selecionar mais que 10 notas simultaneamente!"), ui::clRed));
    // No screen was made in either run, so both limits are tested before a document is touched.
    EXPECT_EQ(telas.r.criadas, 0);
    EXPECT_EQ(f->QuantidadeAutorizados(), 11) << "nothing ran: the inbox was not searched again";
    for (auto& e : c.erros) ADD_FAILURE() << e;
}

TEST(CaixaEntradaGeraNota, AMissingXmlIsDownloadedAndGeneratedOnTheNextRun) {
    // The server is declared first so that it is still listening while the form and its session
    // are taken down.
    zvtest::LoopbackServer server;
    TelasFalsas telas;
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = abreInbox(c);
    // The address is changed after the form has opened, so the test also relies on the download
    // reading it when it runs. The port comes from the server, which knows its own number.
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET XML_HOST = '127.0.0.1', XML_PORTA = :P", {{"P", server.port()}});
    const std::string chave = chaveDa(f, "NFE", "Não");
    ASSERT_FALSE(chave.empty());
    // The reply carries the CNPJ of this very row. With another issuer the second run could stop
    // at the supplier test.
    const std::string cnpj = cnpjDaLinha(f, chave);
    // The XML is served only when the request names the wanted key, in the path or in the query. A
    // request for a wrong key gets 404 and leaves the row without XML.
    server.handle("GET", "/ManagerAPIWeb/mde/xml", [&](const zvtest::Request& r) {
        if ((r.path + "?" + r.query).find(chave) != std::string::npos) return zvtest::Reply{200, nfe400(chave, cnpj)};
        return zvtest::Reply{404, ""};
    });
    marca(f, {chave});
    // A transaction is opened on purpose, to show that the run closes it before doing its own
    // work.
    c.s().startTransaction();
    gera(f);
    EXPECT_FALSE(c.s().inTransaction()) << "the list's open transaction is committed first";
    // The download clears the log before its own lines (the blue notice before it goes with them).
    const auto l = log(f);
    ASSERT_GE(l.size(), 3u);
    // The success line may stand at any position, so it is searched for, while the two red lines
    // must be the last ones. The run that downloads still reports the XML as not found and
    // generates nothing.
    EXPECT_NE(std::ranges::find(l, std::make_pair(std::string("XML exportado com sucesso!"), ui::clGreen)), l.end());
    EXPECT_EQ(l[l.size() - 2], std::make_pair("XML não encontrado! Chave de acesso: " + chave, ui::clRed));
    EXPECT_EQ(l.back(), std::make_pair("Não foi gerado Entrada para a Chave de acesso: " + chave, ui::clRed));
    // One request for one document: the run does not ask a second time after the download.
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(telas.r.criadas, 0);

    // The download left the XML: the second run hands it to the screen, and the invoice leaves the inbox.
    marca(f, {chave});
    gera(f);
    // The order matters: the screen first reads the document and is shown after that. The fields
    // recorded below are those it was given on the way.
    EXPECT_EQ(telas.r.passos, (std::vector<std::string>{"ExecutaWS NFE", "mostra"}));
    EXPECT_EQ(telas.r.chave, chave);
    EXPECT_EQ(telas.r.especie, "NFE");
    EXPECT_EQ(telas.r.empresa, double(database::kDemoCompany));
    EXPECT_EQ(telas.r.uf, "SP");
    EXPECT_GT(telas.r.fornecedor, 0);
    EXPECT_EQ(telas.r.vivas, 0) << "released";
    // The invoice is in the table and the document has left the grid. The two are checked apart,
    // because the grid changes just when the inbox is searched again.
    EXPECT_EQ(notasCom(c, chave), 1);
    EXPECT_FALSE(naCaixa(f, chave));
    for (auto& e : c.erros) ADD_FAILURE() << e;
}

TEST(CaixaEntradaGeraNota, RefusalManifestEventsSkipTheRowAndAwarenessDoesNot) {
    struct Caso {
        const char* evento;
        bool gera;
    };
    // Upper-case "DO" blocks and lower-case "do" does not, so the event is compared with its case.
    // Each value gets a new scenario, and no event or invoice carries over to the next.
    for (const Caso k : {Caso{"3", false}, Caso{"DO", false}, Caso{"4", false}, Caso{"X", false}, Caso{"2", true},
                         Caso{"do", true}}) {
        SCOPED_TRACE(k.evento);
        TelasFalsas telas;
        Cenario c{ModoCabecalho::DoModulo};
        auto* f = abreInbox(c);
        const std::string chave = chaveDa(f, "NFE", "Sim");
        ASSERT_FALSE(chave.empty());
        // The event is written after the inbox was loaded. The search that follows brings it into
        // the rows, and the row is marked after the search because a search clears the marks.
        ultimoEvento(c, chave, k.evento);
        ui::user::press(*f, "btnLocaliza");
        marca(f, {chave});
        gera(f);
        EXPECT_EQ(notasCom(c, chave), k.gera ? 1 : 0);
        if (!k.gera) {
            const auto l = log(f);
            // A skipped row leaves two lines, the reason and then the notice that nothing was
            // generated. The size is checked before the lines are read by index.
            ASSERT_EQ(l.size(), 2u);
            EXPECT_EQ(l[0].first.rfind("Não é permitido gerar entrada quando o evento do Manifesto é ", 0), 0u);
            EXPECT_EQ(l[0].first,
                      "Não é permitido gerar entrada quando o evento do Manifesto é \"Desconhecimento da Operação\", "
                      "\"Operação não realizada\" ou \"Desacordo(CTe)\"! Chave de acesso: " + chave);
            EXPECT_EQ(l[1], std::make_pair("Não foi gerado Entrada para a Chave de acesso: " + chave, ui::clRed));
            // The row is skipped before a screen is made for it.
            EXPECT_EQ(telas.r.criadas, 0);
        }
    }
}

TEST(CaixaEntradaGeraNota, VersionsAreReadOneWayForBothScreens) {
    // One document object serves all the cases, so each read must replace what the one before
    // left. The bare element without a version shows it: it gives an empty text although earlier
    // cases gave 4.00.
    xml::bind::BoundDocument d;
    struct Caso {
        std::string texto, especie, versao;
    };
    // When the two elements disagree, the inner one wins: 3.10 outside and 4.00 inside reads as
    // 4.00, and 4.00 outside with 2.00 inside reads as 2.00.
    const Caso casos[] = {
        {fixtureXml("nfe400_goods.xml"), "NFE", "4.00"},
        {fixtureXml("nfe310_goods.xml"), "NFE", "3.10"},
        {"<nfeProc versao=\"3.10\"><NFe><infNFe versao=\"4.00\"/></NFe></nfeProc>", "NFE", "4.00"},
        {"<nfeProc versao=\"4.00\"><NFe><infNFe versao=\"2.00\"/></NFe></nfeProc>", "NFE", "2.00"},
        {"<nfeProc/>", "NFE", ""},
        {fixtureXml("cte300_normal.xml"), "CTE", "3.00"},
        {fixtureXml("cte400_normal.xml"), "CTE", "4.00"},
        {fixtureXml("cte200_normal.xml"), "CTE", "2.00"},
    };
    for (const Caso& k : casos) EXPECT_EQ(invoices::VersaoXml(d, k.texto, k.especie), k.versao) << k.texto.substr(0, 80);
    EXPECT_THROW(invoices::VersaoXml(d, fixtureXml("nfe400_goods.xml"), "CTE"), std::exception) << "not a CT-e process";

    // The CT-e hand-over takes 3.00 and 4.00 and refuses 2.00 in the log.
    TelasFalsas telas;
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = abreInbox(c);
    f->CarregaXmlCTe(fixtureXml("cte300_normal.xml"), "CTE");
    f->CarregaXmlCTe(fixtureXml("cte400_normal.xml"), "CTE");
    // Each hand-over reads its document but does not show the screen, so there is no "mostra"
    // here. Showing belongs to the full run.
    EXPECT_EQ(telas.r.passos, (std::vector<std::string>{"ExecutaWS CTE", "ExecutaWS CTE"}));
    EXPECT_EQ(telas.r.vivas, 1) << "the second replaced the first";
    // The version is tested before a screen is made, which is why the count at the end is still 2.
    // Called directly, the refusal reaches the test as an exception, and its log line carries no
    // key.
    EXPECT_THROW(f->CarregaXmlCTe(fixtureXml("cte200_normal.xml"), "CTE"), invoices::RecusaGeracao);
    EXPECT_EQ(log(f).back(),
              std::make_pair(std::string("Versão de XML não suportada! Apenas permitida versão 4.00 do layout da NFe!"), ui::clRed));
    EXPECT_EQ(telas.r.criadas, 2);
}

TEST(CaixaEntradaGeraNota, AnNfe310StopsTheRunAndLeavesTheLaterRows) {
    TelasFalsas telas;
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = abreInbox(c);
    const std::string primeira = chaveDa(f, "NFE", "Sim");
    // This row has no XML of its own. It is given a valid 4.00 document below, so it could have
    // been generated if the run had reached it.
    const std::string segunda = chaveDa(f, "NFE", "Não");
    ASSERT_FALSE(primeira.empty());
    guardaXml(c, primeira, fixtureXml("nfe310_goods.xml"));
    guardaXml(c, segunda, nfe400(segunda, cnpjDaLinha(f, segunda)));
    // Both texts were written behind the form's back, so the inbox is searched again before the
    // rows are marked.
    ui::user::press(*f, "btnLocaliza");
    // Grid order is the newest first: the 3.10 document comes before the other.
    const auto chaves = valores(*f->grd_ImportacaoXml, "CHAVE");
    ASSERT_LT(std::ranges::find(chaves, primeira), std::ranges::find(chaves, segunda));
    marca(f, {primeira, segunda});
    gera(f);
    const auto l = log(f);
    // There is one line and no "not generated" notice after it. An unsupported version ends the
    // whole run, where a blocked manifest event just skips its row.
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].first,
              "Versão de XML não suportada! Apenas permitida versão 4.00 do layout da NFe! Chave de Acesso: " + primeira);
    EXPECT_EQ(telas.r.criadas, 0);
    EXPECT_EQ(notasCom(c, segunda), 0);
    // Both marks are still there. A run that reaches its end searches the inbox again and would
    // have cleared them.
    EXPECT_EQ(f->QuantidadeSelecionados(), 2) << "no final search";
}

TEST(CaixaEntradaGeraNota, DuplicateKeySupplierAndMissingScreenAreRefusedInTheLog) {
    TelasFalsas telas;
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = abreInbox(c);
    const std::string chave = chaveDa(f, "NFE", "Sim");
    ASSERT_FALSE(chave.empty());
    // This reads the row on which the key search has just left the cursor, so it has to follow
    // that call directly.
    const std::string numero = f->Q_ImportaXML.FieldByName("NNF").AsString();
    // Already an invoice of the company (written after the inbox was searched).
    database::Fixture(c.s()).row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", 2790},
                                                            {"CODIGO_EMPRESA", database::kDemoCompany},
                                                            {"NOTA_ENTRADA", 4321},
                                                            {"SITUACAO", "A"},
                                                            {"DATA_ENTRADA", db::Value::dateTime(46000)},
                                                            {"CHAVE_ACESSO_NFE", chave}});
    // The inbox is not searched again here. A new search could take the document off the list now
    // that an invoice holds its key, and there would be nothing left to mark.
    marca(f, {chave});
    gera(f);
    auto l = log(f);
    ASSERT_EQ(l.size(), 1u);
    // The document is the inbox row's, which the invoice entered under 4321 need not share.
    const std::string inicio = "Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema\n\nDocumento: " +
                               numero + "\nData de Entrada: ";
    // The text is checked in pieces: its start up to the date, the year within it and its end. The
    // way the date is written out is thus left open.
    EXPECT_EQ(l[0].first.substr(0, inicio.size()), inicio);
    // Day number 46000 falls in 2025.
    EXPECT_NE(l[0].first.find("2025"), std::string::npos) << l[0].first;
    // 18 is the length of the line break and the label before the key, so the slice starts exactly
    // at the line break.
    EXPECT_EQ(l[0].first.substr(l[0].first.size() - chave.size() - 18), "\nChave de Acesso: " + chave);
    EXPECT_EQ(l[0].second, ui::clRed);
    EXPECT_EQ(telas.r.passos, std::vector<std::string>{"ExecutaWS NFE"}) << "read, then refused before the show";
    EXPECT_EQ(telas.r.vivas, 0);
    // The duplicate is removed so that the next run gets past this test and meets the supplier
    // test instead.
    c.s().execute("DELETE FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 2790");

    // The issuer has no supplier.
    const std::string cnpj = cnpjDaLinha(f, chave);
    // The supplier's number is replaced, so the issuer in the XML matches no entity. It is put
    // back afterwards, or the last part would stop here as well.
    c.s().execute("UPDATE KORVA_VEN.ENTIDADE SET CPF_CNPJ = '00000000000000' WHERE CPF_CNPJ = :C", {{"C", cnpj}});
    marca(f, {chave});
    gera(f);
    l = log(f);
    // One line again: each run starts with an empty log, and the duplicate message of the run
    // before is gone.
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0], std::make_pair("Fornecedor não cadastrado! Chave de Acesso: " + chave, ui::clRed));
    EXPECT_EQ(notasCom(c, chave), 0);
    c.s().execute("UPDATE KORVA_VEN.ENTIDADE SET CPF_CNPJ = :C WHERE CPF_CNPJ = '00000000000000'", {{"C", cnpj}});

    // Without the mapping screens the run logs their refusal and generates nothing.
    invoices::InstalaFabricaTelaMapeamentoXml({});
    marca(f, {chave});
    gera(f);
    l = log(f);
    ASSERT_EQ(l.size(), 1u);
    // With an empty factory installed, the refusal is reported as an import error with the key at
    // its end. The row stays in the inbox and can be tried again.
    EXPECT_EQ(l[0], std::make_pair("Erro ao importar XML: " + std::string(invoices::kTelaMapeamentoIndisponivel) +
                                       " - Chave de Acesso: " + chave,
                                   ui::clRed));
    EXPECT_EQ(notasCom(c, chave), 0);
    EXPECT_TRUE(naCaixa(f, chave));
    for (auto& e : c.erros) ADD_FAILURE() << e;
}

TEST(CaixaEntradaGeraNota, ACteGoesThroughTheScreenWithItsSpecies) {
    TelasFalsas telas;
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = abreInbox(c);
    const std::string chave = chaveDa(f, "CTE", "Sim");
    ASSERT_FALSE(chave.empty());
    marca(f, {chave});
    gera(f);
    // The same two steps as for an NF-e, with the species handed on to the screen.
    EXPECT_EQ(telas.r.passos, (std::vector<std::string>{"ExecutaWS CTE", "mostra"}));
    EXPECT_EQ(telas.r.especie, "CTE");
    EXPECT_EQ(telas.r.fornecedor, 0) << "the supplier test is the NF-e's";
    EXPECT_EQ(notasCom(c, chave), 1);
    EXPECT_FALSE(naCaixa(f, chave));
    // A stored CT-e that is no document at all stops the run with the reader's error.
    const std::string outra = chaveDa(f, "CTE", "Sim");
    ASSERT_FALSE(outra.empty());
    // The text is well-formed XML, but its root is not a CT-e process, so the failure comes from
    // reading the document and not from parsing it.
    guardaXml(c, outra, "<nada/>");
    ui::user::press(*f, "btnLocaliza");
    marca(f, {outra});
    gera(f);
    const auto l = log(f);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].first.rfind("Erro ao importar XML: ", 0), 0u) << l[0].first;
    // 20 is the length of the separator and label before the key. The reader's own text in the
    // middle is not compared.
    EXPECT_EQ(l[0].first.substr(l[0].first.size() - outra.size() - 20), " - Chave de Acesso: " + outra);
    for (auto& e : c.erros) ADD_FAILURE() << e;
}

// A document of another species has no mapping screen: the generation refuses it in the log and makes
// no screen and no invoice.
TEST(CaixaEntradaGeraNota, ASpeciesOtherThanNfeOrCteIsRefusedWithItsName) {
    TelasFalsas telas;
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = abreInbox(c);
    const std::string chave = chaveDa(f, "NFE", "Sim");
    ASSERT_FALSE(chave.empty());
    // The method is called directly with the species as an argument, since the rows used here are
    // NF-e and CT-e. The key is that of a real NF-e row, so nothing but the species can be the
    // reason for the refusal.
    EXPECT_THROW(f->importaXmlNFe(data::Variant(database::kDemoCompany), chave, "MDFE", "1"), invoices::RecusaGeracao);
    const auto l = log(f);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0], std::make_pair("Espécie de documento não suportada: MDFE. Apenas NFE e CTE geram nota de entrada! Chave de Acesso: " +
                                       chave,
                                   ui::clRed));
    // The list of steps is empty: the refusal comes before a screen could read the document.
    EXPECT_TRUE(telas.r.passos.empty());
    EXPECT_EQ(telas.r.vivas, 0);
    EXPECT_EQ(notasCom(c, chave), 0);
    for (auto& e : c.erros) ADD_FAILURE() << e;
}
