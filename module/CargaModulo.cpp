// The library's start-up block. Only the shared library links this unit whole; tests that link the
// areas statically run the block themselves. The module's application object, with what it still owns
// (the report look-up, forms a non-modal opening left alive), lives until the process ends: the host
// loads the library to stay mapped, and freeing forms from a finalizer would meet static objects of
// the library already gone.
#include "module/Modulo.h"

namespace {

struct CargaModulo {
    CargaModulo() { module::IniciaModulo(); }
} carga;

}  // namespace
