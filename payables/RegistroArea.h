#pragma once
// What the payables area offers the module. The payable-title browse has no screen of its own: the
// invoice headers reach it through the calls of TituloPagarNota.h. The module runs this at load;
// running it again changes nothing.
namespace payables {

void RegistraArea();

}  // namespace payables
