/*
 * Moves the settings between a GAME_SETTINGS record and sectioned text on disk. LoadGameSettings
 * gathers the file's bytes and hands them to ParseGameSettings, which overwrites a field only when
 * its key holds a valid value. The caller must therefore pass a record that already holds the
 * defaults. SaveGameSettings takes the opposite path through GameSettingsText, whose section and
 * key names must stay equal to those the parser asks for.
 */
#include "Board/GameSettings.h"

#include "Base/LogSys.h"
#include "Base/SafeFile.h"
#include "Platform/Base/PlatBase.h"
#include "Res/IniFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr size_t kSettingsMaxBytes = 1u << 20; // far more than the file ever holds

// Lets unique_ptr release the parsed text on every way out of ParseGameSettings.
struct IniDeleter {
    void operator()(INIFILE* t) const { INIFILE_Free(t); }
};

// "true"/"false" (any case); false when it is neither.
bool ReadBool(const INIFILE* t, const char* section, const char* key, bool* out) {
    const char* v = INIFILE_Get(t, section, key);
    if (v == nullptr) return false;
    std::string s = v;
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (s == "true" || s == "1") return *out = true, true;
    if (s == "false" || s == "0") return *out = false, true;
    return false;
}

// A whole decimal number 0 … 100.
bool ReadVolume(const INIFILE* t, const char* section, const char* key, int* out) {
    const char* v = INIFILE_Get(t, section, key);
    if (v == nullptr || *v == '\0') return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an older error would otherwise refuse
    // a good number.
    errno = 0;
    const long n = std::strtol(v, &end, 10);
    // The end pointer must have reached the terminating zero: "80" passes, "80%" stops at the
    // percent sign and is refused, and so is "101". *out is untouched in these cases.
    if (errno != 0 || *end != '\0' || n < 0 || n > 100) return false;
    *out = static_cast<int>(n);
    return true;
}

} // namespace

SETTINGS_READ ParseGameSettings(const char* data, int32_t length, GAME_SETTINGS* out) {
    if (data == nullptr || length <= 0) return SETTINGS_READ::PARTLY;
    std::unique_ptr<INIFILE, IniDeleter> t(INIFILE_LoadFromMemory(data, length));
    if (!t) return SETTINGS_READ::PARTLY;
    bool all = true;
    // &= does not short-circuit, so the later keys are still read after one has failed.
    all &= ReadVolume(t.get(), "sound", "music", &out->musicVolume);
    all &= ReadVolume(t.get(), "sound", "effects", &out->effectsVolume);
    all &= ReadVolume(t.get(), "sound", "speech", &out->speechVolume);
    all &= ReadBool(t.get(), "display", "fullscreen", &out->fullScreen);
    all &= ReadBool(t.get(), "display", "smooth", &out->smoothScaling);
    all &= ReadBool(t.get(), "display", "grab_pointer", &out->grabPointer);
    all &= ReadBool(t.get(), "help", "first_turn_seen", &out->firstTurnSeen);
    return all ? SETTINGS_READ::COMPLETE : SETTINGS_READ::PARTLY;
}

SETTINGS_READ LoadGameSettings(const char* path, GAME_SETTINGS* out) {
    if (path == nullptr || !plat::IsRegularFile(path)) return SETTINGS_READ::MISSING;
    // Read through the platform layer alone: the game reads the file before its base library
    // starts (the window is made with these settings).
    std::string text;
    const int fd = plat::FileOpen(path, 1);
    bool read = fd >= 0;
    for (char buf[4096]; read;) {
        const long n = plat::FileRead(fd, buf, sizeof buf);
        if (n < 0) read = false;
        // Zero bytes mean the end of the file and leave read true. An empty file thus reaches
        // ParseGameSettings with length 0 and comes back as PARTLY.
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
        // Stops an oversized file after at most one buffer beyond the limit, which also keeps the
        // size within int32_t for the cast below.
        if (text.size() > kSettingsMaxBytes) read = false;
    }
    if (fd >= 0) plat::FileClose(fd);
    if (!read) {
        LogError("GameSettings: '%s' cannot be read; the settings keep their defaults.", path);
        return SETTINGS_READ::PARTLY;
    }
    const SETTINGS_READ r = ParseGameSettings(text.data(), static_cast<int32_t>(text.size()), out);
    if (r != SETTINGS_READ::COMPLETE)
        LogError("GameSettings: '%s' is damaged; what could not be read keeps its default.", path);
    return r;
}

std::string GameSettingsText(const GAME_SETTINGS& s) {
    INIFILE_WRITER w;
    // These are words that ReadBool accepts, so a saved flag reads back as the same value.
    auto b = [](bool v) { return std::string(v ? "true" : "false"); };
    w.AddComment("The player's settings of the game (written by its settings page).");
    w.AddSection("sound");
    w.Add("music", std::to_string(s.musicVolume));
    w.Add("effects", std::to_string(s.effectsVolume));
    w.Add("speech", std::to_string(s.speechVolume));
    w.AddSection("display");
    w.Add("fullscreen", b(s.fullScreen));
    w.Add("smooth", b(s.smoothScaling));
    w.Add("grab_pointer", b(s.grabPointer));
    w.AddSection("help");
    w.Add("first_turn_seen", b(s.firstTurnSeen));
    return w.Text();
}

bool SaveGameSettings(const char* path, const GAME_SETTINGS& s) {
    if (path == nullptr) return false;
    const std::string text = GameSettingsText(s);
    return WriteFileSafely("GameSettings", path, text.data(), static_cast<uint32_t>(text.size()));
}
