// Two sessions on one database file, each with its cached-updates query on the same row: the later
// save of a row the other session changed since it was read is refused whole, with what was typed
// still in the cache; a session's own writes since the read never refuse its save.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/data/Errors.h"
#include "platform/data/Query.h"
#include "platform/data/UpdateSQL.h"
#include "platform/db/Ddl.h"
#include "platform/db/Session.h"

namespace {

const char* kRefused = "O registro foi alterado por outro usuário depois de aberto; abra-o de novo para ver a alteração.";

class StaleRows : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    dir = std::filesystem::temp_directory_path() / ("zv_stale_rows_" + std::to_string(getpid()) + "_" + std::to_string(++n));
    std::filesystem::create_directories(dir);
    path = (dir / "empresa.db").string();
    db::Session s(path);
    db::applyDdl(s,
                 "CREATE TABLE KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA NUMBER(10) PRIMARY KEY, DESCONTOS NUMBER(15,2),"
                 " DESPESAS NUMBER(15,2), OBSERVACOES VARCHAR2(60));"
                 "CREATE TABLE KORVA.FORNECEDOR (CODIGO NUMBER(10) PRIMARY KEY, NOME VARCHAR2(60))");
    s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA VALUES (1017, 0, 0, NULL)");
    s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA VALUES (1018, 0, 0, NULL)");
    s.execute("INSERT INTO KORVA.FORNECEDOR VALUES (1, 'FRIGORIFICO')");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // A clerk's query on the invoice, as the header reads it (with a joined name), and its update
  // object writing the columns the form edits by the key read.
  struct Clerk {
    db::Session s;
    data::UpdateSQL upd{"Upd_Nota_Entrada"};
    data::Query q;
    Clerk(const std::string& path, bool updateObject = true) : s(path), q("Q_Nota_Entrada", s) {
      q.SQL().Add("SELECT N.*, F.NOME FROM KORVA_MAT.NOTA_ENTRADA N, KORVA.FORNECEDOR F WHERE F.CODIGO = 1 ORDER BY 1");
      q.CachedUpdates = true;
      if (updateObject) {
        upd.ModifySQL.Add("/*PRG #1*/ UPDATE KORVA_MAT.NOTA_ENTRADA SET DESCONTOS = :DESCONTOS, DESPESAS = :DESPESAS,");
        upd.ModifySQL.Add(" OBSERVACOES = :OBSERVACOES WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA");
        upd.DeleteSQL.Add("DELETE FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA");
        q.UpdateObject = &upd;
      } else {
        q.UpdateTableName = "KORVA_MAT.NOTA_ENTRADA";
        q.UpdateMode = data::UpdateWhere::WhereKeyOnly;
      }
      q.Open();
      if (!updateObject) q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").InKey = true;
    }
    void edit(const char* field, double v) {
      q.Edit();
      q.FieldByName(field).SetAsFloat(v);
      q.Post();
    }
    // The save as a record form makes it: apply in a transaction, commit, empty the cache.
    void save() {
      s.startTransaction();
      try {
        q.ApplyUpdates();
        s.commit();
      } catch (...) {
        s.rollback();
        throw;
      }
      q.CommitUpdates();
    }
    double stored(const char* column, int key = 1017) {
      return s.scalar(std::string("SELECT ") + column + " FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = " +
                      std::to_string(key))
          .asDouble();
    }
  };

  std::filesystem::path dir;
  std::string path;
};

std::string refusal(const std::function<void()>& f) {
  try {
    f();
  } catch (const data::DataError& e) {
    return e.what();
  }
  return {};
}

TEST_F(StaleRows, TheLaterSaveOfARowChangedByAnotherSessionIsRefusedWhole) {
  for (bool updateObject : {true, false}) {
    SCOPED_TRACE(updateObject ? "update object" : "generated statements");
    Clerk a(path, updateObject), b(path, updateObject);
    a.edit("DESCONTOS", 10);
    a.save();
    // b read the row before a's save: its change of another column and of the other row is
    // refused together, nothing of it stored, its cache kept for another try.
    b.edit("DESPESAS", 20);
    b.q.Next();
    b.edit("DESPESAS", 5);
    const std::string r = refusal([&] { b.save(); });
    EXPECT_NE(r.find(kRefused), std::string::npos) << r;
    EXPECT_NE(r.find("SEQUENCIAL_NOTA_ENTRADA = 1017"), std::string::npos) << r;
    EXPECT_EQ(a.stored("DESCONTOS"), 10);
    EXPECT_EQ(a.stored("DESPESAS"), 0);
    EXPECT_EQ(a.stored("DESPESAS", 1018), 0);
    EXPECT_TRUE(b.q.UpdatesPending());
    // Read again, b sees a's 10 and its own next save goes through.
    b.q.CancelUpdates();
    b.q.Close();
    b.q.Open();
    EXPECT_EQ(b.q.FieldByName("DESCONTOS").AsFloat(), 10);
    b.edit("DESPESAS", 20);
    b.save();
    EXPECT_EQ(a.stored("DESCONTOS"), 10);
    EXPECT_EQ(a.stored("DESPESAS"), 20);
    a.s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET DESCONTOS = 0, DESPESAS = 0");
  }
}

TEST_F(StaleRows, ADeleteOfARowChangedByAnotherSessionIsRefused) {
  Clerk a(path), b(path);
  a.edit("DESCONTOS", 10);
  a.save();
  b.q.Delete();
  EXPECT_NE(refusal([&] { b.save(); }).find(kRefused), std::string::npos);
  EXPECT_EQ(a.s.scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA").asInt(), 2);
}

TEST_F(StaleRows, ASessionsOwnWritesSinceTheReadDoNotRefuseItsSave) {
  Clerk a(path);
  // Saved twice from one read, the stored value rounded by its column (12.345 -> 12.35) and the
  // row also written by a statement of the session's own (a routine, a trigger) in between.
  a.edit("DESCONTOS", 12.345);
  a.save();
  a.s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET OBSERVACOES = 'RECALCULADA' WHERE SEQUENCIAL_NOTA_ENTRADA = 1017");
  a.edit("DESPESAS", 3);
  EXPECT_EQ(refusal([&] { a.save(); }), "");
  EXPECT_EQ(a.stored("DESPESAS"), 3);
}

}  // namespace
