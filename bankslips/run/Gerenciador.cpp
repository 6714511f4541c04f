/*
 * Keeps one borrowed manager pointer that DefineGerenciador replaces and F_eDoc returns, null
 * until set.
 */
#include "bankslips/run/Gerenciador.h"

namespace bankslips::run {

namespace {
GerenciadorDocumentos* instalado = nullptr;
}

GerenciadorDocumentos* F_eDoc() { return instalado; }

void DefineGerenciador(GerenciadorDocumentos* gerenciador) { instalado = gerenciador; }

}  // namespace bankslips::run
