#pragma once
// Helpers of the print tests: a scratch folder per test and the Debian tools that read our output.
#include <filesystem>
#include <string>

namespace printtest {

std::filesystem::path ScratchDir(const std::string& name);
// Runs a command and returns its standard output; fails the test on a non-zero exit.
std::string Run(const std::string& command);
std::string Quote(const std::filesystem::path& p);
int PdfPages(const std::filesystem::path& pdf);
std::string PdfText(const std::filesystem::path& pdf);

}  // namespace printtest
