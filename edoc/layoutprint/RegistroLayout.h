#pragma once
// Paper invoices through the users' own layouts and the cancellation of printed notes: what this
// folder answers for the other flows (the cancellation run of a company without NF-e cancels its
// printed notes here). The print panel's buttons are wired by TF_eDoc::LigaEventosImpressaoLayout as
// each form is built.
namespace edoc::layoutprint {

void RegistraImpressaoLayout();

}  // namespace edoc::layoutprint
