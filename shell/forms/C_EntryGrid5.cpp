/*
 * Runs a browse form over a query: it builds a toolbar and a matching popup menu, opens the data
 * when shown and keeps buttons and menu items in step with rights and rows. The table's open, post
 * and delete events all lead to one refresh method. Filtering goes through a temporary dialog that
 * changes the table itself, while the criteria rows stay in a second query here. Title clicks
 * reorder the query, and printing lists whichever grid has been set.
 */
#include "shell/forms/C_EntryGrid5.h"

#include "platform/ui/Application.h"
#include "shell/EstadoModulo.h"
#include "shell/forms/C_Global_Form.h"
#include "shell/forms/ClausulasSql.h"
#include "shell/forms/CriterioFiltro.h"
#include "shell/forms/Direitos.h"
#include "shell/forms/MenuNavegacao.h"
#include "shell/forms/NavegacaoEnter.h"
#include "shell/forms/U_Listagem.h"

namespace shell::forms {

TF_EntryGrid5::TF_EntryGrid5(ui::Component* owner, std::string className)
    : ui::Form(owner, std::move(className)), BarraBranca(CriaBarraBranca(this)) {
    MainTable.CachedUpdates = true;
    MainTable.UpdateObject = &UPD_MainTable;
    // These handlers dereference buttons and menu items created further down, whose pointers have
    // no initial value, so the table must not open before the constructor is done.
    MainTable.AfterOpen = [this](data::DataSet&) { Ativa_Desativa_Botoes(); };
    MainTable.AfterPost = [this](data::DataSet&) { Ativa_Desativa_Botoes(); };
    MainTable.AfterDelete = [this](data::DataSet&) { Ativa_Desativa_Botoes(); };
    DS_MainTable.SetDataSet(&MainTable);
    PreparaQueryCriterio(Q_Criterio_Filtro2, Upd_Criterio);
    siLang_F_EntryGrid5.Add("IDS_0", "Listagem ", "Listado ", "Listing ");

    const BotoesNavegacao botoes = CriaBotoesNavegacao(this, ToolBar1);
    B_Novo = botoes.B_Novo;
    B_Altera = botoes.B_Altera;
    B_Exclui = botoes.B_Exclui;
    B_Altera->OnClick = [this](ui::Component* s) { B_AlteraClick(s); };
    B_Exclui->OnClick = [this](ui::Component* s) { B_ExcluiClick(s); };
    Template_Separator1 = ui::make<ui::Panel>(this, "Template_Separator1", ToolBar1);
    B_Localiza = BotaoBarra(this, ToolBar1, "B_Localiza", "&Localiza", "Localiza um registro");
    B_Localiza->OnClick = [this](ui::Component* s) { B_LocalizaClick(s); };
    B_Pesquisa_Principal = BotaoBarra(this, ToolBar1, "B_Pesquisa_Principal", "&Pesquisa", "");
    B_Pesquisa_Principal->SetVisible(false);
    Template_Separator2 = ui::make<ui::Panel>(this, "Template_Separator2", ToolBar1);
    B_Filtro = BotaoBarra(this, ToolBar1, "B_Filtro", "&Filtro", "Filtra os dados");
    B_Filtro->OnClick = [this](ui::Component* s) { B_FiltroClick(s); };
    B_Print = BotaoBarra(this, ToolBar1, "B_Print", "&Imprime", "Imprime relatório de conferência");
    B_Print->OnClick = [this](ui::Component* s) { B_PrintClick(s); };
    Template_Separator3 = ui::make<ui::Panel>(this, "Template_Separator3", ToolBar1);
    B_Sair = BotaoBarra(this, ToolBar1, "B_Sair", "&Sair", "Fechar a janela");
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
    PopupMenu = PopupMenu1;

    OnCreate = [this](ui::Component* s) { FormCreate(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
    OnDestroy = [this](ui::Component* s) { FormDestroy(s); };
    OnClose = [this](ui::Component* s, ui::CloseAction& a) { FormClose(s, a); };
    OnKeyPress = [this](ui::Component* s, char& k) { FormKeyPress(s, k); };
}

void TF_EntryGrid5::FormCreate(ui::Component*) { RegistraListaNavegacaoCriada(); }

void TF_EntryGrid5::FormShow(ui::Component*) {
    Q_Criterio_Filtro2.Open();
    ui::application().ProcessMessages();
    // The rights are stored before the table opens, because AfterOpen already runs
    // Ativa_Desativa_Botoes, which reads them.
    const Direitos d = LerDireitos();
    NO_Insert_ = d.NO_Insert;
    NO_Update_ = d.NO_Update;
    NO_Delete_ = d.NO_Delete;
    MainTable.Open();
    Ativa_Desativa_Botoes();
}

// Inserting depends on the right alone, so it stays possible on an empty table; the other actions
// need an open table with at least one row. With three rows and NO_Delete_ set, B_Altera and
// B_Print are enabled and B_Exclui is not. A hidden button keeps its former state.
void TF_EntryGrid5::Ativa_Desativa_Botoes() {
    B_Novo->SetEnabled(!NO_Insert_);
    const bool linhas = MainTable.Active() && !MainTable.IsEmpty();
    if (B_Altera->Visible()) B_Altera->SetEnabled(linhas);
    if (B_Print->Visible()) B_Print->SetEnabled(linhas);
    if (B_Exclui->Visible()) B_Exclui->SetEnabled(linhas && !NO_Delete_);
    // Copied from the buttons, so this must follow the lines above; an item also takes over the
    // state of a hidden button.
    Novo1->Enabled = B_Novo->Enabled();
    Altera1->Enabled = B_Altera->Enabled();
    Exclui1->Enabled = B_Exclui->Enabled();
    Imprime1->Enabled = B_Print->Enabled();
}

void TF_EntryGrid5::FormDestroy(ui::Component*) { MainTable.Close(); }
void TF_EntryGrid5::FormClose(ui::Component*, ui::CloseAction&) { Q_Criterio_Filtro2.Close(); }
void TF_EntryGrid5::FormKeyPress(ui::Component*, char& key) { NavegaEnter(*this, key, {.memoRecebeEnter = false}); }
void TF_EntryGrid5::B_SairClick(ui::Component*) { Close(); }
void TF_EntryGrid5::B_LocalizaClick(ui::Component*) { SetActiveControl(nullptr); }

void TF_EntryGrid5::B_FiltroClick(ui::Component*) {
    F_FiltroGlobal2 = ui::createForm<TF_FiltroGlobal2>(this);
    // Frees the dialog and clears the pointer on each way out, exceptions included.
    struct Libera {
        TF_EntryGrid5* f;
        ~Libera() {
            f->F_FiltroGlobal2->Free();
            f->F_FiltroGlobal2 = nullptr;
        }
    } libera{this};
    if (!Q_Criterio_Filtro2.Active()) Q_Criterio_Filtro2.Open();
    // The kept criteria fill the dialog before it runs and are replaced only after OK, so a
    // cancelled edit leaves them as they were.
    CopiaCriterios(Q_Criterio_Filtro2, F_FiltroGlobal2->Q_Criterio);
    F_FiltroGlobal2->Filtro(MainTable);
    if (F_FiltroGlobal2->OK) CopiaCriterios(F_FiltroGlobal2->Q_Criterio, Q_Criterio_Filtro2);
}

void TF_EntryGrid5::B_PrintClick(ui::Component*) {
    // Grid wins over cxGridTV, and that over cxGridBandTV. The VistaListagem choice below must
    // test in the same order, or the report would get a kind that does not fit the grid.
    ui::DBGrid* grade = Grid ? Grid : cxGridTV ? cxGridTV : cxGridBandTV;
    if (!grade) return;
    ui::Freed<TF_Listagem5> listagem(new TF_Listagem5(&ui::application()));
    listagem->CriaRelatorio(*grade, Grid       ? VistaListagem::Grade
                                    : cxGridTV ? VistaListagem::Tabela
                                               : VistaListagem::Bandada);
    listagem->SetTitulo(siLang_F_EntryGrid5.Get("IDS_0") + Caption());
    listagem->Preview();
}

void TF_EntryGrid5::CliqueTitulo(ui::DBGrid& grid, const ui::GridColumn& Column) {
    if (auto* q = dynamic_cast<data::Query*>(grid.DataSet())) OrdenaLinhasSql(*q, Column.FieldName, false);
}

// Grid names are stored and looked up in upper case, so their case does not matter, while the
// field name must match exactly.
std::string TF_EntryGrid5::OrdemColuna(const std::string& pGrid, const std::string& campo) const {
    const auto o = ordens_.find(Maiusculas(pGrid));
    return o != ordens_.end() && o->second.first == campo ? o->second.second : std::string();
}

void TF_EntryGrid5::CliqueTituloCxGrid(const std::string& pGrid, const ui::GridColumn& Column) {
    auto& grade = Find<ui::DBGrid>(pGrid);
    auto* q = dynamic_cast<data::Query*>(grade.DataSet());
    if (!q) return;
    // Three clicks on NOME give ASC, DESC, ASC. A click on another column then starts at ASC,
    // since one column per grid is remembered.
    const std::string direcao = OrdemColuna(pGrid, Column.FieldName) == "ASC" ? "DESC" : "ASC";
    OrdenaLinhasSql(*q, Column.FieldName, false, direcao);
    // Stored after the sort, so an exception there leaves the former order on record.
    ordens_[Maiusculas(pGrid)] = {Column.FieldName, direcao};
}

}  // namespace shell::forms
