#pragma once
// What the customer-print area offers the module: the layouts of this build, registered by routine
// name for the print exports. The module runs it at load; running it again changes nothing.
namespace prints {

void RegistraArea();

}  // namespace prints
