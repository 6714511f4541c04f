// Generating invoices from the inbox: the selection limits, the download and manifest skips, the
// version reader, the duplicate and supplier refusals and the hand-over to the mapping screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/Actions.h"
#include "tests/invoices/CenarioNotaEntrada.h"
#include "database/demo/DemoData.h"
#include "tests/invoices/FretesMultiCte.h"
#include "tests/invoices/ImportacaoRegistrada.h"
#include "database/Fixture.h"
#include "database/FixtureImportacao.h"
#include "invoices/list/RecusaGeracao.h"
#include "invoices/list/VersaoXml.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Application.h"
#include "tests/support/LoopbackServer.h"
#include "xmlimport/engine/ContextoImportacao.h"
#include "xmlimport/engine/TF_Mapeamento.h"

using namespace invoices_teste;
using xmlimport::engine::TF_Mapeamento;

namespace {

invoices::TF_Nota_Entrada_Novo* abreInbox(Cenario& c) {
    auto* f = abreDoModulo(c);
    ui::user::tab(*f, "tsImportacaoXML");
    return f;
}

// The key of the first inbox row of that species, situation and XML state.
std::string chaveDa(invoices::TF_Nota_Entrada_Novo* f, const std::string& especie, const std::string& xml,
                    const std::string& situacao = "AUTORIZADA") {
    auto& q = f->Q_ImportaXML;
    for (q.First(); !q.Eof(); q.Next())
        if (q.FieldByName("ESPECIE").AsString() == especie && q.FieldByName("XML").AsString() == xml &&
            q.FieldByName("SITUACAO").AsString() == situacao)
            return q.FieldByName("CHAVE").AsString();
    return "";
}

// The button as the user presses it: a silent abort ends the handler without a word.
void gera(invoices::TF_Nota_Entrada_Novo* f) { ui::user::press(*f, "b_importa_nota"); }

std::vector<std::pair<std::string, ui::Color>> log(invoices::TF_Nota_Entrada_Novo* f) {
    std::vector<std::pair<std::string, ui::Color>> v;
    for (const auto& l : f->redtResultado->Lines()) v.emplace_back(l.text, l.color);
    return v;
}

bool naCaixa(invoices::TF_Nota_Entrada_Novo* f, const std::string& chave) {
    return !valores(*f->grd_ImportacaoXml, "CHAVE").empty() &&
           std::ranges::count(valores(*f->grd_ImportacaoXml, "CHAVE"), chave) > 0;
}

long long notasCom(Cenario& c, const std::string& chave) {
    return c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :K", {{"K", chave}}).asInt();
}

// Gives an inbox row a stored XML (replacing any it had).
void guardaXml(Cenario& c, const std::string& chave, const std::string& texto) {
    c.s().execute("DELETE FROM KORVA_FIS.MDE_XMLNFE WHERE CHAVE = :K", {{"K", chave}});
    const long long id = c.s().scalar("SELECT NVL(MAX(ID_MDE_XMLNFE), 0) + 1 FROM KORVA_FIS.MDE_XMLNFE").asInt();
    database::Fixture(c.s()).row("KORVA_FIS.MDE_XMLNFE", {{"ID_MDE_XMLNFE", id}, {"CHAVE", chave}, {"ARQUIVO_XML", texto}});
    c.s().execute("UPDATE KORVA_FIS.MDE_CONSULTARETORNO SET XML_DOWNLOAD = 'S', XML_EXPORTADO = 'S' WHERE CHAVE = :K",
                  {{"K", chave}});
}

void ultimoEvento(Cenario& c, const std::string& chave, const std::string& evento) {
    const long long id = c.s().scalar("SELECT NVL(MAX(ID_HISTORICO_MANIFESTO), 0) + 1 FROM KORVA_NFE.HISTORICO_MANIFESTO").asInt();
    database::Fixture(c.s()).row("KORVA_NFE.HISTORICO_MANIFESTO",
                                 {{"ID_HISTORICO_MANIFESTO", id}, {"CHAVE_ACESSO", chave}, {"EVENTO", evento}});
}

std::string cnpjDaLinha(invoices::TF_Nota_Entrada_Novo* f, const std::string& chave) {
    auto& q = f->Q_ImportaXML;
    for (q.First(); !q.Eof(); q.Next())
        if (q.FieldByName("CHAVE").AsString() == chave) return q.FieldByName("CNPJ").AsString();
    return "";
}

std::string nfe400(const std::string& chave, const std::string& cnpj) {
    return "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe Id=\"NFe" + chave +
           "\" versao=\"4.00\"><emit><CNPJ>" + cnpj + "</CNPJ></emit></infNFe></NFe></nfeProc>";
}

// The key of the demo inbox's NF-e of that number.
std::string chaveDoNumero(Cenario& c, long long numero) {
    return c.s().scalar("SELECT CHAVE FROM KORVA_FIS.MDE_CONSULTARETORNO WHERE NNF = :N", {{"N", numero}}).asString();
}

// No mapping screen is left: the list let it go, and its global instance with it.
bool semTela(invoices::TF_Nota_Entrada_Novo* f) {
    return !f->F_Nota_Entrada_DE_PARA_Produtos_V3_Novo &&
           !xmlimport::engine::ContextoAtual().Instancia(xmlimport::engine::Perfil::V3N);
}

// What the clerk reads on the mapping screen the inbox brought up.
struct NaTela {
    int vezes = 0;
    std::string chave, especie, uf, documento;
    double empresa = 0, fornecedor = 0;
    void le(TF_Mapeamento& t) {
        ++vezes;
        chave = t.nChaveAcesso;
        especie = t.nEspecie;
        uf = t.UfEmpresa;
        empresa = t.CodigoEmpresa;
        fornecedor = t.codigo_fornecedor;
        documento = t.L_Documento->Caption();
    }
};

// The clerk takes the demo's NF-e 50003 to an invoice: the entry date and category typed, the product
// its supplier never sold mapped to the demo's vacuum bags, and "Grava". The screen says it is done and
// opens the invoice's header, which the clerk closes. `visto` gets what the screen was handed.
void importa50003(Cenario& c, NaTela& visto) {
    const double hoje = std::floor(c.s().now());
    c.agente.expectForm("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo", [&c, &visto, hoje](ui::Form& form) {
        auto& t = dynamic_cast<TF_Mapeamento&>(form);
        visto.le(t);
        ui::user::type(t, "edt_Data", data::FormatDateTime("dd/mm/yyyy", data::DateTime{hoje}));
        ui::user::type(t, "edt_CategoriaEntrada", "1");
        ui::user::key(t, "Tab");
        const auto produtos = valores(*t.cxGrid1, "ProdutoDe");
        const auto linha = std::ranges::find(produtos, "EMB-3040");
        ASSERT_NE(linha, produtos.end());
        ui::user::cell(t, "cxGrid1", int(linha - produtos.begin()) + 1, "ProdutoPara", "8102");
        for (auto& e : c.erros) ADD_FAILURE() << e;
        ui::user::press(t, "B_Grava");
    });
    c.agente.expectMessage(ui::mtInformation, "Documento 50003 - Dados Importados com sucesso.", {ui::mrOk}, ui::mrOk,
                           "Informação");
    c.agente.expectForm("TF_Nota_Entrada_Detalhe_Novo", [](ui::Form& form) { form.Close(); });
}

// The demo CT-e's freight, taught to the freight category: its components go to a freight material with
// an active stock room and the entry tax codes, and the category pairs the document's CFOP and ICMS
// code. The PIS/COFINS code is 70, an acquisition without credit: a CT-e row carries no PIS/COFINS
// base. The automatic entry-tax rules stay off, as in the demo.
void freteEnsinado(Cenario& c) {
    auto& s = c.s();
    // The demo's tax codes, natures and stock rooms.
    database::loadDemoRoad(s);
    database::Fixture fx(s);
    materialDoFrete(fx);
    int id = 2790;
    componentesAprendidos(fx, 2, id);
    // The pairs of the category for the document's CFOP and ICMS code.
    fx.row("KORVA_MAT.DEPARA_NATUREZA_OPERACAO", {{"ID_DEPARA_NATUREZA_OPERACAO", ++id}, {"CODIGO_NATUREZA_OPERACAO_DE", 6353},
                                                   {"CODIGO_NATUREZA_OPERACAO_PARA", 2353}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 2}});
    fx.row("KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA", {{"ID_DEPARA_SITUACAO_TRIBUTARIA", ++id}, {"CODIGO_ST_DE", "00"},
                                                     {"CODIGO_ST_PARA", "000"}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 2}});
}

}  // namespace

TEST(CaixaEntradaGeraNota, SelectionMustHoldOneToTenAuthorisedDocuments) {
    ImportacaoRegistrada importacao;
    Cenario c{ModoCabecalho::DoModulo};
    // Six more authorised NF-e of the day: eleven in all.
    const db::Value dia = c.s().scalar("SELECT MAX(DHEMI) FROM KORVA_FIS.MDE_CONSULTARETORNO");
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
    EXPECT_EQ(log(f).back(), std::make_pair(std::string("Nenhuma nota foi selecionada para gerar a entrada!"), ui::clRed));
    ui::user::press(*f, "b_SelecionarTodos");
    ASSERT_EQ(f->QuantidadeAutorizados(), 11);
    gera(f);
    EXPECT_EQ(log(f).back(), std::make_pair(std::string("Não é permitido selecionar mais que 10 notas simultaneamente!"), ui::clRed));
    // The agent refuses any screen it was not told of: none came up.
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_TRUE(c.agente.shown().empty());
    EXPECT_TRUE(semTela(f));
    EXPECT_EQ(f->QuantidadeAutorizados(), 11) << "nothing ran: the inbox was not searched again";
    for (auto& e : c.erros) ADD_FAILURE() << e;
}

TEST(CaixaEntradaGeraNota, AMissingXmlIsDownloadedAndGeneratedOnTheNextRun) {
    zvtest::LoopbackServer server;
    ImportacaoRegistrada importacao;
    Cenario c{ModoCabecalho::DoModulo};
    // The demo's NF-e 50003 not downloaded yet: the document server has it.
    const std::string chave = chaveDoNumero(c, 50003);
    ASSERT_FALSE(chave.empty());
    const std::string documento =
        c.s().scalar("SELECT ARQUIVO_XML FROM KORVA_FIS.MDE_XMLNFE WHERE CHAVE = :K", {{"K", chave}}).asString();
    c.s().execute("DELETE FROM KORVA_FIS.MDE_XMLNFE WHERE CHAVE = :K", {{"K", chave}});
    c.s().execute("UPDATE KORVA_FIS.MDE_CONSULTARETORNO SET XML_DOWNLOAD = 'N', XML_EXPORTADO = 'N' WHERE CHAVE = :K",
                  {{"K", chave}});
    auto* f = abreInbox(c);
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET XML_HOST = '127.0.0.1', XML_PORTA = :P", {{"P", server.port()}});
    ASSERT_EQ(chaveDa(f, "NFE", "Não"), chave);
    server.handle("GET", "/ManagerAPIWeb/mde/xml", [&](const zvtest::Request& r) {
        if ((r.path + "?" + r.query).find(chave) != std::string::npos) return zvtest::Reply{200, documento};
        return zvtest::Reply{404, ""};
    });
    marca(f, {chave});
    c.s().startTransaction();
    gera(f);
    EXPECT_FALSE(c.s().inTransaction()) << "the list's open transaction is committed first";
    // The download clears the log before its own lines (the blue notice before it goes with them).
    const auto l = log(f);
    ASSERT_GE(l.size(), 3u);
    EXPECT_NE(std::ranges::find(l, std::make_pair(std::string("XML exportado com sucesso!"), ui::clGreen)), l.end());
    EXPECT_EQ(l[l.size() - 2], std::make_pair("XML não encontrado! Chave de acesso: " + chave, ui::clRed));
    EXPECT_EQ(l.back(), std::make_pair("Não foi gerado Entrada para a Chave de acesso: " + chave, ui::clRed));
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_TRUE(c.agente.done()) << "no screen came up: " << testing::PrintToString(c.agente.failures());

    // The download left the XML: the second run hands it to the screen, the clerk saves it there, and
    // the invoice leaves the inbox.
    NaTela visto;
    importa50003(c, visto);
    marca(f, {chave});
    gera(f);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_EQ(visto.vezes, 1);
    EXPECT_EQ(visto.documento, "50003") << "the downloaded document read";
    EXPECT_EQ(visto.chave, chave);
    EXPECT_EQ(visto.especie, "NFE");
    EXPECT_EQ(visto.empresa, double(database::kDemoCompany));
    EXPECT_EQ(visto.uf, "SP");
    EXPECT_GT(visto.fornecedor, 0);
    EXPECT_TRUE(semTela(f)) << "released";
    EXPECT_EQ(notasCom(c, chave), 1);
    EXPECT_FALSE(naCaixa(f, chave));
    for (auto& e : c.erros) ADD_FAILURE() << e;
}

TEST(CaixaEntradaGeraNota, RefusalManifestEventsSkipTheRowAndAwarenessDoesNot) {
    struct Caso {
        const char* evento;
        bool gera;
    };
    for (const Caso k : {Caso{"3", false}, Caso{"DO", false}, Caso{"4", false}, Caso{"X", false}, Caso{"2", true},
                         Caso{"do", true}}) {
        SCOPED_TRACE(k.evento);
        ImportacaoRegistrada importacao;
        Cenario c{ModoCabecalho::DoModulo};
        auto* f = abreInbox(c);
        const std::string chave = chaveDoNumero(c, 50003);
        ASSERT_FALSE(chave.empty());
        ultimoEvento(c, chave, k.evento);
        ui::user::press(*f, "btnLocaliza");
        NaTela visto;
        if (k.gera) importa50003(c, visto);
        marca(f, {chave});
        gera(f);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
        EXPECT_EQ(notasCom(c, chave), k.gera ? 1 : 0);
        EXPECT_EQ(visto.vezes, k.gera ? 1 : 0);
        if (!k.gera) {
            const auto l = log(f);
            ASSERT_EQ(l.size(), 2u);
            EXPECT_EQ(l[0].first.rfind("Não é permitido gerar entrada quando o evento do Manifesto é ", 0), 0u);
            EXPECT_EQ(l[0].first,
                      "Não é permitido gerar entrada quando o evento do Manifesto é \"Desconhecimento da Operação\", "
                      "\"Operação não realizada\" ou \"Desacordo(CTe)\"! Chave de acesso: " + chave);
            EXPECT_EQ(l[1], std::make_pair("Não foi gerado Entrada para a Chave de acesso: " + chave, ui::clRed));
            EXPECT_TRUE(c.agente.shown().empty()) << "no screen came up";
            EXPECT_TRUE(semTela(f));
        }
    }
}

TEST(CaixaEntradaGeraNota, VersionsAreReadOneWayForBothScreens) {
    xml::bind::BoundDocument d;
    struct Caso {
        std::string texto, especie, versao;
    };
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

    // The CT-e hand-over takes 3.00 and 4.00 onto the current screen and refuses 2.00 in the log.
    ImportacaoRegistrada importacao;
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = abreInbox(c);
    auto tela = [&]() -> TF_Mapeamento* {
        return f->F_Nota_Entrada_DE_PARA_Produtos_V3_Novo
                   ? dynamic_cast<TF_Mapeamento*>(f->F_Nota_Entrada_DE_PARA_Produtos_V3_Novo->Tela())
                   : nullptr;
    };
    auto telasDaLista = [&] {
        int n = 0;
        for (ui::Component* o : f->Components()) n += dynamic_cast<TF_Mapeamento*>(o) != nullptr;
        return n;
    };
    f->CarregaXmlCTe(fixtureXml("cte300_normal.xml"), "CTE");
    TF_Mapeamento* primeira = tela();
    ASSERT_NE(primeira, nullptr);
    EXPECT_EQ(primeira->ClassName(), "TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo");
    EXPECT_EQ(primeira->CNPJEmitente, "44555666000172") << "the CT-e read";
    f->CarregaXmlCTe(fixtureXml("cte400_normal.xml"), "CTE");
    ASSERT_NE(tela(), nullptr);
    EXPECT_EQ(tela()->ClassName(), "TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo");
    EXPECT_EQ(telasDaLista(), 1) << "the second replaced the first";
    EXPECT_EQ(xmlimport::engine::ContextoAtual().Instancia(xmlimport::engine::Perfil::V3N), tela());
    TF_Mapeamento* segunda = tela();
    EXPECT_THROW(f->CarregaXmlCTe(fixtureXml("cte200_normal.xml"), "CTE"), invoices::RecusaGeracao);
    EXPECT_EQ(log(f).back(),
              std::make_pair(std::string("Versão de XML não suportada! Apenas permitida versão 4.00 do layout da NFe!"), ui::clRed));
    EXPECT_EQ(tela(), segunda) << "the refused version made no screen";
    EXPECT_EQ(telasDaLista(), 1);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

TEST(CaixaEntradaGeraNota, AnNfe310StopsTheRunAndLeavesTheLaterRows) {
    ImportacaoRegistrada importacao;
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = abreInbox(c);
    const std::string primeira = chaveDa(f, "NFE", "Sim");
    const std::string segunda = chaveDa(f, "NFE", "Não");
    ASSERT_FALSE(primeira.empty());
    guardaXml(c, primeira, fixtureXml("nfe310_goods.xml"));
    guardaXml(c, segunda, nfe400(segunda, cnpjDaLinha(f, segunda)));
    ui::user::press(*f, "btnLocaliza");
    // Grid order is the newest first: the 3.10 document comes before the other.
    const auto chaves = valores(*f->grd_ImportacaoXml, "CHAVE");
    ASSERT_LT(std::ranges::find(chaves, primeira), std::ranges::find(chaves, segunda));
    marca(f, {primeira, segunda});
    gera(f);
    const auto l = log(f);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].first,
              "Versão de XML não suportada! Apenas permitida versão 4.00 do layout da NFe! Chave de Acesso: " + primeira);
    EXPECT_TRUE(c.agente.done()) << "no screen came up: " << testing::PrintToString(c.agente.failures());
    EXPECT_TRUE(semTela(f));
    EXPECT_EQ(notasCom(c, segunda), 0);
    EXPECT_EQ(f->QuantidadeSelecionados(), 2) << "no final search";
}

TEST(CaixaEntradaGeraNota, DuplicateKeySupplierAndMissingScreenAreRefusedInTheLog) {
    ImportacaoRegistrada importacao;
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = abreInbox(c);
    const std::string chave = chaveDa(f, "NFE", "Sim");
    ASSERT_FALSE(chave.empty());
    const std::string numero = f->Q_ImportaXML.FieldByName("NNF").AsString();
    // Already an invoice of the company (written after the inbox was searched).
    database::Fixture(c.s()).row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", 2790},
                                                            {"CODIGO_EMPRESA", database::kDemoCompany},
                                                            {"NOTA_ENTRADA", 4321},
                                                            {"SITUACAO", "A"},
                                                            {"DATA_ENTRADA", db::Value::dateTime(46000)},
                                                            {"CHAVE_ACESSO_NFE", chave}});
    marca(f, {chave});
    gera(f);
    auto l = log(f);
    ASSERT_EQ(l.size(), 1u);
    // The document is the inbox row's, which the invoice entered under 4321 need not share.
    const std::string inicio = "Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema\n\nDocumento: " +
                               numero + "\nData de Entrada: ";
    EXPECT_EQ(l[0].first.substr(0, inicio.size()), inicio);
    EXPECT_NE(l[0].first.find("2025"), std::string::npos) << l[0].first;
    EXPECT_EQ(l[0].first.substr(l[0].first.size() - chave.size() - 18), "\nChave de Acesso: " + chave);
    EXPECT_EQ(l[0].second, ui::clRed);
    // Read on the screen, then refused before its show (the agent takes no screen), and the screen let go.
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_TRUE(semTela(f));
    c.s().execute("DELETE FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 2790");

    // The issuer has no supplier.
    const std::string cnpj = cnpjDaLinha(f, chave);
    c.s().execute("UPDATE KORVA_VEN.ENTIDADE SET CPF_CNPJ = '00000000000000' WHERE CPF_CNPJ = :C", {{"C", cnpj}});
    marca(f, {chave});
    gera(f);
    l = log(f);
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
    EXPECT_EQ(l[0], std::make_pair("Erro ao importar XML: " + std::string(invoices::kTelaMapeamentoIndisponivel) +
                                       " - Chave de Acesso: " + chave,
                                   ui::clRed));
    EXPECT_EQ(notasCom(c, chave), 0);
    EXPECT_TRUE(naCaixa(f, chave));
    for (auto& e : c.erros) ADD_FAILURE() << e;
}

TEST(CaixaEntradaGeraNota, ACteGoesThroughTheScreenWithItsSpecies) {
    ImportacaoRegistrada importacao;
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = abreInbox(c);
    const std::string chave = chaveDa(f, "CTE", "Sim");
    ASSERT_FALSE(chave.empty());
    freteEnsinado(c);
    marca(f, {chave});
    // The clerk types the entry date and the freight category, whose taught components map the
    // document's, and saves.
    NaTela visto;
    c.agente.expectForm("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo", [&](ui::Form& form) {
        auto& t = dynamic_cast<TF_Mapeamento&>(form);
        visto.le(t);
        const double hoje = std::floor(c.s().now());
        ui::user::type(t, "edt_Data", data::FormatDateTime("dd/mm/yyyy", data::DateTime{hoje}));
        ui::user::type(t, "edt_CategoriaEntrada", "2");
        ui::user::key(t, "Tab");
        ui::user::press(t, "B_Grava");
    });
    const std::string numero =
        c.s().scalar("SELECT NNF FROM KORVA_FIS.MDE_CONSULTARETORNO WHERE CHAVE = :K", {{"K", chave}}).asString();
    c.agente.expectMessage(ui::mtInformation, "Documento " + numero + " - Dados Importados com sucesso.", {ui::mrOk}, ui::mrOk,
                           "Informação");
    c.agente.expectForm("TF_Nota_Entrada_Detalhe_Novo", [](ui::Form& form) { form.Close(); });
    gera(f);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_EQ(visto.vezes, 1);
    EXPECT_EQ(visto.especie, "CTE");
    EXPECT_EQ(visto.chave, chave);
    EXPECT_EQ(visto.documento, numero) << "the CT-e read";
    // The list looks no supplier up for a CT-e: the screen found the carrier itself.
    EXPECT_EQ(visto.fornecedor, 103) << "the supplier test is the NF-e's";
    EXPECT_TRUE(semTela(f));
    EXPECT_EQ(notasCom(c, chave), 1);
    EXPECT_FALSE(naCaixa(f, chave));
    // A stored CT-e that is no document at all stops the run with the reader's error.
    const std::string outra = chaveDa(f, "CTE", "Sim");
    ASSERT_FALSE(outra.empty());
    guardaXml(c, outra, "<nada/>");
    ui::user::press(*f, "btnLocaliza");
    marca(f, {outra});
    gera(f);
    const auto l = log(f);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].first.rfind("Erro ao importar XML: ", 0), 0u) << l[0].first;
    EXPECT_EQ(l[0].first.substr(l[0].first.size() - outra.size() - 20), " - Chave de Acesso: " + outra);
    for (auto& e : c.erros) ADD_FAILURE() << e;
}

// A document of another species has no mapping screen: the generation refuses it in the log and makes
// no screen and no invoice.
TEST(CaixaEntradaGeraNota, ASpeciesOtherThanNfeOrCteIsRefusedWithItsName) {
    ImportacaoRegistrada importacao;
    Cenario c{ModoCabecalho::DoModulo};
    // An authorised document of another kind addressed to the company (the consultation's kind holds
    // three letters), downloaded with the day's documents.
    const std::string chave = "35240112345678000195580010000991231000000019";
    database::Fixture(c.s()).row("KORVA_FIS.MDE_CONSULTARETORNO",
                                 {{"ID_MDECONSULTARETORNO", 2790},
                                  {"CODIGO_EMPRESA", database::kDemoCompany},
                                  {"CHAVE", chave},
                                  {"SITUACAO_NFE", "AUTORIZADA"},
                                  {"TIPO_CONSULTA", "NFS"},
                                  {"NNF", 99123},
                                  {"DHEMI", c.s().scalar("SELECT MAX(DHEMI) FROM KORVA_FIS.MDE_CONSULTARETORNO")},
                                  {"XML_DOWNLOAD", "S"},
                                  {"IGNORAR_IMPORTACAO", 0}});
    auto* f = abreInbox(c);
    guardaXml(c, chave, "<nfseProc/>");
    ui::user::press(*f, "btnLocaliza");
    ASSERT_EQ(chaveDa(f, "NFS", "Sim"), chave);
    marca(f, {chave});
    gera(f);
    const auto l = log(f);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0], std::make_pair("Espécie de documento não suportada: NFS. Apenas NFE e CTE geram nota de entrada! Chave de Acesso: " +
                                       chave,
                                   ui::clRed));
    EXPECT_TRUE(c.agente.done()) << "no screen came up: " << testing::PrintToString(c.agente.failures());
    EXPECT_TRUE(semTela(f));
    EXPECT_EQ(notasCom(c, chave), 0);
    for (auto& e : c.erros) ADD_FAILURE() << e;
}
