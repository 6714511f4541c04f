// Statements the module never writes but a caller may pass: each ends in a db::Error, never in a
// fault, an escaped library exception or a run-out stack.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/Ddl.h"
#include "platform/db/Lexer.h"
#include "platform/db/Rewrite.h"
#include "platform/db/RewritePasses.h"
#include "platform/db/Session.h"

namespace {

// Feeds broken, overly deep or unbalanced statements to the session, to the rewrite and to its
// single steps, and requires a db::Error with a fitting code or, for the steps, simply an end.
// repeat builds the deep nestings and codeOf reduces a run to its error code. Valid statements
// close to the refused ones are run too, so that a check grown too strict also shows. The last
// tests declare sequences with unusual or malformed numbers, once in memory and once on a file.
std::string repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * size_t(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Gives the Oracle code of the failure, or 0 if the statement ran. Another kind of exception is
// not caught and fails the test. The error must also hold the statement exactly as passed, not its
// rewritten form, so a text with a password, which sql() masks, does not fit here.
int codeOf(db::Session& s, const std::string& sql) {
  try {
    s.execute(sql);
  } catch (const db::Error& e) {
    EXPECT_EQ(e.sql(), sql);
    return e.oracleCode();
  }
  return 0;
}

TEST(DbMalformed, OpenConcatenationsEndInTheSyntaxError) {
  db::Session s(":memory:");
  // An operand that is missing or left open after || gives 933. END standing where a column could
  // gives 904, and || with nothing before it 3001.
  struct Case {
    const char* sql;
    int code;
  } cases[] = {
      {"SELECT 'A' || CASE WHEN 1=1 THEN 'B' FROM DUAL", 933},
      {"SELECT 'A' || CASE WHEN 1=1 THEN 'B'", 933},
      {"SELECT 'A' || CASE", 933},
      {"SELECT 'A' || CASE WHEN 1=1 THEN CASE WHEN 2=2 THEN 'B' END FROM DUAL", 933},
      {"SELECT 'A' || (CASE WHEN 1=1 THEN 'B') FROM DUAL", 933},
      {"SELECT 'A' || FROM DUAL", 933},
      {"SELECT 'A' ||", 933},
      {"SELECT END || 'A' FROM DUAL", 904},
      {"SELECT || 'A' FROM DUAL", 3001},
  };
  for (auto& c : cases) EXPECT_EQ(codeOf(s, c.sql), c.code) << c.sql;
  // The closed form still reads as it did.
  EXPECT_EQ(s.scalar("SELECT 'A' || CASE WHEN 1=1 THEN 'B' END FROM DUAL").asString(), "AB");
}

TEST(DbMalformed, NestingBeyondTheLimitIsRefusedByName) {
  db::Session s(":memory:");
  struct Case {
    // A short label for the failure messages, since the statements run to tens of thousands of
    // characters.
    std::string what;
    std::string sql;
  } cases[] = {
      {"7,000 nested blocks", repeat("BEGIN ", 7000) + "NULL; " + repeat("END; ", 7000)},
      {"20,000 parentheses around ||", "SELECT " + repeat("(", 20000) + "'A' || 'B'" + repeat(")", 20000) + " FROM DUAL"},
      {"20,000 parentheses in a block",
       "BEGIN :X := " + repeat("(", 20000) + "1" + repeat(")", 20000) + "; END;"},
      {"600 nested IFs", "BEGIN " + repeat("IF 1 = 1 THEN ", 600) + "NULL; " + repeat("END IF; ", 600) + "END;"},
      {"600 nested loops",
       "BEGIN " + repeat("FOR I IN 1..1 LOOP ", 600) + "NULL; " + repeat("END LOOP; ", 600) + "END;"},
      {"unclosed parentheses", "SELECT " + repeat("(", 20000) + " FROM DUAL"},
  };
  for (auto& c : cases) {
    try {
      s.execute(c.sql);
      ADD_FAILURE() << c.what << " ran";
    } catch (const db::Error& e) {
      EXPECT_EQ(e.oracleCode(), 900) << c.what << ": " << e.what();
      // Code 900 is shared with other syntax errors, so the text must show that the depth limit
      // was the cause.
      EXPECT_NE(std::string(e.what()).find("nested deeper than 500 levels"), std::string::npos) << c.what;
    }
  }
}

TEST(DbMalformed, NestingUpToTheLimitRuns) {
  db::Session s(":memory:");
  EXPECT_EQ(s.execute(repeat("BEGIN ", 499) + "NULL; " + repeat("END; ", 499)), 0);
  // The block around the 400 IFs adds one level, 401 in all. :X is set at the innermost level,
  // which proves that it was reached.
  auto st = s.prepare("BEGIN " + repeat("IF 1 = 1 THEN ", 400) + ":X := 'fim'; " + repeat("END IF; ", 400) + "END;");
  st.execute();
  EXPECT_EQ(st.parameter("X").asString(), "fim");
  // The rewrite takes 500 levels; the engine refuses far fewer with a reason of its own.
  EXPECT_NO_THROW(db::sql::rewriteUncached("SELECT " + repeat("(", 500) + "'A' || 'B'" + repeat(")", 500)));
  // 501 is the first depth refused; together with the 500 accepted above it fixes the limit
  // exactly.
  EXPECT_THROW(db::sql::rewriteUncached("SELECT " + repeat("(", 501) + "'A' || 'B'" + repeat(")", 501)), db::Error);
  EXPECT_EQ(s.scalar("SELECT " + repeat("(", 20) + "'A' || 'B'" + repeat(")", 20) + " FROM DUAL").asString(), "AB");
}

// Parentheses without a partner: the statement is refused as Oracle refuses it before any step of
// the rewrite walks it; the steps themselves, given such a text, still come to their end.
const char* const kUnbalanced[] = {
    "SELECT A, (SELECT 1 FROM (SELECT 2 FROM DUAL WHERE TO_CHAR(B) = '1'",
    "SELECT A FROM (SELECT 1 FROM DUAL",
    "SELECT A FROM T, (SELECT 1 FROM DUAL",
    "SELECT TO_CHAR(A FROM T",
    "SELECT A || TO_CHAR(B FROM T",
    "SELECT A FROM T LEFT JOIN (SELECT 1 FROM DUAL",
    "UPDATE T SET A = (SELECT TO_CHAR(B) FROM U WHERE C = :P",
    "SELECT A FROM T WHERE B = 1 AND (C = 2",
    "SELECT * FROM TABLE(KORVA.PKG.FN(1)",
    "SELECT A FROM T WHERE (B = 1))",
    "SELECT A) FROM T",
    ") SELECT 1 FROM DUAL (",
};

TEST(DbMalformed, ParenthesesWithoutPartnerEndInOraclesError) {
  db::Session s(":memory:");
  // The tables have to exist for the balanced query further down, which must run and find T empty.
  s.execute("CREATE TABLE T (A NUMBER, B DATE, C NUMBER)");
  s.execute("CREATE TABLE U (B DATE, C NUMBER)");
  for (const char* sql : kUnbalanced) {
    const std::string text = sql;
    const int code = codeOf(s, text);
    // Left open: "missing right parenthesis"; closed with none open: "SQL command not properly ended".
    int opened = 0, least = 0;
    // Tracks the depth and its lowest point. "SELECT TO_CHAR(A FROM T" ends at 1 and never drops
    // below 0, so 907; "SELECT A) FROM T" reaches -1, so 933. The last text ends at 0 but starts
    // at -1, which the final depth alone would miss. Counting plain characters works because none
    // of these texts has a parenthesis inside a literal.
    for (char c : text) {
      opened += c == '(' ? 1 : c == ')' ? -1 : 0;
      least = std::min(least, opened);
    }
    EXPECT_EQ(code, least < 0 ? 933 : 907) << text;
    try {
      // The rewrite alone must refuse the text with the same code, before the engine sees
      // anything.
      db::sql::rewriteUncached(text);
      ADD_FAILURE() << text << " was rewritten";
    } catch (const db::Error& e) {
      // The first ten characters are the code with its colon, as in "ORA-00907:".
      EXPECT_EQ(std::string(e.what()).substr(0, 10), least < 0 ? "ORA-00933:" : "ORA-00907:") << e.what();
    }
  }
  // A block with a parenthesis left open ends in the block's own error.
  EXPECT_NE(codeOf(s, "BEGIN :X := TO_CHAR((1); END;"), 0);
  // Here too just some error is asked for, not a particular code.
  EXPECT_NE(codeOf(s, "BEGIN FOR R IN (SELECT A FROM (SELECT 1 A FROM DUAL) LOOP NULL; END LOOP; END;"), 0);
  // Balanced, the same shapes run.
  EXPECT_EQ(s.query("SELECT A, (SELECT 1 FROM (SELECT 2 FROM DUAL WHERE TO_CHAR(SYSDATE) = '1')) FROM T").rows.size(), 0u);
  // Parentheses inside literals do not count towards the balance.
  EXPECT_EQ(s.scalar("SELECT '(' || ')' FROM DUAL").asString(), "()");
}

TEST(DbMalformed, RewriteStepsEndOnUnbalancedTexts) {
  // Each step on its own, as the rewrite would hand it a text: it ends, in an error or a text.
  using Step = void (*)(std::vector<db::sql::Token>&);
  // The steps differ in their parameters; lambdas without captures convert to one function pointer
  // type, so a single loop can run them all.
  const Step steps[] = {
      [](std::vector<db::sql::Token>& t) { db::sql::aliasBareTables(t); },
      [](std::vector<db::sql::Token>& t) { db::sql::rewriteDml(t); },
      [](std::vector<db::sql::Token>& t) { db::sql::rewriteSelects(t, "x"); },
      [](std::vector<db::sql::Token>& t) { db::sql::rewriteConcat(t, "x"); },
      [](std::vector<db::sql::Token>& t) {
        std::vector<db::sql::DateBind> binds;
        db::sql::markDateColumns(t, &binds);
      },
      [](std::vector<db::sql::Token>& t) { db::sql::convertNumericComparisons(t); },
  };
  std::vector<std::string> texts(std::begin(kUnbalanced), std::end(kUnbalanced));
  // This text and the next already hold rewritten pieces, such as quoted table names or ?1, as a
  // later step would meet them.
  texts.push_back("SELECT ZV_CONCAT(A, (B FROM \"KORVA.T\" T WHERE A = ?1");
  texts.push_back("SELECT A FROM \"KORVA.T\", (SELECT 1 FROM DUAL WHERE X (+) = 1");
  for (const std::string& text : texts) {
    for (std::size_t n = 0; n < std::size(steps); ++n) {
      // Steps edit the tokens in place, so each one starts from a fresh list.
      std::vector<db::sql::Token> tokens = db::sql::tokenize(text);
      try {
        steps[n](tokens);
      } catch (const db::Error&) {
      }
      // Bounds the growth: a text of 12 tokens may leave at most 4 * 12 + 16 = 64. A step that
      // keeps inserting tokens before it stops is caught here, even if it ended in an error.
      EXPECT_LE(tokens.size(), 4 * db::sql::tokenize(text).size() + 16) << "step " << n << ": " << text;
    }
  }
}

// Runs each test on an in-memory database (false) and on a file (true). An empty dir marks the
// memory case: SetUp then creates nothing, TearDown removes nothing and path() gives ":memory:".
class DbSequenceDdl : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!GetParam()) return;
    static int n = 0;
    dir = std::filesystem::temp_directory_path() /
          ("zv_db_sequence_ddl_" + std::to_string(getpid()) + "_" + std::to_string(++n));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  std::string path() const { return dir.empty() ? ":memory:" : (dir / "empresa.db").string(); }
  std::filesystem::path dir;
};

TEST_P(DbSequenceDdl, NegativeStepsRunDownwards) {
  db::Session s(path());
  // Without START WITH, a rising sequence begins at its MINVALUE, as with 7, and a falling one at
  // its MAXVALUE, as with 100, or at -1 if none is given.
  struct Case {
    const char* ddl;
    std::vector<std::int64_t> drawn;
  } cases[] = {
      {"CREATE SEQUENCE KORVA.SQ START WITH 10 INCREMENT BY -1", {10, 9, 8}},
      {"CREATE SEQUENCE KORVA.SQ INCREMENT BY -1", {-1, -2, -3}},
      {"CREATE SEQUENCE KORVA.SQ INCREMENT BY -5 MAXVALUE 100 NOCYCLE", {100, 95, 90}},
      {"CREATE SEQUENCE KORVA.SQ START WITH -5 INCREMENT BY +2 NOCACHE", {-5, -3, -1}},
      {"CREATE SEQUENCE KORVA.SQ MINVALUE 7", {7, 8, 9}},
      {"CREATE SEQUENCE KORVA.SQ START WITH 1 INCREMENT BY 1 CACHE 20", {1, 2, 3}},
  };
  for (auto& c : cases) {
    // All rows declare the same name in one session, so the expected draws also require that a new
    // declaration starts over instead of going on from the previous row.
    db::applyDdl(s, c.ddl);
    std::vector<std::int64_t> drawn;
    for (int i = 0; i < 3; ++i) drawn.push_back(s.scalar("SELECT KORVA.SQ.NEXTVAL FROM DUAL").asInt());
    EXPECT_EQ(drawn, c.drawn) << c.ddl;
    // LAST_NUMBER follows the draws whichever way they run, also from inside a transaction.
    EXPECT_EQ(s.scalar("SELECT LAST_NUMBER FROM SEQUENCES WHERE SEQUENCE_NAME = 'KORVA.SQ'").asInt(), c.drawn[2])
        << c.ddl;
    s.startTransaction();
    s.scalar("SELECT KORVA.SQ.NEXTVAL FROM DUAL");
    s.commit();
    // The step comes from the expected draws: 95 - 100 = -5, so the fourth draw, made in the
    // transaction, must leave 90 - 5 = 85.
    std::int64_t step = c.drawn[1] - c.drawn[0];
    EXPECT_EQ(s.scalar("SELECT LAST_NUMBER FROM SEQUENCES WHERE SEQUENCE_NAME = 'KORVA.SQ'").asInt(),
              c.drawn[2] + step)
        << c.ddl;
  }
}

TEST_P(DbSequenceDdl, MalformedNumbersAreRefused) {
  db::Session s(path());
  // 1722 is for a value that is missing or cannot be read as a number, 4002 for one that is a
  // number but cannot be a step: zero or a fraction.
  struct Case {
    const char* ddl;
    int code;
  } cases[] = {
      {"CREATE SEQUENCE KORVA.SQ START WITH abc", 1722},
      {"CREATE SEQUENCE KORVA.SQ INCREMENT BY -", 1722},
      {"CREATE SEQUENCE KORVA.SQ INCREMENT BY - - 1", 1722},
      {"CREATE SEQUENCE KORVA.SQ START WITH", 1722},
      {"CREATE SEQUENCE KORVA.SQ START WITH 1e400", 1722},
      {"CREATE SEQUENCE KORVA.SQ START WITH 'um'", 1722},
      {"CREATE SEQUENCE KORVA.SQ MAXVALUE x", 1722},
      {"CREATE SEQUENCE KORVA.SQ CACHE", 1722},
      {"CREATE SEQUENCE KORVA.SQ INCREMENT BY 0", 4002},
      {"CREATE SEQUENCE KORVA.SQ INCREMENT BY 1.5", 4002},
  };
  for (auto& c : cases) {
    try {
      db::applyDdl(s, c.ddl);
      ADD_FAILURE() << c.ddl << " was taken";
    } catch (const db::Error& e) {
      EXPECT_EQ(e.oracleCode(), c.code) << c.ddl << ": " << e.what();
      // Adding the length moves the pointer past "CREATE SEQUENCE ", so only the rest, such as
      // "KORVA.SQ CACHE", has to appear in the error's statement.
      EXPECT_NE(e.sql().find(c.ddl + std::string("CREATE SEQUENCE ").size()), std::string::npos) << e.sql();
    }
  }
  // A refused declaration must not leave a row behind, not even a partly read one.
  EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM SEQUENCES").asInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(MemoryAndFile, DbSequenceDdl, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

}  // namespace
