// Text libraries: numbered "TEXT" entries of a text container, written with the container writer.
#include "grob/GrobTestUtil.h"

#include "Font/Text/TextLib.h"
#include "Res/TcfWriter.h"

#include <string>

namespace {

using grobtest::Logged;
using grobtest::LogLines;

// Writes text containers with TCF_WRITER and reads them back through FCFLIB_TEXT, which numbers
// the texts and keeps them in one memory block. The first test covers numbering, lookups out of
// range and the dump to the log. The second loads into the same library again and again, to show
// that each load, failed or not, does away with the earlier texts.
class TextLibTest : public grobtest::ScratchTest {};

TEST_F(TextLibTest, NumbersCountOnlyTextEntries) {
    TCF_WRITER w;
    ASSERT_TRUE(w.AddText("first"));
    // This entry sits between two texts but takes no number, so the text after it is number 1 and
    // not 2.
    ASSERT_TRUE(w.Add("SNDX", "0", "not a text"));
    ASSERT_TRUE(w.AddText("second\r\nline two"));
    ASSERT_TRUE(w.AddText(""));
    ASSERT_TRUE(w.Save("generic.txt"));

    FCFLIB_TEXT lib;
    ASSERT_EQ(lib.Load("generic.txt", 0x09), 0);
    ASSERT_EQ(lib.Count(), 3);
    EXPECT_STREQ(lib.GetText(0), "first");
    EXPECT_STREQ(lib.GetText(1), "second\r\nline two") << "line ends inside the braces belong to the text";
    EXPECT_STREQ(lib.GetText(2), "");
    EXPECT_EQ(lib.GetText(3), nullptr);
    EXPECT_EQ(lib.GetText(-1), nullptr);
    EXPECT_TRUE(lib.Flags() & PTRARY_BLOCKMEM);
    // Items point into the one block.
    const char* block = static_cast<const char*>(lib.Block());
    EXPECT_GE(lib.GetText(2), block);
    EXPECT_LT(lib.GetText(2), block + lib.BlockSize());
    EXPECT_STREQ(TextLibGet(&lib, 0), "first");
    // GetText reports a bad number with nullptr, whereas TextLibGet gives an empty string, also
    // for a null library, so its result can be used as a string here without a check.
    EXPECT_STREQ(TextLibGet(&lib, 7), "");
    EXPECT_STREQ(TextLibGet(nullptr, 0), "");

    // The comparison below is with the whole log, so lines from the load must go first.
    LogLines().clear();
    lib.Dump();
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"+++ID: 0", "first", "+++ID: 1", "second\r\nline two",
                                                    "+++ID: 2", ""}));
}

TEST_F(TextLibTest, FailedLoadLeavesTheLibraryEmpty) {
    TCF_WRITER w;
    ASSERT_TRUE(w.AddText("old"));
    ASSERT_TRUE(w.Save("a.txt"));
    FCFLIB_TEXT lib;
    ASSERT_EQ(lib.Load("a.txt", 0), 0);
    EXPECT_EQ(lib.Load("missing.txt", 0), -1);
    EXPECT_EQ(lib.Count(), 0);
    EXPECT_EQ(lib.GetText(0), nullptr);

    std::string many;
    for (int i = 0; i < 4097; ++i)
        many += "#TEXT(" + std::to_string(i) + "){t}\r\n";
    grobtest::WriteText("many.txt", many);
    EXPECT_EQ(lib.Load("many.txt", 0), -1);
    EXPECT_EQ(lib.GetText(0), nullptr);
    EXPECT_TRUE(Logged("cannot create token list"));

    // A second load replaces the texts of the first.
    ASSERT_EQ(lib.Load("a.txt", 0), 0);
    // The writer still holds "old", so b.txt has two texts; a count of 3 would mean that the load
    // had appended to a.txt's text.
    ASSERT_TRUE(w.AddText("new"));
    ASSERT_TRUE(w.Save("b.txt"));
    ASSERT_EQ(lib.Load("b.txt", 0), 0);
    EXPECT_EQ(lib.Count(), 2);
    EXPECT_STREQ(lib.GetText(1), "new");
}

} // namespace
