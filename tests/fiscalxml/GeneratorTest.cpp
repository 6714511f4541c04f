// The generator: byte-identical output for the same table, and a failed build on a wrong count.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// A scratch directory that lives as long as the object. The destructor removes the whole tree, so
// generated code and logs must be read before it goes out of scope.
struct TempDir {
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "xmlbind-XXXXXX").string();
    // mkdtemp overwrites the XXXXXX in place, so it needs the writable buffer of a std::string and
    // not a literal.
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() { fs::remove_all(path); }
  fs::path path;
};

// A file that cannot be opened comes back as an empty string, not as an error.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Runs the generator on one descriptor and returns the raw status of std::system, zero on success.
// Only the error stream goes to the log.
int run(const fs::path& descriptor, const fs::path& out, const fs::path& log) {
  std::string cmd = std::string(ZV_PYTHON) + " " + ZV_SOURCE_DIR + "/scripts/gen/xmlbind.py " +
                    descriptor.string() + " " + out.string() + " 2>" + log.string();
  return std::system(cmd.c_str());
}

TEST(FiscalXmlGenerator, SameTableGivesTheSameCode) {
  TempDir a, b;
  fs::path layout = fs::path(ZV_SOURCE_DIR) / "fiscalxml/layouts/cte200.tsv";
  ASSERT_EQ(run(layout, a.path, a.path / "log"), 0);
  ASSERT_EQ(run(layout, b.path, b.path / "log"), 0);
  for (const char* f : {"fiscalxml/cte200.h", "fiscalxml/cte200.cpp"}) {
    std::string x = slurp(a.path / f);
    // Two missing outputs would compare equal, so the text must first be shown to hold something.
    EXPECT_FALSE(x.empty());
    EXPECT_EQ(x, slurp(b.path / f)) << f;
  }
}

// All descriptors go to a single --check run, which must print one line for each in argument
// order; line i of the log is then judged by case i.
TEST(FiscalXmlGenerator, StatedCountsAndNamesAreEnforced) {
  struct Case {
    const char* lines;
    // Text the log line must contain, or null when the descriptor is valid and the line must end
    // in ": ok".
    const char* message;
  };
  // In the first case x, y and z are each read and written, giving 3+3 against the stated 2+2. In
  // the case with "%operations 2 1", x gives 1+1 and the child b a read alone, which makes 2+1;
  // the 1+0 of TXMLB is left out because it is a list element.
  const Case cases[] = {
      {"TXMLA\ta\tg\t2+2\tx y z\n", "TXMLA has 3+3 accessors, the layout states 2+2"},
      {"%classes 5\nTXMLA\ta\tg\t-\tx\n", "1 classes (1 element, 0 list), the layout states 5"},
      {"%group g 2\nTXMLA\ta\tg\t-\tx\n", "group g has 1 classes, the layout states 2"},
      {"TXMLA\ta\tg\t-\tb:TXMLB\n", "names unknown class TXMLB"},
      {"TXMLA\ta\tg\t-\tcount\n", "collides with a base class operation"},
      {"TXMLA\ta\tg\t-\tb*TXMLB/TXMLBList c*TXMLA/TXMLBList\nTXMLB\tb\tg\t-\tx\n", "used with other items"},
      {"%operations 3 1\nTXMLA\ta\tg\t1+1\tx\n", "the element classes have 1+1 accessors, the layout states 3+1"},
      {"%operations 1 1\nTXMLA\ta\tg\t-\tx\n", "needs the accessors of every class, TXMLA has none"},
      // A list element's own operations stay out of the element classes' sum.
      {"%operations 2 1\nTXMLA\ta\tg\t2+1\tx b:TXMLB\nTXMLB\tb\tg\t1+0\ty*text\n", nullptr},
      {"TXMLA\ta\tg\t1+1\tx\n", nullptr},
  };
  TempDir d;
  std::string files;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    fs::path tsv = d.path / ("t" + std::to_string(i) + ".tsv");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the generator reads it. The three header lines are common to every case.
    std::ofstream(tsv) << "%unit t\n%namespace urn:t\n%root BindT a TXMLA {00000000-0000-0000-0000-000000000000}\n"
                       << cases[i].lines;
    files += " " + tsv.string();
  }
  std::string cmd = std::string(ZV_PYTHON) + " " + ZV_SOURCE_DIR + "/scripts/gen/xmlbind.py --check" + files + " >" +
                    (d.path / "log").string();
  // One bad descriptor is enough to fail the run, even though the valid ones among them report ok.
  EXPECT_NE(std::system(cmd.c_str()), 0);
  std::istringstream log(slurp(d.path / "log"));
  std::string line;
  for (const auto& c : cases) {
    // Stops the test when the log is too short, since the lines after a gap could no longer be
    // matched to their cases.
    ASSERT_TRUE(std::getline(log, line));
    if (c.message)
      EXPECT_NE(line.find(c.message), std::string::npos) << line;
    else
      EXPECT_EQ(line.substr(line.size() - 4), ": ok");
  }
}

// A child member's table row names the class that a child of its name binds to, the first
// registration of that name, which need not be the member's own.
TEST(FiscalXmlGenerator, AChildMemberNamesTheClassItsNameBindsTo) {
  TempDir d;
  fs::path tsv = d.path / "t.tsv";
  // The name b is tied to TXMLC first and to TXMLB second, so its row must carry TXMLB as the
  // member's own type and TXMLC in the last column. The name c has a single class, which fills
  // both places.
  std::ofstream(tsv) << "%unit t\n%namespace urn:t\n%root BindT a TXMLA {00000000-0000-0000-0000-000000000000}\n"
                     << "TXMLA\ta\tg\t-\t+b:TXMLC b:TXMLB c:TXMLC\nTXMLB\tb\tg\t-\tx\nTXMLC\tc\tg\t-\ty\n";
  ASSERT_EQ(run(tsv, d.path, d.path / "log"), 0);
  const std::string code = slurp(d.path / "fiscalxml/t.cpp");
  EXPECT_NE(code.find("{xb::MemberKind::Node, \"b\", &TXMLB::info, false, -1, &TXMLC::info}"), std::string::npos) << code;
  EXPECT_NE(code.find("{xb::MemberKind::Node, \"c\", &TXMLC::info, false, -1, &TXMLC::info}"), std::string::npos) << code;
}

}  // namespace
