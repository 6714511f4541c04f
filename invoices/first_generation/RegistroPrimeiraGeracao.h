#pragma once
// What the first-generation screens install into the area's seams: the header the first-generation
// list opens.
namespace invoices {

void RegistraPrimeiraGeracao();

}  // namespace invoices
