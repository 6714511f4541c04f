#pragma once
// Anonymous PL/SQL blocks, parsed into a small tree that the block runner walks.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace db::sql {

struct Block;
std::shared_ptr<const Block> parseBlock(std::string_view text);

}  // namespace db::sql
