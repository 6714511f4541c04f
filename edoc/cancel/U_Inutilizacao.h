#pragma once
// The number-range voiding forms the manager shows modally: TF_Inutilizacao_eDoc ("Inutilização",
// NF-e or NFS-e by the kind set before showing) and TF_Inutilizacao_CTe ("Inutilização CTe"). They
// carry what the manager sets and shows; the voiding request itself belongs to the forms' own flow.
#include "platform/ui/StdControls.h"
#include "shell/forms/C_Filter5.h"

namespace edoc::cancel {

class TF_Inutilizacao_eDoc : public shell::forms::TFilter5 {
public:
    explicit TF_Inutilizacao_eDoc(ui::Component* owner);
    // 1 NFS-e, 0 NF-e.
    void setarTipoInutilizacao(double pnota_servico_eletronica);
    double tipoInutilizacao() const { return tipo_; }

private:
    double tipo_ = 0;
};

class TF_Inutilizacao_CTe : public shell::forms::TFilter5 {
public:
    explicit TF_Inutilizacao_CTe(ui::Component* owner);
};

}  // namespace edoc::cancel
