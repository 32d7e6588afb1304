// The player configuration as the game screen uses it: which players "Play" deals, and what the
// set-up's "Start" deals and writes. A "data\player.cfg" that cannot be read whole (missing,
// unreadable, a value without its closing quotation mark) is not used: the default players of
// "data\default.cfg" play instead, and the damaged file is kept aside when the set-up writes a
// new one.
#pragma once

#include "Board/PlayerConfig.h"

class TextInfoLoader;

namespace flow {

constexpr const char* kPlayerConfigFile = "data\\player.cfg";
constexpr const char* kDefaultConfigFile = "data\\default.cfg";
// The player's settings of the program (volumes, display, pointer, help), beside player.cfg.
constexpr const char* kSettingsFile = "data\\settings.ini";

enum class PLAYERS_FROM {
    PLAYER_FILE, // player.cfg as it is
    DEFAULTS,    // player.cfg could not be read: the default players
    NOTHING,     // neither file could be read
};

// The configuration "Play" deals with: player.cfg when it reads whole, else the default players
// (default.cfg, each slot without a figure playing figure N - 1).
PLAYERS_FROM PlayersToPlay(TextInfoLoader& out, const char* playerPath = kPlayerConfigFile,
                           const char* defaultPath = kDefaultConfigFile);

struct SETUP_START {
    PLAYERS_FROM base; // what the set-up's choice was laid over
    bool written;      // player.cfg holds the choice
};
// The set-up's "Start": the configuration Play would deal, with the set-up's rows and time limit
// set in it, in out (deal with it whether or not it was written); then written to player.cfg. A
// player.cfg that could not be read is kept aside as "player.cfg.damaged".
SETUP_START StartFromSetup(TextInfoLoader& out, const PLAYER_SLOT_SETTING slots[MAX_PLAYERS], bool timeLimit,
                           const char* playerPath = kPlayerConfigFile,
                           const char* defaultPath = kDefaultConfigFile);

} // namespace flow
