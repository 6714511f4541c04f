// LOCK TABLE between sessions and processes on one database file: a second locker queues behind
// the first, NOWAIT fails at once, a circle of waiters is broken with ORA-00060 and a wait ends at
// the session's lock timeout.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "database/TestDatabase.h"
#include "platform/db/Ddl.h"
#include "platform/db/Session.h"

namespace {

const char* kNumbering = "begin lock table korva_mat.nota_saida, korva_mat.nota_entrada in exclusive mode; end;";

class DbTableLocks : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    dir = std::filesystem::temp_directory_path() /
          ("zv_db_table_locks_" + std::to_string(getpid()) + "_" + std::to_string(++n));
    std::filesystem::create_directories(dir);
    path = (dir / "empresa.db").string();
    database::TestDatabase::writeImage(path);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // The numbering as the invoice form does it: lock, read the last number, write the next one.
  static long long numberNext(db::Session& s) {
    long long n = s.scalar("SELECT NVL(MAX(NOTA_ENTRADA), 0) + 1 FROM KORVA_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = 1")
                      .asInt();
    s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA) "
              "VALUES (:N, 1, :N)",
              {{"N", n}});
    return n;
  }

  static int code(const std::function<void()>& f) {
    try {
      f();
    } catch (const db::Error& e) {
      return e.oracleCode();
    }
    return 0;
  }

  std::filesystem::path dir;
  std::string path;
};

TEST_F(DbTableLocks, SecondProcessWaitsForTheFirstToCommitAndTakesTheNextNumber) {
  int go[2], events[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(events), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(go[1]);
    close(events[0]);
    char c;
    if (read(go[0], &c, 1) != 1) _exit(10);
    int status = 0;
    try {
      db::Session s(path);
      bool told = false;
      s.setLockWait({.clock = {}, .pause = {}, .waiting = [&](const std::string&) {
                       if (!told && write(events[1], "W", 1) != 1) _exit(11);
                       told = true;
                     }});
      s.startTransaction();
      // A transaction that has read before it waits reads what the holder committed.
      s.scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA");
      s.execute(kNumbering);
      std::string n = std::to_string(numberNext(s));
      s.commit();
      if (write(events[1], n.data(), n.size()) != ssize_t(n.size())) status = 12;
    } catch (const std::exception& e) {
      std::string m = std::string("E") + e.what();
      if (write(events[1], m.data(), m.size()) < 0) status = 13;
      status = status ? status : 14;
    }
    _exit(status);
  }
  close(go[0]);
  close(events[1]);
  db::Session a(path);
  a.startTransaction();
  a.execute(kNumbering);
  ASSERT_EQ(write(go[1], "g", 1), 1);
  // The child reports its wait; only then does the holder number and commit.
  char first = 0;
  ASSERT_EQ(read(events[0], &first, 1), 1);
  EXPECT_EQ(first, 'W');
  EXPECT_EQ(numberNext(a), 1);
  a.commit();
  std::string rest;
  char buf[256];
  for (ssize_t n; (n = read(events[0], buf, sizeof buf)) > 0;) rest.append(buf, size_t(n));
  int status = -1;
  waitpid(child, &status, 0);
  close(events[0]);
  close(go[1]);
  EXPECT_EQ(rest, "2");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  auto rs = a.query("SELECT NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA ORDER BY 1");
  ASSERT_EQ(rs.rows.size(), 2u);
  EXPECT_EQ(rs.rows[1][0].asInt(), 2);
}

TEST_F(DbTableLocks, NowaitFailsAtOnceAndALockEndsWithTheTransaction) {
  db::Session a(path), b(path);
  int waits = 0;
  b.setLockWait({.clock = {}, .pause = {}, .waiting = [&](const std::string&) { ++waits; }});
  a.startTransaction();
  a.execute(kNumbering);
  b.startTransaction();
  for (const char* sql : {"LOCK TABLE KORVA_MAT.NOTA_ENTRADA IN EXCLUSIVE MODE NOWAIT",
                          "BEGIN LOCK TABLE KORVA_MAT.NOTA_SAIDA IN EXCLUSIVE MODE NOWAIT; END;"})
    EXPECT_EQ(code([&] { b.execute(sql); }), 54) << sql;
  EXPECT_EQ(waits, 0);
  a.rollback();
  EXPECT_EQ(code([&] { b.execute("LOCK TABLE KORVA_MAT.NOTA_ENTRADA IN EXCLUSIVE MODE NOWAIT"); }), 0);
  // Outside a transaction the lock lasts for the statement alone.
  b.commit();
  EXPECT_EQ(code([&] { b.execute(kNumbering); }), 0);
  EXPECT_FALSE(b.inTransaction());
  EXPECT_EQ(code([&] { a.execute("LOCK TABLE KORVA_MAT.NOTA_ENTRADA IN EXCLUSIVE MODE NOWAIT"); }), 0);
}

TEST_F(DbTableLocks, WaitEndsAtTheSessionsLockTimeout) {
  db::Session a(path), b(path);
  double now = 0;
  std::string waitedFor;
  b.setLockTimeout(5);
  b.setLockWait({.clock = [&] { return now; }, .pause = [&] { now += 1; },
                 .waiting = [&](const std::string& table) { waitedFor = table; }});
  a.startTransaction();
  a.execute("LOCK TABLE KORVA_MAT.NOTA_ENTRADA IN EXCLUSIVE MODE");
  b.startTransaction();
  try {
    b.execute(kNumbering);
    FAIL();
  } catch (const db::Error& e) {
    EXPECT_EQ(e.oracleCode(), 30006) << e.what();
    EXPECT_NE(e.detail().find("5 s"), std::string::npos) << e.detail();
  }
  EXPECT_EQ(now, 5);
  EXPECT_EQ(waitedFor, "KORVA_MAT.NOTA_ENTRADA");
  // What the failed statement took before waiting (NOTA_SAIDA) is free again.
  EXPECT_EQ(code([&] { a.execute("LOCK TABLE KORVA_MAT.NOTA_SAIDA IN EXCLUSIVE MODE NOWAIT"); }), 0);
  a.commit();
  EXPECT_EQ(code([&] { b.execute(kNumbering); }), 0);
  b.commit();
}

TEST_F(DbTableLocks, TwoSessionsWaitingForEachOtherGetDeadlockInOne) {
  db::Session a(path);
  a.startTransaction();
  a.execute("LOCK TABLE KORVA_MAT.NOTA_ENTRADA IN EXCLUSIVE MODE");
  std::promise<std::string> waiting;
  std::promise<int> done;
  std::thread other([&] {
    db::Session b(path);
    bool told = false;
    b.setLockWait({.clock = {}, .pause = {}, .waiting = [&](const std::string& table) {
                     if (!told) waiting.set_value(table);
                     told = true;
                   }});
    b.startTransaction();
    // Takes NOTA_SAIDA, then waits for the session that holds NOTA_ENTRADA and the database.
    int c = code([&] { b.execute("LOCK TABLE KORVA_MAT.NOTA_SAIDA, KORVA_MAT.NOTA_ENTRADA IN EXCLUSIVE MODE"); });
    if (!told) waiting.set_value("");
    if (c == 0) b.commit();
    done.set_value(c);
  });
  std::string table = waiting.get_future().get();
  EXPECT_EQ(table, "KORVA_MAT.NOTA_ENTRADA");
  // Now the holder wants what the waiter holds.
  EXPECT_EQ(code([&] { a.execute("LOCK TABLE KORVA_MAT.NOTA_SAIDA IN EXCLUSIVE MODE"); }), 60);
  // Its transaction goes on with what it held; its end lets the other through.
  EXPECT_TRUE(a.inTransaction());
  a.rollback();
  auto result = done.get_future();
  EXPECT_EQ(result.get(), 0);
  other.join();
}

TEST_F(DbTableLocks, AWriterThatLocksWhatItsWaiterHoldsGetsDeadlock) {
  // The writer holds the database's write lock without having locked a table.
  db::Session writer(path);
  writer.startTransaction();
  writer.execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA) VALUES (1)");
  std::promise<std::string> waiting;
  std::promise<int> done;
  std::thread other([&] {
    db::Session locker(path);
    bool told = false;
    locker.setLockWait({.clock = {}, .pause = {}, .waiting = [&](const std::string& table) {
                          if (!told) waiting.set_value(table);
                          told = true;
                        }});
    locker.startTransaction();
    int c = code([&] { locker.execute("LOCK TABLE KORVA_MAT.NOTA_ENTRADA IN EXCLUSIVE MODE"); });
    if (!told) waiting.set_value("");
    if (c == 0) locker.commit();
    done.set_value(c);
  });
  // The locker has its table and waits for the writer's transaction.
  EXPECT_EQ(waiting.get_future().get(), "*");
  EXPECT_EQ(code([&] { writer.execute("LOCK TABLE KORVA_MAT.NOTA_ENTRADA IN EXCLUSIVE MODE"); }), 60);
  writer.commit();
  EXPECT_EQ(done.get_future().get(), 0);
  other.join();
  EXPECT_EQ(writer.scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_SAIDA").asInt(), 1);
}

}  // namespace
