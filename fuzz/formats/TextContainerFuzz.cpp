// Text containers: the token scan and the string library for "TEXT" and for every entry.
#include "FuzzCommon.h"
#include "Res/Fcf.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzfmt::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFF) return 0;
    const auto* text = reinterpret_cast<const char*>(data);
    const auto n = static_cast<int32_t>(size);
    for (uint32_t type : {FCF_TYPE_TEXT, FCF_TYPE_ANY}) {
        FCF_LIBRARY lib;
        if (lib.LoadTextContainerFromMemory(text, n, type) != 0) {
            FUZZ_CHECK(lib.Count() == 0);
            continue;
        }
        FUZZ_CHECK(lib.Count() <= TCF_MAX_TOKENS);
        // Every text is a zero-terminated string inside the library's block.
        const char* block = static_cast<const char*>(lib.Block());
        const char* end = block + lib.BlockSize();
        for (int32_t i = 0; i < lib.Count(); ++i) {
            const char* s = static_cast<const char*>(lib.GetItem(i));
            FUZZ_CHECK(s >= block && s < end);
            FUZZ_CHECK(std::memchr(s, '\0', static_cast<size_t>(end - s)) != nullptr);
        }
    }
    return 0;
}
