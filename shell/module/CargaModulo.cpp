// The library's start-up block and its unloading. Only the shared library links this unit whole;
// tests that link the areas statically run the blocks themselves.
#include "platform/ui/Application.h"
#include "shell/module/Modulo.h"

namespace {

struct CargaModulo {
    CargaModulo() { shell::module::IniciaModulo(); }
    // The module's application object goes with the library, taking what it still owns along.
    ~CargaModulo() {
        shell::module::DescarregaModulo();
        ui::application().Free();
    }
} carga;

}  // namespace
