#pragma once
// What a company database file is, found out before anything opens it for writing: a file that is
// not this module's database is never changed, and the reason it cannot be opened is said plainly.
#include <stdexcept>
#include <string>

namespace database {

// The file cannot be the company database; the text names the file and the reason, in Portuguese.
class OpenError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum class FileState {
  Missing,  // no file yet: a new database is made
  Empty,    // a 0-byte file: a new database is made in it
  Module,   // a database of this module, of this schema version
};

// OpenError for a missing folder, a file that cannot be read or written, a file that is not SQLite,
// a truncated or corrupted file, a SQLite file of another system, and a database of another schema
// version. Reads at most the file's header and schema, through a read-only connection.
FileState checkDatabaseFile(const std::string& path);

}  // namespace database
