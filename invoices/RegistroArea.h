#pragma once
// What the incoming-invoice area offers the module: its two list screens, each with its global
// instance. The module runs it at load; running it again changes nothing.
namespace invoices {

void RegistraArea();

}  // namespace invoices
