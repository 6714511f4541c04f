/*
 * Offers the later word-search look-up, with an optional order and with ROWID kept out of sight in
 * both grid and field list. Open builds the text, calls Prepara, adjusts the field list and the
 * focus for the chosen style, and then runs Executa.
 */
#include "shell/forms/C_PesquisaGlobal5.h"

#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/ClausulasSql.h"

namespace shell::forms {

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

// DefaultOperator is a 1-based place in this list: 3 is "Contendo" here but 1 in
// TF_PesquisaGlobal2, so numbers cannot be carried from one dialog to the other.
const std::vector<std::string>& OperadoresPesquisa5() {
    static const std::vector<std::string> ops = {"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"};
    return ops;
}

TF_PesquisaGlobal5::TF_PesquisaGlobal5(ui::Component* owner, std::string className)
    : PesquisaGlobalBase(owner, std::move(className), OperadoresPesquisa5(), "B_Localiza", "&Localizar") {
    B_Localiza = BotaoPesquisa;
    B_Localiza->Hint = "Localiza um registro";
    B_Localiza->SetEnabled(false);
    Word_Search->OnChange = [this](ui::Component*) { B_Localiza->SetEnabled(!Word_Search->Text().empty()); };
    escolheLinhaUnica_ = true;
    // ColunasDaQuery makes new columns at each opening, so ROWID must be hidden again each time.
    Query.AfterOpen = [this](data::DataSet& ds) {
        ColunasDaQuery(*DBGrid1, ds);
        for (ui::GridColumn& c : DBGrid1->Columns)
            if (Maiusculas(c.FieldName) == "ROWID") c.Visible = false;
    };
}

data::Variant TF_PesquisaGlobal5::Open(const std::string& SQL, int ResultField_, int DefaultField, int DefaultOperator,
                                       pgStyle Style, const std::string& OrderField) {
    std::vector<std::string> linhas{"SELECT * FROM (", SQL, ")", kClausulaWhere, kClausulaOrderBy};
    if (!Trim(OrderField).empty()) linhas.push_back("ORDER BY " + AspasCampo(Trim(OrderField)));
    Prepara(linhas, DefaultField, DefaultOperator, Style);
    // Set again so the button matches the text after Prepara, whether or not OnChange fired.
    B_Localiza->SetEnabled(!Word_Search->Text().empty());
    if (Style == pgWordSearch) {
        auto& itens = ComboBox1->Items;
        // Erasing ROWID shifts positions, so the choice is remembered by name: with ROWID, NOME,
        // CIDADE, NOME moves from 1 to 0. If ROWID itself was chosen, the index becomes -1.
        const std::string escolhida = ComboBox1->Text();
        std::erase_if(itens, [](const std::string& n) { return Maiusculas(n) == "ROWID"; });
        int i = -1;
        for (size_t k = 0; k < itens.size(); ++k)
            if (itens[k] == escolhida) i = int(k);
        ComboBox1->SetItemIndex(i);
        OnShow = [this](ui::Component*) {
            if (Word_Search->CanFocus()) Word_Search->SetFocus();
        };
    } else {
        OnShow = [this](ui::Component*) {
            if (DBGrid1->CanFocus()) DBGrid1->SetFocus();
        };
    }
    return Executa(ResultField_);
}

}  // namespace shell::forms
