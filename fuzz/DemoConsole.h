// What the console targets share: the demo database made once (once per run when ZV_FUZZ_DEMO names
// a folder for the run's processes) and kept in memory with its sequence file, one working copy
// opened once and put back to the demo's state in place after an input that changed it (the pages of
// the kept copy written over it through SQLite's backup, no file copied, no session opened again),
// the module started and its session synchronised once, as the host does at its login, and a run of
// the current invoice list at the console over a script.
#pragma once

#include "database/Database.h"
#include "database/demo/DemoData.h"
#include "fuzz/FuzzInput.h"
#include "module/ConexaoFireDAC.h"
#include "module/Exports.h"
#include "module/Modulo.h"
#include "platform/data/Errors.h"
#include "platform/db/Session.h"
#include "platform/sys/TempFolder.h"
#include "platform/ui/ConsoleAgent.h"
#include "platform/ui/Types.h"
#include "shell/ConexaoFireDAC.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace zvfuzz {

class DemoConsole {
public:
  explicit DemoConsole(const char* name) {
    namespace fs = std::filesystem;
    std::string model = (fs::temp_directory_path() / (std::string("zv-fuzz-") + name + "-XXXXXX")).string();
    folder_ = ::mkdtemp(model.data());
    sys::setTempFolder(folder_ + "/");
    // ZV_FUZZ_DEMO names a folder the run's processes share (scripts/fuzz gives each target one per
    // run): the first of them makes the demo database there and the others copy it, since a fork
    // mode job or merge starts a fresh process and making the demo costs seconds there.
    const char* shared = std::getenv("ZV_FUZZ_DEMO");
    demo_ = (shared && *shared ? std::string(shared) : folder_) + "/demo.db";
    makeDemoOnce(demo_);
    module::IniciaModulo();
    // The target's instance lives to the end of the process (the module stays loaded): its folder
    // goes with the process.
    static std::string leave;
    leave = folder_;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(leave, ec);
    });
  }

  // The demo database as it was made, open as the host's session with its session rows written. The
  // working copy is made once, the session rows written into it and its pages kept; after that an
  // input that wrote anything (through any session, in either file) has the kept pages written back
  // over the working ones, so nothing of one input reaches the next. What the module's own sessions
  // left open goes first: a transaction is rolled back, a statement halfway is reset. An input that
  // wrote nothing leaves the copy as the demo's and costs no restore: a restore makes every session
  // read the schema again.
  db::Session& fresh() {
    if (!session_) {
      namespace fs = std::filesystem;
      work_ = folder_ + "/work.db";
      for (const char* suffix : {"", "-seq"})
        if (fs::exists(demo_ + suffix)) fs::copy_file(demo_ + suffix, work_ + suffix);
      session_ = std::make_unique<db::Session>(work_);
      session_->execute(
          "INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*SERVER NAME', :A, 1),"
          " ('*BDE*USER NAME', USER, 2), ('*BDE*DEFAULT COMPANY', '1', 3), ('*BDE*LANGUAGE', '0', 4)",
          {{"A", work_}});
      // The XML the screens export goes beside this process's own copy, as with a demo made here.
      session_->execute("UPDATE KORVA_FIS.PARAMETRO_LIVROS SET CAMINHO_BASE = :C WHERE CAMINHO_BASE IS NOT NULL",
                        {{"C", database::xmlExportFolderBeside(work_)}});
      kept_ = keep(session_->handle());
      if (fs::exists(work_ + "-seq")) {
        ::sqlite3_open_v2((work_ + "-seq").c_str(), &workSeq_, SQLITE_OPEN_READWRITE, nullptr);
        keptSeq_ = keep(workSeq_);
      }
    } else {
      settleModuleSessions();
      if (changed()) {
        restore(kept_, session_->handle());
        if (keptSeq_ && workSeq_) restore(keptSeq_, workSeq_);
      }
    }
    mark();
    return *session_;
  }

  // The current list at the console over `script`; what the console printed. The console's own
  // failure (a line that fits nothing, the script's end while a screen waits) and the silent abort
  // end the run; anything else is a finding.
  std::string run(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out;
    {
      ui::ConsoleAgent agent(in, out);
      if (!synchronised_) {
        DBSync(nullptr, session_->handle(), nullptr);
        synchronised_ = true;
      }
      Refusals<ui::AgentFailure, data::EAbort>::run("console", [] { Ex_F_Nota_Entrada_Novo(nullptr, true); });
    }
    // ZV_FUZZ_SHOW=1 prints what the console showed, to read a finding's run again.
    if (const char* show = std::getenv("ZV_FUZZ_SHOW"); show && *show == '1') std::fputs(out.str().c_str(), stderr);
    return out.str();
  }

  db::Session& session() { return *session_; }

private:
  // The demo database at `path`, made unless a process before this one made it there: the file
  // beside it says it is whole, and a lock on that folder makes the others wait while one makes it.
  static void makeDemoOnce(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(path).parent_path();
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string made = path + ".made";
    const int lock = ::open((folder / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    expect(lock >= 0, "the demo database's folder locked", folder.string());
    ::flock(lock, LOCK_EX);
    if (!fs::exists(made)) {
      for (const char* suffix : {"", "-seq", "-journal", "-wal"}) fs::remove(path + suffix, ec);
      {
        bool created = false;
        auto s = database::openOrCreate(path, {}, &created);
        database::loadDemoData(*s, database::xmlExportFolderBeside(path));
        database::loadDemoRoad(*s);
      }
      std::FILE* f = std::fopen(made.c_str(), "w");
      expect(f != nullptr, "the demo database marked as made", made);
      std::fclose(f);
    }
    ::flock(lock, LOCK_UN);
    ::close(lock);
  }

  // The pages of the connection's database copied into memory.
  static sqlite3* keep(sqlite3* from) {
    sqlite3* memory = nullptr;
    ::sqlite3_open(":memory:", &memory);
    copy(from, memory);
    return memory;
  }

  // The module's sessions on the working copy (its own and the second one it opens beside it) as
  // the screen left them: an open transaction rolled back, statements stepped halfway reset.
  static void settleModuleSessions() {
    for (const char* name : {"Data_Base", shell::kNomeConexaoFireDAC}) {
      db::Session* s = db::findDatabase(name);
      if (!s || !s->handle()) continue;
      if (s->inTransaction()) s->rollback();
      settle(s->handle());
    }
  }

  static void settle(sqlite3* db) {
    if (!::sqlite3_get_autocommit(db)) ::sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    for (sqlite3_stmt* st = nullptr; (st = ::sqlite3_next_stmt(db, st)) != nullptr;)
      if (::sqlite3_stmt_busy(st)) ::sqlite3_reset(st);
  }

  // What tells a write since mark(): a commit by another connection moves the file's data version,
  // one of this connection's own its count of changes.
  static long long dataVersion(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    long long v = -1;
    if (::sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &st, nullptr) == SQLITE_OK && ::sqlite3_step(st) == SQLITE_ROW)
      v = ::sqlite3_column_int64(st, 0);
    ::sqlite3_finalize(st);
    return v;
  }
  struct Mark {
    long long version = -1, changes = -1;
    bool operator==(const Mark&) const = default;
  };
  static Mark markOf(sqlite3* db) { return db ? Mark{dataVersion(db), ::sqlite3_total_changes64(db)} : Mark{}; }
  void mark() {
    mark_ = markOf(session_->handle());
    markSeq_ = markOf(workSeq_);
  }
  bool changed() const {
    // A transaction of the host's session still open has written nothing yet that a reader sees.
    return !::sqlite3_get_autocommit(session_->handle()) || !(markOf(session_->handle()) == mark_) ||
           !(markOf(workSeq_) == markSeq_);
  }

  static void copy(sqlite3* from, sqlite3* to) {
    sqlite3_backup* b = ::sqlite3_backup_init(to, "main", from, "main");
    const int rc = b ? ::sqlite3_backup_step(b, -1) : ::sqlite3_errcode(to);
    ::sqlite3_backup_finish(b);
    expect(rc == SQLITE_DONE, "the demo database copied", ::sqlite3_errmsg(to));
  }

  // A transaction the module left open on the working copy goes first: the pages are the demo's.
  static void restore(sqlite3* kept, sqlite3* work) {
    if (!::sqlite3_get_autocommit(work)) ::sqlite3_exec(work, "ROLLBACK", nullptr, nullptr, nullptr);
    for (sqlite3_stmt* st = nullptr; (st = ::sqlite3_next_stmt(work, st)) != nullptr;) ::sqlite3_reset(st);
    copy(kept, work);
  }

  std::string folder_, demo_, work_;
  std::unique_ptr<db::Session> session_;
  sqlite3* kept_ = nullptr;
  sqlite3* keptSeq_ = nullptr;
  sqlite3* workSeq_ = nullptr;
  Mark mark_, markSeq_;
  bool synchronised_ = false;
};

}  // namespace zvfuzz
