// Texts built with their values written in are each new to the rewrite and to the session's pool of
// prepared statements; neither may grow with them for the life of the process.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/db/Rewrite.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"

namespace {

TEST(DbCaches, DistinctTextsDoNotGrowTheCachesWithoutEnd) {
  db::Session s(":memory:");
  // A statement taken before the caches start afresh still runs to its end.
  db::Statement held = s.prepare("SELECT :N + 1 AS X FROM DUAL");
  const std::size_t texts = db::sql::kRewriteCacheTexts + 500;
  for (std::size_t i = 0; i < texts; ++i) {
    const std::string sql = "SELECT " + std::to_string(i) + " AS N FROM DUAL";
    ASSERT_EQ(s.scalar(sql).asInt(), std::int64_t(i)) << sql;
    ASSERT_LE(s.pooledTexts(), db::Session::kPooledTexts);
    ASSERT_LE(db::sql::cachedRewrites(), db::sql::kRewriteCacheTexts);
  }
  held.bind("N", db::Value(41));
  ASSERT_TRUE(held.next());
  EXPECT_EQ(held.value("X").asInt(), 42);
  // A text seen again after the pool started afresh is prepared anew and gives the same row.
  EXPECT_EQ(s.scalar("SELECT 7 AS N FROM DUAL").asInt(), 7);
}

}  // namespace
