// scripts/test on a two-test fixture project: its exit status is what CI trusts.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string output;
};

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

Outcome run(const std::string& command) {
  Outcome r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) r.output.append(buf.data(), n);
  const int raw = pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128;
  return r;
}

struct Case {
  const char* name;
  const char* ci;  // null: CI unset
  bool asan;
  const char* filter;
  bool unusedVariable;  // a source with an unused variable is added to the fixture
  bool succeeds;
  const char* shown;  // a text the run's output holds
};

// Names the case in test listings instead of its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"EveryTestPasses", nullptr, false, "passes", false, true, "100% tests passed"},
    {"AFailingTestFailsTheRun", nullptr, false, "fails", false, false, "The following tests FAILED"},
    {"OneFailureAmongPassingTests", nullptr, false, "", false, false, "fails (Failed)"},
    // One command line for CI and a local build, so that either warms the compiler cache for the other.
    {"AWarningOutsideCiFailsTheBuildToo", nullptr, false, "passes", true, false, "-Werror=unused-variable"},
    {"AWarningUnderCiFailsTheBuild", "true", false, "passes", true, false, "-Werror=unused-variable"},
    {"CiSetToFalseChangesNothing", "false", false, "passes", true, false, "-Werror=unused-variable"},
    {"TheSanitizerBuildKeepsWarningsAsWarnings", "true", true, "passes", true, true, "-Wunused-variable"},
};

class ScriptsTest : public ::testing::TestWithParam<Case> {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/zv-runner-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    fs::copy(fs::path(ZV_SOURCE_DIR) / "tests/scripts/fixture", dir / "src", fs::copy_options::recursive);
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
  fs::path dir;
};

TEST_P(ScriptsTest, ExitStatus) {
  const Case& c = GetParam();
  if (c.unusedVariable) std::ofstream(dir / "src/added.cpp") << "void added() { int unused = 0; }\n";
  std::string command = "env -u CI";
  if (c.ci) command += std::string(" CI=") + c.ci;
  command += " ZV_TEST_SOURCE=" + quoted((dir / "src").string()) + " ZV_TEST_BUILD=" +
             quoted((dir / "build").string()) + " ZV_TEST_FILTER=" + quoted(c.filter) + " " +
             quoted(std::string(ZV_SOURCE_DIR) + "/scripts/test") + (c.asan ? " --asan" : "");
  const Outcome r = run(command);
  if (c.succeeds) {
    EXPECT_EQ(r.status, 0) << r.output;
  } else {
    EXPECT_NE(r.status, 0) << r.output;
  }
  EXPECT_NE(r.output.find(c.shown), std::string::npos) << r.output;
  // The runner never reports success for a run it did not finish.
  if (r.status == 0) {
    EXPECT_NE(r.output.find("stage timings:"), std::string::npos) << r.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Runner, ScriptsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
