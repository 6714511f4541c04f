#include "platform/data/ResultLayout.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "platform/data/AsciiText.h"
#include "platform/data/ColumnTyping.h"
#include "platform/db/Routines.h"
#include "platform/db/SchemaGeneration.h"
#include "platform/db/Statement.h"

namespace data {

namespace {

// Two columns of one name (A.X, B.X): the second becomes X_1.
void RenameDoubles(std::vector<ColumnDef>& defs, const std::vector<db::Column>& columns) {
  const size_t n = defs.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < i; ++j)
      if (EqualsNoCase(defs[i].name, defs[j].name)) {
        for (int k = 1;; ++k) {
          std::string candidate = columns[i].name + "_" + std::to_string(k);
          bool taken = false;
          for (size_t m = 0; m < n; ++m)
            if (m != i && EqualsNoCase(defs[m].name, candidate)) taken = true;
          if (!taken) {
            defs[i].name = candidate;
            break;
          }
        }
        break;
      }
}

struct Entry {
  const db::Session* session = nullptr;
  std::uint64_t schema = 0;
  std::uint64_t routines = 0;
  std::vector<db::Column> columns;  // what it was built from: a text may be prepared differently
  std::shared_ptr<const ResultLayout> layout;
};

struct Hash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// Texts built with literal values would grow it without end; starting over is cheap.
constexpr size_t kMaxTexts = 2048;

bool SameColumns(const std::vector<db::Column>& a, const std::vector<db::Column>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].declaredType != b[i].declaredType) return false;
  return true;
}

}  // namespace

ResultLayout BuildLayout(std::string_view text, const std::vector<db::Column>& columns) {
  const size_t n = columns.size();
  ResultLayout out;
  out.columns.resize(n);
  out.fromTable.assign(n, 0);
  out.originTable.resize(n);
  out.originColumn.resize(n);
  for (size_t i = 0; i < n; ++i) {
    out.originTable[i] = columns[i].table;
    out.originColumn[i] = columns[i].origin;
  }
  std::vector<ColumnType> fromExpr;
  bool exprRead = false;
  for (size_t i = 0; i < n; ++i) {
    ColumnType t = TypeFromDeclared(columns[i].declaredType);
    if (t.type != FieldType::Unknown) {
      out.fromTable[i] = 1;
    } else {
      if (!exprRead) {
        // A column named inside an expression takes the declared type of the result column of
        // that name, when the result carries one; else of a result column read straight from a table
        // column of that name under an alias of its own ("O.PREVISAO_ENTREGA \"Previsão Entrega\"").
        fromExpr = TypesFromSelectList(text, n, [&columns](std::string_view name) {
          for (const db::Column& c : columns)
            if (!c.declaredType.empty() && EqualsNoCase(c.name, name)) return TypeFromDeclared(c.declaredType);
          for (const db::Column& c : columns)
            if (!c.declaredType.empty() && EqualsNoCase(c.origin, name)) return TypeFromDeclared(c.declaredType);
          return ColumnType{};
        });
        exprRead = true;
        if (fromExpr.size() != n) fromExpr.clear();
      }
      if (!fromExpr.empty()) t = fromExpr[i];
    }
    out.columns[i] = {columns[i].name, t.type, t.size};
    if (out.fromTable[i]) {
      out.columns[i].limit = t.limit;
      out.columns[i].scale = t.scale;
    }
  }
  RenameDoubles(out.columns, columns);
  return out;
}

std::shared_ptr<const ResultLayout> LayoutOf(const std::string& text, const std::vector<db::Column>& columns,
                                             const db::Session& session) {
  static std::mutex mutex;
  static std::unordered_map<std::string, Entry, Hash, std::equal_to<>> cache;
  const std::uint64_t schema = db::schemaGeneration();
  const std::uint64_t routines = db::Routines::global().generation();
  {
    std::lock_guard lock(mutex);
    auto it = cache.find(text);
    if (it != cache.end() && it->second.session == &session && it->second.schema == schema &&
        it->second.routines == routines && SameColumns(it->second.columns, columns))
      return it->second.layout;
  }
  auto layout = std::make_shared<const ResultLayout>(BuildLayout(text, columns));
  std::lock_guard lock(mutex);
  if (cache.size() >= kMaxTexts) cache.clear();
  cache.insert_or_assign(text, Entry{&session, schema, routines, columns, layout});
  return layout;
}

}  // namespace data
