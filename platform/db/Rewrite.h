#pragma once
// Oracle SQL -> SQLite SQL. The result depends only on the text (and the routine registry), so it is
// computed once per text and shared by every session.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace db::sql {

enum class Kind { Query, Dml, Block, LockTable, Commit, Rollback, Ignored, Ddl };

struct Block;

// A bind compared with a column: bound as a text against a DATE column, it is read as a date.
struct DateBind {
  std::size_t param;   // index into params
  std::string tables;  // the tables the column may come from, "T1,T2"
  std::string column;
};

struct Rewritten {
  Kind kind = Kind::Query;
  std::string original;
  std::string text;                         // SQLite text; ?1..?N stand for params[0..N-1]
  std::vector<std::string> params;          // distinct parameter names, upper-case unless quoted
  std::vector<std::string> spelled;         // the same names as first written
  // No two names differ in letter case alone (one of them quoted): a name binds the only one it
  // matches, wherever it stands. Set by rewrite(); false tells a bind to look from the first.
  bool paramsApartInCase = false;
  std::vector<std::string> quotedNames;     // quoted identifiers of the text: result names kept as written
  std::shared_ptr<const Block> block;       // Kind::Block
  std::vector<std::string> lockTables;      // Kind::LockTable: the tables, as stored ("KORVA_MAT.NOTA_SAIDA")
  bool lockNowait = false;                  // LOCK TABLE or FOR UPDATE with NOWAIT
  // A SELECT ... FOR UPDATE: the clause is taken off the text, and the session takes the database's
  // write lock before the query reads (db/Locks.h).
  bool forUpdate = false;
  std::vector<DateBind> dateBinds;
};

struct RewriteOptions {
  // Plain names that stand for values (the local variables of a block): they become parameters.
  std::vector<std::string> variables;
  // The database link the statement runs at (a routine called through pkg.routine@LINK): schema
  // tables and sequences named without a link of their own are those of the linked file.
  std::string link;
};

// Throws db::Error naming the statement when the text holds something the rewrite cannot handle.
std::shared_ptr<const Rewritten> rewrite(std::string_view text, const RewriteOptions& options = {});
// How many texts the rewrite keeps; past kRewriteCacheTexts distinct texts (SQL built with its
// values written in, say) it starts afresh rather than grow without end.
inline constexpr std::size_t kRewriteCacheTexts = 8192;
std::size_t cachedRewrites();
// Uncached, for tests and the block parser.
Rewritten rewriteUncached(std::string_view text, const RewriteOptions& options = {});

bool isKorvaSchema(std::string_view upperName);

}  // namespace db::sql
