/*
 * Shows the stored divergences of one invoice in a read-only grid. The constructor wires query,
 * data source and grid but neither binds SEQUENCIAL_NOTA_ENTRADA nor opens Q_Compra, which is left
 * to the code that shows the form. The drawing handler reads the same query to colour the rows.
 */
#include "invoices/first_generation/U_Consulta_Divergencia_Detalhe.h"

#include "invoices/rules/CriaControle.h"

namespace invoices {

TF_Consulta_Divergencia_Detalhe::TF_Consulta_Divergencia_Detalhe(ui::Component* owner)
    : TF_Single_Form(owner, "TF_Consulta_Divergencia_Detalhe") {
    SetCaption("Detalhes Divergências");
    Width = 895;
    Height = 360;
    // DESCRICAO is renamed to OCORRENCIA, the field name the second grid column asks for.
    Q_Compra.SQL().SetText(
        "SELECT DESCRICAO OCORRENCIA, VALOR_A, VALOR_B, TIPO\n"
        "  FROM KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA\n"
        " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA");
    DS_Compra.SetDataSet(&Q_Compra);
    grdDivergencias = cria<ui::DBGrid>(this, "grdDivergencias", this);
    grdDivergencias->ReadOnly = true;
    grdDivergencias->SetDataSource(&DS_Compra);
    grdDivergencias->Columns = {colunaGrade("Tipo", "TIPO"), colunaGrade("Ocorrência", "OCORRENCIA"),
                                colunaGrade("Valor A", "VALOR_A"), colunaGrade("Valor B", "VALOR_B")};
    // Matched to the columns by position: a column added or moved needs its width here, and the
    // loop's count of 4 kept in step.
    const int larguras[] = {60, 643, 80, 87};
    for (std::size_t i = 0; i < 4; ++i) grdDivergencias->Columns[i].Width = larguras[i];
    grdDivergencias->OnCustomDrawCell = [this](ui::DBGrid& g, ui::CellDraw& c) { grdDivergenciasDBTableView1CustomDrawCell(g, c); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
}

void TF_Consulta_Divergencia_Detalhe::FormShow(ui::Component*) {
    if (grdDivergencias->CanFocus()) grdDivergencias->SetFocus();
}

// The focused row white on dark blue; the others red for a mandatory divergence, black otherwise.
void TF_Consulta_Divergencia_Detalhe::grdDivergenciasDBTableView1CustomDrawCell(ui::DBGrid&, ui::CellDraw& cell) {
    if (cell.Selected) {
        cell.Font.color = ui::clWhite;
        cell.Background = ui::Color(6956042);
        return;
    }
    // Reads the query's current row, so it relies on the grid having moved the dataset to the row
    // being drawn.
    cell.Font.color = Q_Compra.FieldByName("TIPO").AsString() == "O" ? ui::clRed : ui::clBlack;
}

}  // namespace invoices
