// Typing into a grid cell of the module's screens through zarvento-host's console, from a script.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/shell/PastaTemporaria.h"

namespace {

struct HostRun {
    int exitCode;
    std::string output;
};

HostRun host(const std::string& args) {
    const std::string cmd = std::string(ZV_BINARY_DIR) + "/zarvento-host " + args + " 2>&1 </dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

HostRun withScript(const shell::teste::PastaTemporaria& folder, const std::string& name, const std::string& script) {
    const std::string file = (folder.caminho / (name + ".script")).string();
    std::ofstream(file) << script;
    return host("--db " + (folder.caminho / (name + ".db")).string() + " --script " + file);
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(HostGrid, TheCellCommandTypesIntoTheInboxsSelectionCell) {
    shell::teste::PastaTemporaria folder;
    const std::string inbox = "tab tsImportacaoXML\npress btnLocaliza\n";
    HostRun r = withScript(folder, "marca", inbox + "cell grd_ImportacaoXml 2 check 1\nclose\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const size_t typed = r.output.find("> cell grd_ImportacaoXml 2 check 1");
    ASSERT_NE(typed, std::string::npos) << r.output;
    EXPECT_TRUE(has(r.output.substr(typed), "2.*   | [x]   |")) << r.output;
    // A read-only cell keeps its text and the run goes on; a row not written as a number ends it.
    r = withScript(folder, "erro", inbox + "cell grd_ImportacaoXml 2 Situação x\ncell grd_ImportacaoXml 2x check 1\n");
    // A script line that does not fit the screen ends the run as the script's fault.
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_TRUE(has(r.output, "roteiro: linha 4: '2x' não é um número de linha")) << r.output;
    const size_t readOnly = r.output.find("> cell grd_ImportacaoXml 2 Situação x");
    ASSERT_NE(readOnly, std::string::npos) << r.output;
    EXPECT_TRUE(has(r.output.substr(readOnly), "2.*   | [ ]   | AUTORIZADA |")) << r.output;
}

}  // namespace
