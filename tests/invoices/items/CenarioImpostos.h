#pragma once
// The item form over the fake header with the header's real item query (its computed columns of the
// tax tabs: descriptions, process sums and retention totals), the customer's SUFRAMA columns on the
// invoice row, and the codes and look-up dialogs the tax tabs use.
#include <functional>
#include <string>

#include "CenarioItem.h"

namespace itens_teste {

class CenarioImpostos : public CenarioItem {
public:
    CenarioImpostos();
    ~CenarioImpostos();
    // The stored item opened in edit with the header's own query.
    void abre(const db::Params& valores);
    // The next look-up (TF_PesquisaGlobal2, or TF_PesquisaGlobal5 with cinco) answers the row whose
    // first column reads `escolha`, or cancels with an empty one; `linhas` receives what it offered.
    void escolhe(const std::string& escolha, std::vector<std::string>* linhas = nullptr, bool cinco = false);
};

}  // namespace itens_teste
