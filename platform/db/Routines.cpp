/*
 * Keeps routines in a map by upper-case name, behind a shared mutex: adding takes it exclusively,
 * lookups share it. The public add functions each build a Routine and hand it to add(), which
 * replaces an earlier one of that name. Lookups return raw pointers that outlive the lock.
 */
#include "platform/db/Routines.h"

#include <map>
#include <mutex>
#include <shared_mutex>

#include "platform/db/Lexer.h"

namespace db {

struct Routines::Table {
  mutable std::shared_mutex mutex;
  std::map<std::string, std::shared_ptr<const Routine>> byName;
  std::vector<std::shared_ptr<const Routine>> replaced;  // kept alive: callers may hold pointers
};

Routines::Routines() : table_(std::make_shared<Table>()) {}

void Routines::add(Routine r) {
  r.name = sql::upperAscii(r.name);
  for (auto& p : r.params) p.name = sql::upperAscii(p.name);
  std::unique_lock lock(table_->mutex);
  std::string key = r.name;
  auto& slot = table_->byName[key];
  // Must come before the slot is overwritten, or pointers handed out by find() and all() would
  // dangle.
  if (slot) table_->replaced.push_back(slot);
  slot = std::make_shared<const Routine>(std::move(r));
  // Raised after the slot is set and under the lock, so whoever sees the new count finds the new
  // routine.
  ++generation_;
}

void Routines::addProcedure(std::string_view name, std::vector<RoutineParam> params, RoutineBody body) {
  add(Routine{std::string(name), std::move(params), false, std::move(body), {}, {}});
}

void Routines::addFunction(std::string_view name, std::vector<RoutineParam> params, RoutineBody body) {
  add(Routine{std::string(name), std::move(params), true, std::move(body), {}, {}});
}

void Routines::addTableFunction(std::string_view name, std::vector<RoutineParam> params,
                                std::vector<std::string> columns, TableBody body) {
  for (auto& c : columns) c = sql::upperAscii(c);
  // The scalar body stays empty and calling it would throw; isTable() tells the kinds apart.
  add(Routine{std::string(name), std::move(params), true, {}, std::move(columns), std::move(body)});
}

const Routine* Routines::find(std::string_view name) const {
  std::shared_lock lock(table_->mutex);
  auto it = table_->byName.find(sql::upperAscii(name));
  return it == table_->byName.end() ? nullptr : it->second.get();
}

std::vector<const Routine*> Routines::all() const {
  std::shared_lock lock(table_->mutex);
  std::vector<const Routine*> r;
  for (auto& [k, v] : table_->byName) r.push_back(v.get());
  return r;
}

}  // namespace db
