// The tools library: a growable pointer set, a hash table over pointer sets, a line reader for
// text streams and a queue of sized records. Each module offers plain functions and publishes
// them as a table of functions in the documented order.
//
// Out-of-range indexes and failed allocations are not reported: the operations answer null,
// -1 or false instead, and leave the structure unchanged.
#pragma once

#include <cstdint>
#include <cstdio>

// ---- pointer set ----------------------------------------------------------------------------
// Pointers in insertion order. An empty set has no array; the first growth makes 32 slots, each
// further growth doubles the capacity. The set does not own what its pointers point at.
struct PSET {
    uint32_t capacity;
    uint32_t used;
    void** pointers;
};

using PSET_FREEFN = void (*)(void* item);
using PSET_PRED = int (*)(const void* item, const void* arg); // 0: the item is the one
using PSET_CMP = int (*)(const void* item, const void* key);  // <0, 0, >0

PSET* pset_new();                                    // null without memory
void pset_free(PSET* set, PSET_FREEFN fn);           // fn for every non-null item when given
void* pset_get(const PSET* set, int32_t i);          // null out of range
void* pset_set(PSET* set, int32_t i, void* item);    // item, or null out of range
int pset_insert(PSET* set, void* item, int32_t i);   // 0 <= i <= used; 0, or -1
int pset_append(PSET* set, void* item);              // insert at used
void* pset_removeValue(PSET* set, const void* item); // the first occurrence, or null
void* pset_removeAt(PSET* set, int32_t i);           // null out of range
void* pset_removeIf(PSET* set, PSET_PRED pred, const void* arg);
int32_t pset_indexOf(const PSET* set, const void* item);
int32_t pset_findIf(const PSET* set, PSET_PRED pred, const void* arg);
// On a set sorted by cmp: cmp(item, key) 0 is a hit, negative continues above the middle.
int32_t pset_bsearch(const PSET* set, PSET_CMP cmp, const void* key);
int32_t pset_count(const PSET* set);
// Sorts by cmp(itemA, itemB) (stable, so that an inconsistent cmp cannot derail it).
void pset_sort(PSET* set, PSET_CMP cmp);
// Appends every item of other for which pset_findIf(set, pred, item) finds nothing.
PSET* pset_union(PSET* set, const PSET* other, PSET_PRED pred);
// Owned copies (memory manager) of the non-empty pieces of text between delimiters; release
// with pset_free(set, FreeMem-style function) — pset_freeString does that.
PSET* pset_split(const char* text, char delimiter);
void pset_freeString(void* s);

struct PSET_FUNCS {
    PSET* (*create)();
    void (*free)(PSET*, PSET_FREEFN);
    void* (*get)(const PSET*, int32_t);
    void* (*set)(PSET*, int32_t, void*);
    int (*insert)(PSET*, void*, int32_t);
    int (*append)(PSET*, void*);
    void* (*removeValue)(PSET*, const void*);
    void* (*removeAt)(PSET*, int32_t);
    void* (*removeIf)(PSET*, PSET_PRED, const void*);
    int32_t (*indexOf)(const PSET*, const void*);
    int32_t (*findIf)(const PSET*, PSET_PRED, const void*);
    int32_t (*bsearch)(const PSET*, PSET_CMP, const void*);
    int32_t (*count)(const PSET*);
    void (*sort)(PSET*, PSET_CMP);
    PSET* (*unite)(PSET*, const PSET*, PSET_PRED);
    PSET* (*split)(const char*, char);
};
extern const PSET_FUNCS psetFuncs;

// ---- hash table -----------------------------------------------------------------------------
using HTAB_COMPARE = int (*)(const void* key, const void* itemKey); // 0 when equal
using HTAB_KEYOF = const void* (*)(const void* item);
using HTAB_HASH = uint32_t (*)(const void* key);
struct HTAB;
using HTAB_EACHFN = void (*)(HTAB* table, void* item, void* arg);

struct HTAB {
    HTAB_COMPARE compare;
    HTAB_KEYOF keyOf;
    HTAB_HASH hash;
    PSET** h_slots; // slotCount sets, each made on first use
    uint32_t slotCount;
};

HTAB* htab_create(uint32_t slotCount, HTAB_COMPARE compare, HTAB_HASH hash, HTAB_KEYOF keyOf);
void htab_destroy(HTAB* table, PSET_FREEFN fn);
int htab_insert(HTAB* table, void* item); // appended to its bucket; 0, or -1 without memory
void* htab_find(const HTAB* table, const void* key);
void* htab_remove(HTAB* table, const void* key);
void htab_forEach(HTAB* table, HTAB_EACHFN fn, void* arg); // bucket by bucket
PSET* htab_toList(const HTAB* table);
// hash = hash * 33 + character, the character a signed byte, unsigned 32-bit arithmetic.
uint32_t htab_hashString(const void* text);
const void* htab_identity(const void* p);

struct HTAB_FUNCS {
    HTAB* (*create)(uint32_t, HTAB_COMPARE, HTAB_HASH, HTAB_KEYOF);
    void (*destroy)(HTAB*, PSET_FREEFN);
    int (*insert)(HTAB*, void*);
    void* (*find)(const HTAB*, const void*);
    void* (*remove)(HTAB*, const void*);
    void (*forEach)(HTAB*, HTAB_EACHFN, void*);
    PSET* (*toList)(const HTAB*);
    uint32_t (*hashString)(const void*);
    const void* (*identity)(const void*);
};
extern const HTAB_FUNCS htabFuncs;

// ---- line reader ----------------------------------------------------------------------------
// A new zero-terminated line without its LF (memory manager; release with FreeMem), or null
// when the stream is already at its end or in error. A call that meets the end of the stream
// before any character returns an empty line, so a stream ending in LF gives one last empty
// line before null.
char* tools_getline(FILE* stream);

struct LINE_FUNCS {
    char* (*getline)(FILE*);
};
extern const LINE_FUNCS lineFuncs;

// ---- queue ----------------------------------------------------------------------------------
struct QLIST_NODE {
    void* data;
    QLIST_NODE* next;
    uint32_t size;
};

struct QLIST {
    QLIST_NODE* first;
    QLIST_NODE* last;
    uint16_t count;
    uint32_t total;     // sum of the sizes of all records
    QLIST_NODE* cursor; // first/next iteration
};

QLIST* qlist_create();
void qlist_destroy(QLIST* q, bool freeData);           // freeData: FreeMem each record's data
int qlist_append(QLIST* q, void* data, uint32_t size); // 0, or -1 without memory
void* qlist_pop(QLIST* q, uint32_t* sizeOut);          // null when empty
int32_t qlist_count(const QLIST* q);
bool qlist_remove(QLIST* q, const void* data); // the first record holding data
void* qlist_first(QLIST* q, uint32_t* sizeOut);
void* qlist_next(QLIST* q, uint32_t* sizeOut);

struct QLIST_FUNCS {
    QLIST* (*create)();
    void (*destroy)(QLIST*, bool);
    int (*append)(QLIST*, void*, uint32_t);
    void* (*pop)(QLIST*, uint32_t*);
    int32_t (*count)(const QLIST*);
    bool (*remove)(QLIST*, const void*);
    void* (*first)(QLIST*, uint32_t*);
    void* (*next)(QLIST*, uint32_t*);
};
extern const QLIST_FUNCS qlistFuncs;
