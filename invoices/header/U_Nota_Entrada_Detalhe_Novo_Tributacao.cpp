// The tax tab's lines: the main taxes per nature of operation (generated from the items, completed by
// hand) and the other taxes typed by hand, with their defaults and checks.
#include <cmath>

#include "invoices/rules/CabecalhoFreteTributos.h"
#include "invoices/rules/DialogosTributacao.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Novo_ItensApoio.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Novo_ItensSql.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/Rounding.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_DetailGrid2.h"

namespace invoices {

using namespace itens;

namespace {

// Columns are looked up with FindField, so one that the query does not bring is skipped instead of
// failing. Amounts show two decimals and rates four.
void formataGrid(data::DataSet& q) {
    for (const char* c : {"BASE_CALCULO", "IMPOSTO_CREDITADO"})
        if (data::Field* f = q.FindField(c)) f->DisplayFormat = "#,###,###,##0.00";
    for (const char* c : {"ALIQUOTA", "ALIQUOTA_ICMS_CORRESP"})
        if (data::Field* f = q.FindField(c)) f->DisplayFormat = "#,###,###,##0.0000";
}

// Gives 0 for an empty combo, for text that does not start with a number, and for a number too
// large for a double, since stod's exceptions are caught here. Text after a leading number is
// ignored: "12 abc" gives 12. Callers cannot tell an empty combo from a typed 0 by this result
// alone.
double numeroDoCombo(const ui::ComboBox& c) {
    try {
        return c.Text().empty() ? 0 : std::stod(c.Text());
    } catch (...) {
        return 0;
    }
}

// A tax-line dialog is a record form on the header's query once its area installs it; until then the
// line is edited in place.
shell::forms::TF_DetailGrid2* dialogo(ui::Form* f) { return dynamic_cast<shell::forms::TF_DetailGrid2*>(f); }

// The code is cut to a whole number before the choice. Any other code returns nullptr, which the
// caller must test before using the text; Q_Grid_TributacaoBeforePost then leaves TRIBUTACAO as it
// was.
const char* tributacaoDoTipo(double tipo) {
    switch (int(tipo)) {
        case 1: return "Tributado";
        case 2: return "Isentas";
        case 3: return "Outras";
        case 4: return "Diferença";
        default: return nullptr;
    }
}

}  // namespace

namespace itens {

// Wires the tax tab's queries, buttons, grids and popup menu to the form's methods. Most handlers
// hold f by reference, so they must not run after the form is gone. The grid query has to be
// opened after this call for its AfterOpen to set the display formats.
void LigaEventosTributacao(TF_Nota_Entrada_Detalhe_Novo& f) {
    data::Query& g = f.Q_Grid_Tributacao;
    MontaResumoTributacao(g, f.UpdateSQL1);
    g.AfterOpen = [](data::DataSet& d) { formataGrid(d); };
    g.AfterInsert = [&f](data::DataSet& d) { f.Q_Grid_TributacaoAfterInsert(d); };
    g.BeforePost = [&f](data::DataSet& d) { f.Q_Grid_TributacaoBeforePost(d); };
    f.grdTributacao->Columns = ColunasResumoTributacao();
    // Decides whether the current line may be deleted. While the items tab is visible, automatic
    // lines (ORIGEM "A") are protected. With that tab hidden, a line of any origin can go, and an
    // empty grid enables adding as well.
    f.DS_Grid_Tributacao.OnDataChange = [&f](data::DataSource&, data::Field*) {
        data::Query& q = f.Q_Grid_Tributacao;
        if (!q.Active()) return;
        if (f.TabSheetItens->TabVisible) {
            // IsEmpty comes first so that ORIGEM is not read without a record. An empty grid
            // leaves the button enabled, and b_exclui_tributacaoClick then answers with its
            // message.
            const bool apaga = q.IsEmpty() || q.FieldByName("ORIGEM").AsString() != "A";
            f.b_exclui_tributacao->SetEnabled(apaga);
            // The menu items are created further down, after this handler is attached, so each one
            // is tested before use.
            if (f.MenuItem3) f.MenuItem3->Enabled = apaga;
        } else if (!q.IsEmpty()) {
            f.b_exclui_tributacao->SetEnabled(true);
            if (f.MenuItem3) f.MenuItem3->Enabled = true;
        } else {
            f.b_adiciona_tributacao->SetEnabled(true);
            f.b_exclui_tributacao->SetEnabled(true);
            if (f.MenuItem1) f.MenuItem1->Enabled = true;
            if (f.MenuItem3) f.MenuItem3->Enabled = true;
        }
    };

    // Q_Outra_TributacaoBeforePost checks the lines with this same tax profile, so a change of
    // profile has to be made in both places.
    dialogos_tributacao::LigaLinhasOutraTributacao(f, sql_itens::OutraTributacao(), dialogos_tributacao::PerfilImpostosNovo());
    f.grdOutraTributacao->Columns = {{"Imposto", "NOME_IMPOSTO"}, {"Base Cálculo", "BASE_CALCULO"},
                                     {"Alíquota", "ALIQUOTA"}, {"Valor", "IMPOSTO_CREDITADO"}};

    f.btnProcessar->OnClick = [&f](ui::Component* s) { f.b_gera_tributacaoClick(s); };
    f.b_adiciona_tributacao->OnClick = [&f](ui::Component* s) { f.b_adiciona_tributacaoClick(s); };
    f.b_exclui_tributacao->OnClick = [&f](ui::Component* s) { f.b_exclui_tributacaoClick(s); };
    f.b_add_tributacao->OnClick = [&f](ui::Component* s) { f.b_add_tributacaoClick(s); };
    f.b_modifica_tributacao->OnClick = [&f](ui::Component* s) { f.b_modifica_tributacaoClick(s); };
    f.b_del_tributacao->OnClick = [&f](ui::Component* s) { f.b_del_tributacaoClick(s); };
    // A double click takes the button's route. b_modifica_tributacaoClick tests the button's state
    // itself, so a line whose button is disabled stays closed here too.
    f.grdOutraTributacao->OnDblClick = [&f](ui::Component* s) { f.b_modifica_tributacaoClick(s); };
    f.PopupMenu5 = ui::make<ui::PopupMenu>(&f, "PopupMenu5");
    f.MenuItem1 = f.PopupMenu5->AddItem(&f, "MenuItem1", "Adiciona", "",
                                        [&f](ui::Component*) { TF_Nota_Entrada_Detalhe_Novo::ClicaBotao(f.b_adiciona_tributacao, false); });
    f.MenuItem3 = f.PopupMenu5->AddItem(&f, "MenuItem3", "Exclui", "",
                                        [&f](ui::Component*) { TF_Nota_Entrada_Detalhe_Novo::ClicaBotao(f.b_exclui_tributacao, false); });
    f.grdTributacao->PopupMenu = f.PopupMenu5;
    // Brings the combo and the nature's name in line with the clicked row. This matters for
    // editing, because Q_Grid_TributacaoBeforePost writes the nature from Edit1 and Label32 into
    // the line.
    f.grdTributacao->OnClick = [&f](ui::Component*) {
        data::Query& q = f.Q_Grid_Tributacao;
        if (!q.Active() || q.IsEmpty() || nulo(q, "CODIGO_NATUREZA_OPERACAO")) return;
        // The comparison is by number, so a different spelling of the same code, such as 5.1 and
        // 5.10, does not trigger another name lookup.
        if (numeroDoCombo(*f.Edit1) == num(q, "CODIGO_NATUREZA_OPERACAO")) return;
        f.Edit1->SetText(q.FieldByName("CODIGO_NATUREZA_OPERACAO").AsString());
        const data::Variant nome = shell::BuscaValorTabela("KORVA_MAT.Natureza_Operacao", "Nome", "CODIGO_NATUREZA_OPERACAO",
                                                           q.FieldByName("CODIGO_NATUREZA_OPERACAO").Value());
        f.Label32->SetCaption(nome.IsNull() ? "" : nome.AsString());
    };
    f.Ganchos.GeraTributacao = [](TF_Nota_Entrada_Detalhe_Novo& h) { h.GeraTributacaoNaAba(); };
}

}  // namespace itens

// Replaces the invoice's automatic tax lines with newly generated ones. The delete has to precede
// the generation, and the grids are read again only when both succeed, because an error leaves
// through the rethrow.
void TF_Nota_Entrada_Detalhe_Novo::b_gera_tributacaoClick(ui::Component*) {
    data::Query& n = Registro();
    db::Session& s = n.Session();
    // In XML import mode the invoice number comes from SequenceNotaEntradaImportacao instead of
    // the open record.
    const db::Value nota = ModoImportacaoXML() ? db::Value(SequenceNotaEntradaImportacao) : valor(n, "SEQUENCIAL_NOTA_ENTRADA");
    // The automatic lines go and come back in one transaction, which the block's COMMIT ends: an
    // invoice is never left without them when the generation fails or the program stops between.
    const bool propria = !s.inTransaction();
    if (propria) s.startTransaction();
    try {
        // A null ORIGEM counts as automatic and is deleted too, while lines typed by hand (ORIGEM
        // "M") are kept.
        s.execute("delete /*PRG# 4488*/ korva_mat.tributacao_entrada where SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
                  "  and nvl(origem,'A') = 'A' ",
                  {{"SEQUENCIAL_NOTA_ENTRADA", nota}});
        s.execute("BEGIN\n korva_mat.pkg_tributacao_entrada.gera_tributacao_item(:sequencial_nota);\n  COMMIT; \nEND;",
                  {{"sequencial_nota", nota}});
    } catch (...) {
        // Rolls back only a transaction started here and still open. One that the caller had
        // already opened is left for the caller to handle, and the error goes up in both cases.
        if (propria && s.inTransaction()) s.rollback();
        throw;
    }
    AtualizaGradesTributacao();
}

// After a generation: both grids read again, and the combo on the first line's nature, checked by
// its exit as if the clerk had left it.
void TF_Nota_Entrada_Detalhe_Novo::AtualizaGradesTributacao() {
    ReabreDaNota(Q_Grid_Tributacao);
    ReabreDaNota(Q_Outra_Tributacao);
    // An empty combo and the text "0" both mean that no nature is chosen, and the button is
    // disabled.
    btnProcessar->SetEnabled(!Edit1->Text().empty() && Edit1->Text() != "0");
    if (!Q_Grid_Tributacao.IsEmpty()) {
        Q_Grid_Tributacao.First();
        Edit1->SetText(Q_Grid_Tributacao.FieldByName("CODIGO_NATUREZA_OPERACAO").AsString());
    }
    // Once: a second run of the same exit changes nothing but its refusal's box, which would come twice.
    if (!Edit1->Text().empty()) Edit1Exit(Edit1);
}

// Showing the tax tab: an invoice without lines gets them generated, and the combo lists the natures.
void TF_Nota_Entrada_Detalhe_Novo::GeraTributacaoNaAba() {
    data::Query& n = Registro();
    db::Session& s = n.Session();
    const db::Value nota = valor(n, "SEQUENCIAL_NOTA_ENTRADA");
    // A single line of any origin is enough to skip the generation, so showing the tab again does
    // not repeat it. There is nothing to delete first, as this branch runs only when the invoice
    // has no lines.
    if (s.scalar("SELECT 1 FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S", {{"S", nota}}).isNull()) {
        s.execute("BEGIN\n korva_mat.pkg_tributacao_entrada.gera_tributacao_item(:sequencial_nota);\n  COMMIT; \nEND;",
                  {{"sequencial_nota", nota}});
        AtualizaGradesTributacao();
    }
    ReabreDaNota(Q_Grid_Tributacao);
    const auto naturezas = s.query("SELECT DISTINCT CODIGO_NATUREZA_OPERACAO FROM KORVA_MAT.TRIBUTACAO_ENTRADA"
                                   " WHERE SEQUENCIAL_NOTA_ENTRADA = :S AND CODIGO_NATUREZA_OPERACAO IS NOT NULL"
                                   " ORDER BY CODIGO_NATUREZA_OPERACAO",
                                   {{"S", nota}});
    Edit1->Items.clear();
    // The format drops trailing zeros and an unneeded decimal part, so 5102.00 is listed as 5102,
    // a text that numeroDoCombo can read back.
    for (const auto& l : naturezas.rows) Edit1->Items.push_back(data::FormatFloat("0.##", l[0].asDouble()));
    if (Edit1->Items.empty()) {
        Label32->SetCaption("");
    } else {
        // The query sorts the natures, so the first entry is the lowest code.
        Edit1->SetText(Edit1->Items.front());
    }
}

// Saves the invoice before opening a new main-tax line, and stops before that save when
// PodeAdicionarLinha refuses.
void TF_Nota_Entrada_Detalhe_Novo::b_adiciona_tributacaoClick(ui::Component*) {
    if (!dialogos_tributacao::PodeAdicionarLinha(b_adiciona_tributacao, Edit1, Edit1->Text())) return;
    data::Query& n = Registro();
    if (!emEdicao(n)) n.Edit();
    Grava();
    // The save may take the record out of edit mode, so the state is tested again and the header
    // is back in edit when the line is inserted.
    if (!emEdicao(n)) n.Edit();
    // Without a dialog the line is inserted directly in the grid's query. The AfterInsert and
    // BeforePost handlers attached to that query still apply.
    if (auto* d = dialogo(F_Nota_Entrada_Detalhe_Tributacao_Novo)) {
        if (ui::Control* r = dynamic_cast<ui::Control*>(d->FindComponent("rtipoimposto"))) r->SetEnabled(true);
        d->NovoRegistro(Q_Grid_Tributacao);
    } else {
        Q_Grid_Tributacao.Insert();
    }
    PageControl1Change(PageControl1);
}

void TF_Nota_Entrada_Detalhe_Novo::b_exclui_tributacaoClick(ui::Component*) {
    // The button's state, set by the grid's OnDataChange, carries the rule on which lines may be
    // deleted. Testing it here keeps that rule for calls that do not come from a click.
    if (!b_exclui_tributacao->Enabled()) return;
    if (!Q_Grid_Tributacao.Active() || Q_Grid_Tributacao.IsEmpty()) {
        ui::MessageBox("Não existe Tributação gerada para ser removida!", ".:: Advertência ::.", ui::MB_ICONWARNING);
        return;
    }
    if (auto* d = dialogo(F_Nota_Entrada_Detalhe_Tributacao_Novo))
        d->ExcluiRegistro(Q_Grid_Tributacao);
    else
        TF_DetailGrid2::ExcluiRegistro(Q_Grid_Tributacao);
    ReabreDaNota(Q_Grid_Tributacao);
    PageControl1Change(PageControl1);
}

// Checks a typed line, then fills the fields that do not come from the clerk's input. An existing
// line whose ORIGEM is not "M" skips the checks but still has its nature and description
// rewritten.
void TF_Nota_Entrada_Detalhe_Novo::Q_Grid_TributacaoBeforePost(data::DataSet& q) {
    // A freight invoice takes no typed main-tax line; a typed line is exempt or other only.
    if (q.State() == data::DataSetState::Insert || q.FieldByName("ORIGEM").AsString() == "M") {
        if (num(Registro(), "EH_FRETE") != 0) {
            ui::MessageDlg("Tipo imposto inválido !", ui::mtError, {ui::mbOK});
            ui::Abort();
        }
        const double tipo = num(q, "CODIGO_TIPO_TRIBUTACAO");
        // Types 2 (Isentas) and 3 (Outras) pass. Type 1 (Tributado), type 4 (Diferença) and any
        // other code are refused, and the Abort stops the post before the fields below are
        // changed.
        if (tipo != 2 && tipo != 3) {
            ui::MessageDlg("Tipo imposto inválido !", ui::mtError, {ui::mbOK});
            ui::Abort();
        }
    }
    // The nature comes from the combo, not from the line, so the combo must already show the
    // line's nature when an existing line is posted.
    q.FieldByName("CODIGO_NATUREZA_OPERACAO").SetAsFloat(numeroDoCombo(*Edit1));
    q.FieldByName("DESCRICAO_NATUREZA_OPERACAO").SetAsString(Label32->Caption());
    if (const char* t = tributacaoDoTipo(num(q, "CODIGO_TIPO_TRIBUTACAO"))) q.FieldByName("TRIBUTACAO").SetAsString(t);
    // The default note is set only on a new line whose OBSERVACOES is null, so text already there
    // is kept.
    if (q.State() == data::DataSetState::Insert && nulo(q, "OBSERVACOES"))
        q.FieldByName("OBSERVACOES").SetValue(Observacao_Imposto(numeroDoCombo(*Edit1), num(q, "CODIGO_TIPO_IMPOSTO"),
                                                                 num(q, "CODIGO_TIPO_TRIBUTACAO"),
                                                                 num(Registro(), "CODIGO_EMPRESA")));
}

// Follows the save sequence of b_adiciona_tributacaoClick, with the header put back in edit before
// the new line is opened.
void TF_Nota_Entrada_Detalhe_Novo::b_add_tributacaoClick(ui::Component*) {
    if (!b_add_tributacao->Enabled()) return;
    data::Query& n = Registro();
    if (!emEdicao(n)) n.Edit();
    Grava();
    if (!emEdicao(n)) n.Edit();
    if (auto* d = dialogo(F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo))
        d->NovoRegistro(Q_Outra_Tributacao);
    else
        Q_Outra_Tributacao.Insert();
}

void TF_Nota_Entrada_Detalhe_Novo::b_modifica_tributacaoClick(ui::Component*) {
    if (!b_modifica_tributacao->Enabled() || !Q_Outra_Tributacao.Active() || Q_Outra_Tributacao.IsEmpty()) return;
    // Changing a line by hand leaves XML import mode. From here on b_gera_tributacaoClick takes
    // the invoice number from the open record.
    ModoImportacaoXML() = false;
    if (auto* d = dialogo(F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo))
        d->AlteraRegistro(Q_Outra_Tributacao);
    else
        Q_Outra_Tributacao.Edit();
}

void TF_Nota_Entrada_Detalhe_Novo::b_del_tributacaoClick(ui::Component*) {
    if (!b_del_tributacao->Enabled() || !Q_Outra_Tributacao.Active() || Q_Outra_Tributacao.IsEmpty()) return;
    if (auto* d = dialogo(F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo))
        d->ExcluiRegistro(Q_Outra_Tributacao);
    else
        TF_DetailGrid2::ExcluiRegistro(Q_Outra_Tributacao);
}

void TF_Nota_Entrada_Detalhe_Novo::Q_Outra_TributacaoAfterInsert(data::DataSet& q) {
    // Whether the combo has text is passed separately from its number, because numeroDoCombo
    // returns 0 both for an empty combo and for a typed 0.
    dialogos_tributacao::NovaLinhaOutraTributacao(q, Registro(), !Edit1->Text().empty(), numeroDoCombo(*Edit1));
}

void TF_Nota_Entrada_Detalhe_Novo::Q_Outra_TributacaoBeforePost(data::DataSet& q) {
    data::Query& n = Registro();
    // 1. to 5.
    const data::Variant pais = shell::BuscaValorTabela(
        "KORVA_FIS.EMPRESA E JOIN KORVA_FIS.PAIS P ON P.ID_PAIS = E.ID_PAIS", "P.CODIGO_PAIS", "E.CODIGO_EMPRESA",
        n.FieldByName("CODIGO_EMPRESA").Value());
    // The checks receive the country code of the invoice's company, or 0 when the lookup finds
    // none.
    dialogos_tributacao::ChecaLinhaOutraTributacao(q, n, F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo, pais.IsNull() ? 0 : pais.AsFloat(),
                                                   dialogos_tributacao::PerfilImpostosNovo());
}

void TF_Nota_Entrada_Detalhe_Novo::Q_Outra_TributacaoAfterPost(data::DataSet&) {
    const data::Variant desde = shell::LerConfiguracao("DATA_SISTEMA_CUSTO_NE");
    const data::Field& entrada = Registro().FieldByName("DATA_ENTRADA");
    // The entry date is locked only when the configured date is later than it. With the setting on
    // the 10th, an entry on the 5th is locked and one on the 10th stays editable; if either date
    // is null, the field stays enabled.
    edtDataEntrada->SetEnabled(desde.IsNull() || entrada.IsNull() || !(desde.AsDateTime().serial > entrada.AsDateTime().serial));
    // The block's COMMIT ends any transaction open on the invoice's session, so work done in it
    // before this point can no longer be rolled back.
    Registro().Session().execute("BEGIN\n korva_mat.pkg_tributacao_entrada.gera_tributacao_item(:sequencial_nota);\n  COMMIT; \nEND;",
                                 {{"sequencial_nota", valor(Registro(), "SEQUENCIAL_NOTA_ENTRADA")}});
}

// Sets the buttons for the line the cursor has reached. An automatic line can be neither changed
// nor deleted. Any other line can be changed, but its deletion is also blocked while the invoice's
// SITUACAO is "C" or "F". The click handlers test these states, so the rules hold for the double
// click as well.
void TF_Nota_Entrada_Detalhe_Novo::Q_Outra_TributacaoAfterScroll(data::DataSet& q) {
    const bool automatica = q.FindField("ORIGEM") && q.FieldByName("ORIGEM").AsString() == "A";
    const std::string situacao = Registro().FieldByName("SITUACAO").AsString();
    b_modifica_tributacao->SetEnabled(!automatica);
    b_del_tributacao->SetEnabled(!automatica && situacao != "C" && situacao != "F");
}

}  // namespace invoices
