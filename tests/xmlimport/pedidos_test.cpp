// The purchase orders of a mapped document, with the area composed as the product composes it: the
// order search and what a chosen order refreshes in the rows, the consolidation of the items' order
// references at the category's commit, the direct orders, the current NF-e 4.00 screen's order box and
// the NF-e 2.00 screen's "Itens Compra" page.
#include <gtest/gtest.h>

#include <map>

#include "CenarioCategoria.h"
#include "CenarioPedidos.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Dialogs.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "xmlimport/RegistroArea.h"

using namespace xmlimport_teste;
namespace orders = xmlimport::orders;

namespace {

// The orders' world with every part of the area registered, as the module's load registers it. Material
// 10 has stock room 2 of its own and is not applied directly; stock rooms 4 and 9 are the company's
// too; materials 10 and 20 are taken in their own unit.
struct CenarioArea : CenarioPedidos {
    CenarioArea() {
        xmlimport::RegistraArea();
        for (int almox : {2, 4, 9}) fx.row("KORVA_MAT.ALMOXARIFADO", {{"CODIGO_ALMOXARIFADO", almox}, {"CODIGO_EMPRESA", 1}});
        s().execute("UPDATE KORVA_MAT.MATERIAL SET CODIGO_ALMOXARIFADO = 2, APLICACAO_DIRETA = 0");
        for (int m : {10, 20}) {
            fx.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", m}, {"UNIDADE_MEDIDA_CONVERSAO", "UN"}, {"FATOR_CONVERSAO", 1}});
            for (int almox : {2, 4, 9}) fx.row("KORVA_MAT.ESTOQUE", {{"CODIGO_ALMOXARIFADO", almox}, {"CODIGO_MATERIAL", m}});
        }
    }
    // A purchase request behind the order item last written: of `tipo` (2 asks for direct
    // application), into stock room 4, for a commitment and cost object when given.
    void pedidoCompra(int tipo, int empenho = 0, int objeto = 0) {
        db::Params p = {{"ID_SOLICITACAO_COMPRA", idItem * 10 + (++idRequisicao)}, {"ID_ITEM_COMPRA", idItem},
                        {"TIPO", tipo}, {"CODIGO_ALMOXARIFADO", 4}};
        if (empenho) p.push_back({"CODIGO_EMPENHO", empenho});
        if (objeto) p.push_back({"CODIGO_OBJETO_CUSTO", objeto});
        fx.row("KORVA_MAT.SOLICITACAO_COMPRA", p);
    }
    // The supplier's product learned for a material, as an earlier save stored it.
    void aprende(const std::string& produto, int material) {
        fx.row("KORVA_MAT.MATERIAL_FORNECEDOR",
               {{"CODIGO_MATERIAL", material}, {"CODIGO_FORNECEDOR", 7}, {"CODIGO_MATERIAL_FORNECEDOR", produto}});
    }
};

// One unit of the supplier's product worth `valor`, naming the order `pedido` when given.
ItemTeste itemDoFornecedor(const std::string& codigo, const std::string& valor, const std::string& pedido = "") {
    ItemTeste i;
    i.cProd = codigo;
    i.qCom = "1.0000";
    i.vUnCom = valor;
    i.vProd = valor;
    i.xPed = pedido;
    return i;
}

// An NF-e of the issuer with those items, numbered in order.
std::string documentoComItens(std::vector<ItemTeste> itens) {
    for (std::size_t n = 0; n < itens.size(); ++n) itens[n].nItem = std::to_string(n + 1);
    return nfeComItens(itens);
}

// The material typed into a row's cell, as the clerk maps it.
void mapeiaMaterial(TF_Mapeamento& f, int linha, const std::string& codigo) { ui::user::editCell(f, "cxGrid1", linha, "ProdutoPara", codigo); }

// A column of the grid's rows, in order.
std::vector<std::string> colunaGrade(TF_Mapeamento& f, const char* campo) {
    std::vector<std::string> v;
    data::MemTable& t = *f.RxMemoryData;
    for (t.First(); !t.Eof(); t.Next()) v.push_back(t.FieldByName(campo).AsString());
    return v;
}

// The stock room and direct application a row of the grid shows.
std::pair<double, int> destino(TF_Mapeamento& f, int linha = 1) {
    data::MemTable& t = *f.RxMemoryData;
    t.ReadRow(linha);
    const std::pair<double, int> d{t.FieldByName("CodigoAlmoxarifado").AsFloat(), int(t.FieldByName("AplicacaoDireta").AsInteger())};
    t.ReadRow(0);
    return d;
}

struct Vista {
    std::string ordem, documento, valor, pendente, indice, processo;
};

// The rows the order search lists, by "Ordem Compra"; the turn chooses `escolhe` (or cancels).
std::function<void(ui::Form&)> escolheOrdem(std::map<std::string, Vista>& vistas, const std::string& escolhe,
                                            int* largura = nullptr, int* resultado = nullptr) {
    return [&vistas, escolhe, largura, resultado](ui::Form& f) {
        auto& d = static_cast<shell::forms::TF_PesquisaGlobal&>(f);
        if (largura) *largura = d.Width;
        if (resultado) *resultado = d.ResultField;
        EXPECT_FALSE(d.Panel1->Visible()) << "no word search";
        for (d.Query.First(); !d.Query.Eof(); d.Query.Next())
            vistas[d.Query.FieldByName("Ordem Compra").AsString()] = {
                d.Query.FieldByName("Ordem Compra").AsString(), d.Query.FieldByName("Documento").AsString(),
                // The database's number format pads with blanks to the mask's width.
                shell::TrimTexto(d.Query.FieldByName("Valor").AsString()),
                shell::TrimTexto(d.Query.FieldByName("Vr.Pendente").AsString()),
                d.Query.FieldByName("Índice").AsString(), d.Query.FieldByName("Processo Compra").AsString()};
        if (escolhe.empty()) {
            ui::user::press(f, "B_Cancela");
            return;
        }
        EXPECT_TRUE(d.Query.Locate("Ordem Compra", data::Variant(escolhe)));
        ui::user::press(f, "B_OK");
    };
}

// Orders of every kind the search must tell apart.
void ordensDaPesquisa(CenarioPedidos& c) {
    c.fx.row("KORVA_MAT.FORNECEDOR", {{"CODIGO_FORNECEDOR", 8}, {"RAZAO_SOCIAL", "FILIAL"}, {"CGC", "44555666000253"},
                                      {"CGC_MATRIZ", kCnpjFornecedor}});
    c.fx.row("KORVA_MAT.FORNECEDOR", {{"CODIGO_FORNECEDOR", 9}, {"RAZAO_SOCIAL", "OUTRO"}, {"CGC", "99888777000166"}});
    c.ordem(2014, 37, 1000);  // the index without quotation counts as 1
    c.item(2014, 37, 10, 1000, {{"QUANTIDADE_RECEBIDA", 4}});
    c.ordem(2014, 38, 200, {}, 2);  // the index quoted 0 counts as 1
    c.item(2014, 38, 10, 200);
    c.ordem(2014, 39, 100, {}, 3);  // 2.5 on the entry date
    c.item(2014, 39, 10, 100);
    c.ordem(2014, 40, 50, {{"CODIGO_FORNECEDOR", 8}});  // a branch of the issuer
    c.item(2014, 40, 10, 50);
    // Not listed: not sent, not approved, closed by hand, another company, an unrelated supplier,
    // fully received, item not approved.
    c.ordem(2014, 41, 1, {{"ENVIADA", 0}});
    c.item(2014, 41, 10, 1);
    c.ordem(2014, 42, 1, {{"APROVADO", "N"}});
    c.item(2014, 42, 10, 1);
    c.ordem(2014, 43, 1, {{"DATA_BAIXA", CenarioPedidos::datahora(45999)}});
    c.item(2014, 43, 10, 1);
    c.ordem(2014, 44, 1, {{"CODIGO_EMPRESA", 2}});
    c.item(2014, 44, 10, 1);
    c.ordem(2014, 45, 1, {{"CODIGO_FORNECEDOR", 9}});
    c.item(2014, 45, 10, 1);
    c.ordem(2014, 46, 1);
    c.item(2014, 46, 10, 1, {{"QUANTIDADE_RECEBIDA", 10}});
    c.ordem(2014, 47, 1);
    c.item(2014, 47, 10, 1, {{"APROVADO", 0}});
}

}  // namespace

TEST(XmlImportPedidos, TheSearchListsTheIssuersOpenOrdersAndAChosenOrderEntersAndRefreshesTheRows) {
    for (Perfil p : {Perfil::V2N, Perfil::V2, Perfil::V3, Perfil::V1}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioArea c;
        ordensDaPesquisa(c);
        // Behind 2014/39's item of material 10: a request for direct application into stock room 4.
        const int item39 = c.s().scalar("SELECT ID_ITEM_COMPRA FROM KORVA_MAT.ITEM_COMPRA WHERE ANO_ORDEM_COMPRA = 2014"
                                        " AND NUMERO_ORDEM_COMPRA = 39").asInt();
        c.fx.row("KORVA_MAT.SOLICITACAO_COMPRA", {{"ID_SOLICITACAO_COMPRA", 1}, {"ID_ITEM_COMPRA", item39}, {"TIPO", 2},
                                                  {"CODIGO_ALMOXARIFADO", 4}});
        c.importa(p, documentoComItens({itemDoFornecedor("P1", "1000.00")}), [&](TF_Mapeamento& f) {
            CenarioPedidos::cabecalho(f);
            ASSERT_NE(f.Memo_OrdemCompra, nullptr);
            ASSERT_EQ(f.RxMemoryData->RecordCount(), 1);
            mapeiaMaterial(f, 1, "10");
            ASSERT_EQ(destino(f), (std::pair<double, int>{2, 0})) << "the material's own, no order listed";
            std::map<std::string, Vista> vistas;
            int largura = 0, resultado = 0;
            c.agente.expectForm("TF_PesquisaGlobal", escolheOrdem(vistas, "2014/39", &largura, &resultado));
            ui::user::press(f, "B_OrdemCompra");
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
            EXPECT_EQ(largura, 750);
            EXPECT_EQ(resultado, 2);
            std::vector<std::string> listadas;
            for (const auto& [ordem, v] : vistas) listadas.push_back(ordem);
            EXPECT_EQ(listadas, (std::vector<std::string>{"2014/37", "2014/38", "2014/39", "2014/40"}));
            EXPECT_EQ(vistas["2014/37"].valor, "1.000,00");
            EXPECT_EQ(vistas["2014/37"].pendente, "600,00") << "6 of 10 still to come, at 100.00";
            EXPECT_EQ(vistas["2014/38"].valor, "200,00");
            EXPECT_EQ(vistas["2014/39"].valor, "250,00");
            EXPECT_EQ(vistas["2014/39"].indice, "DOLAR");
            EXPECT_EQ(vistas["2014/39"].documento, "2014/39");
            EXPECT_EQ(CenarioPedidos::memo(f), (std::vector<std::string>{"2014/39"}));
            EXPECT_EQ(destino(f), (std::pair<double, int>{4, 1})) << "the chosen order's request refreshed the row";

            // A cancelled search changes nothing: the stock room the clerk typed stays.
            ui::user::editCell(f, "cxGrid1", 1, "CodigoAlmoxarifado", "9");
            ASSERT_EQ(destino(f), (std::pair<double, int>{9, 1}));
            c.agente.expectForm("TF_PesquisaGlobal", escolheOrdem(vistas, ""));
            ui::user::press(f, "B_OrdemCompra");
            EXPECT_TRUE(c.agente.done());
            EXPECT_EQ(CenarioPedidos::memo(f), (std::vector<std::string>{"2014/39"}));
            EXPECT_EQ(destino(f), (std::pair<double, int>{9, 1})) << "no refresh";

            // The next order chosen joins the list after the ones there.
            c.agente.expectForm("TF_PesquisaGlobal", escolheOrdem(vistas, "2014/37"));
            ui::user::press(f, "B_OrdemCompra");
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
            EXPECT_EQ(CenarioPedidos::memo(f), (std::vector<std::string>{"2014/39", "2014/37"}));
        });
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
    }
}

// Choosing an order on the first-generation NF-e 4.00 screen refreshes every mapped row and, where the
// document's items carry order numbers, splits a directly applied row's cost over the orders'
// commitments; the NF-e 2.00 screen refreshes the current row only and splits nothing.
TEST(XmlImportPedidos, AChosenOrderRefreshesTheRowsAndSplitsADirectRowsCostWhereTheItemsCarryOrders) {
    struct Caso {
        Perfil perfil;
        bool ordensNoDocumento;
        std::pair<double, int> primeira, segunda;
        std::vector<CenarioPedidos::Parte> partes;
    };
    const Caso casos[] = {
        {Perfil::V3, true, {4, 1}, {4, 1}, {{"10", 4010, "77", 1000}, {"20", 4010, "77", 500}}},
        {Perfil::V3, false, {4, 1}, {4, 1}, {}},
        {Perfil::V1, true, {2, 0}, {4, 1}, {}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(DadosPerfil(k.perfil).sigla) + (k.ordensNoDocumento ? " with" : " without"));
        CenarioArea c;
        c.conta(4010, "MATERIAL DE USO");
        c.objetoCusto(77, "MANUTENCAO");
        c.ordem(2014, 37, 1500);
        c.item(2014, 37, 10, 1000);
        c.pedidoCompra(2, 4010, 77);
        c.item(2014, 37, 20, 500);
        c.pedidoCompra(2, 4010, 77);
        // The order the supplier wrote into its items, which holds neither material: the rows keep
        // their materials' own values until the clerk chooses 2014/37.
        c.ordem(2014, 36, 10);
        c.aprende("P1", 10);
        c.aprende("P2", 20);
        const std::string pedido = k.ordensNoDocumento ? "2014/36" : "";
        c.importa(k.perfil, documentoComItens({itemDoFornecedor("P1", "1000.00", pedido), itemDoFornecedor("P2", "500.00", pedido)}),
                  [&](TF_Mapeamento& f) {
                      CenarioPedidos::cabecalho(f);
                      ASSERT_EQ(f.RxMemoryData->RecordCount(), 2);
                      ASSERT_EQ(destino(f, 1), (std::pair<double, int>{2, 0}));
                      ASSERT_EQ(destino(f, 2), (std::pair<double, int>{2, 0}));
                      // The clerk stands on the second row.
                      ui::user::pick(f, "cxGrid1", 2);
                      std::map<std::string, Vista> vistas;
                      c.agente.expectForm("TF_PesquisaGlobal", escolheOrdem(vistas, "2014/37"));
                      ui::user::press(f, "B_OrdemCompra");
                      EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
                      EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
                      EXPECT_EQ(destino(f, 1), k.primeira);
                      EXPECT_EQ(destino(f, 2), k.segunda);
                      if (f.RxMDistribuicaoCusto) {
                          f.RxMDistribuicaoCusto->SetFiltered(false);
                          EXPECT_EQ(CenarioPedidos::partes(f), k.partes);
                      }
                  });
    }
}

TEST(XmlImportPedidos, AChosenOrderEntersByItsKeyWhateverItsDocumentNumberSays) {
    // The first-generation NF-e 4.00 and NF-e 2.00 screens cut the year to 12 characters and show the
    // number whole; the others cut the whole text to 12 characters.
    for (const auto& [p, longa] : {std::pair<Perfil, const char*>{Perfil::V2N, "2014/1234567"},
                                   {Perfil::V3, "2014/123456789"}, {Perfil::V1, "2014/123456789"}}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioArea c;
        c.ordem(2014, 37, 10, {{"NUMERO_ORDEM", "OC-000037"}});
        c.item(2014, 37, 10, 10);
        // An order of a long number, in a purchase process of a long number.
        c.fx.row("KORVA_MAT.PROCESSO_COMPRA", {{"ANO_PROCESSO", 2014}, {"NUMERO_PROCESSO", 123456789}});
        c.ordem(2014, 123456789, 10, {{"ANO_PROCESSO", 2014}, {"NUMERO_PROCESSO", 123456789}});
        c.item(2014, 123456789, 10, 10);
        c.importa(p, documentoComItens({itemDoFornecedor("P1", "10.00")}), [&](TF_Mapeamento& f) {
            CenarioPedidos::cabecalho(f);
            std::map<std::string, Vista> vistas;
            c.agente.expectForm("TF_PesquisaGlobal", escolheOrdem(vistas, "2014/37"));
            ui::user::press(f, "B_OrdemCompra");
            EXPECT_EQ(vistas["2014/37"].documento, "OC-000037") << "the list still shows the document number";
            EXPECT_EQ(vistas["2014/37"].processo, "") << "no purchase process";
            ASSERT_EQ(vistas.count(longa), 1u) << testing::PrintToString(vistas.size());
            EXPECT_EQ(vistas[longa].processo, longa);
            EXPECT_EQ(CenarioPedidos::memo(f), std::vector<std::string>{"2014/37"});
        });
    }
}

// At the first commit of a category the order references the supplier wrote into the items join the
// list, each order once, and the rows are refreshed by the new list.
TEST(XmlImportPedidos, TheCategorysFirstCommitListsEachReferencedOrderOnceAndRefreshesTheRows) {
    for (Perfil p : {Perfil::V2N, Perfil::V2, Perfil::V3}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioArea c;
        // 2013/5, open, is chosen by the clerk before the category; 2014/37 the items name.
        c.ordem(2013, 5, 7);
        c.item(2013, 5, 20, 7);
        c.ordem(2014, 37, 100);
        // Behind 2014/37's item of material 10: a request into stock room 4.
        c.item(2014, 37, 10, 100);
        c.pedidoCompra(1);
        c.aprende("P1", 10);
        // What an earlier consolidation left staged does not come back.
        shell::InsereClausulaIn(98, data::Variant(std::string("1999/1")));
        shell::InsereClausulaIn(99, data::Variant(std::string("1999/2")));
        std::vector<ItemTeste> itens;
        for (const char* ref : {"2014/37", "2014/37", "2014/99"}) itens.push_back(itemDoFornecedor("P1", "100.00", ref));
        c.importa(p, documentoComItens(itens), [&](TF_Mapeamento& f) {
            std::map<std::string, Vista> vistas;
            c.agente.expectForm("TF_PesquisaGlobal", escolheOrdem(vistas, "2013/5"));
            ui::user::press(f, "B_OrdemCompra");
            CenarioPedidos::cabecalho(f);
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
            EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
            EXPECT_EQ(CenarioPedidos::memo(f), (std::vector<std::string>{"2013/5", "2014/37"}));
            auto staged =
                c.s().query("SELECT CHAVE, CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE IN (98, 99) ORDER BY CHAVE, CARACTER");
            ASSERT_EQ(staged.rows.size(), 3u);
            EXPECT_EQ(staged.rows[0][1].asString(), "2013/5");
            EXPECT_EQ(staged.rows[1][1].asString(), "2014/37");
            EXPECT_EQ(staged.rows[2][1].asString(), "2014/37");
            EXPECT_EQ(colunaGrade(f, "CodigoAlmoxarifado"), (std::vector<std::string>{"4", "4", "4"}))
                << "every row refreshed by the consolidated list";
        });
    }
}

// The current NF-e 4.00 screen's first category commit consolidates the orders of its box, the year
// kept apart from the number, and refreshes the rows by that list; the same commit then clears the
// box and the list, as the category's header data.
// The box shows only once that first commit has built the rows, and no later commit consolidates, so
// no clerk's road puts rows in the box before it: the scene writes the box's rows (and the memo's
// lines) as the commit would find them, on a screen the acquisition dialog shows.
TEST(XmlImportPedidos, TheCurrentNfe400ScreensConsolidationTakesTheBoxsOrders) {
    CenarioCategoria c;
    database::Fixture fx(c.s());
    fx.row("KORVA_MAT.ALMOXARIFADO", {{"CODIGO_ALMOXARIFADO", 4}, {"CODIGO_EMPRESA", 1}});
    for (int numero : {5, 37})
        fx.row("KORVA_MAT.ORDEM_COMPRA", {{"ANO_ORDEM_COMPRA", numero == 5 ? 2013 : 2014}, {"NUMERO_ORDEM_COMPRA", numero},
                                          {"NUMERO_ORDEM", numero == 5 ? "2013/5" : "2014/37"},
                                          {"CODIGO_FORNECEDOR", 7}, {"CODIGO_EMPRESA", 1}, {"DIRETA", 0}});
    fx.row("KORVA_MAT.ITEM_COMPRA", {{"ID_ITEM_COMPRA", 1}, {"ANO_ORDEM_COMPRA", 2014}, {"NUMERO_ORDEM_COMPRA", 37},
                                     {"CODIGO_MATERIAL", 10}, {"APROVADO", 1}, {"VALOR_TOTAL", 100}});
    fx.row("KORVA_MAT.SOLICITACAO_COMPRA", {{"ID_SOLICITACAO_COMPRA", 1}, {"ID_ITEM_COMPRA", 1}, {"TIPO", 1},
                                            {"CODIGO_ALMOXARIFADO", 4}});
    c.produto("P1", 10);
    ItemTeste i;
    i.nItem = "1";
    i.cProd = "P1";
    c.naTela(Perfil::V3N, nfeComItens({i}), [&](TF_Mapeamento& tela_) {
        TF_Mapeamento* f = &tela_;
        data::MemTable& oc = *f->RxMemoryOrdemCompra;
        for (const char* numero : {"37", "37", "99"}) {
            oc.Append();
            oc.FieldByName("ANO_ORDEM_COMPRA").SetAsFloat(2014);
            oc.FieldByName("NUMERO_ORDEM_COMPRA").SetAsString(numero);
            oc.Post();
        }
        f->Memo_OrdemCompra->SetLines({"2013/5", "  "});
        c.categoria(*f, "3");
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        auto staged = c.s().query("SELECT CHAVE, CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE IN (98, 99) ORDER BY CHAVE, CARACTER");
        std::vector<std::string> linhas;
        for (const auto& r : staged.rows) linhas.push_back(r[0].asString() + " " + r[1].asString());
        EXPECT_EQ(linhas, (std::vector<std::string>{"98 2013/5", "99 2014/37", "99 2014/37"}));
        EXPECT_EQ(c.coluna(*f, "CodigoAlmoxarifado"), std::vector<std::string>{"4"}) << "the row refreshed by the consolidated list";
        EXPECT_TRUE(CenarioPedidos::memo(*f).empty());
        EXPECT_TRUE(f->RxMemoryOrdemCompra->IsEmpty());
    });
}

// Without orders chosen or named by the items the first category commit leaves the list as it was.
TEST(XmlImportPedidos, ConsolidationWithoutReferencedOrdersLeavesTheList) {
    CenarioArea c;
    c.ordem(2013, 5, 7);
    c.item(2013, 5, 20, 7);
    c.aprende("P1", 10);
    c.importa(Perfil::V2N, documentoComItens({itemDoFornecedor("P1", "100.00")}), [&](TF_Mapeamento& f) {
        std::map<std::string, Vista> vistas;
        c.agente.expectForm("TF_PesquisaGlobal", escolheOrdem(vistas, "2013/5"));
        ui::user::press(f, "B_OrdemCompra");
        CenarioPedidos::cabecalho(f);
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        ASSERT_EQ(f.RxMemoryData->RecordCount(), 1);
        EXPECT_EQ(CenarioPedidos::memo(f), std::vector<std::string>{"2013/5"});
    });
}

TEST(XmlImportPedidos, AnOrderReferenceNamesAnOrderOnlyAsYearOneCharacterAndNumber) {
    CenarioArea c;
    c.ordem(2014, 37, 10);
    const std::pair<const char*, const char*> casos[] = {
        {"2014/37", "2014/37"}, {"2014-37", "2014/37"}, {"2014/99", ""}, {"37", ""}, {"37/2014", ""},
        {"", ""},           {"2014/", ""},          {"ABCD/37", ""}};
    for (const auto& [texto, esperado] : casos) EXPECT_EQ(orders::buscaNumeroOrdem(texto), esperado) << texto;
}

// The first order of the list that the database knows decides whether the orders are direct; the
// clerk's lists are made with the search and "B_LimpaOC", and the order another user removed while
// it stood in the list is one the database no longer knows.
TEST(XmlImportPedidos, TheFirstListedOrderDecidesWhetherTheOrdersAreDirect) {
    CenarioArea c;
    c.ordem(2014, 37, 10);
    c.item(2014, 37, 10, 10);
    c.ordem(2014, 40, 10, {{"DIRETA", 1}});
    c.item(2014, 40, 10, 10);
    c.ordem(2099, 1, 10);
    c.item(2099, 1, 10, 10);
    c.importa(Perfil::V2N, documentoComItens({itemDoFornecedor("P1", "100.00")}), [&](TF_Mapeamento& f) {
        CenarioPedidos::cabecalho(f);
        std::map<std::string, Vista> vistas;
        const auto lista = [&](const std::vector<std::string>& ordens) {
            ui::user::press(f, "B_LimpaOC");
            for (const std::string& o : ordens) {
                c.agente.expectForm("TF_PesquisaGlobal", escolheOrdem(vistas, o));
                ui::user::press(f, "B_OrdemCompra");
            }
            EXPECT_EQ(CenarioPedidos::memo(f), ordens);
        };
        // A material put into the row looks at the listed orders; each case follows one of the
        // other answer, so the answer is seen written.
        const std::pair<std::vector<std::string>, int> casos[] = {
            {{"2014/40", "2014/37"}, 1}, {{"2014/37", "2014/40"}, 0}, {{"2014/40"}, 1}, {{}, 0}};
        int vez = 0;
        for (const auto& [ordens, direta] : casos) {
            SCOPED_TRACE(testing::PrintToString(ordens));
            lista(ordens);
            mapeiaMaterial(f, 1, ++vez % 2 ? "10" : "20");
            EXPECT_EQ(f.ordemCompraDireta, direta);
        }
        lista({"2099/1", "2014/40"});
        for (const char* t : {"ITEM_COMPRA", "ORDEM_COMPRA"})
            c.s().execute(std::string("DELETE FROM KORVA_MAT.") + t + " WHERE ANO_ORDEM_COMPRA = 2099");
        mapeiaMaterial(f, 1, "10");
        EXPECT_EQ(f.ordemCompraDireta, 1) << "the removed order is passed over";
        lista({"2014/40"});
        mapeiaMaterial(f, 1, "20");
        ASSERT_EQ(f.ordemCompraDireta, 1);
        for (const char* t : {"ITEM_COMPRA", "ORDEM_COMPRA"})
            c.s().execute(std::string("DELETE FROM KORVA_MAT.") + t + " WHERE ANO_ORDEM_COMPRA = 2014 AND NUMERO_ORDEM_COMPRA = 40");
        mapeiaMaterial(f, 1, "10");
        EXPECT_EQ(f.ordemCompraDireta, 0) << "no order the database knows";
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    });
}

TEST(XmlImportPedidos, TheOrderBoxAddsRowsMirrorsThemInTheMemoAndAsksBeforeItRemovesOne) {
    CenarioArea c;
    c.fx.row("KORVA_MAT.CONDICAO_PAGAMENTO_COMPRA", {{"CODIGO_CONDICAO_PAGAMENTO", 1}, {"DESCRICAO", "30/60/90 DIAS"}});
    c.fx.row("KORVA_MAT.COTACAO_COMPRA", {{"ID_COTACAO_COMPRA", 1}, {"ANO_PROCESSO", 2014}, {"NUMERO_PROCESSO", 3}});
    c.fx.row("KORVA_MAT.COTACAO_COMPRA_FORNECEDOR", {{"ID_COTACAO_COMPRA", 1}, {"CODIGO_FORNECEDOR", 7}, {"CODIGO_CONDICAO_PAGAMENTO", 1}});
    c.fx.row("KORVA_MAT.FORMA_PAGAMENTO", {{"CODIGO_FORMA_PAGAMENTO", 1}, {"DESCRICAO", "28 DIAS"}, {"DIAS", 28}});
    c.fx.row("KORVA_MAT.FORMA_PAGAMENTO", {{"CODIGO_FORMA_PAGAMENTO", 2}, {"DESCRICAO", "A VISTA"}, {"DIAS", 0}});
    c.fx.row("KORVA_MAT.PAGAMENTO_COMPRA", {{"ANO_PROCESSO", 2014}, {"NUMERO_PROCESSO", 4}, {"CODIGO_FORNECEDOR", 7},
                                            {"CODIGO_FORMA_PAGAMENTO", 1}, {"DATA_VENCIMENTO", CenarioPedidos::datahora(46028)}});
    c.fx.row("KORVA_MAT.PAGAMENTO_COMPRA", {{"ANO_PROCESSO", 2014}, {"NUMERO_PROCESSO", 4}, {"CODIGO_FORNECEDOR", 7},
                                            {"CODIGO_FORMA_PAGAMENTO", 2}, {"DATA_VENCIMENTO", CenarioPedidos::datahora(46000)}});
    c.ordem(2014, 37, 10, {{"ANO_PROCESSO", 2014}, {"NUMERO_PROCESSO", 3}, {"CODIGO_EMPENHO", 4010}});
    c.item(2014, 37, 10, 10);
    c.pedidoCompra(1);  // into stock room 4
    c.ordem(2014, 38, 10, {{"ANO_PROCESSO", 2014}, {"NUMERO_PROCESSO", 4}});
    c.item(2014, 38, 20, 10);
    // The supplier's product P1 is the company's material 10.
    c.aprende("P1", 10);
    c.importa(Perfil::V3N, documentoComItens({ItemTeste{}}), [&](TF_Mapeamento& f) {
        ASSERT_NE(f.Memo_OrdemCompra, nullptr);
        EXPECT_FALSE(f.Memo_OrdemCompra->Visible()) << "the box's memo is hidden";
        CenarioPedidos::cabecalho(f);
        ASSERT_EQ(f.RxMemoryData->RecordCount(), 1);
        ASSERT_EQ(destino(f), (std::pair<double, int>{2, 0}));
        ASSERT_NE(f.b_add_ordem, nullptr);
        EXPECT_TRUE(f.gbOrdemCompra->Visible()) << "the header shows its order box";
        EXPECT_FALSE(f.Memo_OrdemCompra->Visible());
        EXPECT_EQ(f.b_add_ordem->Hint, "Adiciona registro ");
        EXPECT_EQ(f.b_exclui_ordem->Hint, "Exclui registro ");
        std::map<std::string, Vista> vistas;
        for (const char* escolhe : {"2014/37", "2014/38", "2014/37"}) {
            c.agente.expectForm("TF_PesquisaGlobal", escolheOrdem(vistas, escolhe));
            ui::user::press(f, "b_add_ordem");
        }
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
        EXPECT_EQ(destino(f), (std::pair<double, int>{4, 0})) << "the rows refreshed by the box's orders";
        data::MemTable& oc = *f.RxMemoryOrdemCompra;
        ASSERT_EQ(oc.RecordCount(), 3);
        oc.First();
        EXPECT_EQ(oc.FieldByName("ANO_ORDEM_COMPRA").AsFloat(), 2014);
        EXPECT_EQ(oc.FieldByName("NUMERO_ORDEM_COMPRA").AsString(), "37");
        EXPECT_EQ(oc.FieldByName("CODIGO_EMPENHO").AsFloat(), 4010);
        EXPECT_EQ(oc.FieldByName("PRAZO_PAGAMENTO").AsString(), "30/60/90 DIAS") << "the condition the supplier quoted";
        oc.Next();
        EXPECT_EQ(oc.FieldByName("PRAZO_PAGAMENTO").AsString(), "A VISTA / 28 DIAS") << "the process's payment forms";
        EXPECT_EQ(CenarioPedidos::memo(f), (std::vector<std::string>{"2014/37", "2014/38", "2014/37"}));
        // The same order twice is still one order to every statement over the list.
        db::Params p;
        const std::string condicao =
            orders::CondicaoOrdens(CenarioPedidos::memo(f), "ANO_ORDEM_COMPRA || '/' || NUMERO_ORDEM_COMPRA", p);
        EXPECT_EQ(c.s().query("SELECT NUMERO_ORDEM_COMPRA FROM KORVA_MAT.ORDEM_COMPRA WHERE " + condicao, p).rows.size(), 2u);

        // Removing asks; No keeps the row, Yes removes it and its line, and refreshes no row.
        ui::user::editCell(f, "cxGrid1", 1, "CodigoAlmoxarifado", "9");
        ASSERT_EQ(destino(f), (std::pair<double, int>{9, 0}));
        ui::user::pick(f, "cxGridOrdemCompra", 2);
        c.agente.expectMessage(ui::mtConfirmation, "Confirma exclusão do registro selecionado?", {ui::mrYes, ui::mrNo}, ui::mrNo);
        ui::user::press(f, "b_exclui_ordem");
        EXPECT_EQ(oc.RecordCount(), 3);
        c.agente.expectMessage(ui::mtConfirmation, "Confirma exclusão do registro selecionado?", {ui::mrYes, ui::mrNo}, ui::mrYes);
        ui::user::press(f, "b_exclui_ordem");
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
        EXPECT_EQ(CenarioPedidos::memo(f), (std::vector<std::string>{"2014/37", "2014/37"}));
        EXPECT_EQ(destino(f), (std::pair<double, int>{9, 0})) << "removing refreshes no row";

        // A cancelled search appends nothing and refreshes nothing.
        c.agente.expectForm("TF_PesquisaGlobal", escolheOrdem(vistas, ""));
        ui::user::press(f, "b_add_ordem");
        EXPECT_EQ(oc.RecordCount(), 2);
        EXPECT_EQ(destino(f), (std::pair<double, int>{9, 0}));
        // Removing from an emptied box asks nothing.
        for (int vez = 0; vez < 2; ++vez) {
            c.agente.expectMessage(ui::mtConfirmation, "Confirma exclusão do registro selecionado?", {ui::mrYes, ui::mrNo},
                                   ui::mrYes);
            ui::user::press(f, "b_exclui_ordem");
        }
        ASSERT_TRUE(oc.IsEmpty());
        ui::user::press(f, "b_exclui_ordem");
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    });
}

TEST(XmlImportPedidos, TheNfe200ScreenListsTheItemsOfTheListedOrdersAndClearingEmptiesIt) {
    CenarioArea c;
    c.ordem(2014, 37, 10);
    c.item(2014, 37, 20, 30, {{"QUANTIDADE", 3}, {"VALOR_UNITARIO", 10}});
    c.item(2014, 37, 10, 1234.5, {{"QUANTIDADE", 1.5}, {"VALOR_UNITARIO", 823}});
    c.ordem(2013, 5, 10);
    c.item(2013, 5, 20, 7);
    c.ordem(2015, 1, 10);
    c.item(2015, 1, 10, 9);
    shell::InsereClausulaIn(0, data::Variant(std::string("2015/1")));  // left by someone else
    c.importa(Perfil::V1, documentoComItens({itemDoFornecedor("P1", "10.00")}), [&](TF_Mapeamento& f) {
        CenarioPedidos::cabecalho(f);
        ASSERT_NE(f.cxGridItensCompra, nullptr);
        EXPECT_EQ(f.cxGridItensCompra->Parent(), f.tsItensCompra);
        std::map<std::string, Vista> vistas;
        for (const char* escolhe : {"2013/5", "2014/37"}) {
            c.agente.expectForm("TF_PesquisaGlobal", escolheOrdem(vistas, escolhe));
            ui::user::press(f, "B_OrdemCompra");
        }
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
        data::Query& q = f.qryItensCompra;
        std::vector<std::string> linhas;
        for (q.First(); !q.Eof(); q.Next())
            linhas.push_back(q.FieldByName("ORDEM_COMPRA").AsString() + " " + q.FieldByName("CODIGO_MATERIAL").AsString() + " " +
                             q.FieldByName("DESCRICAO_MATERIAL").AsString() + " " +
                             q.FieldByName("CODIGO_UNIDADE_MEDIDA").AsString());
        EXPECT_EQ(linhas, (std::vector<std::string>{"2013/5 20 ARRUELA UN", "2014/37 10 PARAFUSO UN", "2014/37 20 ARRUELA UN"}));
        q.Locate("CODIGO_MATERIAL", data::Variant(10.0));
        EXPECT_EQ(q.FieldByName("QUANTIDADE").DisplayText(), "1,50");
        EXPECT_EQ(q.FieldByName("VALOR_UNITARIO").DisplayText(), "823,00");
        EXPECT_EQ(q.FieldByName("VALOR_TOTAL").DisplayText(), "1.234,50");
        std::vector<std::string> titulos;
        for (const ui::GridColumn& col : f.cxGridItensCompra->Columns) titulos.push_back(col.Caption);
        EXPECT_EQ(titulos, (std::vector<std::string>{"Ordem Compra", "Código Material", "Descrição", "Qtde Compra", "Unidade",
                                                     "Valor Unitário", "Valor Total"}));

        ui::user::press(f, "B_LimpaOC");
        EXPECT_TRUE(f.Memo_OrdemCompra->Text().empty());
        EXPECT_TRUE(q.Active());
        EXPECT_EQ(q.RecordCount(), 0);
    });
}

TEST(XmlImportPedidos, TheCategoryAsksForOrdersAndShowsTheRemittanceColumn) {
    CenarioArea c;
    database::FixtureImportacao(c.fx).categoria(4, "EXIGE OC", {{"OBRIGATORIO_ORDEM_COMPRA", 1}});
    database::FixtureImportacao(c.fx).categoria(5, "SEM OC", {{"OBRIGATORIO_ORDEM_COMPRA", 0}});
    EXPECT_TRUE(orders::categoriaExigeOrdemCompra(4));
    EXPECT_FALSE(orders::categoriaExigeOrdemCompra(5));
    EXPECT_FALSE(orders::categoriaExigeOrdemCompra(3));
    EXPECT_FALSE(orders::categoriaExigeOrdemCompra(999));
}

// Each commit of a category on the first-generation NF-e 4.00 screen shows the "Nota Remessa" column
// exactly when the category marks returns of remittances.
TEST(XmlImportPedidos, TheCategoryShowsTheRemittanceColumnOfTheFirstGenerationNfe400Screen) {
    CenarioArea c;
    database::FixtureImportacao(c.fx).categoria(6, "RETORNO", {{"REALIZAR_APONTAMENTO_RET_REM", 1}});
    c.importa(Perfil::V3, documentoComItens({ItemTeste{}}), [&](TF_Mapeamento& f) {
        const int remessa = coluna(*f.cxGrid1, "NotaRemessa");
        ASSERT_GE(remessa, 0);
        ui::user::type(f, "edt_Data", "09/12/2025");
        for (const auto& [categoria, visivel] : {std::pair<const char*, bool>{"6", true}, {"3", false}, {"6", true}}) {
            CenarioPedidos::cabecalho(f, categoria, "");
            EXPECT_EQ(f.cxGrid1->Columns[std::size_t(remessa)].Visible, visivel) << categoria;
        }
    });
}
