#pragma once
// The demo's payables, receivables and fiscal-document rows: the banks with their electronic-payment
// settings and bar-code layouts, the user's rights on titles, a sale with its NF-e in typing and two
// receivable titles whose slips the collection account makes. Runs inside loadDemoRoad.
#include "platform/db/Session.h"

namespace database {

void loadDemoFinance(db::Session& session, double today);

}  // namespace database
