// The tools library: pointer set, hash table, line reader, queue, rectangles.
#include "Common/Shapes.h"
#include "Common/Tools.h"

#include "Base/BlMem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Exercises the containers and helpers through their C-style functions, with each test creating
// its own object, changing it step by step and releasing it at the end. The steps within a test
// depend on each other, since expected indexes, counts and totals follow from the calls before
// them. The elements of v serve only as distinct addresses; their values are not read. The
// containers store plain pointers, so the argument of the final free or destroy call decides
// whether the items are released too: null or nothing for static and local items, a real release
// for heap data.
int v[200];

// Negative, zero or positive as for qsort. The difference cannot overflow with the small numbers
// used here.
int CmpInt(const void* a, const void* b) {
    return *static_cast<const int*>(a) - *static_cast<const int*>(b);
}
// Follows the comparison convention, not the boolean one: 0 means found. Returning true for a
// match would make the find, remove and union calls pick the wrong items.
int SamePtr(const void* item, const void* arg) {
    return item == arg ? 0 : 1;
}

TEST(PsetTest, GrowthOrderAndRemoval) {
    PSET* s = psetFuncs.create();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->capacity, 0u);
    // 65 items are just enough to see three growth steps: the 1st gives capacity 32, the 33rd
    // gives 64 and the 65th gives 128, so the capacity doubles once it is full.
    for (int i = 0; i < 65; ++i) {
        ASSERT_EQ(pset_append(s, &v[i]), 0);
        if (i == 0) {
            EXPECT_EQ(s->capacity, 32u);
        }
        if (i == 32) {
            EXPECT_EQ(s->capacity, 64u);
        }
    }
    EXPECT_EQ(s->capacity, 128u);
    EXPECT_EQ(pset_count(s), 65);
    EXPECT_EQ(pset_removeAt(s, 0), &v[0]);
    EXPECT_EQ(pset_get(s, 0), &v[1]);
    EXPECT_EQ(pset_removeValue(s, &v[10]), &v[10]);
    EXPECT_EQ(pset_removeValue(s, &v[10]), nullptr);
    // v[11] started at index 11 and moved down by one for each of the two removals before it, v[0]
    // and v[10].
    EXPECT_EQ(pset_indexOf(s, &v[11]), 9);
    EXPECT_EQ(pset_insert(s, &v[199], 0), 0);
    EXPECT_EQ(pset_get(s, 0), &v[199]);
    EXPECT_EQ(pset_insert(s, &v[199], 1000), -1); // beyond used
    EXPECT_EQ(pset_removeIf(s, SamePtr, &v[199]), &v[199]);
    // The insertion at the front and its removal cancel out, so 63 items remain and v[64] is the
    // last, at index 62.
    EXPECT_EQ(pset_findIf(s, SamePtr, &v[64]), pset_count(s) - 1);
    EXPECT_EQ(pset_get(s, 1000), nullptr);
    EXPECT_EQ(pset_removeAt(s, -1), nullptr);
    pset_free(s, nullptr);
}

TEST(PsetTest, SortBsearchUnionSplit) {
    int nums[] = {5, 3, 9, 1, 7};
    PSET* s = pset_new();
    for (int& n : nums)
        pset_append(s, &n);
    pset_sort(s, CmpInt);
    std::vector<int> sorted;
    for (int i = 0; i < pset_count(s); ++i)
        sorted.push_back(*static_cast<int*>(pset_get(s, i)));
    EXPECT_EQ(sorted, (std::vector<int>{1, 3, 5, 7, 9}));
    // The binary search needs the list sorted by the same comparison function, hence the sort
    // first.
    for (int k : {1, 3, 5, 7, 9})
        EXPECT_EQ(*static_cast<int*>(pset_get(s, pset_bsearch(s, CmpInt, &k))), k);
    // One key below the smallest item, one in a gap and one above the largest.
    for (int k : {0, 4, 10})
        EXPECT_EQ(pset_bsearch(s, CmpInt, &k), -1);

    PSET* other = pset_new();
    int extra = 11;
    pset_append(other, &nums[0]); // already there
    pset_append(other, &extra);
    // Only items without a match in s are appended: &nums[0] is skipped and &extra lands at index
    // 5. Both lists then share pointers, so other is freed without touching the items.
    pset_union(s, other, SamePtr);
    EXPECT_EQ(pset_count(s), 6);
    EXPECT_EQ(pset_get(s, 5), &extra);
    pset_free(other, nullptr);
    pset_free(s, nullptr);

    PSET* parts = pset_split("a,,b,", ',');
    ASSERT_NE(parts, nullptr);
    // Empty pieces are dropped, both between the two commas and after the last one.
    ASSERT_EQ(pset_count(parts), 2);
    EXPECT_STREQ(static_cast<char*>(pset_get(parts, 0)), "a");
    EXPECT_STREQ(static_cast<char*>(pset_get(parts, 1)), "b");
    // The pieces are strings owned by the list, so here the free function has to be passed.
    pset_free(parts, pset_freeString);
}

struct Item {
    const char* key;
    int value;
};
const void* KeyOf(const void* item) {
    return static_cast<const Item*>(item)->key;
}
// The first argument is the key searched for, the second is what KeyOf took from a stored item.
int CmpKey(const void* key, const void* itemKey) {
    return std::strcmp(static_cast<const char*>(key), static_cast<const char*>(itemKey));
}
// With every key colliding, lookups can only succeed through CmpKey, and the order within a bucket
// becomes visible.
uint32_t ConstantHash(const void*) {
    return 7;
} // everything in one bucket
void Sum(HTAB*, void* item, void* arg) {
    *static_cast<int*>(arg) += static_cast<Item*>(item)->value;
}

TEST(HashTest, StringHashAndBucketsInInsertionOrder) {
    EXPECT_EQ(htab_hashString(""), 0u);
    // Each step multiplies the hash by 33 and adds the character: 97 * 33 + 98 = 3299.
    EXPECT_EQ(htab_hashString("ab"), 97u * 33u + 98u);
    // Characters are signed bytes: 0xE9 counts as -23.
    EXPECT_EQ(htab_hashString("\xE9"), static_cast<uint32_t>(-23));
    EXPECT_EQ(htabFuncs.identity(&v[0]), &v[0]);

    // Two items share the key "k" to show that duplicates are kept. The values 1, 2 and 4 add up
    // to 7, so leaving one item out would change the total.
    Item a{"k", 1}, b{"k", 2}, c{"other", 4};
    HTAB* t = htabFuncs.create(13, CmpKey, ConstantHash, KeyOf);
    ASSERT_NE(t, nullptr);
    htab_insert(t, &a);
    htab_insert(t, &b);
    htab_insert(t, &c);
    EXPECT_EQ(htab_find(t, "k"), &a); // first in insertion order
    EXPECT_EQ(htab_find(t, "none"), nullptr);
    int total = 0;
    htab_forEach(t, Sum, &total);
    EXPECT_EQ(total, 7);
    PSET* all = htab_toList(t);
    EXPECT_EQ(pset_count(all), 3);
    pset_free(all, nullptr);
    EXPECT_EQ(htab_remove(t, "k"), &a);
    // Removing by key takes out one item only; the second "k" then becomes the match.
    EXPECT_EQ(htab_find(t, "k"), &b);
    htab_destroy(t, nullptr);
}

std::vector<std::string> ReadLines(const std::string& bytes) {
    // An empty input goes through a temporary file because fmemopen may refuse a buffer of size 0.
    // The cast is harmless for the bytes, as the stream is opened for reading only.
    FILE* f = bytes.empty() ? std::tmpfile() : fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    std::vector<std::string> lines;
    // Each line is a separate allocation that the caller frees after copying it; a null pointer
    // ends the loop.
    while (char* l = tools_getline(f)) {
        lines.emplace_back(l);
        FreeMem(l);
    }
    std::fclose(f);
    return lines;
}

TEST(GetlineTest, LinesWithoutLfAndTheFinalEmptyLine) {
    // A LF at the very end is followed by one more, empty line, and an empty file likewise gives
    // one empty line.
    EXPECT_EQ(ReadLines("x\n"), (std::vector<std::string>{"x", ""}));
    EXPECT_EQ(ReadLines("a\nb"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ReadLines(""), (std::vector<std::string>{""}));
    const std::string longLine(300, 'q'); // grows past several 64-byte steps
    // Only the LF is removed; the CR stays in the line.
    EXPECT_EQ(ReadLines(longLine + "\r\n"), (std::vector<std::string>{longLine + "\r", ""}));
    EXPECT_EQ(tools_getline(nullptr), nullptr);
}

TEST(QlistTest, FifoTotalsRemoveAndIteration) {
    QLIST* q = qlistFuncs.create();
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(qlist_append(q, &v[i], static_cast<uint32_t>(10 * (i + 1))), 0);
    EXPECT_EQ(qlist_count(q), 4);
    EXPECT_EQ(q->total, 100u);
    uint32_t size = 0;
    EXPECT_EQ(qlist_pop(q, &size), &v[0]);
    EXPECT_EQ(size, 10u);
    EXPECT_TRUE(qlist_remove(q, &v[2]));
    EXPECT_FALSE(qlist_remove(q, &v[2]));
    // Sizes 10, 20, 30 and 40 add up to 100; the pop takes 10 and the removal 30, while the failed
    // second removal takes nothing.
    EXPECT_EQ(q->total, 60u);
    std::vector<void*> seen;
    for (void* p = qlist_first(q, &size); p != nullptr; p = qlist_next(q, &size))
        seen.push_back(p);
    EXPECT_EQ(seen, (std::vector<void*>{&v[1], &v[3]}));
    EXPECT_EQ(qlist_pop(q, nullptr), &v[1]);
    EXPECT_EQ(qlist_pop(q, nullptr), &v[3]);
    EXPECT_EQ(qlist_pop(q, nullptr), nullptr);
    // Emptying the queue must also clear the tail pointer, or the append below would link to a
    // record that is gone.
    EXPECT_EQ(q->last, nullptr);
    // destroy with freeData releases the records' data.
    qlist_append(q, GetMem(8), 8);
    // The elements of v have to be popped before this point: they are not heap memory and must not
    // be released with the records.
    qlist_destroy(q, true);
}

TEST(ShapesTest, OverlapClipContains) {
    SHAPE_RECT a, b, pa, pb;
    SHAPES.set(&a, -8, 4, 32, 32);
    SHAPES.set(&b, 0, 0, 800, 600);
    ASSERT_TRUE(SHAPES.clip(&a, &b, &pa, &pb));
    // The common area is x 0 to 24 and y 4 to 36. Each part is relative to its own rectangle: in a
    // it starts at 0 - (-8) = 8, in b at (0, 4).
    EXPECT_EQ((std::vector<int>{pa.x, pa.y, pa.width, pa.height}), (std::vector<int>{8, 0, 24, 32}));
    EXPECT_EQ((std::vector<int>{pb.x, pb.y, pb.width, pb.height}), (std::vector<int>{0, 4, 24, 32}));

    SHAPE_RECT left{0, 0, 10, 10}, touching{10, 0, 10, 10}, below{0, 10, 10, 10}, inside{2, 2, 2, 2};
    // Right and lower edges are exclusive: left covers x 0 to 9, so a neighbour starting at 10
    // shares no pixel with it.
    EXPECT_FALSE(SHAPES_Overlaps(&left, &touching));
    EXPECT_FALSE(SHAPES_Overlaps(&left, &below));
    EXPECT_FALSE(SHAPES_Clip(&left, &touching, &pa, &pb));
    EXPECT_TRUE(SHAPES_Overlaps(&left, &inside));
    // Near the 16-bit limit the sums must not wrap.
    SHAPE_RECT far{32000, 32000, 2000, 2000}, origin{0, 0, 10, 10};
    // 32000 + 2000 = 34000 is above 32767, the largest signed 16-bit value.
    EXPECT_FALSE(SHAPES_Overlaps(&far, &origin));

    EXPECT_TRUE(SHAPES_Contains(&left, 0, 0));
    EXPECT_TRUE(SHAPES_Contains(&left, 9, 9));
    EXPECT_FALSE(SHAPES_Contains(&left, 10, 5));
    EXPECT_FALSE(SHAPES_Contains(&left, 5, -1));
    SHAPES_SetPosition(&left, 5, 6);
    SHAPES_SetSize(&left, 7, 8);
    EXPECT_EQ((std::vector<int>{left.x, left.y, left.width, left.height}), (std::vector<int>{5, 6, 7, 8}));
    SHAPES_Reset(&left);
    EXPECT_EQ(left.width, 0);
}

} // namespace
