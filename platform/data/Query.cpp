#include "platform/data/Query.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "platform/data/AsciiText.h"
#include "platform/data/DataSource.h"
#include "platform/data/DbValues.h"
#include "platform/data/StatementWatch.h"
#include "platform/db/Error.h"
#include "platform/db/RowsLeft.h"
#include "platform/db/Session.h"

namespace data {

namespace {

const char* KindName(UpdateKind k) {
  switch (k) {
    case UpdateKind::Insert: return "inserção";
    case UpdateKind::Delete: return "exclusão";
    case UpdateKind::Modify: break;
  }
  return "alteração";
}

// The parts of a plain "UPDATE table [alias] SET ... WHERE ..." or "DELETE [FROM] table [alias]
// WHERE ...": what names the rows it writes. Empty table for anything else (a block, an INSERT, a
// write without WHERE, a table at a database link).
struct WrittenRows {
  std::string table;
  std::string alias;
  std::string where;
};

WrittenRows RowsWritten(std::string_view text) {
  WrittenRows out;
  size_t i = 0;
  const size_t n = text.size();
  auto skipBlanksAndComments = [&] {
    for (;;) {
      while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
      if (i + 1 < n && text[i] == '/' && text[i + 1] == '*') {
        const size_t e = text.find("*/", i + 2);
        i = e == std::string_view::npos ? n : e + 2;
      } else if (i + 1 < n && text[i] == '-' && text[i + 1] == '-') {
        const size_t e = text.find('\n', i);
        i = e == std::string_view::npos ? n : e + 1;
      } else {
        return;
      }
    }
  };
  auto word = [&]() -> std::string {
    skipBlanksAndComments();
    const size_t b = i;
    while (i < n && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_' || text[i] == '.' ||
                     text[i] == '$' || text[i] == '#' || text[i] == '"' || text[i] == '@'))
      ++i;
    return std::string(text.substr(b, i - b));
  };
  auto upper = [](std::string w) {
    for (char& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return w;
  };
  const std::string verb = upper(word());
  if (verb != "UPDATE" && verb != "DELETE") return {};
  std::string table = word();
  if (verb == "DELETE" && upper(table) == "FROM") table = word();
  if (table.empty() || table.find('@') != std::string::npos) return {};
  const size_t afterTable = i;
  std::string alias = word();
  const std::string up = upper(alias);
  if (up == "SET" || up == "WHERE" || alias.empty()) {
    alias.clear();
    i = afterTable;
  }
  // The WHERE of the statement itself, not of a subquery in its values.
  int depth = 0;
  char quote = 0;
  for (; i < n; ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') quote = c;
    else if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (depth == 0 && (c == 'W' || c == 'w') && i + 5 <= n && upper(std::string(text.substr(i, 5))) == "WHERE" &&
             (i == 0 || !(std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_')) &&
             (i + 5 == n || !(std::isalnum(static_cast<unsigned char>(text[i + 5])) || text[i + 5] == '_'))) {
      std::string where(text.substr(i + 5));
      while (!where.empty() && (std::isspace(static_cast<unsigned char>(where.back())) || where.back() == ';')) where.pop_back();
      if (where.empty()) return {};
      std::string bare;
      for (char t : table)
        if (t != '"') bare += t;
      out.table = bare;
      out.alias = alias;
      out.where = where;
      return out;
    }
  }
  return {};
}

// Whether a text holds nothing but blanks, looked at where it is (a statement can be long).
bool OnlyBlanks(std::string_view s) {
  for (char c : s)
    if (!IsBlank(c)) return false;
  return true;
}

// The single table a plain "SELECT ... FROM table [alias] [WHERE ...]" reads; empty otherwise.
std::string SingleTable(std::string_view sql) {
  std::string up(sql);
  for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int depth = 0;
  char quote = 0;
  for (size_t i = 0; i < up.size(); ++i) {
    char c = up[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') quote = c;
    else if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (depth == 0 && up.compare(i, 4, "FROM") == 0 && (i == 0 || !std::isalnum(static_cast<unsigned char>(up[i - 1]))) &&
             i + 4 < up.size() && std::isspace(static_cast<unsigned char>(up[i + 4]))) {
      size_t b = i + 4;
      while (b < up.size() && std::isspace(static_cast<unsigned char>(up[b]))) ++b;
      size_t e = b;
      while (e < up.size() && (std::isalnum(static_cast<unsigned char>(up[e])) || up[e] == '_' || up[e] == '.' ||
                               up[e] == '$' || up[e] == '#'))
        ++e;
      if (e == b) return {};
      std::string table(sql.substr(b, e - b));
      // Anything after the table and its alias but a clause means a join: not one table.
      size_t k = e;
      while (k < up.size() && std::isspace(static_cast<unsigned char>(up[k]))) ++k;
      if (k < up.size() && (up[k] == ',' || up.compare(k, 4, "JOIN") == 0)) return {};
      size_t aliasEnd = k;
      while (aliasEnd < up.size() && (std::isalnum(static_cast<unsigned char>(up[aliasEnd])) || up[aliasEnd] == '_')) ++aliasEnd;
      std::string alias = up.substr(k, aliasEnd - k);
      size_t next = aliasEnd;
      while (next < up.size() && std::isspace(static_cast<unsigned char>(up[next]))) ++next;
      if (alias != "WHERE" && alias != "ORDER" && alias != "GROUP" && !alias.empty() &&
          (next < up.size() && (up[next] == ',' || up.compare(next, 4, "JOIN") == 0)))
        return {};
      if (alias == "JOIN" || alias == "INNER" || alias == "LEFT" || alias == "RIGHT" || alias == "FULL") return {};
      return table;
    }
  }
  return {};
}

// How a column's cells are stored while loading: the kinds a typed column mostly holds (its texts,
// its numbers) are written straight into the stored row; the others go through ReadCell. A column
// the database layer reads as dates keeps that reading.
enum class Load : unsigned char { Text, Number, Date, Integer, Untyped, Other };

Load LoadOf(FieldType type, bool readsDates) {
  switch (type) {
    case FieldType::String:
    case FieldType::Memo: return Load::Text;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD: return Load::Number;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: return Load::Date;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: return readsDates ? Load::Other : Load::Integer;
    case FieldType::Unknown: return readsDates ? Load::Other : Load::Untyped;
    default: return Load::Other;
  }
}

// A number or a date as the engine holds it (a float or an integer), under its column's tag.
inline bool KeptNumber(Cell& c, const db::RowCell& v, VarType tag) {
  if (v.type == db::ValueType::Float) c.f = v.number;
  else if (v.type == db::ValueType::Integer) c.f = static_cast<double>(v.integer);
  else return false;
  c.len = 0;
  c.tag = tag;
  return true;
}

inline bool KeptInteger(Cell& c, const db::RowCell& v) {
  if (v.type != db::ValueType::Integer) return false;
  c.i = v.integer;
  c.len = 0;
  c.tag = VarType::Integer;
  return true;
}

inline bool KeptText(RowStore& store, Cell& c, const db::RowCell& v) {
  if (v.type != db::ValueType::Text || v.size == 0) return false;
  c.text = store.KeepText({v.text, v.size});
  c.len = v.size;
  c.tag = VarType::String;
  return true;
}

// The kinds fewer columns are: integers, and columns no declaration types.
bool KeptOtherwise(RowStore& store, Cell& c, Load load, const db::RowCell& v) {
  if (load == Load::Integer) return KeptInteger(c, v);
  if (load != Load::Untyped) return false;
  // As the engine holds it: the values type the column once all rows are in.
  if (v.type == db::ValueType::Float) return KeptNumber(c, v, VarType::Float);
  return KeptInteger(c, v) || KeptText(store, c, v);
}

// Writes an engine's cell, whole, into its stored cell when its column's kind keeps it so; false
// leaves the cell to the caller (Null, then ReadCell's when stored). An empty text is no stored text:
// the database keeps none. The kinds most columns are come first, tested one by one.
inline bool KeptInPlace(RowStore& store, Cell& c, Load load, const db::RowCell& v) {
  switch (load) {
    case Load::Text: return KeptText(store, c, v);
    case Load::Number: return KeptNumber(c, v, VarType::Float);
    case Load::Date: return KeptNumber(c, v, VarType::DateTime);
    default: return KeptOtherwise(store, c, load, v);
  }
}

// Any cell of the current row as its column's type keeps it.
void ReadCell(const db::Statement& st, RowStore& store, std::uint32_t row, size_t i, FieldType type) {
  const int c = static_cast<int>(i);
  // Typed columns read the engine's cell directly; the others go through a database value.
  switch (type) {
    case FieldType::String:
    case FieldType::Memo:
      // An empty text reads as NULL, as the database keeps no empty text.
      if (std::string_view t = st.text(c); !t.empty()) store.SetText(row, i, t);
      break;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
      // NULL and empty texts read 0, so only a 0 needs the second look.
      if (double d = st.number(c); d != 0 || !st.isNull(c)) store.SetFloat(row, i, d);
      break;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
      if (double d = st.number(c); d != 0 || !st.isNull(c)) store.SetDate(row, i, d);
      break;
    case FieldType::Unknown: store.Set(row, i, FromDbValue(st.value(c))); break;
    default: store.Set(row, i, FromDbValue(st.value(c), type)); break;
  }
}

}  // namespace

// Follows the master's data source: its open, close and row changes.
class Query::MasterLink : public DataLink {
 public:
  explicit MasterLink(Query& q) : DataLink(RowsOnly{}), q_(q) {}
  void ActiveChanged() override { q_.MasterChanged(); }
  void DataChanged(Field* field) override {
    if (!field) q_.MasterChanged();
  }

 private:
  Query& q_;
};

// What opening a text learnt that holds until the text, the session or the schema changes.
struct Query::Prepared {
  explicit Prepared(db::Statement st) : statement(std::move(st)) {}
  db::Statement statement;
  std::vector<int> paramIndex;                  // per statement parameter: its place in params_, -1 none
  std::shared_ptr<const ResultLayout> layout;  // once opened
  // What an open works with, kept so that opening again allocates nothing for it: each column's type
  // and way of loading, the columns no declaration types, and the engine's cells of the row read.
  std::vector<FieldType> types;
  std::vector<Load> loads;
  std::vector<int> untyped;
  std::vector<db::RowCell> cells;
  // Whether the statement returns rows, asked once: the answer holds while the statement does.
  enum class Returns : unsigned char { Unasked, Rows, Nothing } returns = Returns::Unasked;
  // The rows the last update or delete named (by the stale-row check), with their table as written
  // and as the engine knows it: what the write left in them is remembered once it ran.
  std::string checkedTable, checkedEngineTable;
  std::vector<std::int64_t> checkedRows;
};

struct Query::Left {
  std::string sql;
  ParsedSql parsed;
  std::unique_ptr<Prepared> prepared;
};

Query::Query(std::string name, std::string databaseName) : DataSet(std::move(name)), DatabaseName(std::move(databaseName)) {
  params_.OwnerName = DisplayName();
  sql_.OnChange = [this] { SqlChanged(); };
  watch::Made(*this);
}

Query::Query(std::string name, db::Session& session) : Query(std::move(name)) { session_ = &session; }

Query::~Query() {
  watch::Freed(*this);
  if (master_) master_->SetDataSource(nullptr);
}

db::Session& Query::Session() const {
  if (session_) return *session_;
  return db::database(DatabaseName);
}

namespace {
// Texts left kept per query: a few searches a screen switches between, and no more statements held
// for a query whose texts are built with their values written in.
constexpr size_t kTextsLeftKept = 4;
}  // namespace

void Query::SqlChanged() {
  Close();
  if (parsedValid_ && prepared_) {
    if (left_.size() == kTextsLeftKept) left_.erase(left_.begin());
    left_.push_back({std::move(parsedFrom_), std::move(parsed_), std::move(prepared_)});
  }
  prepared_.reset();
  parsedValid_ = false;
  // The text is read for its parameters when they are first asked for (a form sets the texts of
  // queries it may never open), but at once while the list holds parameters: a value set under
  // the earlier text goes with a name this one drops, as it always did.
  if (params_.Count() > 0) Parsed();
}

const ParsedSql& Query::Parsed() {
  if (!parsedValid_) {
    std::string sql = sql_.Text();
    const auto left = std::find_if(left_.begin(), left_.end(), [&sql](const Left& l) { return l.sql == sql; });
    if (left != left_.end()) {
      parsed_ = std::move(left->parsed);
      prepared_ = std::move(left->prepared);
      left_.erase(left);
    } else {
      parsed_ = ParseSqlParams(sql);
    }
    parsedFrom_ = std::move(sql);
    params_.OwnerName = DisplayName();
    params_.Rebuild(parsed_.names);
    parsedValid_ = true;
  }
  return parsed_;
}

data::Params& Query::GetParams() {
  Parsed();
  return params_;
}

Param& Query::ParamByName(std::string_view name) { return GetParams().ParamByName(name); }

Query::Prepared& Query::PreparedText(const ParsedSql& p) {
  db::Session& session = Session();
  if (prepared_ && prepared_->statement.current() && &prepared_->statement.session() == &session) {
    prepared_->statement.reset();
    return *prepared_;
  }
  prepared_.reset();
  watch::Told(*this, p.text);
  auto prepared = std::make_unique<Prepared>(session.prepare(p.text));
  for (const std::string& name : prepared->statement.parameterNames()) {
    int index = -1;
    for (int i = 0; i < params_.Count(); ++i)
      if (EqualsNoCase(params_[i].Name, name)) {
        index = i;
        break;
      }
    prepared->paramIndex.push_back(index);
  }
  prepared_ = std::move(prepared);
  return *prepared_;
}

void Query::BindParams(Prepared& prepared) {
  db::Statement& st = prepared.statement;
  const std::vector<std::string>& names = st.parameterNames();
  for (size_t i = 0; i < names.size(); ++i) {
    // The list may have been changed by hand since the statement was prepared: the place is checked.
    const int k = prepared.paramIndex[i];
    Param* p = k >= 0 && k < params_.Count() && EqualsNoCase(params_[k].Name, names[i]) ? &params_[k]
                                                                                         : params_.FindParam(names[i]);
    st.bind(static_cast<int>(i) + 1, p ? ToDbValue(p->TypedValue(), p->DataType) : db::Value());
  }
}

namespace {
// A kept statement must not stay on a row when an open fails half-way: it would hold its read.
struct ResetOnExit {
  db::Statement& st;
  ~ResetOnExit() { st.reset(); }
};
}  // namespace

void Query::OpenCursor() {
  const ParsedSql& p = Parsed();
  if (OnlyBlanks(p.text)) throw DataError(DisplayName() + ": Nenhum comando SQL foi informado");
  FillParamsFromMaster();
  Prepared& prepared = PreparedText(p);
  db::Statement& st = prepared.statement;
  ResetOnExit resetOnExit{st};
  readWrites_ = Session().rowWrites();
  BindParams(prepared);
  if (prepared.returns == Prepared::Returns::Unasked)
    prepared.returns = st.isQuery() ? Prepared::Returns::Rows : Prepared::Returns::Nothing;
  if (prepared.returns != Prepared::Returns::Rows) throw DataError(DisplayName() + ": O comando SQL não retorna registros");

  bool more = st.next();
  if (!prepared.layout) prepared.layout = LayoutOf(p.text, st.columns(), Session());
  layout_ = prepared.layout;
  const size_t n = layout_->columns.size();
  const bool sameFields = DefineFields(layout_);
  std::vector<int>& untyped = prepared.untyped;
  std::vector<FieldType>& types = prepared.types;
  std::vector<Load>& loads = prepared.loads;
  // Fields as the last open of this statement left them load as they did then.
  if (!sameFields || types.size() != n) {
    untyped.clear();
    types.resize(n);
    loads.resize(n);
    const std::vector<db::Column>& columns = st.columns();
    for (size_t i = 0; i < n; ++i) {
      types[i] = LoadType(i);
      loads[i] = LoadOf(types[i], i < columns.size() && columns[i].readsDates);
      if (types[i] == FieldType::Unknown) untyped.push_back(static_cast<int>(i));
    }
  }
  RowStore& store = LoadedRows();
  std::vector<db::RowCell>& cells = prepared.cells;
  cells.resize(std::max(n, static_cast<size_t>(st.columnCount())));
  for (; more; more = st.next()) {
    const auto [row, in] = AddLoadedRowToWrite();
    st.readRow(cells.data());
    // An empty text reads as NULL, as the database keeps no empty text.
    auto stored = [](const db::RowCell& v) {
      return v.type != db::ValueType::Null && (v.type != db::ValueType::Text || v.size != 0);
    };
    if (in) {
      // Every cell is written: as kept in place, else Null and then through ReadCell. The fields
      // after the result's columns (calculated ones) start Null.
      for (size_t i = 0; i < n; ++i)
        if (!KeptInPlace(store, in[i], loads[i], cells[i])) {
          in[i] = Cell{};
          if (stored(cells[i])) ReadCell(st, store, row, i, types[i]);
        }
      for (size_t i = n; i < store.Columns(); ++i) in[i] = Cell{};
    } else {
      // A row across two pages of cells (one in thousands) is written cell by cell.
      for (size_t i = 0; i < n; ++i)
        if (stored(cells[i])) ReadCell(st, store, row, i, types[i]);
    }
  }

  // Columns nothing else typed: the values decide (numbers are floats, as the database's NUMBER).
  for (int i : untyped) TypeFieldByValues(i);
}

void Query::ExecSQL() {
  const ParsedSql& p = Parsed();
  if (OnlyBlanks(p.text)) throw DataError(DisplayName() + ": Nenhum comando SQL foi informado");
  FillParamsFromMaster();
  Prepared& prepared = PreparedText(p);
  db::Statement& st = prepared.statement;
  BindParams(prepared);
  rowsAffected_ = st.execute();
  if (st.isBlock()) {
    // A block writes its OUT parameters back into the binds.
    for (const std::string& name : st.parameterNames())
      if (Param* prm = params_.FindParam(name)) {
        bool bound = prm->Bound;
        prm->SetValue(FromDbValue(st.parameter(name)));
        prm->Bound = bound;
      }
  }
}

// ---- writes ---------------------------------------------------------------------------------

void Query::BindRowValues(db::Statement& st, const std::vector<Variant>& values, const std::vector<Variant>& old,
                          const char* what) {
  for (const std::string& name : st.parameterNames()) {
    std::string_view n = name;
    bool isOld = false;
    Field* f = FindField(n);
    if (!f && n.size() > 4 && EqualsNoCase(n.substr(0, 4), "OLD_")) {
      f = FindField(n.substr(4));
      isOld = f != nullptr;
    }
    if (!f) {
      // A parameter of the query itself may appear in its update texts.
      if (Param* prm = params_.FindParam(name)) {
        st.bind(name, ToDbValue(prm->TypedValue(), prm->DataType));
        continue;
      }
      throw DataError(DisplayName() + ": Campo '" + name + "' não encontrado (comando de " + what + ")");
    }
    size_t i = static_cast<size_t>(f->Index());
    const Variant& v = isOld ? (i < old.size() ? old[i] : Variant()) : (i < values.size() ? values[i] : Variant());
    st.bind(name, ToDbValue(v, f->DataType()));
  }
}

void Query::ExecUpdateText(const std::string& text, const std::vector<Variant>& values, const std::vector<Variant>& old,
                           const char* what) {
  ParsedSql p = ParseSqlParams(text);
  watch::Told(*this, p.text);
  db::Statement st = Session().prepare(p.text);
  BindRowValues(st, values, old, what);
  long long changed = st.execute();
  // A statement that reaches no row means the row changed under us: say so rather than lose it.
  if (!st.isBlock() && changed == 0)
    throw DataError(DisplayName() + ": Falha na atualização: o registro não foi encontrado (comando de " + what + ")");
}

// A row this query changes or deletes must still hold what the query read of it: the rows the write
// names are read first, and a column the query read from that table that holds another value now
// refuses the whole save, unless this session wrote the row itself since the query read it (its
// own save, a routine or trigger of its own). Another session's save is never written over unseen,
// and no row is held locked while a form is open.
void Query::RefuseChangedRows(const std::string& text, const std::vector<Variant>& values, const std::vector<Variant>& old,
                              const char* what) {
  if (!layout_) return;
  const WrittenRows rows = RowsWritten(text);
  if (rows.table.empty()) return;
  // The fields read straight from the written table, and the table as the engine names it.
  std::vector<int> compared;
  std::string engineTable;
  for (int i = 0; i < FieldCount() && static_cast<size_t>(i) < layout_->originTable.size(); ++i) {
    const size_t k = static_cast<size_t>(i);
    if (!layout_->fromTable[k] || layout_->originColumn[k].empty() || k >= old.size()) continue;
    if (!EqualsNoCase(layout_->originTable[k], rows.table)) continue;
    const Field& f = Fields(i);
    if (f.Kind() != FieldKind::Data || f.IsBlob()) continue;
    compared.push_back(i);
    engineTable = layout_->originTable[k];
  }
  if (compared.empty()) return;
  const std::string alias = rows.alias.empty() ? std::string("ZV_LIDO") : rows.alias;
  // FOR UPDATE: inside the save's transaction the rows are read once no other session's write is
  // open, and stay as read until the save ends, so the check and the write see the same rows.
  ParsedSql p = ParseSqlParams("SELECT ROWID ZV_ROWID, " + alias + ".* FROM " + rows.table + " " + alias + " WHERE " +
                               rows.where + " FOR UPDATE");
  std::optional<db::Statement> prepared;
  try {
    prepared.emplace(Session().prepare(p.text));
  } catch (const db::Error&) {
    // A WHERE that does not read as a query's (it names the table itself, or a clause follows it):
    // the rows cannot be read back, and the write runs as it always did.
    return;
  }
  db::Statement& st = *prepared;
  BindRowValues(st, values, old, what);
  const std::vector<db::Column>& columns = st.columns();
  std::vector<int> at(compared.size(), -1);
  for (size_t c = 0; c < compared.size(); ++c) {
    const std::string& column = layout_->originColumn[static_cast<size_t>(compared[c])];
    for (size_t j = 1; j < columns.size(); ++j)
      if (EqualsNoCase(columns[j].name, column)) {
        at[c] = static_cast<int>(j);
        break;
      }
  }
  if (prepared_) {
    prepared_->checkedTable = rows.table;
    prepared_->checkedEngineTable = engineTable;
    prepared_->checkedRows.clear();
  }
  while (st.next()) {
    const std::int64_t rowid = st.value(0).asInt();
    if (prepared_) prepared_->checkedRows.push_back(rowid);
    bool same = true;
    for (size_t c = 0; c < compared.size() && same; ++c) {
      if (at[c] < 0) continue;
      const Field& f = Fields(compared[c]);
      same = FromDbValue(st.value(at[c]), f.DataType()) == old[static_cast<size_t>(compared[c])];
    }
    if (same) continue;
    // Written by this session since the read: its own change, unless the row no longer holds what
    // the session's own save left there (another session wrote it after that save).
    if (const std::uint64_t own = Session().lastWriteOf(engineTable, rowid); own > readWrites_) {
      const db::RowLeft* left = db::rowLeft(Session(), engineTable, rowid);
      bool stillLeft = true;
      if (left && own <= left->writes)
        for (size_t c = 0; c < compared.size() && stillLeft; ++c) {
          if (at[c] < 0) continue;
          const Field& f = Fields(compared[c]);
          const std::string& column = layout_->originColumn[static_cast<size_t>(compared[c])];
          for (const auto& [name, value] : left->columns)
            if (EqualsNoCase(name, column)) {
              stillLeft = FromDbValue(st.value(at[c]), f.DataType()) == FromDbValue(value, f.DataType());
              break;
            }
        }
      if (stillLeft) continue;
    }
    // The record named by the values that find it.
    std::string naming;
    for (const std::string& name : st.parameterNames()) {
      std::string_view n = name;
      const bool isOld = n.size() > 4 && EqualsNoCase(n.substr(0, 4), "OLD_") && FindField(n.substr(4));
      const Field* f = FindField(isOld ? n.substr(4) : n);
      if (!f) continue;
      const size_t k = static_cast<size_t>(f->Index());
      const std::vector<Variant>& from = isOld ? old : values;
      naming += ", " + f->FieldName() + " = " + (k < from.size() ? from[k].AsString() : std::string());
    }
    throw DataError("O registro foi alterado por outro usuário depois de aberto; abra-o de novo para ver a alteração. (" +
                    engineTable + naming + ")");
  }
}

namespace {
// What the update just run left in the rows the stale-row check named, read back for the session
// (db/RowsLeft.h). `checked` is the query's record of those rows.
// The write has run: a failing read-back is no failure of the save, whose row then reads as not left
// by the session (its next save from this query is checked as before).
template <class Checked>
void RememberRowsLeft(db::Session& session, Checked& checked) {
  if (checked.checkedRows.empty()) return;
  try {
    db::Statement st = session.prepare("SELECT * FROM " + checked.checkedTable + " WHERE ROWID = :ZV_ROWID");
    for (const std::int64_t rowid : checked.checkedRows) {
      st.reset();
      st.bind("ZV_ROWID", db::Value(rowid));
      if (!st.next()) continue;
      db::RowLeft left;
      left.writes = session.rowWrites();
      const std::vector<db::Column>& columns = st.columns();
      for (int i = 0; i < st.columnCount(); ++i) left.columns.emplace_back(columns[static_cast<size_t>(i)].name, st.value(i));
      db::rememberRowLeft(session, checked.checkedEngineTable, rowid, std::move(left));
    }
    st.reset();
  } catch (const db::Error&) {
  }
  checked.checkedRows.clear();
}
}  // namespace

void Query::WriteRecord(WriteKind kind, const std::vector<Variant>& values, const std::vector<Variant>& old) {
  if (prepared_) prepared_->checkedRows.clear();
  UpdateKind uk = kind == WriteKind::Insert ? UpdateKind::Insert
                  : kind == WriteKind::Delete ? UpdateKind::Delete
                                              : UpdateKind::Modify;
  if (UpdateObject) {
    std::string text = UpdateObject->SQL(uk).Text();
    if (IsOnlyComments(text)) {
      if (!TrimText(text).empty()) return;
      throw DataError(DisplayName() + ": Não há comando SQL de " + std::string(KindName(uk)) + " em " + UpdateObject->Name);
    }
    if (kind != WriteKind::Insert) RefuseChangedRows(text, values, old, KindName(uk));
    ExecUpdateText(text, values, old, KindName(uk));
    if (kind == WriteKind::Modify && prepared_) RememberRowsLeft(Session(), *prepared_);
    return;
  }
  std::string text = GeneratedSql(kind, values, old);
  if (text.empty()) return;
  if (kind != WriteKind::Insert) RefuseChangedRows(text, values, old, KindName(uk));
  ExecUpdateText(text, values, old, KindName(uk));
  if (kind == WriteKind::Modify && prepared_) RememberRowsLeft(Session(), *prepared_);
}

std::string Query::GeneratedSql(WriteKind kind, const std::vector<Variant>& values, const std::vector<Variant>& old) {
  std::string table = UpdateTableName.empty() ? SingleTable(Parsed().text) : UpdateTableName;
  if (table.empty()) throw DataError(DisplayName() + ": A consulta não é atualizável (informe um objeto de atualização)");
  auto column = [&](int i) -> const Field& { return Fields(i); };
  auto writable = [&](int i) {
    return layout_ && i < static_cast<int>(layout_->fromTable.size()) && layout_->fromTable[static_cast<size_t>(i)] &&
           column(i).Kind() == FieldKind::Data;
  };
  auto where = [&](std::vector<int> changed) {
    std::vector<int> keys;
    for (int i = 0; i < FieldCount(); ++i)
      if (writable(i) && column(i).InKey) keys.push_back(i);
    if (UpdateMode == UpdateWhere::WhereKeyOnly && keys.empty())
      throw DataError(DisplayName() + ": Nenhum campo chave definido para a atualização");
    std::vector<int> use = keys;
    if (UpdateMode == UpdateWhere::WhereAll || keys.empty()) {
      use.clear();
      for (int i = 0; i < FieldCount(); ++i)
        if (writable(i) && !column(i).IsBlob()) use.push_back(i);
    } else if (UpdateMode == UpdateWhere::WhereChanged) {
      for (int c : changed)
        if (!column(c).InKey && !column(c).IsBlob()) use.push_back(c);
    }
    std::string w;
    for (int i : use) {
      w += w.empty() ? " WHERE " : " AND ";
      const std::string& n = column(i).FieldName();
      w += old[static_cast<size_t>(i)].IsNull() ? n + " IS NULL" : n + " = :OLD_" + n;
    }
    return w;
  };
  std::vector<int> changed;
  for (int i = 0; i < FieldCount(); ++i)
    if (writable(i) && !(values[static_cast<size_t>(i)] == old[static_cast<size_t>(i)])) changed.push_back(i);
  switch (kind) {
    case WriteKind::Insert: {
      std::string cols, vals;
      for (int i = 0; i < FieldCount(); ++i) {
        if (!writable(i) || values[static_cast<size_t>(i)].IsNull()) continue;
        cols += (cols.empty() ? "" : ", ") + column(i).FieldName();
        vals += (vals.empty() ? ":" : ", :") + column(i).FieldName();
      }
      if (cols.empty()) throw DataError(DisplayName() + ": Nenhum campo a inserir");
      return "INSERT INTO " + table + " (" + cols + ") VALUES (" + vals + ")";
    }
    case WriteKind::Modify: {
      if (changed.empty()) return {};
      std::string set;
      for (int i : changed) set += (set.empty() ? "" : ", ") + column(i).FieldName() + " = :" + column(i).FieldName();
      return "UPDATE " + table + " SET " + set + where(changed);
    }
    case WriteKind::Delete: return "DELETE FROM " + table + where({});
  }
  return {};
}

// ---- master-detail --------------------------------------------------------------------------

void Query::SetDataSource(DataSource* master) {
  if (!master) {
    master_.reset();
    return;
  }
  if (!master_) master_ = std::make_unique<MasterLink>(*this);
  master_->SetDataSource(master);
}

DataSource* Query::GetDataSource() const { return master_ ? master_->GetDataSource() : nullptr; }

bool Query::FillParamsFromMaster() {
  if (!master_) return false;
  DataSet* m = master_->GetDataSet();
  if (!m || !m->Active()) return false;
  bool changed = false;
  GetParams();
  for (int i = 0; i < params_.Count(); ++i) {
    Param& p = params_[i];
    if (p.Bound) continue;
    Field* f = m->FindField(p.Name);
    if (!f) continue;
    Variant v = f->Value();
    if (!(v == p.Value()) || p.Value().IsNull() != v.IsNull()) changed = true;
    if (p.DataType == FieldType::Unknown) p.DataType = f->DataType();
    p.SetValue(v);
    p.Bound = false;
  }
  return changed;
}

void Query::MasterChanged() {
  if (!Active()) return;
  // Re-open only when the master row gives other values: a pending cache is not thrown away for
  // a row change that does not concern this detail.
  DataSet* m = master_ ? master_->GetDataSet() : nullptr;
  if (!m || !m->Active()) return;
  if (!FillParamsFromMaster()) return;
  DisableControls();
  try {
    Close();
    Open();
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
}

}  // namespace data
