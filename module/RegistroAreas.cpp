// The one place that knows every area. The order is written out rather than left to static
// initialisers, whose order across archives is not defined: an area that installs factories into the
// seams of another comes after the area that owns them, so its factories are the ones that stay.
#include "module/RegistroAreas.h"

#include "bankslips/RegistroArea.h"
#include "edoc/RegistroArea.h"
#include "integrations/RegistroArea.h"
#include "invoices/RegistroArea.h"
#include "payables/RegistroArea.h"
#include "xmlimport/RegistroArea.h"

namespace module {

void RegistraAreas() {
    invoices::RegistraArea();
    bankslips::RegistraArea();
    edoc::RegistraArea();
    payables::RegistraArea();
    xmlimport::RegistraArea();
    integrations::RegistraArea();
}

}  // namespace module
