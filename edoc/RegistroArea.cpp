#include "edoc/RegistroArea.h"

namespace edoc {

void RegistraArea() {
    // Nothing to register until the manager's screen joins the area.
}

}  // namespace edoc
