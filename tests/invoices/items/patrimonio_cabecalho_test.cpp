// An asset item typed on the item form of the real header: the database numbers its assets from the
// initial code, one per unit, with their unit rows, which the series-and-plates grid shows, and the
// CIAP instalments the clerk generates.
#include <gtest/gtest.h>

#include <string>

#include "../CenarioCabecalho.h"
#include "database/demo/DemoData.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/ui/Actions.h"
#include "platform/ui/DBGrid.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;
using ui::mrYes;

namespace {
const char* const kLocalizacao =
    "A soma das quantidades informada na aba Patrimônio->Localização->Objeto Custo deverá ser igual a quantidade Compra do "
    "Item da Nota! Deseja continuar?";

// The demo's roads, with category 4 controlling its assets by acquisition.
void categoriaDeBens(CenarioCabecalho& k) {
    database::loadDemoRoad(k.s());
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET CONTROLE_PATRIMONIAL = 1, OPERACAO_CONTROLE_PATRIMONIAL = 'A'"
                  " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 4");
}

// The clerk types an asset item of material 2001 (units at 100, CFOP 2556, ICMS 000 at 12 %, IPI 00 at 5 %
// with the IPI value given, PIS/COFINS 50) and goes to the asset tab's general page.
void digitaItemDoBem(ui::Form& d, const std::string& quantidade, const std::string& valorIpi) {
    ui::user::type(d, "DBEdit1", "2001");
    ui::user::key(d, "Tab");
    ui::user::type(d, "DBEdit13", quantidade);
    ui::user::type(d, "DBEdit3", "100");
    ui::user::type(d, "DBEdit18", "2556");
    ui::user::key(d, "Tab");
    ui::user::type(d, "DBEdit20", "000");
    ui::user::key(d, "Tab");
    ui::user::type(d, "DBEdit4", "12");
    ui::user::key(d, "Tab");
    ui::user::tab(d, "TS_IPI");
    ui::user::type(d, "DBEdit38", "00");
    ui::user::type(d, "DBEdit5", "5");
    ui::user::type(d, "DBEdit15", valorIpi);
    ui::user::tab(d, "TS_PISCOFINS");
    ui::user::type(d, "DBEdit51", "50");
    ui::user::key(d, "Tab");
    ui::user::tab(d, "TS_Patrimonio");
    ui::user::tab(d, "TS_BemGeral");
}
}  // namespace

TEST(InvoicesItemPatrimonio, AnAssetItemTypedOnTheFormHasItsAssetsUnitsAndInstalmentsStored) {
    CenarioCabecalho k;
    auto& s = k.s();
    categoriaDeBens(k);
    s.execute("INSERT INTO KORVA_FIS.BEM (ID_BEM, CODIGO_BEM, CODIGO_EMPRESA) VALUES (50, '40', 1)");
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        cabecalhoNovo(f, "300");
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&](ui::Form& d) {
            digitaItemDoBem(d, "3", "15");
            // The next code after the company's last asset.
            entra(d, "DBEdit34");
            EXPECT_EQ(d.Find<ui::Control>("DBEdit34").Text(), "41");
            sai(d);
            digita(d, "edtDescricaoBem", "cadeira giratoria");
            ui::user::tab(d, "TS_CIAP");
            ui::user::press(d, "cbGerarCIAP");
            digita(d, "DBValorCredito", "12");
            ui::user::press(d, "bGerarParcelas");
            k.c.agente.expectMessage(ui::mtConfirmation, kLocalizacao, {mrYes, ui::mrNo}, mrYes);
            ui::user::press(d, "B_Grava");
        });
        ui::user::press(f, "b_add_item");
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
        // The item opened again: its units, one per asset, wait for their series and plates.
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&](ui::Form& d) {
            ui::user::tab(d, "TS_Patrimonio");
            ui::user::tab(d, "TS_SeriePlaca");
            auto& grade = d.Find<ui::DBGrid>("GridSeriePlaca");
            ASSERT_EQ(grade.RowCount(), 3);
            ASSERT_EQ(grade.Columns.size(), 4u);
            EXPECT_EQ(grade.Columns[1].Caption, "Código Bem");
            EXPECT_EQ(grade.Columns[2].Caption, "Número de Série");
            for (int n = 1; n <= 3; ++n) EXPECT_EQ(grade.CellText(n, 1), std::to_string(40 + n)) << n;
            ui::user::cell(d, "GridSeriePlaca", 2, "Número de Série", "SN-2");
            ui::user::pick(d, "GridSeriePlaca", 3);
            k.c.agente.expectMessage(ui::mtConfirmation, kLocalizacao, {mrYes, ui::mrNo}, mrYes);
            ui::user::press(d, "B_Grava");
        });
        ui::user::pick(f, "grdItens", 1);
        ui::user::press(f, "b_modifica_item");
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    });
    const db::Value item = s.scalar("SELECT MAX(SEQUENCIAL_ITEM_ENTRADA) FROM KORVA_MAT.ITEM_ENTRADA WHERE CODIGO_BEM_INICIAL = 41");
    ASSERT_FALSE(item.isNull());
    const auto bens = s.query("SELECT CODIGO_BEM, CODIGO_EMPRESA, DESCRICAO, VALOR_AQUISICAO, VALOR_BASE_CIAP FROM KORVA_FIS.BEM"
                              " WHERE SEQUENCIAL_ITEM_ENTRADA = :I ORDER BY ID_BEM",
                              {{"I", item}});
    ASSERT_EQ(bens.rows.size(), 3u);
    for (std::size_t n = 0; n < 3; ++n) {
        EXPECT_EQ(bens.rows[n][0].asString(), std::to_string(41 + n)) << n;
        EXPECT_EQ(bens.rows[n][1].asInt(), 1);
        EXPECT_EQ(bens.rows[n][2].asString(), "CADEIRA GIRATORIA");
        EXPECT_DOUBLE_EQ(bens.rows[n][3].asDouble(), 100);
        EXPECT_DOUBLE_EQ(bens.rows[n][4].asDouble(), 12);
    }
    EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA_BEM U JOIN KORVA_FIS.BEM B ON B.ID_BEM = U.ID_BEM"
                       " WHERE U.SEQUENCIAL_ITEM_ENTRADA = :I AND B.SEQUENCIAL_ITEM_ENTRADA = :I",
                       {{"I", item}})
                  .asInt(),
              3);
    EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = :I AND NUMERO_SERIE = 'SN-2'",
                       {{"I", item}})
                  .asInt(),
              1);
    EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA_BEM_CIAP WHERE SEQUENCIAL_ITEM_ENTRADA = :I", {{"I", item}}).asInt(),
              48);
}

// Asset codes are numbers: past the ninth asset the next code is 10, and after 10 comes 11, where text
// codes would put "9" above "10" and propose a code in use.
TEST(InvoicesItemPatrimonio, TheNextAssetCodeCountsAsANumberPastNine) {
    CenarioCabecalho k;
    auto& s = k.s();
    categoriaDeBens(k);
    for (int n = 1; n <= 9; ++n)
        s.execute("INSERT INTO KORVA_FIS.BEM (ID_BEM, CODIGO_BEM, CODIGO_EMPRESA) VALUES (:B, :C, 1)", {{"B", 60 + n}, {"C", n}});
    // An asset item of `quantidade` units; the code the form proposes on entering the initial code.
    auto item = [&](const char* quantidade, const char* descricao) {
        std::string proposto;
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&, quantidade, descricao](ui::Form& d) {
            digitaItemDoBem(d, quantidade, "10");
            entra(d, "DBEdit34");
            proposto = d.Find<ui::Control>("DBEdit34").Text();
            sai(d);
            digita(d, "edtDescricaoBem", descricao);
            k.c.agente.expectMessage(ui::mtConfirmation, kLocalizacao, {mrYes, ui::mrNo}, mrYes);
            ui::user::press(d, "B_Grava");
        });
        ui::user::press(*invoices::F_Nota_Entrada_Detalhe_Novo, "b_add_item");
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
        return proposto;
    };
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        cabecalhoNovo(f, "300");
        EXPECT_EQ(item("2", "mesa"), "10");
        EXPECT_EQ(item("1", "armario"), "12");
    });
    const auto bens = s.query("SELECT B.CODIGO_BEM, B.DESCRICAO FROM KORVA_FIS.BEM B WHERE B.SEQUENCIAL_ITEM_ENTRADA IS NOT NULL"
                              " ORDER BY B.CODIGO_BEM");
    ASSERT_EQ(bens.rows.size(), 3u);
    const std::pair<double, const char*> esperados[] = {{10, "MESA"}, {11, "MESA"}, {12, "ARMARIO"}};
    for (std::size_t n = 0; n < 3; ++n) {
        EXPECT_DOUBLE_EQ(bens.rows[n][0].asDouble(), esperados[n].first) << n;
        EXPECT_EQ(bens.rows[n][1].asString(), esperados[n].second) << n;
    }
}
