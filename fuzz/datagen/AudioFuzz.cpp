// The audio readers of the generator: WAV files (the speech synthesiser's output) and the
// game's sample data blocks.
#include <cstddef>
#include <cstdint>

#include "Audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (auto s = datagen::DecodeWav(data, size)) datagen::Measure(*s);
    if (auto s = datagen::DecodeSampleEntry(data, size)) {
        datagen::Bytes again = datagen::EncodeSampleEntry(*s);
        (void)again;
    }
    return 0;
}
