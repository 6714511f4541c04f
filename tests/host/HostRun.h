#pragma once
// Runs the built zarvento-host as the demo does: arguments on the command line, no terminal, standard
// error folded into what it printed.
#include <stdio.h>
#include <sys/wait.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

namespace hosttest {

struct HostRun {
    int exitCode;
    std::string output;
};

inline HostRun runHost(const std::string& args) {
    const std::string cmd = std::string(ZV_BINARY_DIR) + "/zarvento-host " + args + " 2>&1 </dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// The script written to <folder>/<name>.script and run on the database <folder>/<name>.db.
inline HostRun runScript(const std::filesystem::path& folder, const std::string& name, const std::string& script) {
    const std::string file = (folder / (name + ".script")).string();
    std::ofstream(file) << script;
    return runHost("--db " + (folder / (name + ".db")).string() + " --script " + file);
}

inline bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace hosttest
