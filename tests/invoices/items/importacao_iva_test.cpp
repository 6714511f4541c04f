// The import tab of the item (declaration, clearance state, exporter, additions, intermediary) and the
// IVA tab of companies abroad, worked in the header's own item form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ImpostosReais.h"
#include "database/Fixture.h"
#include "invoices/items/U_NotaEntradaDetalheItemAdicao_Novo.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"

using namespace impostos_reais;
using ui::mrOk;

namespace {

// An import category (the item shows its import tab); supplier 2 is inactive.
void importacao(ImpostosReais& k) {
    k.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET SITUACAO = 'A'");
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET IMPORTACAO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    database::Fixture d(k.s());
    d.row("KORVA_VEN.ENTIDADE", {{"ID_ENTIDADE", 20}, {"RAZAO_SOCIAL", "INATIVO"}, {"NOME", "INATIVO"}});
    d.row("KORVA_MAT.FORNECEDOR", {{"CODIGO_FORNECEDOR", 2}, {"RAZAO_SOCIAL", "INATIVO"}, {"ID_ENTIDADE", 20}, {"SITUACAO", "I"}});
}

}  // namespace

TEST(ItensImportacao, AdditionsAreCheckedAndTheItemIsSavedFirst) {
    ImpostosReais k;
    importacao(k);
    // An item that passes the header's checks, in a category that moves stock: the additions' button
    // saves it first.
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    Colunas item = ImpostosReais::tributacaoQuePassa();
    const double hoje = std::floor(k.s().now());
    for (const auto& [coluna, v] : Colunas{{"NUMERO_DI", "123"}, {"TIPO_DI", 0}, {"DATA_REGISTRO_DI", db::Value::dateTime(hoje)},
                                          {"ID_ENTIDADE_EXPORTADOR", 1}, {"UF_DESEMBARACO", "SP"}, {"LOCAL_DESEMBARACO", "SANTOS"},
                                          {"DATA_DESEMBARACO", db::Value::dateTime(hoje)}, {"BASE_CALCULO_IMPORTACAO", 2},
                                          {"DESPESAS_ADUANEIRAS", 0}, {"IOF", 0}})
        item[coluna] = v;
    k.item(item);
    k.modifica([&](FormItemImpostos& f) {
        ASSERT_NE(invoices::F_NotaEntradaDetalheItemAdicao_Novo, nullptr);
        teste_digitacao::escreve(f, "DBEdit62", "456");
        k.agente().expectForm("TF_NotaEntradaDetalheItemAdicao_Novo", [&](ui::Form&) {
            // The item was saved before the addition form opened.
            EXPECT_EQ(k.s().scalar("SELECT NUMERO_DI FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 901").asString(),
                      "456");
            auto& a = *invoices::F_NotaEntradaDetalheItemAdicao_Novo;
            data::Query& q = f.Q_Adicao;
            EXPECT_EQ(q.State(), data::DataSetState::Insert);
            EXPECT_DOUBLE_EQ(q.FieldByName("SEQUENCIAL_ITEM_ENTRADA").AsFloat(), kItemImpostos);
            EXPECT_EQ(a.DBEdtNumeroAdicao->MaxLength, 3);
            // An inactive supplier as manufacturer is cleared without a word.
            digita(a, "DBEdtCodFabricante", "2");
            EXPECT_TRUE(q.FieldByName("CODIGO_FABRICANTE").IsNull());
            EXPECT_TRUE(q.FieldByName("RAZAO_SOCIAL_FABRICANTE").IsNull());
            k.agente().expectMessage(ui::mtWarning, "O campo número adição deve ser informado!", {mrOk}, mrOk);
            ui::user::press(a, "B_Grava");
            EXPECT_TRUE(a.Visible());
            digita(a, "DBEdtNumeroAdicao", "1");
            k.agente().expectMessage(ui::mtWarning, "Código do Fabricante inválido ou não informado!", {mrOk}, mrOk);
            ui::user::press(a, "B_Grava");
            EXPECT_TRUE(a.Visible());
            digita(a, "DBEdtCodFabricante", "101");
            EXPECT_EQ(q.FieldByName("RAZAO_SOCIAL_FABRICANTE").AsString(), "FRIGORIFICO BOA CARNE LTDA");
            digita(a, "DBEdtDesconto", "12,5");
            ui::user::press(a, "B_Grava");
            ui::user::press(a, "B_Sair");
        });
        teste_digitacao::clica(f, "SpeedButton12");
        EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
        EXPECT_EQ(k.cab().Q_Item_Entrada().State(), data::DataSetState::Edit);
        const auto r = k.s().query(
            "SELECT NUMERO_ADICAO, CODIGO_FABRICANTE, DESCONTO FROM KORVA_MAT.ITEM_ENTRADA_ADICAO WHERE SEQUENCIAL_ITEM_ENTRADA = 901");
        ASSERT_EQ(r.rows.size(), 1u);
        EXPECT_EQ(r.rows[0][1].asDouble(), 1);  // the manufacturer's entity
        EXPECT_EQ(r.rows[0][2].asDouble(), 12.5);
        EXPECT_EQ(f.DBGridAdicao->CellText(1, 1), "1");
    });
    EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
}

TEST(ItensImportacao, ClearanceStateAndExporter) {
    ImpostosReais k;
    importacao(k);
    database::Fixture(k.s()).row("KORVA_MAT.ESTADO", {{"UF", "EX"}, {"NOME", "EXTERIOR"}});
    k.item({{"UF_DESEMBARACO", "SP"}, {"ID_ENTIDADE_EXPORTADOR", 1}});
    k.modifica([&](FormItemImpostos& f) {
        EXPECT_EQ(k.campo("UF_DESEMBARACO_DESCRICAO").AsString(), "SAO PAULO");
        EXPECT_EQ(k.campo("CODIGO_FORNECEDOR_EXPORTADOR").AsFloat(), 101);
        // The look-up offers the states of the country, not the one abroad.
        std::vector<std::string> oferecidos;
        k.escolhe("", &oferecidos);
        teste_digitacao::clica(f, "B_UF_Desembaracao");
        EXPECT_EQ(oferecidos.size(), 27u);
        EXPECT_NE(std::find(oferecidos.begin(), oferecidos.end(), "SP"), oferecidos.end());
        EXPECT_EQ(std::find(oferecidos.begin(), oferecidos.end(), "EX"), oferecidos.end());
        teste_digitacao::escreve(f, "DBEdit66", "EX");
        EXPECT_TRUE(k.campo("UF_DESEMBARACO_DESCRICAO").IsNull());
        // An inactive exporter is cleared without a word; an active one fills name and entity.
        teste_digitacao::escreve(f, "DBEdtExportador", "2");
        EXPECT_TRUE(k.campo("ID_ENTIDADE_EXPORTADOR").IsNull());
        EXPECT_TRUE(k.campo("RAZAO_FORNECEDOR_EXPORTADOR").IsNull());
        teste_digitacao::escreve(f, "DBEdtExportador", "101");
        EXPECT_EQ(k.campo("ID_ENTIDADE_EXPORTADOR").AsFloat(), 1);
        EXPECT_EQ(k.campo("RAZAO_FORNECEDOR_EXPORTADOR").AsString(), "FRIGORIFICO BOA CARNE LTDA");
        EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
    });
    EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
}

TEST(ItensImportacao, TheIntermediary) {
    ImpostosReais k;
    importacao(k);
    k.s().execute("UPDATE KORVA_VEN.ENTIDADE SET NOME = 'TRADING' WHERE ID_ENTIDADE = 1");
    k.item({{"IMPORT_TIPO_INTERMEDIADOR", 2}, {"IMPORT_ID_ENTIDADE_INTER", 1}, {"TPVIA_TRANSPORTE_INTERMEDIARIO", 1},
            {"IMPORT_VALOR_ADICIONAL_RENOV", 40}});
    k.modifica([&](FormItemImpostos& f) {
        EXPECT_TRUE(f.DBIntermediador->Visible());
        EXPECT_TRUE(f.DBEValorAdicionalRenovacao->Visible());
        EXPECT_EQ(k.campo("NOME_INTERMEDIADOR").AsString(), "TRADING");
        // An unknown key empties key and name silently.
        teste_digitacao::escreve(f, "DBIntermediador", "77");
        EXPECT_TRUE(k.campo("IMPORT_ID_ENTIDADE_INTER").IsNull());
        EXPECT_TRUE(k.campo("NOME_INTERMEDIADOR").IsNull());
        teste_digitacao::escreve(f, "DBIntermediador", "1");
        EXPECT_EQ(k.campo("NOME_INTERMEDIADOR").AsString(), "TRADING");
        // On its own account: no intermediary.
        ui::user::type(f, "rgTipoIntermediador", "Importação por conta própria");
        EXPECT_FALSE(f.DBIntermediador->Visible());
        EXPECT_FALSE(f.b_Intermediador->Visible());
        EXPECT_TRUE(k.campo("IMPORT_ID_ENTIDADE_INTER").IsNull());
        EXPECT_TRUE(k.campo("NOME_INTERMEDIADOR").IsNull());
        ui::user::type(f, "rgTipoIntermediador", "Importação por encomenda");
        EXPECT_TRUE(f.DBIntermediador->Visible());
        // Any way but "Marítima" has no renewal amount.
        ui::user::type(f, "rgViaTransporteIntermediador", "Aérea");
        EXPECT_FALSE(f.DBEValorAdicionalRenovacao->Visible());
        EXPECT_EQ(k.campo("IMPORT_VALOR_ADICIONAL_RENOV").AsFloat(), 0);
        ui::user::type(f, "rgViaTransporteIntermediador", "Marítima");
        EXPECT_TRUE(f.DBEValorAdicionalRenovacao->Visible());
        EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
    });
    EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
}

namespace {

// Abroad a material without IVA parameters takes the focus back on every exit of its edit (its box
// each time: the opening fills the item's empty values, so the row is always changed), and a material
// with them locks these edits (see AMaterialsIvaParametersLockTheTab). So no click reaches the IVA
// edits: they are worked through their own entry and exit events, the value put in the field as the
// typing would (no value: entered and left as it was).
bool editaIva(ImpostosReais& k, ui::DBEdit* e, const char* coluna, const char* valor) {
    bool saiu = true;
    ui::application().Dispatch(e, [&] {
        e->DoEnter();
        if (valor && *valor)
            k.campo(coluna).SetAsString(valor);
        else if (valor)
            k.campo(coluna).Clear();
        saiu = false;
        e->DoExit();
        saiu = true;
    });
    return saiu;
}

Colunas itemIva() {
    return {{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"ICMS", 10},          {"VALOR_MERCADORIA", 1000},
            {"BASE_CALCULO_ICMS", 1000},          {"VALOR_ICMS_NFE", 999}, {"TRIBUTACAO_ALTERADA_MANUAL", 0}};
}

}  // namespace

TEST(ItensIva, ACompanyAbroadSeesOnlyTheIvaTabAndAChangedBaseIsManual) {
    ImpostosReais k;
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = 5860");
    k.item(itemIva());
    k.modifica([&](FormItemImpostos& f) {
        EXPECT_TRUE(f.TS_IVA->TabVisible);
        for (ui::TabSheet* t : {f.TS_ICMS, f.TS_ICMSST, f.TS_IPI, f.TS_PISCOFINS, f.TS_ISS})
            EXPECT_FALSE(t->TabVisible) << t->Name();
        EXPECT_EQ(f.PageControl2->ActivePage(), f.TS_IVA);
        // A stale value no control leaves (the opening computes it): an unchanged base keeps it.
        k.campo("VALOR_ICMS_NFE").SetAsFloat(999);
        editaIva(k, f.DBEditBaseIVA, "BASE_CALCULO_ICMS", nullptr);
        EXPECT_EQ(k.campo("TRIBUTACAO_ALTERADA_MANUAL").AsFloat(), 0);
        EXPECT_DOUBLE_EQ(k.campo("VALOR_ICMS_NFE").AsFloat(), 999);
        editaIva(k, f.DBEditBaseIVA, "BASE_CALCULO_ICMS", "500");
        EXPECT_EQ(k.campo("TRIBUTACAO_ALTERADA_MANUAL").AsFloat(), 1);
        EXPECT_NE(k.campo("VALOR_ICMS_NFE").AsFloat(), 999);
        // The rubro's description.
        editaIva(k, f.DBEditRubro, "CODIGO_SITUACAO_TRIBUTARIA", "000");
        EXPECT_EQ(k.campo("DESCRICAO_SITUACAO_TRIBUTARIA").AsString(), "TRIBUTADA INTEGRALMENTE");
        EXPECT_FALSE(editaIva(k, f.DBEditRubro, "CODIGO_SITUACAO_TRIBUTARIA", ""));
        EXPECT_TRUE(k.campo("DESCRICAO_SITUACAO_TRIBUTARIA").IsNull());
    });
    // A typed tax marks it too (the item opened again as stored, not yet marked). The material's edit,
    // focused when the first opening closed, runs no exit at this one: nothing is told of its IVA
    // parameters before the screen shows.
    k.modifica([&](FormItemImpostos& f) {
        EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
        ASSERT_EQ(k.campo("TRIBUTACAO_ALTERADA_MANUAL").AsFloat(), 0);
        editaIva(k, f.DBEditImpostoIVA, "VALOR_ICMS_NFE", "33");
        EXPECT_EQ(k.campo("TRIBUTACAO_ALTERADA_MANUAL").AsFloat(), 1);
    });
    EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().pending()) << testing::PrintToString(k.agente().failures());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// A material with its IVA parameters fills the IVA tab and locks what it filled: CFOP, rubro, inciso,
// casilla, base, rate and tax.
TEST(ItensIva, AMaterialsIvaParametersLockTheTab) {
    ImpostosReais k;
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = 5860");
    database::Fixture(k.s()).row("KORVA_MAT.NATUREZA_OPERACAO",
                                 {{"CODIGO_NATUREZA_OPERACAO", 8799}, {"NOME", "COMPRA IVA"}, {"TIPO_NATUREZA", "DE"}});
    k.s().execute("UPDATE KORVA_MAT.MATERIAL SET IVA_CODIGO_CFOP = 8799, IVA_RUBRO = '000', IVA_INCISO = 'A',"
                  " IVA_CAIXA = '12', IVA_ALIQUOTA = 10 WHERE CODIGO_MATERIAL = 1");
    k.adiciona([&](FormItemImpostos& f) {
        digita(f, "DBEdit1", "1");
        EXPECT_EQ(k.campo("CODIGO_NATUREZA_OPERACAO").AsFloat(), 8799);
        EXPECT_EQ(k.campo("CODIGO_SITUACAO_TRIBUTARIA").AsString(), "000");
        EXPECT_EQ(k.campo("IVA_INCISO").AsString(), "A");
        EXPECT_EQ(k.campo("ICMS").AsFloat(), 10);
        for (ui::Control* c : std::initializer_list<ui::Control*>{f.DBEdit18, f.b_cfop, f.DBEditRubro, f.B_Rubro,
                                                                  f.DBEditInciso, f.DBEditCasilla, f.DBEditBaseIVA,
                                                                  f.DBEditAliquotaIVA, f.DBEditImpostoIVA})
            EXPECT_FALSE(c->Enabled()) << c->Name();
        EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
    });
    EXPECT_TRUE(k.agente().done()) << testing::PrintToString(k.agente().failures());
}
