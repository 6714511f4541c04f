#include "database/TestDatabase.h"

#include <fstream>
#include <mutex>

#include "database/Database.h"

namespace database {

namespace {
const std::vector<unsigned char>& image() {
  static std::once_flag once;
  static std::vector<unsigned char> bytes;
  std::call_once(once, [] {
    registerRoutines();
    db::Session s(":memory:");
    loadSchema(s);
    bytes = s.serialize();
  });
  return bytes;
}
}  // namespace

TestDatabase::TestDatabase(db::SessionOptions options) {
  const auto& bytes = image();
  session_ = std::make_unique<db::Session>(":memory:", std::move(options));
  session_->deserialize(bytes);
}

TestDatabase::TestDatabase(const std::string& path, db::SessionOptions options, bool keep) {
  if (!keep || !std::ifstream(path)) writeImage(path);
  session_ = std::make_unique<db::Session>(path, std::move(options));
}

void TestDatabase::writeImage(const std::string& path) {
  const auto& bytes = image();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw db::Error::oracle(604, "cannot write the database image", path);
}

}  // namespace database
