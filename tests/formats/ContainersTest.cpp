// DLList, List, PTRARY with the directory listing, PFID.
#include "FormatsTestUtil.h"

#include "Base/BlMem.h"
#include "Containers/DLList.h"
#include "Containers/List.h"
#include "Containers/Pfid.h"
#include "Containers/PtrAry.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Checks the pointer containers, the directory listing built on one of them, and the id table. The
// containers hold plain pointers, so the tests use the addresses of this array's elements as
// recognisable items; the integers themselves are not read or written. The two list types are
// followed through a cursor that insertions and removals must keep right, PTRARY through slots
// that stay put when a neighbour goes, and PFID through the order in which ids are handed out
// again. Items in an owning array come from GetMem instead, since the array releases them.
int v[8];

// Collects the items with the list's own cursor, so the caller's position is lost: after the last
// Next the cursor is off the list and has to be set again.
std::vector<void*> Walk(DLList& l) {
    std::vector<void*> out;
    for (void* p = l.First(); p != nullptr; p = l.Next())
        out.push_back(p);
    return out;
}

TEST(DLListTest, CursorInsertRemoveAndIndexes) {
    DLList l;
    ASSERT_TRUE(l.Append(&v[1]));
    ASSERT_TRUE(l.Append(&v[3]));
    ASSERT_TRUE(l.Prepend(&v[0]));
    // Append and Prepend do not place the cursor; it stays unset until a call such as GoTo or
    // First.
    EXPECT_EQ(l.CurrentIndex(), -1);
    EXPECT_EQ(l.GoTo(2), &v[3]);
    ASSERT_TRUE(l.InsertBefore(&v[2])); // before v3: the cursor's index moves up
    EXPECT_EQ(l.CurrentIndex(), 3);
    EXPECT_EQ(l.Current(), &v[3]);
    ASSERT_TRUE(l.InsertAfter(&v[4]));
    EXPECT_EQ(Walk(l), (std::vector<void*>{&v[0], &v[1], &v[2], &v[3], &v[4]}));
    EXPECT_EQ(l.GetAt(4), &v[4]);
    EXPECT_EQ(l.GetAt(5), nullptr); // GetAt(count) is none
    EXPECT_EQ(l.GetAt(-1), nullptr);
    EXPECT_EQ(l.IndexOf(&v[2]), 2);
    EXPECT_EQ(l.IndexOf(&v[7]), -1);
    EXPECT_EQ(l.Last(), &v[4]);
    EXPECT_EQ(l.CurrentIndex(), 4);
    EXPECT_EQ(l.Prev(), &v[3]);
    EXPECT_EQ(l.Next(), &v[4]);
    EXPECT_EQ(l.Next(), nullptr);
    EXPECT_EQ(l.CurrentIndex(), -1);
    // No cursor: InsertBefore and InsertAfter append.
    ASSERT_TRUE(l.InsertBefore(&v[5]));
    EXPECT_EQ(l.GetAt(5), &v[5]);
}

TEST(DLListTest, RemovingWhileWalking) {
    DLList l;
    for (int i = 0; i < 6; ++i)
        l.Append(&v[i]);
    // Remove the even ones with RemoveCurrent + Current, the documented loop.
    void* p = l.First();
    while (p != nullptr) {
        // The position in v, found by pointer subtraction, decides what goes: v0, v2 and v4 are
        // removed.
        if ((static_cast<int*>(p) - v) % 2 == 0) {
            // Afterwards the cursor already stands on the following node, so the loop reads
            // Current. Calling Next here would skip an item.
            l.RemoveCurrent();
            p = l.Current();
        } else {
            p = l.Next();
        }
    }
    EXPECT_EQ(Walk(l), (std::vector<void*>{&v[1], &v[3], &v[5]}));
    // Remove moves a cursor on the node to the next one and keeps the index right.
    l.GoTo(1);
    // The list is v1, v3, v5 with the cursor at index 1. Remove returns the number of items left,
    // and v5 moves into index 1.
    EXPECT_EQ(l.Remove(&v[3]), 2);
    EXPECT_EQ(l.Current(), &v[5]);
    EXPECT_EQ(l.CurrentIndex(), 1);
    // External iteration with RemoveAt, including the first node, leaves the cursor alone.
    l.Append(&v[6]);
    DLLIST_ITER it = nullptr;
    std::vector<void*> seen;
    for (void* q = l.IterFirst(&it); q != nullptr; q = l.IterNext(&it)) {
        seen.push_back(q);
        // RemoveAt takes the iterator's address and leaves it usable, so the IterNext that follows
        // still reaches the item after the removed one.
        if (q != &v[6]) l.RemoveAt(&it);
    }
    EXPECT_EQ(seen, (std::vector<void*>{&v[1], &v[5], &v[6]}));
    EXPECT_EQ(l.Count(), 1);
    EXPECT_EQ(l.Current(), &v[6]); // its node (v5) went: the cursor moved on to the next
    // The cursor stood on v5 at index 1. Removing v1 brings that down to 0, and removing v5 passes
    // the cursor to v6, which is then at 0 as well.
    EXPECT_EQ(l.CurrentIndex(), 0);
}

TEST(DLListTest, RemoveTakesOnlyTheFirstOfADuplicate) {
    DLList l;
    l.Append(&v[1]);
    l.Append(&v[2]);
    l.Append(&v[1]);
    EXPECT_EQ(l.Remove(&v[1]), 2);
    EXPECT_EQ(l.GetAt(0), &v[2]);
    EXPECT_EQ(l.GetAt(1), &v[1]);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.First(), nullptr);
    EXPECT_EQ(l.CurrentIndex(), -1);
}

// A list node identified by its key. The optional counter goes up on destruction, which lets a
// test tell unlinking from deleting.
class Named : public LIST_NODE {
public:
    explicit Named(int k, int* destroyed = nullptr) : key(k), destroyedCount(destroyed) {}
    ~Named() override {
        if (destroyedCount != nullptr) ++*destroyedCount;
    }
    // Compares keys and not addresses, so a separate probe object can stand for a node in the
    // list. A null or a node of another type does not match.
    bool Match(const LIST_NODE* other) const override {
        const auto* n = dynamic_cast<const Named*>(other);
        return n != nullptr && n->key == key;
    }
    int key;
    int* destroyedCount;
};

TEST(ListTest, IntrusiveNodesFindMoveRemove) {
    int destroyed = 0;
    List l;
    auto* a = new Named(1, &destroyed);
    auto* b = new Named(2, &destroyed);
    auto* c = new Named(3, &destroyed);
    l.Append(a);
    l.Append(c);
    l.First();
    // First made a the current node, so b lands between a and c and becomes current itself.
    l.InsertAfterCurrent(b);
    EXPECT_EQ(l.Current(), b);
    EXPECT_EQ(l.Count(), 3);
    // Lives on the stack and is not linked into the list; it has no counter, so its own end does
    // not disturb the count of destroyed nodes.
    Named probe(1);
    EXPECT_EQ(l.Find(&probe), a);
    EXPECT_TRUE(l.MoveToEnd(&probe)); // 2, 3, 1
    EXPECT_EQ(l.First(), b);
    EXPECT_EQ(l.Next(), c);
    EXPECT_EQ(l.Next(), a);
    // RemoveCurrent on the last node: current becomes the (new) last.
    EXPECT_EQ(l.RemoveCurrent(true), nullptr);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(l.Current(), c);
    EXPECT_TRUE(l.Remove(b)); // unlinked, not destroyed
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(l.Current(), c);
    // Remove handed b back to the test, which must delete it. With a gone before and c deleted by
    // Clear(true), the count reaches 3.
    delete b;
    l.Clear(true);
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(l.Count(), 0);
}

TEST(ListTest, ValueNodes) {
    List l;
    for (int32_t x : {5, 7, 9})
        ASSERT_TRUE(l.AppendValue(x));
    int32_t x = 0;
    ASSERT_TRUE(l.FirstValue(&x));
    EXPECT_EQ(x, 5);
    ASSERT_TRUE(l.InsertValue(6)); // after the current (5)
    EXPECT_TRUE(l.RemoveValue(7));
    EXPECT_FALSE(l.RemoveValue(42));
    std::vector<int32_t> got;
    for (bool ok = l.FirstValue(&x); ok; ok = l.NextValue(&x))
        got.push_back(x);
    EXPECT_EQ(got, (std::vector<int32_t>{5, 6, 9}));
}

TEST(PtrAryTest, FixedSlotsOwnershipAndIteration) {
    PTRARY a;
    EXPECT_EQ(a.Add(&v[0]), -1); // not initialised
    // Four slots and no owning flag. The items are elements of a global array, so the container
    // must not try to release them.
    ASSERT_EQ(a.Init(4, 0), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a.Add(&v[i]), i);
    EXPECT_EQ(a.Add(&v[4]), -1); // full; the array does not grow
    a.RemoveAt(1);
    // Add fills the free slot 1 instead of moving other items, so indexes held elsewhere stay
    // valid.
    EXPECT_EQ(a.Add(&v[5]), 1);
    EXPECT_EQ(a.Put(1, &v[6]), -1); // slot taken
    a.Forget(&v[2]);
    EXPECT_EQ(a.Put(2, &v[6]), 0);
    EXPECT_EQ(a.CountUsed(), 4);
    a.RemoveAt(0);
    std::vector<void*> seen;
    for (void* p = a.IterFirst(); p != nullptr; p = a.IterNext())
        seen.push_back(p);
    // The slots are now empty, v5, v6, v3. Iteration passes over the empty slot 0 and does not
    // stop there.
    EXPECT_EQ(seen, (std::vector<void*>{&v[5], &v[6], &v[3]}));
    EXPECT_EQ(a.Get(9), nullptr);
    EXPECT_EQ(a.Get(-1), nullptr);
}

class CountingAry : public PTRARY {
public:
    // Once the base destructor runs, virtual calls no longer reach this class's FreeItem. Clearing
    // here lets leftover items still go through the override.
    ~CountingAry() override { Clear(); }
    void FreeItem(void* item) override {
        freed.push_back(item);
        PTRARY::FreeItem(item);
    }
    std::vector<void*> freed;
};

TEST(PtrAryTest, OwningArrayDeletesThroughFreeItemAndReinitReleasesOldItems) {
    CountingAry a;
    ASSERT_EQ(a.Init(3, PTRARY_OWNITEMS), 0);
    void* x = GetMem(4);
    void* y = GetMem(4);
    a.Add(x);
    a.Add(y);
    a.Remove(x);
    EXPECT_EQ(a.freed, std::vector<void*>{x});
    // A second Init releases what the first one held under the old (owning) flags.
    ASSERT_EQ(a.Init(0, 0), 0);
    EXPECT_EQ(a.freed, (std::vector<void*>{x, y}));
    EXPECT_TRUE(a.Flags() & PTRARY_NOARRAY);
    EXPECT_TRUE(a.Flags() & PTRARY_INITDONE);
    // Zero slots leave the array initialised but without storage, so there is no room to add
    // anything.
    EXPECT_EQ(a.Add(&v[0]), -1);
}

class ListDirTest : public fmttest::FormatsTest {};

TEST_F(ListDirTest, PatternsOrderAndAttributes) {
    namespace fs = std::filesystem;
    fs::create_directory("d");
    fs::create_directory("d/Sub");
    for (const char* f : {"d/b.BCF", "d/a.bcf", "d/readme", "d/c.txt"})
        fmttest::WriteBytes(f, "x");
    PTRARY* all = PTRARY_ListDirectory("d", "*.*");
    ASSERT_NE(all, nullptr);
    std::vector<std::string> names;
    for (void* p = all->IterFirst(); p != nullptr; p = all->IterNext())
        names.push_back(static_cast<DIRENTRY*>(p)->name);
    // "*.*" also matches readme, which has no dot. The order ignores case: a plain byte comparison
    // would put Sub first.
    EXPECT_EQ(names, (std::vector<std::string>{"a.bcf", "b.BCF", "c.txt", "readme", "Sub"}));
    EXPECT_EQ(static_cast<DIRENTRY*>(all->Get(4))->attributes & DIRENTRY_DIRECTORY, DIRENTRY_DIRECTORY);
    EXPECT_EQ(static_cast<DIRENTRY*>(all->Get(0))->attributes & DIRENTRY_FILE, DIRENTRY_FILE);
    EXPECT_EQ(all->Flags() & (PTRARY_OWNITEMS | PTRARY_SINGLE), PTRARY_OWNITEMS | PTRARY_SINGLE);
    all->Destroy();

    // The pattern may carry a directory part; a trailing separator on the directory is kept single.
    PTRARY* bcf = PTRARY_ListDirectory(".\\", "d\\*.bcf");
    ASSERT_NE(bcf, nullptr);
    EXPECT_EQ(bcf->Count(), 2);
    bcf->Destroy();
    // No match gives null and not an empty array, so callers must test the result before
    // iterating.
    EXPECT_EQ(PTRARY_ListDirectory("d", "*.gro"), nullptr);
    EXPECT_EQ(PTRARY_ListDirectory("missing", "*.*"), nullptr);
}

TEST(PfidTest, IdsLowestFirstGrowthAndReuse) {
    PFID t;
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(t.Alloc(), i);
    EXPECT_EQ(t.Count(), 100);
    EXPECT_EQ(t.Alloc(), 100); // the 101st grows by 100
    EXPECT_EQ(t.Count(), 200);
    t.Set(5, &v[5]);
    EXPECT_EQ(t.Get(5), &v[5]);
    t.Release(5);
    EXPECT_EQ(t.Get(5), nullptr);
    EXPECT_FALSE(t.Set(5, &v[5])); // unused id
    EXPECT_EQ(t.Alloc(), 5);
    t.Release(7);
    t.Release(7); // twice: the id is pushed once
    EXPECT_EQ(t.Alloc(), 7);
    // The released ids 5 and 7 have been used up, so numbering goes on after 100. Had 7 been
    // stored twice, it would come out again here.
    EXPECT_EQ(t.Alloc(), 101);
    // Ids 0 to 101 are in use, which makes 102, although the table has room for 200.
    EXPECT_EQ(t.UsedCount(), 102);
    EXPECT_EQ(t.Get(-1), nullptr);
    EXPECT_EQ(t.Get(100000), nullptr);
    t.Free();
    EXPECT_EQ(t.Alloc(), 0);
}

} // namespace
