#pragma once
// TF_NFe_Msg ("Atenção"): the invoices an NF-e text export did not write, one line each with its
// number, series and recipient, and a tip on what the NF-e may have lacked.
#include <array>
#include <string>
#include <vector>

#include "platform/ui/ExtControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"

namespace edoc::invoiceprint {

// One invoice of an export: key as text, number, series, recipient.
using LinhaNota = std::array<std::string, 4>;
// Up to 200 invoices, in the order they were requested.
using TMnota = std::vector<LinhaNota>;

class TF_NFe_Msg : public ui::Form {
public:
    explicit TF_NFe_Msg(ui::Component* owner);

    // The grid gets mtx_linha rows, filled with the number, series and recipient of the list's rows.
    void preencher_grid(const TMnota& mtx_nota, short mtx_linha);
    void FormShow(ui::Component* sender);
    void BitBtn_DicaClick(ui::Component* sender);

    ui::Label* Label1;
    ui::ListView* StringGrid1;
    ui::Button* BitBtn_OK;
    ui::Button* BitBtn_Dica;
    ui::Panel* Panel_Dica;
    ui::Memo* Memo1;
};

}  // namespace edoc::invoiceprint
