/*
 * Implements a growable pointer array, a chained hash table, a line reader and a linked queue, all
 * on the memory manager. The hash table keeps a pointer set per bucket and leaves growth, shifting
 * and removal to it. Allocations are made before a structure is changed, so a failed insert or
 * append leaves the stored items as they were. Containers hold bare pointers and release the items
 * only when the caller asks for it on destruction. The function tables at the end of each section
 * expose the same functions.
 */
#include "Common/Tools.h"

#include "Base/BlMem.h"

#include <algorithm>
#include <cstring>

// ---- pointer set ----------------------------------------------------------------------------

PSET* pset_new() {
    auto* set = static_cast<PSET*>(CORV_GETMEM(sizeof(PSET)));
    if (set == nullptr) return nullptr;
    set->capacity = 0;
    set->used = 0;
    set->pointers = nullptr;
    return set;
}

// A null fn leaves the items alone, which suits sets that merely list pointers owned elsewhere.
// The array goes before the set because its address is stored in the set.
void pset_free(PSET* set, PSET_FREEFN fn) {
    if (set == nullptr) return;
    if (fn != nullptr)
        for (uint32_t i = 0; i < set->used; ++i)
            if (set->pointers[i] != nullptr) fn(set->pointers[i]);
    CORV_FREEMEM(set->pointers);
    CORV_FREEMEM(set);
}

// Moves the items to a larger array, doubling from 32 to 64, 128 and so on. The old array is
// released only after the copy, so a failure leaves the set usable.
static bool Grow(PSET* set) {
    const uint32_t cap = set->capacity == 0 ? 32 : set->capacity * 2;
    // The first test catches a doubling that wrapped. The second keeps the byte count within 32
    // bits: with 8-byte pointers, 0x1FFFFFFF slots take 0xFFFFFFF8 bytes.
    if (cap < set->capacity || cap > 0x1FFFFFFFu) return false;
    auto* p = static_cast<void**>(CORV_GETMEM(cap * static_cast<uint32_t>(sizeof(void*))));
    if (p == nullptr) return false;
    // Slots from used upwards are kept null; pset_removeAt maintains the same rule.
    std::memset(p, 0, cap * sizeof(void*));
    if (set->used > 0) std::memcpy(p, set->pointers, set->used * sizeof(void*));
    CORV_FREEMEM(set->pointers);
    set->pointers = p;
    set->capacity = cap;
    return true;
}

// A null result can also be a stored null item; pset_count tells the two apart.
void* pset_get(const PSET* set, int32_t i) {
    if (set == nullptr || i < 0 || static_cast<uint32_t>(i) >= set->used) return nullptr;
    return set->pointers[i];
}

void* pset_set(PSET* set, int32_t i, void* item) {
    if (set == nullptr || i < 0 || static_cast<uint32_t>(i) >= set->used) return nullptr;
    set->pointers[i] = item;
    return item;
}

// An index equal to used is allowed and appends. Growth comes before the shift, because the shift
// needs one free slot at the end.
int pset_insert(PSET* set, void* item, int32_t i) {
    if (set == nullptr || i < 0 || static_cast<uint32_t>(i) > set->used) return -1;
    if (set->used == set->capacity && !Grow(set)) return -1;
    const auto at = static_cast<uint32_t>(i);
    // The ranges overlap, so this has to be memmove. Inserting at 1 with used 4 moves three
    // pointers from slots 1 to 3 into slots 2 to 4.
    std::memmove(set->pointers + at + 1, set->pointers + at, (set->used - at) * sizeof(void*));
    set->pointers[at] = item;
    ++set->used;
    return 0;
}

int pset_append(PSET* set, void* item) {
    if (set == nullptr) return -1;
    return pset_insert(set, item, static_cast<int32_t>(set->used));
}

// Closes the gap and keeps the order of the rest, so later indexes drop by one. The item is handed
// back without being freed, and the capacity does not shrink.
void* pset_removeAt(PSET* set, int32_t i) {
    if (set == nullptr || i < 0 || static_cast<uint32_t>(i) >= set->used) return nullptr;
    const auto at = static_cast<uint32_t>(i);
    void* item = set->pointers[at];
    std::memmove(set->pointers + at, set->pointers + at + 1, (set->used - at - 1) * sizeof(void*));
    --set->used;
    set->pointers[set->used] = nullptr;
    return item;
}

int32_t pset_indexOf(const PSET* set, const void* item) {
    if (set == nullptr) return -1;
    for (uint32_t i = 0; i < set->used; ++i)
        if (set->pointers[i] == item) return static_cast<int32_t>(i);
    return -1;
}

void* pset_removeValue(PSET* set, const void* item) {
    const int32_t i = pset_indexOf(set, item);
    return i < 0 ? nullptr : pset_removeAt(set, i);
}

int32_t pset_findIf(const PSET* set, PSET_PRED pred, const void* arg) {
    if (set == nullptr || pred == nullptr) return -1;
    for (uint32_t i = 0; i < set->used; ++i)
        if (pred(set->pointers[i], arg) == 0) return static_cast<int32_t>(i);
    return -1;
}

void* pset_removeIf(PSET* set, PSET_PRED pred, const void* arg) {
    const int32_t i = pset_findIf(set, pred, arg);
    return i < 0 ? nullptr : pset_removeAt(set, i);
}

// With equal keys, the hit can be any one of them, not necessarily the first.
int32_t pset_bsearch(const PSET* set, PSET_CMP cmp, const void* key) {
    if (set == nullptr || cmp == nullptr || set->used == 0) return -1;
    // Signed 64-bit bounds let high reach -1 when the key lies below the first item, and the sum
    // for the middle cannot overflow.
    int64_t low = 0;
    int64_t high = static_cast<int64_t>(set->used) - 1;
    while (low <= high) {
        const int64_t mid = (low + high) / 2;
        const int c = cmp(set->pointers[mid], key);
        if (c == 0) return static_cast<int32_t>(mid);
        if (c < 0)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return -1;
}

int32_t pset_count(const PSET* set) {
    return set == nullptr ? 0 : static_cast<int32_t>(set->used);
}

// The three-way cmp is turned into the less-than test that the standard sort expects. Sets with
// fewer than two items return early, which also keeps a null array out of the sort.
void pset_sort(PSET* set, PSET_CMP cmp) {
    if (set == nullptr || cmp == nullptr || set->used < 2) return;
    std::stable_sort(set->pointers, set->pointers + set->used,
                     [cmp](const void* a, const void* b) { return cmp(a, b) < 0; });
}

// Each search covers items appended earlier in the same call, so matching items within other are
// added once. The pred receives the item already in set first and the candidate second.
PSET* pset_union(PSET* set, const PSET* other, PSET_PRED pred) {
    if (set == nullptr || other == nullptr || pred == nullptr) return set;
    const uint32_t n = other->used; // other may be set itself
    for (uint32_t i = 0; i < n; ++i) {
        // The array is read through other on every pass, because when other is set itself an
        // append may replace the array.
        void* item = other->pointers[i];
        if (pset_findIf(set, pred, item) < 0) pset_append(set, item);
    }
    return set;
}

void pset_freeString(void* s) {
    CORV_FREEMEM(s);
}

// Runs of delimiters count as one, and those at either end produce nothing: ",a,,b," with a comma
// gives "a" and "b". A null text gives an empty set, while null means that memory ran out.
PSET* pset_split(const char* text, char delimiter) {
    PSET* set = pset_new();
    if (set == nullptr || text == nullptr) return set;
    const char* p = text;
    while (*p != '\0') {
        while (*p == delimiter && *p != '\0')
            ++p;
        if (*p == '\0') break;
        const char* start = p;
        while (*p != '\0' && *p != delimiter)
            ++p;
        const auto len = static_cast<uint32_t>(p - start);
        auto* piece = static_cast<char*>(CORV_GETMEM(len + 1));
        // A piece that was not appended is not yet in the set, so it is freed separately before
        // pset_free releases the earlier ones.
        if (piece == nullptr || pset_append(set, piece) != 0) {
            CORV_FREEMEM(piece);
            pset_free(set, pset_freeString);
            return nullptr;
        }
        std::memcpy(piece, start, len);
        piece[len] = '\0';
    }
    return set;
}

// Entries are positional and must follow the member order of PSET_FUNCS.
const PSET_FUNCS psetFuncs = {pset_new,      pset_free,    pset_get,         pset_set,
                              pset_insert,   pset_append,  pset_removeValue, pset_removeAt,
                              pset_removeIf, pset_indexOf, pset_findIf,      pset_bsearch,
                              pset_count,    pset_sort,    pset_union,       pset_split};

// ---- hash table -----------------------------------------------------------------------------

HTAB* htab_create(uint32_t slotCount, HTAB_COMPARE compare, HTAB_HASH hash, HTAB_KEYOF keyOf) {
    // A slot count of zero would make the modulo that picks a bucket divide by zero. The upper
    // limit keeps the byte size of the slot array within 32 bits.
    if (slotCount == 0 || compare == nullptr || hash == nullptr || keyOf == nullptr ||
        slotCount > 0x1FFFFFFFu)
        return nullptr;
    auto* t = static_cast<HTAB*>(CORV_GETMEM(sizeof(HTAB)));
    if (t == nullptr) return nullptr;
    t->h_slots = static_cast<PSET**>(CORV_GETMEM(slotCount * static_cast<uint32_t>(sizeof(PSET*))));
    if (t->h_slots == nullptr) {
        CORV_FREEMEM(t);
        return nullptr;
    }
    // A null slot marks a bucket that has not been used; lookups and walks rely on this.
    std::memset(t->h_slots, 0, slotCount * sizeof(PSET*));
    t->compare = compare;
    t->hash = hash;
    t->keyOf = keyOf;
    t->slotCount = slotCount;
    return t;
}

// Passing fn on to every bucket releases the items too; with null only the table and its sets go.
void htab_destroy(HTAB* table, PSET_FREEFN fn) {
    if (table == nullptr) return;
    for (uint32_t i = 0; i < table->slotCount; ++i)
        pset_free(table->h_slots[i], fn);
    CORV_FREEMEM(table->h_slots);
    CORV_FREEMEM(table);
}

// Equal keys are not checked for. A second item with the same key lands behind the first in the
// same bucket, and find and remove reach the earlier one first.
int htab_insert(HTAB* table, void* item) {
    if (table == nullptr) return -1;
    // The bucket depends on the key at insertion, so a key must not change while its item is in
    // the table.
    const uint32_t b = table->hash(table->keyOf(item)) % table->slotCount;
    if (table->h_slots[b] == nullptr) {
        table->h_slots[b] = pset_new();
        if (table->h_slots[b] == nullptr) return -1;
    }
    return pset_append(table->h_slots[b], item);
}

// Different keys can share a bucket, so the keys themselves are compared. The searched key is the
// first argument of compare and the item's key the second.
static int32_t FindInBucket(const HTAB* table, const PSET* bucket, const void* key) {
    if (bucket == nullptr) return -1;
    for (uint32_t i = 0; i < bucket->used; ++i)
        if (table->compare(key, table->keyOf(bucket->pointers[i])) == 0) return static_cast<int32_t>(i);
    return -1;
}

void* htab_find(const HTAB* table, const void* key) {
    if (table == nullptr) return nullptr;
    const PSET* bucket = table->h_slots[table->hash(key) % table->slotCount];
    const int32_t i = FindInBucket(table, bucket, key);
    return i < 0 ? nullptr : bucket->pointers[i];
}

// The emptied bucket set stays in its slot for later inserts.
void* htab_remove(HTAB* table, const void* key) {
    if (table == nullptr) return nullptr;
    PSET* bucket = table->h_slots[table->hash(key) % table->slotCount];
    const int32_t i = FindInBucket(table, bucket, key);
    return i < 0 ? nullptr : pset_removeAt(bucket, i);
}

void htab_forEach(HTAB* table, HTAB_EACHFN fn, void* arg) {
    if (table == nullptr || fn == nullptr) return;
    for (uint32_t b = 0; b < table->slotCount; ++b) {
        PSET* bucket = table->h_slots[b];
        // The count is read again at each step, so items that fn adds to the current bucket are
        // visited as well.
        for (uint32_t i = 0; bucket != nullptr && i < bucket->used; ++i)
            fn(table, bucket->pointers[i], arg);
    }
}

// The list is a snapshot in bucket order holding the same item pointers, so the caller frees it
// with a null fn if the table still uses the items.
PSET* htab_toList(const HTAB* table) {
    if (table == nullptr) return nullptr;
    PSET* out = pset_new();
    if (out == nullptr) return nullptr;
    for (uint32_t b = 0; b < table->slotCount; ++b) {
        const PSET* bucket = table->h_slots[b];
        for (uint32_t i = 0; bucket != nullptr && i < bucket->used; ++i) {
            if (pset_append(out, bucket->pointers[i]) != 0) {
                pset_free(out, nullptr);
                return nullptr;
            }
        }
    }
    return out;
}

// "ab" gives 97 * 33 + 98 = 3299. A byte of 0xFF counts as -1, which adds 0xFFFFFFFF modulo 2^32.
// Null hashes to 0, like the empty string.
uint32_t htab_hashString(const void* text) {
    uint32_t h = 0;
    if (text == nullptr) return 0;
    for (const auto* p = static_cast<const signed char*>(text); *p != 0; ++p)
        h = h * 33u + static_cast<uint32_t>(static_cast<int32_t>(*p));
    return h;
}

// Serves as keyOf when the stored item is its own key, for example a table of strings.
const void* htab_identity(const void* p) {
    return p;
}

const HTAB_FUNCS htabFuncs = {htab_create,  htab_destroy, htab_insert,     htab_find,    htab_remove,
                              htab_forEach, htab_toList,  htab_hashString, htab_identity};

// ---- line reader ----------------------------------------------------------------------------

char* tools_getline(FILE* stream) {
    if (stream == nullptr || feof(stream) || ferror(stream)) return nullptr;
    uint32_t cap = 64;
    uint32_t len = 0;
    auto* buf = static_cast<char*>(CORV_GETMEM(cap));
    if (buf == nullptr) return nullptr;
    for (;;) {
        // The result stays an int so that a byte of 0xFF differs from EOF.
        const int c = fgetc(stream);
        if (c == EOF) {
            // A read error discards the partial line, whereas a plain end of stream returns what
            // was collected.
            if (ferror(stream)) {
                CORV_FREEMEM(buf);
                return nullptr;
            }
            break;
        }
        if (c == '\n') break;
        // One byte is reserved for the terminator: 64 bytes hold 63 characters, and the next one
        // enlarges the buffer to 128.
        if (len + 1 >= cap) {
            if (cap > 0x7FFFFFFFu - 64) {
                CORV_FREEMEM(buf);
                return nullptr;
            }
            auto* bigger = static_cast<char*>(CORV_GETMEM(cap + 64));
            if (bigger == nullptr) {
                CORV_FREEMEM(buf);
                return nullptr;
            }
            std::memcpy(bigger, buf, len);
            CORV_FREEMEM(buf);
            buf = bigger;
            cap += 64;
        }
        buf[len++] = static_cast<char>(c);
    }
    buf[len] = '\0';
    return buf;
}

const LINE_FUNCS lineFuncs = {tools_getline};

// ---- queue ----------------------------------------------------------------------------------

QLIST* qlist_create() {
    auto* q = static_cast<QLIST*>(CORV_GETMEM(sizeof(QLIST)));
    if (q == nullptr) return nullptr;
    q->first = q->last = q->cursor = nullptr;
    q->count = 0;
    q->total = 0;
    return q;
}

void qlist_destroy(QLIST* q, bool freeData) {
    if (q == nullptr) return;
    QLIST_NODE* n = q->first;
    while (n != nullptr) {
        // The link is read before the node that holds it is freed.
        QLIST_NODE* next = n->next;
        if (freeData) CORV_FREEMEM(n->data);
        CORV_FREEMEM(n);
        n = next;
    }
    CORV_FREEMEM(q);
}

int qlist_append(QLIST* q, void* data, uint32_t size) {
    // The counter has 16 bits, so a record beyond 65535 would wrap it to 0.
    if (q == nullptr || q->count == 0xFFFF) return -1;
    auto* n = static_cast<QLIST_NODE*>(CORV_GETMEM(sizeof(QLIST_NODE)));
    if (n == nullptr) return -1;
    n->data = data;
    n->size = size;
    n->next = nullptr;
    if (q->last != nullptr)
        q->last->next = n;
    else
        q->first = n;
    q->last = n;
    ++q->count;
    q->total += size;
    return 0;
}

// prev must be the node directly before n, or null when n is the first. The caller has to take
// data and size out beforehand, because n is freed here.
static void Unlink(QLIST* q, QLIST_NODE* prev, QLIST_NODE* n) {
    if (prev != nullptr)
        prev->next = n->next;
    else
        q->first = n->next;
    if (q->last == n) q->last = prev;
    // With records A, B, C and the cursor on B, removing B sets it to A, so the next step yields
    // C. Removing A under the cursor leaves null, from which qlist_next starts at the new first
    // record.
    if (q->cursor == n) q->cursor = prev; // the next qlist_next continues after the removed record
    --q->count;
    q->total -= n->size;
    CORV_FREEMEM(n);
}

// The data passes to the caller unfreed. On an empty queue sizeOut is left untouched.
void* qlist_pop(QLIST* q, uint32_t* sizeOut) {
    if (q == nullptr || q->first == nullptr) return nullptr;
    QLIST_NODE* n = q->first;
    void* data = n->data;
    if (sizeOut != nullptr) *sizeOut = n->size;
    Unlink(q, nullptr, n);
    return data;
}

int32_t qlist_count(const QLIST* q) {
    return q == nullptr ? 0 : q->count;
}

bool qlist_remove(QLIST* q, const void* data) {
    if (q == nullptr) return false;
    QLIST_NODE* prev = nullptr;
    for (QLIST_NODE* n = q->first; n != nullptr; prev = n, n = n->next) {
        if (n->data == data) {
            Unlink(q, prev, n);
            return true;
        }
    }
    return false;
}

void* qlist_first(QLIST* q, uint32_t* sizeOut) {
    if (q == nullptr) return nullptr;
    q->cursor = q->first;
    if (q->cursor == nullptr) return nullptr;
    if (sizeOut != nullptr) *sizeOut = q->cursor->size;
    return q->cursor->data;
}

// A null cursor means before the start, so calling again after the walk has returned null begins a
// new round.
void* qlist_next(QLIST* q, uint32_t* sizeOut) {
    if (q == nullptr) return nullptr;
    q->cursor = q->cursor != nullptr ? q->cursor->next : q->first;
    if (q->cursor == nullptr) return nullptr;
    if (sizeOut != nullptr) *sizeOut = q->cursor->size;
    return q->cursor->data;
}

// pop, first and next share a signature, so a wrong order here would compile unnoticed.
const QLIST_FUNCS qlistFuncs = {qlist_create, qlist_destroy, qlist_append, qlist_pop,
                                qlist_count,  qlist_remove,  qlist_first,  qlist_next};
