// The library's start-up block and its unloading. Only the shared library links this unit whole;
// tests that link the areas statically run the blocks themselves.
#include "shell/module/Modulo.h"

namespace {

struct CargaModulo {
    CargaModulo() { shell::module::IniciaModulo(); }
    ~CargaModulo() { shell::module::DescarregaModulo(); }
} carga;

}  // namespace
