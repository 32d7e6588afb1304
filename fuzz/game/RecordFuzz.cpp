// Fuzz target: corv::ParseRecord on arbitrary text.
//
// Whatever the text, the reader either refuses it with a reason or gives a record whose written
// form reads back to a record with the same written form.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Base/LogSys.h"
#include "Game/GameRecord.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        LogAllOff();
        return true;
    }();
    (void)ready;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    corv::GameRecord record;
    std::string why;
    if (!corv::ParseRecord(text, record, &why)) {
        Check(!why.empty());
        return 0;
    }
    const std::string written = corv::RecordText(record);
    corv::GameRecord again;
    Check(corv::ParseRecord(written, again, &why));
    Check(corv::RecordText(again) == written);
    Check(again.intents.size() == record.intents.size());
    return 0;
}
