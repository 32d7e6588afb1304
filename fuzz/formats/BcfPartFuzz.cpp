// Part loads of BCF containers: the first two bytes choose the range, the rest is the file.
#include "BcfCheck.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzfmt::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int32_t first = static_cast<int8_t>(data[0]);
    const int32_t count = static_cast<int8_t>(data[1]);
    const uint8_t* image = data + 2;
    const size_t imageSize = size - 2;
    const char* path = fuzzfmt::WriteScratch(image, imageSize, ".bcf");
    FCF_LIBRARY part;
    if (part.LoadPart(path, first, count, FCF_LOAD_OWNED) == 0) {
        FUZZ_CHECK(first >= 0 && count >= 1 && first + count <= part.EntryCount());
        FUZZ_CHECK(part.CountUsed() == count);
        fuzzfmt::CheckAgainstImage(part, image, imageSize, first, count);
        FUZZ_CHECK(part.GetItem(first - 1) == nullptr && part.GetItem(first + count) == nullptr);
    } else {
        FUZZ_CHECK(part.Count() == 0);
    }
    // Block mode is refused whatever the file.
    FUZZ_CHECK(part.LoadPart(path, first, count, FCF_BLOCKMEM) == -1);
    return 0;
}
