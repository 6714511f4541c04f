/*
 * Lets the user mark trip expenses in a grid and turns the marked ones into cost lines of the
 * current item. MostraDespesasViagem binds company and supplier, opens the query and shows the
 * form; a search narrows the list through AplicaFiltro. btnGravarClick gathers the marked rows,
 * inserts their lines through the session and stores each line's key back in its expense. The
 * total, the mark buttons and the save walk the one cursor of Q_ViagemDespesa, with its controls
 * switched off meanwhile.
 */
#include "invoices/items/ListaDespesaViagem.h"

#include "invoices/rules/CriaControle.h"
#include "invoices/rules/ValoresCampo.h"
#include "invoices/items/engine/FilhosItem.h"
#include "platform/data/AsciiText.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Application.h"

namespace invoices {

namespace {

ui::GridColumn coluna(const std::string& caption, const std::string& campo) {
    ui::GridColumn c;
    c.Caption = caption;
    c.FieldName = campo;
    c.ReadOnly = true;
    c.Options.Editing = false;
    return c;
}

// Strips spaces at both ends, and nothing but spaces. For "  ab " the first other character is at
// 2 and the last at 3, so 3 - 2 + 1 = 2 characters are kept; a blank text gives an empty one,
// which the search takes as no value.
std::string apara(const std::string& t) {
    const auto a = t.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : t.substr(a, t.find_last_not_of(' ') - a + 1);
}

using apoio::valorBanco;
using apoio::variante;

}  // namespace

ListaDespesaViagem::ListaDespesaViagem(ui::Component* owner, const std::string& classe, std::function<data::DataSet&()> item)
    : TF_EntryGrid2(owner, classe), item_(std::move(item)) {
    SetCaption("Distribuição Financiera de Despesa");
    for (ui::Control* c : {static_cast<ui::Control*>(B_Novo), static_cast<ui::Control*>(B_Altera),
                           static_cast<ui::Control*>(B_Exclui), static_cast<ui::Control*>(B_Filtro),
                           static_cast<ui::Control*>(B_Print), static_cast<ui::Control*>(ToolButton5),
                           static_cast<ui::Control*>(ToolButton6)})
        c->SetVisible(false);
    btnGravar = cria<ui::SpeedButton>(this, "btnGravar", ToolBar1, "&Grava");
    auto* filtro = cria<ui::Panel>(this, "pnlFiltro", this);
    cria<ui::Label>(this, "lblCampo", filtro, "&Campo");
    ComboCampo = cria<ui::ComboBox>(this, "ComboCampo", filtro);
    cria<ui::Label>(this, "lblOperador", filtro, "&Operador");
    ComboBox2 = cria<ui::ComboBox>(this, "ComboBox2", filtro);
    ComboBox2->Items = {"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"};
    cria<ui::Label>(this, "lblConteudo", filtro, "Co&nteúdo");
    edPesquisa = cria<ui::Edit>(this, "edPesquisa", filtro);
    btnLocalizar = cria<ui::SpeedButton>(this, "btnLocalizar", filtro, "&Localizar");

    // The inner select is wrapped as X so that a condition can name its aliases, such as
    // DESCRICAO_BEM, like plain columns. Vehicle and cost object are left joins, so an expense
    // without them is still listed.
    Q_ViagemDespesa.SQL().SetText(
        "SELECT X.* FROM (\n"
        "SELECT D.ID_CTE_VIAGEM, D.ID_CTE_VIAGEM_DESPESA, D.ID_OBJETO_CUSTO_ITEM_ENTRADA, D.QUANTIDADE, D.DESPESA_VALOR,\n"
        "       D.ID_BEM, B.DESCRICAO DESCRICAO_BEM, D.CODIGO_CONTA_CONTABIL, CC.CONTA CONTA_CONTABIL,\n"
        "       CC.DESCRICAO DESCRICAO_CONTA, D.CODIGO_OBJETO_CUSTO, OC.DESCRICAO DESCRICAO_OBJ_CUSTO, 0 SELECIONADO\n"
        "  FROM KORVA_FIS.CTE_VIAGEM_DESPESA D\n"
        "  JOIN KORVA_FIS.CONTA_CONTABIL CC ON CC.CODIGO_CONTA_CONTABIL = D.CODIGO_CONTA_CONTABIL\n"
        "  LEFT JOIN KORVA_FIS.BEM B ON B.ID_BEM = D.ID_BEM\n"
        "  LEFT JOIN KORVA_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = D.CODIGO_OBJETO_CUSTO\n"
        " WHERE D.CODIGO_FORNECEDOR = :codigo_fornecedor\n"
        "   AND CC.CODIGO_EMPRESA = :codigo_empresa\n"
        "   AND D.ID_OBJETO_CUSTO_ITEM_ENTRADA IS NULL\n"
        ") X\n"
        "/* Clausula WHERE */\n"
        "/* Clausula ORDER BY */");
    // The link is the one column written back. SELECIONADO is a constant 0 of the select and
    // exists only in the list, so marks never reach the table.
    UpdateSQL1.ModifySQL.SetText(
        "UPDATE korva_fis.cte_viagem_despesa d SET id_objeto_custo_item_entrada = :id_objeto_custo_item_entrada"
        " WHERE id_cte_viagem_despesa = :OLD_id_cte_viagem_despesa");
    Q_ViagemDespesa.CachedUpdates = true;
    Q_ViagemDespesa.UpdateObject = &UpdateSQL1;
    Q_ViagemDespesa.AfterOpen = [](data::DataSet& d) {
        if (data::Field* f = d.FindField("DESPESA_VALOR")) f->DisplayFormat = "0.00";
        // Marking writes to this field, and a computed column can come from a query as read-only.
        if (data::Field* f = d.FindField("SELECIONADO")) f->ReadOnly = false;
    };
    // The search value is bound, never written into the statement.
    Q_ViagemDespesa.BeforeOpen = [this](data::DataSet&) {
        // The statement holds :PESQUISA only while a search condition is in it; on the first
        // opening there is no such parameter and nothing to bind.
        if (data::Param* p = Q_ViagemDespesa.GetParams().FindParam("PESQUISA")) p->SetAsString(pesquisa_);
    };
    ds_ViagemDespesa.SetDataSet(&Q_ViagemDespesa);
    // A mark posted through the grid moves the total.
    Q_ViagemDespesa.AfterPost = [this](data::DataSet&) { ds_ViagemDespesaUpdateData(); };

    grdClientes = cria<ui::DBGrid>(this, "grdClientes", this);
    Grid = grdClientes;
    Grid->SetDataSource(&ds_ViagemDespesa);
    ui::GridColumn marca = coluna("Selecionado", "SELECIONADO");
    marca.CheckBox = true;
    marca.ReadOnly = false;
    marca.Options.Editing = true;
    Grid->Columns = {marca,
                     coluna("Viagem", "ID_CTE_VIAGEM"),
                     coluna("Cód. Veiculo", "ID_BEM"),
                     coluna("Descrição Veiculo", "DESCRICAO_BEM"),
                     coluna("Conta", "CONTA_CONTABIL"),
                     coluna("Descrição Conta", "DESCRICAO_CONTA"),
                     coluna("Cód. Obj. Custo", "CODIGO_OBJETO_CUSTO"),
                     coluna("Descrição Objeto Custo", "DESCRICAO_OBJ_CUSTO"),
                     coluna("Valor Despesa", "DESPESA_VALOR")};
    ui::FooterSummary soma;
    soma.FieldName = "DESPESA_VALOR";
    soma.Format = " ,0.00;- ,0.00";
    Grid->Footer = {soma};
    cria<ui::Label>(this, "lblTotalSelecionado", this, "Total Selecionado:");
    lblTotal = cria<ui::Label>(this, "lblTotal", this);
    btnMarcarTodosImportar = cria<ui::SpeedButton>(this, "btnMarcarTodosImportar", this);
    btnMarcarTodosImportar->Hint = "Selecionar Todos";
    btnDesmarcarTodosImportar = cria<ui::SpeedButton>(this, "btnDesmarcarTodosImportar", this);
    btnDesmarcarTodosImportar->Hint = "Desmarcar Todos";
    btnInverterTodosImportar = cria<ui::SpeedButton>(this, "btnInverterTodosImportar", this);
    btnInverterTodosImportar->Hint = "Inverter Seleção";

    MainTable = &Q_ViagemDespesa;
    OnShow = [this](ui::Component* s) { FormShow(s); };
    btnLocalizar->OnClick = [this](ui::Component*) { btnLocalizarClick(); };
    edPesquisa->OnExit = [this](ui::Component*) { edPesquisaExit(); };
    btnMarcarTodosImportar->OnClick = [this](ui::Component*) { btnMarcarTodosImportarClick(); };
    btnDesmarcarTodosImportar->OnClick = [this](ui::Component*) { btnDesmarcarTodosImportarClick(); };
    btnInverterTodosImportar->OnClick = [this](ui::Component*) { btnInverterTodosImportarClick(); };
    btnGravar->OnClick = [this](ui::Component*) { btnGravarClick(); };
}

void ListaDespesaViagem::FormShow(ui::Component* Sender) {
    TF_EntryGrid2::FormShow(Sender);
    ComboCampo->Items.clear();
    for (const ui::GridColumn& c : Grid->Columns) ComboCampo->Items.push_back(c.Caption);
    // Index 2 is the third grid column, "Cód. Veiculo", so a change in the order of the columns
    // also changes the field first offered for searching.
    ComboCampo->SetItemIndex(2);
    ComboBox2->SetItemIndex(0);
    lblTotal->SetCaption(data::FormatFloat(",0000000000.00", 0));
}

// Walks the rows and adds DESPESA_VALOR where the mark is 1: 100 marked, 50 unmarked and 30 marked
// give 130. A closed query gives 0. The bookmark brings the user back to the row the walk started
// from.
double ListaDespesaViagem::TotalSelecionado() {
    double total = 0;
    data::DataSet& d = Q_ViagemDespesa;
    if (!d.Active()) return 0;
    const data::Bookmark atual = d.GetBookmark();
    d.DisableControls();
    for (d.First(); !d.Eof(); d.Next())
        if (d.FieldByName("SELECIONADO").AsFloat() == 1) total += d.FieldByName("DESPESA_VALOR").AsFloat();
    if (d.BookmarkValid(atual)) d.GotoBookmark(atual);
    d.EnableControls();
    return total;
}

void ListaDespesaViagem::ds_ViagemDespesaUpdateData() {
    // Marca and btnGravarClick post row by row with the controls off; without this test each of
    // those posts would start a full walk of its own inside their loops.
    if (Q_ViagemDespesa.ControlsDisabled()) return;
    lblTotal->SetCaption(data::FormatFloat(",00000000.00", TotalSelecionado()));
}

// Sets, clears or inverts the marks in one pass. With marks 1, 0, 1, a como of 1 edits only the
// second row, 0 edits the first and third, and -1 leaves 0, 1, 0. Rows that already have the
// wanted mark are skipped, which spares an edit and a post.
void ListaDespesaViagem::Marca(int como) {
    data::DataSet& d = Q_ViagemDespesa;
    d.DisableControls();
    try {
        for (d.First(); !d.Eof(); d.Next()) {
            const bool marcada = d.FieldByName("SELECIONADO").AsFloat() == 1;
            const bool fica = como == -1 ? !marcada : como == 1;
            if (fica == marcada) continue;
            d.Edit();
            d.FieldByName("SELECIONADO").SetAsFloat(fica ? 1 : 0);
            d.Post();
        }
    } catch (...) {
        d.EnableControls();
        throw;
    }
    d.EnableControls();
    d.First();
    lblTotal->SetCaption(data::FormatFloat(",00000000.00", TotalSelecionado()));
}

void ListaDespesaViagem::btnMarcarTodosImportarClick() { Marca(1); }
void ListaDespesaViagem::btnDesmarcarTodosImportarClick() { Marca(0); }
void ListaDespesaViagem::btnInverterTodosImportarClick() { Marca(-1); }

// Brings the typed value to the form in which it is compared. Text is upper-cased to match the
// UPPER around the column; anything else has to parse as a number and is written back in plain
// form, so 0012 becomes 12. When the parse fails, valor stays as it was.
bool ListaDespesaViagem::validaValor(const data::Field& campo, std::string& valor) {
    if (campo.DataType() == data::FieldType::String) {
        valor = data::UpperText(valor);
        return true;
    }
    const auto n = data::TryStrToFloat(valor);
    if (!n) {
        ui::MessageDlg("Valor Inválido!", ui::mtError, {ui::mbOK});
        return false;
    }
    valor = data::FloatToStr(*n);
    return true;
}

// The operator text only selects among literals and is never copied into the statement. With
// "Iniciado" and a bound value of ABC the test amounts to LIKE 'ABC%'; a text outside the list is
// treated as "Contendo".
std::string ListaDespesaViagem::Predicado(const std::string& operador) {
    if (operador == "Contendo") return "LIKE '%' || :PESQUISA || '%'";
    if (operador == "Iniciado") return "LIKE :PESQUISA || '%'";
    if (operador == "Finalizado") return "LIKE '%' || :PESQUISA";
    for (const char* o : {"=", "<", "<=", ">", ">=", "<>"})
        if (operador == o) return std::string(o) + " :PESQUISA";
    return "LIKE '%' || :PESQUISA || '%'";
}

void ListaDespesaViagem::btnLocalizarClick() {
    const std::string escolhida = ComboCampo->Text();
    const ui::GridColumn* col = nullptr;
    for (const ui::GridColumn& c : Grid->Columns)
        if (c.Caption == escolhida) col = &c;
    if (!col) return;
    std::string valor = apara(edPesquisa->Text());
    std::string condicao;
    if (!valor.empty()) {
        data::Field* campo = Q_ViagemDespesa.FindField(col->FieldName);
        if (!campo) return;
        // The check comes before pesquisa_ is set because it also rewrites valor, and BeforeOpen
        // binds pesquisa_ just as it stands.
        if (!validaValor(*campo, valor)) ui::Abort();
        pesquisa_ = valor;
        condicao = "UPPER (" + col->FieldName + ") " + Predicado(ComboBox2->Text());
    }
    ui::CursorScope cursor(ui::crHourGlass);
    AplicaFiltro(condicao);
}

void ListaDespesaViagem::edPesquisaExit() {
    if (!apara(edPesquisa->Text()).empty()) btnLocalizarClick();
}

void ListaDespesaViagem::btnGravarClick() {
    data::DataSet& d = Q_ViagemDespesa;
    db::Session& s = Q_ViagemDespesa.Session();
    // The list closes whether the save went through or not; on a failure it closes in the handler, so
    // that closing never runs while the stack unwinds.
    bool desligou = false;
    auto fecha = [this, &desligou] {
        // Enables only what this method disabled: the first Post below can fail before that point.
        if (desligou) Q_ViagemDespesa.EnableControls();
        Close();
    };
    // Lines and links are written together or not at all: a line left without its link would let the
    // expense be imported a second time.
    const bool propria = !s.inTransaction();
    try {
        if (d.State() == data::DataSetState::Edit) d.Post();
        d.DisableControls();
        desligou = true;
        // The marked rows are copied out first, because the insert loop moves this same cursor
        // with Locate and posts to it.
        std::vector<motor::DespesaViagem> marcadas;
        for (d.First(); !d.Eof(); d.Next()) {
            if (d.FieldByName("SELECIONADO").AsFloat() != 1) continue;
            marcadas.push_back({valorBanco(d.FieldByName("ID_CTE_VIAGEM_DESPESA")),
                                valorBanco(d.FieldByName("CODIGO_OBJETO_CUSTO")),
                                valorBanco(d.FieldByName("CODIGO_CONTA_CONTABIL")), valorBanco(d.FieldByName("DESPESA_VALOR")),
                                valorBanco(d.FieldByName("ID_BEM")), valorBanco(d.FieldByName("QUANTIDADE"))});
        }
        // A transaction that was already open is used as it is; its commit or rollback stays with
        // whoever started it.
        if (propria) s.startTransaction();
        motor::LinhaDataSet item(item_());
        for (const motor::DespesaViagem& despesa : marcadas) {
            const double linha = motor::InsereLinhaDespesaViagem(s, item, despesa);
            // The expense's link waits in the list's cache and is written with the others at the end.
            if (!d.Locate("ID_CTE_VIAGEM_DESPESA", variante(despesa.id_cte_viagem_despesa))) continue;
            d.Edit();
            d.FieldByName("ID_OBJETO_CUSTO_ITEM_ENTRADA").SetAsFloat(linha);
            d.Post();
        }
        // The order matters: ApplyUpdates sends the links inside the transaction, commit makes
        // them final together with the lines, and only then does CommitUpdates settle the cache.
        // If the commit fails, the changes are still pending and the handler can cancel them.
        d.ApplyUpdates();
        if (propria) s.commit();
        d.CommitUpdates();
    } catch (...) {
        // Testing propria alone is not enough: a failure in the Post or the first walk comes
        // before startTransaction, when there is nothing to roll back.
        if (propria && s.inTransaction()) s.rollback();
        d.CancelUpdates();
        fecha();
        throw;
    }
    fecha();
}

// Takes over f and frees it on the normal and the failing path alike, so the caller must not use
// the pointer afterwards. Both parameters have to be set before Open, since the statement filters
// on them.
void MostraDespesasViagem(ListaDespesaViagem* f, data::DataSet& nota, data::Query& linhas, data::Query& despesas) {
    auto fecha = [&] {
        f->Free();
        for (data::Query* q : {&linhas, &despesas}) {
            q->Close();
            q->Open();
        }
    };
    try {
        f->Q_ViagemDespesa.ParamByName("codigo_empresa").SetValue(nota.FieldByName("CODIGO_EMPRESA").Value());
        f->Q_ViagemDespesa.ParamByName("codigo_fornecedor").SetValue(nota.FieldByName("CODIGO_FORNECEDOR").Value());
        f->Q_ViagemDespesa.Open();
        f->ShowModal();
    } catch (...) {
        fecha();
        throw;
    }
    fecha();
}

}  // namespace invoices
