#include "platform/db/Block.h"
#include "platform/db/RewritePasses.h"

namespace db::sql {

struct Block {};

std::shared_ptr<const Block> parseBlock(std::string_view text) { unsupported("block", text); }

}  // namespace db::sql
