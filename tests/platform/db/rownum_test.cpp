// ROWNUM numbers the rows as they are read, before ORDER BY sorts them: the rows a statement returns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/Ddl.h"
#include "platform/db/Session.h"

namespace {

// Each test gets its own in-memory database, so the rows of one test never reach another.
class DbRownum : public ::testing::Test {
 protected:
  // The table has no key and no index, so an unsorted read meets the rows in the order they were
  // stored; the expected values of both tests rest on that.
  void SetUp() override {
    db::applyDdl(s, "CREATE TABLE KORVA_MAT.T (NUMERO_NOTA NUMBER(10), X VARCHAR2(10))");
    // Stored 3, 1, 2 and c, a, b: an order no sort gives.
    const std::pair<int, const char*> rows[] = {{3, "c"}, {1, "a"}, {2, "b"}};
    for (auto& [n, x] : rows) s.execute("INSERT INTO KORVA_MAT.T VALUES (:N, :X)", {{"N", n}, {"X", x}});
  }

  // Gives the first column of each row as text, in the order returned, so that numbers and names
  // compare alike: note 3 comes back as "3".
  std::vector<std::string> column(const std::string& sql, const db::Params& params = {}) {
    std::vector<std::string> out;
    for (auto& row : s.query(sql, params).rows) out.push_back(row[0].asString());
    return out;
  }

  db::Session s{":memory:"};
};

// The limit takes c and a, the first two stored, and only then sorts them; sorting first would
// give c and b for the descending case. ROWNUM = 2 returns nothing, since a row that fails the
// test does not use up its number and the next one is again row 1.
TEST_F(DbRownum, LimitsTheRowsFirstReadThenSortsThem) {
  struct Case {
    const char* sql;
    db::Params params;
    std::vector<std::string> rows;
  } cases[] = {
      {"SELECT NUMERO_NOTA FROM KORVA_MAT.T WHERE ROWNUM = 1 ORDER BY NUMERO_NOTA", {}, {"3"}},
      {"SELECT X FROM KORVA_MAT.T WHERE ROWNUM <= 2 ORDER BY X DESC", {}, {"c", "a"}},
      {"SELECT X FROM KORVA_MAT.T WHERE ROWNUM < 3 ORDER BY X", {}, {"a", "c"}},
      {"SELECT X FROM KORVA_MAT.T WHERE ROWNUM < :N ORDER BY X", {{"N", 2}}, {"c"}},
      {"SELECT X FROM KORVA_MAT.T WHERE 2 >= ROWNUM ORDER BY X", {}, {"a", "c"}},
      {"SELECT T.X FROM KORVA_MAT.T T WHERE T.NUMERO_NOTA <> 1 AND ROWNUM = 1 ORDER BY T.X", {}, {"c"}},
      {"SELECT X FROM KORVA_MAT.T WHERE ROWNUM = 2 ORDER BY X", {}, {}},
      // A limited SELECT inside another, also beside a limit of its own.
      {"SELECT COUNT(*) FROM (SELECT X FROM KORVA_MAT.T WHERE ROWNUM <= 2 ORDER BY X)", {}, {"2"}},
      {"SELECT X FROM KORVA_MAT.T WHERE X IN (SELECT X FROM KORVA_MAT.T WHERE ROWNUM <= 2 ORDER BY X DESC) "
       "AND ROWNUM = 1 ORDER BY X",
       {},
       {"c"}},
  };
  for (auto& c : cases) EXPECT_EQ(column(c.sql, c.params), c.rows) << c.sql;
}

TEST_F(DbRownum, WithoutOrderStopsAtTheLimit) {
  EXPECT_EQ(column("SELECT X FROM KORVA_MAT.T WHERE ROWNUM <= 2"), (std::vector<std::string>{"c", "a"}));
  EXPECT_EQ(column("SELECT X FROM KORVA_MAT.T WHERE ROWNUM < 2"), std::vector<std::string>{"c"});
}

}  // namespace
