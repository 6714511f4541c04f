// Writes that outlive the caller's transaction (the integration log's): read back inside it, kept
// through a rollback whole or of a failing block, never written twice, and never lost unseen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/Ddl.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"
#include "platform/sys/Log.h"

namespace {

const char* kSchema = R"(
CREATE TABLE KORVA_MAT.API (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(60));
CREATE TABLE KORVA_MAT.LOG (ID NUMBER(10) PRIMARY KEY, ID_API NUMBER(10) REFERENCES KORVA_MAT.API (ID),
  ABERTO NUMBER(1), SUCESSOR NUMBER(10));
)";

class SurvivingWrites : public ::testing::Test {
 protected:
  void SetUp() override {
    db::applyDdl(s, kSchema);
    s.execute("INSERT INTO KORVA_MAT.API VALUES (1, 'webhook')");
    previous = sys::setLogSink([this](const std::string& line) { lines.push_back(line); });
  }
  void TearDown() override { sys::setLogSink(previous); }
  long long count(const std::string& sql) { return s.scalar(sql).asInt(); }
  void log(int id, int aberto = 1) {
    s.executeSurviving("INSERT INTO KORVA_MAT.LOG (ID, ID_API, ABERTO) VALUES (:I, 1, :A)", {{"I", id}, {"A", aberto}});
  }
  db::Session s{":memory:"};
  std::vector<std::string> lines;
  sys::LogSink previous;
};

TEST_F(SurvivingWrites, ALaterWriteOfTheSameTransactionSeesAnEarlierOneAndBothStayAfterRollback) {
  s.startTransaction();
  s.execute("INSERT INTO KORVA_MAT.API VALUES (2, 'do chamador')");
  log(10);
  // The second exchange closes the first: it must find it while the transaction is still open.
  EXPECT_EQ(count("SELECT COUNT(*) FROM KORVA_MAT.LOG WHERE ABERTO = 1"), 1);
  s.executeSurviving("UPDATE KORVA_MAT.LOG SET ABERTO = 0, SUCESSOR = :N WHERE ABERTO = 1", {{"N", 11}});
  log(11);
  s.rollback();
  EXPECT_EQ(count("SELECT COUNT(*) FROM KORVA_MAT.API"), 1);  // the caller's work is gone
  auto rs = s.query("SELECT ID, ABERTO, SUCESSOR FROM KORVA_MAT.LOG ORDER BY ID");
  ASSERT_EQ(rs.rows.size(), 2u);
  EXPECT_EQ(rs.rows[0][1].asInt(), 0);
  EXPECT_EQ(rs.rows[0][2].asInt(), 11);
  EXPECT_EQ(rs.rows[1][1].asInt(), 1);
  EXPECT_TRUE(s.takeSurvivingFailures().empty());
}

TEST_F(SurvivingWrites, ACommitKeepsEachWriteOnce) {
  s.startTransaction();
  log(10);
  s.commit();
  EXPECT_EQ(count("SELECT COUNT(*) FROM KORVA_MAT.LOG"), 1);
  EXPECT_TRUE(s.takeSurvivingFailures().empty());
  EXPECT_TRUE(lines.empty());
}

TEST_F(SurvivingWrites, AFailingBlockDoesNotTakeAWriteOfItsOwnAway) {
  db::Routines::global().addProcedure("ZV_TESTE.REGISTRA_LOG", {db::in("ID")},
                                      [](db::Session& session, std::vector<db::Value>& args) {
                                        session.executeSurviving(
                                            "INSERT INTO KORVA_MAT.LOG (ID, ID_API, ABERTO) VALUES (:I, 1, 1)",
                                            {{"I", args[0]}});
                                        return db::Value();
                                      });
  s.startTransaction();
  // The routine logs, then the block fails: its savepoint is rolled back, the log is not.
  EXPECT_THROW(s.execute("BEGIN ZV_TESTE.REGISTRA_LOG(10); INSERT INTO KORVA_MAT.API VALUES (1, 'x'); END;"),
               db::Error);
  EXPECT_EQ(count("SELECT COUNT(*) FROM KORVA_MAT.LOG"), 1);
  s.commit();
  EXPECT_EQ(count("SELECT COUNT(*) FROM KORVA_MAT.LOG"), 1);
  // A block that opens no transaction of the caller's: the same.
  EXPECT_THROW(s.execute("BEGIN ZV_TESTE.REGISTRA_LOG(11); INSERT INTO KORVA_MAT.API VALUES (1, 'x'); END;"),
               db::Error);
  EXPECT_EQ(count("SELECT COUNT(*) FROM KORVA_MAT.LOG"), 2);
  EXPECT_TRUE(s.takeSurvivingFailures().empty());
}

TEST_F(SurvivingWrites, AWriteThatFailsOutsideATransactionReachesTheCaller) {
  EXPECT_THROW(s.executeSurviving("INSERT INTO KORVA_MAT.LOG (ID, ID_API) VALUES (1, 99)"), db::Error);
  EXPECT_TRUE(s.takeSurvivingFailures().empty());
}

TEST_F(SurvivingWrites, AWriteThatCannotStayAfterTheRollbackIsLoggedAndReported) {
  s.startTransaction();
  s.execute("INSERT INTO KORVA_MAT.API VALUES (2, 'do chamador')");
  // It leans on the caller's row, which the rollback takes away.
  s.executeSurviving("INSERT INTO KORVA_MAT.LOG (ID, ID_API) VALUES (1, 2)");
  EXPECT_EQ(count("SELECT COUNT(*) FROM KORVA_MAT.LOG"), 1);
  s.rollback();
  EXPECT_EQ(count("SELECT COUNT(*) FROM KORVA_MAT.LOG"), 0);
  auto failures = s.takeSurvivingFailures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(std::string(failures[0].what()).find("ORA-02291"), std::string::npos) << failures[0].what();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(failures[0].oracleText()), std::string::npos);
  EXPECT_TRUE(s.takeSurvivingFailures().empty());
}

}  // namespace
