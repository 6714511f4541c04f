#pragma once
// Demo data of one company for a new database: suppliers, customers, categories, about thirty
// incoming invoices in every status and origin, and NF-e and CT-e addressed to the company with their
// stored XML. The session user gets the company.
#include "platform/db/Session.h"

namespace database {

inline constexpr int kDemoCompany = 1;

void loadDemoData(db::Session& session);

}  // namespace database
