// The list's exports: each grid to a spreadsheet, and the stored XML of the invoices to a folder tree.
#include <cmath>
#include <memory>

#include "invoices/list/U_Nota_Entrada_ExportarXml.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "shell/U_KORVA.h"
#include "shell/U_KORVA_ExportaGrid.h"

namespace invoices {

namespace {
// Active is tested first, so IsEmpty is asked only of an open dataset; a list not yet searched or
// without rows exports nothing and shows no message.
bool temLinhas(const data::Query& q) { return q.Active() && !q.IsEmpty(); }
}  // namespace

void TF_Nota_Entrada_Novo::btn_ExportaExcelNotaEntradaClick(ui::Component*) {
    if (temLinhas(Q_Nota_Entrada)) shell::ExportaGridExcel(*grd_NotasEntrada);
}

void TF_Nota_Entrada_Novo::btnExportaExcelClick(ui::Component*) {
    if (temLinhas(Q_ImportaXML)) shell::ExportaGridExcel(*grd_ImportacaoXml);
}

void TF_Nota_Entrada_Novo::cxButton2Click(ui::Component*) {
    ui::Freed<TF_Nota_Entrada_ExportarXml> dialogo(ui::createForm<TF_Nota_Entrada_ExportarXml>(this));
    auto& d = *dialogo;
    d.EmpresaLista = EmpresaCombo();
    // Floor drops the time of day, so 45000.75 becomes 45000 and both date boxes start on the same
    // whole server day.
    const double hoje = std::floor(shell::DataHoraServidor());
    d.DataInicialEd->SetDate(hoje);
    d.DataFinalEd->SetDate(hoje);
    d.AtualizaDados();
    const std::pair<ui::Label*, ui::CheckBox*> legenda[] = {
        {d.lbAbertas, CkbAbertas},       {d.lbAdvertencias, CkbAdvertencia}, {d.lbDivergentes, CkbDivergentes},
        {d.lbCanceladas, CkbCanceladas}, {d.lbDenegadas, CkbDenegadas},      {d.lbFechadas, CkbFechadas}};
    // The dialog's legend takes its colours from the list's own check boxes, so both screens show
    // a status in the same colour.
    for (auto [rotulo, caixa] : legenda) rotulo->Font_.color = caixa->Font_.color;
    auto& q = d.Q_Nota_Entrada;
    // Only for this country code does the list's document mask replace the dialog's own number
    // format.
    if (codigo_pais_empresa == 5860) {
        q.FieldByName("NOTA_ENTRADA").DisplayFormat = mascara_numero_documento;
        q.FieldByName("NOTA_ENTRADA").EditMask = mascara_numero_documento;
    }
    q.FieldByName("VALOR_TOTAL").DisplayFormat = "###,###,##0.00";
    // The mask groups the 44 digits of the access key as 2, 4, 14, 2, 3, 9, 9 and 1.
    q.FieldByName("CHAVE_ACESSO_NFE").EditMask = "99-9999-99.999.999/9999-99-99-999-999999999-999999999-9;0;_";
    d.ShowModal();
}

}  // namespace invoices
