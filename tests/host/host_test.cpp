// The host program as the demo and the end-to-end runs use it: exit codes and what it prints.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct HostRun {
    int exitCode;
    std::string output;
};

HostRun runHost(const std::string& args) {
    std::string cmd = std::string(ZV_BINARY_DIR) + "/zarvento-host " + args + " 2>&1 </dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace

TEST(Host, LoadsTheModuleBesideItself) {
    HostRun r = runHost("");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("módulo carregado"), std::string::npos) << r.output;
}

TEST(Host, ExitCodes) {
    struct Case { const char* args; int code; };
    for (const Case& c : {Case{"--unknown", 2}, Case{"--db", 2}, Case{"--module /nonexistent/lib.so", 1}}) {
        HostRun r = runHost(c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.args << "\n" << r.output;
    }
}
