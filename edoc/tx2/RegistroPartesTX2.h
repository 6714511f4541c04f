#pragma once
// What the further TX2 parts install into the document texts: the NF-e text's natural-person series
// check, AUTXML readers, the item's export detail and the payment parts (with the manager's log,
// environment and typing state), and the MDF-e company and model look-up of the technical-note dates.
namespace edoc::tx2 {

void RegistraPartesTX2();

}  // namespace edoc::tx2
