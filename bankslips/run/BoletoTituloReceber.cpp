#include "bankslips/run/BoletoTituloReceber.h"

#include <cmath>

#include "bankslips/screen/U_EdocImpressaoBoleto.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Component.h"
#include "platform/ui/Form.h"
#include "shell/U_KORVA_ClausulaIn.h"

namespace bankslips::run {

bool GeraBoletoTituloReceber(double SequencialTitulo) {
    // Key 10 lists titles; every origin but the invoicing run's ("A") reads that key.
    shell::LimpaClausulaIn(10);
    shell::InsereClausulaIn(10, SequencialTitulo);
    ui::Freed<screen::TF_eDocImpressaoBoleto> tela(ui::createForm<screen::TF_eDocImpressaoBoleto>(&ui::application()));
    // The person asked to see the slip: it is opened, not sent to the printer.
    tela->Imprimir = 0;
    return tela->GerarBoleto("T", "I", 0, std::floor(sys::clock().now()), "", false, false, false);
}

}  // namespace bankslips::run
