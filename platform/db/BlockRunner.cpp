#include "platform/db/SessionImpl.h"

namespace db {

void runBlock(Session&, const sql::Rewritten& rw, std::vector<Value>&) {
  throw Error::oracle(3001, "unimplemented feature: block", {}, rw.original);
}

}  // namespace db
