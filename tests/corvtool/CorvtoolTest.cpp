// corvtool: JSON escaping, and the commands run as a program over files the writers made.
#include "Json.h"

#include "Res/TcfWriter.h"

#include <gtest/gtest.h>

#include "support/CorvtoolScratch.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using corvtool::Json;

TEST(JsonTest, EscapingAndStructure) {
    EXPECT_EQ(Json::Quote("plain"), "\"plain\"");
    // The quotation mark and the backslash are escaped; the slash, which JSON allows either way,
    // stays bare.
    EXPECT_EQ(Json::Quote("q\"b\\s/"), "\"q\\\"b\\\\s/\"");
    // 0x7f is escaped like the control characters below 0x20, although JSON does not demand it.
    EXPECT_EQ(Json::Quote(std::string("\n\r\t\b\f\x01\x1f\x7f", 8)),
              "\"\\n\\r\\t\\b\\f\\u0001\\u001f\\u007f\"");
    // The length has to be given: built from the bare literal, the string would end at the NUL and
    // hold only "a".
    EXPECT_EQ(Json::Quote(std::string("a\0b", 3)), "\"a\\u0000b\"");
    EXPECT_EQ(Json::Quote("\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"),
              "\"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\"");
    // Bytes that are not UTF-8 (Latin-1 text, cut sequences, overlong forms, surrogates).
    EXPECT_EQ(Json::Quote("\xE4"), "\"\\u00e4\"");
    EXPECT_EQ(Json::Quote("\xC3"), "\"\\u00c3\"");
    EXPECT_EQ(Json::Quote("\xC0\xAF"), "\"\\u00c0\\u00af\"");
    // These three bytes follow the UTF-8 bit pattern but decode to U+D800, a surrogate, so each
    // byte is escaped separately.
    EXPECT_EQ(Json::Quote("\xED\xA0\x80"), "\"\\u00ed\\u00a0\\u0080\"");

    Json j;
    // No call here asks for a comma, so the writer has to place them itself, also after the nested
    // empty object and array.
    j.BeginObject().Field("a", 1).Key("list").BeginArray().Int(-2).String("x").Bool(true).Null().Double(0.5);
    j.BeginObject().EndObject().BeginArray().EndArray().EndArray().Field("b", "y").EndObject();
    EXPECT_EQ(j.Str(), "{\"a\":1,\"list\":[-2,\"x\",true,null,0.5,{},[]],\"b\":\"y\"}");
}

using CorvtoolTest = CorvtoolScratch;

TEST_F(CorvtoolTest, PackListExtract) {
    Write("a.gro", "alpha");
    Write("b.wav", std::string("\0\1\2", 3));
    // The --name and --attr options apply to the file that follows them; b.wav has none and keeps
    // its file name and five zeros.
    ASSERT_EQ(Run("bcf pack c.bcf --name Glyph --attr 1,-2,3,-4,250 a.gro b.wav"), 0) << err;
    EXPECT_EQ(out, "{\"file\":\"c.bcf\",\"entries\":2,\"size\":108}\n");
    ASSERT_EQ(Run("bcf list c.bcf"), 0) << err;
    // The entries lie back to back: the first starts at 92 and has 5 bytes, so the second starts
    // at 97.
    EXPECT_EQ(
        out,
        "{\"entries\":[{\"index\":0,\"name\":\"Glyph\",\"offset\":92,\"size\":5,\"attr\":[1,-2,3,-4,250]},"
        "{\"index\":1,\"name\":\"b.wav\",\"offset\":97,\"size\":3,\"attr\":[0,0,0,0,0]}]}\n");
    ASSERT_EQ(Run("bcf extract c.bcf 1 x.bin"), 0) << err;
    EXPECT_EQ(Read("x.bin"), std::string("\0\1\2", 3));
}

// Exit code 1 means that a file could not be processed, 2 that the command line was wrong.
TEST_F(CorvtoolTest, ErrorsNameTheFileAndTheReason) {
    Write("bad.bcf", "garbage!");
    EXPECT_EQ(Run("bcf list bad.bcf"), 1);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("corvtool: bad.bcf: cannot read the BCF container"), std::string::npos) << err;
    EXPECT_NE(err.find("Directory offset"), std::string::npos) << err;
    EXPECT_EQ(Run("text list missing.txt"), 1);
    EXPECT_NE(err.find("missing.txt"), std::string::npos);
    Write("empty.gro", "");
    EXPECT_EQ(Run("bcf pack c.bcf empty.gro"), 1);
    EXPECT_NE(err.find("empty.gro"), std::string::npos);
    EXPECT_EQ(Run("bcf extract"), 2);
    // An attribute needs five numbers. The file a is not created here either, yet the code is 2,
    // so the arguments are judged first.
    EXPECT_EQ(Run("bcf pack c.bcf --attr 1,2 a"), 2);
    EXPECT_EQ(Run("no such"), 2);
    EXPECT_EQ(Run("--help"), 0);
    EXPECT_NE(out.find("bcf pack OUT"), std::string::npos);
}

TEST_F(CorvtoolTest, TextFormats) {
    TCF_WRITER w;
    ASSERT_TRUE(w.AddText("Hello \"you\""));
    ASSERT_TRUE(w.AddText("two\r\nlines"));
    Write("generic.txt", w.Text());
    ASSERT_EQ(Run("text list generic.txt"), 0) << err;
    EXPECT_EQ(out, "[\"Hello \\\"you\\\"\",\"two\\r\\nlines\"]\n");

    // The line ends are mixed on purpose. Items are split at the comma without trimming, so "a, b"
    // gives "a" and " b".
    Write("k.txt", "; c\r\n#Name = \"a, b\"\r\n#n = \"3\"\n");
    ASSERT_EQ(Run("keys dump k.txt"), 0) << err;
    EXPECT_EQ(out, "{\"keys\":[{\"key\":\"Name\",\"value\":\"a, b\",\"items\":[\"a\",\" b\"]},"
                   "{\"key\":\"n\",\"value\":\"3\",\"items\":[\"3\"]}]}\n");
    Write("open.txt", "#k = \"open\r\n");
    EXPECT_EQ(Run("keys dump open.txt"), 1);
    EXPECT_NE(out.find("\"open\""), std::string::npos); // what could be read is shown
    EXPECT_NE(err.find("closing quotation mark"), std::string::npos);

    // Section and key names are lowered and lose their inner spaces, and the value loses the
    // spaces around it.
    Write("s.ini", "[File Ctrl]\r\nInstall Path = /opt/x \r\n; c\r\n[b]\r\nk=v\r\n");
    ASSERT_EQ(Run("ini dump s.ini"), 0) << err;
    EXPECT_EQ(
        out,
        "{\"sections\":[{\"name\":\"filectrl\",\"keys\":[{\"key\":\"installpath\",\"value\":\"/opt/x\"}]},"
        "{\"name\":\"b\",\"keys\":[{\"key\":\"k\",\"value\":\"v\"}]}]}\n");
}

TEST_F(CorvtoolTest, BlocksDump) {
    // A block has an 11-byte header (id, flags, total, data size, low byte first), then its data,
    // then its children. The total covers all of it: 11 + 4 + 11 = 26, or 0x1A.
    Write("s.sav", std::string("\x01\x00\x01\x1A\x00\x00\x00\x04\x00\x00\x00\xA1\xA2\xA3\xA4"
                               "\x02\x00\x00\x0B\x00\x00\x00\x00\x00\x00\x00",
                               26));
    ASSERT_EQ(Run("blocks dump s.sav --data"), 0) << err;
    EXPECT_EQ(out,
              "{\"blocks\":[{\"id\":1,\"flags\":1,\"size\":4,\"total\":26,\"data\":\"a1a2a3a4\",\"children\":"
              "[{\"id\":2,\"flags\":0,\"size\":0,\"total\":11,\"data\":\"\",\"children\":[]}]}]}\n");
    // The header breaks off after 7 of its 11 bytes, and its total of 0x30 is beyond the end of
    // the file as well.
    Write("t.sav", std::string("\x01\x00\x00\x30\x00\x00\x00", 7));
    EXPECT_EQ(Run("blocks dump t.sav"), 1);
    EXPECT_NE(err.find("t.sav"), std::string::npos);
}

} // namespace
