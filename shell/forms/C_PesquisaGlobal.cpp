/*
 * Runs a modal look-up over a query the caller has filled, and holds the title-click sort that
 * other grids can use. Showing the form starts the first search or simply opens the query; OK or a
 * double-click ends the modal loop, and Open then copies the current row before closing the query.
 * The grid's columns are rebuilt after each opening. The sort works on the SQL text itself: it
 * splits off condition and order, writes a new order and reopens.
 */
#include "shell/forms/C_PesquisaGlobal.h"

#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shell/forms/C_Global_Form.h"
#include "shell/forms/ClausulasSql.h"

namespace shell::forms {

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

void ColunasDaQuery(ui::DBGrid& grid, const data::DataSet& ds) {
    grid.Columns.clear();
    for (const std::string& n : ds.FieldNames()) grid.Columns.push_back({n, n});
}

TF_PesquisaGlobal::TF_PesquisaGlobal(ui::Component* owner, std::string className)
    : ui::Form(owner, std::move(className)) {
    SetCaption("Pesquisa ");
    KeyPreview = true;
    DataSource1.SetDataSet(&Query);
    Query.AfterOpen = [this](data::DataSet& ds) { ColunasDaQuery(*DBGrid1, ds); };
    ToolBar1 = ui::make<ui::Panel>(this, "ToolBar1", this);
    B_OK = BotaoBarra(this, ToolBar1, "B_OK", "&OK", "");
    B_Cancela = BotaoBarra(this, ToolBar1, "B_Cancela", "&Cancela", "");
    B_Tabela = BotaoBarra(this, ToolBar1, "B_Tabela", "&Tabela", "");
    B_Tabela->SetVisible(false);
    B_OK->OnClick = [this](ui::Component*) { SetModalResult(ui::mrOk); };
    B_Cancela->OnClick = [this](ui::Component*) { SetModalResult(ui::mrCancel); };

    Panel1 = ui::make<ui::Panel>(this, "Panel1", this);
    auto* modo = ui::make<ui::Label>(this, "Label1", Panel1);
    modo->SetCaption("Modo de Pesquisa:");
    Word_Search = ui::make<ui::Edit>(this, "Word_Search", Panel1);
    Word_Search->TabStop = true;
    Word_Search->SetText("%");
    B_Pesquisa = BotaoBarra(this, Panel1, "B_Pesquisa", "&Pesquisar", "");
    B_Pesquisa->OnClick = [this](ui::Component* s) { B_PesquisaClick(s); };
    RadioButton1 = ui::make<ui::RadioButton>(this, "RadioButton1", Panel1);
    RadioButton1->SetCaption("Conteúdo");
    RadioButton2 = ui::make<ui::RadioButton>(this, "RadioButton2", Panel1);
    RadioButton2->SetCaption("Iniciado por");
    RadioButton3 = ui::make<ui::RadioButton>(this, "RadioButton3", Panel1);
    RadioButton3->SetCaption("Finalizado por");
    RadioButton1->SetChecked(true);

    DBGrid1 = ui::make<ui::DBGrid>(this, "DBGrid1", this);
    DBGrid1->TabStop = true;
    DBGrid1->ReadOnly = true;
    DBGrid1->SetDataSource(&DataSource1);
    DBGrid1->OnDblClick = [this](ui::Component*) { SetModalResult(ui::mrOk); };
    DBGrid1->OnTitleClick = [](ui::DBGrid& g, const ui::GridColumn& c) { OrdenaColunaGrid(g, c); };

    PopupMenu1 = ui::make<ui::PopupMenu>(this, "PopupMenu1");
    Pesquisar1 = PopupMenu1->AddItem(this, "Pesquisar1", "&Pesquisar", "F3", [this](ui::Component* s) { B_PesquisaClick(s); });
    OK1 = PopupMenu1->AddItem(this, "OK1", "OK", "Enter", [this](ui::Component*) { B_OK->Click(); });
    Cancela1 = PopupMenu1->AddItem(this, "Cancela1", "Cancela", "Esc", [this](ui::Component*) { B_Cancela->Click(); });
    DBGrid1->PopupMenu = PopupMenu1;
    PopupMenu = PopupMenu1;
    PopupMenu2 = ui::make<ui::PopupMenu>(this, "PopupMenu2");
    // Enter stands in two menus: on the form and grid it presses OK, while on the search panel it
    // searches and then moves to the grid, where the next Enter can take the row.
    Pesquisar2 = PopupMenu2->AddItem(this, "Pesquisar2", "&Localizar", "Enter", [this](ui::Component* s) {
        B_PesquisaClick(s);
        if (DBGrid1->CanFocus()) DBGrid1->SetFocus();
    });
    Panel1->PopupMenu = PopupMenu2;
    Word_Search->PopupMenu = PopupMenu2;
    OnShow = [this](ui::Component* s) { FormShow(s); };
}

// The text is cleared before the first search, so that search sends only wildcards, for example %%
// while RadioButton1 is checked. Without WordSearch the query is opened as it stands, unless the
// caller has already opened it.
void TF_PesquisaGlobal::FormShow(ui::Component* sender) {
    Word_Search->SetText("");
    Panel1->SetVisible(WordSearch);
    Pesquisar1->Enabled = WordSearch;
    if (WordSearch)
        B_PesquisaClick(sender);
    else if (!Query.Active())
        Query.Open();
}

void TF_PesquisaGlobal::B_PesquisaClick(ui::Component*) {
    if (!WordSearch) return;
    const std::string texto = Maiusculas(Trim(Word_Search->Text()));
    // For the typed text " ana " the three choices give %ANA%, ANA% and %ANA.
    const std::string valor = RadioButton1->Checked()   ? "%" + texto + "%"
                              : RadioButton2->Checked() ? texto + "%"
                                                        : "%" + texto;
    Query.ParamByName("WordSearch").SetAsString(valor);
    Query.Close();
    Query.Open();
}

data::Variant TF_PesquisaGlobal::Open() {
    // Closes the query on every way out, exceptions included. The returned Variant is built before
    // this destructor runs, so the field is still readable at that point.
    struct Fecha {
        data::Query& q;
        ~Fecha() { q.Close(); }
    } fecha{Query};
    if (ShowModal() != ui::mrOk || !Query.Active() || Query.IsEmpty()) return {};
    // Reached only after OK on a row, so a cancel leaves the values of the last accepted row for
    // GetResults.
    Results.clear();
    for (int i = 0; i < Query.FieldCount(); ++i) Results.push_back(Query.Fields(i).AsVariant());
    // ResultField counts from 1, so 1 reads Fields(0). Outside the range the answer is null,
    // though Results is already filled.
    if (ResultField < 1 || ResultField > Query.FieldCount()) return {};
    return Query.Fields(ResultField - 1).AsVariant();
}

data::Variant TF_PesquisaGlobal::GetResults(int index) const {
    if (index < 1 || index > int(Results.size())) return {};
    return Results[size_t(index - 1)];
}

// Rewrites the order of the grid's query for the clicked column. With "select * from T where A =
// 1" the base ends at position 16, the condition is "A = 1", and the click on a column appends its
// quoted name with ASC and a marker comment. The next click finds that marker and writes DESC; the
// one after goes back to ASC. A grid whose dataset is not a Query is left alone.
void OrdenaColunaGrid(ui::DBGrid& grid, const ui::GridColumn& column) {
    auto* q = dynamic_cast<data::Query*>(grid.DataSet());
    if (!q) return;
    ui::CursorScope cursor(ui::crHourGlass);
    const std::string antigo = q->SQL().Text();
    struct Valor {
        std::string nome;
        data::Variant v;
        data::FieldType t;
    };
    // Name, value and type are copied out because the SQL is replaced below; devolveParametros
    // puts them back by name and skips names the query no longer has.
    std::vector<Valor> params;
    for (int i = 0; i < q->GetParams().Count(); ++i) {
        data::Param& p = q->GetParams()[i];
        params.push_back({p.Name, p.Value(), p.DataType});
    }
    // Positions found in the lower-case copy are used to cut the original text, so Minusculas must
    // keep the length unchanged.
    const std::string baixo = Minusculas(antigo);
    const auto pw = baixo.find("where");
    const auto po = baixo.find("order by");
    // npos is the largest size_t, so min picks whichever clause comes first and stays npos when
    // neither is there.
    const size_t corte = std::min(pw, po);
    const std::string base = antigo.substr(0, corte == std::string::npos ? antigo.size() : corte);
    auto semQuebraFinal = [](std::string s) {
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    };
    std::string condicao;
    if (pw != std::string::npos && (po == std::string::npos || pw < po)) {
        // Skips the five letters of "where" and the character after them; below, 9 does the same
        // for "order by".
        const size_t ini = pw + 6;
        condicao = po == std::string::npos ? semQuebraFinal(antigo.substr(std::min(ini, antigo.size())))
                                           : antigo.substr(ini, po > ini ? po - ini : 0);
    }
    std::string ordemAntiga;
    if (po != std::string::npos) ordemAntiga = semQuebraFinal(antigo.substr(std::min(po + 9, antigo.size())));
    const std::string quoted = AspasCampo(column.FieldName);
    std::string novo = base;
    if (!Trim(condicao).empty()) novo += " where " + Trim(condicao);
    // The match needs the exact text this function writes, so both marker comments and the spacing
    // must stay the same here and in the line that appends them.
    const std::string direcao = antigo.find(" order by " + quoted + " ASC /* ORDER ASC */") != std::string::npos
                                    ? " DESC /* ORDER DESC */"
                                    : " ASC /* ORDER ASC */";
    if (ordemAntiga != quoted) novo += " order by " + quoted + direcao;
    auto devolveParametros = [&] {
        for (const Valor& p : params)
            if (data::Param* d = q->GetParams().FindParam(p.nome)) {
                d->DataType = p.t;
                d->SetValue(p.v);
            }
    };
    try {
        q->Close();
        q->SQL().Clear();
        q->SQL().Add(novo);
        // Has to follow the new SQL and precede Open, which runs with these values.
        devolveParametros();
        q->Open();
    } catch (const std::exception&) {
        ui::MessageDlg("Erro no filtro!", ui::mtError, {ui::mbOK});
        q->Close();
        // The old text and parameters are restored and reopened before Abort, so the grid has its
        // former rows again. An exception from this second Open is not caught here.
        q->SQL().SetText(antigo);
        devolveParametros();
        q->Open();
        ui::Abort();
    }
}

}  // namespace shell::forms
