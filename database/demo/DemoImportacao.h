#pragma once
// What the demo company needs to take the inbox's NF-e through the mapping screen to an invoice: the
// materials the documents' products map onto, their stock room and stock rows, the tax codes and the
// entry category's pairs, the products the suppliers' earlier invoices taught (some of them, not all),
// and the documents' whole XML (items, taxes, instalments). Rows another part of the demo already made
// are kept as they are.
#include "platform/db/Session.h"

namespace database {

// `today`: the demo's day (a day serial), the inbox documents' issue day.
void loadDemoImport(db::Session& session, double today);

}  // namespace database
