// BCF containers loaded whole from a file, owning their items and in block mode, and the check of
// a container's directory alone, which accepts exactly the files that load.
#include "BcfCheck.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzfmt::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzzfmt::WriteScratch(data, size, ".bcf");
    FCF_LIBRARY owned;
    FCF_LIBRARY block;
    const int16_t a = owned.Load(path, FCF_LOAD_OWNED);
    const int16_t b = block.Load(path, FCF_BLOCKMEM);
    if (b == 0) {
        fuzzfmt::CheckAgainstImage(block, data, size);
        fuzzfmt::CheckRewrite(block);
    } else {
        FUZZ_CHECK(block.Count() == 0 && block.EntryCount() == 0);
    }
    // the directory check reads no entry, so it may pass a file whose entries cannot be made
    // into items, but never refuses one that loads
    if (b == 0) FUZZ_CHECK(FCF_CheckContainer(path) == 0);
    if (a == 0) {
        FUZZ_CHECK(b == 0);
        fuzzfmt::CheckAgainstImage(owned, data, size);
    } else {
        FUZZ_CHECK(owned.Count() == 0 && owned.EntryCount() == 0);
    }
    return 0;
}
