// The "Importação" tab of the item: the import declaration's fields (columns of the item row), its
// additions (rows of their own, entered in the addition form once the item is saved) and the purchase
// intermediary.
#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/items/AdicoesItem.h"
#include "invoices/items/PesquisasPatrimonio.h"
#include "invoices/items/U_NotaEntradaDetalheItemAdicao_Novo.h"
#include "invoices/items/PassosItem.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/items/engine/ImportacaoItem.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/C_PesquisaGlobal2.h"

namespace invoices {

namespace {

using apoio::foca;

// A column the item query lacks is skipped, which suits the looked-up names shown beside a code;
// key columns go through FieldByName, where a missing column is an error. An empty Variant writes
// null. The row must be in edit or insert state, so callers test emEdicao first.
void grava(data::DataSet& ds, const char* coluna, const data::Variant& v) {
    if (data::Field* f = ds.FindField(coluna)) f->SetValue(v);
}

}  // namespace

// --- declaration ---------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::B_UF_DesembaracaoClick() {
    // The choice is written by code, without the edit losing focus, so the exit handler is called
    // to bring the state's name. A cancelled search changes nothing.
    if (EscolheNoItem(DBEdit66, item(), pesquisas::kUfsDesembaraco, 1, 2, {"UF_DESEMBARACO"})) DBEdit66Exit();
}

// Keeps the state's name in step with its code. An empty code clears the name; otherwise the name
// is looked up in ESTADO, where the condition leaves out 'EX', so that code finds no state.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit66Exit() {
    data::DataSet& i = item();
    // Leaving the edit while the item is merely browsed must not write to the row, which is not
    // open for changes then.
    if (!emEdicao()) return;
    const data::Field& uf = i.FieldByName("UF_DESEMBARACO");
    if (uf.IsNull() || uf.AsString().empty()) {
        grava(i, "UF_DESEMBARACO_DESCRICAO", {});
        return;
    }
    grava(i, "UF_DESEMBARACO_DESCRICAO",
          shell::BuscaValorTabela("KORVA_MAT.ESTADO", "NOME", "UF", data::Variant(uf.AsString()), "UF <> 'EX'"));
}

// As with the state, a successful choice runs the exit handler, which fills in the exporter's name
// and entity.
void TF_Nota_Entrada_Detalhe_Item_Novo::B_exportadorClick() {
    if (EscolheNoItem(DBEdtExportador, item(), kPesquisaFornecedorAtivo, 1, 2, {"CODIGO_FORNECEDOR_EXPORTADOR"}))
        DBEdtExportadorExit();
}

// The exporter's name and entity id are written together from one search, so they cannot belong to
// different suppliers. When no active supplier matches, both become null while the typed code
// stays in the row.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdtExportadorExit() {
    data::DataSet& i = item();
    if (!emEdicao()) return;
    const data::Field* codigo = i.FindField("CODIGO_FORNECEDOR_EXPORTADOR");
    // A missing column and a null code are both searched as empty text, so the search is made in
    // each case and its encontrado flag decides what is written.
    const motor::FornecedorAtivo f =
        motor::BuscaFornecedorAtivo(!codigo || codigo->IsNull() ? std::string() : codigo->AsString());
    grava(i, "RAZAO_FORNECEDOR_EXPORTADOR", f.encontrado ? f.razaoSocial : data::Variant());
    i.FieldByName("ID_ENTIDADE_EXPORTADOR").SetValue(f.encontrado ? f.idEntidade : data::Variant());
}

// --- additions -----------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::AbreAdicao() {
    // The query is closed before its parameter changes and opened after, so the list holds the
    // additions of the current item. An item just stored needs this call, as its sequence number
    // may not have existed at the last opening.
    Q_Adicao.Close();
    Q_Adicao.ParamByName("sequencial_item_entrada").SetValue(item().FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value());
    Q_Adicao.Open();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton12Click() {
    // An addition points to its item by sequence number, so an item in edit is stored first. Edit
    // then puts it back in the state the user was working in, and the list is reopened under the
    // stored number. An item not in edit goes straight to the form.
    if (emEdicao()) {
        Grava();
        item().Edit();
        AbreAdicao();
    }
    // The form pointer stays unset until the "CriaAdicao" slot has run; until then the click opens
    // nothing.
    if (SpeedButton12->Enabled() && F_NotaEntradaDetalheItemAdicao_Novo) F_NotaEntradaDetalheItemAdicao_Novo->NovoRegistro(Q_Adicao);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton13Click() {
    // A closed or empty list has no current row to hand to the form, so the click does nothing.
    // The deletion below keeps the same condition.
    if (F_NotaEntradaDetalheItemAdicao_Novo && Q_Adicao.Active() && !Q_Adicao.IsEmpty())
        F_NotaEntradaDetalheItemAdicao_Novo->AlteraRegistro(Q_Adicao);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton14Click() {
    if (F_NotaEntradaDetalheItemAdicao_Novo && Q_Adicao.Active() && !Q_Adicao.IsEmpty())
        F_NotaEntradaDetalheItemAdicao_Novo->ExcluiRegistro(Q_Adicao);
}

// --- intermediary --------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::rgTipoIntermediadorClick() {
    // ItemIndex counts from 0 while the stored values start at "1": index 1 stores "2" (on account
    // and order) and index 2 stores "3" (by order). These two have an intermediary; index 0, on
    // own account, and -1, nothing chosen, hide its controls.
    const int escolha = rgTipoIntermediador->ItemIndex();
    const bool mostra = escolha == 1 || escolha == 2;
    // The casts give the list a single element type; pointers to different control classes could
    // not share one braced list in the loop.
    for (ui::Control* c : {static_cast<ui::Control*>(lblIntermediador), static_cast<ui::Control*>(DBIntermediador),
                           static_cast<ui::Control*>(b_Intermediador), static_cast<ui::Control*>(DBTxtIntermediador)})
        c->SetVisible(mostra);
    // When the chosen type has no intermediary, its name and entity id are cleared, so that a
    // value the user no longer sees is not stored with the item. With the item not in edit, only
    // the visibility changes.
    if (mostra || !DetailGridBase::MainTable || !emEdicao()) return;
    grava(item(), "NOME_INTERMEDIADOR", {});
    item().FieldByName("IMPORT_ID_ENTIDADE_INTER").Clear();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_IntermediadorClick() {
    // The list comes from the same table that the exit handler searches, so a chosen entity is
    // found again there and its name filled in.
    if (EscolheNoItem(DBIntermediador, item(), "select e.id_entidade, e.nome  from korva_ven.entidade e  order by e.nome ", 1,
                      1, {"IMPORT_ID_ENTIDADE_INTER"}))
        DBIntermediadorExit();
}

// Checks the typed entity id against the table with a query of its own. The name and the id are
// always written as a pair, from the row found or both empty.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBIntermediadorExit() {
    if (!DetailGridBase::MainTable || !emEdicao()) return;
    data::DataSet& i = item();
    const data::Field& chave = i.FieldByName("IMPORT_ID_ENTIDADE_INTER");
    data::Query q("Q_Intermediador");
    q.SQL().SetText("select e.id_entidade, e.nome  from korva_ven.entidade e  where e.id_entidade = :id_entidade");
    // The id is passed as text, and a null id as empty text, so the statement runs in both cases
    // and the result alone decides.
    q.ParamByName("id_entidade").SetAsString(chave.IsNull() ? std::string() : chave.AsString());
    q.Open();
    // An id that matches no entity is removed from the item together with its name, instead of
    // being left to be stored.
    if (q.IsEmpty()) {
        grava(i, "NOME_INTERMEDIADOR", {});
        i.FieldByName("IMPORT_ID_ENTIDADE_INTER").Clear();
        return;
    }
    grava(i, "NOME_INTERMEDIADOR", q.FieldByName("nome").Value());
    // The id is written back from the row found, so the item holds the table's value and not the
    // text as typed.
    i.FieldByName("IMPORT_ID_ENTIDADE_INTER").SetValue(q.FieldByName("id_entidade").Value());
}

// Index 0 is "Marítima", the one route with a renewal amount. For the others the amount is hidden
// and, while the item is in edit, set to 0 rather than null, so that a hidden amount is not kept.
void TF_Nota_Entrada_Detalhe_Item_Novo::rgViaTransporteIntermediadorClick() {
    const bool maritima = rgViaTransporteIntermediador->ItemIndex() == 0;
    DBEValorAdicionalRenovacao->SetVisible(maritima);
    lblValorAdicionalRenovacao->SetVisible(maritima);
    if (!maritima && DetailGridBase::MainTable && emEdicao()) item().FieldByName("IMPORT_VALOR_ADICIONAL_RENOV").SetAsFloat(0);
}

// At the opening: the renewal amount for "Marítima", the intermediary for the types that have one.
void TF_Nota_Entrada_Detalhe_Item_Novo::ConfiguraIntermediador() {
    // Sets visibility alone and writes nothing to the item, unlike the two click handlers, so
    // opening an item leaves its stored intermediary and amount as they are. The index rules must
    // stay the same as in those handlers.
    const bool maritima = rgViaTransporteIntermediador->ItemIndex() == 0;
    DBEValorAdicionalRenovacao->SetVisible(maritima);
    lblValorAdicionalRenovacao->SetVisible(maritima);
    const int tipo = rgTipoIntermediador->ItemIndex();
    for (ui::Control* c : {static_cast<ui::Control*>(lblIntermediador), static_cast<ui::Control*>(DBIntermediador),
                           static_cast<ui::Control*>(b_Intermediador), static_cast<ui::Control*>(DBTxtIntermediador)})
        c->SetVisible(tipo == 1 || tipo == 2);
}

// --- controls and wiring ---------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::LigaEventosImportacao() {
    // The tab's fields are columns of the item row, so the edits, texts and radio groups below
    // share the header's item data source; only the additions have a source of their own.
    data::DataSource* ds = &cabecalho_.DS_Item_Entrada();
    // Creates an edit bound to one column of the item. The name given is the component's name, by
    // which it can be looked up, and may differ from the member that holds it.
    auto campo = [&](const std::string& nome, ui::Control* pai, const std::string& coluna) {
        auto* e = cria<ui::DBEdit>(this, nome, pai);
        e->SetDataSource(ds);
        e->SetDataField(coluna);
        e->TabStop = true;
        return e;
    };
    // Creates a read-only text for a column; it shows the name that belongs to a code, or the code
    // itself, and takes no input.
    auto texto = [&](const std::string& nome, ui::Control* pai, const std::string& coluna) {
        auto* t = cria<ui::DBText>(this, nome, pai);
        t->SetDataSource(ds);
        t->SetDataField(coluna);
        return t;
    };
    PageControlImportacao = cria<ui::PageControl>(this, "PageControlImportacao", TS_Importacao);
    // The header's import-declaration check names the inner tabs and the controls it focuses, so
    // they carry those names.
    TS_DeclaracaoImportacao = cria<ui::TabSheet>(this, "TabSheet3", PageControlImportacao, "Declaração de Importação");
    TS_ValoresImportacao = cria<ui::TabSheet>(this, "TabSheet11", PageControlImportacao, "Valores");
    TS_Adicao = cria<ui::TabSheet>(this, "TS_Adicao", PageControlImportacao, "Adição");
    TS_Intermediador = cria<ui::TabSheet>(this, "TS_Intermediador", PageControlImportacao, "Intermediador");

    ui::TabSheet* di = TS_DeclaracaoImportacao;
    rgTipoDI = cria<ui::DBRadioGroup>(this, "cxDBRadioGroup2", di, "Tipo DI");
    rgTipoDI->Items = {"Declaração de Importação", "Declaração Simplificada de Importação"};
    // Items and Values pair up by position: choosing the second caption, the simplified
    // declaration, stores "1" in TIPO_DI. A change to one list needs the same change in the other.
    rgTipoDI->Values = {"0", "1"};
    rgTipoDI->SetDataSource(ds);
    rgTipoDI->SetDataField("TIPO_DI");
    cria<ui::Label>(this, "lblNumeroDI", di, "Número DI");
    DBEditNumeroDI = campo("DBEdit62", di, "NUMERO_DI");
    cria<ui::Label>(this, "lblAtoDrawback", di, "Ato Concessório Drawback");
    DBEditAtoDrawback = campo("DBEditAtoDrawback", di, "NUMERO_ACDRAW");
    cria<ui::Label>(this, "lblDataRegistroDI", di, "Data Registro DI");
    DBEditDataRegistroDI = campo("cxDBDateEdit1", di, "DATA_REGISTRO_DI");
    cria<ui::Label>(this, "lblUfDesembaraco", di, "UF Desembaraço");
    DBEdit66 = campo("DBEdit66", di, "UF_DESEMBARACO");
    // Typed letters become capitals, so "sp" is stored as "SP" and matches the state code in the
    // lookup on exit.
    DBEdit66->CharCase_ = ui::ecUpperCase;
    B_UF_Desembaracao = cria<ui::SpeedButton>(this, "B_UF_Desembaracao", di);
    DBTextUfDesembaraco = texto("DBTextUfDesembaraco", di, "UF_DESEMBARACO");
    cria<ui::Label>(this, "lblLocalDesembaraco", di, "Local Desembaraço");
    DBEditLocalDesembaraco = campo("DBEdit67", di, "LOCAL_DESEMBARACO");
    cria<ui::Label>(this, "lblDataDesembaraco", di, "Data Desembaraço");
    DBEditDataDesembaraco = campo("cxDBDateEdit2", di, "DATA_DESEMBARACO");
    cria<ui::Label>(this, "lblExportador", di, "Exportador");
    DBEdtExportador = campo("DBEdtExportador", di, "CODIGO_FORNECEDOR_EXPORTADOR");
    B_exportador = cria<ui::SpeedButton>(this, "B_exportador", di);
    DBTextExportador = texto("DBTextExportador", di, "RAZAO_FORNECEDOR_EXPORTADOR");

    ui::TabSheet* v = TS_ValoresImportacao;
    cria<ui::Label>(this, "lblBaseImportacao", v, "Base Cálculo Imposto");
    DBEditBaseImportacao = campo("DBEdit26", v, "BASE_CALCULO_IMPORTACAO");
    cria<ui::Label>(this, "lblDespesasAduaneiras", v, "Despesas Aduaneiras");
    DBEditDespesasAduaneiras = campo("DBEdit36", v, "DESPESAS_ADUANEIRAS");
    cria<ui::Label>(this, "lblImpostoImportacao", v, "Valor Imposto Importação");
    DBEditImpostoImportacao = campo("DBEditImpostoImportacao", v, "VALOR_IMPOSTO_IMPORTACAO");
    cria<ui::Label>(this, "lblIOF", v, "Valor IOF");
    DBEditIOF = campo("DBEdit64", v, "IOF");

    ui::GroupBox* grupo = cria<ui::GroupBox>(this, "gbAdicao", TS_Adicao, "Adição");
    DS_Adicao.SetDataSet(&Q_Adicao);
    DBGridAdicao = cria<ui::DBGrid>(this, "DBGridAdicao", grupo);
    DBGridAdicao->SetDataSource(&DS_Adicao);
    // The grid only shows the additions; they are changed through the addition form, which the
    // buttons, the menu and the double click open.
    DBGridAdicao->ReadOnly = true;
    DBGridAdicao->Columns = {{"Número Adição", "NUMERO_ADICAO"}, {"Código Fabricante", "CODIGO_FABRICANTE"}, {"Desconto", "DESCONTO"}};
    SpeedButton12 = cria<ui::SpeedButton>(this, "SpeedButton12", grupo, "Adiciona");
    SpeedButton13 = cria<ui::SpeedButton>(this, "SpeedButton13", grupo, "Modifica");
    SpeedButton14 = cria<ui::SpeedButton>(this, "SpeedButton14", grupo, "Exclui   ");
    auto* menu = ui::make<ui::PopupMenu>(this, "PopupAdicao");
    // The menu entries click the buttons instead of calling the handlers, so both ways share one
    // path. The buttons' OnClick may be set further down, as it is looked up at the moment of the
    // click.
    menu->AddItem(this, "AdicionaAdicao", "Adiciona", "Ins", [this](ui::Component*) { SpeedButton12->Click(); });
    menu->AddItem(this, "ModificaAdicao", "Modifica", "Enter", [this](ui::Component*) { SpeedButton13->Click(); });
    menu->AddItem(this, "ExcluiAdicao", "Exclui", "Ctrl+Del", [this](ui::Component*) { SpeedButton14->Click(); });
    DBGridAdicao->PopupMenu = menu;
    DBGridAdicao->OnDblClick = [this](ui::Component*) { SpeedButton13->Click(); };
    SpeedButton12->OnClick = [this](ui::Component*) { SpeedButton12Click(); };
    SpeedButton13->OnClick = [this](ui::Component*) { SpeedButton13Click(); };
    SpeedButton14->OnClick = [this](ui::Component*) { SpeedButton14Click(); };

    // The item's number and the addition form are passed as functions, read when they are called.
    // At this point the form has not been created by its slot yet, and the item number changes
    // from one item to the next, so values taken now would be out of date.
    adicoes::PreparaConsulta(
        Q_Adicao, Upd_Adiciao, [this] { return item().FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value(); },
        [] { return static_cast<ui::Form*>(F_NotaEntradaDetalheItemAdicao_Novo); });

    ui::TabSheet* in = TS_Intermediador;
    rgTipoIntermediador = cria<ui::DBRadioGroup>(this, "rgTipoIntermediador", in, "Tipo Intermediador");
    rgTipoIntermediador->Items = {"Importação por conta própria", "Importação por conta e ordem", "Importação por encomenda"};
    // Stored values are one above the index: "1", "2" and "3" stand at indexes 0, 1 and 2. The
    // handlers test the index, so a new type has to go at the end or their tests must change too.
    rgTipoIntermediador->Values = {"1", "2", "3"};
    rgTipoIntermediador->SetDataSource(ds);
    rgTipoIntermediador->SetDataField("IMPORT_TIPO_INTERMEDIADOR");
    lblIntermediador = cria<ui::Label>(this, "lblIntermediador", in, "Intermediador");
    DBIntermediador = campo("DBIntermediador", in, "IMPORT_ID_ENTIDADE_INTER");
    b_Intermediador = cria<ui::SpeedButton>(this, "b_Intermediador", in);
    DBTxtIntermediador = texto("DBTxtIntermediador", in, "NOME_INTERMEDIADOR");
    rgViaTransporteIntermediador =
        cria<ui::DBRadioGroup>(this, "rgViaTransporteIntermediador", in, "Via Transporte Intermediador");
    rgViaTransporteIntermediador->Columns = 2;
    // The order carries meaning: "Marítima" must stay first, since
    // rgViaTransporteIntermediadorClick and ConfiguraIntermediador recognise it by index 0.
    rgViaTransporteIntermediador->Items = {"Marítima",   "Fluvial",      "Lacustre",   "Aérea",
                                           "Postar",     "Ferroviária",  "Rodoviária", "Conduto / Rede Transmissão",
                                           "Meios Próprios", "Entrada / Saída Ficta", "Courier", "Em mãos",
                                           "Por reboque"};
    // Thirteen values for the thirteen captions above, matched by position: the fourth caption,
    // "Aérea", stores "4".
    rgViaTransporteIntermediador->Values = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"};
    rgViaTransporteIntermediador->SetDataSource(ds);
    rgViaTransporteIntermediador->SetDataField("TPVIA_TRANSPORTE_INTERMEDIARIO");
    lblValorAdicionalRenovacao =
        cria<ui::Label>(this, "lblValorAdicionalRenovacao", in, "Valor Adicional Renovação M. Mercante");
    DBEValorAdicionalRenovacao = campo("DBEValorAdicionalRenovacao", in, "IMPORT_VALOR_ADICIONAL_RENOV");
    // The renewal amount and its label start hidden; ConfiguraIntermediador at the opening, or a
    // click on the route, shows them for "Marítima".
    lblValorAdicionalRenovacao->SetVisible(false);
    DBEValorAdicionalRenovacao->SetVisible(false);

    // The handlers are attached once all controls of the tab exist, because some reach beyond
    // their own control: the type's click, for one, shows or hides the label, edit, button and
    // text of the intermediary.
    B_UF_Desembaracao->OnClick = [this](ui::Component*) { B_UF_DesembaracaoClick(); };
    DBEdit66->OnExit = [this](ui::Component*) { DBEdit66Exit(); };
    F3Clica(DBEdit66, B_UF_Desembaracao);
    B_exportador->OnClick = [this](ui::Component*) { B_exportadorClick(); };
    DBEdtExportador->OnExit = [this](ui::Component*) { DBEdtExportadorExit(); };
    F3Clica(DBEdtExportador, B_exportador);
    rgTipoIntermediador->OnClick = [this](ui::Component*) { rgTipoIntermediadorClick(); };
    b_Intermediador->OnClick = [this](ui::Component*) { b_IntermediadorClick(); };
    DBIntermediador->OnExit = [this](ui::Component*) { DBIntermediadorExit(); };
    F3Clica(DBIntermediador, b_Intermediador);
    rgViaTransporteIntermediador->OnClick = [this](ui::Component*) { rgViaTransporteIntermediadorClick(); };

    // The slots let the opening run these steps by name. AbreAdicao needs the item row to be in
    // place, since it reads the item's sequence number.
    Slots["AbreAdicao"] = [this] { AbreAdicao(); };
    Slots["ConfiguraIntermediador"] = [this] { ConfiguraIntermediador(); };
    // Created once with the form and released with it.
    Slots["CriaAdicao"] = [this] {
        // Sets the pointer that the three addition buttons test, and gives the form the same data
        // source as the grid, so both work on the rows of Q_Adicao.
        F_NotaEntradaDetalheItemAdicao_Novo = ui::createForm<TF_NotaEntradaDetalheItemAdicao_Novo>(this, &DS_Adicao);
    };
}

}  // namespace invoices
