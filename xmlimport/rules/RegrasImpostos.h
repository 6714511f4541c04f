#pragma once
// The tax-code, reduction and remittance cells of a mapping row (RegrasImpostos.cpp) and the CFOP cell
// (RegraCfop.cpp), as the registration binds them.
#include <string>

#include "platform/ui/GridColumn.h"
#include "xmlimport/engine/TF_Mapeamento.h"

namespace xmlimport::rules {

void ValidaCfopPara(engine::TF_Mapeamento& tela, data::Field& campo);
void ValidaIcmsPara(engine::TF_Mapeamento& tela, data::Field& campo);
void ValidaIpiPara(engine::TF_Mapeamento& tela, data::Field& campo);
void ValidaCofinsPara(engine::TF_Mapeamento& tela, data::Field& campo);
void MudaIcmsPara(engine::TF_Mapeamento& tela, data::Field& campo);
void MudaIpiPara(engine::TF_Mapeamento& tela, data::Field& campo);
void MudaCofinsPara(engine::TF_Mapeamento& tela, data::Field& campo);
// The ICMS reduction typed into its column (V3N "% Redução", V3 "Alíq Red.").
void ValidaReducao(engine::TF_Mapeamento& tela, ui::CellValidation& v);
void ValidaNotaRemessa(engine::TF_Mapeamento& tela, data::Field& campo);
// The remittance notes of a supplier holding a material: the look-up's list (numbers written in) or,
// with `validacao`, the key of the note :NOTA (the three values bound by the caller's names).
std::string SqlNotasRemessa(const std::string& fornecedor, const std::string& material, bool validacao);
void ZeraAliquotas(data::DataSet& itens);
void FormataAliquotas(data::DataSet& itens);

}  // namespace xmlimport::rules
