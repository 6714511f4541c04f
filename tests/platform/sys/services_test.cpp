/*
 * Covers small process-wide services: clipboard, shell, temporary folder, computer name and
 * environment. The clipboard and shell are replaced by recording objects local to the test, so
 * each test ends by passing nullptr, before the installed pointer would dangle.
 */
#include <gtest/gtest.h>

#include "platform/sys/Clipboard.h"
#include "platform/sys/HostNames.h"
#include "platform/sys/Shell.h"
#include "platform/sys/TempFolder.h"

namespace {

TEST(SysServices, ClipboardReturnsTheLastTextSet) {
    sys::MemoryClipboard mine;
    sys::setClipboard(&mine);
    sys::clipboard().setText("primeiro");
    sys::clipboard().setText("****** Mensagem Exibida ******\r\nsegundo");
    EXPECT_EQ(sys::clipboard().text(), "****** Mensagem Exibida ******\r\nsegundo");
    // Both writes are counted although the text is just the last one.
    EXPECT_EQ(mine.writes(), 2);
    sys::setClipboard(nullptr);
}

TEST(SysServices, ShellRecordsVerbAndPathAndLaunchesNothing) {
    sys::RecordingShell rec;
    sys::setShell(&rec);
    EXPECT_TRUE(sys::shell().execute({"open", "/tmp/a.pdf", "", sys::ShowWindow::Normal}));
    rec.setAccept(false);
    EXPECT_FALSE(sys::shell().execute({"print", "/tmp/b.pdf", "", sys::ShowWindow::Hidden}));
    // The refused request is recorded as well, so there are two.
    ASSERT_EQ(rec.requests().size(), 2u);
    EXPECT_EQ(rec.requests()[1].verb, "print");
    EXPECT_EQ(rec.requests()[1].file, "/tmp/b.pdf");
    EXPECT_EQ(rec.requests()[1].show, sys::ShowWindow::Hidden);
    sys::setShell(nullptr);
}

TEST(SysServices, TempFolderEndsWithSeparator) {
    sys::setTempFolder("/var/tmp/zv");
    // The folder was set without a final slash and comes back with one, so callers can append a
    // file name directly.
    EXPECT_EQ(sys::tempFolder(), "/var/tmp/zv/");
    sys::setTempFolder("");
    EXPECT_EQ(sys::tempFolder().back(), '/');
}

TEST(SysServices, ComputerNameIsCutToFifteenCharacters) {
    sys::setComputerName("ESTACAO-DO-FRIGORIFICO-01");
    // 25 characters are cut to 15, the length limit of a NetBIOS computer name.
    EXPECT_EQ(sys::computerName(), "ESTACAO-DO-FRIG");
    sys::setComputerName(std::nullopt);
    EXPECT_FALSE(sys::computerName().empty());
    // The name used without an override is held to the same limit.
    EXPECT_LE(sys::computerName().size(), 15u);
    sys::setEnvironment("ClientName", "TS-0042");
    EXPECT_EQ(sys::environment("ClientName"), "TS-0042");
    sys::setEnvironment("ClientName", std::nullopt);
}

}  // namespace
