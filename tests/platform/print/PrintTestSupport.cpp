/*
 * Gives the print tests empty folders and runs command-line PDF tools on their output, returning
 * what those print. PdfPages and PdfText both go through Run, which turns a failing command into a
 * test failure.
 */
#include "PrintTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <regex>

namespace printtest {

std::filesystem::path ScratchDir(const std::string& name) {
    auto dir = std::filesystem::path(ZV_BINARY_DIR) / "tests-scratch" / "print" / name;
    // Files left by an earlier run could otherwise be taken for the output of this one.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::string Quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

std::string Run(const std::string& command) {
    std::string out;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return out;
    }
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
    int rc = pclose(pipe);
    EXPECT_EQ(rc, 0) << command << "\n" << out;
    return out;
}

int PdfPages(const std::filesystem::path& pdf) {
    std::string info = Run("pdfinfo " + Quote(pdf));
    std::smatch m;
    // -1 cannot equal a real page count, so a missing "Pages:" line shows up as a mismatch in the
    // caller.
    if (!std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) return -1;
    return std::stoi(m[1]);
}

std::string PdfText(const std::filesystem::path& pdf) { return Run("pdftotext -layout " + Quote(pdf) + " -"); }

}  // namespace printtest
