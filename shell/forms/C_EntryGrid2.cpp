/*
 * Runs a browse window over MainTable and rebuilds its query when the user filters. FormShow needs
 * MainTable set: it keeps the filter query's text as the base for filters, applies the user's
 * rights to the buttons and opens the data. Filtra hands the base text and the last criterion,
 * condition and order to the filter form and reopens MainTableFiltro with the result. Title-click
 * sorts record their column as the last order, so the next filter starts from it.
 * AtualizaValueFields rereads one row through the same base text.
 */
#include "shell/forms/C_EntryGrid2.h"

#include <set>

#include "platform/ui/Application.h"
#include "shell/EstadoModulo.h"
#include "shell/forms/C_Global_Form.h"
#include "shell/forms/ClausulasSql.h"
#include "shell/forms/Direitos.h"
#include "shell/forms/MenuNavegacao.h"
#include "shell/forms/NavegacaoEnter.h"
#include "shell/forms/U_Listagem.h"

namespace shell::forms {

namespace {
// The open browse forms, so a sort started from any grid can tell whose filter query it re-sorted.
std::set<TF_EntryGrid2*>& abertas() {
    // Forms enter in the constructor and leave in the destructor, so lembraOrdem does not meet a
    // destroyed one.
    static std::set<TF_EntryGrid2*> s;
    return s;
}

void lembraOrdem(data::Query& q, const std::string& campo) {
    for (TF_EntryGrid2* f : abertas())
        if (f->MainTableFiltro == &q) f->ULTIMO_ORDER_BY_Filtro = AspasCampo(campo);
}
}  // namespace

TF_EntryGrid2::TF_EntryGrid2(ui::Component* owner, std::string className)
    : ui::Form(owner, std::move(className)), BarraBranca(CriaBarraBranca(this)) {
    abertas().insert(this);
    KeyPreview = true;
    const BotoesNavegacao botoes = CriaBotoesNavegacao(this, ToolBar1);
    B_Novo = botoes.B_Novo;
    B_Altera = botoes.B_Altera;
    B_Exclui = botoes.B_Exclui;
    B_Altera->OnClick = [this](ui::Component* s) { B_AlteraClick(s); };
    B_Exclui->OnClick = [this](ui::Component* s) { B_ExcluiClick(s); };
    ToolButton5 = ui::make<ui::Panel>(this, "ToolButton5", ToolBar1);
    B_Filtro = BotaoBarra(this, ToolBar1, "B_Filtro", "&Filtro", "Filtra os dados");
    B_Filtro->OnClick = [this](ui::Component* s) { B_FiltroClick(s); };
    B_Print = BotaoBarra(this, ToolBar1, "B_Print", "&Imprime", "Imprime relatório de conferência");
    B_Print->SetEnabled(false);
    B_Print->OnClick = [this](ui::Component* s) { B_PrintClick(s); };
    ToolButton6 = ui::make<ui::Panel>(this, "ToolButton6", ToolBar1);
    B_Sair = BotaoBarra(this, ToolBar1, "B_Sair", "&Sair", "Fechar a tela");
    B_Sair->OnClick = [this](ui::Component* s) { B_SairClick(s); };

    PopupMenu1 = ui::make<ui::PopupMenu>(this, "PopupMenu1");
    const ItensNavegacao itens = CriaItensNavegacao(this, PopupMenu1, botoes, B_Filtro, B_Print, B_Sair);
    Novo1 = itens.Novo1;
    Altera1 = itens.Altera1;
    Exclui1 = itens.Exclui1;
    N1 = itens.N1;
    Filtro1 = itens.Filtro1;
    Imprime1 = itens.Imprime1;
    N2 = itens.N2;
    Sair1 = itens.Sair1;
    N3 = ItemDoBotao(PopupMenu1, this, "N3", "-", "", nullptr);
    Permisses1 = PopupMenu1->AddItem(this, "Permisses1", "Permissões");
    PopupMenu = PopupMenu1;

    OnCreate = [this](ui::Component* s) { FormCreate(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
    OnDestroy = [this](ui::Component* s) { FormDestroy(s); };
    OnKeyPress = [this](ui::Component* s, char& k) { FormKeyPress(s, k); };
}

TF_EntryGrid2::~TF_EntryGrid2() { abertas().erase(this); }

void TF_EntryGrid2::FormCreate(ui::Component*) { RegistraListaNavegacaoCriada(); }

void TF_EntryGrid2::FormShow(ui::Component*) {
    if (!MainTableFiltro) SetMaintableFiltro(MainTable);
    // Filters are built on this text and not on one another's result, so an old criterion does not
    // pile up under a new one.
    SQL_INICIAL_Filtro = MainTableFiltro->SQL().Text();
    ui::application().ProcessMessages();
    const Direitos d = LerDireitos();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
    B_Novo->SetEnabled(!NO_Insert);
    // Without update rights the button is not disabled but offers viewing instead of editing.
    B_Altera->SetCaption(NO_Update ? "&Visualiza" : "&Altera");
    B_Exclui->SetEnabled(!NO_Delete);
    // The menu items copy the buttons' state, so a shortcut does not reach what its button
    // refuses.
    Novo1->Enabled = B_Novo->Enabled();
    Altera1->Enabled = B_Altera->Enabled();
    Exclui1->Enabled = B_Exclui->Enabled();
    MainTable->Open();
}

void TF_EntryGrid2::FormDestroy(ui::Component*) {
    if (MainTable) MainTable->Close();
}

void TF_EntryGrid2::FormKeyPress(ui::Component*, char& key) {
    NavegaEnter(*this, key, {.memoRecebeEnter = false, .gradeAvancaColuna = false});
}

void TF_EntryGrid2::B_SairClick(ui::Component*) { Close(); }

void TF_EntryGrid2::Filtra(bool oculto, const std::string* condicao) {
    const std::string antigo = MainTableFiltro->SQL().Text();
    auto* filtro = ui::createForm<TF_FiltroGlobal>(&ui::application());
    struct Libera {
        TF_FiltroGlobal* f;
        ~Libera() { f->Free(); }
    } libera{filtro};
    filtro->SQL_MAINTABLE = SQL_INICIAL_Filtro;
    filtro->MemoWhere->SetText(ULTIMO_CRITERIO_Filtro);
    // A null condicao, as the filter button passes, means the condition of the last AplicaFiltro
    // still holds.
    filtro->CONDICAO_EXTRA = condicao ? *condicao : ULTIMA_CONDICAO_EXTRA;
    filtro->SetOrdemComaTexto(ULTIMO_ORDER_BY_Filtro);
    const std::string novo = filtro->Filtro(*MainTableFiltro, oculto);
    // When the text comes out unchanged the query is not reopened and the remembered criterion and
    // order stay as they were.
    if (Maiusculas(novo) == Maiusculas(antigo)) return;
    ULTIMO_CRITERIO_Filtro = filtro->MemoWhere->Text();
    ULTIMO_ORDER_BY_Filtro = filtro->OrdemComaTexto();
    if (condicao) ULTIMA_CONDICAO_EXTRA = filtro->CONDICAO_EXTRA;
    ui::CursorScope cursor(ui::crHourGlass);
    MainTableFiltro->Close();
    MainTableFiltro->SQL().Clear();
    MainTableFiltro->SQL().Add(novo);
    // Parameters get their values after the new text is in, as they belong to it; a name the text
    // does not contain is skipped.
    for (const ValorParametro& p : filtro->ParametersValues)
        if (data::Param* q = MainTableFiltro->GetParams().FindParam(p.nome)) {
            q->DataType = p.tipo;
            q->SetValue(p.valor);
        }
    MainTableFiltro->Open();
}

void TF_EntryGrid2::B_FiltroClick(ui::Component*) { Filtra(false, nullptr); }
void TF_EntryGrid2::AplicaFiltro(const std::string& Condicao) { Filtra(true, &Condicao); }

void TF_EntryGrid2::B_PrintClick(ui::Component*) {
    if (!Grid) {
        // The table and banded views list through the later listing.
        ui::DBGrid* vista = cxGridTV ? cxGridTV : cxGridBandTV;
        if (!vista) return;
        ui::Freed<TF_Listagem5> listagem(new TF_Listagem5(&ui::application()));
        listagem->CriaRelatorio(*vista, cxGridTV ? VistaListagem::Tabela : VistaListagem::Bandada);
        listagem->SetTitulo("Listagem " + Caption());
        listagem->Preview();
        return;
    }
    auto* listagem = new TF_Listagem(&ui::application());
    struct Libera {
        TF_Listagem* l;
        ~Libera() { l->Free(); }
    } libera{listagem};
    listagem->CriaRelatorio(*Grid);
    listagem->SetTitulo("Listagem " + Caption());
    listagem->Preview();
}

// Wraps the base text in an outer select on the key: for ID the query becomes SELECT * FROM ( base
// ) WHERE ID = :pChaveUnica. The row found is copied over the current one, and the cache is then
// emptied without sending the usual update.
void TF_EntryGrid2::AtualizaValueFields(const std::string& pChaveUnica) {
    data::Query q("Q_Atualiza");
    q.SQL().Add("SELECT * FROM ( " + SQL_INICIAL_Filtro + " )");
    q.SQL().Add(" WHERE " + pChaveUnica + " = :pChaveUnica");
    data::Params& ps = q.GetParams();
    data::Params& origem = MainTable->GetParams();
    // The base text comes first, so its parameters do too: with two in the base, indexes 0 and 1
    // take the values at the same places in MainTable, and index 2, the key, takes the current
    // row's value.
    for (int i = 0; i < ps.Count(); ++i) {
        if (Maiusculas(ps[i].Name) == "PCHAVEUNICA") {
            data::Field& f = MainTable->FieldByName(pChaveUnica);
            ps[i].DataType = f.DataType();
            ps[i].SetValue(f.AsVariant());
        } else if (i < origem.Count()) {
            ps[i].DataType = origem[i].DataType;
            ps[i].SetValue(origem[i].Value());
        }
    }
    data::UpdateSQL* upd = MainTable->UpdateObject;
    std::vector<std::string> modify;
    if (upd) modify = upd->ModifySQL.Lines();
    // Puts the real update statement back on leaving, errors included; without it later edits
    // would be applied with the dummy statement below.
    struct Devolve {
        data::UpdateSQL* upd;
        std::vector<std::string>& linhas;
        ~Devolve() {
            if (!upd) return;
            upd->ModifySQL.Clear();
            for (auto& l : linhas) upd->ModifySQL.Add(l);
        }
    } devolve{upd, modify};
    q.Open();
    // The row was not found in the database, so the one in the grid is left as it was.
    if (q.IsEmpty()) return;
    if (upd) {
        // ApplyUpdates would otherwise write the values just read back to the record; this
        // statement sets a column to itself, and applying it lets CommitUpdates empty the cache.
        upd->ModifySQL.Clear();
        upd->ModifySQL.Add("UPDATE DUAL SET DUMMY = DUMMY");
    }
    MainTable->Edit();
    // Fields pair up by position, not by name, so both queries must give their columns in the same
    // order; the smaller field count ends the copy.
    for (int i = 0; i < q.FieldCount() && i < MainTable->FieldCount(); ++i)
        MainTable->Fields(i).SetValue(q.Fields(i).AsVariant());
    MainTable->ApplyUpdates();
    MainTable->CommitUpdates();
}

void OrdenaGrid(ui::DBGrid& grid, const ui::GridColumn& Column) {
    auto* q = dynamic_cast<data::Query*>(grid.DataSet());
    if (!q) return;
    OrdenaTextoSql(*q, Column.FieldName, false);
    // Without this the next filter would reopen the query in the order remembered before the
    // click.
    lembraOrdem(*q, Column.FieldName);
}

void TF_EntryGrid2::OnCliqueTitulo(ui::DBGrid& grid, const ui::GridColumn& Column) {
    auto* q = dynamic_cast<data::Query*>(grid.DataSet());
    if (!q) return;
    OrdenaTextoSql(*q, Column.FieldName, true);
    lembraOrdem(*q, Column.FieldName);
}

}  // namespace shell::forms
