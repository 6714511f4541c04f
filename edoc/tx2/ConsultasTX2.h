#pragma once
// The SELECT texts of the TX2 queries, generated from the key tables of tables/ (one text per query,
// its keys in the layout's order, the row key last). The database reports the unquoted aliases in
// upper case, which is how the keys reach the text.
#include <span>
#include <string_view>
#include <vector>

namespace edoc::tx2 {

struct ConsultaTX2 {
    const char* nome;  // Q_TagsNFe, Q_TagsNFeItem, ...
    const char* sql;
    std::vector<const char*> chaves;  // as the tables spell them
};

// Raises std::out_of_range for a name the tables do not hold.
const ConsultaTX2& consultaTX2(std::string_view nome);
std::span<const ConsultaTX2> consultasTX2();

}  // namespace edoc::tx2
