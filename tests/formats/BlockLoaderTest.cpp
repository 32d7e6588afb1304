// Block files: layout, lookups, round trips and malformed files.
#include "FormatsTestUtil.h"

#include "Base/BlMem.h"
#include "Res/BlockLoader.h"
#include "Res/FileLoad.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using fmttest::Logged;
using Bytes = std::vector<uint8_t>;
// Block trees are built in memory with AddBlock, AddChild and SetData, turned into bytes by Save
// or Serialise, and turned back into records by Load or LoadFromMemory. The tests compare both
// ends of that path: exact bytes for a small tree, and the same bytes again after a save, clear
// and load. Malformed input is made with Block, which writes a header from whatever numbers a case
// needs, and goes through the memory route and the file route in turn. A refused load has to leave
// the loader without blocks.
class BlockLoaderTest : public fmttest::FormatsTest {};

TEST_F(BlockLoaderTest, OneBlockWithOneChildIs26Bytes) {
    BLOCKLOADER b;
    BLOCK_RECORD* r = b.AddBlock(1);
    ASSERT_TRUE(BLOCKLOADER::SetData(r, "\xA1\xA2\xA3\xA4", 4));
    ASSERT_NE(b.AddChild(r, 2), nullptr);
    ASSERT_TRUE(b.Save("one.sav"));
    // A block is an 11-byte header followed by its data and then its children. The header holds
    // the id (2 bytes), flags (1), total size (4) and data length (4), low byte first. The total
    // includes children: 11 + 4 + 11 = 26, or 0x1A, for the parent and 11, or 0x0B, for the child.
    // The length is passed to the string because the bytes contain zeros.
    const std::string expected("\x01\x00\x01\x1A\x00\x00\x00\x04\x00\x00\x00\xA1\xA2\xA3\xA4"
                               "\x02\x00\x00\x0B\x00\x00\x00\x00\x00\x00\x00",
                               26);
    EXPECT_EQ(fmttest::ReadBytes("one.sav"), expected);
    EXPECT_EQ(r->totalSize, 26u);
}

TEST_F(BlockLoaderTest, AddFindAndReuse) {
    BLOCKLOADER b;
    BLOCK_RECORD* r = b.AddBlock(7);
    BLOCKLOADER::SetData(r, "abc", 3);
    EXPECT_EQ(b.AddBlock(7), r); // the same record, its data released
    EXPECT_EQ(r->dataLength, 0u);
    EXPECT_EQ(r->data, nullptr);
    EXPECT_EQ(b.FindBlock(7), r);
    EXPECT_EQ(b.FindBlock(8), nullptr);
    EXPECT_EQ(b.FindChild(r, 1), nullptr); // no children at all
    // A null parent is refused, so the result of a failed AddBlock can be passed straight on.
    EXPECT_EQ(b.AddChild(nullptr, 1), nullptr);
    BLOCK_RECORD* c = b.AddChild(r, 1);
    EXPECT_EQ(b.AddChild(r, 1), c);
    EXPECT_EQ(b.FindChild(r, 1), c);
    EXPECT_TRUE(r->flags & BLOCK_HAS_CHILDREN);
}

// Builds a tree of several levels, saves, clears, loads: ids, flags, data and nesting return.
TEST_F(BlockLoaderTest, SaveClearLoadRoundTrip) {
    BLOCKLOADER b;
    for (uint16_t top = 1; top <= 3; ++top) {
        BLOCK_RECORD* r = b.AddBlock(top);
        // Block 2 gets 2 * 5 = 10 bytes of 'a' + 2 = 'c', which is what the check after loading
        // expects.
        std::string d(top * 5, static_cast<char>('a' + top));
        BLOCKLOADER::SetData(r, d.data(), static_cast<uint32_t>(d.size()));
        if (top == 2) {
            BLOCK_RECORD* c = b.AddChild(r, 20);
            BLOCKLOADER::SetData(c, "child", 5);
            BLOCK_RECORD* g = b.AddChild(c, 200);
            BLOCKLOADER::SetData(g, "grandchild", 10);
            b.AddChild(r, 21);
        }
    }
    ASSERT_TRUE(b.Save("tree.sav"));
    uint32_t n = 0;
    // Taken before Clear so that the reloaded tree can be compared with it byte for byte. The
    // caller owns the buffer and releases it with FreeMem.
    uint8_t* first = b.Serialise(&n);
    b.Clear();
    EXPECT_EQ(b.Blocks().Count(), 0);
    ASSERT_TRUE(b.Load("tree.sav", 0));
    ASSERT_EQ(b.Blocks().Count(), 3);
    BLOCK_RECORD* r2 = b.FindBlock(2);
    ASSERT_NE(r2, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r2->data), r2->dataLength), std::string(10, 'c'));
    BLOCK_RECORD* c = b.FindChild(r2, 20);
    ASSERT_NE(c, nullptr);
    BLOCK_RECORD* g = b.FindChild(c, 200);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(g->data), g->dataLength), "grandchild");
    ASSERT_NE(b.FindChild(r2, 21), nullptr);
    EXPECT_EQ(b.FindChild(r2, 21)->dataLength, 0u);
    uint32_t m = 0;
    uint8_t* second = b.Serialise(&m);
    ASSERT_EQ(n, m);
    EXPECT_EQ(std::memcmp(first, second, n), 0);
    FreeMem(first);
    FreeMem(second);

    // Load from an offset: a prefix before the blocks is skipped.
    std::string withPrefix = "HEAD" + fmttest::ReadBytes("tree.sav");
    fmttest::WriteBytes("prefixed.sav", withPrefix);
    ASSERT_TRUE(b.Load("prefixed.sav", 4));
    // The loader still held three blocks from the load before. A count of 3 and not 6 shows that
    // loading does not append to them.
    EXPECT_EQ(b.Blocks().Count(), 3);
}

// Makes one header followed by pad filler bytes. The total and the data length are written as
// given and not derived from the real size, so a case can make them disagree.
Bytes Block(uint16_t id, uint8_t flags, uint32_t total, uint32_t dataLength, size_t pad) {
    Bytes b(11 + pad, 0xEE);
    FILE_PutU16(b.data(), id);
    b[2] = flags;
    FILE_PutU32(b.data() + 3, total);
    FILE_PutU32(b.data() + 7, dataLength);
    return b;
}

TEST_F(BlockLoaderTest, MalformedFilesAreRefused) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;
    };
    // The parent's total of 22 leaves 11 bytes for children, exactly one bare header, while the
    // child placed there claims 30.
    Bytes nested = Block(1, 1, 11 + 11, 0, 0);
    const Bytes child = Block(2, 0, 30, 0, 0); // claims more than its parent holds
    nested.insert(nested.end(), child.begin(), child.end());
    Bytes deep;
    for (int i = 0; i < 70; ++i) {
        // Totals run from 770 for the outermost block down to 11 for the innermost, so the sizes
        // agree with each other and the depth of 70 is the sole reason to refuse.
        const Bytes b = Block(1, 1, static_cast<uint32_t>(11 * (70 - i)), 0, 0);
        deep.insert(deep.end(), b.begin(), b.end());
    }
    const Case cases[] = {
        {"short header", Bytes{1, 0, 0, 11}, "too few for a block header"},
        {"total beyond the file", Block(1, 0, 100, 0, 4), "do not fit"},
        {"total below 11", Block(1, 0, 5, 0, 0), "do not fit"},
        {"data beyond the total", Block(1, 0, 15, 8, 4), "do not fit"},
        {"bytes without children", Block(1, 0, 15, 0, 4), "without children"},
        {"child beyond its parent", nested, "do not fit"},
        {"too deep", deep, "nested deeper"},
    };
    for (const Case& c : cases) {
        fmttest::LogLines().clear();
        BLOCKLOADER b;
        // Gives the loader something to lose: the count of 0 below shows that a failed load also
        // drops blocks added earlier.
        b.AddBlock(99);
        EXPECT_FALSE(b.LoadFromMemory(c.bytes.data(), static_cast<int32_t>(c.bytes.size()))) << c.what;
        EXPECT_TRUE(Logged(c.message)) << c.what;
        EXPECT_EQ(b.Blocks().Count(), 0) << c.what;
        fmttest::WriteBytes("bad.sav", c.bytes);
        EXPECT_FALSE(b.Load("bad.sav", 0)) << c.what;
        EXPECT_TRUE(Logged("BLOCKLOADER::Load, malformed block file 'bad.sav'.")) << c.what;
        EXPECT_EQ(b.Blocks().Count(), 0) << c.what;
    }
    BLOCKLOADER b;
    EXPECT_FALSE(b.Load("missing.sav", 0));
    EXPECT_TRUE(Logged("BLOCKLOADER::Load, failed to open 'missing.sav'"));
    fmttest::WriteBytes("empty.sav", "");
    EXPECT_TRUE(b.Load("empty.sav", 0)); // an empty file holds no blocks
    EXPECT_FALSE(b.Load("empty.sav", 1));
    // Zero bytes from memory are refused, unlike an empty file loaded from offset 0.
    EXPECT_FALSE(b.LoadFromMemory("x", 0));
    EXPECT_FALSE(b.Save("no/such/dir/x.sav"));
    EXPECT_TRUE(Logged("BLOCKLOADER::Save, failed to save to 'no/such/dir/x.sav'."));
}

} // namespace
