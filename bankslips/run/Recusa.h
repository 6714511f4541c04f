#pragma once
// How the slip run refuses: the error box and a silent abort, which the caller sees as an ended run.
// A run started from the receivable-title screen (ImpressaoBoletoPelaTelaTituloReceber) raises an
// error carrying the text instead, without the box's final blank.
#include <string>

namespace bankslips::screen {
class TF_eDocImpressaoBoleto;
}

namespace bankslips::run {

[[noreturn]] void Recusa(const screen::TF_eDocImpressaoBoleto& Tela, const std::string& Texto);

}  // namespace bankslips::run
