/*
 * Builds the dialog for declaring a manifest event on the listed keys. The constructor adds its
 * controls to the inherited filter form, hooks FormCreate to fill the event date, and publishes
 * the instance through a global pointer that the destructor clears again.
 */
#include "invoices/list/U_Notas_Destinadas_Mde.h"

#include "invoices/rules/CriaControle.h"
#include "platform/sys/Clock.h"

namespace invoices {

TF_Notas_Destinadas_Mde* F_Notas_Destinadas_Mde = nullptr;

TF_Notas_Destinadas_Mde::TF_Notas_Destinadas_Mde(ui::Component* owner) : TFilter5(owner, "TF_Notas_Destinadas_Mde") {
    SetName("F_Notas_Destinadas_Mde");
    SetCaption("Manifestação do Destinatário");
    SpeedButton2->SetCaption("Envia");
    lbChaves = cria<ui::Label>(this, "lbChaves", this, "Chaves");
    Memo1 = cria<ui::Memo>(this, "Memo1", this);
    Memo1->ReadOnly = true;
    lbDataEvento = cria<ui::Label>(this, "lbDataEvento", this, "Data Evento");
    cxDataEvento = cria<ui::DateEdit>(this, "cxDataEvento", this);
    // The event's date and time of day, as the local clock gave them when the dialog was created.
    cxDataEvento->DateKind = ui::ckDateTime;
    lbEvento = cria<ui::Label>(this, "lbEvento", this, "Evento");
    ComboBox1 = cria<ui::ComboBox>(this, "ComboBox1", this);
    // A drop-down list accepts no typed text, so the event is one of the listed texts.
    ComboBox1->Style = ui::csDropDownList;
    ComboBox1->Items = {"Conhecimento da Operação", "Confirmação da Operação", "Desconhecimento da Operação",
                        "Operação não realizada", "Desacordo"};
    // Selected once the items exist; index 0 makes "Conhecimento da Operação" the initial event.
    ComboBox1->SetItemIndex(0);
    lbJustificativa = cria<ui::Label>(this, "lbJustificativa", this, "Justificativa");
    Memo2 = cria<ui::Memo>(this, "Memo2", this);
    lbFuso = cria<ui::Label>(this, "lbFuso", this, "Fuso");
    edFuso = cria<ui::Edit>(this, "edFuso", this);
    edFuso->SetText("-03:00");
    OnCreate = [this](ui::Component* s) { FormCreate(s); };
    // The first live instance keeps the global; a second dialog does not replace it, and the
    // destructor resets the pointer only for the instance it names.
    if (!F_Notas_Destinadas_Mde) F_Notas_Destinadas_Mde = this;
}

TF_Notas_Destinadas_Mde::~TF_Notas_Destinadas_Mde() {
    if (F_Notas_Destinadas_Mde == this) F_Notas_Destinadas_Mde = nullptr;
}

void TF_Notas_Destinadas_Mde::FormCreate(ui::Component*) { cxDataEvento->SetDate(sys::clock().now()); }

}  // namespace invoices
