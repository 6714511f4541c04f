// A clerk saves a row and, without reading it again, saves it once more from the same open query:
// when another session saved the row in between, the second save is refused as any stale save is;
// when nobody did, it goes through.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/data/Errors.h"
#include "platform/data/Query.h"
#include "platform/db/Ddl.h"
#include "platform/db/Session.h"

namespace {

const char* kRecusa = "O registro foi alterado por outro usuário depois de aberto; abra-o de novo para ver a alteração.";

class RepeatSave : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    dir = std::filesystem::temp_directory_path() / ("zv_repeat_save_" + std::to_string(getpid()) + "_" + std::to_string(++n));
    std::filesystem::create_directories(dir);
    path = (dir / "empresa.db").string();
    db::Session s(path);
    db::applyDdl(s, "CREATE TABLE KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR NUMBER(10) PRIMARY KEY,"
                    " MULTA NUMBER(15,2), DESPESAS NUMBER(15,2))");
    s.execute("INSERT INTO KORVA_FIN.TITULO_PAGAR VALUES (7701, 0, 0)");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // A clerk's title query with the statements it writes by itself, saved as a record form saves.
  struct Balcao {
    db::Session s;
    data::Query q;
    explicit Balcao(const std::string& path) : s(path), q("Q_TituloPagar", s) {
      q.SQL().Add("SELECT * FROM KORVA_FIN.TITULO_PAGAR");
      q.CachedUpdates = true;
      q.UpdateTableName = "KORVA_FIN.TITULO_PAGAR";
      q.UpdateMode = data::UpdateWhere::WhereKeyOnly;
      q.Open();
      q.FieldByName("SEQUENCIAL_TITULO_PAGAR").InKey = true;
    }
    std::string grava(const char* campo, double valor) {
      q.Edit();
      q.FieldByName(campo).SetAsFloat(valor);
      q.Post();
      s.startTransaction();
      try {
        q.ApplyUpdates();
        s.commit();
      } catch (const data::DataError& e) {
        s.rollback();
        return e.what();
      }
      q.CommitUpdates();
      return {};
    }
    double guardado(const char* coluna) {
      return s.scalar(std::string("SELECT ") + coluna + " FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 7701")
          .asDouble();
    }
  };

  std::filesystem::path dir;
  std::string path;
};

TEST_F(RepeatSave, ASecondSaveOverAnotherSessionsSaveMadeAfterTheFirstIsRefused) {
  Balcao a(path);
  ASSERT_EQ(a.grava("MULTA", 5), "");
  {
    Balcao b(path);
    ASSERT_EQ(b.grava("DESPESAS", 3), "");
  }
  const std::string recusa = a.grava("MULTA", 6);
  EXPECT_NE(recusa.find(kRecusa), std::string::npos) << recusa;
  EXPECT_EQ(a.guardado("DESPESAS"), 3) << "the other clerk's save stays";
  EXPECT_EQ(a.guardado("MULTA"), 5);
}

TEST_F(RepeatSave, SavesOfOneClerkAloneFollowEachOtherWhateverTheColumnRounds) {
  Balcao a(path);
  ASSERT_EQ(a.grava("MULTA", 5.555), "");
  EXPECT_EQ(a.guardado("MULTA"), 5.56);
  ASSERT_EQ(a.grava("DESPESAS", 3), "");
  ASSERT_EQ(a.grava("MULTA", 7), "");
  EXPECT_EQ(a.guardado("MULTA"), 7);
  EXPECT_EQ(a.guardado("DESPESAS"), 3);
}

}  // namespace
