#pragma once
// Anonymous PL/SQL blocks, parsed into a small tree that the block runner walks. The subset is what
// the module's blocks and the stand-in's routines use; anything else is refused by name when parsed.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace db::sql {

struct Stmt;
using Stmts = std::vector<Stmt>;

struct Handler {
  std::vector<std::string> names;  // OTHERS, NO_DATA_FOUND, DUP_VAL_ON_INDEX, TOO_MANY_ROWS
  Stmts body;
};

struct Declaration {
  std::string name;  // upper-case
  std::string init;  // expression text; empty for none
  std::string cursor;  // CURSOR name IS <select>
};

struct Block {
  std::vector<Declaration> declarations;
  std::shared_ptr<Stmts> body = std::make_shared<Stmts>();
  std::vector<Handler> handlers;
  std::vector<std::string> params;   // distinct bind names of the whole text, upper-case
  std::vector<std::string> spelled;  // as first written
};

enum class StmtKind { Null, Sql, SelectInto, Call, Assign, If, ForCursor, ForRange, Block, Commit, Rollback, Raise,
                      RaiseApplicationError };

struct Stmt {
  StmtKind kind = StmtKind::Null;
  std::string text;                  // SQL text; expression; routine name
  std::vector<std::string> targets;  // SELECT INTO / assignment targets (":NAME" or variable)
  std::vector<std::pair<std::string, std::string>> args;  // call arguments: (name or "", expression)
  std::vector<std::pair<std::string, Stmts>> branches;      // IF: (condition, body), ELSE has ""
  std::string loopVar, low, high;    // FOR
  Stmts body;                        // FOR
  std::shared_ptr<Block> block;      // nested block
  std::string link;                  // call: the database link it runs at (pkg.routine@LINK), upper-case
};

std::shared_ptr<const Block> parseBlock(std::string_view text);

}  // namespace db::sql
