// The first-generation order dialog and the header's delivered purchase orders: adding an order
// after the header's checks, the row's checks before it is stored, removing it, and the items and
// totals the dialog brings from the order.
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_Ordem.h"

#include <cmath>
#include <stdexcept>

#include "invoices/rules/CriaControle.h"
#include "invoices/rules/DistribuicaoCusto.h"
#include "invoices/rules/DocumentosNota.h"
#include "invoices/rules/ValoresCampo.h"
#include "invoices/documents/OrdensNota.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace invoices {

namespace {

namespace doc = documentos;
using apoio::editando;

// A null or empty key becomes 0, so AsFloat is not asked to convert an empty text and the queries
// receive a number instead of null.
double chave(const data::Field& f) { return f.IsNull() || f.AsString().empty() ? 0 : f.AsFloat(); }

const char* const kVariasOrdens =
    "Operação não permitida! Está configurado nos Parâmetros Nota Entrada que não permite Várias Ordens de Compra para a mesma "
    "nota fiscal. Por favor verifique.";

// Ends in ui::Abort, so the caller's remaining steps do not run; b_add_ordemClick depends on this
// to stop before the dialog opens.
void erro(const std::string& texto) {
    ui::MessageDlg(texto, ui::mtError, {ui::mbOK});
    ui::Abort();
}

}  // namespace

// --- the dialog ---

namespace {

// The three edit names match the members Edit1, Edit2 and Edit4, which the constructor ties to
// data_, processo_ and valor_. A change in one place must follow in the other.
const PerfilDialogoOrdem kPerfilOrdem{"TF_Nota_Entrada_Detalhe_Ordem", "F_Nota_Entrada_Detalhe_Ordem", "Edit1", "Edit2", "Edit4",
                                      true, true};

// Gives the shared dialog its access to this header as callbacks. They hold references, so the
// header must outlive the dialog. This runs while the dialog's base is still being built: the last
// callback must not be called before construction ends, because atualizaDados uses cab_, which is
// set after the base.
CabecalhoOrdem ordensDe(TF_Nota_Entrada_Detalhe& c, TF_Nota_Entrada_Detalhe_Ordem& dialogo) {
    return {[&c]() -> data::Query& { return c.RegistroNota(); },
            c.Q_Ordem_Compra_Entregue,
            &c.DS_Ordem_Compra_Entregue,
            [&c] { return c.GERAR_ITEM_ENTRADA == 1 && c.TabSheetItens->TabVisible; },
            [&c](data::Query& q) { c.ReabreDaNota(q); },
            [&c, &dialogo] {
                c.ReabreDaNota(c.Q_Item_Entrada);
                dialogo.atualizaDados();
            }};
}

}  // namespace

TF_Nota_Entrada_Detalhe_Ordem::TF_Nota_Entrada_Detalhe_Ordem(ui::Component* owner, TF_Nota_Entrada_Detalhe& cabecalho)
    : TF_DialogoOrdemCompra(owner, kPerfilOrdem, ordensDe(cabecalho, *this)), Edit1(data_), Edit2(processo_), Edit4(valor_),
      cab_(cabecalho) {}

// The totals are written to the invoice record, and the header's exit handlers of DBEdit8 and
// DBEdit9 are passed along so that whatever depends on those fields follows, as if the user had
// left them.
void TF_Nota_Entrada_Detalhe_Ordem::atualizaDados() {
    AtualizaTotaisOrdens(cab_.RegistroNota(), [this] { cab_.DBEdit8Exit(nullptr); }, [this] { cab_.DBEdit9Exit(nullptr); });
}

// --- the header's purchase orders ---

void TF_Nota_Entrada_Detalhe::LigaEventosOrdens() {
    // The BeforePost hook sends each delivered order through OrdemEntregueAntesGravar before it is
    // stored, whichever path posts the row.
    LigaOrdensEntregues(
        Q_Ordem_Compra_Entregue, Upd_Ordem_Compra_Entregue, [this]() -> data::Query& { return RegistroNota(); },
        [this](data::DataSet& ds) { Q_Ordem_Compra_EntregueBeforePost(ds); });
    DS_Ordem_Compra_Entregue.SetDataSet(&Q_Ordem_Compra_Entregue);
    DBGrid1 = cria<ui::DBGrid>(this, "DBGrid1", GroupBox1);
    // The grid only shows the orders. Rows are added and removed through the buttons and the menu,
    // so the checks in their handlers cannot be bypassed by typing in a cell.
    DBGrid1->ReadOnly = true;
    DBGrid1->Columns = {colunaGrade("Ano", "ANO_ORDEM_COMPRA"), colunaGrade("Número", "NUMERO_ORDEM_COMPRA"),
                        colunaGrade("Conta Contábil", "CODIGO_EMPENHO"), colunaGrade("Prazo Pagamento", "PRAZO_PAGAMENTO")};
    DBGrid1->SetDataSource(&DS_Ordem_Compra_Entregue);
    b_add_ordem = cria<ui::SpeedButton>(this, "b_add_ordem", GroupBox1, "Adiciona");
    b_exclui_ordem = cria<ui::SpeedButton>(this, "b_exclui_ordem", GroupBox1, "Exclui");
    // The buttons and the menu items below share the same handlers. That is why the handlers test
    // the button's Enabled state themselves: a disabled button also stops the menu item.
    b_add_ordem->OnClick = [this](ui::Component* s) { b_add_ordemClick(s); };
    b_exclui_ordem->OnClick = [this](ui::Component* s) { b_exclui_ordemClick(s); };
    // The delivered orders' grid takes the form's inherited sub-grid menu.
    Adiciona1->OnClick = [this](ui::Component* s) { b_add_ordemClick(s); };
    Exclui1->OnClick = [this](ui::Component* s) { b_exclui_ordemClick(s); };
    DBGrid1->PopupMenu = PopupMenu2;
    // The header is passed twice, as the owner of the dialog and as the invoice form the dialog
    // works on.
    F_Nota_Entrada_Detalhe_Ordem = ui::createForm<TF_Nota_Entrada_Detalhe_Ordem>(this, *this);
    DialogosProprios.emplace_back(F_Nota_Entrada_Detalhe_Ordem);

    // Cattle purchase orders.
    LigaOrdensGado(qryOrdCompAnimais, updOrdCompAnimais,
                   "UPDATE KORVA_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO SET ID_NOTA_ENTRADA_ORD_COMP_GADO = :ID_NOTA_ENTRADA_ORD_COMP_GADO,"
                   " SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA, ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"
                   " WHERE ID_NOTA_ENTRADA_ORD_COMP_GADO = :OLD_ID_NOTA_ENTRADA_ORD_COMP_GADO");
    qryOrdCompAnimais.AfterOpen = [this](data::DataSet& ds) { qryOrdCompAnimaisAfterOpen(ds); };
    // This hook fills the link's own key and the invoice key, so btnAdicionaOcClick has only the
    // chosen order to set.
    qryOrdCompAnimais.AfterInsert = [this](data::DataSet& ds) { qryOrdCompAnimaisAfterInsert(ds); };
    dsOrdCompAnimais.SetDataSet(&qryOrdCompAnimais);
    grdOrdCompAnimais = cria<ui::DBGrid>(this, "grdOrdCompAnimais", groupOrdemCompraAnimais);
    grdOrdCompAnimais->ReadOnly = true;
    grdOrdCompAnimais->Columns = {colunaGrade("Número", "ID_ORDEM_COMPRA_GADO"), colunaGrade("Pecuarista", "PECUARISTA"),
                                  colunaGrade("Propriedade", "PROPRIEDADE"), colunaGrade("Valor", "VALOR_TOTAL")};
    grdOrdCompAnimais->SetDataSource(&dsOrdCompAnimais);
    btnAdicionaOc = cria<ui::SpeedButton>(this, "btnAdicionaOc", groupOrdemCompraAnimais, "Adiciona");
    btnExcluiOc = cria<ui::SpeedButton>(this, "btnExcluiOc", groupOrdemCompraAnimais, "Exclui");
    btnAdicionaOc->OnClick = [this](ui::Component* s) { btnAdicionaOcClick(s); };
    btnExcluiOc->OnClick = [this](ui::Component* s) { btnExcluiOcClick(s); };
    PopupMenuOrdCompAnimais = ui::make<ui::PopupMenu>(this, "PopupMenuOrdCompAnimais");
    PopupMenuOrdCompAnimais->AddItem(this, "AdicionaOc1", "Adiciona", "Ins", [this](ui::Component* s) { btnAdicionaOcClick(s); });
    PopupMenuOrdCompAnimais->AddItem(this, "ExcluiOc1", "Exclui", "Ctrl+Del", [this](ui::Component* s) { btnExcluiOcClick(s); });
    grdOrdCompAnimais->PopupMenu = PopupMenuOrdCompAnimais;

    // Fuel-supply orders of transport trips.
    Q_OrdemAbastecimento.SQL().SetText(doc::SqlOrdensAbastecimento());
    Q_OrdemAbastecimento.AfterOpen = [this](data::DataSet& ds) { Q_OrdemAbastecimentoAfterOpen(ds); };
    DS_OrdemAbastecimento.SetDataSet(&Q_OrdemAbastecimento);
    gridOrdemAbastecimento = cria<ui::DBGrid>(this, "gridOrdemAbastecimento", gbOrdemAbastecimento);
    gridOrdemAbastecimento->ReadOnly = true;
    gridOrdemAbastecimento->Columns = {colunaGrade("Abastecimento", "CODIGO_ORDEM_ABASTECIMENTO"), colunaGrade("Viagem", "ID_CTE_VIAGEM"),
                                       colunaGrade("Data Emissão", "DATA_EMISSAO")};
    gridOrdemAbastecimento->SetDataSource(&DS_OrdemAbastecimento);
    btnAdicionaOrdemAbastecimento = cria<ui::SpeedButton>(this, "btnAdicionaOrdemAbastecimento", gbOrdemAbastecimento, "Adiciona");
    btnExcluiOrdemAbastecimento = cria<ui::SpeedButton>(this, "btnExcluiOrdemAbastecimento", gbOrdemAbastecimento, "Exclui");
    btnAdicionaOrdemAbastecimento->OnClick = [this](ui::Component* s) { btnAdicionaOrdemAbastecimentoClick(s); };
    btnExcluiOrdemAbastecimento->OnClick = [this](ui::Component* s) { btnExcluiOrdemAbastecimentoClick(s); };
    PopupMenuOrdemAbastecimento = ui::make<ui::PopupMenu>(this, "PopupMenuOrdemAbastecimento");
    PopupMenuOrdemAbastecimento->AddItem(this, "AdicionaAbastecimento1", "Adiciona", "Ins",
                                         [this](ui::Component* s) { btnAdicionaOrdemAbastecimentoClick(s); });
    // The button's state is tested here, before the handler is called. The cattle and purchase
    // order menus leave that test to their handlers.
    PopupMenuOrdemAbastecimento->AddItem(this, "MenuItem15", "Exclui", "Ctrl+Del", [this](ui::Component* s) {
        if (btnExcluiOrdemAbastecimento->Enabled()) btnExcluiOrdemAbastecimentoClick(s);
    });
    gridOrdemAbastecimento->PopupMenu = PopupMenuOrdemAbastecimento;
}

// Adds an order in five steps: confirm if items already exist, save the invoice, check that
// another order is allowed, open the dialog, then recalculate and save again. Any answer other
// than Yes to the confirmation aborts before something is stored.
void TF_Nota_Entrada_Detalhe::b_add_ordemClick(ui::Component*) {
    if (!b_add_ordem->Enabled()) return;
    data::Query& r = RegistroNota();
    db::Session& s = r.Session();
    // 1.
    if (s.scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
                 {{"S", chave(r.FieldByName("SEQUENCIAL_NOTA_ENTRADA"))}})
                .asInt() > 0 &&
        ui::MessageDlg("Atencão! Existem itens lançados na Nota de Entrada. Confirmar a Operação ?", ui::mtConfirmation,
                       {ui::mbYes, ui::mbNo}) != ui::mrYes)
        ui::Abort();
    // 2.
    if (!editando(r)) r.Edit();
    // The first save comes before the order so that the invoice has a stored key to link to. The
    // record is put in edit mode before it, and again after it if the save has closed the edit,
    // because the later steps change its fields.
    Grava();
    if (!editando(r)) r.Edit();
    // 3.
    const double nota = chave(r.FieldByName("SEQUENCIAL_NOTA_ENTRADA"));
    // The orders already linked are looked up only if the company does not permit several. In that
    // case the first order passes, and with one linked the second is refused. The invoice key was
    // read after the save, so a new invoice is checked under its stored number.
    if (!documentos::PermiteVariasOrdens(s, chave(r.FieldByName("CODIGO_EMPRESA"))) && documentos::PossuiOrdemEntregue(s, nota))
        erro(kVariasOrdens);
    // 4.
    ReabreDaNota(Q_Ordem_Compra_Entregue);
    // The orders are read again before the dialog, so that it works on the current rows of this
    // invoice, and once more after it, so that the grid shows what was stored.
    F_Nota_Entrada_Detalhe_Ordem->NovoRegistro(Q_Ordem_Compra_Entregue);
    ReabreDaNota(Q_Ordem_Compra_Entregue);
    // 5.
    PesoNota();
    // The exit handlers are called directly to recalculate what depends on these fields without
    // the user visiting them. They must run before the second save, or the invoice would be stored
    // with the figures from before the order.
    DBEdit7Exit(nullptr);
    // The services value's exit makes the total of an invoice of services only.
    if (DBEdit29->OnExit) DBEdit29->OnExit(DBEdit29);
    if (!editando(r)) r.Edit();
    Grava();
    // The invoice is left in edit mode, so the user can go on with it.
    if (!editando(r)) r.Edit();
}

void TF_Nota_Entrada_Detalhe::b_exclui_ordemClick(ui::Component*) {
    // Active is tested before IsEmpty, so the query is not asked for rows while closed. Without a
    // row there is nothing to remove and the click is ignored.
    if (!b_exclui_ordem->Enabled() || !Q_Ordem_Compra_Entregue.Active() || Q_Ordem_Compra_Entregue.IsEmpty()) return;
    F_Nota_Entrada_Detalhe_Ordem->ExcluiRegistro(Q_Ordem_Compra_Entregue);
}

void TF_Nota_Entrada_Detalhe::Q_Ordem_Compra_EntregueBeforePost(data::DataSet& ds) {
    // validar_emissao_compra() is evaluated at each post, so a change in its result applies to the
    // next order stored.
    OrdemEntregueAntesGravar(RegistroNota(), ds, validar_emissao_compra());
}

// --- cattle purchase orders ---

void TF_Nota_Entrada_Detalhe::qryOrdCompAnimaisAfterOpen(data::DataSet& ds) {
    // FindField gives null for a missing column, so a query without VALOR_TOTAL still opens. The
    // format changes only how the value is displayed, not the value itself.
    if (data::Field* v = ds.FindField("VALOR_TOTAL")) v->DisplayFormat = "###,###,##0.00";
}

void TF_Nota_Entrada_Detalhe::qryOrdCompAnimaisAfterInsert(data::DataSet& ds) {
    // The number is drawn as soon as the row is inserted, before it is posted. A row that is then
    // cancelled has already used its number, so gaps are to be expected.
    ds.FieldByName("ID_NOTA_ENTRADA_ORD_COMP_GADO").SetAsFloat(shell::ProximoSequencial("KORVA_MAT.SQ_NOTA_ENTRADA_ORD_COMP_GADO"));
    // Copied from the record in memory, so the invoice must have its key before the insert;
    // btnAdicionaOcClick saves it first for this reason.
    ds.FieldByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(RegistroNota().FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
}

// The invoice is stored first; that one save does not ask for the cattle order the category may
// require, so the first order can be linked to a new invoice. The link is stored at once.
void TF_Nota_Entrada_Detalhe::btnAdicionaOcClick(ui::Component*) {
    if (!btnAdicionaOc->Enabled()) return;
    data::Query& r = RegistroNota();
    if (!editando(r)) r.Edit();
    // The flag is off only during this one save. It is restored on both ways out, whatever Grava
    // throws; left off, later saves would no longer ask for the cattle order.
    valida_ordem_compra_animais_ = false;
    try {
        Grava();
    } catch (...) {
        valida_ordem_compra_animais_ = true;
        throw;
    }
    valida_ordem_compra_animais_ = true;
    if (!editando(r)) r.Edit();
    if (grdOrdCompAnimais->CanFocus()) grdOrdCompAnimais->SetFocus();
    auto* p = shell::forms::F_PesquisaGlobal5;
    data::Variant escolhida;
    if (p) {
        const std::string sql = doc::SqlPesquisaOrdensGado();
        // The result stays null if the search window does not exist or nothing is chosen. Then no
        // link is made, but the invoice remains saved.
        escolhida = distribuicao::Pesquisa(*p, [&] { return p->Open(sql, 1, 4, 1, shell::forms::pgWordSearch); },
                                           {{"SEQUENCIAL_NOTA_ENTRADA", r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value()}});
    }
    if (!escolhida.IsNull()) {
        // A row can be inserted only in an open query, so it is opened for this invoice if it was
        // still closed.
        if (!qryOrdCompAnimais.Active()) ReabreDaNota(qryOrdCompAnimais);
        qryOrdCompAnimais.Insert();
        qryOrdCompAnimais.FieldByName("ID_ORDEM_COMPRA_GADO").SetValue(escolhida);
        try {
            // Post places the row in the query's cache, ApplyUpdates sends it to the database and
            // CommitUpdates clears the cache. The order is fixed, since each call works on the
            // result of the one before.
            qryOrdCompAnimais.Post();
            qryOrdCompAnimais.ApplyUpdates();
            qryOrdCompAnimais.CommitUpdates();
        } catch (...) {
            // The refused row is dropped from the cache; otherwise the next ApplyUpdates would
            // send it again. The grid is then read back to the stored state before the error goes
            // on.
            qryOrdCompAnimais.CancelUpdates();
            ReabreDaNota(qryOrdCompAnimais);
            throw;
        }
    }
    // The inserted row holds only keys. Reading again brings the rancher, property and value
    // columns the grid shows.
    ReabreDaNota(qryOrdCompAnimais);
}

void TF_Nota_Entrada_Detalhe::btnExcluiOcClick(ui::Component*) {
    if (!btnExcluiOc->Enabled() || !qryOrdCompAnimais.Active() || qryOrdCompAnimais.IsEmpty()) return;
    // Any answer other than Yes leaves the link in place.
    if (ui::MessageDlg("Deseja excluir registro?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes) return;
    try {
        qryOrdCompAnimais.Delete();
        qryOrdCompAnimais.ApplyUpdates();
        qryOrdCompAnimais.CommitUpdates();
    } catch (...) {
        // Cancelling brings back the row deleted only in the cache, so the grid does not hide a
        // link the database still has. After a success no new read is needed, because the row has
        // already left the query.
        qryOrdCompAnimais.CancelUpdates();
        ReabreDaNota(qryOrdCompAnimais);
        throw;
    }
}

// --- fuel-supply orders ---

void TF_Nota_Entrada_Detalhe::Q_OrdemAbastecimentoAfterOpen(data::DataSet& ds) {
    // Pads the code to five digits: 42 is shown as 00042, while 123456 keeps all six.
    if (data::Field* c = ds.FindField("CODIGO_ORDEM_ABASTECIMENTO")) c->DisplayFormat = "#00000";
}

// The chosen order of the supplier takes the invoice's key; the grid is read again even when the
// update fails, and the failure then goes on to the caller.
void TF_Nota_Entrada_Detalhe::btnAdicionaOrdemAbastecimentoClick(ui::Component*) {
    if (!btnAdicionaOrdemAbastecimento->Enabled()) return;
    if (gridOrdemAbastecimento->CanFocus()) gridOrdemAbastecimento->SetFocus();
    data::Query& r = RegistroNota();
    if (!editando(r)) r.Edit();
    // Saved before the search so that the invoice has a key to write into the order. The save
    // stands even if no order is chosen afterwards.
    Grava();
    if (!editando(r)) r.Edit();
    auto* p = shell::forms::F_PesquisaGlobal5;
    if (!p) return;
    const std::string sql = doc::SqlPesquisaOrdensAbastecimento();
    // The supplier comes from the saved record, so the search follows a supplier the user has just
    // changed. A null result means nothing was chosen, and the click ends without touching an
    // order.
    const data::Variant escolhida = distribuicao::Pesquisa(*p, [&] { return p->Open(sql, 1, 1, 1, shell::forms::pgWordSearch); },
                                                           {{"CODIGO_FORNECEDOR", r.FieldByName("CODIGO_FORNECEDOR").Value()}});
    if (escolhida.IsNull()) return;
    try {
        // There is no link table here, unlike the cattle orders: the order row itself carries the
        // invoice key. It can hold one invoice at a time, and since the condition is on the order
        // code alone, choosing an order that already has an invoice moves it to this one.
        r.Session().execute("UPDATE KORVA_FIS.CTE_VIAGEM_ABASTECIMENTO SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                            " WHERE CODIGO_ORDEM_ABASTECIMENTO = :CODIGO_ORDEM_ABASTECIMENTO",
                            {{"SEQUENCIAL_NOTA_ENTRADA", chave(r.FieldByName("SEQUENCIAL_NOTA_ENTRADA"))},
                             {"CODIGO_ORDEM_ABASTECIMENTO", distribuicao::ValorBanco(escolhida)}});
    } catch (...) {
        ReabreDaNota(Q_OrdemAbastecimento);
        throw;
    }
    ReabreDaNota(Q_OrdemAbastecimento);
}

}  // namespace invoices
