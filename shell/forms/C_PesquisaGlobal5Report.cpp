/*
 * Runs a look-up that returns the keys of one or several rows, with optional filters for active
 * and inactive records. The caller fills parametrosPesquisa, then Open prepares query, grid and
 * field list and shows the form; showing it starts Pesquisar, and OK leads to Chaves. In multiple
 * selection, field 0 of each row holds the mark, written by the grid, a double-click or Marca and
 * read back by Chaves. The parameters are reset when Open ends, so they must be filled before each
 * call.
 */
#include "shell/forms/C_PesquisaGlobal5Report.h"

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shell/forms/C_Global_Form.h"
#include "shell/forms/C_PesquisaGlobal5.h"
#include "shell/forms/ClausulasSql.h"

namespace shell::forms {

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {
// Shared by Open and Pesquisar, so the field list and the search rest on the same text.
std::vector<std::string> textoBase(const std::string& sql) {
    return {"SELECT T.*  FROM (", sql, ") T ", kClausulaWhere, kClausulaOrderBy};
}
}  // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(ui::Component* owner, std::string className)
    : PesquisaGlobalBase(owner, std::move(className), OperadoresPesquisa5(), "B_Localiza", "&Localizar") {
    B_Localiza = BotaoPesquisa;
    B_Localiza->Hint = "Localiza um registro";
    escolheLinhaUnica_ = true;
    cxGrid1 = DBGrid1;
    DBGrid1->SetName("cxGrid1");
    // Marks are posted to the cached updates, and the ModifySQL given below is only a comment, so
    // it names no table to change.
    Query.CachedUpdates = true;
    Query.UpdateObject = &upd_;
    upd_.ModifySQL.Add("/* marca a seleção só no cache */");
    pnlAtivo = ui::make<ui::Panel>(this, "pnlAtivo", this);
    chkAtivos = ui::make<ui::CheckBox>(this, "chkAtivos", pnlAtivo);
    chkAtivos->SetCaption("Ativos");
    chkAtivos->SetChecked(true);
    chkInativos = ui::make<ui::CheckBox>(this, "chkInativos", pnlAtivo);
    chkInativos->SetCaption("Inativos");
    for (auto* c : {chkAtivos, chkInativos})
        c->OnClick = [this](ui::Component*) {
            // Outside a showing form a change to the boxes must not start a search.
            if (mostrando_) Pesquisar();
        };
    pnlMultiplasSelecao = ui::make<ui::Panel>(this, "pnlMultiplasSelecao", this);
    b_SelecionarTodos = BotaoBarra(this, pnlMultiplasSelecao, "b_SelecionarTodos", "", "Selecionar Todos");
    b_DesmarcarTodos = BotaoBarra(this, pnlMultiplasSelecao, "b_DesmarcarTodos", "", "Desmarcar Todos");
    b_InverterSelecao = BotaoBarra(this, pnlMultiplasSelecao, "b_InverterSelecao", "", "Inverter Seleção");
    b_SelecionarTodos->OnClick = [this](ui::Component*) { SelecionarTodos(); };
    b_DesmarcarTodos->OnClick = [this](ui::Component*) { DesmarcarTodos(); };
    b_InverterSelecao->OnClick = [this](ui::Component*) { InverterSelecao(); };
    // In multiple selection the row is marked first, so a double-click returns it together with
    // the rows already ticked.
    DBGrid1->OnDblClick = [this](ui::Component*) {
        if (parametrosPesquisa.utilizaMultiplasSelecao && Query.Active() && !Query.IsEmpty()) {
            Query.Edit();
            Query.Fields(0).SetAsInteger(1);
            Query.Post();
        }
        B_OK->Click();
    };
    DBGrid1->OnCustomDrawCell = [this](ui::DBGrid& g, ui::CellDraw& c) { Pinta(g, c); };
    OnShow = [this](ui::Component*) {
        // Both boxes are set while mostrando_ is still false on a fresh showing, so only the
        // explicit Pesquisar below runs.
        chkInativos->SetChecked(false);
        chkAtivos->SetChecked(true);
        mostrando_ = true;
        Pesquisar();
    };
}

void TF_PesquisaGlobal5Report::Pesquisar() {
    const TParametrosPesquisa& p = parametrosPesquisa;
    std::vector<std::string> extras;
    if (pnlAtivo->Visible()) {
        // With neither box checked there is a message and the previous result stays. One box adds
        // "= 1" or "= 0" on the active field; both boxes add nothing, since every row is wanted.
        if (!chkAtivos->Checked() && !chkInativos->Checked()) {
            ui::MessageDlg("Informe uma das situações, \"Ativo\" ou \"Inativo\" !", ui::mtInformation, {ui::mbOK});
            return;
        }
        if (chkAtivos->Checked() != chkInativos->Checked())
            extras.push_back(" AND " + p.nomeCampoAtivo + (chkAtivos->Checked() ? " = 1 " : " = 0 "));
    }
    ui::CursorScope cursor(ui::crHourGlass);
    Query.Close();
    Query.SQL().Clear();
    // The text is rebuilt from the base lines each time, so conditions of an earlier search do not
    // pile up.
    for (const std::string& l : textoBase(p.Sql)) Query.SQL().Add(l);
    AplicaPesquisa(Query, PesquisaEscolhida(), extras);
    Query.Open();
    // A single row is accepted at once, even on the first search when the form is shown; Chaves
    // allows for this by not asking for a mark on it.
    if (Query.RecordCount() == 1)
        B_OK->Click();
    else
        Query.First();
}

// Writes the mark of each row: 1 sets it, 0 clears it, and another value inverts it, so a row at 1
// goes to 0 and a row at 0 goes to 1. The bookmark brings the user back to the row they were on,
// and the controls stay disabled during the walk so they do not follow it.
void TF_PesquisaGlobal5Report::Marca(int modo) {
    if (!Query.Active() || Query.IsEmpty()) return;
    const auto atual = Query.GetBookmark();
    Query.DisableControls();
    for (Query.First(); !Query.Eof(); Query.Next()) {
        data::Field& sel = Query.Fields(0);
        const std::int64_t novo = modo == 1 ? 1 : modo == 0 ? 0 : (sel.AsInteger() == 1 ? 0 : 1);
        Query.Edit();
        sel.SetAsInteger(novo);
        Query.Post();
    }
    Query.EnableControls();
    if (Query.BookmarkValid(atual)) Query.GotoBookmark(atual);
}

void TF_PesquisaGlobal5Report::SelecionarTodos() { Marca(1); }
void TF_PesquisaGlobal5Report::DesmarcarTodos() { Marca(0); }
void TF_PesquisaGlobal5Report::InverterSelecao() { Marca(2); }

// The selected row gets its own colours and skips the rest. Otherwise text is black, or red where
// the active field is anything but "1", an empty value included. The field is looked up by name
// because its column is only hidden, not removed, and still supplies the value.
void TF_PesquisaGlobal5Report::Pinta(ui::DBGrid& grid, ui::CellDraw& cell) {
    if (cell.Selected) {
        cell.Font.color = ui::clWhite;
        cell.Background = ui::RGB(10, 36, 106);
        return;
    }
    cell.Font.color = ui::clBlack;
    if (!pnlAtivo->Visible() || parametrosPesquisa.nomeCampoAtivo.empty()) return;
    int coluna = -1;
    for (size_t i = 0; i < grid.Columns.size(); ++i)
        if (Maiusculas(grid.Columns[i].FieldName) == Maiusculas(parametrosPesquisa.nomeCampoAtivo)) coluna = int(i);
    if (coluna >= 0 && grid.CellText(cell.Row, coluna) != "1") cell.Font.color = ui::clRed;
}

// Collects the keys as strings. In single selection ResultField 1 reads Fields(0) of the current
// row. In multiple selection field 0 is the mark, so ResultField 1 reads Fields(1); with four
// fields, 3 is the last valid number and 4 gives an empty list.
std::vector<std::string> TF_PesquisaGlobal5Report::Chaves() {
    const TParametrosPesquisa& p = parametrosPesquisa;
    std::vector<std::string> r;
    if (!Query.Active() || Query.IsEmpty()) return r;
    if (!p.utilizaMultiplasSelecao) {
        if (p.ResultField >= 1 && p.ResultField <= Query.FieldCount())
            r.push_back(Query.Fields(p.ResultField - 1).AsString());
        return r;
    }
    if (p.ResultField < 1 || p.ResultField >= Query.FieldCount()) return r;
    // A lone row counts as chosen without a mark, which fits Pesquisar accepting it by itself.
    if (Query.RecordCount() == 1) {
        Query.First();
        r.push_back(Query.Fields(p.ResultField).AsString());
        return r;
    }
    for (Query.First(); !Query.Eof(); Query.Next())
        if (Query.Fields(0).AsInteger() == 1) r.push_back(Query.Fields(p.ResultField).AsString());
    return r;
}

std::optional<std::vector<std::string>> TF_PesquisaGlobal5Report::Open() {
    // Declared outside the try, so it also runs after a caught exception; the keys are already
    // copied when it closes the query.
    struct Restaura {
        TF_PesquisaGlobal5Report* f;
        ~Restaura() {
            f->parametrosPesquisa = TParametrosPesquisa{};
            f->mostrando_ = false;
            f->Query.Close();
        }
    } restaura{this};
    try {
        // A reference to the member, so a field name filled in below is also seen by Pesquisar and
        // Pinta.
        TParametrosPesquisa& p = parametrosPesquisa;
        const bool multipla = p.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->SetVisible(multipla);
        if (p.nomeCampoAtivo.empty() && Maiusculas(p.Sql).find("ATIVO") != std::string::npos)
            p.nomeCampoAtivo = "ATIVO";
        pnlAtivo->SetVisible(!p.nomeCampoAtivo.empty());
        // Receives the SQL, so it must come before the lines that read Query.FieldNames.
        Prepara(textoBase(p.Sql), p.DefaultField, p.DefaultOperator, p.Style);
        DBGrid1->Columns.clear();
        for (const std::string& n : Query.FieldNames()) {
            ui::GridColumn c{n, n};
            // Each column starts read-only; in multiple selection the first is released again
            // below, because the grid as a whole must then accept edits.
            c.ReadOnly = true;
            DBGrid1->Columns.push_back(c);
        }
        // Only the selection column takes the user's clicks.
        DBGrid1->ReadOnly = !multipla;
        auto& lista = ComboBox1->Items;
        lista = Query.FieldNames();
        if (multipla && !DBGrid1->Columns.empty()) {
            ui::GridColumn& sel = DBGrid1->Columns.front();
            sel.Caption.clear();
            sel.CheckBox = true;
            sel.ReadOnly = false;
        }
        if (!p.nomeCampoAtivo.empty())
            for (ui::GridColumn& c : DBGrid1->Columns)
                if (Maiusculas(c.FieldName) == Maiusculas(p.nomeCampoAtivo)) c.Visible = false;
        // The active field and the mark are not offered for searching. This comes before the index
        // is set, so DefaultField counts only the names left: with two left, 2 selects the last
        // and 3 selects none.
        std::erase_if(lista, [&](const std::string& n) {
            return (!p.nomeCampoAtivo.empty() && Maiusculas(n) == Maiusculas(p.nomeCampoAtivo)) ||
                   (multipla && Maiusculas(n) == "SEL");
        });
        ComboBox1->SetItemIndex(p.DefaultField - 1 < int(lista.size()) ? p.DefaultField - 1 : -1);
        ComboBox2->SetItemIndex(p.DefaultOperator - 1);
        // Cancel gives nullopt, while OK without a marked row among several gives an empty vector.
        if (ShowModal() != ui::mrOk) return std::nullopt;
        return Chaves();
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace shell::forms
