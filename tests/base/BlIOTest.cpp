/*
 * Exercises the file layer, which hands out small numbers as handles into a table of BL_MAX_FILES
 * slots and reports failures through the BlError messages. The table has to be set up by InitBL
 * before files can be opened, and FreeBL closes what is left and shuts it down. Calls return -1 on
 * failure, except ExistFile, which answers 0 or 1 and stays silent. The tests compare return
 * values, the exact message texts and the bytes that end up on disk.
 */
#include "BaseTestUtil.h"

#include "Base/BlIO.h"
#include "Platform/Base/PlatBase.h"

#include <filesystem>
#include <string>

using basetest::BaseTest;
using basetest::Exists;
using basetest::Messages;
using basetest::ReadAll;
using basetest::WriteAll;

namespace {

class BlIOTest : public BaseTest {};

// Reads count bytes from the current position. The string starts out filled with zero bytes, so a
// short read, which ReadFile does not report as a failure, still shows up as a mismatch in the
// caller's comparison.
std::string ReadBack(int16_t h, uint32_t count) {
    std::string s(count, '\0');
    EXPECT_EQ(ReadFile(h, s.data(), count), 0);
    return s;
}

// Runs one file through the modes in turn; each step relies on the content the step before left
// behind.
TEST_F(BlIOTest, ModesCreateTruncateAppendAsDocumented) {
    int16_t h = OpenFile("f.bin", BL_OPEN_NEW);
    ASSERT_GE(h, 0);
    EXPECT_EQ(WriteFile(h, "hello world", 11), 0);
    // The position is counted from the start of the file: after eleven bytes were written, 6 leads
    // back to the "w" of "world".
    EXPECT_EQ(SeekFile(h, 6), 0);
    EXPECT_EQ(ReadBack(h, 5), "world");
    EXPECT_EQ(CloseFile(h), 0);

    h = OpenFile("f.bin", BL_OPEN_WRITE); // no truncation
    ASSERT_GE(h, 0);
    EXPECT_EQ(WriteFile(h, "HE", 2), 0);
    EXPECT_EQ(CloseFile(h), 0);
    EXPECT_EQ(ReadAll("f.bin"), "HEllo world");

    h = OpenFile("f.bin", BL_OPEN_APPEND);
    ASSERT_GE(h, 0);
    EXPECT_EQ(SeekFile(h, 0), 0);
    EXPECT_EQ(WriteFile(h, "!", 1), 0); // appends whatever the position
    EXPECT_EQ(CloseFile(h), 0);
    EXPECT_EQ(ReadAll("f.bin"), "HEllo world!");

    h = OpenFile("f.bin", BL_OPEN_READWRITE);
    ASSERT_GE(h, 0);
    // Reading and writing share one position, so after two bytes are written at the start the read
    // goes on at offset 2 and finds "llo".
    EXPECT_EQ(WriteFile(h, "he", 2), 0);
    EXPECT_EQ(ReadBack(h, 3), "llo");
    EXPECT_EQ(CloseFile(h), 0);

    // Opening an existing file as new empties it: the twelve bytes from the earlier steps are gone
    // and the length is 0.
    h = OpenFile("f.bin", BL_OPEN_NEW);
    ASSERT_GE(h, 0);
    EXPECT_EQ(CloseFile(h), 0);
    EXPECT_EQ(LengthFile("f.bin"), 0);
    EXPECT_TRUE(Messages().empty());

    EXPECT_EQ(OpenFile("missing.bin", BL_OPEN_READWRITE), -1); // mode 3 does not create
    EXPECT_EQ(OpenFile("missing.bin", BL_OPEN_READ), -1);
    EXPECT_FALSE(Exists("missing.bin"));
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[0], "ERROR: BASELIB IO OpenFile : Can not open file. ().");
}

// A new file gets the lowest free slot, so opening one file again and again yields the handles 0,
// 1, 2 and so on until the table is full. The next open fails and names the file in its message.
// Opening the same file many times is allowed, and each open takes a slot of its own.
TEST_F(BlIOTest, FiftyFirstOpenFindsNoFreeHandle) {
    WriteAll("same.txt", "x");
    for (int i = 0; i < BL_MAX_FILES; ++i)
        ASSERT_EQ(OpenFile("same.txt", BL_OPEN_READ), i);
    EXPECT_EQ(BlOpenFileCount(), BL_MAX_FILES);
    EXPECT_EQ(OpenFile("same.txt", BL_OPEN_READ), -1);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "ERROR: BASELIB IO OpenFile : No file system handle free. (same.txt).");
    // A freed slot is found again, and FreeBL closes whatever is open.
    EXPECT_EQ(CloseFile(17), 0);
    EXPECT_EQ(OpenFile("same.txt", BL_OPEN_READ), 17);
    EXPECT_EQ(FreeBL(), 0);
    EXPECT_EQ(BlOpenFileCount(), 0);
    EXPECT_EQ(BlFileDescriptor(0), -1);
    // The table must be set up again before the next open; numbering then starts at 0.
    EXPECT_EQ(InitBL(), 0);
    EXPECT_EQ(OpenFile("same.txt", BL_OPEN_READ), 0);
}

TEST_F(BlIOTest, ClosingTwiceReportsFileNotOpen) {
    const int16_t h = OpenFile("c.txt", BL_OPEN_NEW);
    ASSERT_EQ(h, 0);
    EXPECT_EQ(CloseFile(h), 0);
    // The handle is within range but its slot is empty, which gives "File not open" with status 0
    // instead of "No valid handle".
    EXPECT_EQ(CloseFile(h), -1);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "ERROR: BASELIB IO CloseFile : File not open. (handle: 0 status: 0).");
}

TEST_F(BlIOTest, ShortReadStillSucceeds) {
    WriteAll("short.txt", "abc");
    const int16_t h = OpenFile("short.txt", BL_OPEN_READ);
    char buf[10] = "#########";
    // Ten bytes are asked for and three exist. The call returns 0 and leaves the rest of the
    // buffer alone, so buf[3] is still '#'. The return value cannot tell a caller how much
    // arrived; LengthFile gives the size.
    EXPECT_EQ(ReadFile(h, buf, sizeof buf), 0);
    EXPECT_EQ(std::string(buf, 4), "abc#");
    EXPECT_EQ(ReadFile(h, buf, sizeof buf), 0); // at the end: nothing, still 0
    EXPECT_EQ(CloseFile(h), 0);
    EXPECT_EQ(LengthFile("short.txt"), 3);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(BlIOTest, UnknownModeOpensNothing) {
    // An unlisted mode is refused without creating the file or keeping a slot, and the message
    // carries the file name.
    for (int16_t mode : {0, 5, 6, 7, 9, -1}) {
        Messages().clear();
        EXPECT_EQ(OpenFile("mode.txt", mode), -1) << mode;
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages()[0], "ERROR: BASELIB IO OpenFile : No valid file access mode. (mode.txt).");
    }
    EXPECT_FALSE(Exists("mode.txt"));
    EXPECT_EQ(BlOpenFileCount(), 0);
}

TEST_F(BlIOTest, InitialisationStateIsChecked) {
    const int16_t h = OpenFile("keep.txt", BL_OPEN_NEW);
    ASSERT_EQ(h, 0);
    // A second InitBL fails and must leave the table alone, otherwise the handle opened above
    // would be lost; the write that follows proves it still works.
    EXPECT_EQ(InitBL(), -1);
    EXPECT_EQ(WriteFile(h, "ok", 2), 0); // the table was left as it was
    EXPECT_EQ(FreeBL(), 0);
    EXPECT_EQ(FreeBL(), -1);
    EXPECT_EQ(OpenFile("keep.txt", BL_OPEN_READ), -1);
    // Handle 0 is in range and its slot is free, yet the message speaks of the system: the set-up
    // check comes before the look at the slot.
    EXPECT_EQ(CloseFile(0), -1);
    const std::vector<std::string> expected = {
        "ERROR: BASELIB IO InitBL : System already initilized.",
        "ERROR: BASELIB IO FreeBL : System not initilized.",
        "ERROR: BASELIB IO OpenFile : System not initilized.",
        "ERROR: BASELIB IO CloseFile : System not initilized.",
    };
    EXPECT_EQ(Messages(), expected);
    EXPECT_EQ(ReadAll("keep.txt"), "ok");
}

TEST_F(BlIOTest, OperationsOnHandlesThatAreNotOpen) {
    char buf[4];
    // Valid handles run from 0 to BL_MAX_FILES - 1, so these are one below, one above and far
    // outside. The value -1 matters most, since it is what a failed OpenFile returns and a caller
    // may pass on.
    for (int16_t bad : {int16_t(-1), int16_t(BL_MAX_FILES), int16_t(1000)}) {
        Messages().clear();
        EXPECT_EQ(CloseFile(bad), -1);
        EXPECT_EQ(ReadFile(bad, buf, 4), -1);
        EXPECT_EQ(WriteFile(bad, buf, 4), -1);
        EXPECT_EQ(SeekFile(bad, 0), -1);
        const std::string data = "(handle: " + std::to_string(bad) + ").";
        const std::vector<std::string> expected = {
            "ERROR: BASELIB IO CloseFile : No valid handle. " + data,
            "ERROR: BASELIB IO ReadFile : No valid handle. " + data,
            "ERROR: BASELIB IO WriteFile : No valid handle. " + data,
            "ERROR: BASELIB IO SeekFile : No valid handle. " + data,
        };
        EXPECT_EQ(Messages(), expected);
    }
    Messages().clear();
    // Handle 3 is in range but nothing is open there, so the messages differ from the ones above:
    // each names the operation refused, and the one from WriteFile comes without data.
    EXPECT_EQ(ReadFile(3, buf, 4), -1);
    EXPECT_EQ(WriteFile(3, buf, 4), -1);
    EXPECT_EQ(SeekFile(3, 0), -1);
    const std::vector<std::string> expected = {
        "ERROR: BASELIB IO ReadFile : File not open for read. (handle: 3 status: 0).",
        "ERROR: BASELIB IO WriteFile : File not open for write.",
        "ERROR: BASELIB IO SeekFile : File not open for seek. (handle: 3 status: 0).",
    };
    EXPECT_EQ(Messages(), expected);
}

// Fail points make a named platform call fail on demand, so each error path can be reached with an
// ordinary file. The error number in the data is 5 for a forced failure and 9 for the write on a
// read-only descriptor, where the system itself refuses.
TEST_F(BlIOTest, PlatformFailuresAreReported) {
    WriteAll("p.txt", "data");
    int16_t h = OpenFile("p.txt", BL_OPEN_READ);
    ASSERT_EQ(h, 0);
    char buf[4];
    EXPECT_EQ(WriteFile(h, "x", 1), -1); // the mode decides: read-only descriptor
    plat::SetFailPoint("file.read");
    EXPECT_EQ(ReadFile(h, buf, 4), -1);
    plat::SetFailPoint("file.seek");
    EXPECT_EQ(SeekFile(h, 1), -1);
    plat::SetFailPoint("file.close");
    // A failed close is reported but still gives up the slot. A caller must not try again: the
    // next close finds the slot empty, and the next open gets handle 0 once more.
    EXPECT_EQ(CloseFile(h), -1);
    plat::ClearFailPoints();
    EXPECT_EQ(CloseFile(h), -1); // the descriptor is gone: the slot was freed
    h = OpenFile("p.txt", BL_OPEN_APPEND);
    plat::SetFailPoint("file.write");
    EXPECT_EQ(WriteFile(h, "x", 1), -1);
    plat::SetFailPoint("file.open");
    EXPECT_EQ(OpenFile("p.txt", BL_OPEN_READ), -1);
    // The file is there, but ExistFile answers 0 while opening fails, and it adds no message to
    // the list below.
    EXPECT_EQ(ExistFile("p.txt"), 0);
    plat::ClearFailPoints();
    const std::vector<std::string> expected = {
        "ERROR: BASELIB IO WriteFile : Can not write file. (handle: 0 errnum: 9).",
        "ERROR: BASELIB IO ReadFile : Can not read file. (handle: 0 errnum: 5).",
        "ERROR: BASELIB IO SeekFile : Can not seek file.",
        "ERROR: BASELIB IO CloseFile : Can not close file. (errnum: 5).",
        "ERROR: BASELIB IO CloseFile : File not open. (handle: 0 status: 0).",
        "ERROR: BASELIB IO WriteFile : Can not write file. (handle: 0 errnum: 5).",
        "ERROR: BASELIB IO OpenFile : Can not open file. ().",
    };
    EXPECT_EQ(Messages(), expected);
    // Neither of the two refused writes changed the file.
    EXPECT_EQ(ReadAll("p.txt"), "data");
}

TEST_F(BlIOTest, LengthAndExistence) {
    WriteAll("len.bin", std::string(1234, 'z'));
    std::filesystem::create_directories("Sub/Dir");
    WriteAll("Sub/Dir/Mixed.Txt", "12345");
    EXPECT_EQ(LengthFile("len.bin"), 1234);
    // Backslashes are taken as separators and upper and lower case are not told apart, so this
    // finds Sub/Dir/Mixed.Txt even where the file system is case-sensitive.
    EXPECT_EQ(LengthFile("sub\\dir\\MIXED.TXT"), 5); // written the Windows way
    EXPECT_EQ(ExistFile("len.bin"), 1);
    EXPECT_EQ(ExistFile("SUB\\DIR\\mixed.txt"), 1);
    EXPECT_EQ(ExistFile("Sub"), 0); // a directory is not a file
    EXPECT_EQ(ExistFile("nothing"), 0);
    EXPECT_EQ(ExistFile(nullptr), 0);
    EXPECT_TRUE(Messages().empty()); // ExistFile never reports
    // Unlike ExistFile, LengthFile reports a missing file and returns -1, which keeps it apart
    // from an empty file with length 0.
    EXPECT_EQ(LengthFile("nothing"), -1);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0],
              "ERROR: BASELIB IO LengthFile : Can not open file. (file: nothing doshandle: -1).");
    EXPECT_EQ(BlOpenFileCount(), 0); // LengthFile does not use the table
}

} // namespace
