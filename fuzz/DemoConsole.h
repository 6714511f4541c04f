// What the console targets share: the demo database made once and kept in memory with its sequence
// file, one working copy opened once and put back to the demo's state in place for every input (the
// pages of the kept copy written over it through SQLite's backup, no file copied, no session opened
// again), the module started once, and a run of the current invoice list at the console over a
// script, the session rows written as the host writes them.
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

#include <sqlite3.h>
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
    demo_ = folder_ + "/demo.db";
    {
      bool created = false;
      auto s = database::openOrCreate(demo_, {}, &created);
      database::loadDemoData(*s, database::xmlExportFolderBeside(demo_));
      database::loadDemoRoad(*s);
    }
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
  // working copy is made once; after that each input puts it back in place: the module's own second
  // session is closed first (it opens again with the next run), and the kept pages of the database and
  // of its sequence file are written over the working ones, so nothing of one input reaches the next.
  db::Session& fresh() {
    module::FechaConexaoFireDAC();
    if (!session_) {
      namespace fs = std::filesystem;
      work_ = folder_ + "/work.db";
      for (const char* suffix : {"", "-seq"})
        if (fs::exists(demo_ + suffix)) fs::copy_file(demo_ + suffix, work_ + suffix);
      kept_ = keep(demo_);
      keptSeq_ = fs::exists(demo_ + "-seq") ? keep(demo_ + "-seq") : nullptr;
      session_ = std::make_unique<db::Session>(work_);
      if (keptSeq_) ::sqlite3_open_v2((work_ + "-seq").c_str(), &workSeq_, SQLITE_OPEN_READWRITE, nullptr);
    } else {
      restore(kept_, session_->handle());
      if (keptSeq_ && workSeq_) restore(keptSeq_, workSeq_);
    }
    session_->execute(
        "INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*SERVER NAME', :A, 1),"
        " ('*BDE*USER NAME', USER, 2), ('*BDE*DEFAULT COMPANY', '1', 3), ('*BDE*LANGUAGE', '0', 4)",
        {{"A", work_}});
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
      DBSync(nullptr, session_->handle(), nullptr);
      Refusals<ui::AgentFailure, data::EAbort>::run("console", [] { Ex_F_Nota_Entrada_Novo(nullptr, true); });
    }
    // ZV_FUZZ_SHOW=1 prints what the console showed, to read a finding's run again.
    if (const char* show = std::getenv("ZV_FUZZ_SHOW"); show && *show == '1') std::fputs(out.str().c_str(), stderr);
    return out.str();
  }

  db::Session& session() { return *session_; }

private:
  // The file's pages copied into memory.
  static sqlite3* keep(const std::string& file) {
    sqlite3* from = nullptr;
    sqlite3* memory = nullptr;
    ::sqlite3_open_v2(file.c_str(), &from, SQLITE_OPEN_READONLY, nullptr);
    ::sqlite3_open(":memory:", &memory);
    copy(from, memory);
    ::sqlite3_close(from);
    return memory;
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
};

}  // namespace zvfuzz
