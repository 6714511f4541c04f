/*
 * Offers the word-search look-up over any SELECT the caller passes, leaving the dialog's work to
 * PesquisaGlobalBase. Open first hands the wrapped text and the defaults to Prepara, then lets
 * Executa produce the answer.
 */
#include "shell/forms/C_PesquisaGlobal2.h"

#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/ClausulasSql.h"

namespace shell::forms {

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(ui::Component* owner, std::string className)
    : PesquisaGlobalBase(owner, std::move(className),
                         {"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"}, "B_Pesquisa",
                         "&Pesquisar") {
    // A second name for the button the base created, not another button.
    B_Pesquisa = BotaoPesquisa;
    Query.AfterOpen = [this](data::DataSet& ds) { ColunasDaQuery(*DBGrid1, ds); };
    OnShow = [this](ui::Component*) {
        if (Word_Search->Showing() && Panel1->Visible() && Word_Search->CanFocus()) Word_Search->SetFocus();
    };
}

data::Variant TF_PesquisaGlobal2::Open(const std::string& SQL, int ResultField_, int DefaultField, int DefaultOperator,
                                       pgStyle Style) {
    // The caller's SELECT becomes a subquery, so the search condition can be added outside it
    // whatever clauses it already has.
    Prepara({"SELECT * FROM (", SQL, ")", kClausulaWhere, kClausulaOrderBy}, DefaultField, DefaultOperator, Style);
    return Executa(ResultField_);
}

}  // namespace shell::forms
