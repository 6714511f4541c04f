/*
 * Adds the search, details, print and chart buttons to the inherited window and wires the first of
 * them. The other three get no handler here, and the chart button starts hidden.
 */
#include "shell/forms/C_Consult_Form5.h"

#include "shell/forms/ClausulasSql.h"

namespace shell::forms {

TF_Consult_Form5::TF_Consult_Form5(ui::Component* owner, std::string className)
    : TF_Single_Form5(owner, std::move(className)) {
    B_Sair->Hint = "Fechar a janela";
    B_Localiza = BotaoBarra(this, ToolBar1, "B_Localiza", "&Localizar", "Localiza um registro");
    B_Localiza->OnClick = [this](ui::Component* s) { B_LocalizaClick(s); };
    b_detalhe = BotaoBarra(this, ToolBar1, "b_detalhe", "&Detalhes", "Exibir detalhes do item selecionado");
    b_imprime = BotaoBarra(this, ToolBar1, "b_imprime", "&Imprime", "Imprimir os dados da consulta");
    b_grafico = BotaoBarra(this, ToolBar1, "b_grafico", "&Gráfico", "Exibir o gráfico da consulta");
    b_grafico->SetVisible(false);
}

// Taking the focus away makes the edit being typed in store its text, so a search run afterwards
// sees the latest value.
void TF_Consult_Form5::B_LocalizaClick(ui::Component*) { SetActiveControl(nullptr); }

void TF_Consult_Form5::CliqueTitulo(ui::DBGrid& grid, const ui::GridColumn& column) {
    if (auto* q = dynamic_cast<data::Query*>(grid.DataSet())) OrdenaLinhasSql(*q, column.FieldName, true);
}

}  // namespace shell::forms
