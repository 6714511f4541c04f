/*
 * Puts the item form over a fake header whose invoice and item queries run against the test
 * database. The header's constructor only prepares the SQL and events; the scene's constructor
 * then stores the rows, opens both queries and creates the form, in that order. Tests change the
 * invoice with nota, store items with itemGravado and show the form with abreNovo or abreItem. The
 * form and the scene work on the same item query, so campo reads what the form is editing.
 */
#include "CenarioItem.h"

#include "invoices/items/ColunasItemEntrada.h"
#include "platform/db/Session.h"

namespace itens_teste {

CabecalhoFalso::CabecalhoFalso() : form(ui::createForm<ui::Form>(nullptr, "TF_Nota_Entrada_Detalhe_Novo")) {
    DBEdit8 = ui::make<ui::Edit>(form, "DBEdit8", form);
    // The computed columns come from a table joined without a condition, which therefore must hold
    // exactly one row.
    nota.SQL().SetText(
        "SELECT N.*, X.UF_EMPRESA, X.UF_CLIENTE_FORNECEDOR, X.NATUREZA_ESTABELECIMENTO, X.ENQUADRAMENTO,\n"
        "       X.TRANSFERENCIA, X.CODIGO_PAIS, X.NOME_CATEGORIA, X.RAZAO_SOCIAL_FORNECEDOR, X.EH_FRETE, X.CREDITO_CIAP,\n"
        "       X.CATEGORIA_NOTA_COMPLEMENTO\n"
        "  FROM KORVA_MAT.NOTA_ENTRADA N, KORVA_MAT.TESTE_CABECALHO X\n"
        " WHERE N.SEQUENCIAL_NOTA_ENTRADA = 1");
    // The columns ending in 1 turn a null release flag into 0, while I.* still brings the stored
    // column: a null LIBERADO_VALOR_IPI_NFE reads 0 in LIBERADO_VALOR_IPI_NFE1.
    itens.SQL().SetText(
        "SELECT /*PRG #1754*/ I.*, NVL(I.LIBERADO_VALOR_ICMS_NFE,0)LIBERADO_VALOR_ICMS_NFE1,\n"
        "       NVL(I.LIBERADO_VALOR_IPI_NFE,0)LIBERADO_VALOR_IPI_NFE1, NVL(I.LIBERADO_VALOR_PIS_NFE,0)LIBERADO_VALOR_PIS_NFE1,\n"
        "       NVL(I.LIBERADO_VALOR_COFINS_NFE,0)LIBERADO_VALOR_COFINS_NFE1, NVL(I.LIBERADO_VALOR_ISS,0)LIBERADO_VALOR_ISS1,\n"
        "       NVL(I.LIBERA_VALOR_DESONERACAO,0)LIBERA_VALOR_DESONERACAO1\n"
        "  FROM KORVA_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_NOTA_ENTRADA = 1");
    invoices::PreencheAtualizacaoItemEntrada(updItens);
    // Posted rows wait in the query until the updates are applied, and `updItens` holds the
    // statements that write them.
    itens.CachedUpdates = true;
    itens.UpdateObject = &updItens;
    itens.BeforePost = [this](data::DataSet& d) {
        // The member is looked up at each post, so a test may assign it after construction. The
        // check matters because calling an empty std::function throws.
        if (BeforePost) BeforePost(d);
    };
    // A new row gets its keys here, right after the insert: the next sequence number, and invoice
    // 1 of company 1, the one the scene stores.
    itens.AfterInsert = [this](data::DataSet& d) {
        const double n = d.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
        (void)n;
        // itemGravado draws from the same sequence, so new and stored items do not share a key.
        d.FieldByName("SEQUENCIAL_ITEM_ENTRADA")
            .SetAsFloat(itens.Session().scalar("SELECT KORVA_MAT.SQ_ITEM_ENTRADA.NEXTVAL FROM DUAL").asDouble());
        d.FieldByName("SEQUENCIAL_NOTA_ENTRADA").SetAsFloat(1);
        d.FieldByName("CODIGO_EMPRESA").SetAsFloat(1);
    };
    dsItens.SetDataSet(&itens);
    // The list's invoice row takes the note discount the item form writes.
    nota.CachedUpdates = true;
}

CabecalhoFalso::~CabecalhoFalso() { form->Free(); }

CenarioItem::CenarioItem() {
    s().execute(
        "CREATE TABLE KORVA_MAT.TESTE_CABECALHO (UF_EMPRESA VARCHAR2(2), UF_CLIENTE_FORNECEDOR VARCHAR2(2),"
        " NATUREZA_ESTABELECIMENTO NUMBER(1), ENQUADRAMENTO NUMBER(1), TRANSFERENCIA NUMBER(1), CODIGO_PAIS NUMBER(5),"
        " NOME_CATEGORIA VARCHAR2(100), RAZAO_SOCIAL_FORNECEDOR VARCHAR2(100), EH_FRETE NUMBER(1), CREDITO_CIAP NUMBER(1),"
        " CATEGORIA_NOTA_COMPLEMENTO NUMBER(1))");
    fixture.row("KORVA_MAT.TESTE_CABECALHO", {{"UF_EMPRESA", "SP"},
                                {"UF_CLIENTE_FORNECEDOR", "SP"},
                                {"NATUREZA_ESTABELECIMENTO", 0},
                                {"ENQUADRAMENTO", 0},
                                {"TRANSFERENCIA", 0},
                                {"CODIGO_PAIS", 55},
                                {"NOME_CATEGORIA", "COMPRA"},
                                {"RAZAO_SOCIAL_FORNECEDOR", "FORNECEDOR A"},
                                {"EH_FRETE", 0},
                                {"CREDITO_CIAP", 0},
                                {"CATEGORIA_NOTA_COMPLEMENTO", 0}});
    // The start date is 46000 - 10 = 45990, before the invoice's entry date of 46000, so the
    // automatic taxes apply to it.
    fixture.config({{"CODIGO_PAIS_EMPRESA", 1058}, {"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value::dateTime(kDia - 10)}});
    categoria(1);
    fixture.row("KORVA_VEN.ENTIDADE", {{"ID_ENTIDADE", 10}, {"RAZAO_SOCIAL", "FORNECEDOR A"}});
    fixture.row("KORVA_MAT.FORNECEDOR", {{"CODIGO_FORNECEDOR", 1}, {"RAZAO_SOCIAL", "FORNECEDOR A"}, {"ID_ENTIDADE", 10}});
    fixture.row("KORVA_FIS.CLASSIFICACAO_FISCAL", {{"ID_CLASSIFICACAO_FISCAL", 10}, {"CODIGO_NCM", "0201.30.00"}});
    fixture.row("KORVA_MAT.UNIDADE_MEDIDA", {{"CODIGO_UNIDADE_MEDIDA", "UN"}, {"DESCRICAO", "UNIDADE"}});
    // The material points to classification 10, stored above, and to stock room 5, which the next
    // line creates along with its stock row.
    material(100, {{"ID_CLASSIFICACAO_FISCAL", 10}, {"CODIGO_ALMOXARIFADO", 5}});
    almoxarifado(5, 1, 100);
    fixture.row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", 1},
                                        {"CODIGO_EMPRESA", 1},
                                        {"CODIGO_FORNECEDOR", 1},
                                        {"NOTA_ENTRADA", 123},
                                        {"SERIE", "1"},
                                        {"SEQUENCIAL_CATEGORIA_ENTRADA", 1},
                                        {"DATA_ENTRADA", db::Value::dateTime(kDia)},
                                        {"DATA_EMISSAO", db::Value::dateTime(kDia)},
                                        {"SITUACAO", "A"},
                                        {"ORIGEM", "M"},
                                        {"IMPORTADA", 0},
                                        {"DESCONTOS", 0}});
    // Both queries open after the rows are in, so the form is created over a header that already
    // stands on its invoice.
    cabecalho.nota.Open();
    cabecalho.itens.Open();
    formulario = invoices::CriaFormularioItemNovo(cabecalho);
    form = static_cast<invoices::TF_Nota_Entrada_Detalhe_Item_Novo*>(formulario->Tela());
}

// Drops the form while the header it was created with still exists.
CenarioItem::~CenarioItem() { formulario.reset(); }

void CenarioItem::nota(const db::Params& valores) {
    for (const auto& v : valores) {
        // The table is chosen column by column: DESCONTOS belongs to the invoice's table and is
        // updated there, and a name not found in it goes to the computed columns. The name is
        // joined into the SQL because a column cannot be a bound parameter; its value is bound.
        const bool daNota = !s().scalar("SELECT 1 FROM pragma_table_info('KORVA_MAT.NOTA_ENTRADA') WHERE name = :N",
                                        {{"N", v.name}})
                                 .isNull();
        s().execute(std::string("UPDATE ") + (daNota ? "KORVA_MAT.NOTA_ENTRADA" : "KORVA_MAT.TESTE_CABECALHO") + " SET " + v.name +
                        " = :V" + (daNota ? " WHERE SEQUENCIAL_NOTA_ENTRADA = 1" : ""),
                    {{"V", v.value}});
    }
    // An open query keeps the rows it read, so the changes show after reopening.
    cabecalho.nota.Close();
    cabecalho.nota.Open();
}

double CenarioItem::itemGravado(const db::Params& valores) {
    const double chave = s().scalar("SELECT KORVA_MAT.SQ_ITEM_ENTRADA.NEXTVAL FROM DUAL").asDouble();
    db::Params p = {{"SEQUENCIAL_ITEM_ENTRADA", chave}, {"SEQUENCIAL_NOTA_ENTRADA", 1}, {"CODIGO_EMPRESA", 1},
                    {"CODIGO_MATERIAL", 100},          {"NOME_MATERIAL", "MATERIAL 100"}, {"CODIGO_ALMOXARIFADO", 5},
                    {"QUANTIDADE_CONVERSAO", 10},      {"QUANTIDADE_UND", 10}};
    // With {QUANTIDADE_UND, 20} the item keeps 10 in QUANTIDADE_CONVERSAO and stores 20 in
    // QUANTIDADE_UND.
    p = junta(p, valores);
    fixture.row("KORVA_MAT.ITEM_ENTRADA", p);
    // The row was written past the open query, which has to be reopened before abreItem can locate
    // it.
    cabecalho.itens.Close();
    cabecalho.itens.Open();
    return chave;
}

void CenarioItem::abreNovo() {
    form->DetailGridBase::MainTable = &cabecalho.itens;
    // The insert runs AfterInsert, so the keys are filled before the form shows.
    cabecalho.itens.Insert();
    form->Show();
}

// `chave` must be the key of an item among the open rows, such as the one itemGravado returns; the
// row is put in edit before the form shows.
void CenarioItem::abreItem(double chave) {
    form->DetailGridBase::MainTable = &cabecalho.itens;
    cabecalho.itens.Locate("SEQUENCIAL_ITEM_ENTRADA", data::Variant(chave));
    cabecalho.itens.Edit();
    form->Show();
}

}  // namespace itens_teste
