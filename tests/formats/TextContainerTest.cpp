// Text containers (#TYPE(paren){brace} entries) and their writer.
#include "FormatsTestUtil.h"

#include "Res/Fcf.h"
#include "Res/TcfWriter.h"

#include <string>
#include <vector>

namespace {

using fmttest::Logged;
// Feeds small in-memory containers to the reader and compares the selected texts, the raw token
// fields and the writer's output with exact values. Data takes two routes: straight into an
// FCF_LIBRARY, or through TCF_MakeTokenList, whose list either is inspected field by field or goes
// to FCF_BuildTCFLibrary. A token list belongs to the test and is destroyed once its last token
// has been read. The writer test closes the circle by saving a file, loading it again and
// comparing the texts.
class TextContainerTest : public fmttest::FormatsTest {};

// Reads each item as a NUL-terminated string, so a text with a NUL inside would come out
// shortened. The index stays below Count() because GetItem gives a null pointer past the end,
// which a std::string cannot be built from.
std::vector<std::string> Texts(const FCF_LIBRARY& lib) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < lib.Count(); ++i)
        out.emplace_back(static_cast<const char*>(lib.GetItem(i)));
    return out;
}

TEST_F(TextContainerTest, SelectionByTypeAndNumbering) {
    const std::string data =
        "header text\r\n#TEXT(7){Hello}\r\n#TEXT(1){World}\r\n#NOTE(x){x}\r\n#TEXT(2)\r\n";
    FCF_LIBRARY lib;
    ASSERT_EQ(lib.LoadTextContainerFromMemory(data.data(), static_cast<int32_t>(data.size()), FCF_TYPE_TEXT),
              0);
    // Numbered by position among the selected entries; a TEXT entry without braces gives "".
    EXPECT_EQ(Texts(lib), (std::vector<std::string>{"Hello", "World", ""}));
    EXPECT_EQ(lib.GetItem(3), nullptr);
    EXPECT_TRUE(lib.Flags() & PTRARY_BLOCKMEM);
    // The block holds the texts with one terminating NUL each: "Hello" and "World" take 6 bytes,
    // the empty text takes 1, together 13.
    EXPECT_EQ(lib.BlockSize(), 6 + 6 + 1);
    // The second load into the same library replaces the first: four items follow, not three plus
    // four.
    ASSERT_EQ(lib.LoadTextContainerFromMemory(data.data(), static_cast<int32_t>(data.size()), FCF_TYPE_ANY),
              0);
    EXPECT_EQ(Texts(lib), (std::vector<std::string>{"Hello", "World", "x", ""}));
}

TEST_F(TextContainerTest, TokenFields) {
    const std::string data = "ab#TEXT (12) {multi\r\nline} tail#TXT1{no close#TEXT";
    PTRARY* tokens = TCF_MakeTokenList(data.data(), static_cast<int32_t>(data.size()));
    ASSERT_NE(tokens, nullptr);
    // The last '#' has only four characters after it: no token.
    ASSERT_EQ(tokens->CountUsed(), 2);
    const auto* t0 = static_cast<const TCF_TOKEN*>(tokens->Get(0));
    EXPECT_EQ(t0->typeCode, FCF_TYPE_TEXT);
    // The offset counts from the start of the data to the '#', here past "ab".
    EXPECT_EQ(t0->hashOffset, 2u);
    EXPECT_EQ(std::string(t0->parenText, t0->parenLength), "12");
    EXPECT_EQ(std::string(t0->braceText, t0->braceLength), "multi\r\nline"); // line ends are text
    // The content starts right after the four type characters, so it keeps the blank before the
    // parenthesis, and it runs up to the next '#', which includes " tail".
    EXPECT_EQ(std::string(t0->content, t0->contentLength), " (12) {multi\r\nline} tail");
    const auto* t1 = static_cast<const TCF_TOKEN*>(tokens->Get(1));
    EXPECT_EQ(t1->typeCode, 0x54585431u); // "TXT1"
    EXPECT_EQ(t1->parenText, nullptr);
    EXPECT_EQ(t1->parenLength, 0u);
    // A '{' without '}' before the next entry: the text is empty, not the rest of the file.
    ASSERT_NE(t1->braceText, nullptr);
    EXPECT_EQ(t1->braceLength, 0u);
    tokens->Destroy();
}

TEST_F(TextContainerTest, MoreThan4096EntriesCannotBeRead) {
    std::string data;
    for (int i = 0; i < 4096; ++i)
        data += "#TEXT{a}";
    FCF_LIBRARY lib;
    ASSERT_EQ(lib.LoadTextContainerFromMemory(data.data(), static_cast<int32_t>(data.size()), FCF_TYPE_TEXT),
              0);
    // 4096 entries are the largest number that loads; the one appended below makes the token list
    // fail.
    EXPECT_EQ(lib.Count(), 4096);
    data += "#TEXT{b}";
    fmttest::WriteBytes("big.txt", data);
    EXPECT_EQ(FCF_LoadTextContainer(&lib, "big.txt", 0x10, FCF_TYPE_TEXT), -1);
    EXPECT_TRUE(Logged("FCF_LoadTextContainer: File <big.txt>, cannot create token list."));
    // The failed load also drops the 4096 texts that the library held before.
    EXPECT_EQ(lib.Count(), 0);
    EXPECT_EQ(FCF_LoadTextContainer(&lib, "missing.txt", 0x10, FCF_TYPE_TEXT), -1);
    EXPECT_TRUE(Logged("FILE_Load: LengthFile failed: 'missing.txt'."));
}

TEST_F(TextContainerTest, BuildNeedsBlockMode) {
    const std::string data = "#TEXT{a}";
    PTRARY* tokens = TCF_MakeTokenList(data.data(), static_cast<int32_t>(data.size()));
    FCF_LIBRARY lib;
    // Mode 0x09 is refused although the token list is good; the same list then builds with 0x10,
    // so the refusal leaves it usable.
    EXPECT_EQ(FCF_BuildTCFLibrary(&lib, tokens, FCF_TYPE_TEXT, 0x09), -1);
    EXPECT_EQ(FCF_BuildTCFLibrary(&lib, tokens, FCF_TYPE_TEXT, 0x10), 0);
    EXPECT_EQ(Texts(lib), std::vector<std::string>{"a"});
    tokens->Destroy();
}

TEST_F(TextContainerTest, WriterRoundTripAndRefusals) {
    TCF_WRITER w;
    // The '#' in the comment must not start an entry when the text is read back. If it did, the
    // token at index 5 below would no longer be "last".
    w.AddComment("Texts of the game # numbered from 0");
    const std::vector<std::string> texts = {"Start", "", "Two\r\nlines", "Umlaut \xC3\xA4 and (parens) {"};
    for (const std::string& t : texts)
        ASSERT_TRUE(w.AddText(t)) << t;
    ASSERT_TRUE(w.Add("NOTE", "n", "not a text"));
    ASSERT_TRUE(w.AddText("last"));
    // From here on each call is refused: '#' and '}' in a text, a type of three characters, ')' or
    // '{' in the parenthesis text, and a NUL. A '{' or parentheses inside a text are accepted, as
    // the fourth text shows.
    EXPECT_FALSE(w.AddText("Player #1"));
    EXPECT_FALSE(w.AddText("a}b"));
    EXPECT_FALSE(w.Add("TXT", "", "x"));
    EXPECT_FALSE(w.Add("TEXT", "a)b", "x"));
    EXPECT_FALSE(w.Add("TEXT", "a{b", "x"));
    // The explicit length 3 keeps the NUL in the string; built from the literal alone it would be
    // just "a".
    EXPECT_FALSE(w.AddText(std::string("a\0b", 3)));
    ASSERT_TRUE(w.Save("generic.txt"));

    FCF_LIBRARY lib;
    ASSERT_EQ(FCF_LoadTextContainer(&lib, "generic.txt", 0, FCF_TYPE_TEXT), 0);
    std::vector<std::string> expected = texts;
    expected.push_back("last");
    EXPECT_EQ(Texts(lib), expected);
    PTRARY* tokens = TCF_MakeTokenList(w.Text().data(), static_cast<int32_t>(w.Text().size()));
    // Index 5 counts all entries: four texts, the NOTE, then "last". The refused calls left
    // nothing behind.
    const auto* last = static_cast<const TCF_TOKEN*>(tokens->Get(5));
    EXPECT_EQ(std::string(last->parenText, last->parenLength), "4"); // the number among the texts
    tokens->Destroy();
}

} // namespace
