#pragma once
// A query on a database session: SQL lines with ":NAME" parameters, read into memory when opened.
//
//   data::Query q("Q_Item");                        // on "Data_Base" (db::findDatabase)
//   q.SQL().Add("SELECT * FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA");
//   q.ParamByName("nota").SetAsFloat(10);
//   q.Open();
//   q.CachedUpdates = true; q.UpdateObject = &upd;  // writes go through the update object
//   q.ExecSQL();                                     // statements without a result, blocks
//   q.SetDataSource(&DS_Nota);                       // detail: unbound params follow the master
//
// Changing the SQL closes the query and re-reads its parameters (keeping the values of names that
// stay). Re-opening the same text runs the statement kept from the last open and reuses what that
// open learnt of the result's columns (see ResultLayout.h); so does going back to one of the last
// few texts the query ran (a screen switching between its searches). Fields take their types from the table's
// declared column types; an expression column gets its type from the expression (see ColumnTyping.h).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/data/Param.h"
#include "platform/data/SqlParams.h"
#include "platform/data/Strings.h"
#include "platform/data/UpdateSQL.h"

namespace db {
class Session;
class Statement;
}  // namespace db

namespace data {

// Which columns identify a row in the statements a query writes by itself (no update object).
enum class UpdateWhere { WhereAll, WhereChanged, WhereKeyOnly };

class Query : public DataSet {
 public:
  explicit Query(std::string name = {}, std::string databaseName = "Data_Base");
  Query(std::string name, db::Session& session);
  ~Query() override;

  std::string DatabaseName;
  void SetSession(db::Session* session) { session_ = session; }
  db::Session& Session() const;  // the given session, else the database registered as DatabaseName

  Strings& SQL() { return sql_; }
  const Strings& SQL() const { return sql_; }

  data::Params& GetParams();  // by position: GetParams()[i]
  Param& ParamByName(std::string_view name);
  int ParamCount() { return GetParams().Count(); }

  void ExecSQL();
  long long RowsAffected() const { return rowsAffected_; }
  void Prepare() { GetParams(); }
  void UnPrepare() {}

  UpdateSQL* UpdateObject = nullptr;
  bool RequestLive = false;
  UpdateWhere UpdateMode = UpdateWhere::WhereAll;
  // The table written by generated statements; empty: the single table after FROM.
  std::string UpdateTableName;

  // Master-detail: parameters without a value of their own take the master's fields of the same
  // name, and the query re-opens when the master's row changes them.
  void SetDataSource(DataSource* master);
  DataSource* GetDataSource() const;

  bool CanModify() const override { return CachedUpdates || RequestLive || UpdateObject != nullptr; }

 protected:
  void OpenCursor() override;
  void WriteRecord(WriteKind kind, const std::vector<Variant>& values, const std::vector<Variant>& old) override;

 private:
  class MasterLink;
  friend class MasterLink;
  struct Prepared;
  void SqlChanged();
  // The statement of the current text, kept across opens while its session and schema stay.
  Prepared& PreparedText(const ParsedSql& p);
  const ParsedSql& Parsed();
  bool FillParamsFromMaster();  // true when a value changed
  void MasterChanged();
  void BindParams(Prepared& prepared);
  void BindRowValues(db::Statement& st, const std::vector<Variant>& values, const std::vector<Variant>& old,
                     const char* what);
  void RefuseChangedRows(const std::string& text, const std::vector<Variant>& values, const std::vector<Variant>& old,
                         const char* what);
  void ExecUpdateText(const std::string& text, const std::vector<Variant>& values, const std::vector<Variant>& old,
                      const char* what);
  std::string GeneratedSql(WriteKind kind, const std::vector<Variant>& values, const std::vector<Variant>& old);

  db::Session* session_ = nullptr;
  Strings sql_;
  data::Params params_;
  bool parsedValid_ = false;
  ParsedSql parsed_;
  long long rowsAffected_ = 0;
  std::unique_ptr<Prepared> prepared_;
  std::string parsedFrom_;  // the SQL text parsed_ was read from
  // The last texts the query ran and left, with what their opens learnt, oldest first: taken back
  // when the SQL becomes one of them again.
  struct Left;
  std::vector<Left> left_;
  std::shared_ptr<const ResultLayout> layout_;  // of the last open; fromTable tells writable columns
  std::unique_ptr<MasterLink> master_;
  std::uint64_t readWrites_ = 0;  // the session's row writes when the rows were read
};

}  // namespace data
