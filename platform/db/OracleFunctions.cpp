#include "platform/db/SessionImpl.h"

namespace db {

void registerOracleFunctions(sqlite3*, Session::Impl*) {}

}  // namespace db
