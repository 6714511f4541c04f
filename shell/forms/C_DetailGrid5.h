#pragma once
// The later record form base: its texts come from its language table, the delete question is the
// caller's choice, and a grid title click re-sorts the grid's query.
#include "shell/forms/C_DetailGridBase.h"

namespace shell::forms {

class TF_DetailGrid5 : public DetailGridBase {
public:
    explicit TF_DetailGrid5(ui::Component* owner, std::string className = "TF_DetailGrid5")
        : DetailGridBase(owner, std::move(className), true) {}
    // Without the question, Retorno is the answer: 6 (Yes) deletes.
    void ExcluiRegistro(data::Query& MTable, bool Pergunta = true, int Retorno = 0);
    void CliqueTitulo(ui::DBGrid& grid, const ui::GridColumn& column);
    ui::LangTable& siLang_F_DetailGrid5() { return siLang; }
};

}  // namespace shell::forms
