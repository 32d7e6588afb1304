// Frames and fields: a stream split at every byte gives the same payloads, a bad length breaks
// the stream with a reason and nothing after it is handed out, and a field reader never reads
// past its buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Net/Frame.h"
#include "Net/Wire.h"

namespace {

// The length comes from the string and not from a terminator, so zero bytes inside it are kept.
std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

TEST(FrameTest, AnySplitGivesTheSamePayloads) {
    // The 300 bytes need more than one byte of the length field. The last text is given its size
    // 3, since the literal would otherwise end at its leading zero.
    const std::vector<std::string> payloads = {"a", "hello", std::string(300, 'x'), std::string("\0\1\2", 3)};
    std::vector<uint8_t> stream;
    for (const std::string& p : payloads)
        net::AppendFrame(stream, reinterpret_cast<const uint8_t*>(p.data()), p.size());
    // Sizes 1 to 8 are all tried, which cuts the four-byte length at each position; then steps of
    // 97 follow. The stream is 325 bytes, so the larger sizes are 105, 202 and 299.
    for (size_t chunk = 1; chunk <= stream.size(); chunk += chunk < 8 ? 1 : 97) {
        net::FrameReader r(1000);
        std::vector<std::string> got;
        std::vector<uint8_t> p;
        for (size_t at = 0; at < stream.size(); at += chunk) {
            ASSERT_TRUE(r.Feed(stream.data() + at, std::min(chunk, stream.size() - at)));
            // Drained after each Feed, as a chunk may finish several frames or only part of one.
            while (r.Next(p))
                got.emplace_back(p.begin(), p.end());
        }
        EXPECT_EQ(got, payloads) << "chunk " << chunk;
        EXPECT_EQ(r.Pending(), 0u);
    }
}

TEST(FrameTest, BadLengthsBreakTheStream) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // The length is four bytes, highest first: 0x03E9 is 1001. That case has no payload at all, so
    // the length alone must be enough to refuse it. 0xFFFFFFFF must count as 4294967295 and not as
    // -1.
    const std::vector<Case> cases = {
        {{0, 0, 0, 0, 'x'}, "length 0"},
        {{0, 0, 0x03, 0xE9}, "1001 bytes"}, // one above the bound
        {{0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}, "4294967295 bytes"},
    };
    for (const Case& c : cases) {
        net::FrameReader r(1000);
        std::vector<uint8_t> stream;
        net::AppendFrame(stream, reinterpret_cast<const uint8_t*>("ok"), 2);
        stream.insert(stream.end(), c.bytes.begin(), c.bytes.end());
        // Feed reports the fault at once, even though the same call also brought a complete good
        // frame.
        EXPECT_FALSE(r.Feed(stream.data(), stream.size()));
        EXPECT_TRUE(r.Broken());
        EXPECT_NE(r.Error().find(c.reason), std::string::npos) << r.Error();
        std::vector<uint8_t> p;
        ASSERT_TRUE(r.Next(p)); // the frame before the fault is still read
        EXPECT_EQ(p, (std::vector<uint8_t>{'o', 'k'}));
        EXPECT_FALSE(r.Next(p)); // and nothing after it
        // The broken state lasts: these two bytes are the harmless start of a length, yet they are
        // refused.
        EXPECT_FALSE(r.Feed(stream.data(), 2));
    }
    // exactly at the bound is fine
    net::FrameReader r(1000);
    std::vector<uint8_t> stream;
    // The bound is inclusive: 1000 bytes pass a reader made for 1000, while 1001 failed above.
    const std::vector<uint8_t> big(1000, 7);
    net::AppendFrame(stream, big.data(), big.size());
    ASSERT_TRUE(r.Feed(stream.data(), stream.size()));
    std::vector<uint8_t> p;
    ASSERT_TRUE(r.Next(p));
    EXPECT_EQ(p, big);
}

TEST(WireTest, FieldsRoundTripAndShortInputFails) {
    // The unsigned values have their top bit set and the signed ones are negative, so a wrong sign
    // extension or a swapped byte order between writer and reader would show.
    net::ByteWriter w;
    w.U8(200);
    w.U16(0xBEEF);
    w.U32(0xDEADBEEF);
    w.I8(-3);
    w.I16(-300);
    w.I32(-70000);
    w.Str8("name");
    const std::vector<uint8_t> all = w.Data();
    {
        net::ByteReader r(all.data(), all.size());
        EXPECT_EQ(r.U8(), 200u);
        EXPECT_EQ(r.U16(), 0xBEEFu);
        EXPECT_EQ(r.U32(), 0xDEADBEEFu);
        EXPECT_EQ(r.I8(), -3);
        EXPECT_EQ(r.I16(), -300);
        EXPECT_EQ(r.I32(), -70000);
        EXPECT_EQ(r.Str8(10), "name");
        EXPECT_TRUE(r.End());
    }
    // every cut of the buffer fails, and reads as zero from the cut on
    for (size_t n = 0; n < all.size(); ++n) {
        net::ByteReader r(all.data(), n);
        r.U8();
        r.U16();
        r.U32();
        r.I8();
        r.I16();
        r.I32();
        r.Str8(10);
        EXPECT_FALSE(r.End()) << n;
        EXPECT_EQ(r.Error(), "message ends inside a field");
        EXPECT_EQ(r.U32(), 0u);
    }
}

TEST(WireTest, TextsAreBoundedAndPrintable) {
    struct Case {
        std::vector<uint8_t> bytes;
        size_t max;
        bool ok;
        const char* reason;
    };
    // The first byte is the text's length. The first two cases lie at the limit of 3 and one above
    // it; the fifth promises five characters and holds one.
    const std::vector<Case> cases = {
        {{3, 'a', 'b', 'c'}, 3, true, ""},
        {{4, 'a', 'b', 'c', 'd'}, 3, false, "longer than allowed"},
        {{2, 'a', '\n'}, 8, false, "control character"},
        {{2, 'a', 0x7F}, 8, false, "control character"},
        {{5, 'a'}, 8, false, "ends inside a field"},
        {Bytes(std::string("\x02\xC3\xA4")), 8, true, ""}, // bytes above 0x7F pass the reader
    };
    for (const Case& c : cases) {
        net::ByteReader r(c.bytes.data(), c.bytes.size());
        r.Str8(c.max);
        r.End();
        EXPECT_EQ(r.Ok(), c.ok);
        if (!c.ok) {
            EXPECT_NE(r.Error().find(c.reason), std::string::npos) << r.Error();
        }
    }
    // The literal is split because a hex escape takes all the hex digits that follow: a and b
    // would otherwise become part of the \x01.
    const std::vector<uint8_t> b = Bytes(std::string("\x01"
                                                     "ab"));
    net::ByteReader r(b.data(), b.size());
    EXPECT_EQ(r.Str8(5), "a");
    // The text was read without fault, but b is left over, so End is what catches a message that
    // is too long.
    EXPECT_FALSE(r.End());
    EXPECT_EQ(r.Error(), "bytes after the last field");
}

} // namespace
