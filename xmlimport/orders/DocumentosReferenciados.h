#pragma once
// The documents a mapped document refers to (RxMemoryDocRelacionados), written with the new invoice
// into KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS when its category relates documents: an NF-e by its key,
// linked to the company's own note of that key (TIPO "E" entry, "S" outgoing); a paper ("NF", model
// 1) or producer note ("NFP", model 4) by number, series and date, linked to the producer note of the
// cattle purchases ("R"); what is found nowhere as the reference itself says ("I").
#include "xmlimport/engine/TF_Mapeamento.h"

namespace xmlimport::orders {

// Runs inside the save's transaction; database errors reach the save.
void GravaDocumentosReferenciados(engine::TF_Mapeamento& tela, double SequencialNotaEntrada);

// The current NF-e 4.00 screen's related-documents grid: a CT-e's reference whose incoming note was
// not found (or is not closed) is drawn in red, and the panel saying so shows.
void cxGridDBTableView1CustomDrawCell(engine::TF_Mapeamento& tela, ui::DBGrid& grid, ui::CellDraw& cell);

}  // namespace xmlimport::orders
