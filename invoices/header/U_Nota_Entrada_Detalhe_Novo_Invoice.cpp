// Foreign trade on the header: the invoice's expenses split over export invoices (the "Invoices" tab,
// one line per export invoice, each written as it is posted), and the import-declaration data every
// item of an import invoice must carry.
#include "invoices/rules/LinhasNota.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Novo_ItensApoio.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Novo_ItensSql.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace invoices {

using namespace itens;

namespace itens {

void LigaEventosInvoice(TF_Nota_Entrada_Detalhe_Novo& f) {
    data::Query& q = f.Q_NotaEntradaInvoice;
    linhas::PreparaInvoices(q, f.Upd_NotaEntradaInvoice, sql_itens::NotaEntradaInvoice());
    q.AfterOpen = [&f](data::DataSet& d) {
        if (data::Field* v = d.FindField("VALOR")) v->DisplayFormat = "###,###,##0.00";
        f.SomaInvoices();
    };
    q.AfterInsert = [&f](data::DataSet& d) { f.Q_NotaEntradaInvoiceAfterInsert(d); };
    q.BeforePost = [&f](data::DataSet& d) { f.Q_NotaEntradaInvoiceBeforePost(d); };
    q.AfterPost = [&f](data::DataSet& d) { f.Q_NotaEntradaInvoiceAfterPost(d); };
    q.AfterDelete = [&f](data::DataSet& d) { f.Q_NotaEntradaInvoiceAfterDelete(d); };
    f.Q_Invoice.SQL().SetText(sql_itens::Invoice());
    f.grdInvoice->Columns = {{"Empresa", "CODIGO_EMPRESA"}, {"Número Invoice", "NUMERO_INVOICE"},
                             {"Ordem de Venda", "ID_ORDEM_VENDA"}, {"Descrição", "DESCRICAO"}, {"Valor Despesa", "VALOR"}};
    f.grdInvoice->ReadOnly = false;
    f.grdInvoice->Footer = {{"VALOR", ui::SummaryKind::Sum, "0.00"}};
    // Only the expense value is typed; the export invoice comes from its search and brings its order.
    f.grdInvoice->Columns[1].Properties.ReadOnly = true;
    f.grdInvoice->Columns[2].Options.Editing = false;
    f.grdInvoice->Columns[2].Options.Focusing = false;
    f.grdInvoice->Columns[3].Options.Editing = false;
    // The invoice number is chosen through its cell's search button, or F3 on the cell.
    ui::GridColumn& numero = f.grdInvoice->Columns[1];
    numero.EditButton = true;
    numero.OnButtonClick = [&f](ui::DBGrid& g, const ui::GridColumn&) { f.NUMERO_INVOICEButtonClick(&g); };
    f.grdInvoice->OnKeyDown = [&f](ui::Component* g, int& key, unsigned) {
        if (key != 114 || f.grdInvoice->FocusedColumn() != 1) return;  // F3
        key = 0;
        f.NUMERO_INVOICEButtonClick(g);
    };
    f.Q_ItemNota.SQL().SetText(sql_itens::ItemNota());
}

}  // namespace itens

void TF_Nota_Entrada_Detalhe_Novo::Q_NotaEntradaInvoiceAfterInsert(data::DataSet& q) {
    linhas::NovaLinhaInvoice(q, Registro(), linhas::PerfilInvoicesNovo());
}

void TF_Nota_Entrada_Detalhe_Novo::NUMERO_INVOICEButtonClick(ui::Component*) {
    if (!shell::forms::F_PesquisaGlobal5) return;
    linhas::EscolheInvoice(Q_NotaEntradaInvoice, Q_Invoice,
                           shell::forms::F_PesquisaGlobal5->Open(sql_itens::PesquisaInvoice(), 2, 3, 0, shell::forms::pgWordSearch));
}

void TF_Nota_Entrada_Detalhe_Novo::Q_NotaEntradaInvoiceAfterPost(data::DataSet&) {
    linhas::GravaPendentes(Q_NotaEntradaInvoice);
    SomaInvoices();
}

void TF_Nota_Entrada_Detalhe_Novo::Q_NotaEntradaInvoiceAfterDelete(data::DataSet&) {
    linhas::GravaPendentes(Q_NotaEntradaInvoice);
    SomaInvoices();
}

void TF_Nota_Entrada_Detalhe_Novo::SomaInvoices() {
    valor_total_invoice = data::Variant(linhas::SomaInvoices(Q_NotaEntradaInvoice, Registro(), grdInvoice, linhas::PerfilInvoicesNovo()));
}

// Each missing value selects the item form's "Importação" tab and its inner tab before the focus.
void TF_Nota_Entrada_Detalhe_Novo::validaDadosImportacao() {
    FormularioItemEntrada& item = *F_Nota_Entrada_Detalhe_Item_Novo;
    linhas::ValidaDadosImportacao(Q_Item_Entrada_, [&item](const linhas::ExigenciaImportacao& e) {
        mostraAbaItem(item, "TS_Importacao");
        mostraAbaItem(item, e.aba);
        focaItem(item, e.controle);
    });
}

}  // namespace invoices
