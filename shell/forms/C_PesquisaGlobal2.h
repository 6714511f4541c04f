#pragma once
// The word-search look-up over the caller's SELECT: the answer is one column of the chosen row.
#include "shell/forms/C_PesquisaGlobalBase.h"

namespace shell::forms {

class TF_PesquisaGlobal2 : public PesquisaGlobalBase {
public:
    explicit TF_PesquisaGlobal2(ui::Component* owner, std::string className = "TF_PesquisaGlobal2");
    // Null on cancel. DefaultOperator counts in this dialog's list: 1 Contendo, 2 Iniciado, ...
    data::Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);
    ui::SpeedButton* B_Pesquisa;
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;

}  // namespace shell::forms
