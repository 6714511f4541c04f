// The header's items tab: the item query with its events, the defaults of a new item, the immediate
// write after an item is saved, the deletion of the selected items with their dependent rows, the
// selection boxes, and the services other tabs call (composite items, unit-cost refresh).
#include <stdexcept>

#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/LinhasNota.h"
#include "invoices/rules/ListaItensNota.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Novo_ItensApoio.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Novo_ItensSql.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"

namespace invoices {

using namespace itens;

namespace {

// A post whose only change is the selection box: neither checked nor written.
bool soSelecao(const data::DataSet& q) {
    // A query without the box, or a row whose box is null, counts as a real post, so the handling
    // of a saved item still runs for it.
    const data::Field* f = q.FindField("SELECIONADO");
    if (!f || f->IsNull()) return false;
    // The value read from the database is compared with the current one: "0" turned into "1" gives
    // true, while a save that leaves the box alone gives false.
    return f->OldValue() != f->Value();
}

using apoio::configuracaoInteira;

// Columns the query does not bring are skipped, so a list may name more fields than a given query
// returns. Only the display changes; the stored values keep their precision.
void formata(data::DataSet& q, std::initializer_list<const char*> campos, const char* formato) {
    for (const char* c : campos)
        if (data::Field* f = q.FindField(c)) f->DisplayFormat = formato;
}

// The entry-date edit follows the cost-distribution start: disabled for invoices entered before it.
void aplicaDataCusto(TF_Nota_Entrada_Detalhe_Novo& f) {
    // The start date is read again at each call, so a changed setting takes effect without the
    // screen being opened anew.
    const data::Variant desde = shell::LerConfiguracao("DATA_SISTEMA_CUSTO_NE");
    const data::Field& entrada = f.Registro().FieldByName("DATA_ENTRADA");
    // With either date missing there is nothing to compare and the edit stays open. The comparison
    // is strict: with a start of serial 45000, an entry on 44999 locks the edit and an entry on
    // 45000 leaves it enabled.
    if (desde.IsNull() || entrada.IsNull())
        f.edtDataEntrada->SetEnabled(true);
    else
        f.edtDataEntrada->SetEnabled(!(desde.AsDateTime().serial > entrada.AsDateTime().serial));
}

}  // namespace

// Connects the item query, the grid, the buttons and the pop-up menu to the handlers below, then
// lets the tax lines and the export invoices do their own wiring. It is meant to run once per
// form, because each run inserts another selection column at the front of the grid and creates the
// two marking buttons and the menu again.
void TF_Nota_Entrada_Detalhe_Novo::LigaEventosItens() {
    // The value fields of the top area hand their changes to the total and to the items' shares.
    Valor_TotalCampos = [](TF_Nota_Entrada_Detalhe_Novo& f) { f.Valor_Total(nullptr); };
    RecalculaImpostoItensCampos = [](TF_Nota_Entrada_Detalhe_Novo& f) { f.RecalculaImpostoItens(); };
    Q_Item_Entrada_.SQL().SetText(sql_itens::ItemEntrada());
    Q_Item_Entrada_.AfterOpen = [this](data::DataSet& d) { Q_Item_EntradaAfterOpen(d); };
    // vSelecao tells the scroll handler that rows are moving only on account of the selection
    // boxes. Starting an insert or an edit clears it, so code that ticks rows through Edit has to
    // set it again afterwards.
    Q_Item_Entrada_.BeforeInsert = [this](data::DataSet&) { vSelecao = false; };
    Q_Item_Entrada_.BeforeEdit = [this](data::DataSet&) { vSelecao = false; };
    Q_Item_Entrada_.AfterInsert = [this](data::DataSet& d) { Q_Item_EntradaAfterInsert(d); };
    Q_Item_Entrada_.AfterEdit = [this](data::DataSet& d) { Q_Item_EntradaAfterEdit(d); };
    Q_Item_Entrada_.BeforePost = [this](data::DataSet& d) { Q_Item_EntradaBeforePost(d); };
    Q_Item_Entrada_.AfterPost = [this](data::DataSet& d) { Q_Item_EntradaAfterPost(d); };
    Q_Item_Entrada_.BeforeDelete = [this](data::DataSet& d) { Q_Item_EntradaBeforeDelete(d); };
    Q_Item_Entrada_.AfterDelete = [this](data::DataSet& d) { Q_Item_EntradaAfterDelete(d); };
    Q_Item_Entrada_.AfterScroll = [this](data::DataSet& d) { Q_Item_EntradaAfterScroll(d); };
    // Only the selection box is edited in the grid; a tick is posted at once.
    ui::GridColumn selecao{"", "SELECIONADO"};
    selecao.CheckBox = true;
    selecao.Properties.OnEditValueChanged = [this](ui::DBGrid&, const ui::GridColumn&) { vSelecao = true; };
    // The box must be the first column: the state handler below locks Columns[0], so a column
    // inserted before it would be locked in its place.
    grdItens->Columns.insert(grdItens->Columns.begin(), std::move(selecao));
    // Moving to another item collapses what was expanded; the selection is not ticked while an item
    // is being edited.
    Q_Item_Entrada_.BeforeScroll = [this](data::DataSet&) { grdItens->FullCollapse(); };
    // A collapsed group leaves no item current whose purchase history the button could show.
    grdItens->OnGroupRowCollapsed = [this](ui::DBGrid&, const ui::ViewRow&) { btnHistoricoOC->SetVisible(false); };
    DS_Item_Entrada_.OnStateChange = [this](data::DataSource& ds) {
        const data::DataSet* d = ds.GetDataSet();
        grdItens->Columns[0].ReadOnly =
            d && (d->State() == data::DataSetState::Edit || d->State() == data::DataSetState::Insert);
    };
    grdItens->ReadOnly = false;

    b_add_item->Hint = "Adiciona registro ";
    b_modifica_item->Hint = "Modifica registro ";
    b_exclui_item->Hint = "Exclui registro ";
    b_add_item->OnClick = [this](ui::Component* s) { b_add_itemClick(s); };
    b_modifica_item->OnClick = [this](ui::Component* s) { b_modifica_itemClick(s); };
    b_exclui_item->OnClick = [this](ui::Component* s) { b_exclui_itemClick(s); };
    b_MarcarTodos = ui::make<ui::SpeedButton>(this, "b_MarcarTodos", Panel8);
    b_MarcarTodos->Hint = "Selecionar Todos";
    b_MarcarTodos->OnClick = [this](ui::Component*) { MarcaTodosItens(1); };
    b_DesmarcarTodos = ui::make<ui::SpeedButton>(this, "b_DesmarcarTodos", Panel8);
    b_DesmarcarTodos->Hint = "Desmarcar Todos";
    b_DesmarcarTodos->OnClick = [this](ui::Component*) { MarcaTodosItens(0); };
    PopupMenuItens = ui::make<ui::PopupMenu>(this, "PopupMenuItens");
    // The menu entries and the double click go through the buttons, so a disabled button also
    // switches off its entry here and the handlers keep a single way in.
    Adiciona3 = PopupMenuItens->AddItem(this, "Adiciona3", "Adiciona", "", [this](ui::Component*) { ClicaBotao(b_add_item, true); });
    Modifica3 = PopupMenuItens->AddItem(this, "Modifica3", "Modifica", "", [this](ui::Component*) { ClicaBotao(b_modifica_item, true); });
    Exclui3 = PopupMenuItens->AddItem(this, "Exclui3", "Exclui", "", [this](ui::Component*) { ClicaBotao(b_exclui_item, true); });
    // The items are selected by their check boxes and the two buttons beside the grid; the menu's entry does nothing.
    PopupMenuItens->AddItem(this, "Seleciona3", "Seleciona");
    grdItens->PopupMenu = PopupMenuItens;
    grdItens->OnDblClick = [this](ui::Component*) { ClicaBotao(b_modifica_item, true); };

    // Tax lines and export invoices have their own wiring.
    LigaEventosTributacao(*this);
    LigaEventosInvoice(*this);
}

// The pop-up entries only press a button; the item and cost buttons ignore a press while disabled.
void TF_Nota_Entrada_Detalhe_Novo::ClicaBotao(ui::Control* botao, bool soHabilitado) {
    if (!botao || (soHabilitado && !botao->Enabled())) return;
    // The button itself is passed as the sender, as in a real click.
    if (botao->OnClick) botao->OnClick(botao);
}

// Runs at every opening of the item query, including the reopening after an item is added or
// changed, since it is tied to AfterOpen.
void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaAfterOpen(data::DataSet& q) {
    formata(q,
            {"VALOR_TOTAL", "VALOR_IPI", "VALOR_MERCADORIA", "VALOR_DESCONTO", "VALOR_ACRESCIMO", "DESCONTO_NOTA",
             "DESPESAS_ACESSORIAS", "VALOR_FRETE", "BASE_CALCULO_ICMS", "VALOR_ICMS_NFE", "BASE_CALCULO_ICMS_ST",
             "VALOR_ICMS_ST", "BASE_CALCULO_IPI", "VALOR_IPI_NFE", "BASE_CALCULO_PIS", "BASE_CALCULO_COFINS", "VALOR_PIS_NFE",
             "VALOR_COFINS_NFE", "BASE_CALCULO_ISS", "VALOR_ISS", "BASE_DIFERENCIAL_ALIQUOTA", "VALOR_DIFERENCIAL_ALIQUOTA",
             "DIFAL_BASE_ICMS_DESTINO", "DIFAL_VALOR_ICMS_INICIO", "DIFAL_VALOR_ICMS_DESTINO", "DIFAL_VALOR_COMBATE_POBREZA",
             "BASE_CALCULO_IMPORTACAO", "VALOR_IMPOSTO_IMPORTACAO", "DESPESAS_ADUANEIRAS", "IOF", "VALOR_ICMS_ISENTAS",
             "VALOR_ICMS_OUTRAS", "VALOR_IPI_ISENTAS", "VALOR_IPI_OUTRAS", "VALOR_PIS_MI", "VALOR_PIS_NT", "VALOR_PIS_EX",
             "BASE_PIS_MI", "BASE_PIS_NT", "BASE_PIS_EX", "VALOR_COFINS_MI", "VALOR_COFINS_NT", "VALOR_COFINS_EX",
             "BASE_COFINS_MI", "BASE_COFINS_NT", "BASE_COFINS_EX", "BASE_CREDITO_PIS", "VALOR_CREDITO_PIS",
             "BASE_CREDITO_COFINS", "VALOR_CREDITO_COFINS"},
            "###,###,##0.00");
    // Unit prices show seven decimals where the totals show two; 0.0012345 would otherwise read as
    // 0.00.
    formata(q, {"VALOR_UNITARIO"}, "###,##0.0000000");
    formata(q, {"VALOR_UNITARIO_ITEM"}, ",0.0000000");
    formata(q, {"CUSTO_MEDIO"}, "###,##0.000000");
    formata(q, {"QUANTIDADE_UND", "ICMS_DIFERIDO"}, ",0.0000");
    formata(q, {"QUANTIDADE_CONVERSAO", "REDUCAO_ICMS", "ALIQUOTA_REDUCAO_ICMS_ST"}, "###,###,##0.0000");
    formata(q, {"ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS"}, "#0.0000");
    formata(q, {"ICMS", "IPI", "ALIQUOTA_ICMS_ST", "ALIQUOTA_PIS", "ALIQUOTA_COFINS", "ALIQUOTA_ISS", "DIFERENCIAL_ALIQUOTA",
                "ALIQUOTA_ICMS_INTERNO", "DIFAL_ALIQUOTA_ICMS_DESTINO", "DIFAL_ALIQUOTA_INTERESTADUAL", "ALIQUOTA_ICMS_NFE",
                "ALIQUOTA_IPI_NFE", "PERCENTUAL_DESCONTO", "PERCENTUAL_ACRESCIMO", "DIFAL_ALIQUOTA_REDUCAO_DESTINO"},
            "#0.00");
    formata(q, {"PERCENTUAL_DESCONTO_ITEM", "VALOR_DESCONTO_ITEM", "TAXA_DEPRECIACAO_BEM", "VALOR_ORIGINAL_CIAP_BEM"}, ",0.00");
    formata(q, {"VALOR_BASE_CIAP_BEM"}, ",0.000");
    // The row current at the opening decides the format for the whole column: with a composition 3
    // boxes read 3,00 or 3.00 according to the locale, without one they read 3. An empty query
    // gets the whole-number format.
    const bool composicao = !q.IsEmpty() && num(q, "POSSUI_COMPOSICAO") != 0;
    formata(q, {"QUANTIDADE_CAIXA"}, composicao ? ",0.00" : ",0");
}

// Fills a new item in a fixed order: fields and controls are unlocked, credits come from the
// invoice's category, the key is drawn, and then the import data and the values of the previous
// item are brought in. The order matters because later steps may write over earlier ones, and the
// tax codes set after the copy have the last word.
void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaAfterInsert(data::DataSet&) {
    data::Query& q = Q_Item_Entrada_;
    data::Query& n = Registro();
    auto F = [&q](const char* c) -> data::Field& { return q.FieldByName(c); };
    const db::Value nota = valor(n, "SEQUENCIAL_NOTA_ENTRADA");
    db::Session& s = q.Session();
    FormularioItemEntrada* item = F_Nota_Entrada_Detalhe_Item_Novo.get();
    // 1.
    q.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(n.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    F("CODIGO_MATERIAL").ReadOnly = false;
    if (item)
        for (const char* c : {"b_fornecedor", "DBEdit11", "b_almoxarifado"})
            if (ui::Control* k = controleItem(*item, c)) k->SetEnabled(true);
    // 2.
    const auto cat = s.query("SELECT CREDITA_ICMS, CREDITA_IPI, CREDITA_DIFERENCIAL_ALIQUOTA FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA"
                             " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :C",
                             {{"C", valor(n, "SEQUENCIAL_CATEGORIA_ENTRADA")}});
    // An invoice whose category is not found still gets definite values: ICMS is credited and IPI
    // is not.
    if (cat.empty()) {
        F("CREDITA_ICMS").SetAsFloat(1);
        F("CREDITA_IPI").SetAsFloat(0);
    } else {
        // A null in the category stays null on the item instead of becoming 0. The rate-difference
        // credit further down is treated differently: there a null becomes 0.
        F("CREDITA_ICMS").SetValue(cat.rows[0][0].isNull() ? data::Variant() : data::Variant(cat.rows[0][0].asDouble()));
        F("CREDITA_IPI").SetValue(cat.rows[0][1].isNull() ? data::Variant() : data::Variant(cat.rows[0][1].asDouble()));
    }
    // 3.
    F("CREDITA_PIS").SetAsFloat(0);
    // PIS and COFINS start without credit whatever the category says; its query does not even read
    // them.
    F("CREDITA_COFINS").SetAsFloat(0);
    F("SEQUENCIAL_NOTA_ENTRADA").SetValue(n.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    // The key is taken before the item is stored. The search for the previous item below sorts by
    // this same key, so a higher number means a later item.
    F("SEQUENCIAL_ITEM_ENTRADA").SetAsFloat(shell::ProximoSequencial("korva_mat.sq_item_entrada"));
    // 4.
    lista_itens::ZeraItemNovo(q, {"ALIQUOTA_DESONERACAO", "VALOR_DESONERACAO", "LIBERA_VALOR_DESONERACAO1", "PREV_POSSUI_CONTRIBUICAO"});
    // 5.
    F("CREDITA_DIFERENCIAL_ALIQUOTA").SetAsFloat(cat.empty() || cat.rows[0][2].isNull() ? 0 : cat.rows[0][2].asDouble());
    // 6.
    const double paisEmpresa = lista_ ? lista_->codigo_pais_empresa : 0;
    // This and the later test on the company's country together give "003", except when the
    // invoice's country is 55 and the company's is not 5860; then neither test touches the field.
    // Without the list form the company's country counts as 0, which is not 5860.
    if (num(n, "CODIGO_PAIS") != 55 && paisEmpresa != 5860) F("SITUACAO_TRIBUTARIA_IPI").SetAsString("003");
    // 7.
    lista_itens::ImportacaoItemNovo(q, n, item);
    // 8.
    const auto ultimo = s.query("SELECT CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA FROM KORVA_MAT.ITEM_ENTRADA"
                                " WHERE SEQUENCIAL_NOTA_ENTRADA = :S ORDER BY SEQUENCIAL_ITEM_ENTRADA DESC",
                                {{"S", nota}});
    // The rows come newest first, so the first one is the item entered last. The new item is not
    // stored yet and cannot find itself; for the first item of an invoice the result is empty.
    lista_itens::CopiaUltimoItem(q, ultimo, item);
    // 9.
    F("SITUACAO_TRIBUTARIA_PIS").SetAsString("70");
    // Set after the copy, so that "70" stands whatever the previous item carried.
    F("SITUACAO_TRIBUTARIA_COFINS").SetAsString("70");
    if (paisEmpresa == 5860) F("SITUACAO_TRIBUTARIA_IPI").SetAsString("003");
    // 10.
    lista_itens::MaterialDoItemNovo(item, {"lblIntermediador", "DBIntermediador", "btnIntermediador", "edtIntermediador"});
}

// Applies the rule of a new item to an older one opened for editing, but only where the IPI code
// is missing; a code already there is kept.
void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaAfterEdit(data::DataSet& q) {
    const double paisEmpresa = lista_ ? lista_->codigo_pais_empresa : 0;
    if (num(Registro(), "CODIGO_PAIS") != 55 && paisEmpresa != 5860 && nulo(q, "SITUACAO_TRIBUTARIA_IPI"))
        q.FieldByName("SITUACAO_TRIBUTARIA_IPI").SetAsString("003");
}

void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaAfterScroll(data::DataSet& q) {
    // Counting and marking walk through the rows with this flag set. Without this return each step
    // would rewrite the supplier's code on the item form and refresh the purchase history button.
    if (vSelecao) return;
    if (F_Nota_Entrada_Detalhe_Item_Novo)
        if (auto* e = dynamic_cast<ui::Edit*>(controleItem(*F_Nota_Entrada_Detalhe_Item_Novo, "Edit1")))
            e->SetText(q.FindField("CODIGO_MATERIAL_FORNECEDOR") ? q.FieldByName("CODIGO_MATERIAL_FORNECEDOR").AsString() : "");
    if (Ganchos.AtualizaBotaoHistoricoOC) Ganchos.AtualizaBotaoHistoricoOC(*this);
}

void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaAfterPost(data::DataSet& ds) {
    data::Query& q = Q_Item_Entrada_;
    // A tick of the selection box and an item without a material end here: no write, no new totals
    // and no new tax summary.
    if (soSelecao(ds) || nulo(q, "CODIGO_MATERIAL")) return;
    // Both values must be above zero. A unit value of 10 with a goods value of 0 stops here,
    // before the item is written or the summary rebuilt.
    if (!(num(q, "VALOR_UNITARIO_ITEM") > 0) || !(num(q, "VALOR_MERCADORIA") > 0)) return;
    db::Session& s = q.Session();
    const db::Value nota = valor(Registro(), "SEQUENCIAL_NOTA_ENTRADA");
    // The item form's save has its transaction open: the invoice's values and its tax summary go into
    // it too, so that a failure anywhere leaves the item, the invoice and the summary as they were.
    const bool naGravacaoDoItem = s.inTransaction();
    // 1. The item is stored now, not with the header's save (inside the item form's transaction when
    // there is one).
    linhas::GravaPendentes(q);
    // 2. to 7.
    lista_itens::AposGravarItem{
        F_Nota_Entrada_Detalhe_Item_Novo.get(), !DBEdit8->Enabled(), false, configuracaoInteira("COMPRA_GRADE") == 1,
        [this] { AtualizaValorNota(); }, [this] { Valor_Total(this); }, [this] { aplicaDataCusto(*this); },
        [&] {
            // Only the rows with origin 'A', or with no origin, are removed before the procedure
            // runs; rows with another origin stay.
            s.execute("delete /*PRG# 4488*/ korva_mat.tributacao_entrada where SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
                      "  and nvl(origem,'A') = 'A' ",
                      {{"SEQUENCIAL_NOTA_ENTRADA", nota}});
            // The COMMIT is left out while the item form's transaction is open: it would end that
            // transaction halfway, and a later failure could no longer undo the item. With no
            // transaction open, the block commits its own work.
            s.execute(naGravacaoDoItem ? "BEGIN\n korva_mat.pkg_tributacao_entrada.gera_tributacao_item(:sequencial_nota);\nEND;"
                                       : "BEGIN\n korva_mat.pkg_tributacao_entrada.gera_tributacao_item(:sequencial_nota);\n  COMMIT; \nEND;",
                      {{"sequencial_nota", nota}});
        }}
        .Executa(q);
}

// Saves the header before opening the item form, so that the item belongs to a stored invoice. If
// the save throws, the form does not open and no item is begun.
void TF_Nota_Entrada_Detalhe_Novo::b_add_itemClick(ui::Component*) {
    if (!b_add_item->Enabled()) return;
    data::Query& r = Registro();
    if (!emEdicao(r)) r.Edit();
    // For a new own-issue return this is also where the final number is taken, under the numbering
    // lock, before its first item exists.
    Grava();
    // The save has posted the record, so it is put back into editing for the clerk to go on with
    // the header.
    if (!emEdicao(r)) r.Edit();
    F_Nota_Entrada_Detalhe_Item_Novo->NovoRegistro(Q_Item_Entrada_);
    habilitaDesabilitaCampos();
    // The items are read again from the database, which shows them as stored rather than as the
    // form left them.
    ReabreDaNota(Q_Item_Entrada_);
}

void TF_Nota_Entrada_Detalhe_Novo::b_modifica_itemClick(ui::Component*) {
    if (!b_modifica_item->Enabled() || Q_Item_Entrada_.IsEmpty()) return;
    // Unlike the handlers that test for the item form first, this one needs it to have been
    // created already.
    FormularioItemEntrada& item = *F_Nota_Entrada_Detalhe_Item_Novo;
    for (const char* c : {"b_almoxarifado", "DBEdit11"})
        if (ui::Control* k = controleItem(item, c)) k->SetEnabled(true);
    // The material of an existing item cannot be exchanged; the supplier button is disabled with
    // it. The insert handler lifts both locks again for the next new item.
    Q_Item_Entrada_.FieldByName("CODIGO_MATERIAL").ReadOnly = true;
    if (ui::Control* b = controleItem(item, "b_fornecedor")) b->SetEnabled(false);
    // Changing an item by hand leaves the import's mode. With it on, a later save would only flag
    // a divergence instead of showing it, and the closing button would insist on the imported
    // invoice.
    ModoImportacaoXML() = false;
    item.AlteraRegistro(Q_Item_Entrada_);
    ReabreDaNota(Q_Item_Entrada_);
}

int TF_Nota_Entrada_Detalhe_Novo::ContaItensSelecionados() {
    data::Query& q = Q_Item_Entrada_;
    // A closed or empty query counts as nothing selected, which also keeps the walk below from
    // moving in it.
    if (!q.Active() || q.IsEmpty()) return 0;
    // The stored "1"/"0" of each row; the cursor stays where it is.
    int n = 0;
    const data::Bookmark aqui = q.GetBookmark();
    q.DisableControls();
    // Set before the first move, so that the scroll handler stays quiet during the whole walk.
    vSelecao = true;
    try {
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName("SELECIONADO").AsString() == "1") ++n;
    } catch (...) {
        // A failing read must not leave the flag set or the controls disabled, or the grid would
        // stay frozen; both are put back and the error goes on to the caller.
        vSelecao = false;
        q.GotoBookmark(aqui);
        q.EnableControls();
        throw;
    }
    // The return to the clerk's row is a scroll as well, so it comes before the flag is cleared.
    q.GotoBookmark(aqui);
    vSelecao = false;
    q.EnableControls();
    return n;
}

// Marks or clears the box on each row through an ordinary edit and post, so the item query's post
// events run for each of them.
void TF_Nota_Entrada_Detalhe_Novo::MarcaTodosItens(int Marca) {
    data::Query& q = Q_Item_Entrada_;
    if (!q.Active() || q.IsEmpty()) return;
    const int linha = q.RecNo();
    q.DisableControls();
    // Its destructor runs at the normal end and on an exception from a post alike. It returns to
    // the starting row while the flag is still set, then enables the controls and clears the flag.
    struct Fim {
        TF_Nota_Entrada_Detalhe_Novo* f;
        int linha;
        ~Fim() {
            f->Q_Item_Entrada_.SetRecNo(linha);
            f->Q_Item_Entrada_.EnableControls();
            f->vSelecao = false;
        }
    } fim{this, linha};
    for (q.First(); !q.Eof(); q.Next()) {
        q.Edit();
        // Any value other than 1 clears the box. The texts "1" and "0" are what the count and the
        // deletion compare with.
        q.FieldByName("SELECIONADO").SetAsString(Marca == 1 ? "1" : "0");
        // Edit has just cleared the flag through BeforeEdit, so it is set again here, in time for
        // the post and the move to the next row.
        vSelecao = true;
        q.Post();
    }
}

void TF_Nota_Entrada_Detalhe_Novo::b_exclui_itemClick(ui::Component*) {
    data::Query& q = Q_Item_Entrada_;
    if (!b_exclui_item->Enabled() || !q.Active() || q.IsEmpty()) return;
    // Counted once, before any question is asked; both refusals below rest on this number.
    const int selecionados = ContaItensSelecionados();
    // 1.
    if (num(Registro(), "IMPORTADA") == 1 && selecionados != q.RecordCount()) {
        // An imported invoice loses all its items or none: with 4 of 5 ticked it is refused. With
        // none ticked this warning also comes first, ahead of the message about an empty
        // selection.
        ui::MessageDlg("Atenção! \r\nSelecione Todos os itens para realizar a exclusão.\r\nNão é permitido excluir itens "
                       "individuais quando a Nota Fiscal for importada por XML",
                       ui::mtWarning, {ui::mbOK});
        return;
    }
    // 2.
    if (selecionados == 0) {
        ui::MessageDlg("Não há ítens selecionados!", ui::mtInformation, {ui::mbOK});
        return;
    }
    // 3.
    if (ui::MessageDlg("Deseja excluir todos os registros selecionados?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes)
        return;
    db::Session& s = q.Session();
    grdItens->SetEnabled(false);
    // Enables the grid again on each way out of the walk, including a refused confirmation and an
    // exception.
    struct Descongela {
        ui::DBGrid* g;
        ~Descongela() { g->SetEnabled(true); }
    } descongela{grdItens};
    q.First();
    while (!q.Eof()) {
        // Only a row that stays needs Next. After a deletion the following row becomes the current
        // one, and a Next there would skip it.
        if (q.FieldByName("SELECIONADO").AsString() != "1") {
            q.Next();
            continue;
        }
        // The item and its dependent rows go together or not at all.
        const bool propria = !s.inTransaction();
        // One transaction per item, unless the caller already has one open; in that case
        // committing and rolling back are left to the caller.
        if (propria) s.startTransaction();
        try {
            // Delete first runs Q_Item_EntradaBeforeDelete, which can refuse and which removes the
            // dependent rows in the database. The item's own row follows only with ApplyUpdates,
            // so the dependents are gone before it.
            q.Delete();
            q.ApplyUpdates();
            if (propria && s.inTransaction()) s.commit();
        } catch (const ui::EAbort&) {
            // A No to one of the item's confirmations ends the walk; the items deleted before stay.
            if (propria && s.inTransaction()) s.rollback();
            // The rollback restores the database, and this brings the deleted row back into the
            // query, so that both agree. With three items ticked and a No at the second, the first
            // stays deleted and the other two remain.
            q.CancelUpdates();
            return;
        } catch (...) {
            if (propria && s.inTransaction()) s.rollback();
            q.CancelUpdates();
            throw;
        }
        // The query forgets the pending deletion only after the database has accepted it; until
        // then CancelUpdates can still bring the row back.
        q.CommitUpdates();
    }
}

void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaBeforeDelete(data::DataSet& q) {
    db::Session& s = Q_Item_Entrada_.Session();
    // The key is read while the row is still current. The checks below hold it by reference, so
    // they have to run before this method returns, as Executa does here.
    const db::Value item = valor(q, "SEQUENCIAL_ITEM_ENTRADA");
    // 1.
    vSelecao = false;
    // 2. to 5.
    lista_itens::AntesDeExcluirItem{
        F_Nota_Entrada_Detalhe_Item_Novo.get(), !DBEdit8->Enabled(),
        [&] {
            // One batch row with a printed label is enough for a yes; batches whose label was not
            // printed do not count.
            return !s.scalar("SELECT 1 FROM KORVA_MAT.LOTE_VALIDADE WHERE SEQUENCIAL_ITEM_ENTRADA = :I AND ETIQUETA_IMPRESSA = 1",
                             {{"I", item}})
                        .isNull();
        },
        [&] { return lista_itens::ItemComAjusteRecepcao(s, valor(q, "CODIGO_MATERIAL"), valor(Registro(), "SEQUENCIAL_NOTA_ENTRADA")); },
        // Inside the deletion's transaction (see b_exclui_itemClick).
        [&] { lista_itens::ApagaDependentesItem(s, item); }}
        .Executa(q);
}

void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaAfterDelete(data::DataSet& q) {
    // Acts only when the last item has gone: of three items deleted in one walk, only the third
    // gets here. It runs inside that item's transaction, so a rollback brings the titles back too.
    if (q.RecordCount() == 0)
        ExcluiTitulosDifal(num(Registro(), "CODIGO_EMPRESA"), num(Registro(), "SEQUENCIAL_NOTA_ENTRADA"));
}

void TF_Nota_Entrada_Detalhe_Novo::ExcluiTitulosDifal(double CodigoEmpresa, double SequencialNota) {
    lista_itens::ExcluiTitulosDifal(Q_Item_Entrada_.Session(), CodigoEmpresa, SequencialNota);
}

// Asks the database and not the grid, so an item still being typed is not counted.
bool TF_Nota_Entrada_Detalhe_Novo::existemItensCompostos() {
    return !Q_Item_Entrada_.Session()
                .scalar(sql_itens::ItensCompostos(), {{"S", valor(Registro(), "SEQUENCIAL_NOTA_ENTRADA")}})
                .isNull();
}

// Recalculates the unit value of the invoice's items, but only when the first item's tax codes
// call for it. IPI, ICMS and PIS are tried in turn, and the first that says yes ends the search,
// so the later tables are read only when needed.
void TF_Nota_Entrada_Detalhe_Novo::atualizaDadosCustoMedioUnitario() {
    data::Query& q = Q_Item_Entrada_;
    db::Session& s = q.Session();
    // 1.
    ReabreDaNota(q);
    q.First();
    if (q.IsEmpty()) return;
    // 2. The first item's CSTs decide for the whole invoice.
    auto tributacao = [&s](const char* tabela, const char* chave, const db::Value& cst, const char* extra) {
        // The extra text goes straight after the first column and must begin with a comma; it
        // becomes column 1 of the result. Table and column names are joined into the text, while
        // the code searched for is bound as a parameter.
        return s.query(std::string("SELECT CODIGO_TIPO_TRIBUTACAO") + extra + " FROM " + tabela + " WHERE " + chave +
                           " = :C",
                       {{"C", cst}});
    };
    const auto ipi = tributacao("KORVA_FIS.SITUACAO_TRIBUTARIA_IPI", "CODIGO_SITUACAO_IPI", valor(q, "SITUACAO_TRIBUTARIA_IPI"), "");
    // A code missing from its table counts as a yes, so in doubt the values are recalculated.
    bool refaz = ipi.empty() || ipi.rows[0][0].asDouble() == 1;
    if (!refaz) {
        const auto icms = tributacao("KORVA_FIS.SITUACAO_TRIBUTARIA", "CODIGO_SITUACAO_TRIBUTARIA", valor(q, "CODIGO_SITUACAO_TRIBUTARIA"),
                                     ", SUBSTITUICAO_TRIBUTARIA");
        refaz = icms.empty() || icms.rows[0][0].asDouble() == 1 || icms.rows[0][1].asDouble() == 1;
    }
    if (!refaz) {
        const auto pis = tributacao("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS", "CODIGO_SITUACAO_PIS_COFINS", valor(q, "SITUACAO_TRIBUTARIA_PIS"),
                                    ", TRIBUTADO_ALIQUOTA_ZERO");
        // Type 1 counts here only without the zero-rate flag. With IPI of type 2, ICMS of type 3
        // without substitution and PIS of type 1 with the flag at 1, all three say no and the
        // items are left as they are.
        refaz = pis.empty() || (pis.rows[0][0].asDouble() == 1 && pis.rows[0][1].asDouble() != 1);
    }
    if (!refaz) return;
    // 3.
    ReabreDaNota(q);
    solicita_boletim_ocorrencia_ = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        q.Edit();
        // The calculation runs between Edit and Post, so that what it changes in the row goes into
        // that post. The post runs the same events as a save from the item form, which write an
        // item with values above zero at once.
        F_Nota_Entrada_Detalhe_Item_Novo->Valor_Unitario();
        q.Post();
    }
}

}  // namespace invoices
