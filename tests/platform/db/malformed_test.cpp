// Statements the module never writes but a caller may pass: each ends in a db::Error, never in a
// fault, an escaped library exception or a run-out stack.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/Ddl.h"
#include "platform/db/Rewrite.h"
#include "platform/db/Session.h"

namespace {

std::string repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * size_t(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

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
      EXPECT_NE(std::string(e.what()).find("nested deeper than 500 levels"), std::string::npos) << c.what;
    }
  }
}

TEST(DbMalformed, NestingUpToTheLimitRuns) {
  db::Session s(":memory:");
  EXPECT_EQ(s.execute(repeat("BEGIN ", 499) + "NULL; " + repeat("END; ", 499)), 0);
  auto st = s.prepare("BEGIN " + repeat("IF 1 = 1 THEN ", 400) + ":X := 'fim'; " + repeat("END IF; ", 400) + "END;");
  st.execute();
  EXPECT_EQ(st.parameter("X").asString(), "fim");
  // The rewrite takes 500 levels; the engine refuses far fewer with a reason of its own.
  EXPECT_NO_THROW(db::sql::rewriteUncached("SELECT " + repeat("(", 500) + "'A' || 'B'" + repeat(")", 500)));
  EXPECT_THROW(db::sql::rewriteUncached("SELECT " + repeat("(", 501) + "'A' || 'B'" + repeat(")", 501)), db::Error);
  EXPECT_EQ(s.scalar("SELECT " + repeat("(", 20) + "'A' || 'B'" + repeat(")", 20) + " FROM DUAL").asString(), "AB");
}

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
    std::int64_t step = c.drawn[1] - c.drawn[0];
    EXPECT_EQ(s.scalar("SELECT LAST_NUMBER FROM SEQUENCES WHERE SEQUENCE_NAME = 'KORVA.SQ'").asInt(),
              c.drawn[2] + step)
        << c.ddl;
  }
}

TEST_P(DbSequenceDdl, MalformedNumbersAreRefused) {
  db::Session s(path());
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
      EXPECT_NE(e.sql().find(c.ddl + std::string("CREATE SEQUENCE ").size()), std::string::npos) << e.sql();
    }
  }
  EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM SEQUENCES").asInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(MemoryAndFile, DbSequenceDdl, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

}  // namespace
