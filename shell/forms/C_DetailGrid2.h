#pragma once
// The record form base: edits the browse form's own cached-updates query in place.
#include "shell/forms/C_DetailGridBase.h"

namespace shell::forms {

class TF_DetailGrid2 : public DetailGridBase {
public:
    explicit TF_DetailGrid2(ui::Component* owner, std::string className = "TF_DetailGrid2")
        : DetailGridBase(owner, std::move(className), false) {}
    // Always asks "Deseja excluir registro?".
    void ExcluiRegistro(data::Query& MTable);
};

}  // namespace shell::forms
