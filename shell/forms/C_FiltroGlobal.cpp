/*
 * Turns typed criteria and a chosen column order into a new SELECT wrapped around SQL_MAINTABLE.
 * Filtro takes the parameters and field names from the browse query, the operator buttons append
 * fragments to MemoWhere, and the order page moves fields between two lists. B_OKClick joins these
 * parts, tries the text on Query1 and leaves it in ResultCommand, which Filtro returns. The browse
 * query's own SQL is not changed here. SQL_MAINTABLE and CONDICAO_EXTRA must be set before Filtro
 * is called.
 */
#include "shell/forms/C_FiltroGlobal.h"

#include <algorithm>

#include "platform/data/FormatSettings.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/forms/C_Global_Form.h"
#include "shell/forms/ClausulasSql.h"
#include "shell/forms/ComaTexto.h"

namespace shell::forms {

namespace {

// The caption is both the button's label and the SQL operator that Operador writes into the
// criterion, so changing it changes the SQL.
struct BotaoOperador {
    const char* caption;
    const char* hint;
    const char* titulo;
};
const BotaoOperador kComparacoes[] = {
    {"=", "Igual", "Valor igual a"},       {"<>", "Diferente", "Diferente de"},
    {"<", "Menor", "Menor que"},           {">", "Maior", "Maior que"},
    {"<=", "Menor ou Igual", "Menor ou igual a"}, {">=", "Maior ou Igual", "Maior ou igual a"},
};
// Operador compares these captions literally. One that is renamed here alone would leave its
// button without effect.
const char* const kOutros[][2] = {
    {"Iniciado por", ""}, {"Contendo", ""}, {"Finalizado por", ""}, {"Período", ""}, {"E", ""}, {"OU", ""},
    {"(", "Abre Parênteses"}, {")", "Fecha Parênteses"},
};

// Sorts by character code, so upper case comes before lower case: "Z" precedes "a".
void ordena(ui::ComboBox& lista) { std::sort(lista.Items.begin(), lista.Items.end()); }

// Recognises the suffix that B_adicionaClick appends. The length must exceed 5, so that a field
// name remains in front of it; the match is case-sensitive.
bool terminaComDesc(const std::string& s) { return s.size() > 5 && s.compare(s.size() - 5, 5, " desc") == 0; }

}  // namespace

TF_FiltroGlobal::TF_FiltroGlobal(ui::Component* owner, std::string className) : ui::Form(owner, std::move(className)) {
    SetCaption("Filtro");
    ToolBar1 = ui::make<ui::Panel>(this, "ToolBar1", this);
    B_OK = BotaoBarra(this, ToolBar1, "B_OK", "&OK", "");
    B_Cancela = BotaoBarra(this, ToolBar1, "B_Cancela", "&Cancela", "");
    B_OK->OnClick = [this](ui::Component* s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](ui::Component* s) { B_CancelaClick(s); };

    PageControl1 = ui::make<ui::PageControl>(this, "PageControl1", this);
    TabSheet1 = ui::make<ui::TabSheet>(this, "TabSheet1", PageControl1);
    TabSheet1->SetCaption("Critério de Seleção");
    TabSheet2 = ui::make<ui::TabSheet>(this, "TabSheet2", PageControl1);
    TabSheet2->SetCaption("Classificação");
    PageControl1->SetActivePage(TabSheet1);

    ListFieldWhere = ui::make<ui::ComboBox>(this, "ListFieldWhere", TabSheet1);
    ListFieldWhere->Style = ui::csDropDownList;
    ListFieldWhere->Hint = "Campos disponíveis";
    MemoWhere = ui::make<ui::Memo>(this, "MemoWhere", TabSheet1);
    MemoWhere->Hint = "Critério";
    SpeedButton1 = BotaoBarra(this, TabSheet1, "SpeedButton1", "&Limpar", "");
    SpeedButton1->OnClick = [this](ui::Component*) { MemoWhere->SetText(""); };
    SpeedButton2 = BotaoBarra(this, TabSheet1, "SpeedButton2", "&Restaurar", "");
    // StrWhere is the criterion as it stood when Filtro was last called, so this undoes the edits
    // of the current run.
    SpeedButton2->OnClick = [this](ui::Component*) { MemoWhere->SetText(StrWhere); };
    Operadores = ui::make<ui::GroupBox>(this, "Operadores", TabSheet1);
    Operadores->SetCaption("Operadores");
    int n = 0;
    // Numbers the buttons on from one list to the next: B_Operador1 to B_Operador6 are the
    // comparisons, B_Operador7 to B_Operador14 the others. The caption is captured by value
    // because the lambda outlives this call.
    auto botao = [&](const std::string& caption, const std::string& hint) {
        auto* b = BotaoBarra(this, Operadores, "B_Operador" + std::to_string(++n), caption, hint);
        b->OnClick = [this, caption](ui::Component*) { Operador(caption); };
    };
    for (const auto& c : kComparacoes) botao(c.caption, c.hint);
    for (const auto& o : kOutros) botao(o[0], o[1]);

    ListFieldOrder = ui::make<ui::ComboBox>(this, "ListFieldOrder", TabSheet2);
    ListFieldOrder->Style = ui::csDropDownList;
    ListFieldOrder->Hint = "Campos disponíveis";
    ListFieldOrder->OnDblClick = [this](ui::Component* s) { B_adicionaClick(s); };
    ListFieldOrderSelect = ui::make<ui::ComboBox>(this, "ListFieldOrderSelect", TabSheet2);
    ListFieldOrderSelect->Style = ui::csDropDownList;
    ListFieldOrderSelect->Hint = "Classificar por";
    ListFieldOrderSelect->OnDblClick = [this](ui::Component* s) { B_RemoveClick(s); };
    ckDesc = ui::make<ui::CheckBox>(this, "ckDesc", TabSheet2);
    ckDesc->SetCaption("Decrescente");
    B_adiciona = ui::make<ui::Button>(this, "B_adiciona", TabSheet2);
    B_adiciona->SetCaption("&Adiciona >>");
    B_adiciona->OnClick = [this](ui::Component* s) { B_adicionaClick(s); };
    B_Remove = ui::make<ui::Button>(this, "B_Remove", TabSheet2);
    B_Remove->SetCaption("<< &Remove");
    B_Remove->OnClick = [this](ui::Component* s) { B_RemoveClick(s); };
}

std::string TF_FiltroGlobal::OrdemComaTexto() const { return ParaComaTexto(ListFieldOrderSelect->Items); }
// Leaves ListFieldOrder alone; Filtro removes the chosen fields from it, so the order should be
// restored before Filtro is called.
void TF_FiltroGlobal::SetOrdemComaTexto(const std::string& texto) {
    ListFieldOrderSelect->Items = DeComaTexto(texto);
    ListFieldOrderSelect->SetItemIndex(-1);
}

// The criterion and the chosen order are kept from one call to the next on the same dialog, while
// the available fields and the parameter values are read afresh. The query is held by pointer for
// Formata and must live as long as the dialog is in use.
std::string TF_FiltroGlobal::Filtro(data::Query& MainTable, bool Oculto) {
    MTable = &MainTable;
    ParametersValues.clear();
    data::Params& ps = MainTable.GetParams();
    ParametersCount = ps.Count();
    for (int i = 0; i < ps.Count(); ++i) ParametersValues.push_back({ps[i].Value(), ps[i].Name, ps[i].DataType});

    ListFieldWhere->Items = MainTable.FieldNames();
    ordena(*ListFieldWhere);
    ListFieldWhere->SetItemIndex(-1);
    ListFieldOrder->Items.clear();
    const auto& escolhidos = ListFieldOrderSelect->Items;
    // A field chosen in either direction is no longer offered: with "NOME desc" in the chosen
    // list, NOME is left out here.
    for (const std::string& campo : MainTable.FieldNames())
        if (std::find(escolhidos.begin(), escolhidos.end(), campo) == escolhidos.end() &&
            std::find(escolhidos.begin(), escolhidos.end(), campo + " desc") == escolhidos.end())
            ListFieldOrder->Items.push_back(campo);
    ordena(*ListFieldOrder);
    ListFieldOrder->SetItemIndex(-1);
    StrWhere = MemoWhere->Text();

    if (Oculto) {
        // A refused criterion leaves through Abort, so the return below is reached only with a
        // text that has passed the test.
        B_OKClick(B_OK);
        return ResultCommand;
    }
    return ShowModal() == ui::mrOk ? ResultCommand : MainTable.SQL().Text();
}

// An empty result means that no field is selected, and the callers test for it.
std::string TF_FiltroGlobal::CampoEscolhido() const {
    const int i = ListFieldWhere->ItemIndex();
    return i >= 0 && i < int(ListFieldWhere->Items.size()) ? ListFieldWhere->Items[size_t(i)] : "";
}

void TF_FiltroGlobal::Acrescenta(const std::string& texto) { MemoWhere->SetText(MemoWhere->Text() + texto); }

// The field's class decides the form: text becomes a literal, a date becomes a TO_DATE call
// without its time part, and anything else, an unknown field included, goes in as typed.
bool TF_FiltroGlobal::Formata(const std::string& valor, std::string& saida) const {
    data::Field* campo = MTable ? MTable->FindField(CampoEscolhido()) : nullptr;
    const std::string classe = campo ? campo->ClassName() : "";
    if (classe == "TStringField") {
        saida = LiteralTexto(valor);
    } else if (classe == "TDateTimeField") {
        auto data = data::TryStrToDateTime(Trim(valor));
        if (!data) {
            ui::MessageDlg("Data Inválida!\nEstilo válido : DD/MM/AAAA", ui::mtError, {ui::mbOK});
            return false;
        }
        saida = "TO_DATE('" + data::FormatDateTime("dd/mm/yyyy", *data) + "','DD-MM-YYYY')";
    } else {
        saida = valor;
    }
    return true;
}

// Each button appends one fragment to the end of the memo. Whether the fragments make a valid
// condition is found out only by the test query in B_OKClick.
void TF_FiltroGlobal::Operador(const std::string& caption) {
    for (const auto& c : kComparacoes) {
        if (caption != c.caption) continue;
        const std::string valor = ui::InputBox(c.titulo, c.titulo, "");
        const std::string campo = CampoEscolhido();
        if (campo.empty()) {
            ui::MessageDlg("Selecione um campo disponível!", ui::mtError, {ui::mbOK});
            return;
        }
        std::string f;
        // A cancelled or empty input, or a date that Formata refuses, adds nothing. For field
        // NOME, "<>" and 5 the fragment is the quoted field, the operator and the 5, each after a
        // space.
        if (!valor.empty() && Formata(valor, f)) Acrescenta(" " + AspasCampo(campo) + " " + caption + " " + f);
        return;
    }
    if (caption == "Iniciado por" || caption == "Contendo" || caption == "Finalizado por") {
        const std::string campo = CampoEscolhido();
        if (campo.empty()) {
            ui::MessageDlg("Nenhum campo foi selecionado !", ui::mtError, {ui::mbOK});
            return;
        }
        const std::string valor = Trim(ui::InputBox(caption, caption, ""));
        if (valor.empty()) return;
        // The wildcards are added before the value is turned into a literal, so they end up inside
        // it. AB becomes "AB%", "%AB%" or "%AB".
        const std::string padrao = caption == "Iniciado por" ? valor + "%"
                                   : caption == "Contendo"   ? "%" + valor + "%"
                                                             : "%" + valor;
        Acrescenta(" " + AspasCampo(campo) + " like " + LiteralTexto(padrao));
    } else if (caption == "Período") {
        const std::string campo = CampoEscolhido();
        if (campo.empty()) {
            ui::MessageDlg("Selecione um campo disponível!", ui::mtError, {ui::mbOK});
            return;
        }
        const std::string inicial = ui::InputBox("Período", "Valor Inicial", "");
        const std::string final_ = ui::InputBox("Período", "Valor Final", "");
        std::string a, b;
        // Both values must convert before anything is added; if the first fails, the second is not
        // checked and one message appears. BETWEEN includes both ends.
        if (Formata(inicial, a) && Formata(final_, b))
            Acrescenta(" " + AspasCampo(campo) + " BETWEEN " + a + " AND " + b);
    } else if (caption == "E") {
        Acrescenta(" AND ");
    } else if (caption == "OU") {
        Acrescenta(" OR ");
    } else if (caption == "(") {
        Acrescenta(" ( ");
    } else if (caption == ")") {
        Acrescenta(" ) ");
    }
}

// Moves the field rather than copying it, so it cannot be chosen twice. Fields are appended, so
// the order of clicks is the sort priority, and ckDesc counts as it stands at the click.
void TF_FiltroGlobal::B_adicionaClick(ui::Component*) {
    const int i = ListFieldOrder->ItemIndex();
    if (i < 0 || i >= int(ListFieldOrder->Items.size())) return;
    const std::string campo = ListFieldOrder->Items[size_t(i)];
    ListFieldOrder->Items.erase(ListFieldOrder->Items.begin() + i);
    ListFieldOrder->SetItemIndex(-1);
    ListFieldOrderSelect->Items.push_back(ckDesc->Checked() ? campo + " desc" : campo);
}

void TF_FiltroGlobal::B_RemoveClick(ui::Component*) {
    const int i = ListFieldOrderSelect->ItemIndex();
    if (i < 0 || i >= int(ListFieldOrderSelect->Items.size())) return;
    std::string campo = ListFieldOrderSelect->Items[size_t(i)];
    ListFieldOrderSelect->Items.erase(ListFieldOrderSelect->Items.begin() + i);
    ListFieldOrderSelect->SetItemIndex(-1);
    // Cuts the 5 characters of " desc", so "NOME desc" goes back as NOME.
    if (terminaComDesc(campo)) campo.resize(campo.size() - 5);
    ListFieldOrder->Items.push_back(campo);
    ordena(*ListFieldOrder);
}

void TF_FiltroGlobal::B_OKClick(ui::Component*) {
    const std::string memo = Trim(MemoWhere->Text());
    const std::string extra = Trim(CONDICAO_EXTRA);
    std::string condicao;
    // The parentheses keep each part whole. With memo "A = 1 OR B = 2" and extra "C = 3", a bare
    // AND would bind to B = 2 alone and let rows with A = 1 past the extra condition.
    if (!extra.empty() && !memo.empty())
        condicao = "(" + MemoWhere->Text() + ") AND (" + CONDICAO_EXTRA + ")";
    else if (!memo.empty())
        condicao = "(" + MemoWhere->Text() + ")";
    else if (!extra.empty())
        condicao = "(" + CONDICAO_EXTRA + ")";

    std::string ordem;
    for (const std::string& item : ListFieldOrderSelect->Items) {
        if (!ordem.empty()) ordem += ',';
        // The direction has to stay outside the quoted name, so it is cut off, the field quoted,
        // and " desc" added again.
        if (terminaComDesc(item))
            ordem += AspasCampo(item.substr(0, item.size() - 5)) + " desc";
        else
            ordem += ParaComaTexto({item});
    }
    ordem = Trim(ordem);
    const std::string parteOrdem = ordem.empty() ? "" : std::string(kClausulaOrderBy) + " order by " + ordem;
    // As a subquery, the base text keeps its own clauses, and the criterion and order can use its
    // result columns, aliases included.
    const std::string base = "SELECT * FROM ( " + SQL_MAINTABLE + ") X";
    // "1 = 0" makes the database check the whole statement, order included, without returning
    // rows. An empty condition needs its own WHERE for it.
    const std::string teste =
        base + (condicao.empty() ? " where 1 = 0" : " where " + Trim(condicao) + " and 1 = 0") + parteOrdem;
    // Set before the test, so after a refusal it holds the refused text; it counts only once the
    // modal result is mrOk.
    ResultCommand = base + (condicao.empty() ? "" : " where " + Trim(condicao)) + parteOrdem;

    try {
        Query1.Close();
        Query1.SQL().Clear();
        Query1.SQL().Add(teste);
        // Values are matched by name, and those whose parameter does not occur in the new text are
        // skipped.
        for (const ValorParametro& p : ParametersValues)
            if (data::Param* q = Query1.GetParams().FindParam(p.nome)) {
                q->SetValue(p.valor);
                q->DataType = p.tipo;
            }
        Query1.Open();
        Query1.Close();
    } catch (const std::exception& e) {
        Query1.Close();
        ui::MessageDlg(std::string("Erro no filtro!\nVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\n") + e.what(),
                       ui::mtError, {ui::mbOK});
        // Abort leaves before the modal result is set, so a visible dialog stays open with the
        // criterion still there to correct.
        ui::Abort();
    }
    SetModalResult(ui::mrOk);
}

void TF_FiltroGlobal::B_CancelaClick(ui::Component*) { SetModalResult(ui::mrCancel); }

}  // namespace shell::forms
