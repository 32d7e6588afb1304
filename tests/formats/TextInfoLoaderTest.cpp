// Key/value text: the line rule with CR LF and with LF only, key lines, queries, writing back.
#include "FormatsTestUtil.h"

#include "Base/BlMem.h"
#include "Res/TextInfoLoader.h"

#include <string>

namespace {

using fmttest::Logged;
class TextInfoLoaderTest : public fmttest::FormatsTest {};

std::string Rebuilt(const TextInfoLoader& t) {
    uint32_t n = 0;
    char* text = t.BuildText(&n);
    std::string s(text, n);
    FreeMem(text);
    return s;
}

const char* const kLines[] = {
    "; tile description",
    "#name = \"north, south\"",
    "",
    "#Speed = \" 12xyz\"",
    "#flag = \"TRUE\"",
    "#other = \" 1\"",
    "#no = \"yes\"",
    "#nokeyline",
    "#f = \"2.5\"",
};

std::string Join(const char* eol) {
    std::string s;
    for (const char* l : kLines)
        s += std::string(l) + eol;
    return s;
}

// The same file with CR LF and with LF only gives the same entries; the line ends are not part
// of the values. A lone CR also ends a line.
TEST_F(TextInfoLoaderTest, CrLfAndLfOnlyReadTheSame) {
    for (const char* eol : {"\r\n", "\n", "\r"}) {
        TextInfoLoader t;
        const std::string data = Join(eol);
        ASSERT_TRUE(t.useData(data.data(), static_cast<int32_t>(data.size()))) << "eol " << int(eol[0]);
        EXPECT_EQ(t.GetCount("name"), 2);
        EXPECT_STREQ(t.GetString("name", 0), "north");
        EXPECT_STREQ(t.GetString("name", 1), " south");
        EXPECT_STREQ(t.GetString("NAME", -1), "north, south");
        EXPECT_EQ(t.GetString("name", 2), nullptr);
        EXPECT_EQ(t.GetInt("speed", 0), 12);
        EXPECT_TRUE(t.GetBool("flag", 0));
        EXPECT_TRUE(t.GetBool("other", 0));
        EXPECT_FALSE(t.GetBool("no", 0));
        EXPECT_DOUBLE_EQ(t.GetFloat("f", 0), 2.5);
        EXPECT_FALSE(t.Exists("nokeyline"));
        // Written back with CR LF, line for line (comments and blank lines unchanged).
        EXPECT_EQ(Rebuilt(t), Join("\r\n"));
    }
}

TEST_F(TextInfoLoaderTest, LoadSaveReproducesACrLfFile) {
    const std::string data = Join("\r\n");
    fmttest::WriteBytes("tile.txt", data);
    TextInfoLoader t("tile.txt");
    ASSERT_TRUE(t.Save("copy.txt", true));
    EXPECT_EQ(fmttest::ReadBytes("copy.txt"), data);
    // Appending writes after the existing text.
    ASSERT_TRUE(t.Save("copy.txt", false));
    EXPECT_EQ(fmttest::ReadBytes("copy.txt"), data + data);
    EXPECT_FALSE(t.Save("no/such/dir/x.txt", true));
    TextInfoLoader missing;
    EXPECT_FALSE(missing.Load("missing.txt"));
    EXPECT_TRUE(fmttest::LogLines().empty()); // a missing file is not logged
}

TEST_F(TextInfoLoaderTest, QueriesSetNotFound) {
    const std::string data = "#two = \"a,b\"\r\n#zero = \"0\"\r\n#dup = \"first\"\r\n#DUP = \"second\"\r\n";
    TextInfoLoader t;
    ASSERT_TRUE(t.useData(data.data(), static_cast<int32_t>(data.size())));
    EXPECT_EQ(t.GetInt("missing", 0), 0);
    EXPECT_TRUE(t.notFound);
    EXPECT_EQ(t.GetInt("zero", 0), 0);
    EXPECT_FALSE(t.notFound);
    EXPECT_EQ(t.GetInt("two", 5), 0); // index beyond the items: 0, key found
    EXPECT_FALSE(t.notFound);
    EXPECT_EQ(t.GetCount("missing"), 0);
    EXPECT_TRUE(t.notFound);
    EXPECT_STREQ(t.GetString("dup", -1), "first");
    EXPECT_DOUBLE_EQ(t.GetFloat("missing", 0), 0.0);
    EXPECT_FALSE(t.GetBool("missing", 0));
}

TEST_F(TextInfoLoaderTest, MissingQuotationMarks) {
    struct Case {
        const char* line;
        const char* value;
        const char* dump;
    } cases[] = {
        {"#k = \"open only\r\n", "open only", "data dump: open only"},
        {"#k = bare\r\n", " = bare", "data dump:  = bare"},
    };
    for (const Case& c : cases) {
        fmttest::LogLines().clear();
        const std::string data = std::string(c.line) + "#after = \"1\"\r\n";
        TextInfoLoader t;
        EXPECT_FALSE(t.useData(data.data(), static_cast<int32_t>(data.size())));
        EXPECT_TRUE(Logged("TextInfoLoader::useData, could not find quotation mark ending. (size:" +
                           std::to_string(data.size()) + ")"));
        EXPECT_TRUE(Logged(c.dump));
        EXPECT_STREQ(t.GetString("k", -1), c.value); // the faulty line is still stored
        EXPECT_EQ(t.GetInt("after", 0), 1);
    }
}

TEST_F(TextInfoLoaderTest, EdgeLines) {
    // No line end at the end of the data, a NUL inside a line, an over-long line, an empty key.
    const std::string longValue(1000, 'v');
    std::string data = "#a = \"x\"\r\n#long = \"" + longValue + "\"\r\n#n = \"z";
    data += '\0';
    data += "ignored\"\r\n# = \"empty key\"\r\n#last = \"end\"";
    TextInfoLoader t;
    EXPECT_FALSE(
        t.useData(data.data(), static_cast<int32_t>(data.size()))); // n lost its closing mark at the NUL
    EXPECT_STREQ(t.GetString("long", -1), longValue.c_str());
    EXPECT_STREQ(t.GetString("n", -1), "z");
    EXPECT_STREQ(t.GetString("", -1), "empty key");
    EXPECT_STREQ(t.GetString("last", -1), "end");
    EXPECT_TRUE(t.useData("", 0));
    EXPECT_FALSE(t.useData(nullptr, 3));
}

TEST_F(TextInfoLoaderTest, SetValueWritesWhatReadsBack) {
    TextInfoLoader t;
    ASSERT_TRUE(t.AddPlainLine("; players"));
    ASSERT_TRUE(t.SetValue("Name", "Anna, Bert"));
    ASSERT_TRUE(t.SetValue("level", "3"));
    ASSERT_TRUE(t.SetValue("NAME", "Carla")); // replaces the first match
    ASSERT_TRUE(t.SetValue("empty", ""));
    ASSERT_TRUE(t.SetValue("none", nullptr));
    EXPECT_EQ(t.GetCount("none"), 0);
    EXPECT_EQ(t.GetString("none", -1), nullptr);
    EXPECT_FALSE(t.SetValue("bad key", "x"));
    EXPECT_FALSE(t.SetValue("", "x"));
    EXPECT_FALSE(t.SetValue("k", "say \"hi\""));
    EXPECT_FALSE(t.SetValue("k", "two\nlines"));
    EXPECT_FALSE(t.AddPlainLine("#looks like a key"));
    EXPECT_FALSE(t.AddPlainLine("a\r\nb"));
    ASSERT_TRUE(t.Save("players.txt", true));
    EXPECT_EQ(fmttest::ReadBytes("players.txt"),
              "; players\r\n#Name = \"Carla\"\r\n#level = \"3\"\r\n#empty = \"\"\r\n#none = \"\"\r\n");
    TextInfoLoader back("players.txt");
    EXPECT_STREQ(back.GetString("name", -1), "Carla");
    EXPECT_EQ(back.GetInt("level", 0), 3);
    EXPECT_EQ(back.GetCount("empty"), 1); // an empty value has one empty item
    EXPECT_STREQ(back.GetString("empty", 0), "");
    EXPECT_EQ(Rebuilt(back), fmttest::ReadBytes("players.txt"));
}

} // namespace
