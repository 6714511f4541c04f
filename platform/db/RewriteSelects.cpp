#include "platform/db/RewritePasses.h"

namespace db::sql {

void rewriteSelects(std::vector<Token>&, std::string_view) {}

}  // namespace db::sql
