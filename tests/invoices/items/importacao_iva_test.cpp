// The import tab of the item (declaration, clearance state, exporter, additions, intermediary) and the
// IVA tab of companies abroad.
#include <gtest/gtest.h>

#include "CenarioImpostos.h"
#include "tests/invoices/DigitacaoAbas.h"
#include "invoices/items/U_NotaEntradaDetalheItemAdicao_Novo.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"

using namespace itens_teste;
using ui::mrOk;

namespace {

void fornecedores(CenarioImpostos& c) {
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    c.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET SITUACAO = 'A'");
    // An import category: the item shows its import tab.
    c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET IMPORTACAO = 1");
    c.fixture.row("KORVA_VEN.ENTIDADE", {{"ID_ENTIDADE", 20}, {"RAZAO_SOCIAL", "INATIVO"}, {"NOME", "INATIVO"}});
    c.fixture.row("KORVA_MAT.FORNECEDOR",
                  {{"CODIGO_FORNECEDOR", 2}, {"RAZAO_SOCIAL", "INATIVO"}, {"ID_ENTIDADE", 20}, {"SITUACAO", "I"}});
}

}  // namespace

TEST(ItensImportacao, AdditionsAreCheckedAndTheItemIsSavedFirst) {
    CenarioImpostos c;
    fornecedores(c);
    c.abre({{"NUMERO_DI", "123"}});
    auto& f = c.tela();
    ASSERT_NE(invoices::F_NotaEntradaDetalheItemAdicao_Novo, nullptr);
    const double item = c.campo("SEQUENCIAL_ITEM_ENTRADA").AsFloat();
    c.campo("NUMERO_DI").SetAsString("456");
    c.agente.expectForm("TF_NotaEntradaDetalheItemAdicao_Novo", [&](ui::Form&) {
        // The item was saved before the addition form opened.
        EXPECT_EQ(c.s().scalar("SELECT NUMERO_DI FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = :I", {{"I", item}})
                      .asString(),
                  "456");
        auto& a = *invoices::F_NotaEntradaDetalheItemAdicao_Novo;
        data::Query& q = f.Q_Adicao;
        EXPECT_EQ(q.State(), data::DataSetState::Insert);
        EXPECT_DOUBLE_EQ(q.FieldByName("SEQUENCIAL_ITEM_ENTRADA").AsFloat(), item);
        EXPECT_EQ(a.DBEdtNumeroAdicao->MaxLength, 3);
        // An inactive supplier as manufacturer is cleared without a word.
        digita(a, "DBEdtCodFabricante", "2");
        EXPECT_TRUE(q.FieldByName("CODIGO_FABRICANTE").IsNull());
        EXPECT_TRUE(q.FieldByName("RAZAO_SOCIAL_FABRICANTE").IsNull());
        c.agente.expectMessage(ui::mtWarning, "O campo número adição deve ser informado!", {mrOk}, mrOk);
        EXPECT_THROW(a.Grava(), ui::EAbort);
        q.FieldByName("NUMERO_ADICAO").SetAsFloat(1);
        c.agente.expectMessage(ui::mtWarning, "Código do Fabricante inválido ou não informado!", {mrOk}, mrOk);
        EXPECT_THROW(a.Grava(), ui::EAbort);
        digita(a, "DBEdtCodFabricante", "1");
        EXPECT_EQ(q.FieldByName("RAZAO_SOCIAL_FABRICANTE").AsString(), "FORNECEDOR A");
        q.FieldByName("DESCONTO").SetAsFloat(12.5);
        a.Grava();
        a.Close();
    });
    teste_digitacao::clica(f, "SpeedButton12");
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(c.cabecalho.itens.State(), data::DataSetState::Edit);
    const auto r = c.s().query(
        "SELECT NUMERO_ADICAO, CODIGO_FABRICANTE, DESCONTO FROM KORVA_MAT.ITEM_ENTRADA_ADICAO WHERE SEQUENCIAL_ITEM_ENTRADA = :I",
        {{"I", item}});
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][1].asDouble(), 10);  // the manufacturer's entity
    EXPECT_EQ(r.rows[0][2].asDouble(), 12.5);
    EXPECT_EQ(f.DBGridAdicao->CellText(1, 1), "10");
}

TEST(ItensImportacao, ClearanceStateAndExporter) {
    CenarioImpostos c;
    fornecedores(c);
    c.fixture.row("KORVA_MAT.ESTADO", {{"UF", "SP"}, {"NOME", "SAO PAULO"}});
    c.fixture.row("KORVA_MAT.ESTADO", {{"UF", "EX"}, {"NOME", "EXTERIOR"}});
    c.abre({{"UF_DESEMBARACO", "SP"}, {"ID_ENTIDADE_EXPORTADOR", 10}});
    auto& f = c.tela();
    EXPECT_EQ(c.campo("UF_DESEMBARACO_DESCRICAO").AsString(), "SAO PAULO");
    EXPECT_EQ(c.campo("CODIGO_FORNECEDOR_EXPORTADOR").AsFloat(), 1);
    std::vector<std::string> oferecidos;
    c.escolhe("", &oferecidos);
    ui::user::tab(f, "TS_Importacao");
    aperta(f, "B_UF_Desembaracao");
    EXPECT_EQ(oferecidos, std::vector<std::string>{"SP"});
    digita(f, "DBEdit66", "EX");
    EXPECT_TRUE(c.campo("UF_DESEMBARACO_DESCRICAO").IsNull());
    // An inactive exporter is cleared without a word; an active one fills name and entity.
    digita(f, "DBEdtExportador", "2");
    EXPECT_TRUE(c.campo("ID_ENTIDADE_EXPORTADOR").IsNull());
    EXPECT_TRUE(c.campo("RAZAO_FORNECEDOR_EXPORTADOR").IsNull());
    digita(f, "DBEdtExportador", "1");
    EXPECT_EQ(c.campo("ID_ENTIDADE_EXPORTADOR").AsFloat(), 10);
    EXPECT_EQ(c.campo("RAZAO_FORNECEDOR_EXPORTADOR").AsString(), "FORNECEDOR A");
    EXPECT_TRUE(c.agente.done());
}

TEST(ItensImportacao, TheIntermediary) {
    CenarioImpostos c;
    fornecedores(c);
    c.s().execute("UPDATE KORVA_VEN.ENTIDADE SET NOME = 'TRADING' WHERE ID_ENTIDADE = 10");
    c.abre({{"IMPORT_TIPO_INTERMEDIADOR", 2}, {"IMPORT_ID_ENTIDADE_INTER", 10}, {"TPVIA_TRANSPORTE_INTERMEDIARIO", 1},
            {"IMPORT_VALOR_ADICIONAL_RENOV", 40}});
    auto& f = c.tela();
    EXPECT_TRUE(f.DBIntermediador->Visible());
    EXPECT_TRUE(f.DBEValorAdicionalRenovacao->Visible());
    EXPECT_EQ(c.campo("NOME_INTERMEDIADOR").AsString(), "TRADING");
    // An unknown key empties key and name silently.
    ui::user::tab(f, "TS_Importacao");
    ui::user::tab(f, "TS_Intermediador");
    digita(f, "DBIntermediador", "77");
    EXPECT_TRUE(c.campo("IMPORT_ID_ENTIDADE_INTER").IsNull());
    EXPECT_TRUE(c.campo("NOME_INTERMEDIADOR").IsNull());
    digita(f, "DBIntermediador", "10");
    EXPECT_EQ(c.campo("NOME_INTERMEDIADOR").AsString(), "TRADING");
    // On its own account: no intermediary.
    f.rgTipoIntermediador->Select(0);
    EXPECT_FALSE(f.DBIntermediador->Visible());
    EXPECT_FALSE(f.b_Intermediador->Visible());
    EXPECT_TRUE(c.campo("IMPORT_ID_ENTIDADE_INTER").IsNull());
    EXPECT_TRUE(c.campo("NOME_INTERMEDIADOR").IsNull());
    f.rgTipoIntermediador->Select(2);
    EXPECT_TRUE(f.DBIntermediador->Visible());
    // Any way but "Marítima" has no renewal amount.
    f.rgViaTransporteIntermediador->Select(3);
    EXPECT_FALSE(f.DBEValorAdicionalRenovacao->Visible());
    EXPECT_EQ(c.campo("IMPORT_VALOR_ADICIONAL_RENOV").AsFloat(), 0);
    f.rgViaTransporteIntermediador->Select(0);
    EXPECT_TRUE(f.DBEValorAdicionalRenovacao->Visible());
    EXPECT_TRUE(c.agente.done());
}

TEST(ItensIva, ACompanyAbroadSeesOnlyTheIvaTabAndAChangedBaseIsManual) {
    CenarioImpostos c;
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}, {"CODIGO_PAIS_EMPRESA", 5860}});
    c.abre({{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"ICMS", 10}, {"VALOR_MERCADORIA", 1000}, {"BASE_CALCULO_ICMS", 1000},
            {"VALOR_ICMS_NFE", 999}, {"TRIBUTACAO_ALTERADA_MANUAL", 0}});
    auto& f = c.tela();
    EXPECT_TRUE(f.TS_IVA->TabVisible);
    for (ui::TabSheet* t : {f.TS_ICMS, f.TS_ICMSST, f.TS_IPI, f.TS_PISCOFINS, f.TS_ISS}) EXPECT_FALSE(t->TabVisible) << t->Name();
    EXPECT_EQ(f.PageControl2->ActivePage(), f.TS_IVA);
    // Abroad a material without IVA parameters takes the focus back on every exit of its edit (its box
    // each time), so the IVA edits are worked here through their own entry and exit events.
    auto edita = [&](ui::DBEdit* e, const char* coluna, const char* valor) {
        bool saiu = true;
        ui::application().Dispatch(e, [&] {
            e->DoEnter();
            // No value: entered and left as it was.
            if (valor && *valor) c.campo(coluna).SetAsString(valor);
            else if (valor) c.campo(coluna).Clear();
            saiu = false;
            e->DoExit();
            saiu = true;
        });
        return saiu;
    };
    c.campo("VALOR_ICMS_NFE").SetAsFloat(999);
    edita(f.DBEditBaseIVA, "BASE_CALCULO_ICMS", nullptr);
    EXPECT_EQ(c.campo("TRIBUTACAO_ALTERADA_MANUAL").AsFloat(), 0);
    EXPECT_DOUBLE_EQ(c.campo("VALOR_ICMS_NFE").AsFloat(), 999);
    edita(f.DBEditBaseIVA, "BASE_CALCULO_ICMS", "500");
    EXPECT_EQ(c.campo("TRIBUTACAO_ALTERADA_MANUAL").AsFloat(), 1);
    EXPECT_NE(c.campo("VALOR_ICMS_NFE").AsFloat(), 999);
    // A typed tax marks it too.
    c.campo("TRIBUTACAO_ALTERADA_MANUAL").SetAsFloat(0);
    edita(f.DBEditImpostoIVA, "VALOR_ICMS_NFE", "33");
    EXPECT_EQ(c.campo("TRIBUTACAO_ALTERADA_MANUAL").AsFloat(), 1);
    // The rubro's description.
    edita(f.DBEditRubro, "CODIGO_SITUACAO_TRIBUTARIA", "000");
    EXPECT_EQ(c.campo("DESCRICAO_SITUACAO_TRIBUTARIA").AsString(), "TRIBUTADA INTEGRALMENTE");
    EXPECT_FALSE(edita(f.DBEditRubro, "CODIGO_SITUACAO_TRIBUTARIA", ""));
    EXPECT_TRUE(c.campo("DESCRICAO_SITUACAO_TRIBUTARIA").IsNull());
}

// A material with its IVA parameters fills the IVA tab and locks what it filled: CFOP, rubro, inciso,
// casilla, base, rate and tax.
TEST(ItensIva, AMaterialsIvaParametersLockTheTab) {
    CenarioImpostos c;
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}, {"CODIGO_PAIS_EMPRESA", 5860}});
    c.fixture.row("KORVA_MAT.NATUREZA_OPERACAO",
                  {{"CODIGO_NATUREZA_OPERACAO", 8799}, {"NOME", "COMPRA IVA"}, {"TIPO_NATUREZA", "DE"}});
    c.s().execute("UPDATE KORVA_MAT.MATERIAL SET IVA_CODIGO_CFOP = 8799, IVA_RUBRO = '000', IVA_INCISO = 'A',"
                  " IVA_CAIXA = '12', IVA_ALIQUOTA = 10 WHERE CODIGO_MATERIAL = 100");
    c.abreNovo();
    auto& f = c.tela();
    digita(f, "DBEdit1", "100");
    EXPECT_EQ(c.campo("CODIGO_NATUREZA_OPERACAO").AsFloat(), 8799);
    EXPECT_EQ(c.campo("CODIGO_SITUACAO_TRIBUTARIA").AsString(), "000");
    EXPECT_EQ(c.campo("IVA_INCISO").AsString(), "A");
    EXPECT_EQ(c.campo("ICMS").AsFloat(), 10);
    for (ui::Control* k : std::initializer_list<ui::Control*>{f.DBEdit18, f.b_cfop, f.DBEditRubro, f.B_Rubro, f.DBEditInciso,
                                                              f.DBEditCasilla, f.DBEditBaseIVA, f.DBEditAliquotaIVA,
                                                              f.DBEditImpostoIVA})
        EXPECT_FALSE(k->Enabled()) << k->Name();
    EXPECT_TRUE(c.agente.done());
}
