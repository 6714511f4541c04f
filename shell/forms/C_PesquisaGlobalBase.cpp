/*
 * Runs a look-up dialog as one modal question over a single query. Prepara loads and opens the
 * caller's SQL lines, Executa shows the form, and Resposta reads one column of the row left
 * current. While the dialog is up, Pesquisar and TituloClick change and reopen that same Query,
 * which the grid shows through DataSource1. Prepara has to run before Executa, because Executa
 * closes the query on its way out.
 */
#include "shell/forms/C_PesquisaGlobalBase.h"

#include "platform/ui/Application.h"
#include "shell/forms/C_Global_Form.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/ClausulasSql.h"

namespace shell::forms {

PesquisaGlobalBase::PesquisaGlobalBase(ui::Component* owner, std::string className,
                                       std::vector<std::string> operadores, const std::string& nomeBotao,
                                       const std::string& captionBotao)
    : ui::Form(owner, std::move(className)) {
    SetCaption("Pesquisa ");
    KeyPreview = true;
    DataSource1.SetDataSet(&Query);
    ToolBar1 = ui::make<ui::Panel>(this, "ToolBar1", this);
    B_OK = BotaoBarra(this, ToolBar1, "B_OK", "&OK", "");
    B_Cancela = BotaoBarra(this, ToolBar1, "B_Cancela", "&Cancela", "");
    B_OK->OnClick = [this](ui::Component*) { SetModalResult(ui::mrOk); };
    B_Cancela->OnClick = [this](ui::Component*) { SetModalResult(ui::mrCancel); };

    Panel1 = ui::make<ui::Panel>(this, "Panel1", this);
    ComboBox1 = ui::make<ui::ComboBox>(this, "ComboBox1", Panel1);
    ComboBox1->Style = ui::csDropDownList;
    ComboBox1->TabStop = true;
    ComboBox2 = ui::make<ui::ComboBox>(this, "ComboBox2", Panel1);
    ComboBox2->Style = ui::csDropDownList;
    ComboBox2->TabStop = true;
    ComboBox2->Items = std::move(operadores);
    Word_Search = ui::make<ui::Edit>(this, "Word_Search", Panel1);
    Word_Search->TabStop = true;
    RadioMaiuscula = ui::make<ui::RadioButton>(this, "RadioMaiuscula", Panel1);
    RadioMaiuscula->SetCaption("&Maiúsculas");
    RadioMinuscula = ui::make<ui::RadioButton>(this, "RadioMinuscula", Panel1);
    RadioMinuscula->SetCaption("Mi&núsculas");
    RadioIdentico = ui::make<ui::RadioButton>(this, "RadioIdentico", Panel1);
    RadioIdentico->SetCaption("&Idêntico");
    RadioMaiuscula->SetChecked(true);
    BotaoPesquisa = BotaoBarra(this, Panel1, nomeBotao, captionBotao, "");
    BotaoPesquisa->OnClick = [this](ui::Component*) { Pesquisar(); };

    DBGrid1 = ui::make<ui::DBGrid>(this, "DBGrid1", this);
    DBGrid1->TabStop = true;
    DBGrid1->ReadOnly = true;
    DBGrid1->SetDataSource(&DataSource1);
    DBGrid1->OnDblClick = [this](ui::Component*) { SetModalResult(ui::mrOk); };
    DBGrid1->OnTitleClick = [this](ui::DBGrid&, const ui::GridColumn& c) { TituloClick(c); };

    PopupMenu1 = ui::make<ui::PopupMenu>(this, "PopupMenu1");
    ItemPesquisa = PopupMenu1->AddItem(this, "Pesquisar1", captionBotao, "F3", [this](ui::Component*) { Pesquisar(); });
    // The menu items click the buttons instead of setting the modal result themselves, so a
    // handler later put on a button also serves its menu item.
    OK1 = PopupMenu1->AddItem(this, "OK1", "OK", "Enter", [this](ui::Component*) { B_OK->Click(); });
    Cancela1 = PopupMenu1->AddItem(this, "Cancela1", "Cancela", "Esc", [this](ui::Component*) { B_Cancela->Click(); });
    PopupMenu = PopupMenu1;
    DBGrid1->PopupMenu = PopupMenu1;
    PopupMenu2 = ui::make<ui::PopupMenu>(this, "PopupMenu2");
    Localizar1 = PopupMenu2->AddItem(this, "Localizar1", "&Localizar", "Enter", [this](ui::Component*) {
        Pesquisar();
        // The search may already have clicked OK for a single row. The modal result is then no
        // longer mrNone, and the focus is left alone.
        if (Visible() && ModalResult() == ui::mrNone && DBGrid1->CanFocus()) DBGrid1->SetFocus();
    });
    Word_Search->PopupMenu = PopupMenu2;
}

Pesquisa PesquisaGlobalBase::PesquisaEscolhida() const {
    Pesquisa p;
    p.coluna = ComboBox1->Text();
    p.operador = ComboBox2->Text();
    p.valor = Word_Search->Text();
    // Idêntico is the fallback: it also applies when no radio button is checked.
    p.caixa = RadioMaiuscula->Checked()   ? ModoCaixa::Maiusculas
              : RadioMinuscula->Checked() ? ModoCaixa::Minusculas
                                          : ModoCaixa::Identico;
    return p;
}

void PesquisaGlobalBase::Pesquisar() {
    ui::CursorScope cursor(ui::crHourGlass);
    AplicaPesquisa(Query, PesquisaEscolhida());
    Query.Open();
    // Forms that leave the flag off keep the row position that Open gives. With it on, one row
    // answers at once through OK, while none or several keep the dialog open on the first row.
    if (!escolheLinhaUnica_) return;
    if (Query.RecordCount() == 1)
        B_OK->Click();
    else
        Query.First();
}

void PesquisaGlobalBase::TituloClick(const ui::GridColumn& column) {
    data::Strings& sql = Query.SQL();
    Query.Close();
    const int linha = UltimaLinhaCom(sql, kClausulaOrderBy);
    if (linha >= 0)
        while (sql.Count() > linha) sql.Delete(sql.Count() - 1);
    sql.Add(kClausulaOrderBy);
    sql.Add("ORDER BY " + AspasCampo(column.FieldName));
    Query.Open();
}

void PesquisaGlobalBase::Prepara(const std::vector<std::string>& linhas, int DefaultField, int DefaultOperator,
                                 pgStyle Style) {
    Query.Close();
    Query.SQL().Clear();
    for (const std::string& l : linhas) Query.SQL().Add(l);
    // The query must be open before the panel is filled, since the column list comes from its
    // field names.
    Query.Open();
    const bool painel = Style == pgWordSearch;
    Panel1->SetVisible(painel);
    BotaoPesquisa->SetVisible(painel);
    ItemPesquisa->Enabled = painel;
    if (painel) {
        ComboBox1->Items = Query.FieldNames();
        // DefaultField counts from 1 and the item index from 0. With 3 columns, 2 selects index 1,
        // while 4 gives 3 < 3, which is false, and so -1, no selection. The operator below follows
        // the same rule.
        ComboBox1->SetItemIndex(DefaultField - 1 < int(ComboBox1->Items.size()) ? DefaultField - 1 : -1);
        ComboBox2->SetItemIndex(DefaultOperator - 1 < int(ComboBox2->Items.size()) ? DefaultOperator - 1 : -1);
    }
}

data::Variant PesquisaGlobalBase::Executa(int resultField) {
    // The destructor closes the query on cancel, on an answer and on an exception alike. The
    // return value is built before it runs, so Resposta still finds the query open.
    struct Fecha {
        data::Query& q;
        ~Fecha() { q.Close(); }
    } fecha{Query};
    if (ShowModal() != ui::mrOk) return {};
    return Resposta(resultField);
}

data::Variant PesquisaGlobalBase::Resposta(int resultField) {
    // resultField counts from 1: with 3 columns, 3 reads Fields(2), while 0 and 4 give Null. OK on
    // an empty result also gives Null, so the caller can't tell it from a cancel.
    if (!Query.Active() || Query.IsEmpty() || resultField < 1 || resultField > Query.FieldCount()) return {};
    return Query.Fields(resultField - 1).AsVariant();
}

}  // namespace shell::forms
