#pragma once
// The DDL of each schema, in load order (database/ddl/<schema>.sql).
#include <string_view>
#include <vector>

namespace database {

struct DdlFile {
  std::string_view schema;
  std::string_view text;
};

const std::vector<DdlFile>& ddlFiles();

}  // namespace database
