/*
 * Keeps one process-wide flag, false at start, raised and cleared only through these functions.
 */
#include "shell/EstadoModulo.h"

namespace shell {

namespace {
bool listaCriada = false;
}

void RegistraListaNavegacaoCriada() { listaCriada = true; }
bool ListaNavegacaoCriada() { return listaCriada; }
void ReiniciaListaNavegacaoCriada() { listaCriada = false; }

}  // namespace shell
