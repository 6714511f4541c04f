// The database link inside blocks: a sequence drawn at the link and a routine called at the link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/db/Ddl.h"
#include "platform/db/Error.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace {

constexpr const char* kSchema =
    "CREATE TABLE KORVA_MAT.CAIXA (ID NUMBER(10), LADO VARCHAR2(10));"
    "CREATE SEQUENCE KORVA_MAT.SQ_CAIXA START WITH 1 INCREMENT BY 1;";

class DbLink : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    dir = std::filesystem::temp_directory_path() /
          ("zv_db_link_" + std::to_string(getpid()) + "_" + std::to_string(++n));
    std::filesystem::create_directories(dir);
    local = (dir / "filial.db").string();
    master = (dir / "master.db").string();
    {
      db::Session l(local);
      db::applyDdl(l, kSchema);
      db::Session m(master);
      db::applyDdl(m, kSchema);
      // The master's numbering stands far from the branch's, so a draw shows where it came from.
      m.execute("UPDATE SEQUENCES SET LAST_NUMBER = 500 WHERE SEQUENCE_NAME = 'KORVA_MAT.SQ_CAIXA'");
    }
    // Writes a row with the link the call runs at, in whatever file that link names.
    db::Routines::global().addProcedure(
        "ZV_TESTE.PKG_LINK.GRAVA", {db::in("P_ID")}, [](db::Session& s, std::vector<db::Value>& a) {
          s.execute("INSERT INTO KORVA_MAT.CAIXA (ID, LADO) VALUES (:ID, :LADO)",
                    {{"ID", a[0]}, {"LADO", s.activeLink().empty() ? std::string("LOCAL") : s.activeLink()}});
          return db::Value();
        });
    db::Routines::global().addProcedure("ZV_TESTE.PKG_LINK.FALHA", {}, [](db::Session& s, std::vector<db::Value>&) {
      s.execute("INSERT INTO KORVA_MAT.CAIXA (ID, LADO) VALUES (-1, 'FALHA')");
      throw db::Error::oracle(20001, "falha no master");
      return db::Value();
    });
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
  std::string local, master;
};

TEST_F(DbLink, SequenceAtTheLinkDrawsTheLinkedFilesNumbers) {
  db::Session s(local);
  s.attachLink("MASTER", master);
  s.execute(
      "BEGIN INSERT INTO KORVA_MAT.CAIXA@MASTER (ID, LADO) VALUES (KORVA_MAT.SQ_CAIXA.NEXTVAL@MASTER, 'M');"
      " INSERT INTO KORVA_MAT.CAIXA (ID, LADO) VALUES (KORVA_MAT.SQ_CAIXA.NEXTVAL, 'L'); END;");
  EXPECT_EQ(s.scalar("SELECT ID FROM KORVA_MAT.CAIXA@MASTER").asInt(), 501);
  EXPECT_EQ(s.scalar("SELECT ID FROM KORVA_MAT.CAIXA").asInt(), 1);
  EXPECT_EQ(s.scalar("SELECT KORVA_MAT.SQ_CAIXA.NEXTVAL@MASTER FROM DUAL").asInt(), 502);
  // The master's own sessions go on after what the link drew.
  db::Session m(master);
  EXPECT_EQ(m.scalar("SELECT KORVA_MAT.SQ_CAIXA.NEXTVAL FROM DUAL").asInt(), 503);
  EXPECT_EQ(s.scalar("SELECT KORVA_MAT.SQ_CAIXA.NEXTVAL FROM DUAL").asInt(), 2);
}

TEST_F(DbLink, RoutineAtTheLinkRunsOnTheLinkedFilesTables) {
  db::Session s(local);
  s.attachLink("MASTER", master);
  s.execute(
      "BEGIN ZV_TESTE.PKG_LINK.GRAVA(1); ZV_TESTE.PKG_LINK.GRAVA@MASTER(2); ZV_TESTE.PKG_LINK.GRAVA@master(NULL); "
      "ZV_TESTE.PKG_LINK.GRAVA(3); END;");
  auto lado = [](db::Session& x, const char* sql) {
    std::string out;
    for (auto& r : x.query(sql).rows) out += r[0].asString() + ":" + r[1].asString() + " ";
    return out;
  };
  EXPECT_EQ(lado(s, "SELECT ID, LADO FROM KORVA_MAT.CAIXA ORDER BY ID"), "1:LOCAL 3:LOCAL ");
  EXPECT_EQ(lado(s, "SELECT NVL(ID, 0), LADO FROM KORVA_MAT.CAIXA@MASTER ORDER BY 1"), "0:MASTER 2:MASTER ");
  EXPECT_TRUE(s.activeLink().empty());
}

TEST_F(DbLink, FailingRoutineAtTheLinkIsHandledAndUndoneOnBothSides) {
  db::Session s(local);
  s.attachLink("MASTER", master);
  // A handler that writes and re-raises: the whole block is undone, on both files.
  try {
    s.execute(
        "BEGIN INSERT INTO KORVA_MAT.CAIXA (ID, LADO) VALUES (9, 'L');"
        " BEGIN ZV_TESTE.PKG_LINK.GRAVA@MASTER(8); ZV_TESTE.PKG_LINK.FALHA@MASTER;"
        " EXCEPTION WHEN OTHERS THEN ZV_TESTE.PKG_LINK.GRAVA(7); RAISE; END; END;");
    FAIL() << "the block raised nothing";
  } catch (const db::Error& e) {
    EXPECT_NE(std::string(e.what()).find("falha no master"), std::string::npos) << e.what();
  }
  EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM KORVA_MAT.CAIXA").asInt(), 0);
  EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM KORVA_MAT.CAIXA@MASTER").asInt(), 0);
  EXPECT_TRUE(s.activeLink().empty());
  // Without the failing call the handler's side writes stay where they belong.
  s.execute("BEGIN ZV_TESTE.PKG_LINK.GRAVA@MASTER(4); EXCEPTION WHEN OTHERS THEN RAISE; END;");
  EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM KORVA_MAT.CAIXA@MASTER WHERE ID = 4").asInt(), 1);
}

}  // namespace
