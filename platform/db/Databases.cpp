// The database names of the module's queries ("Data_Base") and the sessions behind them.
#include <map>
#include <mutex>

#include "platform/db/Lexer.h"
#include "platform/db/Session.h"

namespace db {

namespace {
std::mutex& mutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, Session*>& names() {
  static std::map<std::string, Session*> m;
  return m;
}
}  // namespace

void registerDatabase(const std::string& name, Session& session) {
  std::lock_guard lock(mutex());
  names()[sql::upperAscii(name)] = &session;
}

void unregisterDatabase(const std::string& name) {
  std::lock_guard lock(mutex());
  names().erase(sql::upperAscii(name));
}

// A closed session leaves no name behind pointing at it.
void forgetSession(Session& session) {
  std::lock_guard lock(mutex());
  for (auto it = names().begin(); it != names().end();)
    it = it->second == &session ? names().erase(it) : std::next(it);
}

Session* findDatabase(std::string_view name) {
  std::lock_guard lock(mutex());
  auto it = names().find(sql::upperAscii(name));
  return it == names().end() ? nullptr : it->second;
}

Session& database(std::string_view name) {
  if (Session* s = findDatabase(name)) return *s;
  throw Error::oracle(12154, "TNS:could not resolve the connect identifier specified", {}, std::string(name));
}

}  // namespace db
