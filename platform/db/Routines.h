#pragma once
// Registry of stored routines: C++ functions standing in for the database's packages, registered by
// their full dotted name ("KORVA.PKG_KORVA.SET_EMPRESA"), compared case-insensitively. A routine is
// callable from blocks, as a function inside SQL, and (when it returns rows) as a table function.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Value.h"

namespace db {

class Session;
struct ResultSet;

enum class ParamMode { In, Out, InOut };

struct RoutineParam {
  std::string name;
  ParamMode mode = ParamMode::In;
  std::optional<Value> defaultValue;  // a parameter with a default may be left out
};

// Arguments by position; OUT and IN OUT ones are written back to the caller's binds.
using RoutineBody = std::function<Value(Session&, std::vector<Value>& args)>;
using TableBody = std::function<ResultSet(Session&, const std::vector<Value>& args)>;

struct Routine {
  std::string name;  // upper-case full name
  std::vector<RoutineParam> params;
  bool returnsValue = false;  // a function (usable in SQL) rather than a procedure
  RoutineBody body;
  std::vector<std::string> tableColumns;  // set for table functions
  TableBody table;
  bool isTable() const { return bool(table); }
};

class Routines {
 public:
  // Inline: every prepare asks for its generation.
  static Routines& global() {
    static Routines r;
    return r;
  }

  void addProcedure(std::string_view name, std::vector<RoutineParam> params, RoutineBody body);
  void addFunction(std::string_view name, std::vector<RoutineParam> params, RoutineBody body);
  void addTableFunction(std::string_view name, std::vector<RoutineParam> params,
                        std::vector<std::string> columns, TableBody body);
  const Routine* find(std::string_view name) const;
  std::vector<const Routine*> all() const;
  // Changes whenever a routine is added, so that caches built on the registry can tell.
  std::uint64_t generation() const { return generation_.load(); }

 private:
  void add(Routine r);
  struct Table;
  std::shared_ptr<Table> table_;
  std::atomic<std::uint64_t> generation_{0};

 public:
  Routines();
};

// Shorthand for parameter lists: in("P1"), out("P2"), inOut("P3").
inline RoutineParam in(std::string n) { return {std::move(n), ParamMode::In, std::nullopt}; }
inline RoutineParam out(std::string n) { return {std::move(n), ParamMode::Out, std::nullopt}; }
inline RoutineParam inOut(std::string n) { return {std::move(n), ParamMode::InOut, std::nullopt}; }

}  // namespace db
