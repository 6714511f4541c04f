// A write meets another session's open write on the same file: it waits for that transaction to end,
// up to the session's lock timeout, instead of failing at once. The other session runs on a thread of
// its own (another workstation); the waiting session's pause between two looks is where the other
// one ends its transaction, so nothing here sleeps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/db/Ddl.h"
#include "platform/db/Error.h"
#include "platform/db/Session.h"

namespace {

// A session of its own on its own thread, running one task at a time as it is handed one.
class Workstation {
 public:
  explicit Workstation(const std::string& path) : thread_([this, path] { run(path); }) {}
  ~Workstation() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  Workstation(const Workstation&) = delete;
  Workstation& operator=(const Workstation&) = delete;

  // Runs `task` on the workstation's session and returns once it is done; its db::Error is returned.
  std::optional<db::Error> operator()(std::function<void(db::Session&)> task) {
    std::unique_lock lock(mutex_);
    task_ = std::move(task);
    error_.reset();
    done_ = false;
    changed_.notify_all();
    changed_.wait(lock, [this] { return done_; });
    return error_;
  }

 private:
  void run(const std::string& path) {
    db::Session s(path);
    std::unique_lock lock(mutex_);
    while (true) {
      changed_.wait(lock, [this] { return stop_ || task_; });
      if (stop_) break;
      auto task = std::exchange(task_, nullptr);
      lock.unlock();
      std::optional<db::Error> error;
      try {
        task(s);
      } catch (const db::Error& e) {
        error = e;
      }
      lock.lock();
      error_ = error;
      done_ = true;
      changed_.notify_all();
    }
    if (s.inTransaction()) s.rollback();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void(db::Session&)> task_;
  std::optional<db::Error> error_;
  bool done_ = false, stop_ = false;
  std::thread thread_;
};

class WriteWaits : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    dir = std::filesystem::temp_directory_path() / ("zv_write_waits_" + std::to_string(getpid()) + "_" + std::to_string(++n));
    std::filesystem::create_directories(dir);
    path = (dir / "empresa.db").string();
    db::Session s(path);
    db::applyDdl(s, "CREATE TABLE KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR NUMBER(10) PRIMARY KEY, MULTA NUMBER(15,2))");
    s.execute("INSERT INTO KORVA_FIN.TITULO_PAGAR VALUES (1, 0)");
    s.execute("INSERT INTO KORVA_FIN.TITULO_PAGAR VALUES (2, 0)");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // The session's wait measured by a clock that each pause moves on by a second; `pause` runs at
  // each pause before that.
  void clockOf(db::Session& s, std::function<void()> pause) {
    s.setLockWait({.clock = [this] { return now; },
                   .pause = [this, pause = std::move(pause)] {
                     ++pauses;
                     if (pause) pause();
                     now += 1;
                   },
                   .waiting = [this](const std::string& what) { waitedFor = what; }});
  }

  // The other workstation's save of title 1, written and not committed.
  static void openSaveOfTitle1(Workstation& other) {
    ASSERT_FALSE(other([](db::Session& s) {
      s.startTransaction();
      s.execute("UPDATE KORVA_FIN.TITULO_PAGAR SET MULTA = 5 WHERE SEQUENCIAL_TITULO_PAGAR = 1");
    }));
  }

  std::filesystem::path dir;
  std::string path;
  double now = 0;
  int pauses = 0;
  std::string waitedFor;
};

TEST_F(WriteWaits, ASaveOfAnotherRowWaitsForTheOtherSessionsSaveAndIsStoredOnceItCommits) {
  Workstation other(path);
  openSaveOfTitle1(other);
  db::Session clerk(path);
  clockOf(clerk, [&] {
    if (pauses == 2) {
      ASSERT_FALSE(other([](db::Session& s) { s.commit(); }));
    }
  });
  // Outside a transaction, and as the first write of one.
  EXPECT_EQ(clerk.execute("UPDATE KORVA_FIN.TITULO_PAGAR SET MULTA = 7 WHERE SEQUENCIAL_TITULO_PAGAR = 2"), 1);
  EXPECT_EQ(pauses, 2);
  EXPECT_EQ(waitedFor, "*");
  EXPECT_EQ(clerk.scalar("SELECT SUM(MULTA) FROM KORVA_FIN.TITULO_PAGAR").asDouble(), 12);
}

TEST_F(WriteWaits, AWriteOfATransactionThatHasReadWaitsAndThenReadsWhatTheOtherCommitted) {
  Workstation other(path);
  db::Session clerk(path);
  clerk.startTransaction();
  EXPECT_EQ(clerk.scalar("SELECT SUM(MULTA) FROM KORVA_FIN.TITULO_PAGAR").asDouble(), 0);
  openSaveOfTitle1(other);
  clockOf(clerk, [&] {
    if (pauses == 1) {
      ASSERT_FALSE(other([](db::Session& s) { s.commit(); }));
    }
  });
  EXPECT_EQ(clerk.execute("UPDATE KORVA_FIN.TITULO_PAGAR SET MULTA = 7 WHERE SEQUENCIAL_TITULO_PAGAR = 2"), 1);
  EXPECT_EQ(clerk.scalar("SELECT SUM(MULTA) FROM KORVA_FIN.TITULO_PAGAR").asDouble(), 12);
  clerk.commit();
  EXPECT_EQ(pauses, 1);
}

TEST_F(WriteWaits, AWaitThatRunsPastTheLockTimeoutFailsWithResourceBusyAndWritesNothing) {
  Workstation other(path);
  openSaveOfTitle1(other);
  for (bool hasRead : {false, true}) {
    SCOPED_TRACE(hasRead ? "after a read" : "first write");
    db::Session clerk(path);
    clerk.setLockTimeout(3);
    now = 0;
    clockOf(clerk, nullptr);
    clerk.startTransaction();
    if (hasRead) clerk.scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR");
    try {
      clerk.execute("UPDATE KORVA_FIN.TITULO_PAGAR SET MULTA = 7 WHERE SEQUENCIAL_TITULO_PAGAR = 2");
      ADD_FAILURE() << "no wait ran out";
    } catch (const db::Error& e) {
      EXPECT_EQ(e.oracleCode(), 54) << e.what();
    }
    EXPECT_EQ(now, 3) << "it waited its lock timeout";
    clerk.rollback();
  }
  ASSERT_FALSE(other([](db::Session& s) { s.rollback(); }));
  db::Session look(path);
  EXPECT_EQ(look.scalar("SELECT SUM(MULTA) FROM KORVA_FIN.TITULO_PAGAR").asDouble(), 0);
}

TEST_F(WriteWaits, ForUpdateReadsOnceTheOtherSaveEndedAndHoldsTheRowsUntilItsTransactionEnds) {
  Workstation other(path);
  openSaveOfTitle1(other);
  db::Session clerk(path);
  clockOf(clerk, [&] {
    if (pauses == 1) {
      ASSERT_FALSE(other([](db::Session& s) { s.commit(); }));
    }
  });
  clerk.startTransaction();
  EXPECT_EQ(clerk.scalar("SELECT MULTA FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 1").asDouble(), 0);
  // The row as the other session committed it, not as this transaction first read it.
  EXPECT_EQ(clerk.scalar("SELECT MULTA FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 1 FOR UPDATE").asDouble(), 5);
  EXPECT_EQ(pauses, 1);
  // Held: the other session's NOWAIT fails at once, its plain FOR UPDATE waits.
  const auto nowait = other([](db::Session& s) {
    s.startTransaction();
    s.scalar("SELECT MULTA FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2 FOR UPDATE NOWAIT");
  });
  ASSERT_TRUE(nowait);
  EXPECT_EQ(nowait->oracleCode(), 54);
  clerk.execute("UPDATE KORVA_FIN.TITULO_PAGAR SET MULTA = 6 WHERE SEQUENCIAL_TITULO_PAGAR = 1");
  clerk.commit();
  double read = 0;
  ASSERT_FALSE(other([&](db::Session& s) {
    read = s.scalar("SELECT MULTA FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 1 FOR UPDATE").asDouble();
    s.commit();
  }));
  EXPECT_EQ(read, 6);
  // Outside a transaction it reads and holds nothing.
  EXPECT_EQ(clerk.scalar("SELECT MULTA FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 1 FOR UPDATE OF MULTA").asDouble(), 6);
  EXPECT_FALSE(clerk.inTransaction());
}

}  // namespace
