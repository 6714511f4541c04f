#pragma once
// The papers around an invoiced shipment on the manager: "Documentos" prints the duplicates, bank
// slips, unused return vouchers and the pending delivery receipts of the selected notes (for CT-e and
// MDF-e the document models), "Certificados" the transit guides and sanitary certificates, and the
// shipment tab takes back the invoicing of notes not yet authorised. The members live in TF_eDoc's
// block "documents" (edoc/manager/U_eDoc.h); this header holds the layout names and the set-up.
//
// The customer duplicate layouts are routines of the module registered by name through
// shell::RegistraRotinaFormulario; each receives the manager form and reads the staged keys (7, 8, 9)
// and `sql_impressao_duplicata` itself.
namespace edoc::manager {
class TF_eDoc;
}

namespace edoc::documents {

// The configured duplicate layouts the manager knows of.
inline constexpr const char* kLayoutsDuplicata[] = {"EX_EDOC_IMPRESSAO_DUPLICATA_SORVANDA",
                                                     "EX_EDOC_IMPRESSAO_DUPLICATA_DUNAVEL",
                                                     "EX_IMPRESSAO_DUPLICATA_SORVANDA"};

// The documents block's queries and reports on a new form (run once by TF_eDoc::LigaEventosDocumentos).
void montarDocumentos(manager::TF_eDoc& f);

}  // namespace edoc::documents
