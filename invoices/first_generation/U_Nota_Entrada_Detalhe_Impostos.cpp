// The first-generation header's tax page and its tab change: the entry-tax summary generated from the
// items (on first display and by "Processar"), the manual summary rows, the other taxes with their
// posting rules, the operation code of the page with its regional checks, and the grids' shortcuts.
#include <cmath>
#include <stdexcept>

#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/rules/CabecalhoFreteTributos.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/rules/DialogosTributacao.h"
#include "invoices/rules/ValoresCampo.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Novo_ItensSql.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_ItensApoio.h"
#include "platform/data/FormatFloat.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdControls.h"
#include "shell/U_KORVA.h"

namespace invoices {

using namespace primeira_geracao_itens;

namespace {

// Runs a button's handler directly. With soHabilitado a disabled button is skipped; without it the
// handler runs anyway and has to test Enabled itself. A null button or one without a handler is
// ignored.
void clica(ui::Control* botao, bool soHabilitado) {
    if (!botao || (soHabilitado && !botao->Enabled())) return;
    if (botao->OnClick) botao->OnClick(botao);
}

// Sets the display formats of a tax query, skipping fields it does not have. The amounts are
// formatted only when recarga is true, the rates on each call: a base of 1234.5 shows two
// decimals, a rate of 18 shows four.
void formataGrid(data::DataSet& q, bool recarga) {
    for (const char* c : {"BASE_CALCULO", "IMPOSTO_CREDITADO"})
        if (data::Field* f = q.FindField(c); f && recarga) f->DisplayFormat = "#,###,###,##0.00";
    for (const char* c : {"ALIQUOTA", "ALIQUOTA_ICMS_CORRESP"})
        if (data::Field* f = q.FindField(c)) f->DisplayFormat = "#,###,###,##0.0000";
}

// Turns a typed code into a number, and anything that is not wholly a number into 0: "5102" gives
// 5102, while "5102x" and "5102 " give 0, because characters are left over after the digits.
double numeroDe(const std::string& t) {
    try {
        size_t usados = 0;
        const double v = std::stod(t, &usados);
        return usados == t.size() ? v : 0;
    } catch (const std::exception&) {
        // std::stod throws on text without a number, the empty text included, and on a value out
        // of range. Both count as 0.
        return 0;
    }
}

// Trims spaces and tabs at both ends: in "  12 " the first kept position is 2 and the last is 3,
// so two characters are returned.
std::string apara(const std::string& t) {
    const auto a = t.find_first_not_of(" \t");
    // Text made only of blanks has no first position, and substr would throw on it.
    if (a == std::string::npos) return "";
    return t.substr(a, t.find_last_not_of(" \t") - a + 1);
}

}  // namespace

// Builds the tax page and ties its events. The handlers keep a reference to the form, so the form
// must outlive its controls and queries. The page control, Edit1 and the two group boxes must
// exist before the call.
void LigaEventosImpostos(TF_Nota_Entrada_Detalhe& f) {
    f.PageControl1->OnChange = [&f](ui::Component* s) { f.PageControl1Change(s); };
    // The hook lets other units run the operation code's check without knowing the handler; it
    // receives the form as an argument and captures nothing.
    f.Ganchos.Edit1Exit = [](TF_Nota_Entrada_Detalhe& h) { h.Edit1Exit(h.Edit1); };
    f.Edit1->OnKeyDown = [&f](ui::Component*, int& k, unsigned) {
        // 114 is the key code of F3, the same search key as on the freight fields.
        if (k == 114 && f.SpeedButton1->Enabled()) f.SpeedButton1->Click();
    };
    f.Q_VerificaNotasReferenciadas.SQL().SetText(
        "select korva_mat.pkg_nota_entrada.verificanotareferenciada(:sequencial_nota_entrada) referenciada from dual");

    // Summary of ICMS/IPI/PIS/COFINS/ISS.
    f.Label32 = cria<ui::Label>(&f, "Label32", f.GrIcmsIpi);
    f.b_gera_tributacao = cria<ui::SpeedButton>(&f, "b_gera_tributacao", f.GrIcmsIpi, "Processar");
    f.b_gera_tributacao->OnClick = [&f](ui::Component* s) { f.b_gera_tributacaoClick(s); };
    data::Query& g = f.Q_Grid_Tributacao;
    MontaResumoTributacao(g, f.UpdateSQL1);
    // Each opening, including a plain Close and Open, sets only the rate formats here. The amounts
    // get theirs from the explicit formataGrid calls that follow ReabreTributacao.
    g.AfterOpen = [](data::DataSet& d) { formataGrid(d, false); };
    g.AfterInsert = [&f](data::DataSet& d) { f.Q_Grid_TributacaoAfterInsert(d); };
    g.BeforePost = [&f](data::DataSet& d) { f.Q_Grid_TributacaoBeforePost(d); };
    f.ds_grid_tributacao.SetDataSet(&g);
    // Moving to another row changes whether it may be deleted, so the delete button and its menu
    // item are worked out again on each data change.
    f.ds_grid_tributacao.OnDataChange = [&f](data::DataSource&, data::Field*) { f.ds_grid_tributacaoDataChange(); };
    f.DBGrid4 = cria<ui::DBGrid>(&f, "DBGrid4", f.GrIcmsIpi);
    f.DBGrid4->ReadOnly = true;
    f.DBGrid4->Columns = ColunasResumoTributacao();
    f.DBGrid4->SetDataSource(&f.ds_grid_tributacao);
    f.DBGrid4->OnClick = [&f](ui::Component* s) { f.DBGrid4CellClick(s); };
    // Enter moves to the next control. The key is zeroed so that the grid does not handle it as
    // well.
    f.DBGrid4->OnKeyPress = [&f](ui::Component*, char& k) {
        if (k != '\r') return;
        k = 0;
        f.SelectNext(f.DBGrid4, true, true);
    };
    f.Panel13 = cria<ui::Panel>(&f, "Panel13", f.GrIcmsIpi);
    f.b_adiciona_tributacao = cria<ui::SpeedButton>(&f, "b_adiciona_tributacao", f.Panel13, "Adiciona");
    f.b_exclui_tributacao = cria<ui::SpeedButton>(&f, "b_exclui_tributacao", f.Panel13, "Exclui");
    f.b_adiciona_tributacao->OnClick = [&f](ui::Component* s) { f.b_adiciona_tributacaoClick(s); };
    f.b_exclui_tributacao->OnClick = [&f](ui::Component* s) { f.b_exclui_tributacaoClick(s); };
    f.PopupMenu5 = ui::make<ui::PopupMenu>(&f, "PopupMenu5");
    // Called with true: a disabled button stops its menu item and shortcut before the handler is
    // reached.
    f.MenuItem1 = f.PopupMenu5->AddItem(&f, "MenuItem1", "Adiciona", "Ins", [&f](ui::Component*) { clica(f.b_adiciona_tributacao, true); });
    f.MenuItem3 = f.PopupMenu5->AddItem(&f, "MenuItem3", "Exclui", "Ctrl+Del", [&f](ui::Component*) { clica(f.b_exclui_tributacao, true); });
    f.DBGrid4->PopupMenu = f.PopupMenu5;

    // Other taxes.
    data::Query& o = dialogos_tributacao::LigaLinhasOutraTributacao(f, sql_itens::OutraTributacao(),
                                                                     dialogos_tributacao::PerfilImpostosPrimeiraGeracao());
    // The rows are bound to the query returned by the shared set-up, which also received this
    // generation's profile.
    f.DS_Outra_Tributacao.SetDataSet(&o);
    f.DBGrid5 = cria<ui::DBGrid>(&f, "DBGrid5", f.GrOutrosImpostos);
    f.DBGrid5->ReadOnly = true;
    f.DBGrid5->Columns = {colunaGrade("Imposto", "NOME_IMPOSTO"), colunaGrade("Base Cálculo", "BASE_CALCULO"),
                          colunaGrade("Alíquota", "ALIQUOTA"), colunaGrade("Valor", "IMPOSTO_CREDITADO")};
    f.DBGrid5->SetDataSource(&f.DS_Outra_Tributacao);
    f.DBGrid5->OnDblClick = [&f](ui::Component*) { clica(f.b_modifica_tributacao, true); };
    f.b_add_tributacao = cria<ui::SpeedButton>(&f, "b_add_tributacao", f.GrOutrosImpostos, "Adiciona");
    f.b_modifica_tributacao = cria<ui::SpeedButton>(&f, "b_modifica_tributacao", f.GrOutrosImpostos, "Modifica");
    f.b_del_tributacao = cria<ui::SpeedButton>(&f, "b_del_tributacao", f.GrOutrosImpostos, "Exclui   ");
    f.b_add_tributacao->OnClick = [&f](ui::Component* s) { f.b_add_tributacaoClick(s); };
    f.b_modifica_tributacao->OnClick = [&f](ui::Component* s) { f.b_modifica_tributacaoClick(s); };
    f.b_del_tributacao->OnClick = [&f](ui::Component* s) { f.b_del_tributacaoClick(s); };
    f.PopupMenu7 = ui::make<ui::PopupMenu>(&f, "PopupMenu7");
    // Called with false: the three handlers behind these items test Enabled themselves, so a
    // disabled button still does nothing.
    f.Adiciona5 = f.PopupMenu7->AddItem(&f, "Adiciona5", "Adiciona", "Ins", [&f](ui::Component*) { clica(f.b_add_tributacao, false); });
    f.Modifica5 = f.PopupMenu7->AddItem(&f, "Modifica5", "Modifica", "Enter", [&f](ui::Component*) { clica(f.b_modifica_tributacao, false); });
    f.Exclui5 = f.PopupMenu7->AddItem(&f, "Exclui5", "Exclui", "Ctrl+Del", [&f](ui::Component*) { clica(f.b_del_tributacao, false); });
    f.DBGrid5->PopupMenu = f.PopupMenu7;
}

// Runs on each tab change, and is also called after a summary row is added or removed to refresh
// the page. Some steps depend on the active page, others run whichever page is shown, so a tab
// change alone can save the invoice and generate its items. The order matters: buttons set in the
// early steps may be changed again by the screen state applied near the end.
void TF_Nota_Entrada_Detalhe::PageControl1Change(ui::Component*) {
    data::Query& r = Registro();
    db::Session& s = r.Session();
    const db::Value nota = valor(r, "SEQUENCIAL_NOTA_ENTRADA");
    ui::TabSheet* ativa = PageControl1->ActivePage();
    // The state is read once and used by all the steps below, even after one of them has saved the
    // invoice.
    const std::string situacao = texto(r, "SITUACAO");
    // Saves the header and leaves it in edit again, so that the user can keep typing after the tab
    // change.
    const auto salva = [&] {
        if (!emEdicao(r)) r.Edit();
        Grava();
        if (!emEdicao(r)) r.Edit();
    };
    // Has the database generate the items of the invoice and reads them again. The state "F" skips
    // the save but not the generation.
    const auto geraItens = [&] {
        if (situacao != "F") salva();
        // The block commits by itself, so what it generates cannot be rolled back from here, and
        // any work pending in the same session is committed with it.
        s.execute("BEGIN\n korva_mat.pkg_item_entrada.gera_item_entrada(:sequencial_nota);\n  COMMIT; \nEND;",
                  {{"sequencial_nota", nota}});
        ReabreComNota(Q_Item_Entrada);
    };
    // 1.
    ReabreComNota(Q_VerificaNotasReferenciadas, "sequencial_nota_entrada");
    // 2. The summary comes into being the first time the page is shown.
    if (ativa == TabSheetImpostos && GrIcmsIpi->Visible()) {
        // A null answer means that the invoice has no summary row yet. Once rows exist, showing
        // the page again does not generate them anew.
        if (s.scalar("SELECT 1 FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S", {{"S", nota}}).isNull())
            s.execute(kGeraTributacaoItem, {{"sequencial_nota", nota}});
        const auto codigos = s.query("SELECT /*PRG #1754*/ DISTINCT codigo_natureza_operacao FROM KORVA_MAT.tributacao_entrada"
                                     " WHERE (sequencial_nota_entrada = :nota)",
                                     {{"nota", nota}});
        Edit1Itens.clear();
        // Rows without an operation code are left out of the list, so the list may be empty even
        // when the summary has rows.
        for (const auto& linha : codigos.rows)
            if (!linha[0].isNull()) Edit1Itens.push_back(apoio::textoNumero(linha[0].asDouble()));
        // The field takes the first code returned. The query has no ordering, so with several
        // codes none of them has a fixed precedence.
        Edit1->SetText(Edit1Itens.empty() ? std::string() : Edit1Itens.front());
        // With no code the description is cleared, and CarregaTributacao then returns at once
        // without loading anything.
        if (Edit1->Text().empty()) Label32->SetCaption("");
        CarregaTributacao(this);
    }
    // 3.
    if (ativa == TabSheetItens) {
        ReabreComNota(Q_Item_Entrada);
        // Items are generated only when the invoice has none and GERAR_ITEM_ENTRADA is 1, so
        // existing items are not touched by opening the tab.
        if (Q_Item_Entrada.IsEmpty() && GERAR_ITEM_ENTRADA == 1) geraItens();
        cbCampoPesq->SetItemIndex(0);
        edtPesq->SetText("");
        // The focus goes to the item search, provided the page is enabled and the field can take
        // it.
        if (TabSheetItens->Enabled() && edtPesq->CanFocus()) edtPesq->SetFocus();
        for (ui::GridColumn& c : DBGrid3->Columns)
            if (c.FieldName == "NOTA_REMESSA") c.Visible = vRealizaApontamentoRetornoNotaRemessa == 1;
    }
    // 4.
    if (ativa == TabSheetDados) habilitaDesabilitaCampos();
    // 5., 6. The conference page's grid and queries.
    if (GanchosAbasItens.Conferencia) GanchosAbasItens.Conferencia(*this);
    // 7.
    if (ativa == TabSheetEquipamento && GanchosAbasItens.Equipamento) GanchosAbasItens.Equipamento(*this);
    // 8.
    if (ativa == TabSheetCusto) {
        // An invoice not in state "F" is saved first, so that the cost generation in the database
        // works on what is on the screen.
        if (situacao != "F") salva();
        const data::Variant desde = shell::LerConfiguracao("DATA_SISTEMA_CUSTO_NE");
        const data::Field& entrada = r.FieldByName("DATA_ENTRADA");
        // Costs are generated only from the configured start date on. With the start at serial
        // 45000, an entry at 44999 hides the group, and one at 45000 shows it and generates the
        // costs. A missing start date or entry date hides it too.
        if (desde.IsNull() || entrada.IsNull() || desde.AsDateTime().serial > entrada.AsDateTime().serial) {
            GrCusto->SetVisible(false);
        } else {
            GrCusto->SetVisible(true);
            s.execute("BEGIN\n korva_mat.pkg_nota_entrada_custo.Gera_Custo_Nota_Frete(:sequencial_nota);\n COMMIT; \nEND;",
                      {{"sequencial_nota", nota}});
        }
        // The distribution is reopened in both cases, even when the cost group is hidden.
        if (GanchosAbasItens.ReabreDistribuicaoCusto) GanchosAbasItens.ReabreDistribuicaoCusto(*this);
    }
    // 9. The summary's own popup items follow its buttons.
    if (TabSheetItens->TabVisible) {
        // With the items tab visible the origin of the current row decides about the deletion, as
        // in ds_grid_tributacaoDataChange.
        if (Q_Grid_Tributacao.Active() && !Q_Grid_Tributacao.IsEmpty()) ds_grid_tributacaoDataChange();
    } else if (Q_Grid_Tributacao.Active() && !Q_Grid_Tributacao.IsEmpty()) {
        // With the items tab hidden any summary row may be deleted, and the items are generated
        // again from here on every tab change, whichever page is active.
        MenuItem3->Enabled = true;
        b_exclui_tributacao->SetEnabled(true);
        geraItens();
    } else {
        // An empty or closed summary leaves the add and delete commands enabled; the delete
        // handler itself answers when there is no row.
        for (ui::MenuItem* m : {MenuItem1, MenuItem3}) m->Enabled = true;
        b_adiciona_tributacao->SetEnabled(true);
        b_exclui_tributacao->SetEnabled(true);
    }
    // 10.
    if (TabSheetDados->TabVisible && auxT == 0) {
        // With auxT at 0 the entry date is locked as soon as the invoice has payable titles. The
        // test uses the titles query as it stands now, since the cost page reopens it only further
        // down.
        const bool comTitulos = Q_Titulo_Pagar.Active() && !Q_Titulo_Pagar.IsEmpty();
        DBDateEdit1->SetEnabled(!comTitulos);
        DBDateEdit1->ReadOnly = comTitulos;
    }
    // 11.
    if (ativa == TabSheetImpostos) {
        // An open query keeps its parameters, so closing and opening it is enough to read the rows
        // again. A closed one may not have them set yet and goes through ReabreOutraTributacao.
        if (Q_Outra_Tributacao.Active()) {
            Q_Outra_Tributacao.Close();
            Q_Outra_Tributacao.Open();
        } else {
            ReabreOutraTributacao();
        }
    }
    // 12.
    ativaDesativaTela(situacao != "F" && situacao != "C" && situacao != "R");
    // This hides the buttons that add and delete summary rows, after the screen state has been
    // applied. Their popup items depend on the buttons being enabled, not visible, so they can
    // still work.
    Panel13->SetVisible(false);
    // 13.
    if (ativa == TabSheetCusto) {
        // The titles are reopened before the hook runs, so that it sets their buttons from current
        // rows.
        ReabreTitulosPagar();
        if (Ganchos.controlaBotoesTitulosPagar) Ganchos.controlaBotoesTitulosPagar(*this);
    }
    // 14., 15.
    if (ativa == tsDocumentosRelacionados && GanchosAbasItens.DocumentosRelacionados) GanchosAbasItens.DocumentosRelacionados(*this);
    if (ativa == tabAnexos && GanchosAbasItens.Anexos) GanchosAbasItens.Anexos(*this);
    // 16.
    if (Ganchos.verificaWorkflow) Ganchos.verificaWorkflow(*this);
}

void TF_Nota_Entrada_Detalhe::CarregaTributacao(ui::Component*) {
    // A blank operation code loads nothing: the summary and the other taxes stay as they were.
    if (apara(Edit1->Text()).empty()) return;
    // 1.
    ReabreTributacao();
    // 2.
    ReabreOutraTributacao();
    // 3.
    formataGrid(Q_Grid_Tributacao, true);
    // 4.
    b_gera_tributacao->SetEnabled(!Edit1->Text().empty() && Edit1->Text() != "0");
    // 5.
    if (!Q_Grid_Tributacao.IsEmpty()) {
        // The code field follows the row the summary stands on, and its exit then checks that code
        // and fills the description. A refusal there aborts the rest of the load.
        Edit1->SetText(Q_Grid_Tributacao.FieldByName("CODIGO_NATUREZA_OPERACAO").AsString());
        Edit1Exit(Edit1);
        if (!apara(Edit1->Text()).empty()) Edit1Exit(Edit1);
    }
}

// Reopens the summary for the current invoice. The query is closed first so that the new sequence
// and freight flag take effect.
void TF_Nota_Entrada_Detalhe::ReabreTributacao() {
    data::Query& r = Registro();
    Q_Grid_Tributacao.Close();
    Q_Grid_Tributacao.ParamByName("sequencial_nota_entrada").SetValue(r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    Q_Grid_Tributacao.ParamByName("frete").SetAsFloat(num(r, "EH_FRETE"));
    Q_Grid_Tributacao.Open();
}

// The other taxes of the invoice, whatever the summary holds: by the invoice, the country of its
// company and whether it is a freight invoice.
void TF_Nota_Entrada_Detalhe::ReabreOutraTributacao() {
    data::Query& r = Registro();
    // The country code is found through the company: the join goes from the company to its country
    // by ID_PAIS.
    const data::Variant pais = shell::BuscaValorTabela("korva_fis.pais, korva_fis.empresa", "pais.codigo_pais",
                                                       "empresa.codigo_empresa", r.FieldByName("CODIGO_EMPRESA").Value(),
                                                       "pais.id_pais = empresa.id_pais");
    Q_Outra_Tributacao.Close();
    Q_Outra_Tributacao.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    // A company without a country found is queried as country 0. The post check of these rows
    // reads this same parameter back.
    Q_Outra_Tributacao.ParamByName("CODIGO_PAIS").SetAsFloat(pais.IsNull() ? 0 : pais.AsFloat());
    Q_Outra_Tributacao.ParamByName("FRETE").SetAsFloat(num(r, "EH_FRETE"));
    Q_Outra_Tributacao.Open();
}

// Loads the tax page's data when the invoice is shown. It only reads: no summary is generated and
// the code is not checked here, which is left to ConfereNaturezaNaExibicao.
void TF_Nota_Entrada_Detalhe::AbreTributacaoNaExibicao() {
    // 6. The summary of the invoice.
    ReabreTributacao();
    // 7. Its formats; the operation code of its first row.
    formataGrid(Q_Grid_Tributacao, true);
    // With an empty summary the code field keeps whatever it had.
    if (!Q_Grid_Tributacao.IsEmpty()) Edit1->SetText(Q_Grid_Tributacao.FieldByName("CODIGO_NATUREZA_OPERACAO").AsString());
    // 8. The other taxes.
    ReabreOutraTributacao();
}

void TF_Nota_Entrada_Detalhe::ConfereNaturezaNaExibicao() {
    // 13. A code the invoice's state does not accept is told and the show goes on.
    if (!Edit1->Text().empty() && Registro().State() == data::DataSetState::Edit && Edit1->CanFocus()) {
        // Edit1Exit tells the user about a refused code and then aborts. Only that abort is
        // swallowed; a database error still reaches the caller.
        try {
            Edit1Exit(Edit1);
        } catch (const ui::EAbort&) {
        }
    } else {
        // When the code is not checked, because it is empty, the record is not in edit or the
        // field cannot take the focus, a description left from another invoice must not remain.
        Label32->SetCaption("");
    }
}

// Saves the header and regenerates the tax summary as one unit: either both are stored or neither
// is. The optional step antes runs inside the same transaction, after the header is posted and
// before its cached changes are applied.
void TF_Nota_Entrada_Detalhe::GravaNotaComTributacao(const std::function<void()>& antes) {
    data::Query& r = Registro();
    db::Session& s = r.Session();
    if (!emEdicao(r)) r.Edit();
    // A transaction is started only when none is open. Within a caller's transaction this method
    // neither commits nor rolls back; both are left to that caller.
    const bool propria = !s.inTransaction();
    if (propria) s.startTransaction();
    // Caches emptied inside (an item's pending rows) get their changes back on a rollback.
    data::UpdatesJournal aplicados;
    // The order counts: the header is posted and sent to the database before the regeneration,
    // which therefore works on the new values, and the commit comes last.
    try {
        r.Post();
        if (antes) antes();
        if (r.CachedUpdates) r.ApplyUpdates();
        RegeneraTributacao(false);
        if (propria && s.inTransaction()) s.commit();
    } catch (...) {
        if (propria && s.inTransaction()) s.rollback();
        // The rollback undoes the database, but the caches have already been emptied, so their
        // changes are put back for the next save. In a caller's transaction nothing is restored
        // here.
        if (propria) aplicados.Restore();
        // The header returns to edit after a failure, so the user can correct it and save again.
        // The error is then passed on.
        if (r.Active() && !emEdicao(r)) r.Edit();
        throw;
    }
    // The header's cached changes are dropped only after the commit. Dropping them earlier would
    // lose them if a later step failed.
    if (propria && r.CachedUpdates) r.CommitUpdates();
    if (!emEdicao(r)) r.Edit();
}

// The save regenerates the summary in the database, and the reload then shows it.
void TF_Nota_Entrada_Detalhe::b_gera_tributacaoClick(ui::Component*) {
    GravaNotaComTributacao();
    CarregaTributacao(this);
}

void TF_Nota_Entrada_Detalhe::b_adiciona_tributacaoClick(ui::Component*) {
    // Without permission to add a row nothing is saved and no dialog opens. The button and the
    // typed code are both handed to that test.
    if (!dialogos_tributacao::PodeAdicionarLinha(b_adiciona_tributacao, Edit1, Edit1->Text())) return;
    if (!F_Nota_Entrada_Detalhe_Tributacao) throw std::runtime_error(TextoSubdialogoIndisponivel("TF_Nota_Entrada_Detalhe_Tributacao"));
    data::Query& r = Registro();
    if (!emEdicao(r)) r.Edit();
    // The header is saved before the row is typed, and put back in edit because the save may have
    // ended it.
    Grava();
    if (!emEdicao(r)) r.Edit();
    // The dialog's controls are found by name, and a missing one is skipped. They are set before
    // each new row, so that a state left by an earlier use does not carry over.
    if (auto* t = F_Nota_Entrada_Detalhe_Tributacao->FindComponent("rtipoimposto")) dynamic_cast<ui::Control&>(*t).SetEnabled(true);
    if (auto* p = F_Nota_Entrada_Detalhe_Tributacao->FindComponent("PnlTributacao")) dynamic_cast<ui::Control&>(*p).SetVisible(true);
    F_Nota_Entrada_Detalhe_Tributacao->NovoRegistro(Q_Grid_Tributacao);
    // Goes through the whole tab change again, so the code list, grid and buttons take the new row
    // into account.
    PageControl1Change(PageControl1);
}

void TF_Nota_Entrada_Detalhe::b_exclui_tributacaoClick(ui::Component*) {
    if (!b_exclui_tributacao->Enabled()) return;
    // Deleting without a row is answered with a message and an abort, since the button may be
    // enabled while the summary is empty.
    if (!Q_Grid_Tributacao.Active() || Q_Grid_Tributacao.IsEmpty()) {
        ui::MessageBox("Não existe Tributação gerada para ser removida!", ".:: Advertência ::.", ui::MB_ICONWARNING);
        ui::Abort();
    }
    if (!F_Nota_Entrada_Detalhe_Tributacao) throw std::runtime_error(TextoSubdialogoIndisponivel("TF_Nota_Entrada_Detalhe_Tributacao"));
    F_Nota_Entrada_Detalhe_Tributacao->ExcluiRegistro(Q_Grid_Tributacao);
    // Closing and opening keeps the parameters, so the same invoice's rows are read again before
    // the tab change is rerun.
    Q_Grid_Tributacao.Close();
    Q_Grid_Tributacao.Open();
    PageControl1Change(PageControl1);
}

void TF_Nota_Entrada_Detalhe::Q_Grid_TributacaoBeforePost(data::DataSet& q) {
    // 1.
    q.FieldByName("CODIGO_NATUREZA_OPERACAO").SetAsFloat(numeroDe(Edit1->Text()));
    // Code and description come from the page and not from the dialog, so a summary row always
    // takes the operation code showing in Edit1 when it is posted.
    q.FieldByName("DESCRICAO_NATUREZA_OPERACAO").SetAsString(Label32->Caption());
    // 2.
    const int tipo = int(num(q, "CODIGO_TIPO_TRIBUTACAO"));
    const char* const textos[] = {"Tributado", "Isentas", "Outras", "Diferença"};
    // The types run from 1 to 4 and the texts from 0, hence the subtraction: type 1 gives
    // "Tributado" and type 4 "Diferença". Any other type leaves the field as it is and never
    // indexes the array.
    if (tipo >= 1 && tipo <= 4) q.FieldByName("TRIBUTACAO").SetAsString(textos[tipo - 1]);
    // 3.
    if (q.FieldByName("OBSERVACOES").IsNull() && q.State() == data::DataSetState::Insert) {
        // The standard note is looked up only for a new row without one, by operation code, tax,
        // taxation type and company. A note the user clears on an existing row is not filled in
        // again.
        const data::Variant o = Observacao_Imposto(numeroDe(Edit1->Text()), num(q, "CODIGO_TIPO_IMPOSTO"),
                                                   num(q, "CODIGO_TIPO_TRIBUTACAO"), num(Registro(), "CODIGO_EMPRESA"));
        q.FieldByName("OBSERVACOES").SetAsString(o.IsNull() ? "" : o.AsString());
    }
}

// Keeps the delete button and its menu item in step with the current row; the same three cases are
// applied at the tab change, so both places must change together.
void TF_Nota_Entrada_Detalhe::ds_grid_tributacaoDataChange() {
    data::Query& q = Q_Grid_Tributacao;
    if (!q.Active()) return;
    if (TabSheetItens->TabVisible) {
        // While the items tab is visible, rows with origin "A" cannot be deleted; with it hidden,
        // the branch below allows any row.
        const bool apaga = !q.IsEmpty() && texto(q, "ORIGEM") != "A";
        b_exclui_tributacao->SetEnabled(apaga);
        MenuItem3->Enabled = apaga;
    } else if (!q.IsEmpty()) {
        MenuItem3->Enabled = true;
        b_exclui_tributacao->SetEnabled(true);
    } else {
        for (ui::MenuItem* m : {MenuItem1, MenuItem3}) m->Enabled = true;
        b_adiciona_tributacao->SetEnabled(true);
        b_exclui_tributacao->SetEnabled(true);
    }
}

// Saves the header before opening the dialog on a new row of the other taxes. A missing dialog is
// an error here, while the modify and delete handlers just return.
void TF_Nota_Entrada_Detalhe::b_add_tributacaoClick(ui::Component*) {
    if (!b_add_tributacao->Enabled()) return;
    if (!F_Nota_Entrada_Detalhe_Outra_Tributacao)
        throw std::runtime_error(TextoSubdialogoIndisponivel("TF_Nota_Entrada_Detalhe_Outra_Tributacao"));
    data::Query& r = Registro();
    if (!emEdicao(r)) r.Edit();
    Grava();
    if (!emEdicao(r)) r.Edit();
    // The row is inserted into this query, so it must be open, with the invoice, country and
    // freight parameters set.
    if (!Q_Outra_Tributacao.Active()) ReabreOutraTributacao();
    F_Nota_Entrada_Detalhe_Outra_Tributacao->NovoRegistro(Q_Outra_Tributacao);
}

void TF_Nota_Entrada_Detalhe::b_modifica_tributacaoClick(ui::Component*) {
    if (!b_modifica_tributacao->Enabled() || !F_Nota_Entrada_Detalhe_Outra_Tributacao) return;
    F_Nota_Entrada_Detalhe_Outra_Tributacao->AlteraRegistro(Q_Outra_Tributacao);
}

void TF_Nota_Entrada_Detalhe::b_del_tributacaoClick(ui::Component*) {
    if (!b_del_tributacao->Enabled() || !F_Nota_Entrada_Detalhe_Outra_Tributacao) return;
    F_Nota_Entrada_Detalhe_Outra_Tributacao->ExcluiRegistro(Q_Outra_Tributacao);
}

void TF_Nota_Entrada_Detalhe::Q_Outra_TributacaoAfterInsert(data::DataSet& q) {
    // The flag tells a missing operation code apart from one that merely reads as 0.
    dialogos_tributacao::NovaLinhaOutraTributacao(q, Registro(), !Edit1->Text().empty(), numeroDe(Edit1->Text()));
}

void TF_Nota_Entrada_Detalhe::Q_Outra_TributacaoAfterScroll(data::DataSet& q) {
    // An empty set counts as manual, so the modify button stays enabled when there are no rows.
    const bool manual = q.IsEmpty() || texto(q, "ORIGEM") != "A";
    const std::string situacao = texto(Registro(), "SITUACAO");
    b_modifica_tributacao->SetEnabled(manual);
    // Deletion also depends on the invoice's state and is refused in "C" and "F", while
    // modification depends only on the origin of the row.
    b_del_tributacao->SetEnabled(manual && situacao != "C" && situacao != "F");
}

void TF_Nota_Entrada_Detalhe::Q_Outra_TributacaoBeforePost(data::DataSet& q) {
    // 1. The country is the one the rows' query was opened with.
    const data::Param& pais = Q_Outra_Tributacao.ParamByName("CODIGO_PAIS");
    dialogos_tributacao::ChecaLinhaOutraTributacao(q, Registro(), F_Nota_Entrada_Detalhe_Outra_Tributacao,
                                                   pais.IsNull() ? 0 : pais.AsFloat(), dialogos_tributacao::PerfilImpostosPrimeiraGeracao());
}

void TF_Nota_Entrada_Detalhe::Q_Outra_TributacaoAfterPost(data::DataSet&) {
    // A posted tax row may change whether the entry date can be edited, so the lock is worked out
    // again before the summary is regenerated.
    DBDateEdit1->SetEnabled(dataEntradaLiberada(Registro()));
    RegeneraTributacao();
}

// Checks the operation code against the invoice, then shows its description and reopens the
// summary. A refused code ends in an abort, so callers must expect the exception:
// ConfereNaturezaNaExibicao catches it, CarregaTributacao lets it pass.
void TF_Nota_Entrada_Detalhe::Edit1Exit(ui::Component*) {
    data::Query& r = Registro();
    const std::string t = Edit1->Text();
    // 1.
    b_gera_tributacao->SetEnabled(!t.empty() && t != "0");
    // An empty code is accepted: it only disables the processing button and leaves the description
    // and the summary unchanged.
    if (t.empty()) return;
    // 2.
    const auto cfop = r.Session().query("SELECT TIPO_NATUREZA, NOME FROM KORVA_MAT.NATUREZA_OPERACAO"
                                        " WHERE CODIGO_NATUREZA_OPERACAO = :CODIGO",
                                        {{"CODIGO", numeroDe(t)}});
    // Tells the reason, puts the focus back on the code and aborts. The abort throws, and the
    // lines after each call rely on it: the first row is read without another test for an empty
    // result.
    const auto recusa = [this](const char* mensagem) {
        ui::MessageDlg(mensagem, ui::mtError, {ui::mbOK});
        if (Edit1->CanFocus()) Edit1->SetFocus();
        ui::Abort();
    };
    if (cfop.empty()) recusa("CFOP inexistente !");
    const std::string tipo = cfop.rows[0][0].isNull() ? "" : cfop.rows[0][0].asString();
    // 3.
    if (num(r, "EH_FRETE") == 0 && paisEmpresa() != 5860) {
        // The code's type must match where the other party is. For a company in SP, a party in SP
        // needs "DE", one in RJ needs "FE" and one in "EX" needs "EI". A code without a type fails
        // in all three cases. Freight invoices skip the comparison altogether.
        const std::string ufEmpresa = texto(r, "UF_EMPRESA"), ufParte = texto(r, "UF_CLIENTE_FORNECEDOR");
        if (ufEmpresa == ufParte && tipo != "DE") recusa("Não pode utilizar esta CFOP, pois não é de Dentro do Estado!");
        if (ufParte == "EX" && tipo != "EI") recusa("Não pode utilizar esta CFOP, pois não é Exportação/Importação !");
        if (ufEmpresa != ufParte && tipo != "FE" && ufParte != "EX") recusa("Não pode utilizar esta CFOP, pois não é Fora do Estado!");
    }
    // 4.
    Label32->SetCaption(cfop.rows[0][1].isNull() ? "" : cfop.rows[0][1].asString());
    // The summary is read again only after the code has passed, and the amount formats are set
    // anew because the opening itself sets only those of the rates.
    ReabreTributacao();
    formataGrid(Q_Grid_Tributacao, true);
}

// Takes the operation code and description of the clicked row to the page. Edit1Exit is not
// called, so the code is not checked and the grid is not reopened under the click.
void TF_Nota_Entrada_Detalhe::DBGrid4CellClick(ui::Component*) {
    data::Query& q = Q_Grid_Tributacao;
    if (!q.Active() || q.IsEmpty() || nulo(q, "CODIGO_NATUREZA_OPERACAO")) return;
    // Codes are compared as numbers, so a difference in how the text is written does not count as
    // another code.
    if (num(q, "CODIGO_NATUREZA_OPERACAO") == numeroDe(Edit1->Text())) return;
    Edit1->SetText(q.FieldByName("CODIGO_NATUREZA_OPERACAO").AsString());
    const data::Variant nome = shell::BuscaValorTabela("KORVA_MAT.Natureza_Operacao", "Nome", "Codigo_Natureza_Operacao",
                                                       q.FieldByName("CODIGO_NATUREZA_OPERACAO").Value());
    Label32->SetCaption(nome.IsNull() ? "" : nome.AsString());
}

}  // namespace invoices
