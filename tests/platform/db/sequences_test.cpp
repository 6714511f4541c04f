// Sequence numbers: never handed out twice, whatever happens to the transactions that drew them.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "platform/db/Ddl.h"
#include "platform/db/Session.h"

namespace {

const char* kNext = "SELECT KORVA_MAT.SQ_NOTA_ENTRADA.NEXTVAL FROM DUAL";
const char* kLast = "SELECT LAST_NUMBER FROM SEQUENCES WHERE SEQUENCE_NAME = 'KORVA_MAT.SQ_NOTA_ENTRADA'";
const char* kSchema =
    "CREATE TABLE KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA NUMBER(10) PRIMARY KEY, SENHA NUMBER(10));"
    "CREATE SEQUENCE KORVA_MAT.SQ_NOTA_ENTRADA START WITH 1 INCREMENT BY 1";

std::int64_t next(db::Session& s) { return s.scalar(kNext).asInt(); }

TEST(DbSequences, RolledBackDrawsAreNotHandedOutAgainInMemory) {
  db::Session s(":memory:");
  db::applyDdl(s, kSchema);
  EXPECT_EQ(next(s), 1);
  s.startTransaction();
  s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA VALUES (KORVA_MAT.SQ_NOTA_ENTRADA.NEXTVAL, 7)");
  EXPECT_EQ(s.scalar("SELECT KORVA_MAT.SQ_NOTA_ENTRADA.CURRVAL FROM DUAL").asInt(), 2);
  s.rollback();
  EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA").asInt(), 0);
  EXPECT_EQ(next(s), 3);

  // A block that fails after drawing undoes its writes, not its number.
  EXPECT_THROW(s.execute("BEGIN INSERT INTO KORVA_MAT.NOTA_ENTRADA VALUES (KORVA_MAT.SQ_NOTA_ENTRADA.NEXTVAL, 1); "
                         "RAISE_APPLICATION_ERROR(-20001, 'falhou'); END;"),
               db::Error);
  EXPECT_EQ(next(s), 5);
  EXPECT_EQ(s.scalar(kLast).asInt(), 5);
}

TEST(DbSequences, SettingLastNumberRestartsOrJumps) {
  db::Session s(":memory:");
  db::applyDdl(s, kSchema);
  for (int i = 0; i < 3; ++i) next(s);
  struct Case {
    const char* set;
    std::int64_t expected;
  } cases[] = {
      {"UPDATE SEQUENCES SET LAST_NUMBER = 100", 101},                                       // ahead
      {"UPDATE SEQUENCES SET LAST_NUMBER = 0", 1},                                           // back to the start
      {"CREATE SEQUENCE KORVA_MAT.SQ_NOTA_ENTRADA START WITH 1 INCREMENT BY 1", 1},          // made again
      {"CREATE SEQUENCE KORVA_MAT.SQ_NOTA_ENTRADA START WITH 10 INCREMENT BY 5", 10},
  };
  for (const Case& c : cases) {
    next(s);
    if (std::string(c.set).rfind("CREATE", 0) == 0) db::applyDdl(s, c.set);
    else s.execute(c.set);
    EXPECT_EQ(next(s), c.expected) << c.set;
  }
  EXPECT_EQ(next(s), 15);
}

class DbSequencesOnFile : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    dir = std::filesystem::temp_directory_path() /
          ("zv_db_sequences_" + std::to_string(getpid()) + "_" + std::to_string(++n));
    std::filesystem::create_directories(dir);
    path = (dir / "empresa.db").string();
    db::Session setup(path);
    db::applyDdl(setup, kSchema);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
  std::string path;
};

TEST_F(DbSequencesOnFile, SessionsNeverShareANumberNorWaitForEachOther) {
  db::Session a(path), b(path);
  a.startTransaction();
  a.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA VALUES (KORVA_MAT.SQ_NOTA_ENTRADA.NEXTVAL, 1)");  // 1
  EXPECT_EQ(next(b), 2);  // a holds the write lock: the draw does not wait for it
  EXPECT_EQ(next(a), 3);
  a.rollback();
  EXPECT_EQ(next(b), 4);
  EXPECT_EQ(next(a), 5);
  EXPECT_EQ(b.scalar(kLast).asInt(), 5);

  // Drawing inside a transaction that only reads leaves the others free to write.
  b.startTransaction();
  EXPECT_EQ(next(b), 6);
  EXPECT_EQ(a.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA VALUES (KORVA_MAT.SQ_NOTA_ENTRADA.NEXTVAL, 2)"), 1);
  b.commit();
  EXPECT_EQ(a.scalar("SELECT MAX(SEQUENCIAL_NOTA_ENTRADA) FROM KORVA_MAT.NOTA_ENTRADA").asInt(), 7);
  EXPECT_EQ(a.scalar(kLast).asInt(), 7);
}

// A save that draws its keys is one commit of the database: its rows and the sequence's LAST_NUMBER
// reach the file together, so the save syncs the database once. A transaction that only drew, or one
// rolled back, still leaves LAST_NUMBER where the draws went.
TEST_F(DbSequencesOnFile, ASaveCommitsItsRowsAndLastNumberAtOnce) {
  db::Session s(path);
  int commits = 0;
  sqlite3_commit_hook(s.handle(), [](void* n) { return ++*static_cast<int*>(n), 0; }, &commits);
  s.startTransaction();
  s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA VALUES (KORVA_MAT.SQ_NOTA_ENTRADA.NEXTVAL, 1)");
  s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA VALUES (KORVA_MAT.SQ_NOTA_ENTRADA.NEXTVAL, 2)");
  s.commit();
  EXPECT_EQ(commits, 1);
  EXPECT_EQ(s.scalar(kLast).asInt(), 2);

  s.startTransaction();
  EXPECT_EQ(next(s), 3);
  s.commit();
  EXPECT_EQ(s.scalar(kLast).asInt(), 3);

  s.startTransaction();
  s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA VALUES (KORVA_MAT.SQ_NOTA_ENTRADA.NEXTVAL, 4)");
  s.rollback();
  EXPECT_EQ(s.scalar(kLast).asInt(), 4);
  EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA").asInt(), 2);
  db::Session other(path);
  EXPECT_EQ(next(other), 5);
}

TEST_F(DbSequencesOnFile, DrawsOutliveTheSessionsButNotTheFile) {
  {
    db::Session a(path);
    a.startTransaction();
    EXPECT_EQ(next(a), 1);
    EXPECT_EQ(next(a), 2);
  }  // closed with the transaction open: rolled back
  {
    db::Session b(path);
    EXPECT_EQ(next(b), 3);
  }
  // Another database put in its place (the companion file stays) starts from its own numbers.
  std::string other = (dir / "outra.db").string();
  {
    db::Session made(other);
    db::applyDdl(made, kSchema);
  }
  std::filesystem::rename(other, path);
  std::filesystem::remove(path + "-wal");
  std::filesystem::remove(path + "-shm");
  db::Session fresh(path);
  EXPECT_EQ(next(fresh), 1);
}

TEST_F(DbSequencesOnFile, SessionsOnTwoThreadsDrawDistinctNumbers) {
  constexpr int kEach = 150;
  db::Session sa(path), sb(path);
  std::vector<std::int64_t> drawn[2];
  auto draw = [](db::Session& s, std::vector<std::int64_t>& out, bool inTransactions) {
    try {
      for (int i = 0; i < kEach; ++i) {
        if (inTransactions && i % 10 == 0) s.startTransaction();
        out.push_back(next(s));
        if (inTransactions && i % 10 == 9) (i % 20 == 9) ? s.rollback() : s.commit();
      }
    } catch (const db::Error& e) {
      ADD_FAILURE() << e.what() << " | " << e.detail();
    }
  };
  std::thread a(draw, std::ref(sa), std::ref(drawn[0]), true), b(draw, std::ref(sb), std::ref(drawn[1]), false);
  a.join();
  b.join();
  std::set<std::int64_t> all(drawn[0].begin(), drawn[0].end());
  all.insert(drawn[1].begin(), drawn[1].end());
  EXPECT_EQ(all.size(), 2u * kEach);
  EXPECT_EQ(*all.rbegin(), 2 * kEach);
  EXPECT_EQ(next(sa), 2 * kEach + 1);
}

// A process drawing `count` numbers, each written to `out` once the draw has returned it.
pid_t drawingProcess(const std::string& path, int count, int& out) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    int status = 0;
    try {
      db::Session s(path);
      for (int i = 0; i < count; ++i) {
        // Some inside transactions that roll back: the numbers stay handed out all the same.
        if (i % 7 == 0) s.startTransaction();
        const std::int64_t v = next(s);
        if (::write(fds[1], &v, sizeof v) != ssize_t(sizeof v)) status = 3;
        if (i % 7 == 6) s.rollback();
      }
    } catch (...) {
      status = 2;
    }
    ::_exit(status);
  }
  ::close(fds[1]);
  out = fds[0];
  return pid;
}

// Reads the numbers a process sent until `upTo` of them (-1: until it ends).
void readDrawn(int fd, int upTo, std::vector<std::int64_t>& into) {
  std::int64_t v;
  for (int n = 0; upTo < 0 || n < upTo; ++n) {
    if (::read(fd, &v, sizeof v) != ssize_t(sizeof v)) return;
    into.push_back(v);
  }
}

TEST_F(DbSequencesOnFile, ProcessesDrawingAtOnceNeverShareANumberWhileOneIsKilledAtRandom) {
  constexpr int kSteady = 3, kEach = 300, kKills = 6;
  const unsigned seed = std::random_device{}();
  std::cout << "seed " << seed << "\n";
  std::mt19937 random(seed);
  std::vector<std::int64_t> drawn;
  std::vector<std::pair<pid_t, int>> steady;
  for (int i = 0; i < kSteady; ++i) {
    int fd = -1;
    steady.emplace_back(drawingProcess(path, kEach, fd), fd);
    ASSERT_GT(steady.back().first, 0);
  }
  // One more process at a time, killed after a random count of numbers (so in the middle of a
  // draw, or of its commit, as often as between two), while the others go on drawing.
  for (int k = 0; k < kKills; ++k) {
    int fd = -1;
    const pid_t victim = drawingProcess(path, kEach, fd);
    ASSERT_GT(victim, 0);
    readDrawn(fd, int(random() % 60), drawn);
    ::kill(victim, SIGKILL);
    ::waitpid(victim, nullptr, 0);
    readDrawn(fd, -1, drawn);  // what it sent before it died
    ::close(fd);
  }
  for (auto [pid, fd] : steady) {
    readDrawn(fd, -1, drawn);
    ::close(fd);
    int status = -1;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "seed " << seed;
  }
  const std::set<std::int64_t> distinct(drawn.begin(), drawn.end());
  EXPECT_EQ(distinct.size(), drawn.size()) << "a number handed out twice, seed " << seed;
  EXPECT_GE(drawn.size(), std::size_t(kSteady * kEach));
  db::Session after(path);
  EXPECT_GT(next(after), *distinct.rbegin()) << "seed " << seed;
}

}  // namespace
