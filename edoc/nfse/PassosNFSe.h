#pragma once
// The NFS-e tab of the manager: one registration entry installs its tab kind (send, resolve, status,
// mode list, print and preview) and the NFS-e steps of the e-mail resend, run by the area's
// registration. The steps after a send that other flows own are hooks here; none installed skips them.
//
//   edoc::nfse::RegistraNFSe();
//   edoc::nfse::passosNFSe().processarBoletosAposEnvio = [](TF_eDoc& f, data::Query& notas) { ... };
#include <functional>

#include "platform/data/Query.h"

namespace edoc::manager {
class TF_eDoc;
}

namespace edoc::nfse {

struct PassosNFSe {
    // After a batch was sent: the bank slips of the sent notes (the selection, from its first row).
    std::function<void(manager::TF_eDoc&, data::Query& notas)> processarBoletosAposEnvio;
};
PassosNFSe& passosNFSe();

void RegistraNFSe();

}  // namespace edoc::nfse
