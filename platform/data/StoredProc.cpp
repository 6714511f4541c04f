/*
 * Runs a registered routine through a dataset's parameter list. Prepare builds the parameters from
 * the routine's declaration, and ExecProc converts them to database values, calls the routine body
 * and writes the results back. A function's return value sits at parameter 0, so its declared
 * arguments start at 1.
 */
#include "platform/data/StoredProc.h"

#include "platform/data/DbValues.h"
#include "platform/db/Error.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace data {

StoredProc::StoredProc(std::string name, std::string databaseName)
    : DataSet(std::move(name)), DatabaseName(std::move(databaseName)) {}

StoredProc::StoredProc(std::string name, db::Session& session) : StoredProc(std::move(name)) { session_ = &session; }

// A session given at construction wins; otherwise DatabaseName is resolved on each call, so a
// changed name takes effect at the next use.
db::Session& StoredProc::Session() const { return session_ ? *session_ : db::database(DatabaseName); }

std::string StoredProc::RoutineName() const {
  std::string n = StoredProcName;
  // Cuts the name at the first semicolon, then drops trailing blanks: "CALC ;1" becomes "CALC".
  if (auto semi = n.find(';'); semi != std::string::npos) n.resize(semi);
  while (!n.empty() && n.back() == ' ') n.pop_back();
  return n;
}

void StoredProc::Prepare() {
  std::string name = RoutineName();
  // Rebuilding only for a changed name keeps the parameters a caller has already filled in. A
  // routine without parameters is looked up again each time.
  if (name == preparedFor_ && params_.Count() > 0) return;
  const db::Routine* r = db::Routines::global().find(name);
  if (!r) throw db::Error::oracle(db::ora::RoutineNotFound, name + " is not a procedure or is undefined");
  params_.OwnerName = DisplayName();
  std::vector<std::string> names;
  if (r->returnsValue) names.push_back("Result");
  for (const auto& p : r->params) names.push_back(p.name);
  params_.Rebuild(names);
  size_t k = 0;
  if (r->returnsValue) params_[static_cast<int>(k++)].Type = ParamType::Result;
  for (const auto& p : r->params) {
    Param& prm = params_[static_cast<int>(k++)];
    prm.Type = p.mode == db::ParamMode::In ? ParamType::Input
               : p.mode == db::ParamMode::Out ? ParamType::Output
                                              : ParamType::InputOutput;
  }
  // Recorded last, so a failed lookup leaves the earlier name in place and the next call tries
  // again.
  preparedFor_ = name;
}

data::Params& StoredProc::GetParams() {
  Prepare();
  return params_;
}

Param& StoredProc::ParamByName(std::string_view name) { return GetParams().ParamByName(name); }

void StoredProc::ExecProc() {
  Prepare();
  // Looked up again because Prepare may have returned early without consulting the registry.
  const db::Routine* r = db::Routines::global().find(preparedFor_);
  if (!r) throw db::Error::oracle(db::ora::RoutineNotFound, preparedFor_ + " is not a procedure or is undefined");
  std::vector<db::Value> args;
  int first = r->returnsValue ? 1 : 0;
  for (size_t i = 0; i < r->params.size(); ++i) {
    Param& p = params_[first + static_cast<int>(i)];
    // Output parameters go in as an empty value, whatever they held before, but keep their place
    // so that args lines up with the declaration.
    args.push_back(p.Type == ParamType::Output ? db::Value() : ToDbValue(p.TypedValue(), p.DataType));
  }
  db::Value result = r->body(Session(), args);
  // The body leaves its outputs in args; the second bound guards against a body that shortened the
  // list. Input parameters keep the caller's value.
  for (size_t i = 0; i < r->params.size() && i < args.size(); ++i) {
    Param& p = params_[first + static_cast<int>(i)];
    if (p.Type != ParamType::Input) {
      p.SetValue(FromDbValue(args[i], p.DataType));
    }
  }
  if (r->returnsValue) params_[0].SetValue(FromDbValue(result, params_[0].DataType));
}

void StoredProc::OpenCursor() {
  throw DataError(DisplayName() + ": " + RoutineName() + " não retorna registros; use ExecProc");
}

}  // namespace data
