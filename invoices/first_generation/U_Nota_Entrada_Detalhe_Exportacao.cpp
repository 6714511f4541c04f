// Foreign trade on the first-generation header: an expense invoice split over export invoices (tab
// "Invoices", each row written to the database as it is posted or deleted), and the import
// declaration data every item of an import invoice must carry before it is saved.
#include <cstdio>

#include "invoices/rules/CriaControle.h"
#include "invoices/rules/LinhasNota.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Novo_ItensSql.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_Apoio.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_ItensApoio.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "shell/U_KORVA.h"
#include "shell/U_KORVA_Controles.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace invoices {

using namespace primeira_geracao;

void TF_Nota_Entrada_Detalhe::LigaEventosExportacao() {
    data::Query& q = Q_NotaEntradaInvoice;
    linhas::PreparaInvoices(q, Upd_NotaEntradaInvoice, "SELECT * FROM(" + sql_itens::NotaEntradaInvoice() + ")");
    DS_NotaEntradaInvoice.SetDataSet(&q);
    q.AfterOpen = [this](data::DataSet& d) {
        if (data::Field* v = d.FindField("VALOR")) v->DisplayFormat = "###,###,##0.00";
        SomaInvoices();
    };
    q.AfterInsert = [this](data::DataSet& d) { linhas::NovaLinhaInvoice(d, Registro(), linhas::PerfilInvoicesPrimeiraGeracao()); };
    q.BeforePost = [this](data::DataSet& d) { Q_NotaEntradaInvoiceBeforePost(d); };
    q.AfterPost = [this](data::DataSet&) {
        linhas::GravaPendentes(Q_NotaEntradaInvoice);
        SomaInvoices();
    };
    q.AfterDelete = [this](data::DataSet&) {
        linhas::GravaPendentes(Q_NotaEntradaInvoice);
        SomaInvoices();
    };
    Q_Invoice.SQL().SetText(sql_itens::Invoice());
    cxGrid1 = cria<ui::DBGrid>(this, "cxGrid1", TabInvoice);
    cxGrid1->Columns = {colunaGrade("Empresa", "CODIGO_EMPRESA"), colunaGrade("Número Invoice", "NUMERO_INVOICE"),
                        colunaGrade("Ordem de Venda", "ID_ORDEM_VENDA"), colunaGrade("Descrição", "DESCRICAO"),
                        colunaGrade("Valor Despesa", "VALOR")};
    // The invoice is chosen through its number's button (or F3), which fills in its sales order.
    ui::GridColumn& numero = cxGrid1->Columns[1];
    numero.ReadOnly = true;
    numero.EditButton = true;
    numero.OnButtonClick = [this](ui::DBGrid&, const ui::GridColumn&) { cxGrid1DBTableView1NUMERO_INVOICEPropertiesButtonClick(cxGrid1); };
    for (std::size_t i : {std::size_t(2), std::size_t(3)}) cxGrid1->Columns[i].Options.Editing = false;
    cxGrid1->ReadOnly = false;
    // The lines' sum under the value column, which the close compares with the invoice's total.
    cxGrid1->Footer = {{"VALOR", ui::SummaryKind::Sum, "0.00"}};
    cxGrid1->SetDataSource(&DS_NotaEntradaInvoice);
    cxGrid1->OnKeyDown = [this](ui::Component* s, int& k, unsigned) {
        if (k == ui::VK_F1 + 2 && Q_NotaEntradaInvoice.Active() && !Q_NotaEntradaInvoice.IsEmpty())
            cxGrid1DBTableView1NUMERO_INVOICEPropertiesButtonClick(s);
    };
    SpeedButton4 = cria<ui::SpeedButton>(this, "SpeedButton4", TabInvoice, "Adiciona");
    SpeedButton4->Hint = "Adiciona registro ";
    SpeedButton4->OnClick = [this](ui::Component* s) { SpeedButton4Click(s); };
    SpeedButton6 = cria<ui::SpeedButton>(this, "SpeedButton6", TabInvoice, "Exclui   ");
    SpeedButton6->Hint = "Exclui registro ";
    SpeedButton6->OnClick = [this](ui::Component* s) { SpeedButton6Click(s); };
    PopupMenu11 = ui::make<ui::PopupMenu>(this, "PopupMenu11");
    PopupMenu11->AddItem(this, "MenuItem12", "Adiciona", "Ins", [this](ui::Component* s) { SpeedButton4Click(s); });
    PopupMenu11->AddItem(this, "MenuItem14", "Exclui", "Ctrl+Del", [this](ui::Component* s) { SpeedButton6Click(s); });
    cxGrid1->PopupMenu = PopupMenu11;
    // The export invoices and the freight rows of the invoice are read with the category's layout
    // (on show and on every category exit).
    Ganchos.DBEdit28Exit = [anterior = Ganchos.DBEdit28Exit](TF_Nota_Entrada_Detalhe& f) {
        for (data::Query* d : {&f.Q_NotaEntradaInvoice, &f.Q_Frete_Nota})
            if (!d->Active() || d->ParamByName("SEQUENCIAL_NOTA_ENTRADA").Value() !=
                                    f.Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value())
                f.ReabreComNota(*d);
        if (anterior) anterior(f);
    };
}

void TF_Nota_Entrada_Detalhe::SpeedButton4Click(ui::Component*) {
    if (!SpeedButton4->Enabled()) return;
    data::Query& r = Registro();
    if (!editando(r)) r.Edit();
    Grava();
    if (!editando(r)) r.Edit();
    if (!Q_NotaEntradaInvoice.Active() || Q_NotaEntradaInvoice.ParamByName("SEQUENCIAL_NOTA_ENTRADA").Value() !=
                                              r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value())
        ReabreComNota(Q_NotaEntradaInvoice);
    if (cxGrid1->CanFocus()) cxGrid1->SetFocus();
    // Already on a new line still waiting for its export invoice: the clerk stays on it.
    if (Q_NotaEntradaInvoice.State() == data::DataSetState::Insert && Q_NotaEntradaInvoice.FieldByName("ID_INVOICE").IsNull())
        return;
    Q_NotaEntradaInvoice.Append();
}

void TF_Nota_Entrada_Detalhe::SpeedButton6Click(ui::Component*) {
    if (!SpeedButton6->Enabled()) return;
    data::Query& r = Registro();
    if (!editando(r)) r.Edit();
    Grava();
    if (!editando(r)) r.Edit();
    if (ui::MessageDlg("Deseja excluir registro?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) == ui::mrYes &&
        Q_NotaEntradaInvoice.Active() && !Q_NotaEntradaInvoice.IsEmpty())
        Q_NotaEntradaInvoice.Delete();
}

// The invoice-number cell's look-up: the chosen export invoice with its sales order.
void TF_Nota_Entrada_Detalhe::EscolheInvoice(const data::Variant& id_invoice) {
    linhas::EscolheInvoice(Q_NotaEntradaInvoice, Q_Invoice, id_invoice);
}

void TF_Nota_Entrada_Detalhe::cxGrid1DBTableView1NUMERO_INVOICEPropertiesButtonClick(ui::Component*) {
    if (!shell::forms::F_PesquisaGlobal5) return;
    EscolheInvoice(shell::forms::F_PesquisaGlobal5->Open(sql_itens::PesquisaInvoice(), 2, 3, 3, shell::forms::pgWordSearch));
}

std::string TF_Nota_Entrada_Detalhe::SomaInvoices() {
    const double soma = linhas::SomaInvoices(Q_NotaEntradaInvoice, Registro(), cxGrid1, linhas::PerfilInvoicesPrimeiraGeracao());
    valor_total_invoice = data::Variant(soma);
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", soma);
    return b;
}

// The import declaration data of the current item; the control of the first one missing in the
// item form gets the focus.
void TF_Nota_Entrada_Detalhe::validaDadosImportacao() {
    linhas::ValidaDadosImportacao(Q_Item_Entrada, [this](const linhas::ExigenciaImportacao& e) {
        FormularioItemPrimeiraGeracao* item = ItemForm();
        if (ui::Control* c = item ? itens::controleItem(*item, e.controle) : nullptr) shell::FocaCampo(*c);
    });
}

}  // namespace invoices
