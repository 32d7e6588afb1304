// FILE: whole files, parts, files with a 20-byte header, path joining.
#include "FormatsTestUtil.h"

#include "Base/BlMem.h"
#include "Res/FileLoad.h"

#include <cstring>
#include <string>

namespace {

using fmttest::Logged;
// Writes small files into the scratch directory and reads them back whole, in part, or split into
// a 20-byte header and its data. The loaders share one ownership rule: with a null buffer they
// allocate and the caller calls FreeMem, and with a buffer they fill it and return that same
// pointer. Failures come back as null, or -1 from FILE_Save, and the tests also check which of
// them are logged. Path joining is tested apart, as it needs no files.
class FileLoadTest : public fmttest::FormatsTest {};

TEST_F(FileLoadTest, LoadSaveAndParts) {
    ASSERT_EQ(FILE_Save("f.bin", "0123456789", 10), 10);
    int32_t size = 0;
    auto* all = static_cast<char*>(FILE_Load("F.BIN", nullptr, &size)); // names resolve case-insensitively
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(std::string(all, 10), "0123456789");
    EXPECT_EQ(size, 10);
    FreeMem(all);

    // The end is exclusive: 0 to 4 gives the four bytes "0123", and 7 to 10 below gives three.
    auto* part = static_cast<char*>(FILE_LoadPart("f.bin", nullptr, 0, 4));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(std::string(part, 4), "0123");
    FreeMem(part);
    char buf[3];
    ASSERT_EQ(FILE_LoadPart("f.bin", buf, 7, 10), buf);
    EXPECT_EQ(std::string(buf, 3), "789");

    // A given buffer must be large enough for the whole file.
    char small[4];
    EXPECT_EQ(FILE_Load("f.bin", small, nullptr, sizeof(small)), nullptr);
    char big[16];
    EXPECT_EQ(FILE_Load("f.bin", big, nullptr, sizeof(big)), big);

    // An empty file loads as a valid (empty) block.
    ASSERT_EQ(FILE_Save("empty", "", 0), 0);
    void* e = FILE_Load("empty", nullptr, &size);
    // An empty file must differ from a failed load, so the pointer is not null and still has to be
    // freed.
    EXPECT_NE(e, nullptr);
    EXPECT_EQ(size, 0);
    FreeMem(e);
}

TEST_F(FileLoadTest, PartFailuresAreLoggedAndReadNothing) {
    ASSERT_EQ(FILE_Save("f.bin", "0123456789", 10), 10);
    struct Case {
        int32_t start, end;
        const char* message;
    } cases[] = {
        {4, 4, "FILE_LoadPart: Wrong part size."},
        {-1, 3, "FILE_LoadPart: Wrong part size."},
        {8, 12, "beyond the end of the file"}, // never returns bytes the file does not hold
    };
    for (const Case& c : cases) {
        fmttest::LogLines().clear();
        char buf[8];
        // The filler shows whether a refused call wrote into the buffer: the first byte must still
        // be 'z' afterwards.
        std::memset(buf, 'z', sizeof(buf));
        // The file has 10 bytes. 4 to 4 is an empty range, -1 starts before the file, and 8 to 12
        // asks for two bytes more than there are.
        EXPECT_EQ(FILE_LoadPart("f.bin", buf, c.start, c.end), nullptr) << c.start << ".." << c.end;
        EXPECT_TRUE(Logged(c.message)) << c.message;
        EXPECT_EQ(buf[0], 'z');
    }
    fmttest::LogLines().clear();
    EXPECT_EQ(FILE_LoadPart("missing.bin", nullptr, 0, 1), nullptr);
    EXPECT_TRUE(Logged("FILE_LoadPart: Cannot open file: 'missing.bin'."));
    EXPECT_EQ(FILE_Load("missing.bin", nullptr, nullptr), nullptr);
    EXPECT_TRUE(Logged("FILE_Load: LengthFile failed: 'missing.bin'."));
    EXPECT_EQ(FILE_Save("no/such/dir/x", "a", 1), -1);
    EXPECT_TRUE(Logged("FILE_Save: BL_OpenFile failed: 'no/such/dir/x'."));
}

TEST_F(FileLoadTest, LoadWithHeader) {
    std::string file(20, '\0');
    file[0] = 'H';
    // The data length is read from offset 16 of the header, low byte first. The "trailing" bytes
    // after the five announced ones are ignored.
    file[16] = 5; // data length 5
    fmttest::WriteBytes("snd.bin", file + "abcde" + "trailing");
    uint8_t header[20];
    auto* data = static_cast<char*>(FILE_LoadWithHeader("snd.bin", header));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(header[0], 'H');
    EXPECT_EQ(std::string(data, 5), "abcde");
    FreeMem(data);
    // A header announcing more data than the file holds, or a file shorter than the header.
    file[16] = 50;
    fmttest::WriteBytes("short.bin", file + "abc");
    EXPECT_EQ(FILE_LoadWithHeader("short.bin", header), nullptr);
    fmttest::WriteBytes("tiny.bin", "abc");
    EXPECT_EQ(FILE_LoadWithHeader("tiny.bin", header), nullptr);
    EXPECT_EQ(FILE_LoadWithHeader("missing.bin", header), nullptr);
    EXPECT_TRUE(fmttest::LogLines().empty()); // silent
}

TEST(FileAppendPathTest, OneBackslashBetween) {
    char a[32] = "data";
    EXPECT_STREQ(FILE_AppendPath(a, sizeof(a), "gfx"), "data\\gfx");
    char b[32] = "data\\";
    EXPECT_STREQ(FILE_AppendPath(b, sizeof(b), "gfx"), "data\\gfx");
    char c[32] = "data";
    // Appending an empty name still adds the separator, which turns a directory into a prefix.
    EXPECT_STREQ(FILE_AppendPath(c, sizeof(c), ""), "data\\");
    char d[8] = "data";
    EXPECT_EQ(FILE_AppendPath(d, sizeof(d), "gfx"), nullptr); // "data\gfx" needs 9 bytes
    // The size is checked before anything is written, so a refused append leaves the path as it
    // was.
    EXPECT_STREQ(d, "data");
}

} // namespace
