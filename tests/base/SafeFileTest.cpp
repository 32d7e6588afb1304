// Replacing a file through WriteFileSafely: the new content arrives whole, and any failing step
// leaves the old file as it was and no temporary file behind.
#include "Base/SafeFile.h"
#include "Platform/Base/PlatBase.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

// Runs WriteFileSafely and ReplaceDamagedFile on real files in a temporary directory that is made
// anew for each test and seeded with one file of known content. Failures come either from named
// fail points in the platform layer, which stay set until they are cleared, or from real file
// system conditions such as a missing directory. After each call the tests read the file back
// through plain streams, and where it matters they also look for a leftover beside it with ".tmp"
// appended.
class SafeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp needs the six X at the end and overwrites them in place, so the pattern is a
        // writable string that holds the real directory name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "corv_safe_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/game.sav";
        // The stream is a temporary that closes at the end of this statement, so the content is on
        // file before the test body runs.
        std::ofstream(path_, std::ios::binary) << "old content";
    }
    void TearDown() override {
        // Also covers a test that a fatal assertion ended before its own clearing call; the fail
        // point would otherwise hit the next test.
        plat::ClearFailPoints();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // A file that cannot be opened also reads as an empty string.
    std::string Content() const {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string dir_, path_;
};

TEST_F(SafeFileTest, ReplacesTheContentWhole) {
    const std::string text = "a new and longer content";
    ASSERT_TRUE(WriteFileSafely("Test", path_.c_str(), text.data(), static_cast<uint32_t>(text.size())));
    EXPECT_EQ(Content(), text);
    EXPECT_FALSE(std::filesystem::exists(path_ + ".tmp"));
    // Null data is accepted when the size is 0 and gives an empty file.
    ASSERT_TRUE(WriteFileSafely("Test", path_.c_str(), nullptr, 0));
    EXPECT_EQ(Content(), "");
}

TEST_F(SafeFileTest, AFailingStepKeepsTheOldFile) {
    // All four rounds use the same file, so each one also relies on the round before having left
    // the old content in place.
    for (const char* point : {"file.open", "file.write", "file.sync", "file.close"}) {
        SCOPED_TRACE(point);
        LogCapture log;
        plat::ClearFailPoints();
        plat::SetFailPoint(point);
        const std::string text = "never seen";
        EXPECT_FALSE(WriteFileSafely("Test", path_.c_str(), text.data(), static_cast<uint32_t>(text.size())));
        plat::ClearFailPoints();
        EXPECT_EQ(Content(), "old content");
        EXPECT_FALSE(std::filesystem::exists(path_ + ".tmp"));
        EXPECT_TRUE(log.Contains("Test: cannot"));
    }
}

TEST_F(SafeFileTest, RefusesAMissingPathOrDirectory) {
    EXPECT_FALSE(WriteFileSafely("Test", nullptr, "x", 1));
    EXPECT_FALSE(WriteFileSafely("Test", "", "x", 1));
    LogCapture log;
    EXPECT_FALSE(WriteFileSafely("Test", (dir_ + "/no/such/dir/f").c_str(), "x", 1));
    EXPECT_TRUE(log.Contains("cannot create"));
}

TEST_F(SafeFileTest, AFailureTellsTheSystemsReason) {
    namespace fs = std::filesystem;
    // a full disk: the temporary file is the full device
    const bool full = fs::exists("/dev/full");
    // Writing to /dev/full gives ENOSPC. The failed call must also remove this link, or the
    // successful write to the same path further down would run into the full device again.
    if (full) fs::create_symlink("/dev/full", path_ + ".tmp");
    fs::create_directory(dir_ + "/plain");
    std::ofstream(dir_ + "/file") << "x";
    const struct {
        const char* what;
        std::string path;
        const char* failPoint;
        int error;
    } cases[] = {
        {"a directory that is not there", dir_ + "/no/such/dir/f", nullptr, ENOENT},
        {"a directory that is a file", dir_ + "/file/f", nullptr, ENOTDIR},
        {"a write that fails", dir_ + "/plain/f", "file.write", EIO},
        {"a full disk", path_, nullptr, ENOSPC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Systems without /dev/full skip just this case, recognised by its error code.
        if (c.error == ENOSPC && !full) continue;
        plat::ClearFailPoints();
        if (c.failPoint) plat::SetFailPoint(c.failPoint);
        LogCapture log;
        // -1 is neither success nor an expected code, so a call that never sets the error is
        // noticed.
        int error = -1;
        EXPECT_FALSE(WriteFileSafely("Test", c.path.c_str(), "data", 4, &error));
        EXPECT_EQ(error, c.error);
        plat::ClearFailPoints();
    }
    EXPECT_EQ(Content(), "old content");
    int error = -1;
    // Success must store 0 and not leave the value untouched.
    EXPECT_TRUE(WriteFileSafely("Test", path_.c_str(), "new", 3, &error));
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(WriteFileSafely("Test", nullptr, "x", 1, &error));
    EXPECT_EQ(error, EINVAL);
}

// New files follow the umask; a replaced file keeps the mode it had, also when a damaged one is
// put aside (the player may have made a file private or shared it on purpose).
TEST_F(SafeFileTest, ModesFollowTheUmaskAndAReplacedFileKeepsItsMode) {
    namespace fs = std::filesystem;
    // New files start from 0666, and 0666 without the bits of 027 is 0640. The old mask is kept
    // because it belongs to the whole process.
    const mode_t mask = umask(027);
    const std::string fresh = dir_ + "/fresh.cfg";
    ASSERT_TRUE(WriteFileSafely("Test", fresh.c_str(), "x", 1));
    EXPECT_EQ(plat::FileMode(fresh.c_str()), 0640);
    umask(022);
    // With mask 022 a new file would get 0644, which is none of these modes, so a match can only
    // come from the replaced file. 0444 shows that a read-only file can be replaced too.
    for (const int mode : {0600, 0664, 0444}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(plat::SetFileMode(path_.c_str(), mode));
        ASSERT_TRUE(WriteFileSafely("Test", path_.c_str(), "new", 3));
        EXPECT_EQ(plat::FileMode(path_.c_str()), mode);
        std::string kept;
        ASSERT_TRUE(ReplaceDamagedFile("Test", path_.c_str(), "newer", 5, &kept));
        EXPECT_EQ(plat::FileMode(path_.c_str()), mode);
        EXPECT_EQ(Content(), "newer");
        // kept receives the path of the damaged file that was put aside; it is removed before the
        // next mode is tried.
        fs::remove(kept);
    }
    umask(mask);
}

} // namespace
