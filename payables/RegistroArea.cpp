#include "payables/RegistroArea.h"

namespace payables {

// Nothing to register yet: the forms are created by their openers, and the dialogs of the detail
// form are installed by the units that build them.
void RegistraArea() {}

}  // namespace payables
