// File control: search paths from the settings file, lookups by id, drive letters.
#include "FormatsTestUtil.h"

#include "Platform/Base/PlatBase.h"
#include "Res/FileCtrl.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
// Follows a file name from the settings file to a usable path. LoadConfig or AddSearchPath fills
// the search paths, FindFile tries the current directory before them, and FileNameById does the
// lookup through a table of PRGFILE entries that remember where a file was found. FindOnDrives
// looks for a marker file on drive letters mapped to directories and adds the root it finds as a
// search path. Real directories in the scratch area stand behind all of this.
class FileCtrlTest : public fmttest::FormatsTest {
protected:
    void TearDown() override {
        // Drive mappings are static and outlive any one FILECTRL, so a mapping left behind would
        // reach the next test.
        for (char d = 'A'; d <= 'Z'; ++d)
            FILECTRL::SetDriveDirectory(d, nullptr);
        fmttest::FormatsTest::TearDown();
    }
    // Makes a table entry that has not been looked up: no flags and path_index -1. Zeroing first
    // and copying at most size - 1 characters keeps the name terminated.
    static PRGFILE Entry(const char* name) {
        PRGFILE e;
        std::memset(&e, 0, sizeof(e));
        std::strncpy(e.name, name, sizeof(e.name) - 1);
        e.path_index = -1;
        return e;
    }
};

TEST_F(FileCtrlTest, InstallPathFindsAndRemembers) {
    fs::create_directories("inst/data/text");
    fmttest::WriteBytes("inst/data/text/error.txt", "e");
    const std::string inst = Dir() + "/inst";
    // The section header has blanks around it and capitals in it, and must still be found as
    // file_ctrl.
    fmttest::WriteBytes("corvellan.ini",
                        " [ File_Ctrl ]\r\nINSTALL_PATH = " + inst + "\r\nmedia_path = invalid\r\n");
    FILECTRL fc;
    ASSERT_EQ(fc.ok, 1);
    EXPECT_EQ(fc.LoadConfig("corvellan.ini"), -1); // media_path "invalid" adds nothing
    // The -1 from LoadConfig does not undo what went well: the install path is in slot 0.
    EXPECT_STREQ(fc.SearchPath(0), inst.c_str());
    EXPECT_EQ(fc.SearchPath(1), nullptr);
    PRGFILE table[2] = {Entry("data\\text\\generic.txt"), Entry("data\\text\\error.txt")};
    fc.SetFileTable(table, 2);
    EXPECT_TRUE(fc.HasFileTable());
    const char* p = fc.FileNameById(1);
    ASSERT_NE(p, nullptr);
    // The prefix and the table name are joined as they stand, which gives forward slashes followed
    // by backslashes.
    EXPECT_EQ(std::string(p), inst + "\\data\\text\\error.txt");
    EXPECT_EQ(table[1].flags & PRGFILE_FOUND, PRGFILE_FOUND);
    EXPECT_EQ(table[1].path_index, 0);
    // The second lookup uses the remembered slot without searching.
    fs::remove("inst/data/text/error.txt");
    EXPECT_EQ(std::string(fc.FileNameById(1)), inst + "\\data\\text\\error.txt");
    EXPECT_EQ(fc.FileNameById(0), nullptr); // nowhere
    EXPECT_EQ(fc.FileNameById(2), nullptr);
    EXPECT_EQ(fc.FileNameById(-1), nullptr);
    fc.ClearFileTable();
    EXPECT_FALSE(fc.HasFileTable());
    EXPECT_EQ(fc.FileNameById(1), nullptr);
}

TEST_F(FileCtrlTest, CurrentDirectoryWinsOverSearchPaths) {
    fs::create_directories("inst/data");
    fs::create_directories("data");
    fmttest::WriteBytes("inst/data/a.bcf", "1");
    fmttest::WriteBytes("data/a.bcf", "2");
    FILECTRL fc;
    ASSERT_EQ(fc.AddSearchPath((Dir() + "/inst/").c_str()), 0);
    PRGFILE e = Entry("data\\a.bcf");
    EXPECT_STREQ(fc.FindFile(e.name, &e), "data\\a.bcf");
    // -1 marks a file found in the current directory, without a prefix. After that copy is
    // removed, the same entry moves on to search path 0.
    EXPECT_EQ(e.path_index, -1);
    fs::remove("data/a.bcf");
    // A prefix ending in a separator gets none added.
    EXPECT_EQ(std::string(fc.FindFile(e.name, &e)), Dir() + "/inst/data\\a.bcf");
    EXPECT_EQ(e.path_index, 0);
}

TEST_F(FileCtrlTest, SearchPathLimits) {
    FILECTRL fc;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(fc.AddSearchPath(("p" + std::to_string(i)).c_str()), 0);
    EXPECT_EQ(fc.AddSearchPath("ninth"), -1);
    // Frees the slots, so that the next refusal is due to the length of 256 and not to a full
    // list.
    fc.ClearSearchPaths();
    EXPECT_EQ(fc.AddSearchPath(std::string(256, 'x').c_str()), -1);
    EXPECT_EQ(fc.AddSearchPath(std::string(255, 'x').c_str()), 0);
}

TEST_F(FileCtrlTest, MediaSearchSettingAndMissingConfig) {
    FILECTRL fc;
    EXPECT_EQ(fc.LoadConfig("missing.ini"), -1);
    EXPECT_FALSE(fc.IsMediaSearchOn());
    fmttest::WriteBytes("on.ini", "[file_ctrl]\r\nmedia_search = ON\r\n");
    EXPECT_EQ(fc.LoadConfig("on.ini"), 0);
    EXPECT_TRUE(fc.IsMediaSearchOn());
    fmttest::WriteBytes("lower.ini", "[file_ctrl]\r\nmedia_search = on\r\n");
    EXPECT_EQ(fc.LoadConfig("lower.ini"), 0);
    // The value is compared with regard to case, so "on" does not count as ON. It also switches
    // off what the previous file had switched on.
    EXPECT_FALSE(fc.IsMediaSearchOn());
    fmttest::WriteBytes("inv.ini", "[file_ctrl]\r\ninstall_path = invalid\r\n");
    EXPECT_EQ(fc.LoadConfig("inv.ini"), -1);
    EXPECT_EQ(fc.SearchPath(0), nullptr);
}

TEST_F(FileCtrlTest, DrivesMapToConfiguredDirectories) {
    fs::create_directories("cd/DATA");
    fs::create_directories("floppy");
    fs::create_directories("work");
    fmttest::WriteBytes("cd/corvellan.ini", "x");
    fmttest::WriteBytes("floppy/corvellan.ini", "x");
    fmttest::WriteBytes("cd/DATA/tiles.bcf", "t");
    fmttest::WriteBytes("work/settings.ini", "[file_ctrl]\r\nmedia_search = ON\r\ndrive_a = " + Dir() +
                                                 "/floppy\r\ndrive_e = " + Dir() + "/cd\r\n");
    // The marker corvellan.ini is not in this directory, so finding it takes the drive search.
    fs::current_path("work");
    FILECTRL fc;
    EXPECT_EQ(fc.FindOnDrives("corvellan.ini"), nullptr); // media search is off
    ASSERT_EQ(fc.LoadConfig("settings.ini"), 0);
    ASSERT_TRUE(fc.IsMediaSearchOn());
    // Drive A: holds the marker too. Skipping floppies makes E: the expected answer.
    fc.SkipFloppiesOn();
    const char* root = fc.FindOnDrives("corvellan.ini");
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root, "E:\\");
    // A successful drive search leaves its root behind as a search path, which the FindFile below
    // relies on.
    EXPECT_STREQ(fc.SearchPath(0), "E:\\");
    PRGFILE e = Entry("data\\tiles.bcf");
    EXPECT_STREQ(fc.FindFile(e.name, &e), "E:\\data\\tiles.bcf"); // the drive form is kept
    EXPECT_EQ(e.path_index, 0);
    // Only A: holds it once E: is gone; floppies are skipped while skip-floppies is on.
    FILECTRL::SetDriveDirectory('E', nullptr);
    // A fresh object that loads no settings still sees drive A:, because the mapping belongs to
    // the class. The media search switch belongs to the object and has to be turned on again.
    FILECTRL other;
    other.MediaSearchOn();
    other.SkipFloppiesOn();
    EXPECT_EQ(other.FindOnDrives("corvellan.ini"), nullptr);
    other.SkipFloppiesOff();
    EXPECT_STREQ(other.FindOnDrives("corvellan.ini"), "A:\\");
    // A name in the current directory gives the current directory.
    EXPECT_EQ(std::string(other.FindOnDrives("settings.ini")), plat::CurrentDir());
    fs::current_path(Dir());
}

} // namespace
