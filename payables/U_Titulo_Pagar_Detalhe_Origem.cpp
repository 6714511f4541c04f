// The title's origin on the detail form: the origin group and what each origin shows, the unlinking
// of the invoices when a title stops being an invoice's, the contract and enrolment look-ups, the
// invoice tab (the invoices a title pays, or an advance's compensation) and the advance titles that
// paid the title.
#include <cmath>

#include "payables/AuxiliaresTitulo.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Vencimentos_Notas_Entrada.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace payables {

namespace {

// Rounds to the nearest whole number and writes plain digits, so 1234.0 becomes "1234". The two
// look-ups below join the result directly into their SQL text, where a decimal part or a separator
// would change the statement.
std::string inteiroTexto(double v) { return std::to_string(static_cast<long long>(std::llround(v))); }

}  // namespace

// Compares the stored code of each choice, not its caption. A result of -1 means the group was
// built without that choice, so a caller has to test for it before using the result as an index,
// as OrigensAposGravar does.
int TF_Titulo_Pagar_Detalhe::IndiceOrigem(const std::string& codigo) const {
    for (int i = 0; i < int(RG_Origem->Items.size()); ++i)
        if (RG_Origem->ItemValue(i) == codigo) return i;
    return -1;
}

// Works from the ORIGEM column of the title rather than from the group's index, so the tab and the
// extra fields follow the data. With the query closed there is no row to read and the controls
// stay as they are.
void TF_Titulo_Pagar_Detalhe::RG_OrigemChange(ui::Component*) {
    data::Query& t = Browse().Q_TituloPagar;
    if (!t.Active()) return;
    const std::string o = t.FieldByName("ORIGEM").AsString();
    const bool nota = o == "M" || o == "T" || o == "A";
    Label32->SetVisible(nota);
    mostraAba(*TabSheet6, nota);
    // The contract number is asked for only when the origin is "T" and CONTRATO_CAMBIO is 0.
    // RG_OrigemExit repeats this condition before it moves the focus there.
    const bool contrato = o == "T" && num(t.FieldByName("CONTRATO_CAMBIO").Value()) == 0;
    for (ui::Control* c : std::initializer_list<ui::Control*>{Label40, DBEdit18, B_Contrato}) c->SetVisible(contrato);
    const bool academico = o == "C";
    // The document label, edit and button are lined up on one row (left 565, 622 and 698) just
    // before they are shown. For other origins they are only hidden, so their position does not
    // matter.
    if (academico) {
        dbdtDocumento->Top = 100;
        dbdtDocumento->Left = 622;
        lblDocumento->Top = 104;
        lblDocumento->Left = 565;
        b_Matricula->Top = 99;
        b_Matricula->Left = 698;
    }
    for (ui::Control* c : std::initializer_list<ui::Control*>{dbdtDocumento, lblDocumento, b_Matricula}) c->SetVisible(academico);
}

// Keeps the index the group has when it receives the focus. RG_OrigemClick puts it back when the
// user declines to drop the invoices.
void TF_Titulo_Pagar_Detalhe::RG_OrigemEnter(ui::Component*) { oldOrigem = RG_Origem->ItemIndex(); }

// Works from the group's index, unlike RG_OrigemChange. It first adjusts the tab, the company
// field, the colours and the collection place, and only then asks about linked invoices, since
// either answer may change what was just set up.
void TF_Titulo_Pagar_Detalhe::RG_OrigemClick(ui::Component*) {
    data::Query& t = Browse().Q_TituloPagar;
    const int i = RG_Origem->ItemIndex();
    if (i == 0) {
        mostraAba(*TabSheet6, true);
        DBEdit20->SetEnabled(false);
        // Has to be written before AjustaLocalCobranca is called further down, because that method
        // does nothing unless the origin is "M".
        if (emEdicao(t)) t.FieldByName("ORIGEM").SetAsString("M");
    } else if (i == 4) {
        mostraAba(*TabSheet6, false);
        DBEdit20->SetEnabled(true);
    } else if (i == 1 || i == 2) {
        mostraAba(*TabSheet6, true);
        DBEdit20->SetEnabled(false);
    } else {
        mostraAba(*TabSheet6, false);
        DBEdit20->SetEnabled(true);
    }
    // While a stored title is edited, the replication setting has the last word on the company
    // field. Choice 0 has just disabled DBEdit20, for example, and this call enables it again
    // unless utiliza_replicacao_dados is 1. On an insert the branch above stands.
    if (t.State() == data::DataSetState::Edit) EmpresaPorReplicacao();
    // Derived from Enabled(), so it must follow all the enabling above.
    for (ui::Control* c : std::initializer_list<ui::Control*>{DBEdit2, DBEdit20}) c->Color_ = c->Enabled() ? ui::clWindow : ui::clBtnFace;
    AjustaLocalCobranca();
    // Choices 0 to 2 may keep their invoices. From 3 upwards the links have to go, but with no
    // invoice loaded there is nothing to ask or delete.
    if (i <= 2 || !Q_NotaEntrada.Active() || Q_NotaEntrada.IsEmpty()) return;
    if (ui::MessageDlg("As notas relacionadas ao título serão excluidas!\rConfirma a exclusão?", ui::mtWarning,
                       {ui::mbYes, ui::mbNo}) == ui::mrYes) {
        const db::Value chave(num(t.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value()));
        db::Session& banco = db::database("Data_Base");
        // Both at once: a title that keeps half of its link would still be counted by the invoice.
        const bool propria = !banco.inTransaction();
        // The transaction is started, committed and rolled back here only when none was open.
        // Inside a caller's transaction both statements join it, and the rethrown exception leaves
        // the decision to the caller.
        if (propria) banco.startTransaction();
        try {
            banco.execute("UPDATE KORVA_FIN.TITULO_PAGAR\n   SET SEQUENCIAL_NOTA_ENTRADA = NULL\n"
                          " WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR",
                          {{"SEQUENCIAL_TITULO_PAGAR", chave}});
            banco.execute("DELETE FROM KORVA_MAT.VENCIMENTOS_NOTA\nWHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR",
                          {{"SEQUENCIAL_TITULO_PAGAR", chave}});
            if (propria) banco.commit();
        } catch (...) {
            if (propria && banco.inTransaction()) banco.rollback();
            throw;
        }
        // The row being edited forgets the link too, or its save would write it back.
        if (emEdicao(t) && !t.FieldByName("SEQUENCIAL_NOTA_ENTRADA").IsNull()) t.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Clear();
        // Both queries still hold rows read before the deletion, so they are run again for the
        // same title.
        ReabreNotasEntrada();
    } else {
        // Back to the item the user left, without this handler running again.
        auto clique = std::move(RG_Origem->OnClick);
        RG_Origem->OnClick = nullptr;
        RG_Origem->SetItemIndex(oldOrigem);
        RG_Origem->OnClick = std::move(clique);
        if (RG_Origem->CanFocus()) SetActiveControl(RG_Origem);
    }
}

// Leads the user from the origin to the contract number, under the same condition that makes that
// field visible.
void TF_Titulo_Pagar_Detalhe::RG_OrigemExit(ui::Component*) {
    data::Query& t = Browse().Q_TituloPagar;
    if (t.FieldByName("ORIGEM").AsString() == "T" && num(t.FieldByName("CONTRATO_CAMBIO").Value()) == 0 && DBEdit18->CanFocus())
        SetActiveControl(DBEdit18);
}

// Lets the user pick a contract of the title's supplier. A null answer from the search leaves the
// title untouched, without even putting it into edit state.
void TF_Titulo_Pagar_Detalhe::B_ContratoClick(ui::Component*) {
    data::Query& t = Browse().Q_TituloPagar;
    if (!shell::forms::F_PesquisaGlobal5) return;
    // The supplier goes into the text as a number: no text of the row reaches the statement.
    const std::string s = inteiroTexto(num(t.FieldByName("CODIGO_FORNECEDOR").Value()));
    // A contract without a supplier of its own also passes the last condition. For supplier 57, an
    // empty codigo_fornecedor becomes 57 and matches, while a contract of supplier 80 is left out.
    // DBEdit18Exit applies the same test to a typed number, so the two conditions must change
    // together.
    const data::Variant r = shell::forms::F_PesquisaGlobal5->Open(
        "SELECT /*PRG #4044*/ C.codigo_empresa \"Empresa\", C.id_contrato \"Contrato\", F.razao_social \"Fornecedor\",\n"
        "       C.data \"Emissão\", C.data_vencimento \"Vencimento\", C.valor \"Valor\"\n"
        "  FROM korva_fin.contrato C, korva_fin.tipo_contrato T, korva_mat.fornecedor F\n"
        " WHERE C.id_tipo_contrato  = T.id_tipo_contrato\n"
        "   AND NVL(C.codigo_fornecedor,T.CODIGO_FORNECEDOR_TIT) = F.codigo_fornecedor\n"
        "   AND T.tipo              IN ('FO','DP','CG')\n"
        "   AND NVL(C.codigo_fornecedor," + s + ") = " + s + "\n order  by id_contrato",
        2, 1, 1, shell::forms::pgWordSearch);
    if (r.IsNull()) return;
    // The row must be in an editing state before the field is assigned. A title being inserted or
    // edited already is, and stays in that state.
    if (!emEdicao(t)) t.Edit();
    t.FieldByName("ID_CONTRATO").SetValue(r);
}

// Checks a typed contract against the contract types and the supplier rule of B_ContratoClick.
// Without a matching row it warns, returns the focus to the field and aborts. An empty contract
// number is accepted.
void TF_Titulo_Pagar_Detalhe::DBEdit18Exit(ui::Component*) {
    data::Query& t = Browse().Q_TituloPagar;
    if (t.FieldByName("ORIGEM").AsString() != "T" || t.FieldByName("ID_CONTRATO").IsNull()) return;
    const db::ResultSet r = db::database("Data_Base")
                                .query(" select /*PRG #4044*/ id_contrato\n"
                                       "   from korva_fin.contrato C, korva_fin.tipo_contrato T\n"
                                       "  where C.id_tipo_contrato  = T.id_tipo_contrato\n"
                                       "    and T.tipo              IN ('FO','DP','CG')\n"
                                       "    and C.id_contrato       = :p_id_contrato\n"
                                       "    and NVL(C.codigo_fornecedor,:p_fornecedor) = :p_fornecedor",
                                       {{"p_id_contrato", num(t.FieldByName("ID_CONTRATO").Value())},
                                        {"p_fornecedor", num(t.FieldByName("CODIGO_FORNECEDOR").Value())}});
    if (!r.empty()) return;
    ui::MessageDlg("Este contrato não pertence a este fornecedor !", ui::mtWarning, {ui::mbOK});
    if (DBEdit18->CanFocus()) SetActiveControl(DBEdit18);
    ui::Abort();
}

// Offers the enrolments whose course belongs to the title's company and stores the chosen one as
// text in DOCUMENTO. The focus goes to that field first, even when no search form exists.
void TF_Titulo_Pagar_Detalhe::b_MatriculaClick(ui::Component*) {
    data::Query& t = Browse().Q_TituloPagar;
    if (dbdtDocumento->CanFocus()) SetActiveControl(dbdtDocumento);
    if (!shell::forms::F_PesquisaGlobal5) return;
    const data::Variant r = shell::forms::F_PesquisaGlobal5->Open(
        " SELECT /*PRG #4044*/ M.Id_Matricula \"Matricula\", M.ano \"Ano\", M.id_pessoa_matriculada \"Código\",\n"
        "        P.Nome \"Aluno\", M.Situacao \"Situação\"\n"
        "   FROM korva_acad.matricula M, korva_acad.pessoa P, korva_acad.serie S, korva_acad.curso C\n"
        "  WHERE m.id_pessoa_matriculada = p.id_pessoa\n"
        "    AND M.Id_Serie = S.Id_Serie\n"
        "    AND S.Id_Curso = C.id_curso\n"
        "    AND C.Codigo_Empresa = " +
            inteiroTexto(num(t.FieldByName("CODIGO_EMPRESA").Value())) + "\n  ORDER BY P.nome,M.ano",
        1, 1, 1, shell::forms::pgWordSearch);
    if (r.IsNull()) return;
    if (!emEdicao(t)) t.Edit();
    t.FieldByName("DOCUMENTO").SetAsString(r.AsString());
}

// The invoice tab of an advance shows its compensation; of any other title, its invoices.
void TF_Titulo_Pagar_Detalhe::AbaNotaEntradaPorOrigem() {
    data::Query& t = Browse().Q_TituloPagar;
    if (t.FieldByName("ORIGEM").AsString() == "A") {
        // Closed before the key is changed and opened afterwards, so the totals are fetched for
        // the current title and not for the one shown earlier.
        Q_Total.Close();
        Q_Total.ParamByName("Chave").SetValue(t.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
        Q_Total.Open();
        p_Total->SetVisible(true);
        gbTipoBaixa->SetVisible(true);
        gbNotaEntrada->Top = 0;
        gbNotaEntrada->Height = 132;
        TabSheet6->SetCaption("Compensação");
    } else {
        p_Total->SetVisible(false);
        gbTipoBaixa->SetVisible(false);
        TabSheet6->SetCaption("Nota Entrada");
    }
}

// Only Q_TipoBaixa gets its key here. Q_NotaEntrada takes its own from Q_NotaEntradaBeforeOpen
// when it is opened.
void TF_Titulo_Pagar_Detalhe::ReabreNotasEntrada() {
    const data::Variant chave = Browse().Q_TituloPagar.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value();
    Q_NotaEntrada.Close();
    Q_NotaEntrada.Open();
    Q_TipoBaixa.Close();
    Q_TipoBaixa.ParamByName("CHAVE").SetValue(chave);
    Q_TipoBaixa.Open();
}

// Binding the key in this event makes every opening of the query use the browse's current title,
// so callers need only close and open it.
void TF_Titulo_Pagar_Detalhe::Q_NotaEntradaBeforeOpen(data::DataSet&) {
    Q_NotaEntrada.ParamByName("SEQUENCIAL_TITULO_PAGAR").SetValue(Browse().Q_TituloPagar.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
}

// Formats have to be set again after each opening if the fields are rebuilt. A column the query
// does not return is skipped by the FindField test. Attachments can be opened only when there is
// an invoice row.
void TF_Titulo_Pagar_Detalhe::Q_NotaEntradaAfterOpen(data::DataSet& ds) {
    for (const char* c : {"VALOR_TOTAL", "VALOR_PAGO", "ADIANTAMENTO"})
        if (data::Field* f = ds.FindField(c)) f->DisplayFormat = ",0.00";
    B_AnexosNotaEntrada->SetEnabled(!ds.IsEmpty());
}

void TF_Titulo_Pagar_Detalhe::Q_TotalAfterOpen(data::DataSet& ds) {
    for (const char* c : {"SALDO", "VALOR_ADIANTAMENTO", "T_RESARCIDO", "T_COMPENSADO"})
        if (data::Field* f = ds.FindField(c)) f->DisplayFormat = "##,###,##0.00";
}

void TF_Titulo_Pagar_Detalhe::Q_TipoBaixaAfterOpen(data::DataSet& ds) {
    if (data::Field* f = ds.FindField("VALOR_PAGO")) f->DisplayFormat = ",0.00";
}

// The second section of the format is for negative amounts, which show a leading minus. The tab
// itself appears only when at least one advance title was found.
void TF_Titulo_Pagar_Detalhe::Q_TitulosAdiantamentoAfterOpen(data::DataSet& ds) {
    for (const char* c : {"VALOR", "VALOR_PAGO", "TOTAL_PAGO"})
        if (data::Field* f = ds.FindField(c)) f->DisplayFormat = ",0.00;-,0.00";
    mostraAba(*tabTitulosAdiantamento, !ds.IsEmpty());
}

// Shows the due dates of the invoice selected in the grid. Without a row, or with a key below 1,
// nothing opens. The key is handed over before ShowModal so that the form has it when it appears.
void TF_Titulo_Pagar_Detalhe::SpeedButton6Click(ui::Component*) {
    if (!Q_NotaEntrada.Active() || Q_NotaEntrada.IsEmpty()) return;
    const double nota = num(Q_NotaEntrada.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    if (nota < 1) return;
    ui::Freed<TF_Titulo_Pagar_Vencimentos_Notas_Entrada> f(ui::createForm<TF_Titulo_Pagar_Vencimentos_Notas_Entrada>(this));
    f->pb_Sequencial_Nota_Entrada = int(nota);
    f->ShowModal();
}

}  // namespace payables
