// The meat-traceability record of an order read from a database of the real schema (slaughter data
// local and behind a database link), its XML, and the send of a load through a double of the service's
// library: what the load, its orders and the notification queue record.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/Fixture.h"
#include "database/TestDatabase.h"
#include "integrations/trip/U_IntegracaoSafeTrace.h"
#include "platform/data/FormatSettings.h"
#include "platform/net/soap/Registry.h"
#include "platform/sys/Settings.h"
#include "tests/integrations/console/BancoIntegracao.h"

namespace integrations::safetrace::teste {
namespace {

using console::teste::BancoIntegracao;

// Seconds are fixed at zero. dia(2026, 5, 30, 6, 15) appears in the XML as 2026-05-30 06:15:00
// UTC.
db::Value dia(int a, int m, int d, int h = 0, int n = 0) { return db::Value::dateTime(data::EncodeDateTime(a, m, d, h, n, 0).serial); }

// Slaughter record `registro` (lot 310) and its carcass weighing.
void registroAbate(database::Fixture& f, int registro, const std::string& sexo) {
    // The record's key also serves as the weighing's key. The two weights differ so that the
    // expected XML tells them apart: PESO1, 250, is the one that comes out as the hot carcass
    // weight.
    f.row("KORVA_PEC.REGISTRO_ABATE", {{"ID_REGISTRO_ABATE", registro}, {"ID_LOTE_ABATE", 310}, {"CODIGO_EMPRESA", 1},
                                       {"SEQUENCIA_ABATE", 12}, {"SEXO", sexo}, {"NUMERO_DENTES", 4}})
        .row("KORVA_PEC.CARCACA_PESAGEM", {{"ID_CARCACA_PESAGEM", registro}, {"ID_REGISTRO_ABATE", registro},
                                           {"ID_QUALIDADE_CARCACA", 1}, {"PESO1", 250}, {"PESO2", 245.25}});
}

// The rest of a plant's slaughter side: slaughter lot 310, purchase order 320, farm 330 and its entity
// 340, city 350, the slaughtering company, the receptions' producer note, GTA and species group.
void ladoAbate(database::Fixture& f, const std::string& frigorifico) {
    // The rows form the path the record follows: lot 310 to purchase order 320, to farm 330 with
    // its entity and city, and by reception 360 to the note, the GTA and the species group, whose
    // description becomes the order's protein. The keys are fixed, so one database holds one such
    // side; only the slaughtering company's name varies, which tells two plants apart.
    f.row("KORVA_PEC.QUALIDADE_CARCACA", {{"ID_QUALIDADE_CARCACA", 1}, {"DESCRICAO", "Mediana"}})
        .row("KORVA_PEC.LOTE_ABATE", {{"ID_LOTE_ABATE", 310}, {"ID_ORDEM_COMPRA_GADO", 320}, {"SEQUENCIA", 5},
                                      {"DATA", dia(2026, 5, 30, 6, 15)}})
        .row("KORVA_PEC.ORDEM_COMPRA_GADO", {{"ID_ORDEM_COMPRA_GADO", 320}, {"ID_PROPRIEDADE_RURAL", 330}})
        .row("KORVA_PEC.PROPRIEDADE_RURAL", {{"ID_PROPRIEDADE_RURAL", 330}, {"DESCRICAO", "FAZENDA BOA VISTA"},
                                             {"ID_ENTIDADE", 340}, {"CEP", "89800-000"}, {"NIRF", "N1"},
                                             {"NUMERO_CAR", "CAR-1"}})
        .row("KORVA_VEN.ENTIDADE", {{"ID_ENTIDADE", 340}, {"NOME", "JOSE PRODUTOR"}, {"CPF_CNPJ", "123.456.789-01"}})
        .row("KORVA_FIN.CEP", {{"CEP", "89800-000"}, {"ID_CIDADE", 350}})
        .row("KORVA_FIN.CIDADE", {{"ID_CIDADE", 350}, {"DESCRICAO", "Chapecó"}, {"UF", "SC"}, {"LATITUDE", "-27.1"},
                                  {"LONGITUDE", "-52.6"}})
        .row("KORVA_FIS.EMPRESA", {{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", frigorifico}, {"CGC", "11.222.333/0001-44"},
                                   {"UF", "SC"}, {"CIDADE", "Chapecó"}, {"SIF", "1234"}})
        .row("KORVA_PEC.RECEBIMENTO_GADO", {{"ID_RECEBIMENTO_GADO", 360}, {"ID_ORDEM_COMPRA_GADO", 320}})
        .row("KORVA_PEC.NOTA_FISCAL_PRODUTOR", {{"ID_NOTA_FISCAL_PRODUTOR", 1}, {"NUMERO_NOTA_FISCAL_PRODUTOR", "4321"},
                                                {"ID_RECEBIMENTO_GADO", 360}})
        .row("KORVA_PEC.GTA", {{"ID_GTA", 1}, {"ID_RECEBIMENTO_GADO", 360}, {"NUMERO", "G-99"}})
        .row("KORVA_PEC.ITEM_RECEBIMENTO_GADO", {{"ID_ITEM_RECEBIMENTO_GADO", 1}, {"ID_RECEBIMENTO_GADO", 360},
                                                 {"ID_ESPECIE_GADO", 370}})
        .row("KORVA_PEC.ESPECIE_GADO", {{"ID_ESPECIE_GADO", 370}, {"ID_GRUPO_ESPECIE", 380}})
        .row("KORVA_PEC.GRUPO_ESPECIE", {{"ID_GRUPO_ESPECIE", 380}, {"DESCRICAO", "BOVINO"}});
}

// What the double of the library was handed, and what it answers.
struct Chamada {
    // Kept as copies, so the texts can be checked after the send has returned and the double is
    // gone.
    std::string endereco, xml, usuario, senha;
};
// Takes the place of the library behind TEnvioSafeTrace. The tests show how the answer is read:
// "OK" is an acceptance, and another text is a refusal whose words reach the error message and the
// notification.
struct Duble : TEnvioSafeTrace {
    // Points at the fixture's vector and is not owned; it has to be set before the first call, as
    // responde does.
    std::vector<Chamada>* chamadas;
    std::string resposta;
    std::string envioXML(const std::string& e, const std::string& x, const std::string& u, const std::string& s) override {
        // Recorded before answering, so a refused call is counted as well.
        chamadas->push_back({e, x, u, s});
        return resposta;
    }
};

// Starts each test with one company, one active customer, load 70 and order 55 traced to slaughter
// record 300. Tests change single rows with SQL, then either build the record with registro or run
// the whole send with erroDoEnvio.
class SafeTrace : public ::testing::Test {
protected:
    void SetUp() override {
        banco->setLocalClock([] { return 46000.5; });
        // The account and password have blanks around them on purpose: the send test expects them
        // trimmed. The customer's number has punctuation that the XML must drop.
        f.row("KORVA_VEN.PARAMETROS", {{"CODIGO_EMPRESA", 1}, {"INTEGRA_SAFE_TRACE", 1}, {"URL_SAFE_TRACE", "http://st/ws"},
                                       {"USUARIO_SAFE_TRACE", " conta "}, {"SENHA_SAFE_TRACE", " s3nha "},
                                       {"DESTINATARIO_SAFE_TRACE", "resp@frigo.com"}})
            .row("KORVA_FIN.CLIENTE", {{"CODIGO_CLIENTE", 9}, {"RAZAO_SOCIAL", "MERCADO"}, {"CGC", "44.555.666/0001-77"},
                                       {"ATIVO_SAFE_TRACE", 1}})
            .row("KORVA_VEN.ROMANEIO", {{"SEQUENCIAL_ROMANEIO", 70}, {"CODIGO_EMPRESA", 1}})
            .row("KORVA_VEN.PRODUTO", {{"CODIGO_PRODUTO", 30}, {"DESCRICAO", "CONTRAFILE BOVINO RESFRIADO EMBALADO"},
                                       {"CODIGO_BARRA", "7891234567895"}})
            .row("KORVA_VEN.PRODUTO_EAN", {{"ID_PRODUTO_EAN", 1}, {"CODIGO_PRODUTO", 30}, {"GTIN", "17891234567892"},
                                           {"PADRAO", "13"}, {"CODIGO_EMPRESA", 1}})
            .row("KORVA_PCP.FAMILIA", {{"ID_FAMILIA", 3}, {"DESCRICAO", "DIANTEIRO"}});
        // The slaughter side comes before the record that hangs on its lot 310, and the order
        // comes last because its boning refers to record 300.
        ladoAbate(f, "FRIGO SUL");
        registroAbate(f, 300, "M");
        pedido(55, 90, 300, 8001, 1234.5);
    }
    // The factory set by responde captures this fixture, so it must be taken out before the
    // fixture goes. Without a factory the send looks for the real library.
    void TearDown() override { DefineEnvioSafeTrace({}); }

    // Order `p` of load 70 with one box lot of production table `tabela`, whose boning weighed a lot
    // holding one quarter of slaughter record `registro`.
    void pedido(int p, int tabela, int registro, int caixa, double peso, int cliente = 9) {
        // The other keys derive from the arguments. Order 55 with table 90 and box 8001 gives item
        // 550, invoice 755, production order 900, boning 9000 and raw lot 8101. Sources that could
        // be confused hold different values: the box has slaughter date May 30 and SIF 1234, the
        // production order May 29 and 999. Several orders need their own tables and boxes, more
        // than clear of the 100 added for the raw lot.
        f.row("KORVA_VEN.PEDIDO", {{"SEQUENCIAL_PEDIDO", p}, {"CODIGO_EMPRESA", 1}, {"CODIGO_CLIENTE", cliente},
                                   {"SEQUENCIAL_ROMANEIO", 70}})
            .row("KORVA_VEN.ITEM_PEDIDO", {{"SEQUENCIAL_ITEM_PEDIDO", p * 10}, {"SEQUENCIAL_PEDIDO", p}, {"CODIGO_PRODUTO", 30}})
            .row("KORVA_VEN.ITEM_PEDIDO_LOTE", {{"SEQUENCIAL_ITEM_PEDIDO", p * 10}, {"ID_LOTE_ENTRADA", caixa}, {"PESO", peso}})
            .row("KORVA_MAT.NOTA_SAIDA", {{"SEQUENCIAL_NOTA_SAIDA", p}, {"NOTA_SAIDA", p + 700}, {"SEQUENCIAL_PEDIDO", p}})
            .row("KORVA_PCP.LOTE_ENTRADA", {{"ID_LOTE_ENTRADA", caixa}, {"NUMERO_CAIXA", "CX-" + std::to_string(caixa)},
                                            {"DATA_PRODUCAO", dia(2026, 6, 1, 10)}, {"DATA_ABATE", dia(2026, 5, 30)},
                                            {"CODIGO_SIF", "1234"}, {"ID_PALLET_EXPEDICAO", 9}, {"ID_TABELA_PCP", tabela}})
            .row("KORVA_PCP.TABELA_PCP", {{"ID_TABELA_PCP", tabela}, {"ID_FAMILIA", 3}})
            .row("KORVA_PCP.ORDEM_PRODUCAO", {{"ID_ORDEM_PRODUCAO", tabela * 10}, {"ID_TABELA_PCP", tabela},
                                              {"DATA_ABATE", dia(2026, 5, 29)}, {"SIF", "999"}})
            .row("KORVA_PEC.PESAGEM_DESOSSA", {{"ID_PESAGEM_DESOSSA", tabela * 100}, {"ID_ORDEM_PRODUCAO", tabela * 10},
                                               {"ID_LOTE_ENTRADA", caixa + 100}, {"ID_REGISTRO_ABATE", registro},
                                               {"DATA_MOVIMENTO", dia(2026, 6, 1, 8)}})
            .row("KORVA_PCP.LOTE_ENTRADA", {{"ID_LOTE_ENTRADA", caixa + 100}, {"CODIGO_SIF", "1234"}})
            .row("KORVA_PCP.QUARTEIO", {{"ID_QUARTEIO", caixa}, {"ID_LOTE_ENTRADA", caixa + 100},
                                        {"ID_REGISTRO_ABATE", registro}, {"BANDA", 1}});
    }
    // Builds the record of one order of load 70 without sending it; the caller owns the returned
    // tree.
    std::unique_ptr<S::romaneio> registro(double p) { return CriaRomaneioSafeTrace(p, 70); }
    // The library answers `resposta` to every call from now on.
    void responde(const std::string& resposta) {
        // A factory, not an object: a new double is made on each request, and all of them add to
        // the same list of calls.
        DefineEnvioSafeTrace([this, resposta] {
            auto d = std::make_unique<Duble>();
            d->chamadas = &chamadas;
            d->resposta = resposta;
            return d;
        });
    }
    // Runs the full send and turns the exception into text, so a test can compare it; an empty
    // string means that nothing was raised.
    std::string erroDoEnvio() {
        try {
            EnviaRomaneioSafeTrace(true, 70, 1);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
    long long contagem(const std::string& sql) { return banco->scalar(sql).asInt(); }

    // Must precede f, which is bound to this database's session.
    BancoIntegracao banco;
    database::Fixture f{*banco};
    std::vector<Chamada> chamadas;
};

// The whole expected text for the rows of SetUp, written out so that a change in element order or
// format shows. An entry's numeroPedido is production table 90 and its loteDesossa is boning 9000,
// while the box's numeroPedido is order 55. Entries carry codigoArquivo 1 and boxes 2. The product
// name stops after 25 characters, and the 14-digit GTIN loses its last digit.
const char* const kPedido55 =
    "<pedido><tipoProteina>BOVINO</tipoProteina><numeroPedido>55</numeroPedido>"
    "<emailRetorno>resp@frigo.com</emailRetorno><sifFrigorifico>1234</sifFrigorifico>"
    "<siglaWebService>SAFETRACE</siglaWebService><entradas><entrada><codigoArquivo>1</codigoArquivo>"
    "<numeroPedido>90</numeroPedido><dataAbate>2026-05-30 06:15:00 UTC</dataAbate><loteAbate>5</loteAbate>"
    "<sequencialAbateLote>12</sequencialAbateLote><sexo>M</sexo><idBanda>1</idBanda><qtdeDentes>4</qtdeDentes>"
    "<acabamento>Mediana</acabamento><pesoCarcacaQuente>250.000</pesoCarcacaQuente>"
    "<dataDesossa>2026-06-01 08:00:00 UTC</dataDesossa><loteDesossa>9000</loteDesossa><nomeQuarto>DIANTEIRO</nomeQuarto>"
    "<sifFrigorifico>1234</sifFrigorifico><razaosocialFrigorifico>FRIGO SUL</razaosocialFrigorifico>"
    "<cnpjFrigorifico>11222333000144</cnpjFrigorifico><ufFrigorifico>SC</ufFrigorifico>"
    "<municipioFrigorifico>Chapecó</municipioFrigorifico><nomePropriedade>FAZENDA BOA VISTA</nomePropriedade>"
    "<razaoSocialPropriedade>JOSE PRODUTOR</razaoSocialPropriedade><cnpjPropriedade>12345678901</cnpjPropriedade>"
    "<ufPropriedade>SC</ufPropriedade><nirfPropriedade>N1</nirfPropriedade><municipioPropriedade>Chapecó</municipioPropriedade>"
    "<latitudePropriedade>-27.1</latitudePropriedade><longitudePropriedade>-52.6</longitudePropriedade><CAR>CAR-1</CAR>"
    "<codPropriedade>330</codPropriedade><nfPropriedade>4321</nfPropriedade><GTA>G-99</GTA><sifDesossa>1234</sifDesossa>"
    "</entrada></entradas><caixas><caixa><codigoArquivo>2</codigoArquivo><numeroPedido>55</numeroPedido>"
    "<codigoProduto>1789123456789</codigoProduto><nomeProduto>CONTRAFILE BOVINO RESFRIA</nomeProduto>"
    "<pesoLiquidoProduto>1,234.500</pesoLiquidoProduto><idCaixa>CX-8001</idCaixa>"
    "<dataDesossa>2026-06-01 10:00:00 UTC</dataDesossa><loteDesossa><inter>2026-05-30 UTC</inter></loteDesossa>"
    "<sifFrigorifico>1234</sifFrigorifico><numeroNota>755</numeroNota><palete>9</palete>"
    "<cnpjDestino>44555666000177</cnpjDestino></caixa></caixas></pedido>";

// The XML text after the declaration the library writes.
std::string semDeclaracao(const std::string& xml) {
    // A text without a declaration is used as it stands, so the helper serves both generated and
    // stored XML.
    const auto p = xml.find("?>");
    // Skips the two characters of the closing mark itself; the loops below then drop line breaks
    // at both ends, leaving those inside the text alone.
    std::string s = p == std::string::npos ? xml : xml.substr(p + 2);
    while (!s.empty() && (s.front() == '\n' || s.front() == '\r')) s.erase(0, 1);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

TEST_F(SafeTrace, AnOrdersRecordLinksItsBoxToTheSlaughterBehindIt) {
    auto r = registro(55);
    ASSERT_EQ(r->pedidos().size(), 1u);
    // The same order text must come out alone and inside the load's pedidos element, so one
    // constant serves both checks.
    EXPECT_EQ(semDeclaracao(GeraXMLSafeTrace(*r->pedidos()[0])), kPedido55);
    const std::string romaneio = semDeclaracao(GeraXMLSafeTrace(*r));
    EXPECT_EQ(romaneio, std::string("<pedidos>") + kPedido55 + "</pedidos>");
    // The record is handed over as bare XML; SOAP wrapping around it would be wrong here.
    EXPECT_EQ(romaneio.find("Envelope"), std::string::npos);
    EXPECT_EQ(romaneio.find("Body"), std::string::npos);
}

// One product, an EAN of standard 13 per company: each order's box carries its own company's code.
TEST_F(SafeTrace, TheBoxsProductCodeIsTheEanOfTheOrdersCompany) {
    // Company 2 gets an EAN of its own for the same product 30, differing in the first digit, so
    // the result shows which company's row was read.
    f.row("KORVA_VEN.PARAMETROS", {{"CODIGO_EMPRESA", 2}, {"INTEGRA_SAFE_TRACE", 1},
                                   {"DESTINATARIO_SAFE_TRACE", "resp@frigo2.com"}})
        .row("KORVA_FIS.EMPRESA", {{"CODIGO_EMPRESA", 2}, {"RAZAO_SOCIAL", "FRIGO OESTE"}, {"SIF", "5678"}})
        .row("KORVA_VEN.PRODUTO_EAN", {{"ID_PRODUTO_EAN", 2}, {"CODIGO_PRODUTO", 30}, {"GTIN", "27891234567899"},
                                       {"PADRAO", "13"}, {"CODIGO_EMPRESA", 2}});
    pedido(56, 91, 300, 8002, 10);
    // pedido always writes company 1, so the order is moved to company 2 afterwards.
    banco->execute("UPDATE KORVA_VEN.PEDIDO SET CODIGO_EMPRESA = 2 WHERE SEQUENCIAL_PEDIDO = 56");
    // 17891234567892 without its last digit.
    EXPECT_EQ(registro(55)->pedidos()[0]->caixas()[0]->codigoProduto(), 1789123456789LL);
    auto r56 = registro(56);
    ASSERT_EQ(r56->pedidos().size(), 1u);
    // The order's own SIF also follows its company: 5678, not the 1234 of company 1.
    EXPECT_EQ(r56->pedidos()[0]->sifFrigorifico(), "5678");
    EXPECT_EQ(r56->pedidos()[0]->caixas()[0]->codigoProduto(), 2789123456789LL);
    // Without an EAN of its company the box takes the product's bar code, not another company's EAN.
    banco->execute("DELETE FROM KORVA_VEN.PRODUTO_EAN WHERE CODIGO_EMPRESA = 2");
    // The bar code already has 13 digits and is taken whole, unlike the GTIN, which is cut by one.
    EXPECT_EQ(registro(56)->pedidos()[0]->caixas()[0]->codigoProduto(), 7891234567895LL);
}

TEST_F(SafeTrace, WeightsCarryThousandsAndThreeDecimalsWhateverTheirSize) {
    // The format is fixed: comma for thousands, point for decimals, always three places. 0.5 keeps
    // its leading zero, and 1234567.0625, an exact half at the third place, rounds up to .063.
    for (auto [peso, texto] : std::initializer_list<std::pair<double, const char*>>{
             {1234.5, "1,234.500"}, {250, "250.000"}, {12345.5, "12,345.500"}, {0.5, "0.500"}, {1234567.0625, "1,234,567.063"}})
        EXPECT_EQ(PesoSafeTrace(peso), texto) << peso;
    // The same format has to arrive through the record, not just from the function called
    // directly.
    banco->execute("UPDATE KORVA_VEN.ITEM_PEDIDO_LOTE SET PESO = 12345.5");
    EXPECT_EQ(registro(55)->pedidos()[0]->caixas()[0]->pesoLiquidoProduto(), "12,345.500");
}

TEST_F(SafeTrace, TheBoxsProductNameAndNumberAreCutInCharactersNotBytes) {
    banco->execute("UPDATE KORVA_VEN.PRODUTO SET DESCRICAO = 'CORAÇÃO BOVINO CONGELADOS EMBALADO'");
    banco->execute("UPDATE KORVA_PCP.LOTE_ENTRADA SET NUMERO_CAIXA = 'CAIXA-AÇOUGUE-0001' WHERE ID_LOTE_ENTRADA = 8001");
    auto r = registro(55);
    // 25 characters are 27 bytes here, because Ç and Ã take two each in UTF-8. Cut at 25 bytes,
    // the name would end in CONGELAD.
    EXPECT_EQ(r->pedidos()[0]->caixas()[0]->nomeProduto(), "CORAÇÃO BOVINO CONGELADOS");
    // The box number stops at 15 characters, which is 16 bytes with its Ç; the last three digits
    // fall away.
    EXPECT_EQ(r->pedidos()[0]->caixas()[0]->idCaixa(), "CAIXA-AÇOUGUE-0");
}

TEST_F(SafeTrace, APlantWithoutSlaughterRecordsTakesTheBoxesRawMaterial) {
    // Without slaughter records and without a slaughter date on the lots, the builder has to turn
    // to the production order behind the box.
    banco->execute("DELETE FROM KORVA_PEC.REGISTRO_ABATE");
    banco->execute("UPDATE KORVA_PCP.LOTE_ENTRADA SET DATA_ABATE = NULL");
    auto r = registro(55);
    // A plain pointer into the tree that r owns, valid only while r lives.
    auto* caixa = r->pedidos()[0]->caixas()[0];
    EXPECT_EQ(caixa->loteDesossa()->inter(), "2026-05-29 UTC");
    // The SIF comes from the production order as well, although the box's own lot still says 1234.
    EXPECT_EQ(caixa->sifFrigorifico(), "999");
    // a box received from another plant takes the received item's
    f.row("KORVA_VEN.ITEM_RECEPCAO_PRODUTO", {{"ID_ITEM_RECEPCAO_PRODUTO", 400}, {"DATA_ABATE", dia(2026, 5, 20)}, {"SIF", "777"}});
    // Only the box lot is tied to the received item. Its May 20 and 777 now win over the
    // production order's May 29 and 999.
    banco->execute("UPDATE KORVA_PCP.LOTE_ENTRADA SET ID_ITEM_RECEPCAO_PRODUTO = 400 WHERE ID_LOTE_ENTRADA = 8001");
    // Kept in a second variable so that the first record stays alive for the checks on entries at
    // the end.
    auto recebida = registro(55);
    caixa = recebida->pedidos()[0]->caixas()[0];
    EXPECT_EQ(caixa->loteDesossa()->inter(), "2026-05-20 UTC");
    EXPECT_EQ(caixa->sifFrigorifico(), "777");
    // no entry row: the order's protein stays empty
    EXPECT_EQ(r->pedidos()[0]->entradas().size(), 0u);
    EXPECT_EQ(r->pedidos()[0]->tipoProteina(), "");
}

TEST_F(SafeTrace, SlaughterDataOfAnotherPlantIsReadThroughItsLinkForThatOrderOnly) {
    // The quarter of order 55 was slaughtered at plant 2, whose database holds record 300; order 56's
    // quarter (record 301) was slaughtered here.
    const std::string planta = (std::filesystem::temp_directory_path() / ("zv-planta-" + std::to_string(::getpid()) + ".db")).string();
    // The file must hold the schema before it is opened, since the session below is told not to
    // create one.
    database::TestDatabase::writeImage(planta);
    {
        // The block closes this session before the file is attached as a link, so the rows are
        // written and the file is released.
        db::Session remota(planta, db::SessionOptions{.create = false});
        database::Fixture fr(remota);
        // The remote plant has the same keys as the local one; only the company's name and the
        // animal's sex, F against M, show which database answered.
        ladoAbate(fr, "FRIGO NORTE");
        registroAbate(fr, 300, "F");
    }
    // Removes the local copy, so record 300 can be found only through the link.
    banco->execute("DELETE FROM KORVA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 300");
    registroAbate(f, 301, "M");
    pedido(56, 91, 301, 8002, 10);
    // The path to the link: received item 400 names origin company 2, and the unit row of that
    // company names the link PLANTA2.
    f.row("KORVA_VEN.ITEM_RECEPCAO_PRODUTO", {{"ID_ITEM_RECEPCAO_PRODUTO", 400}})
        .row("KORVA_VEN.CONSISTENCIA_ITEM_RECEPCAO", {{"ID_CONSISTENCIA_ITEM_RECEPCAO", 1}, {"ID_ITEM_RECEPCAO_PRODUTO", 400},
                                                      {"CODIGO_EMPRESA_ORIGEM", 2}})
        .row("KORVA.UNIDADE", {{"CODIGO_EMPRESA", 2}, {"DBLINK", "PLANTA2"}});
    // 8101 is the raw lot that the boning of order 55 weighed, not the box itself. The raw lot of
    // order 56 is left untied, so that order is read locally.
    banco->execute("UPDATE KORVA_PCP.LOTE_ENTRADA SET ID_ITEM_RECEPCAO_PRODUTO = 400 WHERE ID_LOTE_ENTRADA = 8101");

    // a link name that no linked database answers to fails the record
    try {
        // Tried before the link is attached, so the name resolves to nothing yet.
        registro(55);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Erro na geração dos dados de Integração Safe Trace: ", 0), 0u) << e.what();
    }
    // From here the same record can be built, with no change to the rows.
    banco->attachLink("PLANTA2", planta);
    auto r55 = registro(55);
    ASSERT_EQ(r55->pedidos()[0]->entradas().size(), 1u);
    EXPECT_EQ(r55->pedidos()[0]->entradas()[0]->sexo(), "F");
    EXPECT_EQ(r55->pedidos()[0]->entradas()[0]->razaosocialFrigorifico(), "FRIGO NORTE");
    // Built after a record that used the link, to show that the link does not carry over to the
    // next order.
    auto r56 = registro(56);
    ASSERT_EQ(r56->pedidos()[0]->entradas().size(), 1u);
    EXPECT_EQ(r56->pedidos()[0]->entradas()[0]->sexo(), "M");
    EXPECT_EQ(r56->pedidos()[0]->entradas()[0]->razaosocialFrigorifico(), "FRIGO SUL");
    std::filesystem::remove(planta);

    // a link value that is no plain name is never put into a statement
    banco->execute("UPDATE KORVA.UNIDADE SET DBLINK = 'X; DROP TABLE KORVA_VEN.PEDIDO'");
    // The record is refused for the link value itself; the count below confirms that orders 55 and
    // 56 are still there.
    EXPECT_THROW(registro(55), std::runtime_error);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KORVA_VEN.PEDIDO"), 2);
}

TEST_F(SafeTrace, ACutsBoningIsTracedToTheEarlierBoningsQuarters) {
    // Order 57's box comes from table 92, which boned a lot (8103) that table 90's boning produced.
    pedido(57, 92, 300, 8003, 5);
    // This and the next statement remove both direct ties from the later boning to the animal, the
    // boning's record and the raw lot's quarter. Only the way through table 90 remains.
    banco->execute("UPDATE KORVA_PEC.PESAGEM_DESOSSA SET ID_REGISTRO_ABATE = NULL WHERE ID_PESAGEM_DESOSSA = 9200");
    banco->execute("DELETE FROM KORVA_PCP.QUARTEIO WHERE ID_QUARTEIO = 8003");
    // Makes raw lot 8103 a product of table 90, so the trace runs from box 8003 to table 92, lot
    // 8103, table 90, boning 9000 and record 300.
    banco->execute("UPDATE KORVA_PCP.LOTE_ENTRADA SET ID_TABELA_PCP = 90, CODIGO_SIF = '5678' WHERE ID_LOTE_ENTRADA = 8103");
    banco->execute("UPDATE KORVA_PEC.ORDEM_COMPRA_GADO SET ID_ENTIDADE_PROPRIETARIO = 340");
    auto r = registro(57);
    auto entradas = r->pedidos()[0]->entradas();
    ASSERT_EQ(entradas.size(), 1u);
    // The entry shows the earlier boning, table 90 and lot 9000; the later one would have given 92
    // and 9200.
    EXPECT_EQ(entradas[0]->numeroPedido(), "90");
    EXPECT_EQ(entradas[0]->loteDesossa(), "9000");
    EXPECT_EQ(entradas[0]->dataDesossa(), "2026-06-01 08:00:00 UTC");
    // The boning's SIF is the one just set on lot 8103, while the number and date come from the
    // earlier boning.
    EXPECT_EQ(entradas[0]->sifDesossa(), "5678");
    EXPECT_EQ(entradas[0]->razaoSocialPropriedade(), "JOSE PRODUTOR");
    EXPECT_EQ(r->pedidos()[0]->tipoProteina(), "BOVINO");
}

TEST_F(SafeTrace, ACustomerWithoutCnpjFailsItsRecord) {
    // The head office's number is filled in to show that it does not stand in for the customer's
    // own in the box.
    banco->execute("UPDATE KORVA_FIN.CLIENTE SET CGC = NULL, CGC_MATRIZ = '44555666000177'");
    try {
        registro(55);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        // The builder puts its prefix before the cause, here the conversion of an empty text to a
        // number.
        EXPECT_EQ(std::string(e.what()), "Erro na geração dos dados de Integração Safe Trace: '' is not a valid integer value");
    }
    // sent: a load never sent before has no row to mark; the notification names none
    responde("OK");
    // The send adds a prefix of its own, so both stand in the final message.
    EXPECT_EQ(erroDoEnvio(), "Falha no envio do XML. Erro: Erro na geração dos dados de Integração Safe Trace: '' is not "
                             "a valid integer value");
    // The record is built before the library is called, so a failure there reaches neither the
    // service nor the load's table.
    EXPECT_TRUE(chamadas.empty());
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KORVA_VEN.SAFETRACE"), 0);
    EXPECT_EQ(banco->scalar("SELECT CHAVE FROM KORVA.NOTIFICACAO").asString(), "0");
}

TEST_F(SafeTrace, AnAcceptedSendStoresTheRecordsAndMarksTheLoadSent) {
    responde("OK");
    EnviaRomaneioSafeTrace(true, 70, 1);
    // The load has one order, hence one call.
    ASSERT_EQ(chamadas.size(), 1u);
    EXPECT_EQ(chamadas[0].endereco, "http://st/ws");
    // Both values are stored with blanks around them and arrive trimmed.
    EXPECT_EQ(chamadas[0].usuario, "conta");
    EXPECT_EQ(chamadas[0].senha, "s3nha");
    // The text given to the library ends in a line break, while the comparisons with stored copies
    // strip it.
    EXPECT_EQ(chamadas[0].xml.substr(chamadas[0].xml.size() - 2), "\r\n");
    EXPECT_NE(chamadas[0].xml.find(kPedido55), std::string::npos);
    // The stored copy is the whole load in its pedidos element, with no trace of the password.
    auto rs = banco->query("SELECT SITUACAO, USUARIO_ENVIO, DATA_ENVIO, ENVIADO_MANUAL, XML_REMESSA FROM KORVA_VEN.SAFETRACE"
                           " WHERE SEQUENCIAL_ROMANEIO = 70");
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(rs.rows[0][0].asString(), "E");
    EXPECT_EQ(rs.rows[0][1].asString(), "JOAO");
    EXPECT_FALSE(rs.rows[0][2].isNull());
    EXPECT_EQ(rs.rows[0][3].asInt(), 0);
    EXPECT_EQ(semDeclaracao(rs.rows[0][4].asString()), std::string("<pedidos>") + kPedido55 + "</pedidos>");
    EXPECT_EQ(rs.rows[0][4].asString().find("s3nha"), std::string::npos);
    // The order gets a row of its own beside the load's, with the same E status.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KORVA_VEN.SAFETRACE_PEDIDO WHERE SEQUENCIAL_PEDIDO = '55' AND SITUACAO = 'E'"), 1);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KORVA.NOTIFICACAO"), 0);
    // a second run updates the stored rows instead of adding others
    EnviaRomaneioSafeTrace(true, 70, 1);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KORVA_VEN.SAFETRACE"), 1);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KORVA_VEN.SAFETRACE_PEDIDO"), 1);
}

TEST_F(SafeTrace, ARefusalMarksTheLoadPendingAndQueuesANotificationEachTime) {
    // The first, accepted send creates the row, so the refusal after it has something to turn from
    // E to P.
    responde("OK");
    EnviaRomaneioSafeTrace(true, 70, 1);
    responde("falha xyz");
    // The caller's message names the order after the service's words; the notification below names
    // the load instead.
    EXPECT_EQ(erroDoEnvio(), "Falha no envio do XML. Erro: falha xyz Pedido: 55");
    EXPECT_EQ(banco->scalar("SELECT SITUACAO FROM KORVA_VEN.SAFETRACE").asString(), "P");
    auto rs = banco->query("SELECT ASSUNTO, MENSAGEM, DESTINATARIO, TABELA, CHAVE, TIPO, ENVIADO, CODIGO_EMPRESA"
                           " FROM KORVA.NOTIFICACAO");
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(rs.rows[0][0].asString(), "Falha envio/estrutura Integração Safe Trace");
    // The service's words follow the fixed sentence directly, with no blank between them.
    EXPECT_EQ(rs.rows[0][1].asString(), "Falha ao enviar o XML de Integração Safe Trace para o romanenio 70.falha xyz");
    EXPECT_EQ(rs.rows[0][2].asString(), "resp@frigo.com");
    EXPECT_EQ(rs.rows[0][3].asString(), "KORVA_VEN.SAFETRACE");
    // The key is the stored row's id as text; it is 0 when the load has no row, as in the test of
    // the customer without a number.
    EXPECT_EQ(rs.rows[0][4].asString(), banco->scalar("SELECT TO_CHAR(ID_SAFETRACE) FROM KORVA_VEN.SAFETRACE").asString());
    // Three columns in one comparison: type E, not yet sent 0, company 1.
    EXPECT_EQ(rs.rows[0][5].asString() + rs.rows[0][6].asString() + rs.rows[0][7].asString(), "E01");
    // the automatic text of the company: its subject, and the load key wherever its mark stands
    f.row("KORVA.PROCESSO_NOTIFICACAO", {{"ID_PROCESSO_NOTIFICACAO", 4}, {"REMETENTE_DEFAULT", "ti@frigo.com"}})
        .row("KORVA.AUTO_TEXTO", {{"ID_AUTO_TEXTO", 8}, {"ID_PROCESSO_NOTIFICACAO", 4}, {"ASSUNTO", "Safe Trace"},
                                  {"MENSAGEM", "Romaneio <sequencial_romaneio>: "}});
    banco->execute("UPDATE KORVA_VEN.PARAMETROS SET ID_AUTO_TEXTO_SAFE_TRACE = 8");
    EXPECT_NE(erroDoEnvio(), "");
    // The repeated failure adds a second row and leaves the first unsent one alone.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KORVA.NOTIFICACAO"), 2);
    // Newest first, so row 0 is the notification just written.
    auto ultima = banco->query("SELECT ASSUNTO, MENSAGEM, REMETENTE, ID_PROCESSO_NOTIFICACAO FROM KORVA.NOTIFICACAO"
                               " ORDER BY ID_NOTIFICACAO DESC");
    EXPECT_EQ(ultima.rows[0][0].asString(), "Safe Trace");
    // The mark in the company's text becomes 70, and the service's words are put at the end.
    EXPECT_EQ(ultima.rows[0][1].asString(), "Romaneio 70: falha xyz");
    // The sender comes from the default of the process that the automatic text belongs to.
    EXPECT_EQ(ultima.rows[0][2].asString(), "ti@frigo.com");
    EXPECT_EQ(ultima.rows[0][3].asInt(), 4);
}

// The send reads the stored XML on a connection of its own, set up as the module's: without the role's
// password it cannot connect, and the load is left pending.
TEST_F(SafeTrace, TheSendsConnectionEnablesTheModulesRole) {
    responde("OK");
    const auto conf = std::filesystem::temp_directory_path() / ("zv-sem-papel-" + std::to_string(::getpid()) + ".conf");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // settings read it. It sets nothing for the role's password.
    std::ofstream(conf) << "integration_ca_file=\n";
    ::chmod(conf.c_str(), 0600);
    console::DefineConfiguracoes(sys::Settings(conf));
    const std::string e = erroDoEnvio();
    // Puts the usual settings back before the checks, so later code does not run with the reduced
    // ones.
    banco.configura(true);
    std::filesystem::remove(conf);
    EXPECT_EQ(e.rfind("Falha no envio do XML. Erro: ", 0), 0u) << e;
    EXPECT_NE(e.find("A senha do papel KORVA_USER"), std::string::npos) << e;
    EXPECT_TRUE(chamadas.empty());
    // The row exists although the connection failed, so the record is stored before the send
    // connects.
    EXPECT_EQ(banco->scalar("SELECT SITUACAO FROM KORVA_VEN.SAFETRACE").asString(), "P");
}

// Columns stay emptied from round to round, so by the last one all four are null and the URL's
// message still wins. That fixes the order as URL, user, password, recipient.
TEST_F(SafeTrace, MissingParametersRaiseInOrderAndWriteNothing) {
    responde("OK");
    struct Caso {
        const char *coluna, *mensagem;
    };
    // emptied from the last to the first: each message shows while the ones before it still pass
    for (const Caso& c : {Caso{"DESTINATARIO_SAFE_TRACE",
                               "O email do destinatário de Notificação em caso de falha de envio/estrutura não está "
                               "parametrizado!"},
                          Caso{"SENHA_SAFE_TRACE", "A Senha do webservice não está parametrizado!"},
                          Caso{"USUARIO_SAFE_TRACE", "O Usuário do webservice não está parametrizado!"},
                          Caso{"URL_SAFE_TRACE", "URL do webservice não está parametrizado!"}}) {
        banco->execute(std::string("UPDATE KORVA_VEN.PARAMETROS SET ") + c.coluna + " = NULL");
        EXPECT_EQ(erroDoEnvio(), c.mensagem);
    }
    // A missing parameter stops everything before the first write; unlike a failed send, it does
    // not even queue a notification.
    EXPECT_TRUE(chamadas.empty());
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KORVA_VEN.SAFETRACE"), 0);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KORVA.NOTIFICACAO"), 0);
    // switched off: nothing at all
    banco->execute("UPDATE KORVA_VEN.PARAMETROS SET INTEGRA_SAFE_TRACE = 0");
    // The parameters are still null here, so the switch must be read before they are checked.
    EXPECT_EQ(erroDoEnvio(), "");
}

TEST_F(SafeTrace, WithoutTheLibraryTheSendFailsWithItsMessage) {
    // An empty factory makes the send look for the shared library, and the fixture has configured
    // none.
    DefineEnvioSafeTrace({});
    EXPECT_EQ(erroDoEnvio(),
              "Falha no envio do XML. Erro: DLLSafeTrace não localizada na raiz da aplicação! Por favor verifique.");
    // The library is sought only after the record is stored, so the row remains as pending and one
    // notification is queued.
    EXPECT_EQ(banco->scalar("SELECT SITUACAO FROM KORVA_VEN.SAFETRACE").asString(), "P");
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KORVA.NOTIFICACAO"), 1);
}

TEST_F(SafeTrace, AnOrderWhoseOwnCustomerIsInactiveSendsNothingAndStampsNoSend) {
    // the head office keeps the traceability: the record is stored, but the send reads only the order's
    // own customer
    f.row("KORVA_FIN.CLIENTE", {{"CODIGO_CLIENTE", 10}, {"CGC", "44.555.666/0002-58"}, {"CGC_MATRIZ", "44.555.666/0001-77"},
                                {"ATIVO_SAFE_TRACE", 0}});
    // Customers 9 and 10 now share a head office number, and only customer 9 is active.
    banco->execute("UPDATE KORVA_FIN.CLIENTE SET CGC_MATRIZ = '44.555.666/0001-77' WHERE CODIGO_CLIENTE = 9");
    banco->execute("UPDATE KORVA_VEN.PEDIDO SET CODIGO_CLIENTE = 10");
    responde("OK");
    // Must not raise: having nothing to send counts as a normal end.
    EnviaRomaneioSafeTrace(true, 70, 1);
    EXPECT_TRUE(chamadas.empty());
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KORVA_VEN.SAFETRACE_PEDIDO"), 1);
    auto rs = banco->query("SELECT SITUACAO, DATA_ENVIO, USUARIO_ENVIO FROM KORVA_VEN.SAFETRACE");
    // The load is marked E, but with no date and no user, which tells it from a load that was
    // really handed over.
    EXPECT_EQ(rs.rows[0][0].asString(), "E");
    EXPECT_TRUE(rs.rows[0][1].isNull());
    EXPECT_TRUE(rs.rows[0][2].isNull());
}

TEST_F(SafeTrace, ALoadWithoutTraceableCustomersWritesNothing) {
    banco->execute("UPDATE KORVA_FIN.CLIENTE SET ATIVO_SAFE_TRACE = 0");
    // A refusing answer is set up so that an unwanted call would raise and fail the test.
    responde("falha");
    EnviaRomaneioSafeTrace(true, 70, 1);
    EXPECT_TRUE(chamadas.empty());
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KORVA_VEN.SAFETRACE"), 0);
}

// The service's library as the installation holds it: a shared object in the configured folder.
class BibliotecaSafeTrace : public ::testing::Test {
protected:
    void SetUp() override {
        std::string modelo = (std::filesystem::temp_directory_path() / "zv-safetrace-XXXXXX").string();
        // mkdtemp writes the unique name over the six X characters in place, so it needs a
        // writable string that ends with them.
        pasta = ::mkdtemp(modelo.data());
        instala(ZV_SAFETRACE_LIB);
        const auto conf = pasta / "settings.conf";
        // Written and closed in one statement, then read by the settings below; it points the
        // library folder at the temporary one.
        std::ofstream(conf) << "safetrace_library_folder=" << pasta.string() << "\n";
        ::chmod(conf.c_str(), 0600);
        ::unsetenv("ZARVENTO_SAFETRACE_LIBRARY_FOLDER");
        console::DefineConfiguracoes(sys::Settings(conf));
    }
    void TearDown() override {
        // Names a file that does not exist, so no folder is configured by the time this one is
        // deleted.
        console::DefineConfiguracoes(sys::Settings(pasta / "nenhum.conf"));
        std::filesystem::remove_all(pasta);
    }
    // Installs a build under the one file name that the loader expects, whatever the source is
    // called. Overwriting lets a test swap libraries, and the mode set afterwards lets only the
    // owner write.
    void instala(const char* biblioteca) {
        const auto destino = pasta / "DLLSafeTrace.so";
        std::filesystem::copy_file(biblioteca, destino, std::filesystem::copy_options::overwrite_existing);
        ::chmod(destino.c_str(), 0755);
        ::chmod(pasta.c_str(), 0755);
    }
    // An unexpected success returns its own prefix, so it can never match one of the expected
    // messages.
    std::string erro(const std::string& usuario = "conta") {
        try {
            return "sem erro: " + ChamaEnvioXMLSafeTrace("http://st/ws", "<pedido/>\r\n", usuario, "s3nha");
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    std::filesystem::path pasta;
};

// The double answers with lengths: 4 for the user name in the one-byte code page, 11 for nine
// characters of XML plus its line break, 5 for the password. The user's text itself must come back
// converted to UTF-8.
TEST_F(BibliotecaSafeTrace, TheLibraryIsCalledWithTextsInTheWorkstationsCodePage) {
    EXPECT_EQ(CaminhoBibliotecaSafeTrace(), (pasta / "DLLSafeTrace.so").string());
    // "João" is five bytes of UTF-8 and four of Windows-1252; the answer comes back as UTF-8
    EXPECT_EQ(ChamaEnvioXMLSafeTrace("http://st/ws", "<pedido/>\r\n", "João", "s3nha"), "OK http://st/ws 4 João 11 5");
}

TEST_F(BibliotecaSafeTrace, ItsFailuresKeepTheirMessages) {
    // This build loads but lacks the envioXML export, so the failure comes at the lookup of the
    // function.
    instala(ZV_SAFETRACE_LIB_SEM_ENVIO);
    EXPECT_EQ(erro().rfind("Falha na comunicação com o WebService Safe Trace ", 0), 0u) << erro();
    // a folder others may write to is never loaded from
    instala(ZV_SAFETRACE_LIB);
    ::chmod(pasta.c_str(), 0777);
    // The library in the folder is a working one again, so the refusal comes from the folder's
    // mode alone.
    EXPECT_EQ(erro().rfind("DLLSafeTrace em uma pasta que outros usuários podem alterar", 0), 0u) << erro();
    ::chmod(pasta.c_str(), 0755);
    // The folder's mode is back to normal by now, so the missing file is the reason for the next
    // message.
    std::filesystem::remove(pasta / "DLLSafeTrace.so");
    EXPECT_EQ(erro(), "DLLSafeTrace não localizada na raiz da aplicação! Por favor verifique.");
    // no folder configured: not found either
    console::DefineConfiguracoes(sys::Settings(pasta / "nenhum.conf"));
    EXPECT_EQ(erro(), "DLLSafeTrace não localizada na raiz da aplicação! Por favor verifique.");
}

TEST(SafeTraceProxy, TheServiceInterfaceAndTheRecordTypesAreRegisteredOnce) {
    bool interfaceRegistrada = false;
    for (const auto& r : soap::InvRegistry().records())
        interfaceRegistrada = interfaceRegistrada || (r.operation == "RegisterInterface" && r.fields[0] == "LeitorCarnesWS");
    EXPECT_TRUE(interfaceRegistrada);
    std::vector<std::string> classes;
    for (const auto& r : soap::RemClassRegistry().records())
        if (r.operation == "RegisterXSClass" && r.fields.at(1) == "http://ws.safetrace.local/") classes.push_back(r.fields.at(2));
    for (const char* c : {"romaneio", "pedido", "caixa", "loteDesossa", "entrada"})
        EXPECT_NE(std::find(classes.begin(), classes.end(), c), classes.end()) << c;
    // Counted after the first registration, so the explicit second initialization must leave both
    // numbers as they are.
    const auto inv = soap::InvRegistry().records().size();
    const auto rem = soap::RemClassRegistry().records().size();
    WSIntegracaoSafeTrace::initialization();
    EXPECT_EQ(soap::InvRegistry().records().size(), inv);
    EXPECT_EQ(soap::RemClassRegistry().records().size(), rem);
    // a record owns its parts: destroying it frees them
    const auto vivos = soap::TRemotable::liveInstances();
    {
        // The load is on the stack and the rest on the heap. Each part passes to its parent
        // through a setter, which then owns it, so the test deletes nothing itself.
        S::romaneio r;
        auto* p = new S::pedido;
        auto* c = new S::caixa;
        c->loteDesossa(new S::loteDesossa);
        p->caixas(soap::Array<S::caixa>{c});
        p->entradas(soap::Array<S::entrada>{new S::entrada});
        r.pedidos(soap::Array<S::pedido>{p});
        EXPECT_TRUE(r.pedidos_Specified());
        // Five live objects: the load, the order, the box, its loteDesossa and the entry.
        EXPECT_EQ(soap::TRemotable::liveInstances(), vivos + 5);
    }
    // Leaving the block destroys the load, which must take the other four with it; a part left
    // behind would keep the count above its start.
    EXPECT_EQ(soap::TRemotable::liveInstances(), vivos);
}

}  // namespace
}  // namespace integrations::safetrace::teste
