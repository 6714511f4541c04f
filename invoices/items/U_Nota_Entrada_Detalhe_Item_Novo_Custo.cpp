// The item's financial distribution (tab "Distribuição Financeira"): its cost lines over ledger
// accounts and cost objects, the balance still to distribute, the checks of a posted line, the
// apportionment table, the trip-expense import, and the cost-object cells of the asset-location grid.
// Each line is written at once; the item is saved in place first, so that the lines and the database
// routines always see a stored item.
#include <cmath>

#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Despesa_Novo.h"
#include "invoices/items/LocalizacaoBem.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.h"
#include "invoices/items/engine/FilhosItem.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/RegrasContaContabil.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/C_PesquisaGlobal2.h"

namespace invoices {

namespace {

using apoio::focaVisivel;
using apoio::valorBanco;
using apoio::variante;

// The parameter when the statement names it.
void parametro(data::Query& q, const char* nome, const data::Variant& valor) {
    // FindParam gives null for a name the statement lacks, so a statement without that parameter
    // still opens and the value is dropped.
    if (data::Param* p = q.GetParams().FindParam(nome)) p->SetValue(valor);
}

// Closing first makes Open run the statement again; a query with a BeforeOpen hook then takes its
// parameters from the item row as it stands now.
void reabre(data::Query& q) {
    q.Close();
    q.Open();
}

using apoio::editando;

// It informs and returns: a caller that has to stop the running event must still return or call
// ui::Abort itself.
void aviso(const std::string& texto, ui::DialogKind tipo = ui::mtWarning) { ui::MessageDlg(texto, tipo, {ui::mbOK}); }

}  // namespace

// Reads the answer from the header's query as last opened and does not open it. A closed or empty
// query, a missing column and a null give 0; otherwise the number loses its decimals, so 1.0 gives
// 1.
int TF_Nota_Entrada_Detalhe_Item_Novo::referenciada() {
    data::Query& q = cabecalho_.Consulta("Q_VerificaNotasReferenciadas");
    if (!q.Active() || q.IsEmpty()) return 0;
    data::Field* f = q.FindField("referenciada");
    return f && !f->IsNull() ? int(f->AsFloat()) : 0;
}

// Builds the tab's controls first, then the queries, then the handlers, because the handlers and
// slots reach the controls through the members set here. TabSheet2, TS_ObjetoCusto, PopupMenu2 and
// the two buttons taken over below must already exist.
void TF_Nota_Entrada_Detalhe_Item_Novo::LigaEventosFilhos() {
    // The distribution tab.
    b_add_obj_custo_empenho = cria<ui::SpeedButton>(this, "b_add_obj_custo_empenho", TabSheet2, "Adiciona");
    b_modify_obj_custo_empenho = cria<ui::SpeedButton>(this, "b_modify_obj_custo_empenho", TabSheet2, "Modifica");
    // No new button: this member and B_ExcluiObjetoCusto point to the same control, so a caption
    // or enabled state set through one shows through the other. btnDespesa and btnImportarViagem
    // share a control in the same way.
    b_exc_obj_custo_empenho = B_ExcluiObjetoCusto;
    b_exc_obj_custo_empenho->SetCaption("Exclui   ");
    btnDespesa = btnImportarViagem;
    btnDespesa->SetCaption("Despesa");
    btnDespesa->Hint = "Incluir despesas de viagem";
    Panel5 = cria<ui::Panel>(this, "Panel5", TabSheet2);
    cria<ui::Label>(this, "Label28", Panel5, "Tabela");
    Edit2 = cria<ui::Edit>(this, "Edit2", Panel5);
    SpeedButton1 = cria<ui::SpeedButton>(this, "SpeedButton1", Panel5);
    SpeedButton2 = cria<ui::SpeedButton>(this, "SpeedButton2", Panel5);
    Label29 = cria<ui::Label>(this, "Label29", Panel5);
    DS_Objeto_Custo_Empenho.SetDataSet(&Q_Objeto_Custo_Empenho);
    DS_Total_Custo.SetDataSet(&Q_Total_Custo);
    cxGridDistribuicaoDBTableView1 = cria<ui::DBGrid>(this, "cxGridDistribuicaoDBTableView1", TabSheet2);
    PreparaGradeCusto(*cxGridDistribuicaoDBTableView1, DS_Objeto_Custo_Empenho);

    Q_Objeto_Custo_Empenho.SQL().SetText(motor::kSqlObjetoCustoEmpenho);
    motor::PreencheAtualizacaoObjetoCusto(UPD_Objeto_Custo_Empenho);
    // With cached updates a Post or Delete changes the client's cache; the statements in
    // UPD_Objeto_Custo_Empenho carry the change to the database when the updates are applied.
    Q_Objeto_Custo_Empenho.CachedUpdates = true;
    Q_Objeto_Custo_Empenho.UpdateObject = &UPD_Objeto_Custo_Empenho;
    // The lines are found by material, warehouse and invoice, read from the item at the moment of
    // opening. A change of one of these keys in the item therefore needs a reopen before the grid
    // follows.
    Q_Objeto_Custo_Empenho.BeforeOpen = [this](data::DataSet&) {
        parametro(Q_Objeto_Custo_Empenho, "MATERIAL", item().FieldByName("CODIGO_MATERIAL").Value());
        parametro(Q_Objeto_Custo_Empenho, "ALMOXARIFADO", item().FieldByName("CODIGO_ALMOXARIFADO").Value());
        parametro(Q_Objeto_Custo_Empenho, "SEQUENCIAL_NOTA_ENTRADA", item().FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    };
    Q_Objeto_Custo_Empenho.AfterOpen = [](data::DataSet& d) { FormataLinhasCusto(d); };
    Q_Objeto_Custo_Empenho.AfterInsert = [this](data::DataSet&) { Q_Objeto_Custo_EmpenhoAfterInsert(); };
    Q_Objeto_Custo_Empenho.BeforePost = [this](data::DataSet&) { Q_Objeto_Custo_EmpenhoBeforePost(); };
    Q_Objeto_Custo_Empenho.BeforeDelete = [this](data::DataSet&) { Q_Objeto_Custo_EmpenhoBeforeDelete(); };
    Q_Total_Custo.SQL().SetText(motor::kSqlTotalCusto);
    // The discount comes from the item row in memory, the rest of the total from the statement, so
    // the totals have to be reopened after the item or its lines change.
    Q_Total_Custo.BeforeOpen = [this](data::DataSet&) {
        parametro(Q_Total_Custo, "valor_desconto", item().FieldByName("valor_desconto_item").Value());
        parametro(Q_Total_Custo, "material", item().FieldByName("CODIGO_MATERIAL").Value());
        parametro(Q_Total_Custo, "nota_entrada", item().FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    };
    Q_Total_Custo.AfterOpen = [](data::DataSet& d) { FormataTotaisCusto(d); };
    Q_Viagem_Despesa.SQL().SetText(motor::kSqlViagemDespesa);
    // With the cost lines as data source, the expense query takes its parameters from the current
    // line. The delete hook relies on this to find the expense linked to the line being deleted.
    Q_Viagem_Despesa.SetDataSource(&DS_Objeto_Custo_Empenho);
    Q_VerificaOrdemServicoIndustrial.SQL().SetText(motor::kSqlOrdensServicoDaNota);

    b_add_obj_custo_empenho->OnClick = [this](ui::Component*) { b_add_obj_custo_empenhoClick(); };
    b_modify_obj_custo_empenho->OnClick = [this](ui::Component*) { b_modify_obj_custo_empenhoClick(); };
    b_exc_obj_custo_empenho->OnClick = [this](ui::Component*) { b_exc_obj_custo_empenhoClick(); };
    btnDespesa->OnClick = [this](ui::Component*) { btnDespesaClick(); };
    // A double click runs the handler of the modify button, with its checks for an enabled button
    // and a non-empty list.
    cxGridDistribuicaoDBTableView1->OnDblClick = [this](ui::Component*) { b_modify_obj_custo_empenhoClick(); };
    // The grid's context menu is the form's detail-grid menu with the trip expenses added; its entries run
    // the buttons' handlers: add, modify and delete keep their buttons' enabled check, the trip expenses
    // have none.
    Adiciona1->OnClick = [this](ui::Component*) { b_add_obj_custo_empenhoClick(); };
    Modifica1->OnClick = [this](ui::Component*) { b_modify_obj_custo_empenhoClick(); };
    Exclui1->OnClick = [this](ui::Component*) { b_exc_obj_custo_empenhoClick(); };
    Despesa1 = PopupMenu2->AddItem(this, "Despesa1", "Despesa", "", [this](ui::Component*) { btnDespesaClick(); });
    cxGridDistribuicaoDBTableView1->PopupMenu = PopupMenu2;
    SpeedButton1->OnClick = [this](ui::Component*) { SpeedButton1Click(); };
    SpeedButton2->OnClick = [this](ui::Component*) { SpeedButton2Click(); };
    Edit2->OnExit = [this](ui::Component*) { Edit2Exit(); };
    F3Clica(Edit2, SpeedButton1);

    // The asset-location grid (its rows are written at once).
    DS_Localizacao_Bem.SetDataSet(&Q_Localizacao_Bem);
    cxGridLocalizacao = cria<ui::DBGrid>(this, "cxGridLocalizacao", TS_ObjetoCusto);
    cxGridLocalizacao->SetDataSource(&DS_Localizacao_Bem);
    // The callback receives the sum of the grid's quantities and passes it to LocalizacaoRodape,
    // which keeps it in the form.
    localizacao::MontaGrade(*cxGridLocalizacao, Q_Localizacao_Bem, [this](double soma) { LocalizacaoRodape(soma); });

    // This slot has to run before the add, modify and delete handlers, which hand the line query
    // to ObjetoCustoDetalhe.
    Slots["CriaObjetoCustoDetalhe"] = [this] {
        ObjetoCustoDetalhe = ui::createForm<TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo>(this, *this, cabecalho_);
    };
    Slots["AbreObjetoCusto"] = [this] { AbreObjetoCusto(); };
    Slots["AbreViagemDespesa"] = [this] { reabre(Q_Viagem_Despesa); };
    Slots["AbreTotalCusto"] = [this] { AbreTotalCusto(); };
    Slots["TabSheet2Show"] = [this] { TabSheet2Show(); };
    // The fuel and service-order columns follow the material each time the distribution tab shows.
    TabSheet2->OnShow = [this](ui::Component*) { TabSheet2Show(); };
    // The two slots share one routine, and the last argument picks the view: true for the ledger
    // account, false for the commitment.
    Slots["MostraContaContabil"] = [this] { MostraPlanoContasCusto(*cxGridDistribuicaoDBTableView1, *Panel5, true); };
    Slots["MostraEmpenho"] = [this] { MostraPlanoContasCusto(*cxGridDistribuicaoDBTableView1, *Panel5, false); };
    // The panel with the apportionment table starts hidden; the two slots above pass it on to
    // MostraPlanoContasCusto.
    Panel5->SetVisible(false);

    // Batches, assets and CIAP.
    LigaEventosLotes();
    LigaEventosPatrimonio();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::AbreObjetoCusto() { reabre(Q_Objeto_Custo_Empenho); }

void TF_Nota_Entrada_Detalhe_Item_Novo::AbreTotalCusto() { reabre(Q_Total_Custo); }

// The lines are looked up by the item's material code, so the material may change only while there
// are none; otherwise the stored lines would stay under the old code. A closed query counts as
// having no lines. Adding and deleting a line both end with this call.
void TF_Nota_Entrada_Detalhe_Item_Novo::HabilitaMaterialPorCusto() {
    const bool semLinhas = !Q_Objeto_Custo_Empenho.Active() || Q_Objeto_Custo_Empenho.IsEmpty();
    DBEdit1->SetEnabled(semLinhas);
    b_fornecedor->SetEnabled(semLinhas);
}

// Passes the item query, the saved event and the writing step to the namespace function of the
// same name. The qualifier is needed: inside the class the bare name finds this method.
void TF_Nota_Entrada_Detalhe_Item_Novo::GravaItemNoLugar(bool editaAntes) {
    // With true, a row that is only being browsed is put into edit first; with false it is left in
    // its present state. A row already in edit is not touched.
    if (editaAntes && !editando(item())) item().Edit();
    invoices::GravaItemNoLugar(cabecalho_.Q_Item_Entrada(), eventoBefore, [this] {
        // The header's before-post step runs ahead of Grava, so what it sets in the item is part
        // of what gets written.
        cabecalho_.BeforePostItemEntrada();
        Grava();
    });
}

// The order matters: the warehouse check comes before anything is written, the item is stored
// before the totals are read, and the totals are fresh before the new line, whose defaults
// AfterInsert takes from them.
void TF_Nota_Entrada_Detalhe_Item_Novo::b_add_obj_custo_empenhoClick() {
    if (!b_add_obj_custo_empenho->Enabled()) return;
    const double almoxarifado = item().FieldByName("CODIGO_ALMOXARIFADO").AsFloat();
    // An empty answer from ValidaAlmoxarifado is a refusal. A warehouse code of 0 skips the check,
    // since the second condition is then not evaluated.
    if (almoxarifado > 0 &&
        cabecalho_.ValidaAlmoxarifado(almoxarifado, item().FieldByName("CODIGO_EMPRESA").AsFloat(),
                                      item().FieldByName("CODIGO_MATERIAL").AsFloat())
            .empty()) {
        focaVisivel(DBEdit1);
        // A field can be assigned only in edit or insert state, so the row is opened for editing
        // before APLICACAO_DIRETA goes back to "0". Abort then ends the click with no line added.
        if (!editando(item())) item().Edit();
        item().FieldByName("APLICACAO_DIRETA").SetAsString("0");
        ui::Abort();
    }
    GravaItemNoLugar(true);
    reabre(Q_Total_Custo);
    // A zero balance alone does not stop the user, as an item without value has one too. With 100
    // distributed and 0 left the click ends here; with 0 distributed and 0 left a line can still
    // be added.
    if (Q_Total_Custo.FieldByName("A_DISTRIBUIR").AsFloat() == 0 && Q_Total_Custo.FieldByName("VALOR_DISTRIBUIDO").AsFloat() > 0) {
        aviso("Não há mais Saldo a ser Distribuído!!!");
        return;
    }
    ValidaNotaAlmoxarifado();
    // An open list is kept as it is, as a reopen would lose the current position.
    if (!Q_Objeto_Custo_Empenho.Active()) reabre(Q_Objeto_Custo_Empenho);
    ObjetoCustoDetalhe->NovoRegistro(Q_Objeto_Custo_Empenho);
    HabilitaMaterialPorCusto();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_modify_obj_custo_empenhoClick() {
    if (!b_modify_obj_custo_empenho->Enabled() || !Q_Objeto_Custo_Empenho.Active() || Q_Objeto_Custo_Empenho.IsEmpty())
        return;
    // The key is taken before the item is saved and located again afterwards, so the form opens
    // the line the user picked even if the save moves the cursor.
    const data::Variant chave = Q_Objeto_Custo_Empenho.FieldByName("ID_OBJETO_CUSTO_ITEM_ENTRADA").Value();
    GravaItemNoLugar(true);
    Q_Objeto_Custo_Empenho.Locate("ID_OBJETO_CUSTO_ITEM_ENTRADA", chave);
    ObjetoCustoDetalhe->AlteraRegistro(Q_Objeto_Custo_Empenho);
}

// Unlike add and modify, this does not save the item first. When the last line goes,
// HabilitaMaterialPorCusto opens the material for change again.
void TF_Nota_Entrada_Detalhe_Item_Novo::b_exc_obj_custo_empenhoClick() {
    if (!b_exc_obj_custo_empenho->Enabled() || !Q_Objeto_Custo_Empenho.Active() || Q_Objeto_Custo_Empenho.IsEmpty()) return;
    ObjetoCustoDetalhe->ExcluiRegistro(Q_Objeto_Custo_Empenho);
    HabilitaMaterialPorCusto();
}

// Fills a new line from the totals and the item; the add handler reopens Q_Total_Custo just
// before, so the balance used is the current one.
void TF_Nota_Entrada_Detalhe_Item_Novo::Q_Objeto_Custo_EmpenhoAfterInsert() {
    PadroesLinhaCusto(Q_Objeto_Custo_Empenho, Q_Total_Custo, item());
}

// As a hook of the query, the check runs for a Post from the detail form and from other code
// alike.
void TF_Nota_Entrada_Detalhe_Item_Novo::Q_Objeto_Custo_EmpenhoBeforePost() {
    ChecaLinhaCusto(Q_Objeto_Custo_Empenho, item(), ObjetoCustoDetalhe);
}

// Releases the linked trip expense while the line still exists; after the deletion the expense
// query would follow another line. It works in the line query's own session. A line without an
// expense has nothing to release.
void TF_Nota_Entrada_Detalhe_Item_Novo::Q_Objeto_Custo_EmpenhoBeforeDelete() {
    if (!Q_Viagem_Despesa.Active() || Q_Viagem_Despesa.IsEmpty()) return;
    motor::DesvinculaDespesaViagem(Q_Objeto_Custo_Empenho.Session(),
                                   valorBanco(Q_Viagem_Despesa.FieldByName("id_cte_viagem_despesa")));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::btnDespesaClick() {
    // The item is stored if it is being edited, but a browsed item is not forced into edit just to
    // look at the expenses.
    GravaItemNoLugar(false);
    MostraDespesasViagem(ui::createForm<TF_Nota_Entrada_Detalhe_Item_Despesa_Novo>(this, *this), nota(), Q_Objeto_Custo_Empenho,
                         Q_Viagem_Despesa);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton1Click() {
    auto* p = shell::forms::F_PesquisaGlobal2;
    if (!p) return;
    const data::Variant tabela = p->Open(
        "SELECT /*PRG #1757*/ t.id_tabela_rateio \"Tabela\", t.descricao \"Descrição\" FROM korva_ger.tabela_rateio t", 1, 2,
        1, shell::forms::pgWordSearch);
    // A null result means no table was chosen, and the number and description on screen stay as
    // they were.
    if (tabela.IsNull()) return;
    Edit2->SetText(tabela.AsString());
    // Setting the text from code does not make the edit lose focus, so the exit handler is called
    // here to fetch the description.
    Edit2Exit();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Edit2Exit() {
    std::string texto = Edit2->Text();
    const auto a = texto.find_first_not_of(' ');
    // Cuts blanks at both ends: for "  12 " the first non-blank is at 2 and the last at 3, so two
    // characters, "12", remain. A text of blanks alone becomes empty and ends the method.
    texto = a == std::string::npos ? std::string() : texto.substr(a, texto.find_last_not_of(' ') - a + 1);
    if (texto.empty()) return;
    const data::Variant d = shell::BuscaValorTabela("KORVA_GER.TABELA_RATEIO", "DESCRICAO", "ID_TABELA_RATEIO", data::Variant(texto));
    // A number that matches no table empties the label, so the description of the previous table
    // does not stay beside it.
    Label29->SetCaption(d.IsNull() ? "" : d.AsString());
}

// The database routine works from the stored item, so the item is saved before the question is
// asked; an empty table number ends the click after that save.
void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton2Click() {
    GravaItemNoLugar(true);
    if (Edit2->Text().empty()) return;
    if (ui::MessageDlg("Deseja incluir a Distribuição Financeira com base na Tabela " + Label29->Caption() + "?",
                       ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes)
        return;
    // The text is converted before the routine is called: input that is not a number shows the
    // error and aborts with no line inserted.
    double tabela = 0;
    try {
        tabela = data::StrToFloat(Edit2->Text());
    } catch (const std::exception&) {
        aviso("Valor Inválido!", ui::mtError);
        ui::Abort();
    }
    motor::ExecutaBlocoConfirmado(
        Q_Objeto_Custo_Empenho.Session(),
        "korva_ger.pkg_tabela_rateio_item.incluir_distribuicao_entrada(:p_id_tabela_rateio, :p_codigo_almoxarifado, "
        ":p_codigo_material, :p_sequencial_nota_entrada );",
        {{"p_id_tabela_rateio", tabela},
         {"p_codigo_almoxarifado", valorBanco(item().FieldByName("CODIGO_ALMOXARIFADO"))},
         {"p_codigo_material", valorBanco(item().FieldByName("CODIGO_MATERIAL"))},
         {"p_sequencial_nota_entrada", valorBanco(nota().FieldByName("SEQUENCIAL_NOTA_ENTRADA"))}});
    // The routine inserts the lines in the database, out of the query's sight, so they show only
    // after a reopen.
    reabre(Q_Objeto_Custo_Empenho);
}

// Has the database rework the lines of the stored item, found by its own sequence number. The item
// is saved first so the routine reads the current values, and the lines are reopened to show the
// result.
void TF_Nota_Entrada_Detalhe_Item_Novo::AtualizarDistribuicaoFinanceira() {
    GravaItemNoLugar(false);
    motor::ExecutaBlocoConfirmado(Q_Objeto_Custo_Empenho.Session(),
                                  "KORVA_MAT.PKG_ITEM_ENTRADA.atualizar_distribuicao_financ(:SEQUENCIAL_ITEM_ENTRADA);",
                                  {{"SEQUENCIAL_ITEM_ENTRADA", valorBanco(item().FieldByName("SEQUENCIAL_ITEM_ENTRADA"))}});
    reabre(Q_Objeto_Custo_Empenho);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::TabSheet2Show() {
    MostraColunasCusto(*cxGridDistribuicaoDBTableView1, nota(), MaterialFamiliaCombustivel());
}

void TF_Nota_Entrada_Detalhe_Item_Novo::LocalizacaoObjetoCustoPesquisa() { localizacao::PesquisaObjetoCusto(Q_Localizacao_Bem); }

void TF_Nota_Entrada_Detalhe_Item_Novo::LocalizacaoObjetoCustoValida(const data::Variant& codigo) {
    localizacao::ValidaObjetoCusto(Q_Localizacao_Bem, codigo);
}

// Keeps the sum in qtde_objeto for the form, then hands it to AvisaSoma with the item's converted
// quantity, against which the located assets are counted.
void TF_Nota_Entrada_Detalhe_Item_Novo::LocalizacaoRodape(double soma) {
    qtde_objeto = soma;
    localizacao::AvisaSoma(soma, item().FieldByName("QUANTIDADE_CONVERSAO"), cxGridLocalizacao);
}

}  // namespace invoices
