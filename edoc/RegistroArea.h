#pragma once
// What the document-manager area offers the module: the manager that the incoming-invoice lists
// open on a note (TF_eDoc.gerenciarNFe). The module runs it at load, after the invoices' entry;
// running it again changes nothing.
namespace edoc {

void RegistraArea();

}  // namespace edoc
