// Several sessions on one database file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/db/Ddl.h"
#include "platform/db/Session.h"
#include "platform/db/Users.h"

namespace {

// These tests open several sessions on one temporary database file and check what each sees of the
// others' work: identity and clock, uncommitted rows, locks, logins and a linked second file. The
// fixture gives every test a fresh file with two tables and one user. Sessions live inside the
// test bodies, so they are destroyed before TearDown removes the directory.
class DbSessions : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    // The process id keeps parallel runs apart and the counter keeps tests of one process apart.
    dir = std::filesystem::temp_directory_path() /
          ("zv_db_sessions_" + std::to_string(getpid()) + "_" + std::to_string(++n));
    std::filesystem::create_directories(dir);
    path = (dir / "empresa.db").string();
    db::Session setup(path);
    db::applyDdl(setup,
                 "CREATE TABLE KORVA.USUARIO_BANCO (USERNAME VARCHAR2(30) PRIMARY KEY, USER_ID NUMBER(10), "
                 "SALT VARCHAR2(32), PASSWORD_HASH VARCHAR2(64));"
                 "CREATE TABLE KORVA_MAT.LOG (ID NUMBER(10), AUTOR VARCHAR2(30))");
    // Needs the USUARIO_BANCO table created just above. The row is later found under 'JOAO', and
    // 57 is what UID returns for that login.
    db::users::setPassword(setup, "joao", 57, "segredo");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
  std::string path;
};

TEST_F(DbSessions, EachKeepsItsUserClockAndTransaction) {
  db::Session a(path, {.user = "korva"});
  db::Session b(path, {.user = "joao", .password = "segredo"});
  EXPECT_EQ(a.scalar("SELECT USER FROM DUAL").asString(), "KORVA");
  EXPECT_EQ(b.scalar("SELECT USER FROM DUAL").asString(), "JOAO");
  EXPECT_EQ(b.scalar("select uid \"CODIGO_USER\" from dual").asInt(), 57);
  a.setLocalClock([] { return 45000.0; });
  b.setLocalClock([] { return 45000.0; });
  // Dates count in days, so -0.125 is three hours back: 45000.0 - 44999.875 = 0.125, exact in
  // binary.
  b.setClockOffset(-0.125);
  EXPECT_DOUBLE_EQ(a.scalar("SELECT SYSDATE FROM DUAL").asDouble() - b.scalar("SELECT SYSDATE FROM DUAL").asDouble(),
                   0.125);

  a.startTransaction();
  a.execute("INSERT INTO KORVA_MAT.LOG VALUES (1, USER)");
  EXPECT_FALSE(b.inTransaction());
  EXPECT_EQ(b.scalar("SELECT COUNT(*) FROM KORVA_MAT.LOG").asInt(), 0);  // reads do not wait
  try {
    // The open insert in a makes this one throw; FAIL() is reached only if it does not.
    b.execute("INSERT INTO KORVA_MAT.LOG VALUES (2, USER)");
    FAIL();
  } catch (const db::Error& e) {
    EXPECT_EQ(e.oracleCode(), 54);
    EXPECT_EQ(std::string(e.what()).rfind("ORA-00054: ", 0), 0u);
  }
  // Opening another session does not count as waiting for a write.
  {
    db::Session c(path);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM KORVA_MAT.LOG").asInt(), 0);
  }
  a.commit();
  // The refused insert left no row, so this retry brings the total to two, not three.
  b.execute("INSERT INTO KORVA_MAT.LOG VALUES (2, USER)");
  auto rs = a.query("SELECT AUTOR FROM KORVA_MAT.LOG ORDER BY ID");
  ASSERT_EQ(rs.rows.size(), 2u);
  EXPECT_EQ(rs.rows[0][0].asString(), "KORVA");
  EXPECT_EQ(rs.rows[1][0].asString(), "JOAO");
}

TEST_F(DbSessions, LockTableHoldsOthersOffUntilTheTransactionEnds) {
  db::Session a(path), b(path);
  a.startTransaction();
  // No row is written here, so the lock alone stops b, and it outlives the block that took it.
  a.execute("Begin \nlock table korva_mat.log in exclusive mode; \nEnd; ");
  try {
    b.execute("INSERT INTO KORVA_MAT.LOG VALUES (1, 'B')");
    FAIL();
  } catch (const db::Error& e) {
    EXPECT_EQ(e.oracleCode(), 54);
  }
  a.rollback();
  EXPECT_EQ(b.execute("INSERT INTO KORVA_MAT.LOG VALUES (1, 'B')"), 1);
}

TEST_F(DbSessions, ReadingTransactionWritesAfterAnotherSessionCommitted) {
  db::Session a(path), b(path);
  a.startTransaction();
  // This read comes before b commits, yet a must still be able to write and then count both rows,
  // 1 + 1 = 2.
  EXPECT_EQ(a.scalar("SELECT COUNT(*) FROM KORVA_MAT.LOG").asInt(), 0);
  b.execute("INSERT INTO KORVA_MAT.LOG VALUES (1, 'B')");
  a.execute("INSERT INTO KORVA_MAT.LOG VALUES (2, 'A')");
  EXPECT_EQ(a.scalar("SELECT COUNT(*) FROM KORVA_MAT.LOG").asInt(), 2);
  a.commit();
  EXPECT_EQ(b.scalar("SELECT COUNT(*) FROM KORVA_MAT.LOG").asInt(), 2);
}

TEST_F(DbSessions, PasswordIsCheckedAndNeverStoredInTheClear) {
  // A wrong password and an unknown user both fail in the constructor.
  EXPECT_THROW(db::Session(path, {.user = "joao", .password = "errada"}), db::Error);
  EXPECT_THROW(db::Session(path, {.user = "maria", .password = "segredo"}), db::Error);
  db::Session s(path);
  auto rs = s.query("SELECT SALT, PASSWORD_HASH FROM KORVA.USUARIO_BANCO WHERE USERNAME = 'JOAO'");
  EXPECT_EQ(rs.rows[0][1].asString().find("segredo"), std::string::npos);
  // Hashing again with the stored salt must give the stored text.
  EXPECT_EQ(rs.rows[0][1].asString(), db::users::hashPassword("segredo", rs.rows[0][0].asString()));
}

TEST_F(DbSessions, DatabaseLinkReadsTheAttachedFile) {
  std::string master = (dir / "master.db").string();
  {
    db::Session m(master);
    db::applyDdl(m, "CREATE TABLE KORVA_FIS.EMPRESA (CODIGO_EMPRESA NUMBER(5), RAZAO_SOCIAL VARCHAR2(60))");
    m.execute("INSERT INTO KORVA_FIS.EMPRESA VALUES (1, 'Matriz')");
  }
  db::Session s(path);
  s.attachLink("MASTER", master);
  // KORVA_FIS.EMPRESA was created only in the master file, so the value has to come through the
  // link, whose name matches in lower case.
  EXPECT_EQ(s.scalar("SELECT RAZAO_SOCIAL FROM korva_fis.empresa@master WHERE CODIGO_EMPRESA = 1").asString(), "Matriz");
}

}  // namespace
