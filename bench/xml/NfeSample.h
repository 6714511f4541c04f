#pragma once

#include <string>
#include <vector>

namespace bench_xml {

// A processed NF-e 4.00 of `items` goods items, about 2 kB each, pretty-printed as issuers send it.
std::string nfeWithItems(int items);

// The product and tax leaves every reader takes from an item, by group.
extern const std::vector<const char*> kProdLeaves;
extern const std::vector<const char*> kIcms00Leaves;
extern const std::vector<const char*> kPisAliqLeaves;
extern const std::vector<const char*> kCofinsAliqLeaves;

}  // namespace bench_xml
