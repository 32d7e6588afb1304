// BCF containers: FCF_LIBRARY reading (whole, block mode, from memory, part), the writer, and the
// refusal of files whose offsets point outside them.
#include "FormatsTestUtil.h"

#include "Base/BlMem.h"
#include "Res/BcfWriter.h"
#include "Res/Fcf.h"
#include "Res/FileLoad.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using fmttest::Logged;
using Bytes = std::vector<uint8_t>;

// Tests BCF containers from both sides: images built by BCF_WRITER or laid out by hand go into
// FCF_LIBRARY through Load, LoadFromMemory and LoadPart, and the items, headers and flags are
// compared with the input. An image starts with the 32-bit offset D, then magic, two version bytes
// and 39-byte headers; entry data runs up to D, where the table of 32-bit entry offsets begins.
// Put32 writes such offsets, also to spoil single words of a good image. ProbeLibrary counts
// created and released items to show who owns them.
void Put32(Bytes& b, size_t at, uint32_t v) {
    FILE_PutU32(b.data() + at, v);
}

// A container image laid out by hand: D, optionally the magic, zero headers, filler bytes from the
// first offset up to D, then the offset table.
Bytes HandMade(const std::vector<uint32_t>& offsets, uint32_t d, bool magic = true, uint8_t v0 = 0,
               uint8_t v1 = 1) {
    Bytes b(d + 4 * offsets.size(), 0);
    Put32(b, 0, d);
    // Magic and version end at byte 14, so a smaller D leaves no room for them ahead of the table.
    if (magic && d >= 14) {
        std::memcpy(b.data() + 4, "QUI-BCF", 8);
        b[12] = v0;
        b[13] = v1;
    }
    // Each filler byte is the low byte of its own position, so data copied from a wrong offset
    // differs. Without offsets the loop starts at d and writes nothing.
    for (size_t i = offsets.empty() ? d : offsets[0]; i < d; ++i)
        b[i] = static_cast<uint8_t>(i);
    for (size_t i = 0; i < offsets.size(); ++i)
        Put32(b, d + 4 * i, offsets[i]);
    return b;
}

class BcfTest : public fmttest::FormatsTest {
protected:
    // Writes entries "e0".."e<n-1>" of sizes 1.. with bytes derived from their number.
    static Bytes Sample(int n, std::vector<Bytes>* contents = nullptr) {
        BCF_WRITER w;
        for (int i = 0; i < n; ++i) {
            BCF_WRITER_ENTRY e;
            // The values try the width and sign of each field: attr2 and attr4 go negative, attr3
            // needs more than 16 bits and attr5 lies above 127. Entry i has i + 1 data bytes, for
            // example 48, 49, 50, 51 for entry 3.
            e.name = "e" + std::to_string(i);
            e.attr1 = i;
            e.attr2 = -i;
            e.attr3 = 1000000 + i;
            e.attr4 = static_cast<int16_t>(-300 - i);
            e.attr5 = static_cast<uint8_t>(200 + i);
            for (int k = 0; k <= i; ++k)
                e.data.push_back(static_cast<uint8_t>(i * 16 + k));
            // The copy has to be taken before Add, which is handed the entry by move.
            if (contents != nullptr) contents->push_back(e.data);
            EXPECT_TRUE(w.Add(std::move(e)));
        }
        Bytes image;
        EXPECT_TRUE(w.Build(&image));
        return image;
    }
};

TEST_F(BcfTest, SizesComeFromTheOffsetTable) {
    // The first offset leaves room for three headers, 14 + 3 * 39 = 131. An entry ends where the
    // next begins and the last ends at D, which gives 200 - 131 = 69, 260 - 200 = 60 and 300 - 260
    // = 40.
    const Bytes b = HandMade({14 + 117, 200, 260}, 300, false);
    fmttest::WriteBytes("three.bcf", b);
    FCF_LIBRARY lib;
    ASSERT_EQ(lib.Load("three.bcf", FCF_LOAD_OWNED), 0);
    EXPECT_EQ(lib.Count(), 3);
    EXPECT_EQ(lib.GetEntrySize(0), 69);
    EXPECT_EQ(lib.GetEntrySize(1), 60);
    EXPECT_EQ(lib.GetEntrySize(2), 40);
    EXPECT_EQ(lib.GetEntrySize(3), -1);
    EXPECT_EQ(lib.GetEntryInfo(2)->offset, 260u);
    EXPECT_EQ(std::memcmp(lib.GetItem(1), b.data() + 200, 60), 0);
    // Without the magic the headers stay zero.
    EXPECT_EQ(lib.GetEntryInfo(0)->name[0], 0);
    EXPECT_EQ(lib.GetEntryInfo(0)->attr1, 0);
}

TEST_F(BcfTest, WrongVersionLoadsWithZeroHeaders) {
    // Version 1, 0 instead of 0, 1: the data must still load, but the header bytes set below must
    // be ignored. The first header starts at 14, and its attr1 follows the 24-byte name.
    Bytes b = HandMade({14 + 78, 100}, 120, true, 1, 0);
    b[14] = 'n'; // would be the first header's name
    b[14 + 24] = 7;
    FCF_LIBRARY lib;
    ASSERT_EQ(lib.LoadFromMemory(b.data(), static_cast<int32_t>(b.size()), FCF_LOAD_OWNED), 0);
    EXPECT_EQ(lib.GetEntryInfo(0)->name[0], 0);
    EXPECT_EQ(lib.GetEntryInfo(0)->attr1, 0);
    // With only the version bytes put right, the same image must deliver its headers, so the
    // version alone made the difference.
    b[12] = 0;
    b[13] = 1;
    ASSERT_EQ(lib.LoadFromMemory(b.data(), static_cast<int32_t>(b.size()), FCF_LOAD_OWNED), 0);
    EXPECT_EQ(lib.GetEntryInfo(0)->name[0], 'n');
    EXPECT_EQ(lib.GetEntryInfo(0)->attr1, 7);
}

TEST_F(BcfTest, WriterRoundTripInEveryLoadMode) {
    std::vector<Bytes> contents;
    const Bytes image = Sample(10, &contents);
    fmttest::WriteBytes("ten.bcf", image);
    struct Mode {
        const char* name;
        int kind; // 0 file, 1 memory
        uint32_t flags;
    } modes[] = {{"file owned", 0, FCF_LOAD_OWNED},
                 {"file block", 0, FCF_BLOCKMEM},
                 {"memory owned", 1, FCF_LOAD_OWNED},
                 {"memory block", 1, FCF_BLOCKMEM}};
    for (const Mode& m : modes) {
        FCF_LIBRARY lib;
        const int16_t r = m.kind == 0
                              ? lib.Load("ten.bcf", m.flags)
                              : lib.LoadFromMemory(image.data(), static_cast<int32_t>(image.size()), m.flags);
        ASSERT_EQ(r, 0) << m.name;
        ASSERT_EQ(lib.Count(), 10) << m.name;
        ASSERT_EQ(lib.EntryCount(), 10) << m.name;
        for (int i = 0; i < 10; ++i) {
            const BCF_ENTRY* e = lib.GetEntryInfo(i);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(std::string(e->name), "e" + std::to_string(i)) << m.name;
            EXPECT_EQ(e->attr1, i);
            EXPECT_EQ(e->attr2, -i);
            EXPECT_EQ(e->attr3, 1000000 + i);
            EXPECT_EQ(e->attr4, -300 - i);
            EXPECT_EQ(e->attr5, 200 + i);
            ASSERT_EQ(e->size, static_cast<int32_t>(contents[i].size()));
            EXPECT_EQ(std::memcmp(lib.GetItem(i), contents[i].data(), contents[i].size()), 0)
                << m.name << " " << i;
        }
        EXPECT_EQ(lib.GetItem(10), nullptr);
        EXPECT_EQ(lib.GetItem(-1), nullptr);
        // In block mode the items point into the one block and are not owned singly; item 0 then
        // lies behind the 14 leading bytes and ten headers, at 14 + 39 * 10 = 404. Otherwise there
        // is no block and the library owns each item.
        if (m.flags & FCF_BLOCKMEM) {
            EXPECT_TRUE(lib.Flags() & PTRARY_BLOCKMEM);
            EXPECT_FALSE(lib.Flags() & PTRARY_OWNITEMS);
            EXPECT_EQ(lib.GetItem(0), static_cast<const uint8_t*>(lib.Block()) + 14 + 39 * 10);
        } else {
            EXPECT_TRUE(lib.Flags() & PTRARY_OWNITEMS);
            EXPECT_EQ(lib.Block(), nullptr);
        }
    }
}

TEST_F(BcfTest, LoadPartKeepsFileNumbering) {
    std::vector<Bytes> contents;
    fmttest::WriteBytes("ten.bcf", Sample(10, &contents));
    FCF_LIBRARY lib;
    ASSERT_EQ(lib.LoadPart("ten.bcf", 2, 3, FCF_LOAD_OWNED), 0);
    // The item array has the size of the whole file, with only slots 2 to 4 filled, so an item
    // keeps the number it has in the file.
    EXPECT_EQ(lib.Count(), 10);
    EXPECT_EQ(lib.CountUsed(), 3);
    EXPECT_EQ(lib.GetItem(1), nullptr);
    EXPECT_EQ(lib.GetItem(5), nullptr);
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(std::memcmp(lib.GetItem(i), contents[i].data(), contents[i].size()), 0);
    EXPECT_EQ(lib.GetEntrySize(9), 10); // the entry table covers the whole file
    // The last entries (up to D).
    ASSERT_EQ(lib.LoadPart("ten.bcf", 9, 1, FCF_LOAD_OWNED), 0);
    EXPECT_EQ(std::memcmp(lib.GetItem(9), contents[9].data(), 10), 0);

    // The refused ranges are an end past the last entry (8 + 3 = 11), a negative start, a start at
    // the count and an empty range. A refused call also drops what the library held before.
    struct Bad {
        int32_t first, count;
        uint32_t flags;
        const char* message;
    } bad[] = {
        {0, 1, FCF_BLOCKMEM, "FCF_LIBRARY::LoadPart, PTRARY_BLOCKMEM flag not supported!"},
        {8, 3, FCF_LOAD_OWNED, "outside the 10 entries"},
        {-1, 2, FCF_LOAD_OWNED, "outside the 10 entries"},
        {10, 1, FCF_LOAD_OWNED, "outside the 10 entries"},
        {3, 0, FCF_LOAD_OWNED, "outside the 10 entries"},
    };
    for (const Bad& b : bad) {
        fmttest::LogLines().clear();
        EXPECT_EQ(lib.LoadPart("ten.bcf", b.first, b.count, b.flags), -1) << b.first << "+" << b.count;
        EXPECT_TRUE(Logged(b.message)) << b.message;
        EXPECT_EQ(lib.Count(), 0);
        EXPECT_EQ(lib.EntryCount(), 0);
    }
}

// A library kind that counts its items, fails on a chosen entry and records releases.
class ProbeLibrary : public FCF_LIBRARY {
public:
    // Clear must run here, while the object is still a ProbeLibrary: once the base destructor
    // runs, virtual calls no longer reach this FreeItem and the releases would go uncounted.
    ~ProbeLibrary() override { Clear(); }
    void* CreateItem(void* data, int32_t size) override {
        ++created;
        // The counter is raised first, so failAt counts from 1: a value of 2 fails the second
        // created item, and -1 never matches.
        if (created == failAt) return nullptr;
        return FCF_LIBRARY::CreateItem(data, size);
    }
    void* CreateFirstItem(void* data, int32_t size) override {
        // The size identifies the entry that arrives here; in a Sample image entry 0 is the one
        // with a single byte.
        firstSeen = size;
        return FCF_LIBRARY::CreateFirstItem(data, size);
    }
    void FreeItem(void* item) override {
        ++freed;
        FCF_LIBRARY::FreeItem(item);
    }
    int created = 0;
    int failAt = -1;
    int freed = 0;
    int firstSeen = -1;
};

TEST_F(BcfTest, FailedItemFailsTheLoadAfterTheRest) {
    fmttest::WriteBytes("four.bcf", Sample(4));
    ProbeLibrary lib;
    lib.failAt = 2;
    EXPECT_EQ(lib.Load("four.bcf", FCF_LOAD_OWNED), -1);
    EXPECT_EQ(lib.created, 4); // the remaining entries are still processed
    EXPECT_EQ(lib.freed, 3);   // and released with the failed load
    EXPECT_EQ(lib.Count(), 0);
    EXPECT_EQ(lib.EntryCount(), 0);
}

TEST_F(BcfTest, ReloadReleasesTheFirstLoadsItems) {
    fmttest::WriteBytes("four.bcf", Sample(4));
    ProbeLibrary lib;
    ASSERT_EQ(lib.Load("four.bcf", FCF_LOAD_OWNED), 0);
    EXPECT_EQ(lib.freed, 0);
    ASSERT_EQ(lib.Load("four.bcf", FCF_LOAD_OWNED), 0);
    // The second load releases the four items of the first, and the block-mode load those of the
    // second, which makes 8.
    EXPECT_EQ(lib.freed, 4);
    ASSERT_EQ(lib.Load("four.bcf", FCF_BLOCKMEM), 0);
    EXPECT_EQ(lib.freed, 8);
    lib.Clear();
    EXPECT_EQ(lib.freed, 8); // block-mode items are pointers into the block
}

TEST_F(BcfTest, FirstItemFlagKeepsEntryZeroValid) {
    std::vector<Bytes> contents;
    fmttest::WriteBytes("four.bcf", Sample(4, &contents));
    ProbeLibrary lib;
    // With this flag entry 0 goes to CreateFirstItem and the other three to CreateItem, so created
    // counts 3 for four entries.
    ASSERT_EQ(lib.Load("four.bcf", FCF_LOAD_OWNED | FCF_FIRSTITEM), 0);
    EXPECT_EQ(lib.firstSeen, 1);
    EXPECT_EQ(lib.created, 3); // entries 1..3
    ASSERT_NE(lib.GetItem(0), nullptr);
    EXPECT_EQ(std::memcmp(lib.GetItem(0), contents[0].data(), 1), 0); // still readable after the load
    lib.Clear();
    EXPECT_EQ(lib.freed, 3); // item 0 is not one of the kind's items
}

TEST_F(BcfTest, EmptyContainerAndTrailingBytes) {
    BCF_WRITER w;
    Bytes image;
    ASSERT_TRUE(w.Build(&image));
    // Only the 4 bytes of D, the 8 of magic and the 2 version bytes remain; the offset table is
    // empty.
    EXPECT_EQ(image.size(), 14u);
    FCF_LIBRARY lib;
    ASSERT_EQ(lib.LoadFromMemory(image.data(), 14, FCF_LOAD_OWNED), 0);
    EXPECT_EQ(lib.Count(), 0);
    // Up to three bytes after the offset table do not make an entry.
    Bytes two = Sample(2);
    // Behind D there are now 2 * 4 + 2 = 10 bytes, which still make only two whole offsets.
    two.push_back(0xAA);
    two.push_back(0xBB);
    ASSERT_EQ(lib.LoadFromMemory(two.data(), static_cast<int32_t>(two.size()), FCF_BLOCKMEM), 0);
    EXPECT_EQ(lib.Count(), 2);
}

TEST_F(BcfTest, WriterRefusesWhatTheReaderCannotRead) {
    BCF_WRITER w;
    EXPECT_FALSE(w.Add("empty", nullptr, 0));
    EXPECT_TRUE(Logged("has no bytes"));
    // The name field has 24 bytes including the closing zero, so 23 characters are the most that
    // fit. A zero inside a name is refused as well, since a reader would take it for the end.
    EXPECT_FALSE(w.Add(std::string(24, 'n'), "x", 1));
    EXPECT_FALSE(w.Add(std::string("a\0b", 3), "x", 1));
    EXPECT_TRUE(w.Add(std::string(23, 'n'), "x", 1));
    EXPECT_EQ(w.Count(), 1u);
    ASSERT_TRUE(w.Save("one.bcf"));
    FCF_LIBRARY lib;
    ASSERT_EQ(lib.Load("one.bcf", FCF_LOAD_OWNED), 0);
    EXPECT_EQ(std::string(lib.GetEntryInfo(0)->name, 23), std::string(23, 'n'));
    EXPECT_EQ(lib.GetEntryInfo(0)->name[23], 0);
}

// Each image is refused by every load operation with a logged reason; the library stays empty.
TEST_F(BcfTest, OffsetsOutsideTheFileAreRefused) {
    // The image is 128 bytes long: D is 120, and the offsets 92 and 100 are stored at 120 and 124.
    // Most cases below change one of these three words, so that a single rule is broken at a time.
    const Bytes good = HandMade({14 + 78, 100}, 120);
    struct Case {
        const char* what;
        Bytes image;
        const char* message;
    };
    std::vector<Case> cases;
    {
        Bytes b = good;
        Put32(b, 0, 5000);
        cases.push_back({"directory beyond the end", b, "Directory offset 5000 outside the file"});
    }
    {
        Bytes b = good;
        Put32(b, 0, 2);
        cases.push_back({"directory inside the D field", b, "Directory offset 2 outside the file"});
    }
    {
        Bytes b = good;
        Put32(b, 120, 0);
        cases.push_back({"entry at offset 0", b, "Entry 0 starts at offset 0"});
    }
    {
        Bytes b = good;
        Put32(b, 124, 50);
        cases.push_back({"offsets running backwards", b, "Entry 0 (offset 92, next 50)"});
    }
    {
        Bytes b = good;
        // An entry may start no later than D, so 121 is the first offset beyond the data part.
        Put32(b, 124, 121);
        cases.push_back({"offset beyond D", b, "outside the data part"});
    }
    { cases.push_back({"headers overrun", HandMade({20, 30, 40}, 60), "descriptive headers overrun"}); }
    // Too short even for D. No message is named, so the check for a log that is not empty carries
    // this case.
    cases.push_back({"three bytes", Bytes{1, 2, 3}, ""});
    for (const Case& c : cases) {
        fmttest::WriteBytes("bad.bcf", c.image);
        // The same image goes through loading with owned items, in block mode, from memory and in
        // part, each time with a new library, so nothing carries over from the operation before.
        for (int op = 0; op < 4; ++op) {
            fmttest::LogLines().clear();
            FCF_LIBRARY lib;
            int16_t r = 0;
            switch (op) {
            case 0:
                r = lib.Load("bad.bcf", FCF_LOAD_OWNED);
                break;
            case 1:
                r = lib.Load("bad.bcf", FCF_BLOCKMEM);
                break;
            case 2:
                r = lib.LoadFromMemory(c.image.data(), static_cast<int32_t>(c.image.size()), FCF_LOAD_OWNED);
                break;
            default:
                r = lib.LoadPart("bad.bcf", 0, 1, FCF_LOAD_OWNED);
                break;
            }
            EXPECT_EQ(r, -1) << c.what << " op " << op;
            EXPECT_FALSE(fmttest::LogLines().empty()) << c.what << " op " << op;
            EXPECT_TRUE(Logged(c.message)) << c.what << " op " << op << ": " << c.message;
            EXPECT_EQ(lib.Count(), 0);
            EXPECT_EQ(lib.EntryCount(), 0);
        }
    }
    FCF_LIBRARY lib;
    // The unchanged image loads, which shows that the refusals above come from the changed words
    // and not from the layout they share.
    EXPECT_EQ(lib.LoadFromMemory(good.data(), static_cast<int32_t>(good.size()), FCF_LOAD_OWNED), 0);
    EXPECT_EQ(lib.Load("missing.bcf", FCF_LOAD_OWNED), -1);
}

} // namespace
