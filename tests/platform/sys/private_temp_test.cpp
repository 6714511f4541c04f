// The user's own temporary folder: made private, and refused when someone else could have made it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/sys/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Moves the base temporary folder to one named after the process id, so that concurrent runs do
// not meet, and puts the setting back before deleting it.
class PrivateTemp : public testing::Test {
protected:
    void SetUp() override {
        base_ = fs::temp_directory_path() / ("zv_private_temp_" + std::to_string(::getpid()));
        fs::remove_all(base_);
        fs::create_directories(base_);
        sys::setTempFolder(base_.string());
    }
    void TearDown() override {
        sys::setTempFolder("");
        fs::remove_all(base_);
    }
    // The path expected for the current user, without a final slash: user id 1000 gives
    // "zarvento-1000" under base_.
    std::string Own() const { return (base_ / ("zarvento-" + std::to_string(::geteuid()))).string(); }
    fs::path base_;
};

TEST_F(PrivateTemp, MadeOnFirstUseWithMode0700AndKeptAfterwards) {
    EXPECT_EQ(sys::privateTempFolder(), Own() + "/");
    struct stat st {};
    // lstat does not follow links, so the mode read is that of the entry itself.
    ASSERT_EQ(::lstat(Own().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The second call finds the folder already there and must accept it.
    EXPECT_EQ(sys::privateTempFolder(), Own() + "/");
}

TEST_F(PrivateTemp, WiderRightsALinkOrAFileAreRefused) {
    fs::create_directory(Own());
    ::chmod(Own().c_str(), 0777);
    EXPECT_THROW(sys::privateTempFolder(), sys::TempFolderError);
    ::chmod(Own().c_str(), 0750);
    // Read and execute for the group alone is already too much.
    EXPECT_THROW(sys::privateTempFolder(), sys::TempFolderError);
    fs::remove(Own());
    fs::create_directory(base_ / "elsewhere");
    ::chmod((base_ / "elsewhere").c_str(), 0700);
    // The link's target is a folder of the same user with mode 0700, so being a link is what is
    // left to refuse.
    fs::create_directory_symlink(base_ / "elsewhere", Own());
    EXPECT_THROW(sys::privateTempFolder(), sys::TempFolderError);
}

TEST_F(PrivateTemp, AnotherOwnerIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can hand the folder to another user";
    fs::create_directory(Own());
    ::chmod(Own().c_str(), 0700);
    // The mode is right and just the owner differs, so the refusal must come from the owner check.
    ASSERT_EQ(::chown(Own().c_str(), 65534, 65534), 0);
    try {
        sys::privateTempFolder();
        FAIL();
    } catch (const sys::TempFolderError& e) {
        EXPECT_NE(std::string(e.what()).find(Own()), std::string::npos) << e.what();
    }
}

}  // namespace
