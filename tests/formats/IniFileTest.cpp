// Sectioned settings text: normalised sections and keys, values, comments, the writer.
#include "FormatsTestUtil.h"

#include "Res/IniFile.h"

#include <string>

namespace {

// Parses settings text into sections and entries, looks values up by section and key, and reads
// back what INIFILE_WRITER saved. Names are normalised on both sides, so a lookup may use other
// case or spacing than the file. The writer refuses names and values that the reader would not
// return unchanged, which is what makes the round trip hold. A parsed INIFILE belongs to the
// caller until INIFILE_Free.
class IniFileTest : public fmttest::FormatsTest {};

TEST_F(IniFileTest, SectionsKeysAndValues) {
    const std::string data = "key before = any section\r\n"
                             "  [ Font Header ]\r\n"
                             "Char Count = 96\r\n"
                             "\tname =  Big Font ; not a comment  \r\n"
                             "; comment = no\r\n"
                             "no equals sign\r\n"
                             "[unclosed\r\n"
                             "spacing=2\r\n"
                             "[fontheader]\r\n"
                             "charcount = 100\r\n"
                             "[Other]\n"
                             "empty =\n"
                             "a=b=c";
    INIFILE* t = INIFILE_LoadFromMemory(data.data(), static_cast<int32_t>(data.size()));
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(INIFILE_Get(t, "fontheader", "charcount"), "96"); // the first of a key wins
    EXPECT_STREQ(INIFILE_Get(t, "Font Header", "CharCount"), "96");
    // Blanks are dropped and case is ignored, in the file and in the request, so "Char Count" and
    // "charcount" are one key.
    EXPECT_STREQ(INIFILE_Get(t, "FONTHEADER", "Char Count"), "96");
    // Blanks around the value are trimmed. A semicolon starts a comment at the beginning of a
    // line, not inside a value.
    EXPECT_STREQ(INIFILE_Get(t, "fontheader", "name"), "Big Font ; not a comment");
    EXPECT_STREQ(INIFILE_Get(t, "fontheader", "spacing"), "2"); // the unclosed header changed nothing
    EXPECT_EQ(INIFILE_Get(t, "fontheader", "; comment"), nullptr);
    EXPECT_EQ(INIFILE_Get(t, "fontheader", "keybefore"), nullptr);
    EXPECT_STREQ(INIFILE_Get(t, "other", "empty"), "");
    // The line is split at its first equals sign; later ones belong to the value.
    EXPECT_STREQ(INIFILE_Get(t, "other", "a"), "b=c");
    EXPECT_EQ(INIFILE_Get(t, "missing", "a"), nullptr);
    // Enumeration in file order.
    ASSERT_EQ(INIFILE_SectionCount(t), 2);
    const INIFILE_SECTION* s = INIFILE_SectionAt(t, 0);
    EXPECT_STREQ(s->name, "fontheader");
    // Both font headers normalise to one name and share a section. Its entries are charcount,
    // name, spacing and the second charcount, which enumeration shows although a lookup returns
    // the first.
    ASSERT_EQ(INIFILE_EntryCount(s), 4);
    EXPECT_STREQ(INIFILE_EntryAt(s, 3)->key, "charcount");
    EXPECT_STREQ(INIFILE_EntryAt(s, 3)->value, "100");
    INIFILE_Free(t);
}

TEST_F(IniFileTest, MissingFileAndEmptyData) {
    EXPECT_EQ(INIFILE_Load("missing.ini"), nullptr);
    EXPECT_TRUE(fmttest::LogLines().empty());
    INIFILE* t = INIFILE_LoadFromMemory("", 0);
    // Empty text gives a valid table without sections, whereas a missing file gives null.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(INIFILE_SectionCount(t), 0);
    INIFILE_Free(t);
    INIFILE_Free(nullptr);
}

TEST_F(IniFileTest, WriterRoundTripAndRefusals) {
    INIFILE_WRITER w;
    EXPECT_FALSE(w.Add("early", "1")); // before any section
    ASSERT_TRUE(w.AddComment("program settings"));
    ASSERT_TRUE(w.AddSection("file_ctrl"));
    ASSERT_TRUE(w.Add("install_path", "/opt/corvellan"));
    ASSERT_TRUE(w.Add("media_search", "OFF"));
    ASSERT_TRUE(w.Add("Note", "a = b; c"));
    ASSERT_TRUE(w.Add("blank", ""));
    EXPECT_FALSE(w.Add("note", "again")); // same key, other case
    // These would not survive being read back: blanks in a key are dropped, "a=b" would split
    // after a, a leading ; or [ would make a comment or a header, outer blanks are trimmed, and a
    // line break would end the value.
    EXPECT_FALSE(w.Add("two words", "x"));
    EXPECT_FALSE(w.Add("a=b", "x"));
    EXPECT_FALSE(w.Add(";k", "x"));
    EXPECT_FALSE(w.Add("[k", "x"));
    EXPECT_FALSE(w.Add("k", " padded"));
    EXPECT_FALSE(w.Add("k", "two\nlines"));
    EXPECT_FALSE(w.AddSection("bad name"));
    EXPECT_FALSE(w.AddSection("a]b"));
    ASSERT_TRUE(w.AddSection("Second"));
    // Duplicates are judged within a section, so note may appear again here.
    ASSERT_TRUE(w.Add("note", "different section"));
    ASSERT_TRUE(w.Save("corvellan.ini"));

    INIFILE* t = INIFILE_Load("CORVELLAN.INI");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(INIFILE_Get(t, "file_ctrl", "install_path"), "/opt/corvellan");
    EXPECT_STREQ(INIFILE_Get(t, "file_ctrl", "media_search"), "OFF");
    EXPECT_STREQ(INIFILE_Get(t, "file_ctrl", "note"), "a = b; c");
    EXPECT_STREQ(INIFILE_Get(t, "file_ctrl", "blank"), "");
    EXPECT_STREQ(INIFILE_Get(t, "second", "note"), "different section");
    // The refused section names left no trace in the file.
    EXPECT_EQ(INIFILE_SectionCount(t), 2);
    INIFILE_Free(t);
}

} // namespace
