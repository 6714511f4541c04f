// Table functions of the routine registry as SQLite eponymous virtual tables: FROM "PKG.FN"(a, b)
// yields the rows the routine returns, under its declared column names.
#include "platform/db/Routines.h"
#include "platform/db/SessionImpl.h"

namespace db {

namespace {

// Made once per registered function and owned by SQLite's module entry, whose destructor deletes
// it. Each VTab only borrows the pointer.
struct Aux {
  Session::Impl* session;
  std::string name;
};

// `base` stays the first member: SQLite hands back a pointer to it, which the callbacks cast to
// the whole struct. The same holds for Cursor.
struct VTab {
  sqlite3_vtab base{};
  Aux* aux = nullptr;
  size_t columns = 0, params = 0;
};

struct Cursor {
  sqlite3_vtab_cursor base{};
  ResultSet rows;
  std::vector<int> map;  // declared column -> result column
  size_t row = 0;
};

std::string quote(const std::string& s) { return "\"" + s + "\""; }

// Declares the result columns first and the parameters after them as hidden columns, which SQLite
// fills from the call's arguments in order. bestIndex() relies on this layout: with 2 result
// columns, column 3 is parameter 1, counted from 0.
int connect(sqlite3* db, void* pAux, int, const char* const*, sqlite3_vtab** out, char** err) {
  auto* aux = static_cast<Aux*>(pAux);
  const Routine* r = Routines::global().find(aux->name);
  if (!r || !r->isTable()) {
    *err = sqlite3_mprintf("no table function %s", aux->name.c_str());
    return SQLITE_ERROR;
  }
  std::string ddl = "CREATE TABLE x(";
  for (size_t i = 0; i < r->tableColumns.size(); ++i) ddl += (i ? ", " : "") + quote(r->tableColumns[i]);
  for (size_t i = 0; i < r->params.size(); ++i) ddl += ", " + quote("ARG_" + r->params[i].name) + " HIDDEN";
  ddl += ")";
  int rc = sqlite3_declare_vtab(db, ddl.c_str());
  if (rc != SQLITE_OK) return rc;
  auto* v = new VTab;
  v->aux = aux;
  v->columns = r->tableColumns.size();
  v->params = r->params.size();
  *out = &v->base;
  return SQLITE_OK;
}

int disconnect(sqlite3_vtab* v) {
  delete reinterpret_cast<VTab*>(v);
  return SQLITE_OK;
}

// Tells SQLite which arguments to pass to filter(). A plan without a usable value for a
// constrained argument is refused, so the planner has to try another join order, one that has the
// value ready.
int bestIndex(sqlite3_vtab* tab, sqlite3_index_info* info) {
  auto* v = reinterpret_cast<VTab*>(tab);
  std::vector<int> byParam(v->params, -1);
  for (int i = 0; i < info->nConstraint; ++i) {
    auto& c = info->aConstraint[i];
    int col = c.iColumn - int(v->columns);
    if (col < 0 || c.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
    if (!c.usable) return SQLITE_CONSTRAINT;
    byParam[size_t(col)] = i;
  }
  // Positions in argv follow parameter order, not the order of the constraints, because filter()
  // walks the parameters the same way. With three parameters and the first and third given, the
  // mask is 1 | 4 = 5 and argv holds those two in that order.
  int next = 1;
  int mask = 0;
  for (size_t p = 0; p < v->params; ++p) {
    if (byParam[p] < 0) continue;
    info->aConstraintUsage[byParam[p]].argvIndex = next++;
    // SQLite must not test the equality again: column() yields NULL for hidden columns, so the
    // test would reject every row.
    info->aConstraintUsage[byParam[p]].omit = 1;
    mask |= 1 << p;
  }
  info->idxNum = mask;
  info->estimatedCost = 10;
  return SQLITE_OK;
}

int open(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
  *out = &(new Cursor)->base;
  return SQLITE_OK;
}

int close(sqlite3_vtab_cursor* c) {
  delete reinterpret_cast<Cursor*>(c);
  return SQLITE_OK;
}

// Runs the routine and holds its whole result in the cursor. SQLite may call this again on the
// same cursor, for instance for each outer row of a join, so rows, map and position are all set
// anew.
int filter(sqlite3_vtab_cursor* cur, int idxNum, const char*, int argc, sqlite3_value** argv) {
  auto* c = reinterpret_cast<Cursor*>(cur);
  auto* v = reinterpret_cast<VTab*>(cur->pVtab);
  Aux* aux = v->aux;
  try {
    const Routine* r = Routines::global().find(aux->name);
    if (!r || !r->isTable()) throw Error::oracle(ora::InvalidIdentifier, "\"" + aux->name + "\": invalid identifier");
    std::vector<Value> args(v->params);
    int k = 0;
    for (size_t p = 0; p < v->params; ++p) {
      if (idxNum & (1 << p)) {
        if (k < argc) args[p] = valueOf(argv[k++]);
      } else if (r->params[p].defaultValue) {
        args[p] = *r->params[p].defaultValue;
      }
    }
    c->rows = r->table(*aux->session->self, args);
    // Columns are matched by name, so the routine may return them in another order than declared.
    // A negative entry makes column() yield NULL.
    c->map.assign(v->columns, -1);
    for (size_t i = 0; i < v->columns; ++i) c->map[i] = c->rows.columnIndex(r->tableColumns[i]);
    c->row = 0;
    return SQLITE_OK;
  } catch (const Error& e) {
    // SQLite carries only a code and a message, so the full error is kept in the session as well.
    // The message must come from SQLite's allocator, and the previous one is freed first.
    aux->session->pendingError = e;
    sqlite3_free(cur->pVtab->zErrMsg);
    cur->pVtab->zErrMsg = sqlite3_mprintf("%s", e.what());
    return SQLITE_ERROR;
  }
}

int next(sqlite3_vtab_cursor* cur) {
  ++reinterpret_cast<Cursor*>(cur)->row;
  return SQLITE_OK;
}

// An empty result is at its end right after filter(), so column() is not asked for a row that does
// not exist.
int eof(sqlite3_vtab_cursor* cur) {
  auto* c = reinterpret_cast<Cursor*>(cur);
  return c->row >= c->rows.rows.size();
}

int column(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int i) {
  auto* c = reinterpret_cast<Cursor*>(cur);
  if (size_t(i) >= c->map.size() || c->map[size_t(i)] < 0) {
    sqlite3_result_null(ctx);
    return SQLITE_OK;
  }
  resultOf(ctx, c->rows.rows[c->row][size_t(c->map[size_t(i)])]);
  return SQLITE_OK;
}

// The row's position in the current result, from 0; it identifies a row only until the next
// filter().
int rowid(sqlite3_vtab_cursor* cur, sqlite3_int64* out) {
  *out = sqlite3_int64(reinterpret_cast<Cursor*>(cur)->row);
  return SQLITE_OK;
}

sqlite3_module makeModule() {
  sqlite3_module m{};
  m.iVersion = 0;
  m.xCreate = nullptr;  // eponymous only
  m.xConnect = connect;
  m.xBestIndex = bestIndex;
  m.xDisconnect = disconnect;
  m.xDestroy = disconnect;
  m.xOpen = open;
  m.xClose = close;
  m.xFilter = filter;
  m.xNext = next;
  m.xEof = eof;
  m.xColumn = column;
  m.xRowid = rowid;
  return m;
}

}  // namespace

// The module table is static because SQLite keeps the pointer as long as the module is registered.
// The destructor also runs when registration fails, so the Aux is freed either way.
void registerTableFunction(sqlite3* db, Session::Impl* s, const std::string& name) {
  static const sqlite3_module module = makeModule();
  sqlite3_create_module_v2(db, name.c_str(), &module, new Aux{s, name}, [](void* p) { delete static_cast<Aux*>(p); });
}

}  // namespace db
