// What the console targets share: the demo database made once, a fresh copy of it (and of its
// sequence file) for every input, the module started once, and a run of the current invoice list at
// the console over a script, the session rows written as the host writes them.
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

  // A fresh copy of the demo database, open as the host's session with its session rows written.
  db::Session& fresh() {
    namespace fs = std::filesystem;
    // The last input's copy is let go and each input gets a copy under a name of its own. A connection
    // still open on the old copy (the module's own second session, a statement the module keeps
    // prepared) keeps that copy's write-ahead log, and SQLite would replay it onto a new copy made
    // under the same name, carrying one input's rows into the next.
    module::FechaConexaoFireDAC();
    session_.reset();
    for (const char* suffix : {"", "-wal", "-shm", "-seq", "-seq-wal", "-seq-shm"}) {
      std::error_code ec;
      if (!work_.empty()) fs::remove(work_ + suffix, ec);
    }
    work_ = folder_ + "/work-" + std::to_string(++copies_) + ".db";
    for (const char* suffix : {"", "-seq"})
      if (fs::exists(demo_ + suffix)) fs::copy_file(demo_ + suffix, work_ + suffix);
    session_ = std::make_unique<db::Session>(work_);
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
  std::string folder_, demo_, work_;
  unsigned long copies_ = 0;
  std::unique_ptr<db::Session> session_;
};

}  // namespace zvfuzz
