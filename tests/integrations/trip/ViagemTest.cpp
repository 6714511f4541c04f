// The trip of a load as PreencheViagem gathers it from the database.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "integrations/trip/U_IntegracaoMonitoramento.h"
#include "platform/net/soap/XSValues.h"
#include "tests/integrations/trip/BancoViagem.h"

namespace integrations::trip::teste {
namespace {

namespace R = WSIntegracaoRavex;

// Checks what PreencheViagem puts into a trip object for a load held in a test database. Each test
// first adds or deletes rows through the BancoViagem fixture member, then calls PreencheViagem
// with load number 10, and finally reads the filled trip, its deliveries, their invoices and items
// through the accessors. The rows must be in place before that call, because the expectations look
// at the object and not at the database. Invoice numbers are gathered into a plain list, so that
// one comparison covers count, content and order.
std::vector<std::string> numeros(R::Entrega& e) {
    std::vector<std::string> n;
    auto nfs = e.NotasFiscais();
    for (std::size_t i = 0; i < nfs.size(); ++i) n.push_back(nfs[i]->Numero());
    return n;
}

// GoogleTest builds a new fixture for each test, so rows and trip contents never carry over from
// one test to the next. The fixture shares its name with the trip type, which is why the latter is
// written with the R qualifier.
class Viagem : public ::testing::Test {
protected:
    BancoViagem banco;
    R::Viagem v;
};

TEST_F(Viagem, EachInvoiceSitsInOneDeliveryByPlaceOrByCustomer) {
    banco.cliente(5, "55666777000188");
    // The place belongs to the same customer 5 as the plain orders, so only the place can split
    // the deliveries.
    banco.f.row("KORVA_FIN.LOCAL_ENTREGA", {{"SEQUENCIAL_LOCAL_ENTREGA", 9}, {"CODIGO_CLIENTE", 5}, {"CODIGO_LOCAL", "L9"},
                                            {"ENDERECO", "Av. B"}, {"NUMERO", "7"}, {"LATITUDE", -27.1}});
    // A null place leaves the customer to identify the delivery: orders 1 and 2 share one, while
    // order 3 with place 9 gets its own.
    banco.pedido(1, 10, 5, db::Value(), 100.0, 1);
    banco.pedido(2, 10, 5, db::Value(), 50.0, 1);
    banco.pedido(3, 10, 5, db::Value(9), 25.0, 2);
    PreencheViagem(v, 10);

    auto entregas = v.Entregas();
    // Stops the test here on a wrong count, since the lines below index both deliveries.
    ASSERT_EQ(entregas.size(), 2u);
    EXPECT_EQ(entregas[0]->Codigo(), "55666777000188");
    EXPECT_EQ(entregas[0]->Endereco(), "Rua A 12");
    EXPECT_EQ(numeros(*entregas[0]), (std::vector<std::string>{"100", "200"}));
    // 100.0 + 50.0 from the two orders without a place; the trip total further down adds the 25.0
    // of the third, giving 175.0.
    EXPECT_EQ(entregas[0]->Valor()->text(), "150.0");
    EXPECT_EQ(entregas[1]->Codigo(), "L9");
    EXPECT_EQ(entregas[1]->Endereco(), "Av. B 7");
    EXPECT_EQ(entregas[1]->Latitude()->text(), "-27.1");
    EXPECT_EQ(numeros(*entregas[1]), (std::vector<std::string>{"300"}));
    EXPECT_EQ(v.Valor()->text(), "175.0");
    // the orders have no sales representative and keep their invoices
    EXPECT_EQ(entregas[0]->NotasFiscais()[0]->CodigoVendedor(), "");
    // A single space, unlike the empty seller code above; the exact comparison keeps the two
    // apart.
    EXPECT_EQ(entregas[0]->NotasFiscais()[0]->CodigoPromotor(), " ");
    EXPECT_EQ(entregas[0]->NotasFiscais()[0]->TipoOperacao(), "E");
    EXPECT_EQ(entregas[0]->NotasFiscais()[0]->DivisaoEmpresarial(), 1);
}

// No customer or order is added, so load 10 is read just as a new BancoViagem holds it.
TEST_F(Viagem, TheTripRowFillsTheTripsOwnElements) {
    PreencheViagem(v, 10);
    EXPECT_EQ(v.Identificador(), "10");
    EXPECT_EQ(v.CNPJUnidade(), "11222333000144");
    EXPECT_EQ(v.CodigoOrigem(), "4204202");
    EXPECT_EQ(v.CodigoDestino(), "3");
    EXPECT_EQ(v.Destino(), "Oeste");
    EXPECT_EQ(v.TemperaturaMinima(), -18);
    EXPECT_EQ(v.TemperaturaMaxima(), -12);
    EXPECT_EQ(v.Tipo(), "FRIO");
    EXPECT_EQ(v.Placa(), "ABC1D23");
    EXPECT_EQ(v.IdTransportadora(), 44);
    EXPECT_EQ(v.Origem(), " ");
    // no delivery: the date-time 0 and a value of 0.0
    EXPECT_TRUE(v.Entregas().empty());
    EXPECT_EQ(v.Valor()->text(), "0.0");
    ASSERT_TRUE(v.EstimativaInicio());
    // Day 0 of the date-time count is 30 December 1899, so an estimate with no delivery behind it
    // is present but holds that date.
    EXPECT_EQ(v.EstimativaInicio()->year(), 1899);
    EXPECT_EQ(v.EstimativaInicio()->month(), 12);
    EXPECT_EQ(v.EstimativaInicio()->day(), 30);
    EXPECT_EQ(v.EstimativaFim()->day(), 30);
}

TEST_F(Viagem, SumsCarryOneDecimalPlaceAndItemLinesNumberInOneByte) {
    banco.cliente(5, "1");
    banco.f.row("KORVA_VEN.PRODUTO", {{"CODIGO_PRODUTO", 77}, {"DESCRICAO", "Picanha"}});
    banco.pedido(1, 10, 5, db::Value(), 1234.56);
    // More than 256 items are needed to see the one-byte line number wrap around.
    for (int i = 1; i <= 300; ++i)
        banco.f.row("KORVA_VEN.ITEM_SAIDA_PRODUTO", {{"SEQUENCIAL_NOTA_SAIDA", 10}, {"CODIGO_PRODUTO", 77},
                                                     {"SEQUENCIA", i}, {"QUANTIDADE", 1}, {"PESO", 2.5}});
    PreencheViagem(v, 10);
    ASSERT_EQ(v.Entregas().size(), 1u);
    // The delivery and trip sums are rounded to one decimal, 1234.56 to 1234.6, while the invoice
    // keeps both of its decimals.
    EXPECT_EQ(v.Entregas()[0]->Valor()->text(), "1234.6");
    EXPECT_EQ(v.Valor()->text(), "1234.6");
    EXPECT_EQ(v.Entregas()[0]->NotasFiscais()[0]->Valor()->text(), "1234.56");
    auto itens = v.Entregas()[0]->NotasFiscais()[0]->Itens();
    ASSERT_EQ(itens.size(), 300u);
    EXPECT_EQ(itens[0]->Sequencia(), 1);
    EXPECT_EQ(itens[254]->Sequencia(), 255);
    EXPECT_EQ(itens[255]->Sequencia(), 0);
    EXPECT_EQ(itens[299]->Sequencia(), 44);
    EXPECT_EQ(itens[0]->PesoUnitario()->text(), "2.5");
    EXPECT_EQ(itens[0]->Lote(), " ");
}

TEST_F(Viagem, ATranshippedLoadsInvoicesTravelInItsMastersTrip) {
    banco.cliente(5, "1");
    // Load 11 names load 10 as its master, so order 2, booked on 11, must turn up in the trip of
    // 10.
    banco.f.row("KORVA_VEN.ROMANEIO", {{"SEQUENCIAL_ROMANEIO", 11}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_REGIAO_VENDA", 3},
                                       {"TRANSBORDO_CARGA", 1}, {"POSSUI_ROMANEIO_TRANSBORDO", 1},
                                       {"SEQUENCIAL_ROMANEIO_MESTRE", 10}});
    banco.pedido(1, 10, 5, db::Value(), 10.0);
    banco.pedido(2, 11, 5, db::Value(), 20.0);
    PreencheViagem(v, 10);
    ASSERT_EQ(v.Entregas().size(), 1u);
    EXPECT_EQ(numeros(*v.Entregas()[0]), (std::vector<std::string>{"100", "200"}));

    // Asking for load 11 itself yields no deliveries, so its invoice is not reported in two trips.
    // A separate object is used because the first already holds trip 10.
    R::Viagem propria;
    PreencheViagem(propria, 11);
    EXPECT_TRUE(propria.Entregas().empty());
}

TEST_F(Viagem, ACompanyWithoutCityGivesAnEmptyTrip) {
    // The customer and order are still added below, so the empty result comes from the missing
    // city and not from a lack of deliveries.
    banco->execute("DELETE FROM KORVA_FIN.CIDADE");
    banco.cliente(5, "1");
    banco.pedido(1, 10, 5, db::Value(), 10.0);
    PreencheViagem(v, 10);
    EXPECT_FALSE(v.Identificador_Specified());
    EXPECT_FALSE(v.Entregas_Specified());
    // The total is absent altogether here, whereas a trip that merely has no deliveries carries
    // 0.0.
    EXPECT_EQ(v.Valor(), nullptr);
}

// An order line shipped in two lots counts its own weight once; the lots add their weights and tares.
TEST_F(Viagem, LotAggregatesCountAnOrderLineOnce) {
    banco.cliente(5, "1");
    banco.f.row("KORVA_VEN.PRODUTO", {{"CODIGO_PRODUTO", 77}, {"DESCRICAO", "Costela"}, {"TIPO_CLASSIFICACAO", "CCO"}})
        .row("KORVA_VEN.PRODUTO", {{"CODIGO_PRODUTO", 78}, {"DESCRICAO", "Fraldinha"}, {"TIPO_CLASSIFICACAO", "CCO"}});
    banco.pedido(1, 10, 5, db::Value(), 10.0);
    // Both order lines weigh 100.0 and have two lots each. The lots of the first carry no weight
    // or tare, those of the second carry 40.0 and 50.0 with tares 1.0 and 2.0.
    banco.f.row("KORVA_VEN.ITEM_SAIDA_PRODUTO", {{"SEQUENCIAL_NOTA_SAIDA", 10}, {"CODIGO_PRODUTO", 77}, {"SEQUENCIA", 1}})
        .row("KORVA_VEN.ITEM_SAIDA_PRODUTO", {{"SEQUENCIAL_NOTA_SAIDA", 10}, {"CODIGO_PRODUTO", 78}, {"SEQUENCIA", 2}})
        .row("KORVA_VEN.ITEM_PEDIDO", {{"SEQUENCIAL_ITEM_PEDIDO", 1}, {"SEQUENCIAL_PEDIDO", 1}, {"CODIGO_PRODUTO", 77},
                                       {"MODO_EMBARQUE", "N"}, {"QUANTIDADE_PESO", 100.0}})
        .row("KORVA_VEN.ITEM_PEDIDO", {{"SEQUENCIAL_ITEM_PEDIDO", 2}, {"SEQUENCIAL_PEDIDO", 1}, {"CODIGO_PRODUTO", 78},
                                       {"MODO_EMBARQUE", "N"}, {"QUANTIDADE_PESO", 100.0}})
        .row("KORVA_PCP.LOTE_ENTRADA", {{"ID_LOTE_ENTRADA", 1}, {"DATA_PRODUCAO", db::Value::dateTime(45990)},
                                        {"DATA_VALIDADE", db::Value::dateTime(46100)}})
        .row("KORVA_PCP.LOTE_ENTRADA", {{"ID_LOTE_ENTRADA", 2}, {"DATA_PRODUCAO", db::Value::dateTime(45980)},
                                        {"DATA_VALIDADE", db::Value::dateTime(46200)}})
        .row("KORVA_VEN.ITEM_PEDIDO_LOTE", {{"SEQUENCIAL_ITEM_PEDIDO", 1}, {"ID_LOTE_ENTRADA", 1}})
        .row("KORVA_VEN.ITEM_PEDIDO_LOTE", {{"SEQUENCIAL_ITEM_PEDIDO", 1}, {"ID_LOTE_ENTRADA", 2}})
        .row("KORVA_VEN.ITEM_PEDIDO_LOTE", {{"SEQUENCIAL_ITEM_PEDIDO", 2}, {"ID_LOTE_ENTRADA", 1}, {"PESO", 40.0},
                                            {"TARA_TOTAL", 1.0}})
        .row("KORVA_VEN.ITEM_PEDIDO_LOTE", {{"SEQUENCIAL_ITEM_PEDIDO", 2}, {"ID_LOTE_ENTRADA", 2}, {"PESO", 50.0},
                                            {"TARA_TOTAL", 2.0}});
    PreencheViagem(v, 10);
    auto itens = v.Entregas()[0]->NotasFiscais()[0]->Itens();
    ASSERT_EQ(itens.size(), 2u);
    // Two lots must not double the line's own weight to 200.
    EXPECT_EQ(itens[0]->PesoTotalBruto()->text(), "100");
    // Lot weights take the place of the line's 100 when present: 40 + 50 + 1 + 2 = 93.
    EXPECT_EQ(itens[1]->PesoTotalBruto()->text(), "93");
    ASSERT_TRUE(itens[0]->FabricadoEm());
    EXPECT_EQ(itens[0]->FabricadoEm()->text().substr(0, 10), "2025-11-19");  // the earlier lot
    // Each date is the earliest among the lots by itself: production day 45980 comes from lot 2,
    // expiry day 46100 from lot 1.
    EXPECT_EQ(itens[0]->ValidoAte()->text().substr(0, 10), "2026-03-19");
}

}  // namespace
}  // namespace integrations::trip::teste
