#pragma once
// Character (not byte) positions in UTF-8 text, and Portuguese letter case.
#include <string>
#include <string_view>
#include <vector>

namespace db::utf8 {

std::vector<size_t> offsets(std::string_view s);  // byte offset of each character, plus s.size()
size_t length(std::string_view s);
std::string_view prefix(std::string_view s, size_t characters);  // the first characters, whole
std::string upper(std::string_view s);
std::string lower(std::string_view s);

}  // namespace db::utf8
