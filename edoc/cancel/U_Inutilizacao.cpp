#include "edoc/cancel/U_Inutilizacao.h"

namespace edoc::cancel {

TF_Inutilizacao_eDoc::TF_Inutilizacao_eDoc(ui::Component* owner) : TFilter5(owner, "TF_Inutilizacao_eDoc") {
    SetName("F_Inutilizacao_eDoc");
    SetCaption("Inutilização");
}

void TF_Inutilizacao_eDoc::setarTipoInutilizacao(double pnota_servico_eletronica) {
    tipo_ = pnota_servico_eletronica;
    SetCaption(tipo_ == 1 ? "Inutilização NFSe" : "Inutilização");
}

TF_Inutilizacao_CTe::TF_Inutilizacao_CTe(ui::Component* owner) : TFilter5(owner, "TF_Inutilizacao_CTe") {
    SetName("F_Inutilizacao_CTe");
    SetCaption("Inutilização CTe");
}

}  // namespace edoc::cancel
