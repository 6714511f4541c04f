#pragma once
// What the item grid still lacks after the category built it: the rows the document gave none of, and
// each row whose own material or entry codes are empty, with the reason the building left it so. The
// screen shows the list under the grid (lblPendencias) and keeps it current as rows are completed.
#include <string>
#include <vector>

#include "xmlimport/engine/TF_Mapeamento.h"

namespace xmlimport::category {

// "Nenhum item foi montado: ..." when the grid has no row; otherwise one line per incomplete row,
// "Item 2 (EMB-VAC - SACO ...): material não informado (...); ...". Empty when every row is complete.
std::vector<std::string> PendenciasMapeamento(engine::TF_Mapeamento& tela);
// The row the grid stands on, as the lines name it: "Item 2 (EMB-VAC - SACO ...)".
std::string DescricaoItem(engine::TF_Mapeamento& tela);
// Refreshes lblPendencias (shown only while there is something to tell).
void MostraPendencias(engine::TF_Mapeamento& tela);

inline constexpr const char* kSemItens =
    "Nenhum item foi montado: o documento não traz itens (elementos det) para a categoria informada.";
inline constexpr const char* kTituloPendencias = "Itens ainda não mapeados:";

}  // namespace xmlimport::category
