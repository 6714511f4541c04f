// Foreign trade on the first-generation header: an expense invoice split over export invoices (tab
// "Invoices", each row written to the database as it is posted or deleted), and the import
// declaration data every item of an import invoice must carry before it is saved.
#include <cmath>
#include <cstdio>

#include "invoices/CriaControle.h"
#include "invoices/LinhasNota.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_ItensSql.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_Apoio.h"
#include "platform/db/Session.h"
#include "shell/U_KORVA.h"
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
    q.AfterInsert = [this](data::DataSet& d) {
        d.FieldByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
        d.FieldByName("ID_NOTA_ENTRADA_INVOICE").SetAsFloat(shell::ProximoSequencial("korva_mat.sq_nota_entrada_invoice"));
    };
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
    cxGrid1->ReadOnly = false;
    cxGrid1->SetDataSource(&DS_NotaEntradaInvoice);
    SpeedButton4 = cria<ui::SpeedButton>(this, "SpeedButton4", TabInvoice, "Adiciona");
    SpeedButton4->Hint = "Adiciona registro ";
    SpeedButton4->OnClick = [this](ui::Component* s) { SpeedButton4Click(s); };
    SpeedButton6 = cria<ui::SpeedButton>(this, "SpeedButton6", TabInvoice, "Exclui   ");
    SpeedButton6->Hint = "Exclui registro ";
    SpeedButton6->OnClick = [this](ui::Component* s) { SpeedButton6Click(s); };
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
    if (id_invoice.IsNull()) return;
    data::Query& q = Q_NotaEntradaInvoice;
    if (!editando(q)) q.Edit();
    q.FieldByName("ID_INVOICE").SetValue(id_invoice);
    Q_Invoice.Close();
    Q_Invoice.ParamByName("ID_INVOICE").SetValue(id_invoice);
    Q_Invoice.Open();
    for (const char* c : {"NUMERO_INVOICE", "ID_ORDEM_VENDA", "DESCRICAO", "CODIGO_EMPRESA"})
        q.FieldByName(c).SetValue(Q_Invoice.IsEmpty() ? data::Variant() : Q_Invoice.FieldByName(c).Value());
}

void TF_Nota_Entrada_Detalhe::Q_NotaEntradaInvoiceBeforePost(data::DataSet& q) {
    if (!TabInvoice->TabVisible) return;
    const bool repetida = !Registro()
                               .Session()
                               .query("SELECT /*PRG #1754*/ 1 FROM KORVA_MAT.NOTA_ENTRADA_INVOICE NEI"
                                      " WHERE NEI.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada"
                                      " AND NEI.ID_INVOICE = :id_invoice AND NEI.ID_NOTA_ENTRADA_INVOICE <> :id_nota_entrada_invoice",
                                      {{"sequencial_nota_entrada", valorDe(Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value())},
                                       {"id_invoice", valorDe(q.FieldByName("ID_INVOICE").Value())},
                                       {"id_nota_entrada_invoice", valorDe(q.FieldByName("ID_NOTA_ENTRADA_INVOICE").Value())}})
                               .empty();
    if (!repetida) return;
    ui::MessageDlg("OPeração não permitida ! Selecione uma invoice que não esteja relacionada para esta Nota de Entrada !",
                   ui::mtWarning, {ui::mbOK});
    // The offending row goes: a new one is dropped, a changed one returns to what is stored.
    q.Cancel();
    ui::Abort();
}

std::string TF_Nota_Entrada_Detalhe::SomaInvoices() {
    data::Query& q = Q_NotaEntradaInvoice;
    double soma = 0;
    if (q.Active()) {
        const data::Bookmark aqui = q.GetBookmark();
        q.DisableControls();
        for (q.First(); !q.Eof(); q.Next()) soma += apoio::numero(q.FieldByName("VALOR"));
        if (aqui) q.GotoBookmark(aqui);
        q.EnableControls();
    }
    valor_total_invoice = data::Variant(soma);
    // Compared in cents, as the footer shows them.
    const double centavos = std::round(soma * 100), total = std::round(apoio::numero(Registro().FieldByName("VALOR_TOTAL")) * 100);
    if (centavos > 0 && centavos > total) {
        ui::MessageDlg("A soma das despesas por Invoice não pode ultrapassar o Valor Total da Nota! ", ui::mtError, {ui::mbOK});
        if (cxGrid1->CanFocus()) cxGrid1->SetFocus();
    }
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", soma);
    return b;
}

// The import declaration data of the current item, in this order; the first one missing is
// refused and its control in the item form gets the focus. Customs expenses and IOF may be 0.
void TF_Nota_Entrada_Detalhe::validaDadosImportacao() {
    struct Exigencia {
        const char* campo;
        const char* mensagem;
        const char* controle;
        bool zeroFalta;
    };
    static const Exigencia exigencias[] = {
        {"TIPO_DI", "Para nota de importação é necessário informar o Tipo DI!", "cxDBRadioGroup2", false},
        {"NUMERO_DI", "Para nota de importação é necessário informar o Número DI!", "DBEdit62", false},
        {"DATA_REGISTRO_DI", "Para nota de importação é necessário informar a Data Registro DI!", "cxDBDateEdit1", false},
        {"ID_ENTIDADE_EXPORTADOR", "Código do exportador incorreto ou não informado!", "DBEdtExportador", false},
        {"UF_DESEMBARACO", "Para nota de importação é necessário informar a UF Desembaraço!", "DBEdit66", false},
        {"LOCAL_DESEMBARACO", "Para nota de importação é necessário informar o Local Desembaraço!", "DBEdit67", false},
        {"DATA_DESEMBARACO", "Para nota de importação é necessário informar a Data Desembaraco!", "cxDBDateEdit2", false},
        {"BASE_CALCULO_IMPORTACAO", "Para nota de importação é necessário informar a base de Cálculo do Imposto de Importação!",
         "DBEdit26", true},
        {"DESPESAS_ADUANEIRAS", "Para nota de importação é necessário informar o valor de despesas aduaneiras!", "DBEdit36",
         false},
        {"IOF", "Para nota de importação é necessário informar o imposto sobre operações financeiras (IOF)!", "DBEdit64", false},
    };
    for (const Exigencia& e : exigencias) {
        const data::Field& f = Q_Item_Entrada.FieldByName(e.campo);
        const bool falta = f.IsNull() || f.AsString().empty() || (e.zeroFalta && f.AsFloat() == 0);
        if (!falta) continue;
        ui::MessageDlg(e.mensagem, ui::mtWarning, {ui::mbOK});
        if (FocaControleItem) FocaControleItem(e.controle);
        ui::Abort();
    }
}

}  // namespace invoices
