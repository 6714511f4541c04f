/*
 * Builds the schema and demo databases once per process as serialized bytes, then gives each test
 * a copy, loaded into memory or written to a file. Demo images start from the schema image, so the
 * schema is built first.
 */
#include "database/TestDatabase.h"

#include "database/TestDemoImage.h"

#include <fstream>
#include <map>
#include <mutex>

#include "database/Database.h"
#include "database/demo/DemoData.h"

namespace database {

namespace {
const std::vector<unsigned char>& image() {
  static std::once_flag once;
  static std::vector<unsigned char> bytes;
  // If the build throws, the flag stays unset and the next caller tries again.
  std::call_once(once, [] {
    registerRoutines();
    db::Session s(":memory:");
    loadSchema(s);
    bytes = s.serialize();
  });
  return bytes;
}

// The demo data writes the session's user into its rows (the user's company, the payment kinds it may
// use) and dates from the session's clock: one image per user and clock offset.
const std::vector<unsigned char>& demoImage(const db::SessionOptions& given) {
  static std::mutex mutex;
  static std::map<std::string, std::vector<unsigned char>> images;
  // Held during the build, so concurrent callers never build the same key twice. The returned
  // reference outlives the lock because map entries don't move and none is erased.
  std::lock_guard lock(mutex);
  // The separator keeps user "A1" with offset 2 apart from user "A" with offset 12.
  const std::string key = given.user + '\x01' + std::to_string(given.clockOffsetDays);
  auto it = images.find(key);
  if (it == images.end()) {
    const auto& schema = image();
    // Only the options in the key are copied; any other that shaped the demo rows would have to
    // join the key.
    db::SessionOptions options;
    options.user = given.user;
    options.clockOffsetDays = given.clockOffsetDays;
    db::Session s(":memory:", options);
    s.deserialize(schema);
    loadDemoData(s);
    it = images.emplace(key, s.serialize()).first;
  }
  return it->second;
}

void write(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw db::Error::oracle(604, "cannot write the database image", path);
}
}  // namespace

TestDatabase::TestDatabase(db::SessionOptions options) {
  const auto& bytes = image();
  session_ = std::make_unique<db::Session>(":memory:", std::move(options));
  session_->deserialize(bytes);
}

TestDatabase::TestDatabase(const std::string& path, db::SessionOptions options, bool keep) {
  // With keep, a file that opens is used as it is, without checking its contents.
  if (!keep || !std::ifstream(path)) writeImage(path);
  session_ = std::make_unique<db::Session>(path, std::move(options));
}

void TestDatabase::writeImage(const std::string& path) { write(path, image()); }

void copyDemoData(db::Session& session, const db::SessionOptions& options) { session.deserialize(demoImage(options)); }

void writeDemoImage(const std::string& path, const db::SessionOptions& options) { write(path, demoImage(options)); }

}  // namespace database
