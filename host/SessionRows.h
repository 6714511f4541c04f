#pragma once
// The connection parameters the ERP writes into korva.korva_session before it hands its session over.
#include <string>
#include <utility>
#include <vector>

#include "platform/db/Session.h"

namespace host {

// Replaces the '*BDE*' rows with one row per parameter, in the order given.
void writeSessionRows(db::Session& session, const std::vector<std::pair<std::string, std::string>>& parameters);

}  // namespace host
