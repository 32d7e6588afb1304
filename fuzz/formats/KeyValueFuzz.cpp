// Key/value text: parse, query, write back, and read the written text again: the second
// writing must equal the first.
#include "FuzzCommon.h"
#include "Res/TextInfoLoader.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzfmt::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFF) return 0;
    TextInfoLoader t;
    t.useData(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
    for (const TIL_ENTRY* e = t.FirstEntry(); e != nullptr; e = e->next) {
        if (e->plainLine) continue;
        const int32_t count = t.GetCount(e->key);
        FUZZ_CHECK(!t.notFound);
        for (int32_t i = -1; i <= count; ++i) {
            t.GetString(e->key, i);
            t.GetInt(e->key, i);
            t.GetFloat(e->key, i);
            t.GetBool(e->key, i);
        }
    }
    uint32_t n1 = 0;
    char* first = t.BuildText(&n1);
    FUZZ_CHECK(first != nullptr);
    FUZZ_CHECK(std::strlen(first) == n1);
    TextInfoLoader again;
    again.useData(first, static_cast<int32_t>(n1));
    uint32_t n2 = 0;
    char* second = again.BuildText(&n2);
    FUZZ_CHECK(second != nullptr);
    FUZZ_CHECK(n1 == n2 && std::memcmp(first, second, n1) == 0);
    FreeMem(first);
    FreeMem(second);
    // A value set through the writer reads back.
    if (again.SetValue("fuzz", "a,b")) {
        FUZZ_CHECK(std::strcmp(again.GetString("FUZZ", 1), "b") == 0);
    }
    return 0;
}
