#pragma once
// The schema with the demo data in it, as loadDemoData writes it for a session of these options' user
// and clock: written once per process into an image of its own and copied as TestDatabase copies the
// schema's. A test that starts from the demo data (a fault walk builds its scenario again for every
// point it fails) skips writing it each time.
#include <string>

#include "platform/db/Session.h"

namespace database {

// Puts the demo database in place of what a session in memory holds.
void copyDemoData(db::Session& session, const db::SessionOptions& options);
// Writes the demo database to `path`, for a session opened on it afterwards.
void writeDemoImage(const std::string& path, const db::SessionOptions& options);

}  // namespace database
