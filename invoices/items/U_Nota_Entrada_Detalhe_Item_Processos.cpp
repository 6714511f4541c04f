/*
 * Lists the suspended retention amounts of one invoice item and lets the user add, change and
 * delete them. Showing the form opens the list for the item, type and company given to the
 * constructor. A new row gets its key and links on insertion, its process from the shared search
 * form and its amount from the grid. Posting checks the amount, then the after-post handler sends
 * the cached change to the database in a transaction; a deletion takes the same last step. The
 * list and the search share one company filter, so a process that can be chosen is also one that
 * is shown and summed.
 */
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Processos.h"

#include "invoices/rules/CriaControle.h"
#include "invoices/rules/ValoresCampo.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/C_Global_Form.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace invoices {

// Say company 5 is a branch of company 1 with coligada = 0: the first half gives 1, and the NOT
// EXISTS keeps 5 itself out. A company with no such row gives itself through the second half. A
// row linking a company to itself does not make it a branch, and UNION then merges the two equal
// results.
const char* const kEmpresasDoProcesso =
    "(SELECT f.codigo_empresa FROM KORVA_FIS.filial f\n"
    "   WHERE f.codigo_empresa_filial = :codigo_empresa AND f.coligada = 0\n"
    "  UNION\n"
    "  SELECT e.codigo_empresa FROM KORVA_FIS.empresa e\n"
    "   WHERE e.codigo_empresa = :codigo_empresa\n"
    "     AND NOT EXISTS (SELECT 1 FROM KORVA_FIS.filial x\n"
    "                      WHERE x.codigo_empresa_filial = e.codigo_empresa\n"
    "                        AND x.codigo_empresa <> x.codigo_empresa_filial\n"
    "                        AND x.coligada = 0))";

namespace {

using apoio::editando;

// Reads what the grid displays for one suspension just chosen. It needs no company filter, as the
// id comes from a search that already applied it. DECODE leaves the type description null for a
// code other than 1 or 2.
const char* const kSuspensao =
    "SELECT /*PRG #1757*/ p.numero_processo,\n"
    "       DECODE(p.codigo_tipo_processo, 1, 'Administrativo', 2, 'Judicial') descricao_tipo_processo,\n"
    "       s.codigo_suspensao, i.descricao descricao_indicativo_suspensao, s.data_decisao\n"
    "  FROM KORVA_FIS.reinf_processo p, KORVA_FIS.reinf_processo_suspensao s, KORVA_FIS.v_reinf_indicativo_suspensao i\n"
    " WHERE p.id_reinf_processo = s.id_reinf_processo\n"
    "   AND s.codigo_indicativo_suspensao = i.codigo\n"
    "   AND s.id_reinf_processo_suspensao = :id_reinf_processo_suspensao";

}  // namespace

// Builds the controls and wires the handlers but opens nothing; the rows are read when the form is
// shown. The three values kept here are the filter of the list and also fill the links of each new
// row.
TF_Nota_Entrada_Detalhe_Item_Processos::TF_Nota_Entrada_Detalhe_Item_Processos(ui::Component* AOwner,
                                                                               double pSequencialItemEntrada,
                                                                               const std::string& pTipo,
                                                                               double pCodigoEmpresa)
    : TF_Single_Form5(AOwner, "TF_Nota_Entrada_Detalhe_Item_Processos"),
      FSequencialItemEntrada(pSequencialItemEntrada),
      FCodigoEmpresa(pCodigoEmpresa),
      FTipo(pTipo) {
    SetName("F_Nota_Entrada_Detalhe_Item_Processos");
    SetCaption("Valores não retidos por Processos Administrativos/Judiciais");
    btnAdiciona = shell::forms::BotaoBarra(this, ToolBar1, "btnAdiciona", "Adiciona", "Adiciona um novo registro");
    btnExclui = shell::forms::BotaoBarra(this, ToolBar1, "btnExclui", "Exclui", "Exclui o registro corrente");
    btnAdiciona->OnClick = [this](ui::Component*) { btnAdicionaClick(); };
    btnExclui->OnClick = [this](ui::Component*) { btnExcluiClick(); };
    B_Sair->OnClick = [this](ui::Component*) { btnSairClick(); };

    // The inner joins keep a row only while its suspension, process and indicator exist and the
    // process belongs to a listed company. The (+) on the type view keeps a process whose type has
    // no description there.
    qryItemProcesso.SQL().SetText(
        std::string("SELECT /*PRG #1757*/ r.numero_processo, r.codigo_tipo_processo, t.descricao descricao_tipo_processo,\n"
                    "       a.codigo_suspensao, a.codigo_indicativo_suspensao, s.descricao descricao_indicativo_suspensao,\n"
                    "       a.data_decisao, p.valor, p.id_item_entrada_processo, p.Id_Reinf_Processo_Suspensao, p.tipo,\n"
                    "       p.sequencial_item_entrada\n"
                    "  FROM KORVA_MAT.item_entrada_processo p, KORVA_FIS.reinf_processo_suspensao a,\n"
                    "       KORVA_FIS.reinf_processo r, KORVA_FIS.v_reinf_indicativo_suspensao s,\n"
                    "       KORVA_FIS.v_reinf_tipo_processo t\n"
                    " WHERE p.sequencial_item_entrada = :sequencial_item_entrada\n"
                    "   AND p.tipo = :tipo\n"
                    "   AND p.id_reinf_processo_suspensao = a.id_reinf_processo_suspensao\n"
                    "   AND r.id_reinf_processo = a.id_reinf_processo\n"
                    "   AND a.codigo_indicativo_suspensao = s.codigo\n"
                    "   AND r.codigo_tipo_processo = t.codigo (+)\n"
                    "   AND r.codigo_empresa IN ") +
        kEmpresasDoProcesso);
    // A post or delete first stays in the cache; gravaAlteracao then sends it through the
    // statements below. They are needed because the list joins five sources while only
    // item_entrada_processo is to be written.
    qryItemProcesso.CachedUpdates = true;
    // The row is found by the key it had when read, the OLD_ value, and the key itself is not
    // among the columns set.
    updItemProcesso.ModifySQL.SetText(
        "update korva_mat.item_entrada_processo\n"
        "   set VALOR = :VALOR, ID_REINF_PROCESSO_SUSPENSAO = :ID_REINF_PROCESSO_SUSPENSAO, TIPO = :TIPO,\n"
        "       SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA\n"
        " where ID_ITEM_ENTRADA_PROCESSO = :OLD_ID_ITEM_ENTRADA_PROCESSO");
    updItemProcesso.InsertSQL.SetText(
        "insert into korva_mat.item_entrada_processo\n"
        "  (VALOR, ID_ITEM_ENTRADA_PROCESSO, ID_REINF_PROCESSO_SUSPENSAO, TIPO, SEQUENCIAL_ITEM_ENTRADA)\n"
        "values (:VALOR, :ID_ITEM_ENTRADA_PROCESSO, :ID_REINF_PROCESSO_SUSPENSAO, :TIPO, :SEQUENCIAL_ITEM_ENTRADA)");
    updItemProcesso.DeleteSQL.SetText(
        "delete from korva_mat.item_entrada_processo where ID_ITEM_ENTRADA_PROCESSO = :OLD_ID_ITEM_ENTRADA_PROCESSO");
    qryItemProcesso.UpdateObject = &updItemProcesso;
    // The mask is set after opening, when the field is there to be found. It groups twenty digits
    // as 7, 2, 4, 1, 2 and 4, so 12345678920208260100 shows as 1234567.89.2020.8.26.0100; the 0 in
    // its second part keeps the dots out of the stored value.
    qryItemProcesso.AfterOpen = [](data::DataSet& d) {
        if (data::Field* f = d.FindField("numero_processo")) f->EditMask = "9999999\\.99\\.9999\\.9\\.99\\.9999;0;_";
    };
    // These handlers form the write path: insertion fills the key and links, the check before the
    // post can stop it, and the write follows a completed post or delete.
    qryItemProcesso.AfterInsert = [this](data::DataSet& d) { qryItemProcessoAfterInsert(d); };
    qryItemProcesso.BeforePost = [this](data::DataSet& d) { qryItemProcessoBeforePost(d); };
    qryItemProcesso.AfterPost = [this](data::DataSet&) { gravaAlteracao(); };
    qryItemProcesso.AfterDelete = [this](data::DataSet&) { gravaAlteracao(); };
    dsItemProcesso.SetDataSet(&qryItemProcesso);

    grdProcessosItemEntrada = cria<ui::DBGrid>(this, "grdProcessosItemEntrada", this);
    grdProcessosItemEntrada->SetDataSource(&dsItemProcesso);
    ui::GridColumn processo{"Processo", "numero_processo"};
    // The number cannot be typed; it comes from the search behind the column's button, which also
    // sets the suspension id that is really stored.
    processo.ReadOnly = true;
    processo.EditButton = true;
    processo.OnButtonClick = [this](ui::DBGrid&, const ui::GridColumn&) { PesquisaProcesso(); };
    ui::GridColumn valor{"Valor Retido", "valor"};
    valor.Properties.Kind = ui::CellEditorKind::Number;
    valor.Properties.DisplayFormat = "R$ ,0.00";
    grdProcessosItemEntrada->Columns = {processo,
                                        {"Tipo", "descricao_tipo_processo"},
                                        {"Código Indicativo", "codigo_suspensao"},
                                        {"Indicativo de Suspensão", "descricao_indicativo_suspensao"},
                                        {"Data Decisão", "data_decisao"},
                                        valor};
    // Columns 1 to 4 are descriptions copied from the process. Column 0 keeps its button and
    // column 5, the amount, stays editable, so a change in the column order must be matched in
    // these bounds.
    for (std::size_t i = 1; i <= 4; ++i) {
        grdProcessosItemEntrada->Columns[i].ReadOnly = true;
        grdProcessosItemEntrada->Columns[i].Options.Editing = false;
    }
    grdProcessosItemEntrada->Footer = {{"valor", ui::SummaryKind::Sum, "R$ ,0.00"}};

    // The handler already set is copied before OnShow is replaced, and runs first, so the base
    // form's own work on showing is kept.
    auto base = OnShow;
    OnShow = [this, base](ui::Component* s) {
        if (base) base(s);
        FormShow(s);
    };
}

// Closing first makes each showing read the rows again with the current parameters, which must all
// be set before Open.
void TF_Nota_Entrada_Detalhe_Item_Processos::FormShow(ui::Component*) {
    qryItemProcesso.Close();
    qryItemProcesso.ParamByName("sequencial_item_entrada").SetAsFloat(FSequencialItemEntrada);
    qryItemProcesso.ParamByName("tipo").SetAsString(FTipo);
    qryItemProcesso.ParamByName("codigo_empresa").SetAsFloat(FCodigoEmpresa);
    qryItemProcesso.Open();
}

// Walks the rows of the open list, so it counts what the company filter lets through. Amounts of
// 100, null and 50.25 give 150.25; a list not yet opened gives 0.
double TF_Nota_Entrada_Detalhe_Item_Processos::valorTotalDosProcessos() {
    if (!qryItemProcesso.Active()) return 0;
    double total = 0;
    // The loop moves the cursor that the grid shares, so the place is marked here and restored
    // afterwards if the mark still holds.
    const data::Bookmark marca = qryItemProcesso.GetBookmark();
    for (qryItemProcesso.First(); !qryItemProcesso.Eof(); qryItemProcesso.Next()) {
        const data::Field& v = qryItemProcesso.FieldByName("valor");
        if (!v.IsNull()) total += v.AsFloat();
    }
    if (qryItemProcesso.BookmarkValid(marca)) qryItemProcesso.GotoBookmark(marca);
    return total;
}

// The key is drawn from the sequence now because the insert statement needs it. Item and type are
// the values the list filters on; without them the row would be missing at the next opening.
void TF_Nota_Entrada_Detalhe_Item_Processos::qryItemProcessoAfterInsert(data::DataSet& d) {
    d.FieldByName("ID_ITEM_ENTRADA_PROCESSO").SetAsFloat(shell::ProximoSequencial("KORVA_MAT.SQ_ITEM_ENTRADA_PROCESSO"));
    d.FieldByName("sequencial_item_entrada").SetAsFloat(FSequencialItemEntrada);
    d.FieldByName("tipo").SetAsString(FTipo);
}

// A null amount counts as 0, so a row with a process number needs an amount above zero: null, 0
// and -5 are refused, 0.01 passes. Abort ends the post by an exception, so the write after it is
// not reached.
void TF_Nota_Entrada_Detalhe_Item_Processos::qryItemProcessoBeforePost(data::DataSet& d) {
    const data::Field& v = d.FieldByName("valor");
    const double valor = v.IsNull() ? 0 : v.AsFloat();
    const data::Field& numero = d.FieldByName("numero_processo");
    if (valor <= 0 && !numero.IsNull() && !numero.AsString().empty()) {
        ui::MessageDlg("O valor retido não foi informado", ui::mtError, {ui::mbOK});
        ui::Abort();
    }
}

// The row's change is written now, by itself.
void TF_Nota_Entrada_Detalhe_Item_Processos::gravaAlteracao() {
    db::Session& s = qryItemProcesso.Session();
    // A transaction is opened, committed or rolled back here only if none was running. Inside a
    // caller's transaction the change is just applied, and its fate is left to that caller.
    const bool propria = !s.inTransaction();
    if (propria) s.startTransaction();
    try {
        qryItemProcesso.ApplyUpdates();
        if (propria) s.commit();
    } catch (...) {
        // The rollback is limited to the transaction started here; the error is then passed on, so
        // the cache is not marked as written.
        if (propria && s.inTransaction()) s.rollback();
        throw;
    }
    // Clears the pending changes from the cache, and must come after the apply and commit: done
    // earlier, a failed write would lose them.
    qryItemProcesso.CommitUpdates();
}

// Only the processes of the dialog's companies are offered: those its list shows and its sum counts.
bool TF_Nota_Entrada_Detalhe_Item_Processos::PesquisaProcesso() {
    auto* p = shell::forms::F_PesquisaGlobal5;
    // Stays null when the search form does not exist or nothing is picked, and both cases then
    // count as a cancelled search.
    data::Variant escolhido;
    if (p) {
        // The search form is shared, so its handler is kept here and put back on both the normal
        // and the failing way out. Otherwise later searches by other callers would run with this
        // dialog's company.
        auto antes = p->Query.BeforeOpen;
        const double empresa = FCodigoEmpresa;
        // The SQL is handed over inside Open, so its company parameter can only be filled just
        // before the query runs, which is what this handler does.
        p->Query.BeforeOpen = [p, empresa](data::DataSet&) {
            if (data::Param* par = p->Query.GetParams().FindParam("codigo_empresa")) par->SetAsFloat(empresa);
        };
        try {
            escolhido = p->Open(std::string("SELECT /*PRG #1757*/ s.id_reinf_processo_suspensao \"ID\", p.numero_processo "
                                            "\"Numero Processo\", i.descricao \"Indicativo Suspensão\",\n"
                                            "       DECODE(p.codigo_tipo_processo, 1, 'Administrativo', 2, 'Judicial') "
                                            "\"Tipo Processo\",\n"
                                            "       p.inicio_validade \"Inicio Validade\", p.fim_validade \"Fim Validade\"\n"
                                            "  FROM KORVA_FIS.reinf_processo p, KORVA_FIS.reinf_processo_suspensao s,\n"
                                            "       KORVA_FIS.v_reinf_indicativo_suspensao i\n"
                                            " WHERE p.id_reinf_processo = s.id_reinf_processo\n"
                                            "   AND s.codigo_indicativo_suspensao = i.codigo\n"
                                            "   AND p.codigo_empresa IN ") +
                                    kEmpresasDoProcesso,
                                1, 2, 1, shell::forms::pgWordSearch);
        } catch (...) {
            p->Query.BeforeOpen = antes;
            throw;
        }
        p->Query.BeforeOpen = antes;
    }
    // Cancelling drops the whole pending edit, not just the process: a row just appended by
    // btnAdicionaClick disappears, and an amount typed but not posted is undone.
    if (escolhido.IsNull()) {
        if (editando(qryItemProcesso)) qryItemProcesso.Cancel();
        return false;
    }
    // The button can be pressed on a row that is only being viewed, and fields can be set only in
    // an edit or insert state.
    if (!editando(qryItemProcesso)) qryItemProcesso.Edit();
    // Of the values set here, this id is the one the insert and update statements store.
    qryItemProcesso.FieldByName("id_reinf_processo_suspensao").SetValue(escolhido);
    data::Query q("Q_Suspensao");
    q.SQL().SetText(kSuspensao);
    q.ParamByName("id_reinf_processo_suspensao").SetValue(escolhido);
    q.Open();
    // The copied fields are for display, so the grid shows the process without reopening the list;
    // numero_processo also makes the check on the amount apply at the post.
    if (!q.IsEmpty())
        for (const char* c : {"numero_processo", "descricao_tipo_processo", "codigo_suspensao", "descricao_indicativo_suspensao",
                              "data_decisao"})
            qryItemProcesso.FieldByName(c).SetValue(q.FieldByName(c).Value());
    return true;
}

void TF_Nota_Entrada_Detalhe_Item_Processos::btnAdicionaClick() {
    // A pending row is posted first; if the check refuses it, the exception leaves before anything
    // is appended.
    if (editando(qryItemProcesso)) qryItemProcesso.Post();
    qryItemProcesso.Append();
    // The result can be ignored, because a cancelled search has already removed the appended row.
    PesquisaProcesso();
}

void TF_Nota_Entrada_Detalhe_Item_Processos::btnExcluiClick() {
    if (!qryItemProcesso.Active() || qryItemProcesso.IsEmpty()) return;
    // The after-delete handler writes this at once, with no question asked here and no later save
    // to wait for.
    qryItemProcesso.Delete();
    if (grdProcessosItemEntrada->CanFocus()) grdProcessosItemEntrada->SetFocus();
}

void TF_Nota_Entrada_Detalhe_Item_Processos::btnSairClick() {
    // An unfinished change is posted, and so written, before leaving. If the amount is refused,
    // the exception skips the closing call and the form stays open.
    if (editando(qryItemProcesso) && qryItemProcesso.Modified()) qryItemProcesso.Post();
    B_SairClick(this);
}

}  // namespace invoices
