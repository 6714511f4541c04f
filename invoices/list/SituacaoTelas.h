#pragma once
// The status captions and colours of the incoming-invoice lists come from the database
// (KORVA_NFE.DESCRICAO_SITUACAO_TELAS), so every installation labels and paints them alike.
#include <utility>
#include <vector>

#include "platform/ui/StdControls.h"

namespace invoices {

// Each check box takes the caption and font colour the database gives for its code.
void AplicaDescricaoSituacaoTelas(const std::vector<std::pair<const char*, ui::CheckBox*>>& caixas);

}  // namespace invoices
