// What a db::Error tells: the engine's own reason in the text, never a password the statement held.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/db/Ddl.h"
#include "platform/db/Session.h"

namespace {

// Provokes database errors, or builds them by hand, and checks the text, code and detail each
// db::Error gives back. The first two tests look at password masking: one runs statements that
// must fail, the other hands the constructor texts that quote the password. The DbReasons tests
// then need real files, so the fixture gives each its own directory and errorOf turns a throw into
// a value to compare. They cover refused writes, failed opens and sequence numbers that cannot be
// stored.
TEST(DbSecrets, PasswordsWrittenIntoAStatementAreMaskedInItsError) {
  db::Session s(":memory:");
  struct Case {
    const char* sql;
    const char* secret;
    const char* masked;  // sql() as the error keeps it
  } cases[] = {
      {"CREATE USER JOAO IDENTIFIED BY s3cr3t", "s3cr3t", "CREATE USER JOAO IDENTIFIED BY ***"},
      {"create user joao identified by \"pa ss\" default tablespace users", "pa ss",
       "create user joao identified by *** default tablespace users"},
      {"CONNECT joao/s3cr3t@ERP", "s3cr3t", "CONNECT joao/***@ERP"},
      {"CONNECT \"Joao\"/s3cr3t", "s3cr3t", "CONNECT \"Joao\"/***"},
      {"CREATE DATABASE LINK MASTER CONNECT TO JOAO IDENTIFIED BY s3cr3t USING 'erp'", "s3cr3t",
       "CREATE DATABASE LINK MASTER CONNECT TO JOAO IDENTIFIED BY *** USING 'erp'"},
      {"GRANT KORVA_USER TO JOAO IDENTIFIED /* senha */ BY s3cr3t, MARIA IDENTIFIED BY 0utra", "0utra",
       "GRANT KORVA_USER TO JOAO IDENTIFIED /* senha */ BY ***, MARIA IDENTIFIED BY ***"},
      {"BEGIN EXECUTE IMMEDIATE 'ALTER USER JOAO IDENTIFIED BY s3cr3t REPLACE v3lha'; END;", "v3lha",
       "BEGIN EXECUTE IMMEDIATE 'ALTER USER JOAO IDENTIFIED BY *** REPLACE ***'; END;"},
      // Text the lexer refuses is masked all the same.
      {"SET ROLE KORVA_USER IDENTIFIED BY \"s3cr3t", "s3cr3t", "SET ROLE KORVA_USER IDENTIFIED BY ***"},
      {"CREATE USER JOAO IDENTIFIED BY s3cr3t '", "s3cr3t", "CREATE USER JOAO IDENTIFIED BY *** '"},
  };
  for (auto& c : cases) {
    try {
      s.execute(c.sql);
      ADD_FAILURE() << c.sql << " ran";
    } catch (const db::Error& e) {
      EXPECT_EQ(e.sql(), c.masked) << e.what();
      // The comparison above covers sql() alone; the engine's message can quote the statement too,
      // so the other texts are searched for the bare password.
      for (const std::string& shown : {std::string(e.what()), e.oracleText(), e.detail(), e.sql()})
        EXPECT_EQ(shown.find(c.secret), std::string::npos) << shown;
    }
  }
}

TEST(DbSecrets, EngineTextsQuotingThePasswordAreMaskedToo) {
  // The password is taken from the statement in the last argument and masked in the engine's
  // detail as well; the quotes around it there stay.
  db::Error e(933, "ORA-00933: SQL command not properly ended", "near \"s3cr3t\": syntax error",
              "CREATE USER X IDENTIFIED BY s3cr3t");
  EXPECT_EQ(e.detail(), "near \"***\": syntax error");
  EXPECT_EQ(e.sql(), "CREATE USER X IDENTIFIED BY ***");
  // A password that is also part of longer words leaves those words alone.
  db::Error short_(3001, "ORA-03001: unimplemented feature: IDENTIFIED BY a in 'a' or abc", {},
                   "ALTER USER X IDENTIFIED BY a");
  // The lone a after BY and the one in quotes become ***, while abc keeps its a: only whole words
  // are replaced.
  EXPECT_STREQ(short_.what(), "ORA-03001: unimplemented feature: IDENTIFIED BY *** in '***' or abc");
  // Statements without a password come back as they were.
  for (const char* sql : {"SELECT * FROM T START WITH X = 1 CONNECT BY PRIOR X = Y", "SELECT 'a/b' FROM DUAL",
                          "UPDATE T SET IDENTIFIED = 1", "CONNECT"}) {
    // Each text resembles a password clause without being one: CONNECT BY, a slash inside a
    // literal, IDENTIFIED as a column, CONNECT with nothing after it.
    db::Error plain(900, "ORA-00900: x", {}, sql);
    EXPECT_EQ(plain.sql(), sql);
  }
}

class DbReasons : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    // The process id separates test programs running at once, the counter separates tests within
    // one program.
    dir = std::filesystem::temp_directory_path() / ("zv_db_reasons_" + std::to_string(getpid()) + "_" +
                                                     std::to_string(++n));
    std::filesystem::create_directories(dir);
    path = (dir / "empresa.db").string();
  }
  // Sessions are locals of the test body, so they are destroyed before the directory goes.
  void TearDown() override { std::filesystem::remove_all(dir); }

  // The error of `run`, which must raise one.
  template <class F>
  db::Error errorOf(F run) {
    try {
      run();
    } catch (const db::Error& e) {
      return e;
    }
    // ADD_FAILURE lets the function go on to return a value, which the fatal assertions cannot do
    // here; the caller gets code 0 and fails its own checks as well.
    ADD_FAILURE() << "no error";
    return db::Error(0, "");
  }

  std::filesystem::path dir;
  std::string path;
};

TEST_F(DbReasons, FailedWritesSayWhyInTheirText) {
  // The writer comes first because mode=ro cannot create the file or the table.
  db::Session writer(path);
  db::applyDdl(writer, "CREATE TABLE KORVA.T (X VARCHAR2(4000))");
  db::Session reader("file:" + path + "?mode=ro");
  db::Error readOnly = errorOf([&] { reader.execute("INSERT INTO KORVA.T VALUES ('x')"); });

  db::Session small(":memory:");
  db::applyDdl(small, "CREATE TABLE KORVA.T (X VARCHAR2(4000))");
  ASSERT_EQ(sqlite3_exec(small.handle(), "PRAGMA max_page_count = 8", nullptr, nullptr, nullptr), SQLITE_OK);
  db::Error full = errorOf([&] {
    // With SQLite's default 4096-byte pages the cap is 32,768 bytes, against some 300,000 for all
    // the rows, so an insert fails well before the loop ends.
    for (int i = 0; i < 100; ++i) small.execute("INSERT INTO KORVA.T VALUES (:X)", {{"X", std::string(3000, 'x')}});
  });

  struct Case {
    const db::Error& error;
    const char* text;
  } cases[] = {
      {readOnly, "ORA-00604: error occurred at recursive SQL level 1: attempt to write a readonly database"},
      {full, "ORA-00604: error occurred at recursive SQL level 1: database or disk is full"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(c.error.oracleCode(), 604);
    EXPECT_EQ(c.error.what(), std::string(c.text));
    EXPECT_EQ(c.error.oracleText(), c.text);
    // The detail is what follows the last ": ", here for instance "database or disk is full".
    EXPECT_EQ(c.error.detail(), std::string(c.text).substr(std::string(c.text).rfind(": ") + 2));
  }
}

TEST_F(DbReasons, OpeningKeepsTheEnginesCause) {
  // The temporary stream closes at the end of this statement, so the text is on disk before a
  // session opens it.
  std::ofstream(dir / "texto.db") << "isto nao e um banco de dados, mas um texto qualquer bem mais longo que um "
                                     "cabecalho de cem bytes, para que o motor o leia como arquivo e o recuse.";
  // SQLite takes an empty file for an empty database, so the expected failure is a refused write,
  // not a refused format.
  std::ofstream(dir / "vazio.db").flush();
  struct Case {
    std::string path;
    int code;
    const char* cause;
  } cases[] = {
      {(dir / "nao" / "existe.db").string(), 12154, "unable to open database file"},
      {(dir / "texto.db").string(), 604, "file is not a database"},
      {"file:" + (dir / "vazio.db").string() + "?mode=ro", 604, "attempt to write a readonly database"},
  };
  for (auto& c : cases) {
    db::Error e = errorOf([&] { db::Session s(c.path); });
    EXPECT_EQ(e.oracleCode(), c.code) << c.path << ": " << e.what();
    EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << c.path << ": " << e.what();
    EXPECT_EQ(e.detail(), c.cause) << c.path;
  }
}

TEST_F(DbReasons, UnavailableSequenceNumbersSayWhy) {
  db::Session s(path);
  db::applyDdl(s, "CREATE SEQUENCE KORVA.SQ");
  // A directory under that name cannot be opened as a file, so the draw fails although the CREATE
  // SEQUENCE before it went through.
  std::filesystem::create_directories(path + "-seq");  // where the drawn numbers would be kept
  db::Error e = errorOf([&] { s.scalar("SELECT KORVA.SQ.NEXTVAL FROM DUAL"); });
  EXPECT_EQ(e.oracleCode(), 604);
  EXPECT_STREQ(e.what(),
               "ORA-00604: error occurred at recursive SQL level 1: sequence numbers unavailable: unable to open "
               "database file");
}

}  // namespace
