/*
 * Shows the invoices left without a text file in a small dialog with a tip that can be folded out.
 * The constructor builds the controls and connects the handlers, the caller fills the grid through
 * preencher_grid and then shows the form, and the tip button switches between two window heights.
 */
#include "edoc/invoiceprint/U_NFe_Msg.h"

namespace edoc::invoiceprint {

namespace {
constexpr int kAlturaSemDica = 233;
constexpr int kAlturaComDica = 370;
}  // namespace

TF_NFe_Msg::TF_NFe_Msg(ui::Component* owner) : ui::Form(owner, "TF_NFe_Msg") {
    SetName("F_NFe_Msg");
    SetCaption("Atenção");
    Width = 500;
    Height = kAlturaSemDica;
    Label1 = ui::make<ui::Label>(this, "Label1", this);
    Label1->SetCaption("Não foi gerado arquivo NF-e para a(s) nota(s) abaixo:");
    // Three columns, no fixed row or column, whole rows selected.
    StringGrid1 = ui::make<ui::ListView>(this, "StringGrid1", this);
    StringGrid1->Columns = {{"", 100}, {"", 60}, {"", 326}};
    StringGrid1->ReadOnly = true;
    BitBtn_OK = ui::make<ui::Button>(this, "BitBtn_OK", this);
    BitBtn_OK->SetCaption("OK");
    BitBtn_OK->ModalResult = ui::mrOk;
    BitBtn_Dica = ui::make<ui::Button>(this, "BitBtn_Dica", this);
    BitBtn_Dica->SetCaption("Dica >>");
    Panel_Dica = ui::make<ui::Panel>(this, "Panel_Dica", this);
    Panel_Dica->SetVisible(false);
    Memo1 = ui::make<ui::Memo>(this, "Memo1", Panel_Dica);
    Memo1->ReadOnly = true;
    Memo1->SetLines({"A(s) nota(s) pode(m) não ter sido gerada(s) por falta de dados obrigatórios da NF-e.",
                     "Verifique se o CEP da empresa, do cliente ou do fornecedor é um CEP cadastrado no sistema "
                     "e se a cidade do CEP está preenchida."});
    BitBtn_Dica->OnClick = [this](ui::Component* s) { BitBtn_DicaClick(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
}

void TF_NFe_Msg::preencher_grid(const TMnota& mtx_nota, short mtx_linha) {
    // Puts back the constructor's widths, undoing any change made to the columns since.
    StringGrid1->Columns[0].Width = 100;
    StringGrid1->Columns[1].Width = 60;
    StringGrid1->Columns[2].Width = 326;
    StringGrid1->Items.clear();
    for (int r = 0; r < mtx_linha; ++r) {
        // Element 0, the key, is left out, so the columns show elements 1 to 3. Rows asked for
        // beyond the end of the list are added blank: 3 rows for a list of 2 give one blank line.
        ui::ListItem& item = StringGrid1->Add(r < int(mtx_nota.size()) ? mtx_nota[r][1] : "");
        if (r < int(mtx_nota.size())) item.SubItems = {mtx_nota[r][2], mtx_nota[r][3]};
        else item.SubItems = {"", ""};
    }
}

void TF_NFe_Msg::FormShow(ui::Component*) {
    if (BitBtn_Dica->CanFocus()) BitBtn_Dica->SetFocus();
    // Each showing starts with the tip folded, whatever state the form was left in.
    Panel_Dica->SetVisible(false);
    Height = kAlturaSemDica;
}

void TF_NFe_Msg::BitBtn_DicaClick(ui::Component*) {
    // The panel's own visibility is the state, so caption and height are both derived from it.
    const bool mostra = !Panel_Dica->Visible();
    Panel_Dica->SetVisible(mostra);
    BitBtn_Dica->SetCaption(mostra ? "Dica <<" : "Dica >>");
    Height = mostra ? kAlturaComDica : kAlturaSemDica;
}

}  // namespace edoc::invoiceprint
