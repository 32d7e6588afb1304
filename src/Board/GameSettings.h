// The player's own settings of the game program ("settings.ini" beside the player configuration,
// sectioned settings text): the volumes, the display, the pointer and what the help has shown.
//
//   [sound]    music, effects, speech   volume 0 … 100 (0 silent)
//   [display]  fullscreen               true / false
//              smooth                   true: smooth scaling, false: sharp (nearest pixel)
//              grab_pointer             true: the pointer stays inside the window
//   [help]     first_turn_seen          true once the first-turn line was hidden
//
// A value that is missing or cannot be read keeps its default (told in the result), so a damaged
// file never loses the values that can still be read; the file is replaced only whole.
#pragma once

#include <cstdint>
#include <string>

struct GAME_SETTINGS {
    int musicVolume = 80;
    int effectsVolume = 100;
    int speechVolume = 100;
    bool fullScreen = true;
    bool smoothScaling = true;
    bool grabPointer = false;
    bool firstTurnSeen = false;
    bool operator==(const GAME_SETTINGS&) const = default;
};

enum class SETTINGS_READ {
    COMPLETE, // every value read
    MISSING,  // no file: the defaults
    PARTLY,   // some values unreadable or the text damaged: those keep their defaults
};

// Reads settings text (any bytes); what cannot be read keeps the value in *out.
SETTINGS_READ ParseGameSettings(const char* data, int32_t length, GAME_SETTINGS* out);
SETTINGS_READ LoadGameSettings(const char* path, GAME_SETTINGS* out);
// The text of the settings (every key, with a comment line at the top).
std::string GameSettingsText(const GAME_SETTINGS& s);
// Writes through the safe file replacement; false (logged) when the file could not be written.
bool SaveGameSettings(const char* path, const GAME_SETTINGS& s);
