// Fuzz target: paths::ParseTakenOverList on arbitrary bytes.
//
// Whatever the text, every directory read is a non-empty line without a line break, and the list
// written back one a line reads back as the same list.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Base/GamePaths.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> dirs = paths::ParseTakenOverList(text);
    std::string again;
    for (const std::string& d : dirs) {
        Check(!d.empty() && d.find('\n') == std::string::npos);
        Check(d.back() != '\r');
        again += d + "\n";
    }
    Check(paths::ParseTakenOverList(again) == dirs);
    return 0;
}
