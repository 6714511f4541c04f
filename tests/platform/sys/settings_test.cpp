/*
 * Checks where a secret setting is taken from and that its value stays out of the log and of error
 * messages. The fixture collects log lines through a sink of its own, and the tests write a
 * settings file with a chosen mode, read from it, then search the lines for the value.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/sys/HostNames.h"
#include "platform/sys/Log.h"
#include "platform/sys/Settings.h"

namespace {

namespace fs = std::filesystem;
// The tests search for this text: finding it in a log line or an error message is a failure.
const std::string kValue = "K7Q2W9R4T6Y8U1I3O5P0A2S4D6F8G";

struct SysSettings : ::testing::Test {
    fs::path file = fs::temp_directory_path() /
                    ("zv-settings-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::vector<std::string> lines;
    sys::LogSink previous;
    SysSettings() {
        previous = sys::setLogSink([this](const std::string& l) { lines.push_back(l); });
    }
    ~SysSettings() override {
        // The sink captures this fixture, so the previous one has to be back before lines is
        // destroyed.
        sys::setLogSink(previous);
        sys::setEnvironment("ZARVENTO_ROLE_PASSWORD", std::nullopt);
        fs::remove(file);
    }
    void writeFile(mode_t mode) {
        // The unnamed stream closes at the end of the statement, so the mode is set on a finished
        // file. The two entries also show that spaces around the equals sign are optional.
        std::ofstream(file) << "# instalação\nendpoint = http://127.0.0.1:1/x\nrole_password=" << kValue << "\n";
        ::chmod(file.c_str(), mode);
    }
    void expectNoValueLogged() {
        for (auto& l : lines) EXPECT_EQ(l.find(kValue), std::string::npos) << l;
    }
};

TEST_F(SysSettings, SecretComesFromEnvironmentThenPrivateFileThenDefault) {
    // Created before the file exists, yet it finds the value written later, so the file is not
    // read once and for all on construction.
    sys::Settings s(file);
    EXPECT_EQ(s.secret("role_password", "PADRAO").reveal(), "PADRAO");
    writeFile(0600);
    EXPECT_EQ(s.secret("role_password", "PADRAO").reveal(), kValue);
    EXPECT_EQ(s.get("endpoint"), "http://127.0.0.1:1/x");
    // The added "E" tells this value from the one in the file, which is still there.
    sys::setEnvironment("ZARVENTO_ROLE_PASSWORD", kValue + "E");
    EXPECT_EQ(s.secret("role_password").reveal(), kValue + "E");
    EXPECT_EQ(sys::Settings::environmentName("role.password"), "ZARVENTO_ROLE_PASSWORD");
    // With no lines logged, the loop below would pass without checking anything.
    EXPECT_FALSE(lines.empty());
    for (auto& l : lines) EXPECT_EQ(l.find(kValue), std::string::npos) << l;
}

TEST_F(SysSettings, AFileOpenToOthersIsRefusedWithoutShowingItsContents) {
    // Readable by the group, readable by others, and readable and writable by both.
    for (mode_t mode : {0640, 0604, 0666}) {
        writeFile(mode);
        sys::Settings s(file);
        try {
            s.secret("role_password");
            ADD_FAILURE() << "mode " << mode << " accepted";
        } catch (const sys::SettingsError& e) {
            EXPECT_EQ(std::string(e.what()).find(kValue), std::string::npos);
            // The message names the file, so the user knows which one to correct.
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos);
        }
        // Plain settings are no secret and may still be read.
        EXPECT_EQ(s.get("endpoint"), "http://127.0.0.1:1/x");
    }
    expectNoValueLogged();
}

}  // namespace
