// Fuzz target: corv::DecodeIntent on arbitrary bytes, one intent after another.
//
// Every intent read encodes back to exactly the bytes it was read from, is well formed, and its
// text form reads back to the same intent.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Game/Intent.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t at = 0;
    while (at < size) {
        corv::Intent in;
        size_t used = 0;
        std::string why;
        if (!corv::DecodeIntent(data + at, size - at, in, &used, &why)) {
            Check(!why.empty());
            break;
        }
        Check(used > 0 && used <= size - at);
        uint8_t again[corv::kMaxIntentBytes];
        const size_t n = corv::EncodeIntent(in, again, sizeof again);
        Check(n == used && std::memcmp(again, data + at, n) == 0);
        Check(corv::IntentWellFormed(in, &why));
        corv::Intent parsed = corv::Intent::Of(corv::IntentKind::None, in.seat);
        Check(corv::ParseIntent(corv::IntentText(in), parsed, &why));
        Check(parsed == in);
        at += used;
    }
    return 0;
}
