// A table made or changed by DDL a session runs as a statement (the host's sql job, any text
// a caller hands it) keeps Oracle's column types as the tables of applyDdl do: numbers rounded to their
// scale, too many integer digits, non-numbers and too long texts refused with Oracle's errors.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/db/Ddl.h"
#include "platform/db/Error.h"
#include "platform/db/Session.h"

namespace {

enum class Made { ByStatement, ByApplyDdl };

class DbDdlTypes : public ::testing::TestWithParam<Made> {
 protected:
  void ddl(const std::string& text) {
    switch (GetParam()) {
      case Made::ByStatement: s.execute(text); break;
      case Made::ByApplyDdl: db::applyDdl(s, text); break;
    }
  }
  // The Oracle code a write ends in; 0 when it was taken.
  int write(const std::string& sql, const db::Params& params = {}) {
    try {
      s.execute(sql, params);
    } catch (const db::Error& e) {
      return e.oracleCode();
    }
    return 0;
  }
  db::Value read(const std::string& column, int id = 1) {
    return s.scalar("SELECT " + column + " FROM KORVA.TIPOS WHERE ID = :I", {{"I", id}});
  }
  void SetUp() override {
    ddl("CREATE TABLE KORVA.TIPOS (ID NUMBER(9) PRIMARY KEY, VALOR NUMBER(15,2), SIGLA VARCHAR2(3), "
        "QTD NUMBER(5), DATA DATE)");
    s.execute("INSERT INTO KORVA.TIPOS (ID) VALUES (1)");
  }
  db::Session s{":memory:"};
};

TEST_P(DbDdlTypes, WritesRoundAndRefuseAsOracle) {
  struct Case {
    std::string sql;
    db::Params params;
    const char* column;
    int code;
    db::Value stored;  // when taken
  } cases[] = {
      {"UPDATE KORVA.TIPOS SET VALOR = 4526.535 WHERE ID = 1", {}, "VALOR", 0, 4526.54},
      {"UPDATE KORVA.TIPOS SET VALOR = :V WHERE ID = 1", {{"V", 4526.535}}, "VALOR", 0, 4526.54},
      {"UPDATE KORVA.TIPOS SET VALOR = :V WHERE ID = 1", {{"V", -4526.535}}, "VALOR", 0, -4526.54},
      {"UPDATE KORVA.TIPOS SET VALOR = VALOR * 3 WHERE ID = 1", {}, "VALOR", 0, -13579.62},
      {"UPDATE KORVA.TIPOS SET QTD = 12.5 WHERE ID = 1", {}, "QTD", 0, std::int64_t(13)},
      {"UPDATE KORVA.TIPOS SET VALOR = '12.5' WHERE ID = 1", {}, "VALOR", 0, 12.5},
      {"UPDATE KORVA.TIPOS SET SIGLA = 'ABC' WHERE ID = 1", {}, "SIGLA", 0, "ABC"},
      {"UPDATE KORVA.TIPOS SET SIGLA = 'ÇÃO' WHERE ID = 1", {}, "SIGLA", 0, "ÇÃO"},
      {"UPDATE KORVA.TIPOS SET SIGLA = 'ABCDEF' WHERE ID = 1", {}, "SIGLA", 12899, {}},
      {"UPDATE KORVA.TIPOS SET SIGLA = :S WHERE ID = 1", {{"S", "ABCD"}}, "SIGLA", 12899, {}},
      {"UPDATE KORVA.TIPOS SET VALOR = 12345678901234.5 WHERE ID = 1", {}, "VALOR", 1438, {}},
      {"UPDATE KORVA.TIPOS SET QTD = :Q WHERE ID = 1", {{"Q", std::int64_t(100000)}}, "QTD", 1438, {}},
      {"UPDATE KORVA.TIPOS SET VALOR = 'doze' WHERE ID = 1", {}, "VALOR", 1722, {}},
      {"INSERT INTO KORVA.TIPOS (ID, VALOR) VALUES (2, 'doze')", {}, "VALOR", 1722, {}},
      {"INSERT INTO KORVA.TIPOS (VALOR) VALUES (1)", {}, "VALOR", 1400, {}},  // a primary key is never NULL
  };
  for (auto& c : cases) {
    const db::Value before = read(c.column);
    EXPECT_EQ(write(c.sql, c.params), c.code) << c.sql;
    const db::Value now = read(c.column);
    if (c.code == 0) {
      EXPECT_EQ(now.asString(), c.stored.asString()) << c.sql;
    } else {
      EXPECT_EQ(now.asString(), before.asString()) << c.sql << ": a refused write leaves the row as it was";
    }
  }
  EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM KORVA.TIPOS").asInt(), 1);
}

TEST_P(DbDdlTypes, ColumnsAddedKeepTheirTypesToo) {
  ddl("ALTER TABLE KORVA.TIPOS ADD (OBS VARCHAR2(2), PESO NUMBER(5,3))");
  ddl("ALTER TABLE KORVA.TIPOS ADD CAIXAS NUMBER(3)");
  EXPECT_EQ(write("UPDATE KORVA.TIPOS SET PESO = 1.23456, OBS = 'OK', CAIXAS = 999"), 0);
  EXPECT_DOUBLE_EQ(read("PESO").asDouble(), 1.235);
  EXPECT_EQ(write("UPDATE KORVA.TIPOS SET OBS = 'XYZ'"), 12899);
  EXPECT_EQ(write("UPDATE KORVA.TIPOS SET CAIXAS = 1000"), 1438);
  EXPECT_EQ(read("OBS").asString(), "OK");
  // A list that fails on one column adds none of it.
  EXPECT_THROW(ddl("ALTER TABLE KORVA.TIPOS ADD (NOVA NUMBER(3), OBS VARCHAR2(9))"), db::Error);
  EXPECT_EQ(write("UPDATE KORVA.TIPOS SET NOVA = 1"), 904);
  // What the engine cannot change in place is refused by name, never taken in silence.
  try {
    ddl("ALTER TABLE KORVA.TIPOS MODIFY (OBS VARCHAR2(9))");
    ADD_FAILURE() << "MODIFY was taken";
  } catch (const db::Error& e) {
    EXPECT_EQ(e.oracleCode(), 3001) << e.what();
  }
  ddl("ALTER TABLE KORVA.TIPOS DROP (OBS, PESO)");
  EXPECT_EQ(write("UPDATE KORVA.TIPOS SET OBS = 'OK'"), 904);
  // A table made again after DROP keeps the types of its new text.
  ddl("DROP TABLE KORVA.TIPOS");
  ddl("CREATE TABLE KORVA.TIPOS (ID NUMBER(9), SIGLA VARCHAR2(5))");
  EXPECT_EQ(write("INSERT INTO KORVA.TIPOS (ID, SIGLA) VALUES (1, 'ABCDE')"), 0);
  EXPECT_EQ(write("INSERT INTO KORVA.TIPOS (ID, SIGLA) VALUES (2, 'ABCDEF')"), 12899);
}

INSTANTIATE_TEST_SUITE_P(Ways, DbDdlTypes, ::testing::Values(Made::ByStatement, Made::ByApplyDdl),
                         [](const auto& info) { return info.param == Made::ByStatement ? "Statement" : "ApplyDdl"; });

TEST(DbDdl, SessionSettingsAreStillTakenAsSet) {
  db::Session s(":memory:");
  EXPECT_EQ(s.execute("ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'"), 0);
  EXPECT_EQ(s.execute("SET TRANSACTION READ WRITE"), 0);
}

}  // namespace
