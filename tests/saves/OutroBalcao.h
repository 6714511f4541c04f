#pragma once
// The other workstation of a two-clerk test: the host running `script` on the database file to its
// end, as a person at another terminal would. Empty when the script ran whole, else what it printed.
#include <stdio.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace saves_teste {

inline std::string outroBalcao(const std::string& db, const std::string& script) {
    const std::string arquivo = db + ".script";
    std::ofstream(arquivo) << script;
    const std::string cmd = std::string(ZV_BINARY_DIR) + "/zarvento-host --db " + db + " --script " + arquivo + " 2>&1 </dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int status = ::pclose(p);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::string() : out;
}

}  // namespace saves_teste
