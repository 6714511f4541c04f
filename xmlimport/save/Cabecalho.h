#pragma once
// The steps of the save that write the invoice as a whole.
#include "xmlimport/engine/TF_Mapeamento.h"

namespace xmlimport::save {

using engine::TF_Mapeamento;

// Orders the rows by material, takes the note's sequence (told to the current header form on the
// current NF-e 4.00 screen) and writes the header row.
void GravaCabecalho(TF_Mapeamento& tela);
// The current NF-e 4.00 screen's cattle purchase orders, occurrence reports and return rule.
void GravaVinculosCabecalho(TF_Mapeamento& tela);

}  // namespace xmlimport::save
