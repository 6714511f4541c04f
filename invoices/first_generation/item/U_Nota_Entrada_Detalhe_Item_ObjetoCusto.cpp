// The first-generation item's financial distribution (tab "Distribuição Financeira"): its cost lines
// over accounts, cost objects and assets, the balance still to distribute, the line dialog, the
// trip-expense import, the database's rebuild of the distribution, and the asset tab's cost-object
// look-up. The line rules and the dialog are the ones the second-generation item uses; each line is
// written at once, after the item itself was saved in place.
#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item_Despesa.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe.h"
#include "invoices/items/PesquisasPatrimonio.h"
#include "invoices/items/engine/FilhosItem.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"

namespace invoices {

namespace {

using apoio::valorBanco;

// A null amount counts as zero in the balance and warehouse tests below.
double num(const data::Field& f) { return f.IsNull() ? 0 : f.AsFloat(); }

// A name the query does not have is passed over silently, so a misspelt parameter shows up as
// wrong rows and not as an error here.
void parametro(data::Query& q, const char* nome, const data::Variant& valor) {
    if (data::Param* p = q.GetParams().FindParam(nome)) p->SetValue(valor);
}

// Takes no values: the BeforeOpen handlers of the cost lines and of the totals read the parameters
// from the item each time, so closing and opening is enough to follow a changed item.
void reabre(data::Query& q) {
    q.Close();
    q.Open();
}

// One row per item of the material on the invoice, the first one counts. The invoice's discount is
// shared by goods value unless an item carries a discount of its own (:VALOR_DESCONTO is the current
// item's, not yet stored).
const char* const kSqlTotalCustoItem =
    "SELECT /*PRG #1757*/ X.VALOR_DISTRIBUIDO, X.VALOR_TOTAL, X.VALOR_MERCADORIA,\n"
    "       CASE WHEN X.SEM_RATEIO = 1\n"
    "            THEN NVL(ROUND(X.VALOR_TOTAL + NVL(X.VALOR_FRETE, 0), 2) - X.VALOR_DISTRIBUIDO, 0)\n"
    "            ELSE NVL(ROUND(X.VALOR_TOTAL + NVL(X.VALOR_FRETE, 0)\n"
    "                           - ROUND(X.DESCONTOS * (NVL(X.VALOR_MERCADORIA, 0) * 100 / X.BASE_NOTA) / 100, 2), 2)\n"
    "                     - X.VALOR_DISTRIBUIDO, 0)\n"
    "       END A_DISTRIBUIR\n"
    "  FROM (SELECT I.SEQUENCIAL_ITEM_ENTRADA,\n"
    "               (SELECT NVL(SUM(O.VALOR), 0) FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA O\n"
    "                 WHERE O.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA\n"
    "                   AND O.CODIGO_MATERIAL = I.CODIGO_MATERIAL) VALOR_DISTRIBUIDO,\n"
    "               NVL(I.VALOR_TOTAL, 0) + NVL(I.DESPESAS_ACESSORIAS, 0) VALOR_TOTAL, I.VALOR_MERCADORIA, I.VALOR_FRETE,\n"
    "               N.DESCONTOS, NVL(N.TOTAL_PRODUTOS, 0) + NVL(N.VALOR_SERVICO, 0) BASE_NOTA,\n"
    "               CASE WHEN (SELECT NVL(SUM(O.VALOR_DESCONTO_ITEM), 0) FROM KORVA_MAT.ITEM_ENTRADA O\n"
    "                           WHERE O.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA\n"
    "                             AND O.SEQUENCIAL_ITEM_ENTRADA <> I.SEQUENCIAL_ITEM_ENTRADA) + NVL(:VALOR_DESCONTO, 0) > 0\n"
    "                      OR NVL(N.TOTAL_PRODUTOS, 0) + NVL(N.VALOR_SERVICO, 0) = 0\n"
    "                      OR NVL(N.DESCONTOS, 0) = 0 THEN 1 ELSE 0 END SEM_RATEIO\n"
    "          FROM KORVA_MAT.NOTA_ENTRADA N, KORVA_MAT.ITEM_ENTRADA I\n"
    "         WHERE N.SEQUENCIAL_NOTA_ENTRADA = :NOTA_ENTRADA\n"
    "           AND I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA\n"
    "           AND I.CODIGO_MATERIAL = :MATERIAL) X\n"
    " ORDER BY X.SEQUENCIAL_ITEM_ENTRADA";

}  // namespace

// Builds the tab's buttons, grid and menu, ties the datasets to their handlers and creates the
// line dialog. Menu entries and the double click go through the buttons' Click, so there is one
// path for each action.
void TF_Nota_Entrada_Detalhe_Item::LigaEventosObjetoCusto() {
    ui::TabSheet* aba = TabSheet2;
    b_add_obj_custo_empenho = cria<ui::SpeedButton>(this, "b_add_obj_custo_empenho", aba, "Adiciona");
    b_modify_obj_custo_empenho = cria<ui::SpeedButton>(this, "b_modify_obj_custo_empenho", aba, "Modifica");
    b_exc_obj_custo_empenho = cria<ui::SpeedButton>(this, "b_exc_obj_custo_empenho", aba, "Exclui");
    btnDespesa = cria<ui::SpeedButton>(this, "btnDespesa", aba, "Despesa");
    btnDespesa->Hint = "Incluir despesas de viagem";
    // The grid of the tab is the one below; the form's first grid stays out of sight.
    DBGrid1->SetVisible(false);
    cxGridDistribuicaoDBTableView1 = cria<ui::DBGrid>(this, "cxGridDistribuicaoDBTableView1", aba);
    ui::DBGrid* g = cxGridDistribuicaoDBTableView1;
    PreparaGradeCusto(*g, DS_Objeto_Custo_Empenho);
    Adiciona1->OnClick = [this](ui::Component*) { b_add_obj_custo_empenho->Click(); };
    Modifica1->OnClick = [this](ui::Component*) { b_modify_obj_custo_empenho->Click(); };
    Exclui1->OnClick = [this](ui::Component*) { b_exc_obj_custo_empenho->Click(); };
    Despesa1 = PopupMenu2->AddItem(this, "Despesa1", "Despesa", "", [this](ui::Component*) { btnDespesa->Click(); });
    g->PopupMenu = PopupMenu2;
    g->OnDblClick = [this](ui::Component*) { b_modify_obj_custo_empenho->Click(); };
    // The fuel and service-order columns follow the item's material each time the tab shows.
    aba->OnShow = [this](ui::Component*) { TabSheet2Show(); };
    b_add_obj_custo_empenho->OnClick = [this](ui::Component*) { b_add_obj_custo_empenhoClick(); };
    b_modify_obj_custo_empenho->OnClick = [this](ui::Component*) { b_modify_obj_custo_empenhoClick(); };
    b_exc_obj_custo_empenho->OnClick = [this](ui::Component*) { b_exc_obj_custo_empenhoClick(); };
    btnDespesa->OnClick = [this](ui::Component*) { btnDespesaClick(); };

    // The statements come from the shared engine, while the handlers below supply this item's
    // parameters, defaults and checks.
    data::Query& l = Q_Objeto_Custo_Empenho;
    l.SQL().SetText(motor::kSqlObjetoCustoEmpenho);
    motor::PreencheAtualizacaoObjetoCusto(UPD_Objeto_Custo_Empenho);
    // Posted lines stay in memory until the updates are applied, using the statements put into
    // UPD_Objeto_Custo_Empenho just above.
    l.CachedUpdates = true;
    l.UpdateObject = &UPD_Objeto_Custo_Empenho;
    l.BeforeOpen = [this](data::DataSet&) { Q_Objeto_Custo_EmpenhoBeforeOpen(); };
    l.AfterOpen = [this](data::DataSet&) { Q_Objeto_Custo_EmpenhoAfterOpen(); };
    l.AfterInsert = [this](data::DataSet&) { Q_Objeto_Custo_EmpenhoAfterInsert(); };
    l.BeforePost = [this](data::DataSet&) { Q_Objeto_Custo_EmpenhoBeforePost(); };
    l.BeforeDelete = [this](data::DataSet&) { Q_Objeto_Custo_EmpenhoBeforeDelete(); };
    // The balance is total plus freight, less the item's share of the invoice discount, less what
    // is distributed. Take total 1000, freight 50, goods 900 on an invoice base of 1800, discount
    // 100 and 600 distributed: the share is 50% of 100, so 1050 - 50 - 600 = 400. If an item has
    // its own discount, the base is zero or the invoice has no discount, the share is left out and
    // the balance is 450; this also avoids dividing by a zero base. The distributed sum covers the
    // material on the whole invoice.
    Q_Total_Custo.SQL().SetText(kSqlTotalCustoItem);
    DS_Total_Custo.SetDataSet(&Q_Total_Custo);
    Q_Total_Custo.BeforeOpen = [this](data::DataSet&) { Q_Total_CustoBeforeOpen(); };
    Q_Total_Custo.AfterOpen = [this](data::DataSet&) { Q_Total_CustoAfterOpen(); };
    Q_Viagem_Despesa.SQL().SetText(motor::kSqlViagemDespesa);
    // Makes the trip expenses the detail of the cost line the cursor is on.
    // Q_Objeto_Custo_EmpenhoBeforeDelete relies on this to find the expense of the line being
    // deleted.
    Q_Viagem_Despesa.SetDataSource(&DS_Objeto_Custo_Empenho);
    Q_VerificaOrdemServicoIndustrial.SQL().SetText(motor::kSqlOrdensServicoDaNota);

    // The asset tab's cost object.
    SpeedButton7->OnClick = [this](ui::Component*) { SpeedButton7Click(); };
    F3Clica(DBEdit23, SpeedButton7);

    // Created once and kept for adding, changing and deleting lines; the check before a post
    // receives it as well.
    ObjetoCustoDetalhe = ui::createForm<TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe>(this, *this);
    // The show reopens the lines; their expenses and the totals follow.
    auto antes = Ganchos.AoMostrar;
    // The handler set earlier is kept and runs first. Replacing it without calling it would drop
    // whatever had been attached to the show, and the test guards against calling an empty one.
    Ganchos.AoMostrar = [antes](TF_Nota_Entrada_Detalhe_Item& f) {
        if (antes) antes(f);
        reabre(f.Q_Viagem_Despesa);
        reabre(f.Q_Total_Custo);
    };
}

// --- datasets ---------------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::Q_Objeto_Custo_EmpenhoBeforeOpen() {
    // The lines are looked up by warehouse, material and invoice, not by the item's own key.
    // Changing one of these on the item changes which lines the next opening finds.
    data::Query& l = Q_Objeto_Custo_Empenho;
    parametro(l, "ALMOXARIFADO", item().FieldByName("CODIGO_ALMOXARIFADO").Value());
    parametro(l, "MATERIAL", item().FieldByName("CODIGO_MATERIAL").Value());
    parametro(l, "SEQUENCIAL_NOTA_ENTRADA", item().FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
}

void TF_Nota_Entrada_Detalhe_Item::Q_Objeto_Custo_EmpenhoAfterOpen() { FormataLinhasCusto(Q_Objeto_Custo_Empenho); }

void TF_Nota_Entrada_Detalhe_Item::Q_Objeto_Custo_EmpenhoAfterInsert() {
    // The defaults are given the totals as well as the item, which is why
    // b_add_obj_custo_empenhoClick reopens Q_Total_Custo before it starts a new line.
    PadroesLinhaCusto(Q_Objeto_Custo_Empenho, Q_Total_Custo, item());
}

void TF_Nota_Entrada_Detalhe_Item::Q_Objeto_Custo_EmpenhoBeforePost() {
    // The check comes first, so a line it stops by aborting leaves the remembered unit price as it
    // was.
    ChecaLinhaCusto(Q_Objeto_Custo_Empenho, item(), ObjetoCustoDetalhe);
    ValorUnitarioAntigo = num(item().FieldByName("VALOR_UNITARIO"));
}

// Inside the delete's transaction: the line's first trip expense can be imported again.
void TF_Nota_Entrada_Detalhe_Item::Q_Objeto_Custo_EmpenhoBeforeDelete() {
    // A line without trip expenses passes a null value on to DesvinculaDespesaViagem.
    const db::Value despesa = Q_Viagem_Despesa.Active() && !Q_Viagem_Despesa.IsEmpty()
                                  ? valorBanco(Q_Viagem_Despesa.FieldByName("id_cte_viagem_despesa"))
                                  : db::Value();
    motor::DesvinculaDespesaViagem(Q_Objeto_Custo_Empenho.Session(), despesa);
}

void TF_Nota_Entrada_Detalhe_Item::Q_Total_CustoBeforeOpen() {
    // The discount is read from the record in memory, so an amount typed but not yet saved already
    // counts in the balance.
    parametro(Q_Total_Custo, "VALOR_DESCONTO", item().FieldByName("VALOR_DESCONTO_ITEM").Value());
    parametro(Q_Total_Custo, "MATERIAL", item().FieldByName("CODIGO_MATERIAL").Value());
    parametro(Q_Total_Custo, "NOTA_ENTRADA", item().FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
}

void TF_Nota_Entrada_Detalhe_Item::Q_Total_CustoAfterOpen() { FormataTotaisCusto(Q_Total_Custo); }

// --- the tab's buttons ------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::HabilitaMaterialPorCusto() {
    // The cost lines are found through the item's material, so material and its search button are
    // locked while there are lines; otherwise a changed material would leave them behind. A closed
    // query counts as having no lines.
    const bool semLinhas = !Q_Objeto_Custo_Empenho.Active() || Q_Objeto_Custo_Empenho.IsEmpty();
    DBEdit1->SetEnabled(semLinhas);
    b_fornecedor->SetEnabled(semLinhas);
}

// Adds a line in a fixed order: check the warehouse, save the item, refresh the balance, refuse
// when nothing is left, then open the dialog. Each refusal ends in an abort, so the dialog opens
// only after all of them have passed.
void TF_Nota_Entrada_Detalhe_Item::b_add_obj_custo_empenhoClick() {
    if (!b_add_obj_custo_empenho->Enabled()) return;
    data::Query& i = item();
    // The warehouse is checked only when the item has one. An empty answer from ValidaAlmoxarifado
    // is a refusal: the focus goes back to DBEdit1, direct application is set to 0 and no line is
    // started.
    const double almoxarifado = num(i.FieldByName("CODIGO_ALMOXARIFADO"));
    if (almoxarifado > 0 && cabecalho_.ValidaAlmoxarifado(almoxarifado, num(i.FieldByName("CODIGO_EMPRESA")),
                                                          num(i.FieldByName("CODIGO_MATERIAL")))
                                .empty()) {
        apoio::foca(DBEdit1);
        if (!emEdicao()) i.Edit();
        i.FieldByName("APLICACAO_DIRETA").SetAsFloat(0);
        ui::Abort();
    }
    // The save comes before the totals are reopened, because the balance is computed from the
    // stored item and would otherwise use its old values.
    if (!emEdicao()) i.Edit();
    SalvaItemAntesDeDetalhe();
    reabre(Q_Total_Custo);
    // A zero balance alone is not enough to refuse. With 100 to distribute and 100 distributed the
    // user is stopped, but an item that has no value and no lines yet also shows 0 and may go on.
    if (!Q_Total_Custo.IsEmpty() && num(Q_Total_Custo.FieldByName("A_DISTRIBUIR")) == 0 &&
        num(Q_Total_Custo.FieldByName("VALOR_DISTRIBUIDO")) > 0) {
        ui::MessageDlg("Não há mais Saldo a ser Distribuído!!!", ui::mtWarning, {ui::mbOK});
        ui::Abort();
    }
    if (!ValidaNotaAlmoxarifado()) ui::Abort();
    if (!Q_Objeto_Custo_Empenho.Active()) reabre(Q_Objeto_Custo_Empenho);
    ObjetoCustoDetalhe->NovoRegistro(Q_Objeto_Custo_Empenho);
    // The first line added locks the material.
    HabilitaMaterialPorCusto();
}

// Saves the item and then opens the dialog on the line that was selected. Without an open query
// holding at least one line it does nothing.
void TF_Nota_Entrada_Detalhe_Item::b_modify_obj_custo_empenhoClick() {
    if (!b_modify_obj_custo_empenho->Enabled() || !Q_Objeto_Custo_Empenho.Active() || Q_Objeto_Custo_Empenho.IsEmpty())
        return;
    // The key is taken before the save, which may move the cursor or reopen the lines; Locate then
    // returns to the same line.
    const data::Variant chave = Q_Objeto_Custo_Empenho.FieldByName("ID_OBJETO_CUSTO_ITEM_ENTRADA").Value();
    if (!emEdicao()) item().Edit();
    SalvaItemAntesDeDetalhe();
    // Tested a second time because saving the item can change what the tab allows.
    if (!b_modify_obj_custo_empenho->Enabled()) return;
    Q_Objeto_Custo_Empenho.Locate("ID_OBJETO_CUSTO_ITEM_ENTRADA", chave);
    ObjetoCustoDetalhe->AlteraRegistro(Q_Objeto_Custo_Empenho);
}

void TF_Nota_Entrada_Detalhe_Item::b_exc_obj_custo_empenhoClick() {
    if (!b_exc_obj_custo_empenho->Enabled() || !Q_Objeto_Custo_Empenho.Active() || Q_Objeto_Custo_Empenho.IsEmpty()) return;
    // Deleting the line fires Q_Objeto_Custo_EmpenhoBeforeDelete, which releases its trip expense.
    // Once the last line is gone, the call below makes the material editable again.
    ObjetoCustoDetalhe->ExcluiRegistro(Q_Objeto_Custo_Empenho);
    HabilitaMaterialPorCusto();
}

void TF_Nota_Entrada_Detalhe_Item::btnDespesaClick() {
    // The item is stored before the import, which adds cost lines that belong to it. Unlike the
    // line dialog, the expense form is created anew for each click.
    SalvaItemAntesDeDetalhe();
    MostraDespesasViagem(ui::createForm<TF_Nota_Entrada_Detalhe_Item_Despesa>(this, *this), nota(), Q_Objeto_Custo_Empenho,
                         Q_Viagem_Despesa);
}

// Lets the database redo the item's distribution. The item is saved first because the procedure
// receives only its key and so works on the stored values, and the lines are reopened afterwards
// to show the result.
void TF_Nota_Entrada_Detalhe_Item::AtualizarDistribuicaoFinanceira() {
    SalvaItemAntesDeDetalhe();
    motor::ExecutaBlocoConfirmado(Q_Objeto_Custo_Empenho.Session(),
                                  "KORVA_MAT.PKG_ITEM_ENTRADA.atualizar_distribuicao_financ(:SEQUENCIAL_ITEM_ENTRADA);",
                                  {{"SEQUENCIAL_ITEM_ENTRADA", valorBanco(item().FieldByName("SEQUENCIAL_ITEM_ENTRADA"))}});
    reabre(Q_Objeto_Custo_Empenho);
}

// --- what the tab and its dialog read ------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::TabSheet2Show() {
    // The fuel test is made at each show, so a material changed on another tab is reflected in the
    // columns.
    MostraColunasCusto(*cxGridDistribuicaoDBTableView1, nota(), MaterialFamiliaCombustivel());
}

bool TF_Nota_Entrada_Detalhe_Item::MaterialFamiliaCombustivel() {
    return motor::MaterialFamiliaCombustivel(item().Session(), valorBanco(item().FieldByName("CODIGO_MATERIAL")),
                                             valorBanco(nota().FieldByName("CODIGO_EMPRESA")));
}

// Gives 0 when the header's query is closed or empty, lacks the field or holds a null there, so
// callers need not tell these cases apart.
int TF_Nota_Entrada_Detalhe_Item::referenciada() {
    data::Query& q = cabecalho_.Q_VerificaNotasReferenciadas;
    if (!q.Active() || q.IsEmpty()) return 0;
    data::Field* f = q.FindField("referenciada");
    return f ? int(num(*f)) : 0;
}

void TF_Nota_Entrada_Detalhe_Item::SpeedButton7Click() {
    apoio::foca(DBEdit23);
    const data::Variant v = apoio::pesquisa(pesquisas::kObjetosCustoAtivos, 2, 1);
    // Leaving here, before the item is put into edit, means a search closed without a choice
    // changes nothing.
    if (v.IsNull()) return;
    if (!emEdicao()) item().Edit();
    item().FieldByName("CODIGO_OBJETO_CUSTO_BEM").SetValue(v);
    // Setting the field from code does not count as leaving the edit, so its exit handling is
    // called by hand and the chosen code is treated like a typed one.
    DBEdit23Exit();
}

}  // namespace invoices
