#pragma once
// A fresh database for each test: the schema is built once per process into an image, and every
// TestDatabase starts from a copy of it (microseconds, however many tables there are).
#include <memory>
#include <string>

#include "platform/db/Session.h"

namespace database {

class TestDatabase {
 public:
  explicit TestDatabase(db::SessionOptions options = {});
  // On a file instead of in memory: the image is written to `path` first unless `keep` and the file
  // is there already (a database a test prepared before).
  TestDatabase(const std::string& path, db::SessionOptions options, bool keep = false);
  db::Session& session() { return *session_; }
  db::Session* operator->() { return session_.get(); }

  // The prepared image written to a file, for tests that open several sessions on one file.
  static void writeImage(const std::string& path);

 private:
  std::unique_ptr<db::Session> session_;
};

}  // namespace database
