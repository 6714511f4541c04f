#pragma once
// Demo data of one company for a new database: suppliers, customers, categories, about thirty
// incoming invoices in every status and origin, and NF-e and CT-e addressed to the company with their
// stored XML. The session user gets the company.
#include <string>

#include "platform/db/Session.h"

namespace database {

inline constexpr int kDemoCompany = 1;

// `xmlFolder`: the company's XML export base folder (KORVA_FIS.PARAMETRO_LIVROS); empty, none.
void loadDemoData(db::Session& session, const std::string& xmlFolder = "");
// What takes an invoice along the whole road at the host, on top of `loadDemoData`: units and
// conversions, stock rooms and stock rows, the tax situation catalogues, CFOPs and the categories'
// pairs, the user's title species, payment conditions, and the demo company's note 7701 as an
// ordinary purchase the list finds. The unit tests' scenarios bring their own rows of these tables.
void loadDemoRoad(db::Session& session);
// The demo's export folder: "xml-exportado" beside the database file, so the demo keeps what it
// writes with its database.
std::string xmlExportFolderBeside(const std::string& databaseFile);

}  // namespace database
