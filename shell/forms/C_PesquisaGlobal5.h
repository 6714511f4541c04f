#pragma once
// The later word-search look-up: ordered by the caller's field, "ROWID" columns hidden, and a search
// that finds exactly one row answers at once.
#include "shell/forms/C_PesquisaGlobalBase.h"

namespace shell::forms {

class TF_PesquisaGlobal5 : public PesquisaGlobalBase {
public:
    explicit TF_PesquisaGlobal5(ui::Component* owner, std::string className = "TF_PesquisaGlobal5");
    // Null on cancel. DefaultOperator counts in this dialog's list: 1 Iniciado, 2 Finalizado, 3 Contendo, ...
    data::Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                       const std::string& OrderField = "");
    ui::SpeedButton* B_Localiza;
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;

// The operator list of the later look-ups.
const std::vector<std::string>& OperadoresPesquisa5();

}  // namespace shell::forms
