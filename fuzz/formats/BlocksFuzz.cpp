// Block files: a file that loads is written back byte for byte.
#include "FuzzCommon.h"
#include "Res/BlockLoader.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzfmt::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFF) return 0;
    BLOCKLOADER b;
    if (!b.LoadFromMemory(data, static_cast<int32_t>(size))) {
        FUZZ_CHECK(b.Blocks().Count() == 0);
        return 0;
    }
    uint32_t n = 0;
    uint8_t* again = b.Serialise(&n);
    FUZZ_CHECK(again != nullptr);
    FUZZ_CHECK(n == size && std::memcmp(again, data, size) == 0);
    FreeMem(again);
    // Lookups over what was read.
    for (void* p = b.Blocks().First(); p != nullptr; p = b.Blocks().Next()) {
        auto* r = static_cast<BLOCK_RECORD*>(p);
        FUZZ_CHECK(b.FindBlock(r->id) != nullptr);
        b.FindChild(r, 0);
    }
    return 0;
}
