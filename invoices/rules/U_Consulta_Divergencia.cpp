// The justification dialog of a release and the divergence list a closing shows.
#include "invoices/rules/U_Consulta_Divergencia.h"

#include "invoices/rules/CriaControle.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

namespace invoices {

// Runs two modal-style forms over an invoice's divergences. PedeJustificativa creates the first,
// shows it and turns its modal result into a bool plus the memo's text; both buttons act only by
// setting that result. The second is a read-only grid fed from Q_Compra through DS_Compra, and its
// constructor sets the statement without binding the invoice key or opening the query.
TF_Consulta_Divergencia_Baixar* F_Consulta_Divergencia_Baixar = nullptr;

TF_Consulta_Divergencia_Baixar::TF_Consulta_Divergencia_Baixar(ui::Component* owner)
    : TFilter(owner, "TF_Consulta_Divergencia_Baixar") {
    SetCaption("Informe uma Justificativa...");
    Memo1 = cria<ui::Memo>(this, "Memo1", this);
    Memo1->MaxLength = 250;
    Memo1->TabStop = true;
    PopupMenu1 = ui::make<ui::PopupMenu>(this, "PopupMenu1");
    Cancela1 = PopupMenu1->AddItem(this, "Cancela1", "&Cancela", "Esc", [this](ui::Component* s) { B_CancelaClick(s); });
    B_OK->OnClick = [this](ui::Component* s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](ui::Component* s) { B_CancelaClick(s); };
}

void TF_Consulta_Divergencia_Baixar::B_OKClick(ui::Component*) {
    if (Memo1->Text().empty()) {
        ui::MessageDlg("Justificativa inválida !", ui::mtError, {ui::mbOK});
        // The return below skips SetModalResult, so the typed state survives and the user can try
        // again.
        if (Memo1->CanFocus()) Memo1->SetFocus();
        return;
    }
    SetModalResult(ui::mrOk);
}

void TF_Consulta_Divergencia_Baixar::B_CancelaClick(ui::Component*) { SetModalResult(ui::mrCancel); }

// On anything but mrOk, texto keeps the value the caller passed in.
bool PedeJustificativa(std::string& texto) {
    ui::Freed<TF_Consulta_Divergencia_Baixar> d(ui::createForm<TF_Consulta_Divergencia_Baixar>(&ui::application()));
    F_Consulta_Divergencia_Baixar = d.get();
    const bool ok = d->ShowModal() == ui::mrOk;
    if (ok) texto = d->Memo1->Text();
    // Cleared before d releases the form at return, so the global never outlives the dialog it
    // points to.
    F_Consulta_Divergencia_Baixar = nullptr;
    return ok;
}

TF_Consulta_Divergencia_Detalhe_Novo::TF_Consulta_Divergencia_Detalhe_Novo(ui::Component* owner)
    : TF_Single_Form(owner, "TF_Consulta_Divergencia_Detalhe_Novo") {
    SetCaption("Detalhes Divergências");
    // The alias OCORRENCIA is the field name the grid column binds to, so the two must change
    // together. A row whose SITUACAO is null is left out too, since <> yields unknown for it.
    Q_Compra.SQL().SetText(
        "SELECT /*PRG #1754*/\n"
        " DESCRICAO OCORRENCIA,\n"
        " VALOR_A,\n"
        " VALOR_B,\n"
        " TIPO\n"
        "  FROM KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA D\n"
        " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
        "   AND D.SITUACAO <> 'R'\n"
        "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA_OCORR_ITEM O\n"
        "                    WHERE O.ID_NOTA_ENTRADA_DIVERGENCIA = D.ID_NOTA_ENTRADA_DIVERGENCIA)\n"
        " ORDER BY D.ID_NOTA_ENTRADA_DIVERGENCIA");
    DS_Compra.SetDataSet(&Q_Compra);
    DBGrid1 = cria<ui::DBGrid>(this, "DBGrid1", this);
    DBGrid1->ReadOnly = true;
    DBGrid1->SetDataSource(&DS_Compra);
    DBGrid1->Columns = {{"Tipo", "TIPO"}, {"Ocorrência", "OCORRENCIA"}, {"Valor A", "VALOR_A"}, {"Valor B", "VALOR_B"}};
    // Widths go by position in the list above, so reordering the columns means reordering these;
    // the fourth, VALOR_B, gets none.
    DBGrid1->Columns[0].Width = 60;
    DBGrid1->Columns[1].Width = 643;
    DBGrid1->Columns[2].Width = 80;
    // Focused row white on the selection blue; the others red for a mandatory divergence.
    DBGrid1->OnCustomDrawCell = [this](ui::DBGrid&, ui::CellDraw& c) {
        // Returning here lets the selection colours win over the red of a TIPO 'O' row.
        if (c.Selected) {
            c.Font.color = ui::clWhite;
            c.Background = ui::RGB(10, 36, 106);
            return;
        }
        // TIPO comes from the record current in Q_Compra during the draw, not from the cell.
        c.Font.color = Q_Compra.FieldByName("TIPO").AsString() == "O" ? ui::clRed : ui::clBlack;
    };
    OnShow = [this](ui::Component* s) { FormShow(s); };
}

void TF_Consulta_Divergencia_Detalhe_Novo::FormShow(ui::Component*) {
    if (DBGrid1->CanFocus()) DBGrid1->SetFocus();
}

}  // namespace invoices
