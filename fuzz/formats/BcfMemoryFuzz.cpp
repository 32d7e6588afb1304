// BCF container images loaded from memory in every load mode.
#include "BcfCheck.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzfmt::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFF) return 0;
    const auto n = static_cast<int32_t>(size);
    FCF_LIBRARY block;
    if (block.LoadFromMemory(data, n, FCF_BLOCKMEM) == 0) {
        fuzzfmt::CheckAgainstImage(block, data, size);
        fuzzfmt::CheckRewrite(block);
    }
    FCF_LIBRARY owned;
    if (owned.LoadFromMemory(data, n, FCF_LOAD_OWNED) == 0) fuzzfmt::CheckAgainstImage(owned, data, size);
    FCF_LIBRARY first;
    if (first.LoadFromMemory(data, n, FCF_LOAD_OWNED | FCF_FIRSTITEM) == 0 && first.Count() > 0)
        fuzzfmt::CheckAgainstImage(first, data, size);
    // A reload over a loaded library releases the first load.
    owned.LoadFromMemory(data, n, FCF_BLOCKMEM);
    return 0;
}
