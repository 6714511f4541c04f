// A long day of saves by several sessions on one file: the write-ahead log is checkpointed as it
// goes and does not grow without end, also when statements reading a RETURNING row are reset before
// their end (the engine's own checkpoint after a commit runs only for a statement stepped to its end).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Ddl.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"

namespace {

TEST(DbWal, ALongDayOfSavesKeepsTheLogBounded) {
  // In memory where there is such a place: the syncs of a day of commits prove nothing more here.
  const auto dir = (std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                              : std::filesystem::temp_directory_path()) /
                   ("zv_db_wal_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "empresa.db").string();
  {
    db::Session setup(path);
    db::applyDdl(setup,
                 "CREATE TABLE KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA NUMBER(10) PRIMARY KEY,"
                 " VALOR_TOTAL NUMBER(15,2), OBSERVACOES VARCHAR2(400));"
                 "CREATE SEQUENCE KORVA_MAT.SQ_NOTA_ENTRADA START WITH 1 INCREMENT BY 1");
  }
  std::vector<std::unique_ptr<db::Session>> s;
  for (int i = 0; i < 3; ++i) s.push_back(std::make_unique<db::Session>(path));
  const std::string texto(300, 'x');
  std::int64_t maior = 0;
  for (int save = 0; save < 2400; ++save) {
    db::Session& c = *s[std::size_t(save % 3)];
    if (save % 4 == 3) {
      // A write read by its RETURNING row and let go there, outside a transaction.
      db::Statement st = c.prepare(
          "UPDATE KORVA_MAT.NOTA_ENTRADA SET VALOR_TOTAL = VALOR_TOTAL + 1 WHERE SEQUENCIAL_NOTA_ENTRADA <= :N"
          " RETURNING SEQUENCIAL_NOTA_ENTRADA");
      st.bind("N", db::Value(std::int64_t(save)));
      ASSERT_TRUE(st.next());
      st.reset();
      continue;
    }
    c.startTransaction();
    c.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA VALUES (KORVA_MAT.SQ_NOTA_ENTRADA.NEXTVAL, :V, :O)",
              {{"V", db::Value(save * 1.5)}, {"O", db::Value(texto)}});
    c.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET VALOR_TOTAL = VALOR_TOTAL * 2 WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
              {{"S", db::Value(std::int64_t(save / 2 + 1))}});
    c.commit();
    maior = std::max<std::int64_t>(maior, std::int64_t(std::filesystem::file_size(path + "-wal")));
  }
  // The engine checkpoints at 1,000 pages of 4 KB; a log that is never checkpointed passes 200 MB
  // here.
  EXPECT_LT(maior, 8 << 20) << "largest log " << maior;
  std::cout << "largest log " << maior << " bytes\n";
  EXPECT_LT(std::filesystem::file_size(path + "-wal"), std::uintmax_t(8 << 20));
  s.clear();
  std::filesystem::remove_all(dir);
}

}  // namespace
