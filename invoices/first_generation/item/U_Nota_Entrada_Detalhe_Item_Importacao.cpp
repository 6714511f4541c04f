// The import data of the first-generation item (tab "Importação"): the exporter (an active supplier),
// the intermediary of an import on another's account and the transport route, whose maritime choice
// alone carries the merchant-navy renewal surcharge. Edits only count while the item is being edited.
#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
#include "invoices/items/AdicoesItem.h"
#include "platform/db/Session.h"
#include "platform/ui/DBChoices.h"

namespace invoices {

namespace {

// An exit in any state other than these two returns at once, and a radio click then changes only
// what is visible.
bool editando(const data::DataSet& d) {
    return d.State() == data::DataSetState::Edit || d.State() == data::DataSetState::Insert;
}

// Keeps null apart from zero: a null code goes into the query as an empty db::Value and not as the
// number 0.
db::Value banco(const data::Field& f) { return f.IsNull() ? db::Value() : db::Value(f.AsFloat()); }

// A column that the dataset lacks, or that is read-only, is skipped without an error, so an item
// query without a display column such as NOME_INTERMEDIADOR does not stop the exits below.
void grava(data::DataSet& d, const char* campo, const data::Variant& v) {
    if (data::Field* f = d.FindField(campo); f && !f->ReadOnly) f->SetValue(v);
}

}  // namespace

// Looks the supplier up on every exit, whether or not the code changed. A code without an active
// supplier, an inactive one included, empties the name and the entity but leaves the typed code in
// place, unlike the intermediary's exit.
void DBEdtExportadorExit(TF_Nota_Entrada_Detalhe_Item& f) {
    data::Query& i = *f.MainTable();
    if (!editando(i)) return;
    const db::ResultSet r = i.Session().query(
        "SELECT /*PRG #1754*/ codigo_fornecedor, Razao_Social, ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR"
        " WHERE SITUACAO = 'A' AND codigo_fornecedor = :codigo_fornecedor",
        {{"codigo_fornecedor", banco(i.FieldByName("CODIGO_FORNECEDOR_EXPORTADOR"))}});
    // The row is read by position in the SELECT list: 1 is Razao_Social and 2 is ID_ENTIDADE, so
    // the list and these indexes must change together.
    grava(i, "RAZAO_FORNECEDOR_EXPORTADOR", r.empty() ? data::Variant() : apoio::variante(r.rows[0][1]));
    grava(i, "ID_ENTIDADE_EXPORTADOR", r.empty() ? data::Variant() : apoio::variante(r.rows[0][2]));
}

// Same pattern as the exporter's exit, but over every entity, with no filter on status.
void DBIntermediadorExit(TF_Nota_Entrada_Detalhe_Item& f) {
    data::Query& i = *f.MainTable();
    if (!editando(i)) return;
    const db::ResultSet r = i.Session().query(
        "SELECT /*PRG #1754*/ id_entidade, nome FROM KORVA_VEN.ENTIDADE WHERE id_entidade = :id_entidade",
        {{"id_entidade", banco(i.FieldByName("IMPORT_ID_ENTIDADE_INTER"))}});
    grava(i, "NOME_INTERMEDIADOR", r.empty() ? data::Variant() : apoio::variante(r.rows[0][1]));
    // The id is written back from the row as well, so an id that matches no entity is emptied
    // together with its name.
    grava(i, "IMPORT_ID_ENTIDADE_INTER", r.empty() ? data::Variant() : apoio::variante(r.rows[0][0]));
}

// On another's account or by order the intermediary is shown; otherwise it is hidden and cleared.
void rgTipoIntermediadorClick(TF_Nota_Entrada_Detalhe_Item& f) {
    auto* rg = &f.Find<ui::DBRadioGroup>("rgTipoIntermediador");
    // This is the position in the list, not the stored value: positions 1 and 2 are stored as "2"
    // and "3" by the set-up in LigaEventosImportacao.
    const int escolha = rg->ItemIndex();
    const bool outro = escolha == 1 || escolha == 2;
    // The controls are found by name; a missing one becomes null in the cast and is skipped.
    for (const char* c : {"lblIntermediador", "DBIntermediador", "b_Intermediador", "DBTxtIntermediador"})
        if (auto* ctl = dynamic_cast<ui::Control*>(f.FindComponent(c))) ctl->SetVisible(outro);
    data::Query& i = *f.MainTable();
    // Hiding alone would leave the former intermediary on the item, so both fields are emptied
    // too, though an item that is only being viewed keeps them.
    if (!outro && editando(i)) {
        grava(i, "NOME_INTERMEDIADOR", {});
        grava(i, "IMPORT_ID_ENTIDADE_INTER", {});
    }
}

// Only the maritime route carries the renewal surcharge.
void rgViaTransporteIntermediadorClick(TF_Nota_Entrada_Detalhe_Item& f) {
    auto* rg = &f.Find<ui::DBRadioGroup>("rgViaTransporteIntermediador");
    // Position 0 is "Marítima", stored as "1"; reordering the route list would move this test to
    // another route.
    const bool maritima = rg->ItemIndex() == 0;
    for (const char* c : {"lblValorAdicionalRenov", "DBEditValorAdicionalRenov"})
        if (auto* ctl = dynamic_cast<ui::Control*>(f.FindComponent(c))) ctl->SetVisible(maritima);
    data::Query& i = *f.MainTable();
    // The surcharge becomes 0, not null, and only on an item being edited.
    if (!maritima && editando(i)) i.FieldByName("IMPORT_VALOR_ADICIONAL_RENOV").SetAsFloat(0);
}

// The exporter's look-up (the active suppliers, as the current item form's): one into the item, then
// the exporter's exit.
void TF_Nota_Entrada_Detalhe_Item::B_exportadorClick() {
    apoio::foca(&Find<ui::DBEdit>("DBEdtExportador"));
    const data::Variant v = apoio::pesquisa(kPesquisaFornecedorAtivo, 1, 2);
    // Without a choice the item stays untouched and is not even put into edit mode.
    if (v.IsNull()) return;
    data::Query& i = *MainTable();
    // Has to precede the exit below, which does nothing outside edit or insert and would leave the
    // previous exporter's name beside the new code.
    if (!editando(i)) i.Edit();
    i.FieldByName("CODIGO_FORNECEDOR_EXPORTADOR").SetValue(v);
    DBEdtExportadorExit(*this);
}

// The intermediary's look-up: any entity into the item, then the intermediary's exit.
void TF_Nota_Entrada_Detalhe_Item::b_IntermediadorClick() {
    apoio::foca(DBIntermediador);
    const data::Variant v = apoio::pesquisa("select e.id_entidade, e.nome  from korva_ven.entidade e  order by e.nome ", 1, 2);
    if (v.IsNull()) return;
    data::Query& i = *MainTable();
    if (!editando(i)) i.Edit();
    // The exit reads the id back from this field, so the write must come first.
    i.FieldByName("IMPORT_ID_ENTIDADE_INTER").SetValue(v);
    DBIntermediadorExit(*this);
}

// Creates the import controls and then wires their events. DBEdit1, DBIntermediador and the tabs
// must exist before the call: DBEdit1 supplies the data source the new data controls share, and
// DBIntermediador is only wired here, not created.
void LigaEventosImportacao(TF_Nota_Entrada_Detalhe_Item& f) {
    data::DataSource* ds = f.DBEdit1->DataSource();
    ui::TabSheet* di = f.TS_DeclaracaoImportacao;
    ui::TabSheet* in = f.TS_Intermediador;
    auto edit = [&](const std::string& nome, ui::TabSheet* aba, const std::string& coluna) {
        auto* e = cria<ui::DBEdit>(&f, nome, aba);
        e->SetDataSource(ds);
        e->SetDataField(coluna);
        return e;
    };
    auto* tipoDi = cria<ui::DBRadioGroup>(&f, "cxDBRadioGroup2", di, "Tipo DI");
    tipoDi->SetDataSource(ds);
    tipoDi->SetDataField("TIPO_DI");
    tipoDi->Items = {"Declaração de Importação", "Declaração Simplificada de Importação"};
    tipoDi->Values = {"0", "1"};
    // The declaration's and its values' plain edits, each with its label; the import check of the
    // header focuses them by these names.
    struct Simples {
        ui::TabSheet* aba;
        // nome and rotuloNome are component names, rotulo is the caption on screen and coluna the
        // item column behind the edit.
        const char *nome, *rotuloNome, *rotulo, *coluna;
    };
    for (const Simples& c : {Simples{di, "DBEdit62", "lblNumeroDI", "Número DI", "NUMERO_DI"},
                             Simples{di, "DBEditAtoDrawback", "lblAtoDrawback", "Ato Concessório Drawback", "NUMERO_ACDRAW"},
                             Simples{di, "cxDBDateEdit1", "lblDataRegistroDI", "Data Registro DI", "DATA_REGISTRO_DI"},
                             Simples{di, "DBEdit67", "lblLocalDesembaraco", "Local Desembaraço", "LOCAL_DESEMBARACO"},
                             Simples{di, "cxDBDateEdit2", "lblDataDesembaraco", "Data Desembaraço", "DATA_DESEMBARACO"},
                             Simples{f.TS_ValoresImportacao, "DBEdit26", "lblBaseImportacao", "Base Cálculo Imposto",
                                     "BASE_CALCULO_IMPORTACAO"},
                             Simples{f.TS_ValoresImportacao, "DBEdit36", "lblDespesasAduaneiras", "Despesas Aduaneiras",
                                     "DESPESAS_ADUANEIRAS"},
                             Simples{f.TS_ValoresImportacao, "DBEditImpostoImportacao", "lblImpostoImportacao",
                                     "Valor Imposto Importação", "VALOR_IMPOSTO_IMPORTACAO"},
                             Simples{f.TS_ValoresImportacao, "DBEdit64", "lblIOF", "Valor IOF", "IOF"}}) {
        cria<ui::Label>(&f, c.rotuloNome, c.aba, c.rotulo);
        // The two dates are created as plain DBEdits as well, despite their cxDBDateEdit names.
        edit(c.nome, c.aba, c.coluna);
    }
    cria<ui::Label>(&f, "lblExportador", di, "Exportador");
    auto* exportador = edit("DBEdtExportador", di, "CODIGO_FORNECEDOR_EXPORTADOR");
    auto* bExportador = cria<ui::SpeedButton>(&f, "B_exportador", di);
    auto* txtExportador = cria<ui::DBText>(&f, "DBTxtEsportador", di);
    txtExportador->SetDataSource(ds);
    txtExportador->SetDataField("RAZAO_FORNECEDOR_EXPORTADOR");
    cria<ui::Label>(&f, "lblIntermediador", in, "Intermediador");
    auto* bIntermediador = cria<ui::SpeedButton>(&f, "b_Intermediador", in);
    auto* txtIntermediador = cria<ui::DBText>(&f, "DBTxtIntermediador", in);
    txtIntermediador->SetDataSource(ds);
    txtIntermediador->SetDataField("NOME_INTERMEDIADOR");
    auto* tipo = cria<ui::DBRadioGroup>(&f, "rgTipoIntermediador", in);
    tipo->SetDataSource(ds);
    tipo->SetDataField("IMPORT_TIPO_INTERMEDIADOR");
    tipo->Items = {"Importação por conta própria", "Importação por conta e ordem", "Importação por encomenda"};
    // Runs parallel to Items; the second and third entries are the ones for which
    // rgTipoIntermediadorClick shows the intermediary.
    tipo->Values = {"1", "2", "3"};
    auto* via = cria<ui::DBRadioGroup>(&f, "rgViaTransporteIntermediador", in);
    via->SetDataSource(ds);
    via->SetDataField("TPVIA_TRANSPORTE_INTERMEDIARIO");
    via->Items = {"Marítima",  "Fluvial",     "Lacustre",      "Aérea",         "Postar",   "Ferroviária", "Rodoviária",
                  "Conduto / Rede Transmissão", "Meios Próprios", "Entrada / Saída Ficta", "Courier", "Em mãos",
                  "Por reboque"};
    // Pairs the thirteen routes with "1" to "13" by position, so "Marítima" is stored as "1" and
    // "Por reboque" as "13". The bound must follow the length of Items, and a route inserted in
    // the middle would shift the meaning of values already stored.
    for (int n = 1; n <= 13; ++n) via->Values.push_back(std::to_string(n));
    cria<ui::Label>(&f, "lblValorAdicionalRenov", in, "Valor Adicional Renovação M. Mercante");
    edit("DBEditValorAdicionalRenov", in, "IMPORT_VALOR_ADICIONAL_RENOV");

    // The handlers outlive this call, so they copy a pointer to the form; the edit helper above
    // captures locals by reference and must stay inside it.
    TF_Nota_Entrada_Detalhe_Item* t = &f;
    exportador->OnExit = [t](ui::Component*) { DBEdtExportadorExit(*t); };
    f.DBIntermediador->OnExit = [t](ui::Component*) { DBIntermediadorExit(*t); };
    tipo->OnClick = [t](ui::Component*) { rgTipoIntermediadorClick(*t); };
    via->OnClick = [t](ui::Component*) { rgViaTransporteIntermediadorClick(*t); };
    bExportador->OnClick = [t](ui::Component*) { t->B_exportadorClick(); };
    bIntermediador->OnClick = [t](ui::Component*) { t->b_IntermediadorClick(); };
    F3Clica(exportador, bExportador, true);
    F3Clica(f.DBIntermediador, bIntermediador, true);
}

}  // namespace invoices
