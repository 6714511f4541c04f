// The list's exports: each grid to a spreadsheet.
#include "invoices/U_Nota_Entrada_Novo.h"
#include "shell/U_KORVA_ExportaGrid.h"

namespace invoices {

namespace {
bool temLinhas(const data::Query& q) { return q.Active() && !q.IsEmpty(); }
}  // namespace

void TF_Nota_Entrada_Novo::btn_ExportaExcelNotaEntradaClick(ui::Component*) {
    if (temLinhas(Q_Nota_Entrada)) shell::ExportaGridExcel(*grd_NotasEntrada);
}

void TF_Nota_Entrada_Novo::btnExportaExcelClick(ui::Component*) {
    if (temLinhas(Q_ImportaXML)) shell::ExportaGridExcel(*grd_ImportacaoXml);
}

}  // namespace invoices
