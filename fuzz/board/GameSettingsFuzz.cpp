// Fuzz target: ParseGameSettings on arbitrary bytes.
//
// Whatever the bytes, every volume stays within 0 … 100, and the settings written as text read
// back whole to the same values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Board/GameSettings.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        InitBLMEM(nullptr, 0);
        InitBL();
        LogAllOff();
        return true;
    }();
    (void)ready;
    if (size > (1u << 20)) return 0;
    GAME_SETTINGS s;
    const SETTINGS_READ r =
        ParseGameSettings(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), &s);
    Check(r == SETTINGS_READ::COMPLETE || r == SETTINGS_READ::PARTLY);
    for (int v : {s.musicVolume, s.effectsVolume, s.speechVolume})
        Check(v >= 0 && v <= 100);
    const std::string text = GameSettingsText(s);
    GAME_SETTINGS again;
    again.musicVolume = 1 + s.musicVolume % 50; // not what was written: the read must set it
    Check(ParseGameSettings(text.data(), static_cast<int32_t>(text.size()), &again) ==
          SETTINGS_READ::COMPLETE);
    Check(again == s);
    return 0;
}
