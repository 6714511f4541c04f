// The first-generation header's items page: the item query with its events and display formats, the
// defaults of a new item, the immediate write after an item is saved, the deletion of one or of the
// selected items (each item with its dependent rows in one transaction), select-all, search and sort,
// and the invoice values derived from the items (total, item sums, weights).
#include <cctype>
#include <stdexcept>
#include <string>

#include "invoices/rules/LinhasNota.h"
#include "invoices/rules/ListaItensNota.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Novo_ItensSql.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_ItensApoio.h"
#include "invoices/items/ColunasItemEntrada.h"
#include "invoices/rules/CriaControle.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdControls.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal.h"

namespace invoices {

using namespace primeira_geracao_itens;

namespace primeira_geracao_itens {

// A missing setting reads as 0, which differs from 5860, so the IPI defaults in AfterInsert and
// AfterEdit treat a company without a configured country like one with any other code.
double paisEmpresa() {
    const data::Variant v = shell::LerConfiguracao("CODIGO_PAIS_EMPRESA");
    return v.IsNull() ? 0 : v.AsFloat();
}

// The entry date may be changed unless it lies before the configured start date. With no start
// date, no DATA_ENTRADA field or a null date the answer is true. Equal dates pass: with a start
// serial of 45000, 45000 gives true and 44999 gives false.
bool dataEntradaLiberada(const data::DataSet& nota) {
    const data::Variant desde = shell::LerConfiguracao("DATA_SISTEMA_CUSTO_NE");
    const data::Field* entrada = nota.FindField("DATA_ENTRADA");
    if (desde.IsNull() || !entrada || entrada->IsNull()) return true;
    return !(desde.AsDateTime().serial > entrada->AsDateTime().serial);
}

}  // namespace primeira_geracao_itens

namespace {

// The display formats of the item query, one row per format.
struct FormatoItem {
    const char* formato;
    // The list is only a view of its names. They live as long as kFormatosItem because the table
    // is initialised with them in place; a row built in a function and copied out would point at
    // dead memory.
    std::initializer_list<const char*> campos;
};

// AfterOpen applies the rows from top to bottom, so a field named in two rows would keep the later
// format, and a name the query lacks is skipped. QUANTIDADE_CAIXA is absent because its format
// depends on the material's composition.
const FormatoItem kFormatosItem[] = {
    {"###,###,##0.00",
     {"VALOR_TOTAL", "I.VALOR_TOTAL", "VALOR_IPI", "VALOR_MERCADORIA", "ICMS", "IPI", "PERCENTUAL_DESCONTO",
      "PERCENTUAL_ACRESCIMO", "VALOR_DESCONTO", "VALOR_ACRESCIMO", "VALOR_BASE_DEPRECIACAO_BEM", "VALOR_DEPRECIACAO_ACUMULADA",
      "BASE_CALCULO_ICMS_ST", "VALOR_ICMS_ST", "VALOR_ICMS_NFE", "BASE_CALCULO_ICMS", "VALOR_FRETE", "VALOR_IPI_NFE",
      "BASE_CALCULO_IPI", "BASE_CALCULO_COFINS", "VALOR_PIS_NFE", "VALOR_COFINS_NFE", "BASE_CALCULO_PIS", "BASE_CALCULO_ISS",
      "VALOR_ISS", "DESPESAS_ACESSORIAS", "DESPESAS_ADUANEIRAS", "IOF", "BASE_CALCULO_IMPORTACAO", "VALOR_IMPOSTO_IMPORTACAO",
      "BASE_CALCULO_ICMS_ST_RETIDO", "DESCONTO_NOTA", "VALOR_ICMS_ST_RETIDO", "IMPRIME_OBS_VALOR_ICMS",
      "IMPRIME_OBS_BASE_CALCULO_ICMS", "DIFAL_BASE_ICMS_DESTINO", "DIFAL_VALOR_ICMS_INICIO", "DIFAL_VALOR_ICMS_DESTINO",
      "DIFAL_VALOR_COMBATE_POBREZA", "BASE_DIFERENCIAL_ALIQUOTA", "DIFERENCIAL_ALIQUOTA", "VALOR_ICMS_DESTACADO_NFE",
      "VALOR_DIFERENCIAL_ALIQUOTA"}},
    {"#0.00",
     {"ALIQUOTA_ICMS_ST", "CREDITO_PRESUMIDO_PIS_COFINS", "ALIQUOTA_ICMS_INTERNO", "ALIQUOTA_ISS", "ALIQUOTA_ICMS_ST_RETIDO",
      "ALIQUOTA_RED_ICMS_ST_RETIDO", "IMPRIME_OBS_ALIQUOTA_ICMS", "IMPRIME_OBS_ALIQUOTA_REDUCAO", "IMPORT_VALOR_ADICIONAL_RENOV",
      "DIFAL_ALIQUOTA_ICMS_DESTINO", "DIFAL_PERCENTUAL_PARTILHA", "DIFAL_ALIQUOTA_REDUCAO_DESTINO",
      "DIFAL_ALIQUOTA_INTERESTADUAL", "DIFAL_PERCENTUAL_POBREZA", "ALIQUOTA_ESTADO_ORIGEM"}},
    {"###,###,##0.0000", {"QUANTIDADE_CONVERSAO", "REDUCAO_ICMS", "ALIQUOTA_REDUCAO_ICMS_ST"}},
    {",0.0000", {"QUANTIDADE_UND", "ICMS_DIFERIDO"}},
    {"#0.0000", {"ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS"}},
    {"###,##0.0000000", {"VALOR_UNITARIO"}},
    {",0.0000000", {"VALOR_UNITARIO_ITEM"}},
    {"###,##0.000000", {"CUSTO_MEDIO"}},
    {",0.00", {"PERCENTUAL_DESCONTO_ITEM", "VALOR_DESCONTO_ITEM", "TAXA_DEPRECIACAO_BEM", "VALOR_ORIGINAL_CIAP_BEM"}},
    {",0.000", {"VALOR_BASE_CIAP_BEM"}},
};

// The invoice's items with what the page and the item form show beside the stored columns. The names of
// the material and of the stock room come first, from their registers when the item has none of its own
// (an item the import or the database wrote), so that they take the names the page and the update
// object read; the release flags come again under NVL as "...1".
std::string sqlItemEntrada() {
    // The quoted aliases with a dot are field names the grid columns use, so renaming one breaks
    // its column. MAX and MIN keep the supplier subqueries to one row, since Oracle rejects a
    // scalar subquery that returns two. ColunasRetencaoItem stands in the middle of the select
    // list and must bring its own trailing comma; TabelasItemEntrada must supply the FROM with the
    // aliases I, M, A, N, MB and MO.
    return std::string(
    "SELECT /*PRG #1754*/ NVL(I.NOME_MATERIAL, M.NOME) NOME_MATERIAL, NVL(I.NOME_ALMOXARIFADO, A.NOME) NOME_ALMOXARIFADO,\n"
    " I.*, I.CODIGO_MATERIAL \"MATERIAL.CODIGO_MATERIAL\", I.CODIGO_ALMOXARIFADO \"A.CODIGO_ALMOXARIFADO\",\n"
    " I.CODIGO_UNIDADE_MEDIDA \"UM.CODIGO_UNIDADE_MEDIDA\", I.VALOR_TOTAL \"I.VALOR_TOTAL\",\n"
    " M.CODIGO_UNIDADE_MEDIDA UNIDADE_ESTOQUE,\n"
    " KORVA_MAT.CUSTO_MEDIO(I.CODIGO_MATERIAL, SYSDATE, N.CODIGO_EMPRESA) CUSTO_MEDIO,\n"
    " (SELECT MAX(MF.CODIGO_MATERIAL_FORNECEDOR) FROM KORVA_MAT.MATERIAL_FORNECEDOR MF\n"
    "   WHERE MF.CODIGO_MATERIAL = I.CODIGO_MATERIAL AND MF.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR) CODIGO_MATERIAL_FORNECEDOR,\n"
    " N.TOTAL_PRODUTOS TOTAL_PRODUTOS_NOTA, N.DESCONTOS DESCONTOS_NOTA, N.DESPESAS_ACESSORIAS DESPESAS_ACESSORIAS_NOTA,\n"
    " N.FRETE FRETE_NOTA,\n"
    " (SELECT B.CODIGO_BEM FROM KORVA_FIS.BEM B WHERE B.ID_BEM = I.ID_AGREGADO) CODIGO_AGREGADO,\n"
    " (SELECT B.DESCRICAO FROM KORVA_FIS.BEM B WHERE B.ID_BEM = I.ID_AGREGADO) DESC_AGREGADO,\n"
    " MB.CODIGO_MARCA_BEM, MO.CODIGO_MODELO_BEM,\n") +
    // The item form's withholding totals and the descriptions of its asset, withholding and clearance codes.
    sql_itens::ColunasRetencaoItem() +
    " MB.DESCRICAO DESC_MARCA_BEM, MO.DESCRICAO DESC_MODELO_BEM,\n"
    " (SELECT C.DESCRICAO FROM KORVA_FIS.CATEGORIA C WHERE C.ID_CATEGORIA = I.ID_CATEGORIA_BEM) DESC_CATEGORIA,\n"
    " (SELECT O.DESCRICAO FROM KORVA_GER.OBJETO_CUSTO O WHERE O.CODIGO_OBJETO_CUSTO = I.CODIGO_OBJETO_CUSTO_BEM)"
    " DESC_OBJETO_CUSTO,\n"
    " (SELECT L.DESCRICAO FROM KORVA_FIS.LOCAL L WHERE L.ID_LOCAL = I.ID_LOCAL_BEM) DESC_LOCAL,\n"
    " (SELECT E.NOME FROM KORVA_MAT.ESTADO E WHERE E.UF = I.UF_DESEMBARACO) UF_DESEMBARACO_DESCRICAO,\n"
    " (SELECT MIN(F.CODIGO_FORNECEDOR) FROM KORVA_MAT.FORNECEDOR F WHERE F.ID_ENTIDADE = I.ID_ENTIDADE_EXPORTADOR)"
    " CODIGO_FORNECEDOR_EXPORTADOR,\n"
    " (SELECT MIN(F.RAZAO_SOCIAL) FROM KORVA_MAT.FORNECEDOR F WHERE F.ID_ENTIDADE = I.ID_ENTIDADE_EXPORTADOR)"
    " RAZAO_FORNECEDOR_EXPORTADOR,\n"
    " (SELECT E.NOME FROM KORVA_VEN.ENTIDADE E WHERE E.ID_ENTIDADE = I.IMPORT_ID_ENTIDADE_INTER) NOME_INTERMEDIADOR,\n"
    " CASE WHEN EXISTS (SELECT 1 FROM KORVA_VEN.PRODUTO P JOIN KORVA_VEN.COMPOSICAO C ON C.CODIGO_PRODUTO_PAI = P.CODIGO_PRODUTO\n"
    "   WHERE P.CODIGO_MATERIAL = I.CODIGO_MATERIAL) THEN 1 ELSE 0 END POSSUI_COMPOSICAO,\n"
    " NVL(I.LIBERADO_VALOR_ICMS_NFE,0)LIBERADO_VALOR_ICMS_NFE1, NVL(I.LIBERADO_VALOR_IPI_NFE,0)LIBERADO_VALOR_IPI_NFE1,\n"
    " NVL(I.LIBERADO_VALOR_PIS_NFE,0)LIBERADO_VALOR_PIS_NFE1, NVL(I.LIBERADO_VALOR_COFINS_NFE,0)LIBERADO_VALOR_COFINS_NFE1,\n"
    " NVL(I.LIBERADO_VALOR_ISS,0)LIBERADO_VALOR_ISS1, NVL(I.LIBERA_VALOR_DESONERACAO,0)LIBERA_VALOR_DESONERACAO1\n" +
    sql_itens::TabelasItemEntrada() +
    "WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
    "ORDER BY I.SEQUENCIAL_ITEM_ENTRADA";
}

// Runs a button's own handler for a menu entry or a double-click. With soHabilitado a disabled
// button does nothing, so the menu and the grid obey the same permissions as the button. A null
// button or one without a handler is ignored.
void clica(ui::Control* botao, bool soHabilitado) {
    if (!botao || (soHabilitado && !botao->Enabled())) return;
    if (botao->OnClick) botao->OnClick(botao);
}

}  // namespace

void LigaEventosImpostos(TF_Nota_Entrada_Detalhe& f);
void LigaEventosRecalculo(TF_Nota_Entrada_Detalhe& f);
void CriaDialogosTributacao(TF_Nota_Entrada_Detalhe& f);

// Prepares the item query, its update statements, the page's controls and their events. The update
// object must be filled before the replacement loop, which edits the text already in it.
void TF_Nota_Entrada_Detalhe::LigaEventosItens() {
    data::Query& q = Q_Item_Entrada;
    q.SQL().SetText(sqlItemEntrada());
    // Posts and deletes stay in the query's cache until they are applied: AfterPost does it at
    // once through GravaPendentes, the multiple deletion through ApplyUpdates after its last row.
    q.CachedUpdates = true;
    PreencheAtualizacaoItemEntrada(Upd_Item_Entrada);
    // Here the ICMS situation column is written from the item's ICMS CST itself, so that both always agree.
    const std::string de = ":SITUACAO_TRIBUTARIA_ICMS", para = ":CODIGO_SITUACAO_TRIBUTARIA";
    // Only the parameter is exchanged, because the search text starts with a colon:
    // "SITUACAO_TRIBUTARIA_ICMS = :SITUACAO_TRIBUTARIA_ICMS" becomes "SITUACAO_TRIBUTARIA_ICMS =
    // :CODIGO_SITUACAO_TRIBUTARIA". The replacement does not contain the search text, so
    // continuing at pos + 1 cannot find it again and the loop ends.
    for (data::Strings* sql : {&Upd_Item_Entrada.ModifySQL, &Upd_Item_Entrada.InsertSQL})
        for (int i = 0; i < sql->Count(); ++i) {
            std::string linha = (*sql)[i];
            bool mudou = false;
            for (std::size_t pos = linha.find(de); pos != std::string::npos; pos = linha.find(de, pos + 1)) {
                const std::size_t fim = pos + de.size();
                // A longer parameter that merely begins with the same text is left alone: in
                // ":SITUACAO_TRIBUTARIA_ICMS_ST" the next character is an underscore. The cast is
                // needed because isalnum is undefined for negative char values.
                if (fim < linha.size() && (std::isalnum(static_cast<unsigned char>(linha[fim])) || linha[fim] == '_')) continue;
                linha.replace(pos, de.size(), para);
                mudou = true;
            }
            if (mudou) sql->Set(i, linha);
        }
    q.UpdateObject = &Upd_Item_Entrada;
    q.AfterOpen = [this](data::DataSet& d) { Q_Item_EntradaAfterOpen(d); };
    q.AfterInsert = [this](data::DataSet& d) { Q_Item_EntradaAfterInsert(d); };
    q.AfterEdit = [this](data::DataSet& d) { Q_Item_EntradaAfterEdit(d); };
    q.BeforePost = [this](data::DataSet& d) { Q_Item_EntradaBeforePost(d); };
    q.AfterPost = [this](data::DataSet& d) { Q_Item_EntradaAfterPost(d); };
    q.BeforeDelete = [this](data::DataSet& d) { Q_Item_EntradaBeforeDelete(d); };
    q.AfterDelete = [this](data::DataSet& d) { Q_Item_EntradaAfterDelete(d); };
    q.AfterScroll = [this](data::DataSet& d) { Q_Item_EntradaAfterScroll(d); };
    // Finds a row when a lot of the item already has its label printed; BeforeDelete asks this
    // before an item goes.
    Q_VerificaLoteValidade.SQL().SetText(
        "SELECT /*PRG #1754*/ 1 FROM KORVA_MAT.LOTE_VALIDADE WHERE SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA"
        " AND ETIQUETA_IMPRESSA = 1");
    Q_ItemPedidoBO.SQL().SetText(
        "SELECT /*PRG #1754*/ 1 FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B\n"
        " JOIN KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI ON BI.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV\n"
        " JOIN KORVA_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO AND IP.CODIGO_PRODUTO = BI.CODIGO_PRODUTO\n"
        "WHERE B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND IP.MODO_EMBARQUE = 'L'");
    Q_ItemNota.SQL().SetText(sql_itens::ItemNota());

    // The item grid of the items page.
    DBGrid3->Columns = {colunaGrade("Produto", "MATERIAL.CODIGO_MATERIAL"), colunaGrade("Cód Fabricante", "CODIGO_MATERIAL_FORNECEDOR"),
                        colunaGrade("Nome", "NOME_MATERIAL"),           colunaGrade("Nota Remessa", "NOTA_REMESSA"),
                        colunaGrade("Almox.", "A.CODIGO_ALMOXARIFADO"), colunaGrade("Quantidade", "QUANTIDADE_CONVERSAO"),
                        colunaGrade("Und", "UM.CODIGO_UNIDADE_MEDIDA"), colunaGrade("Unitário", "VALOR_UNITARIO_ITEM"),
                        colunaGrade("Valor Total", "I.VALOR_TOTAL"),    colunaGrade("ICMS", "ICMS"),
                        colunaGrade("% Desconto", "PERCENTUAL_DESCONTO_ITEM"), colunaGrade("Desconto", "VALOR_DESCONTO_ITEM"),
                        colunaGrade("% Acréscimo", "PERCENTUAL_ACRESCIMO"), colunaGrade("Acréscimo", "VALOR_ACRESCIMO"),
                        colunaGrade("Custo Médio Unitário", "VALOR_UNITARIO")};
    // Select-all and the deletion of several items both work on the grid's selected rows, so they
    // depend on this setting.
    DBGrid3->MultiSelect = true;
    DBGrid3->OnDblClick = [this](ui::Component*) { clica(b_modifica_item, true); };
    DBGrid3->OnTitleClick = [](ui::DBGrid& g, const ui::GridColumn& c) { shell::forms::OrdenaColunaGrid(g, c); };
    b_exclui_item->SetCaption("Exclui   ");
    b_add_item->OnClick = [this](ui::Component* s) { b_add_itemClick(s); };
    b_modifica_item->OnClick = [this](ui::Component* s) { b_modifica_itemClick(s); };
    b_exclui_item->OnClick = [this](ui::Component* s) { b_exclui_itemClick(s); };
    B_SelecionarTodos = cria<ui::SpeedButton>(this, "B_SelecionarTodos", TabSheetItens, "Seleciona");
    B_SelecionarTodos->OnClick = [this](ui::Component* s) { B_SelecionarTodosClick(s); };
    PopupMenu4 = ui::make<ui::PopupMenu>(this, "PopupMenu4");
    Adiciona3 = PopupMenu4->AddItem(this, "Adiciona3", "Adiciona", "Ins", [this](ui::Component*) { clica(b_add_item, true); });
    Modifica3 = PopupMenu4->AddItem(this, "Modifica3", "Modifica", "Enter", [this](ui::Component*) { clica(b_modifica_item, true); });
    Exclui3 = PopupMenu4->AddItem(this, "Exclui3", "Exclui", "Ctrl+Del", [this](ui::Component*) { clica(b_exclui_item, true); });
    // This entry calls the handler directly, without clica, because B_SelecionarTodosClick tests
    // the button's enabled state itself.
    Seleciona1 = PopupMenu4->AddItem(this, "Seleciona1", "Seleciona", "", [this](ui::Component* s) { B_SelecionarTodosClick(s); });
    DBGrid3->PopupMenu = PopupMenu4;
    cbCampoPesq = cria<ui::ComboBox>(this, "cbCampoPesq", TabSheetItens);
    // The position matters, not the text: edtPesqChange hands the index to the search, 0 for the
    // code and 1 for the description. Reordering the entries would change what is searched.
    cbCampoPesq->Items = {"Código", "Descrição"};
    cbCampoPesq->SetItemIndex(0);
    cbCampoPesq->OnClick = [this](ui::Component* s) { cbCampoPesqClick(s); };
    // Setting the key to zero swallows it, so the field is chosen from the list and cannot be
    // typed over.
    cbCampoPesq->OnKeyPress = [](ui::Component*, char& k) { k = 0; };
    edtPesq = cria<ui::Edit>(this, "edtPesq", TabSheetItens);
    edtPesq->OnChange = [this](ui::Component* s) { edtPesqChange(s); };

    // The invoice's values that hand their changes to the total and to the items' shares.
    DBEdit27->OnExit = [this](ui::Component* s) { DBEdit27Exit(s); };
    LigaEventosImpostos(*this);
    LigaEventosRecalculo(*this);
    CriaDialogosTributacao(*this);
}

// Creates the item form on first use and keeps it for later calls. The result can be null, which
// the button handlers turn into an exception. The query's events read F_Nota_Entrada_Detalhe_Item
// directly instead, so that opening or scrolling the list does not create the form.
FormularioItemPrimeiraGeracao* TF_Nota_Entrada_Detalhe::ItemForm() {
    if (!F_Nota_Entrada_Detalhe_Item) F_Nota_Entrada_Detalhe_Item = CriaItemPrimeiraGeracao(*this);
    return F_Nota_Entrada_Detalhe_Item.get();
}

void TF_Nota_Entrada_Detalhe::Q_Item_EntradaAfterOpen(data::DataSet& q) {
    for (const FormatoItem& f : kFormatosItem)
        for (const char* c : f.campos)
            if (data::Field* campo = q.FindField(c)) campo->DisplayFormat = f.formato;
    // The display format belongs to the whole column, so the row that is current at opening
    // decides it for every row: two decimals when its material has a composition, none otherwise.
    // An empty list counts as without composition.
    const bool composicao = !q.IsEmpty() && num(q, "POSSUI_COMPOSICAO") != 0;
    if (data::Field* caixa = q.FindField("QUANTIDADE_CAIXA")) caixa->DisplayFormat = composicao ? ",0.00" : ",0";
}

// Fills a new item in numbered steps whose order counts, as a later step may overwrite an earlier
// one; the IPI situation, for example, is set in step 7 and again in step 10. An exception leaves
// the query in insert state, and b_add_itemClick then cancels the row.
void TF_Nota_Entrada_Detalhe::Q_Item_EntradaAfterInsert(data::DataSet&) {
    data::Query& q = Q_Item_Entrada;
    data::Query& n = Registro();
    auto F = [&q](const char* c) -> data::Field& { return q.FieldByName(c); };
    db::Session& s = q.Session();
    FormularioItemPrimeiraGeracao* item = F_Nota_Entrada_Detalhe_Item.get();
    const db::Value nota = valor(n, "SEQUENCIAL_NOTA_ENTRADA");
    const db::Value categoria = valor(n, "SEQUENCIAL_CATEGORIA_ENTRADA");
    // 1.
    q.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(n.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    // b_modifica_itemClick locks the material and the supplier button on these same objects, and
    // the lock outlasts the edit. Without this release a new item after a modification could not
    // receive its material.
    F("CODIGO_MATERIAL").ReadOnly = false;
    if (item)
        for (const char* c : {"b_fornecedor", "DBEdit11", "b_almoxarifado"})
            if (ui::Control* k = controleItem(*item, c)) k->SetEnabled(true);
    // 2.
    const auto credito = s.query("Select /*PRG #1754*/ credita_ipi, credita_icms from korva_mat.categoria_nota_entrada "
                                 " where sequencial_categoria_entrada = :sequencial",
                                 {{"sequencial", categoria}});
    // Without a matching category the item credits ICMS and not IPI.
    if (credito.empty()) {
        F("CREDITA_ICMS").SetAsFloat(1);
        F("CREDITA_IPI").SetAsFloat(0);
    } else {
        // A null flag of the category stays null in the item instead of turning into 0. The select
        // lists IPI first, so column 1 is the ICMS flag and column 0 the IPI flag.
        const auto var = [](const db::Value& v) { return v.isNull() ? data::Variant() : data::Variant(v.asDouble()); };
        F("CREDITA_ICMS").SetValue(var(credito.rows[0][1]));
        F("CREDITA_IPI").SetValue(var(credito.rows[0][0]));
    }
    // 3.
    F("CREDITA_PIS").SetAsFloat(0);
    F("CREDITA_COFINS").SetAsFloat(0);
    F("SEQUENCIAL_NOTA_ENTRADA").SetValue(n.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    // The key is assigned at insertion, not at saving, so the item can be identified while it is
    // still being filled in. Step 9 takes the highest key as the last item and so relies on these
    // numbers rising.
    F("SEQUENCIAL_ITEM_ENTRADA").SetAsFloat(shell::ProximoSequencial("korva_mat.sq_item_entrada"));
    // 4., 6.
    lista_itens::ZeraItemNovo(q);
    // 5.
    const data::Variant difal = shell::BuscaValorTabela("KORVA_MAT.CATEGORIA_NOTA_ENTRADA", "CREDITA_DIFERENCIAL_ALIQUOTA",
                                                        "SEQUENCIAL_CATEGORIA_ENTRADA",
                                                        n.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Value());
    F("CREDITA_DIFERENCIAL_ALIQUOTA").SetValue(difal.IsNull() ? data::Variant() : data::Variant(difal.AsFloat()));
    // 7.
    const double paisDaEmpresa = paisEmpresa();
    // Both conditions must hold: invoice country 100 with company country 0 gives "003", while
    // invoice country 55 leaves the field as the earlier steps set it. A company with 5860 is
    // handled in step 10 whatever the invoice's country.
    if (num(n, "CODIGO_PAIS") != 55 && paisDaEmpresa != 5860) F("SITUACAO_TRIBUTARIA_IPI").SetAsString("003");
    // 8.
    lista_itens::ImportacaoItemNovo(q, n, item);
    // 9. The invoice's last item gives its CFOP and ICMS CST.
    const auto ultimo = s.query(
        "SELECT /*PRG #1754*/ CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA FROM KORVA_MAT.ITEM_ENTRADA \n"
        " WHERE SEQUENCIAL_ITEM_ENTRADA = (SELECT MAX(X.SEQUENCIAL_ITEM_ENTRADA) FROM KORVA_MAT.ITEM_ENTRADA X"
        " WHERE X.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)",
        {{"SEQUENCIAL_NOTA_ENTRADA", nota}});
    // The query reads the table, and the new row is not written there yet, so the item found is
    // the one saved before it. For the first item of an invoice MAX is null and the result is
    // empty.
    lista_itens::CopiaUltimoItem(q, ultimo, item);
    // 10.
    F("SITUACAO_TRIBUTARIA_PIS").SetAsFloat(70);
    F("SITUACAO_TRIBUTARIA_COFINS").SetAsFloat(70);
    // Comes after the copy from the last item and ignores the invoice's country, so for such a
    // company this value stands over what steps 7 to 9 left.
    if (paisDaEmpresa == 5860) F("SITUACAO_TRIBUTARIA_IPI").SetAsString("003");
    F("PREV_POSSUI_CONTRIBUICAO").SetAsFloat(0);
    // 11.
    lista_itens::MaterialDoItemNovo(item, {"lbIntermediador", "DBIntermediador", "b_Intermediador", "DBTxtIntermediador"});
}

// Applies the country rule of step 7 to an existing item, but only where the IPI situation is
// null, so a code already chosen survives the edit.
void TF_Nota_Entrada_Detalhe::Q_Item_EntradaAfterEdit(data::DataSet& q) {
    const double paisDaEmpresa = paisEmpresa();
    if (num(Registro(), "CODIGO_PAIS") != 55 && paisDaEmpresa != 5860 && nulo(q, "SITUACAO_TRIBUTARIA_IPI"))
        q.FieldByName("SITUACAO_TRIBUTARIA_IPI").SetAsString("003");
}

// Edit1 gets its text by code at each change of row. Nothing happens before the item form exists,
// and the cast also gives null when the control is absent or of another type.
void TF_Nota_Entrada_Detalhe::Q_Item_EntradaAfterScroll(data::DataSet& q) {
    if (!F_Nota_Entrada_Detalhe_Item) return;
    if (auto* e = dynamic_cast<ui::Edit*>(controleItem(*F_Nota_Entrada_Detalhe_Item, "Edit1")))
        e->SetText(texto(q, "CODIGO_MATERIAL_FORNECEDOR"));
}

// Runs the deletion statement and then the package that generates the items' taxation, both for
// the current invoice. The work is done in the database, which cannot see cached rows: item
// changes must be applied before the call, as AfterPost and the multiple deletion do.
void TF_Nota_Entrada_Detalhe::RegeneraTributacao(bool comCommit) {
    db::Session& s = Registro().Session();
    const db::Value nota = valor(Registro(), "SEQUENCIAL_NOTA_ENTRADA");
    s.execute(kApagaTributacaoAutomatica, {{"SEQUENCIAL_NOTA_ENTRADA", nota}});
    // Inside a caller's transaction the block does not commit: the caller's commit or rollback decides.
    s.execute(comCommit ? kGeraTributacaoItem
                        : "BEGIN\n korva_mat.pkg_tributacao_entrada.gera_tributacao_item(:sequencial_nota);\nEND;",
              {{"sequencial_nota", nota}});
}

// Writes the item first and only then lets the invoice follow, because AtualizaValorNota and
// RegeneraTributacao read the item table, not the query's cache.
void TF_Nota_Entrada_Detalhe::Q_Item_EntradaAfterPost(data::DataSet&) {
    data::Query& q = Q_Item_Entrada;
    FormularioItemPrimeiraGeracao* item = F_Nota_Entrada_Detalhe_Item.get();
    // The item form's save has its transaction open: the invoice's values and its tax summary go into
    // it too, so that a failure anywhere leaves the item, the invoice and the summary as they were.
    const bool naGravacaoDoItem = q.Session().inTransaction();
    // 1. Written now, inside the transaction of the item form's save when there is one.
    linhas::GravaPendentes(q);
    // 2. to 8.
    const data::Variant grade = shell::LerConfiguracao("COMPRA_GRADE");
    // The values are matched to the members by position, so their order must follow the
    // declaration of AposGravarItem. A null COMPRA_GRADE counts as switched off. The last callback
    // negates the flag: with a transaction open it passes false, and the tax block leaves the
    // commit to the item form's save.
    lista_itens::AposGravarItem{item,
                                !DBEdit8->Enabled(),
                                true,
                                !grade.IsNull() && grade.AsFloat() == 1,
                                [this] { AtualizaValorNota(); },
                                [this] { Valor_Total(nullptr); },
                                [this] { DBDateEdit1->SetEnabled(dataEntradaLiberada(Registro())); },
                                [this, naGravacaoDoItem] { RegeneraTributacao(!naGravacaoDoItem); }}
        .Executa(q);
}

// Saves the invoice before the item form opens, so that the item belongs to an invoice already
// stored, then inserts through the form and reloads the list.
void TF_Nota_Entrada_Detalhe::b_add_itemClick(ui::Component*) {
    if (!b_add_item->Enabled()) return;
    FormularioItemPrimeiraGeracao* item = ItemForm();
    if (!item) throw std::runtime_error(TextoSubdialogoIndisponivel("TF_Nota_Entrada_Detalhe_Item"));
    data::Query& r = Registro();
    // 1.
    if (!emEdicao(r)) r.Edit();
    Grava();
    // The save may have ended the edit, and the invoice has to be editable again while the item's
    // events change its values; DBEdit27Exit, for one, recalculates only in edit state.
    if (!emEdicao(r)) r.Edit();
    // 2. A new item its defaults refuse (the last item's CFOP) leaves no half-made row in the list.
    try {
        item->NovoRegistro(Q_Item_Entrada);
    } catch (...) {
        // Only a row still being inserted is cancelled. If the failure came after the post, the
        // state is no longer Insert and the row is left to whoever handles the exception.
        if (Q_Item_Entrada.State() == data::DataSetState::Insert) Q_Item_Entrada.Cancel();
        throw;
    }
    // 3.
    habilitaDesabilitaCampos();
    ReabreComNota(Q_Item_Entrada);
}

// Opens the item form on the first selected row, or on the current one when none is selected, and
// afterwards brings the cursor back to it by key.
void TF_Nota_Entrada_Detalhe::b_modifica_itemClick(ui::Component*) {
    if (!b_modifica_item->Enabled()) return;
    data::Query& q = Q_Item_Entrada;
    // 1.
    if (!q.Active() || q.IsEmpty()) ui::Abort();
    FormularioItemPrimeiraGeracao* item = ItemForm();
    if (!item) throw std::runtime_error(TextoSubdialogoIndisponivel("TF_Nota_Entrada_Detalhe_Item"));
    // 2.
    for (const char* c : {"b_almoxarifado", "DBEdit11"})
        if (ui::Control* k = controleItem(*item, c)) k->SetEnabled(true);
    if (ui::Control* b = controleItem(*item, "b_fornecedor")) b->SetEnabled(false);
    // The material of a saved item is fixed while it is modified; AfterInsert lifts the lock for
    // the next new item.
    q.FieldByName("CODIGO_MATERIAL").ReadOnly = true;
    // 3. The selected rows by their keys (a reopening renumbers the rows).
    std::vector<data::Variant> chaves;
    for (int linha : DBGrid3->SelectedRows()) {
        q.SetRecNo(linha);
        chaves.push_back(q.FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value());
    }
    // Collecting the keys has left the cursor on the last selected row. With rows 2 and 5 selected
    // it stands on 5 and is moved back to 2, the row the form then edits.
    if (chaves.empty()) chaves.push_back(q.FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value());
    else q.SetRecNo(DBGrid3->SelectedRows().front());
    item->AlteraRegistro(q);
    // 4.
    ReabreComNota(q);
    // Going backwards makes the first selected item the last one located, so the cursor ends
    // there: for rows 2 and 5 it visits the old row 5, then the old row 2. A key that is gone does
    // not stop the others.
    for (auto it = chaves.rbegin(); it != chaves.rend(); ++it) q.Locate("SEQUENCIAL_ITEM_ENTRADA", {*it});
}

void TF_Nota_Entrada_Detalhe::b_exclui_itemClick(ui::Component*) {
    data::Query& q = Q_Item_Entrada;
    if (!q.Active() || q.IsEmpty() || !b_exclui_item->Enabled()) return;
    data::Query& r = Registro();
    // A copy is taken because the rows are counted, walked and finally cleared from the grid's
    // selection further down.
    const std::vector<int> selecionadas = DBGrid3->SelectedRows();
    // 1.
    if (num(r, "IMPORTADA") == 1 && int(selecionadas.size()) != q.RecordCount()) {
        // The count must equal the whole list: with 3 items, selecting 2 is refused, and so is
        // selecting none. Even an only item has to be selected, since 0 differs from 1.
        ui::MessageDlg("Atenção! \r\nSelecione Todos os itens para realizar a exclusão.\r\nNão é permitido excluir itens "
                       "individuais quando a Nota Fiscal for importada por XML",
                       ui::mtWarning, {ui::mbOK});
        return;
    }
    db::Session& s = q.Session();
    // No selection means the current row and one selected row means that row; both go through the
    // item form. From two rows on, the deletion is done here.
    if (selecionadas.size() < 2) {
        // 2. The framework's delete of the current row.
        if (selecionadas.size() == 1) q.SetRecNo(selecionadas.front());
        FormularioItemPrimeiraGeracao* item = ItemForm();
        if (!item) throw std::runtime_error(TextoSubdialogoIndisponivel("TF_Nota_Entrada_Detalhe_Item"));
        item->ExcluiRegistro(q);
    } else if (ui::MessageDlg("Deseja excluir todos os registros selecionados?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) ==
               ui::mrYes) {
        // 3. Every selected item with its dependent rows in one transaction: a failure leaves all of them.
        std::vector<data::Variant> chaves;
        // Keys are gathered before anything is deleted because row numbers shift: once row 2 is
        // gone, the former row 3 answers to number 2.
        for (int linha : selecionadas) {
            q.SetRecNo(linha);
            chaves.push_back(q.FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value());
        }
        // A transaction is opened, committed or rolled back here only when none was open. Inside a
        // caller's transaction the exception goes up and the caller decides.
        const bool propria = !s.inTransaction();
        if (propria) s.startTransaction();
        try {
            for (auto it = chaves.rbegin(); it != chaves.rend(); ++it) {
                if (!q.Locate("SEQUENCIAL_ITEM_ENTRADA", {*it})) continue;
                // Each call fires BeforeDelete, which erases the item's dependent rows in the
                // database at once, while the item's own row waits in the cache. When ApplyUpdates
                // removes the items, their dependents are therefore already gone.
                q.Delete();
            }
            q.ApplyUpdates();
            if (propria) s.commit();
        } catch (...) {
            // The transaction is tested again because the failure may already have ended it.
            // CancelUpdates then brings the deleted rows back into the list, to match the database
            // after the rollback.
            if (propria && s.inTransaction()) s.rollback();
            q.CancelUpdates();
            DBGrid3->ClearSelection();
            throw;
        }
        // The cache is emptied only after the commit; done earlier, a failed commit would leave
        // nothing for CancelUpdates to restore.
        q.CommitUpdates();
    }
    // The selection consists of row numbers, which would point at other items after the list is
    // reopened.
    DBGrid3->ClearSelection();
    // 4.
    RegeneraTributacao();
    // 5.
    ReabreComNota(q);
    if (num(r, "IMPORTADA") == 1 && q.IsEmpty())
        ui::MessageDlg("Atenção!\r\nO XML desta Nota Fiscal deverá ser importado novamente para continuar a escrituração do "
                       "mesmo",
                       ui::mtInformation, {ui::mbOK});
    // 6.
    AtualizaValorNota();
    // The item sums are put into the invoice before its total is recalculated, the same order
    // AfterPost uses. The null sender tells this call from one made by leaving a field.
    Valor_Total(nullptr);
    // The hook is optional; without one the cost distribution is simply not reopened.
    if (GanchosAbasItens.ReabreDistribuicaoCusto) GanchosAbasItens.ReabreDistribuicaoCusto(*this);
    habilitaDesabilitaCampos();
}

void TF_Nota_Entrada_Detalhe::B_SelecionarTodosClick(ui::Component*) {
    if (!B_SelecionarTodos->Enabled()) return;
    data::Query& q = Q_Item_Entrada;
    if (!q.Active()) return;
    q.DisableControls();
    // The destructor enables the controls again on every way out, including an exception;
    // otherwise the grid would stay frozen.
    struct Fim {
        data::Query& q;
        ~Fim() { q.EnableControls(); }
    } fim{q};
    q.First();
    // Row numbers start at 1, so the loop includes RecordCount itself. An empty list selects
    // nothing.
    for (int linha = 1; linha <= q.RecordCount(); ++linha) DBGrid3->SelectRow(linha);
    q.First();
}

void TF_Nota_Entrada_Detalhe::edtPesqChange(ui::Component*) {
    linhas::PesquisaItem(Q_Item_Entrada, Registro(), cbCampoPesq->ItemIndex(), *edtPesq, "NOME_MATERIAL");
}

// Hands the checks and the cleanup to AntesDeExcluirItem as callbacks. They capture locals by
// reference, which holds because Executa runs before this method returns. The item's key is read
// beforehand, while the row is still current.
void TF_Nota_Entrada_Detalhe::Q_Item_EntradaBeforeDelete(data::DataSet& q) {
    db::Session& s = Q_Item_Entrada.Session();
    const db::Value item = valor(q, "SEQUENCIAL_ITEM_ENTRADA");
    lista_itens::AntesDeExcluirItem{
        F_Nota_Entrada_Detalhe_Item.get(), F_Nota_Entrada_Detalhe_Item && !DBEdit8->Enabled(),
        [&] {
            // The query is closed first so that opening it runs it anew with this item's key; in a
            // multiple deletion it would otherwise still hold the answer for the previous item.
            Q_VerificaLoteValidade.Close();
            Q_VerificaLoteValidade.ParamByName("SEQUENCIAL_ITEM_ENTRADA").SetValue(q.FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value());
            Q_VerificaLoteValidade.Open();
            return !Q_VerificaLoteValidade.IsEmpty();
        },
        [&] { return lista_itens::ItemComAjusteRecepcao(s, valor(q, "CODIGO_MATERIAL"), valor(Registro(), "SEQUENCIAL_NOTA_ENTRADA")); },
        // The dependent rows go in the deletion's own transaction (no commit of their own).
        [&] { lista_itens::ApagaDependentesItem(s, item); }}
        .Executa(q);
}

// Acts only when the list has become empty: deleting three items one after another gives counts of
// 2, 1 and 0, and the third call removes the titles. In a multiple deletion this happens before
// ApplyUpdates, with the transaction still open.
void TF_Nota_Entrada_Detalhe::Q_Item_EntradaAfterDelete(data::DataSet& q) {
    if (q.RecordCount() == 0)
        ExcluiTitulosDifal(num(Registro(), "SEQUENCIAL_NOTA_ENTRADA"), num(Registro(), "CODIGO_EMPRESA"));
}

void TF_Nota_Entrada_Detalhe::ExcluiTitulosDifal(double SequencialNotaEntrada, double CodigoEmpresa) {
    // The helper takes the company before the invoice, the reverse of this method. Both are
    // doubles, so the compiler would not notice a swap.
    lista_itens::ExcluiTitulosDifal(Q_Item_Entrada.Session(), CodigoEmpresa, SequencialNotaEntrada);
}

// The query's value is irrelevant; a null scalar means that no composed item was found.
bool TF_Nota_Entrada_Detalhe::existemItensCompostos() {
    return !Registro().Session().scalar(sql_itens::ItensCompostos(), {{"S", valor(Registro(), "SEQUENCIAL_NOTA_ENTRADA")}}).isNull();
}

// Adds up ICMS ST, freight and import tax from the saved items and passes them on in that column
// order. SUM over no rows is null, so NVL makes the values 0 once the last item is deleted.
void TF_Nota_Entrada_Detalhe::AtualizaValorNota() {
    linhas::AtualizaValoresDosItens(
        Registro(),
        "SELECT /*PRG #1754*/ nvl(SUM(t.valor_icms_st),0), nvl(SUM(t.valor_frete),0), nvl(SUM(t.valor_imposto_importacao),0)"
        " FROM KORVA_MAT.ITEM_ENTRADA t WHERE t.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
        "SEQUENCIAL_NOTA_ENTRADA", [this] {
            // In an open transaction the invoice is written as part of it, so a rollback of the
            // item takes these values back too. Otherwise the form's ordinary save is used.
            if (Registro().Session().inTransaction()) lista_itens::GravaNotaNaTransacao(Registro(), OnCommit);
            else Grava();
        });
}

void TF_Nota_Entrada_Detalhe::DBEdit27Exit(ui::Component* Sender) {
    // Merely passing through the field of an invoice that is not being edited must not change its
    // total.
    if (emEdicao(Registro())) Valor_Total(Sender);
}

}  // namespace invoices
