#pragma once
// A stored procedure or function of the routine registry, called with IN, OUT and IN OUT params.
//
//   data::StoredProc sp("SP_Numero");
//   sp.StoredProcName = "KORVA.PKG_KORVA.PROXIMO_NUMERO";
//   sp.ParamByName("P_NUMERO").SetAsFloat(10);   // IN OUT
//   sp.ExecProc();
//   double next = sp.ParamByName("P_NUMERO").AsFloat();
//
// The parameter list comes from the routine's declaration (a function adds "Result").
#include <string>
#include <string_view>

#include "platform/data/DataSet.h"
#include "platform/data/Param.h"

namespace db {
class Session;
}

namespace data {

class StoredProc : public DataSet {
 public:
  explicit StoredProc(std::string name = {}, std::string databaseName = "Data_Base");
  StoredProc(std::string name, db::Session& session);

  std::string DatabaseName;
  std::string StoredProcName;  // full dotted name; a trailing ";n" overload number is ignored
  void SetSession(db::Session* session) { session_ = session; }
  db::Session& Session() const;

  // Reads the parameter list of the routine (again when the name changed).
  void Prepare();
  data::Params& GetParams();
  Param& ParamByName(std::string_view name);
  int ParamCount() { return GetParams().Count(); }

  void ExecProc();

 protected:
  void OpenCursor() override;

 private:
  std::string RoutineName() const;
  db::Session* session_ = nullptr;
  data::Params params_;
  std::string preparedFor_;
};

}  // namespace data
