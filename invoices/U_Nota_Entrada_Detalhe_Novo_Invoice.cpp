// Foreign trade on the header: the invoice's expenses split over export invoices (the "Invoices" tab,
// one line per export invoice, each written as it is posted), and the import-declaration data every
// item of an import invoice must carry.
#include "invoices/LinhasNota.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_ItensApoio.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_ItensSql.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace invoices {

using namespace itens;

namespace itens {

// Connects the export-invoice query of the form to its handlers and fills in the SQL texts used by
// the tab. The lambdas keep a reference to the form, so the form must outlive any event the query
// can still raise.
void LigaEventosInvoice(TF_Nota_Entrada_Detalhe_Novo& f) {
    data::Query& q = f.Q_NotaEntradaInvoice;
    linhas::PreparaInvoices(q, f.Upd_NotaEntradaInvoice, sql_itens::NotaEntradaInvoice());
    // The display format is set on each opening, and a query without VALOR is tolerated. Summing
    // here gives valor_total_invoice a value as soon as the lines are loaded, before any of them
    // is posted.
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
    f.Q_ItemNota.SQL().SetText(sql_itens::ItemNota());
}

}  // namespace itens

// The line gets its own id on insertion, not at the post, because the duplicate check in
// BeforePost uses that id to leave the line itself out of the search.
void TF_Nota_Entrada_Detalhe_Novo::Q_NotaEntradaInvoiceAfterInsert(data::DataSet& q) {
    q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    q.FieldByName("ID_NOTA_ENTRADA_INVOICE").SetAsFloat(shell::ProximoSequencial("KORVA_MAT.SQ_NOTA_ENTRADA_INVOICE"));
}

// Lets the user pick an invoice for the current line. The line is put into edit only after a
// choice was made, so leaving the search with nothing chosen changes nothing.
void TF_Nota_Entrada_Detalhe_Novo::NUMERO_INVOICEButtonClick(ui::Component*) {
    if (!shell::forms::F_PesquisaGlobal5) return;
    const data::Variant escolhido =
        shell::forms::F_PesquisaGlobal5->Open(sql_itens::PesquisaInvoice(), 2, 3, 0, shell::forms::pgWordSearch);
    if (escolhido.IsNull()) return;
    data::Query& q = Q_NotaEntradaInvoice;
    if (!emEdicao(q)) q.Edit();
    q.FieldByName("ID_INVOICE").SetValue(escolhido);
    Q_Invoice.Close();
    Q_Invoice.ParamByName("ID_INVOICE").SetValue(escolhido);
    Q_Invoice.Open();
    // These columns are copies taken from Q_Invoice for the grid. When the id finds no row they
    // are set to Null, so the line does not go on showing the data of the invoice chosen before.
    for (const char* c : {"NUMERO_INVOICE", "ID_ORDEM_VENDA", "DESCRICAO", "CODIGO_EMPRESA"})
        q.FieldByName(c).SetValue(Q_Invoice.IsEmpty() ? data::Variant() : Q_Invoice.FieldByName(c).Value());
}

void TF_Nota_Entrada_Detalhe_Novo::Q_NotaEntradaInvoiceBeforePost(data::DataSet& q) {
    if (!TabInvoice->TabVisible) return;
    const db::Value repetida = q.FindField("ID_INVOICE") ? Registro().Session().scalar(
        "SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA_INVOICE WHERE SEQUENCIAL_NOTA_ENTRADA = :S AND ID_INVOICE = :I"
        " AND ID_NOTA_ENTRADA_INVOICE <> :L",
        {{"S", valor(Registro(), "SEQUENCIAL_NOTA_ENTRADA")}, {"I", valor(q, "ID_INVOICE")},
         {"L", valor(q, "ID_NOTA_ENTRADA_INVOICE")}}) : db::Value();
    if (repetida.isNull()) return;
    ui::MessageDlg("Operação não permitida ! Selecione uma invoice que não esteja relacionada para esta Nota de Entrada !",
                   ui::mtWarning, {ui::mbOK});
    // A new line is dropped, a changed one returns to what is stored.
    q.Cancel();
    // The line was cancelled just above, so the post under way has to stop here.
    ui::Abort();
}

// Writing comes before summing: the next line's duplicate check reads the table, and the total
// must be judged on lines already stored.
void TF_Nota_Entrada_Detalhe_Novo::Q_NotaEntradaInvoiceAfterPost(data::DataSet&) {
    linhas::GravaPendentes(Q_NotaEntradaInvoice);
    SomaInvoices();
}

// The deletion is written straight away for the same check, so that an invoice just removed can be
// picked again.
void TF_Nota_Entrada_Detalhe_Novo::Q_NotaEntradaInvoiceAfterDelete(data::DataSet&) {
    linhas::GravaPendentes(Q_NotaEntradaInvoice);
    SomaInvoices();
}

// Recomputes valor_total_invoice from the lines in memory; a closed query gives 0 and an empty
// VALOR counts as 0. Exceeding the note's total only warns: with VALOR_TOTAL 1000 and lines of 600
// and 500, the sum of 1100 brings the message, but the lines stay as posted.
void TF_Nota_Entrada_Detalhe_Novo::SomaInvoices() {
    data::Query& q = Q_NotaEntradaInvoice;
    double soma = 0;
    if (q.Active()) {
        // The loop moves the query's own cursor, so the position is kept and restored, and the
        // controls are frozen to keep the grid from scrolling along.
        const data::Bookmark aqui = q.GetBookmark();
        q.DisableControls();
        for (q.First(); !q.Eof(); q.Next()) soma += num(q, "VALOR");
        if (aqui) q.GotoBookmark(aqui);
        q.EnableControls();
    }
    valor_total_invoice = data::Variant(soma);
    if (soma > 0 && soma > num(Registro(), "VALOR_TOTAL")) {
        ui::MessageDlg("A soma das despesas por Invoice não pode ultrapassar o Valor Total da Nota! ", ui::mtError, {ui::mbOK});
        if (grdInvoice->CanFocus()) grdInvoice->SetFocus();
    }
}

// Stops at the first missing field and leaves through Abort, so returning at all means that the
// data is complete. The item form must exist, as it is dereferenced without a test.
void TF_Nota_Entrada_Detalhe_Novo::validaDadosImportacao() {
    data::Query& q = Q_Item_Entrada_;
    FormularioItemEntrada& item = *F_Nota_Entrada_Detalhe_Item_Novo;
    struct Exigencia {
        const char* campo;
        const char* mensagem;
        const char* aba;
        const char* controle;
        bool zeroFalta;
    };
    // The order of the rows is the order in which the user is told of missing data. Tabs and
    // controls are found by name at run time: after renaming one on the form, the message still
    // appears but the page or focus is silently not set.
    static const Exigencia exigencias[] = {
        {"TIPO_DI", "Para nota de importação é necessário informar o Tipo DI!", "TabSheet3", "cxDBRadioGroup2", false},
        {"NUMERO_DI", "Para nota de importação é necessário informar o Número DI!", "TabSheet3", "DBEdit62", false},
        {"DATA_REGISTRO_DI", "Para nota de importação é necessário informar a Data Registro DI!", "TabSheet3", "cxDBDateEdit1",
         false},
        {"ID_ENTIDADE_EXPORTADOR", "Código do exportador incorreto ou não informado!", "TabSheet3", "DBEdtExportador", false},
        {"UF_DESEMBARACO", "Para nota de importação é necessário informar a UF Desembaraço!", "TabSheet3", "DBEdit66", false},
        {"LOCAL_DESEMBARACO", "Para nota de importação é necessário informar o Local Desembaraço!", "TabSheet3", "DBEdit67",
         false},
        {"DATA_DESEMBARACO", "Para nota de importação é necessário informar a Data Desembaraco!", "TabSheet3", "cxDBDateEdit2",
         false},
        {"BASE_CALCULO_IMPORTACAO",
         "Para nota de importação é necessário informar a base de Cálculo do Imposto de Importação!", "TabSheet11", "DBEdit26",
         true},
        {"DESPESAS_ADUANEIRAS", "Para nota de importação é necessário informar o valor de despesas aduaneiras!", "TabSheet11",
         "DBEdit36", false},
        {"IOF", "Para nota de importação é necessário informar o imposto sobre operações financeiras (IOF)!", "TabSheet11",
         "DBEdit64", false},
    };
    for (const Exigencia& e : exigencias) {
        const data::Field& f = q.FieldByName(e.campo);
        // Missing is Null or an empty text; spaces pass, and only the import base may not be 0.
        const bool falta = f.IsNull() || f.AsString().empty() || (e.zeroFalta && f.AsFloat() == 0);
        if (!falta) continue;
        ui::MessageDlg(e.mensagem, ui::mtWarning, {ui::mbOK});
        // Both pages are brought forward before the focus is set, because focaItem passes over a
        // control that cannot take it.
        mostraAbaItem(item, "TS_Importacao");
        mostraAbaItem(item, e.aba);
        focaItem(item, e.controle);
        ui::Abort();
    }
}

}  // namespace invoices
