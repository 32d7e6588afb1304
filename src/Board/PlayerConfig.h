// The player configuration ("data\player.cfg", key/value text): who plays, under which name and
// figure, which slots the computer plays at which strength, and the game options.
//
// Keys (N = configuration slot 1..4): id_player_N, player_N_active, ai_player_N, ai_level_N,
// name_player_N, ai_to_highcore, show_ai_goals, its_magic_1..its_magic_4, tlimit.
#pragma once

#include "Board/Basemap.h"

#include <string>

class TextInfoLoader;

// Fills the four player records by slot (slot N -> record N-1; a slot that plays gets its figure
// and start field), the player count and the options of the board. With fewer than two playing
// slots the player count is 0. Compacting, shuffling and dealing goals is the dealer's work.
// A figure id outside 0..3, or one already taken by an earlier slot, keeps the slot out of the
// game (logged); a computer level outside 0..4 counts as missing (level 4).
void ApplyPlayerConfig(BASEMAP& board, TextInfoLoader& config);
// Reads the file and applies it. False when the file cannot be read; the board then has no
// players (count 0).
bool ReadPlayerConfig(BASEMAP& board, const char* path);

// What the new-game screen writes for one slot.
struct PLAYER_SLOT_SETTING {
    bool inUse;
    int aiPlayer;     // > 0: a computer player
    const char* name; // null: the name is left as it is
    int figureId;     // 0..3 written as id_player_N; -1 leaves the key alone
    int aiLevel;      // 0..4 written as ai_level_N; -1 leaves the key alone
};

// Updates the file (created when missing): for every slot in use player_N_active "true",
// ai_player_N, name_player_N (and the figure and level when given); for the others
// player_N_active "false"; then tlimit. Every other key and line of the file is kept. The file
// is replaced only once the new text is on disk.
bool WritePlayerConfig(const char* path, const PLAYER_SLOT_SETTING slots[MAX_PLAYERS], bool timeLimit);
// The same update on a configuration in memory; false (logged) when a value cannot be set.
bool SetPlayerSlots(TextInfoLoader& config, const PLAYER_SLOT_SETTING slots[MAX_PLAYERS], bool timeLimit);
// Writes a configuration through the safe file replacement.
bool SavePlayerConfig(const TextInfoLoader& config, const char* path);
// Gives every slot without id_player_N the figure the set-up screen shows for it: slot N plays
// figure N - 1.
void FillMissingFigureIds(TextInfoLoader& config);

// The set-up screen's rows: row 0 is player slot 4, row 1 slot 1, row 2 slot 3, row 3 slot 2.
constexpr int SETUP_ROW_SLOT[MAX_PLAYERS] = {4, 1, 3, 2};
// Player kinds of a set-up row.
enum : int { SETUP_KIND_HUMAN = 0, SETUP_KIND_COMPUTER = 1, SETUP_KIND_OFF = 2 };
// The computer's strengths a set-up row offers (0 weakest … 4 strongest), and the one a row
// without a valid ai_level_N starts with.
constexpr int SETUP_LEVELS = 5;
constexpr int SETUP_DEFAULT_LEVEL = 2;
struct SETUP_ROW {
    std::string name; // name_player_N ("" when missing)
    int kind;         // ai_player_N > 0: computer, else human; off unless player_N_active is true
    int level;        // ai_level_N when it is 0..4, else SETUP_DEFAULT_LEVEL
};
struct SETUP_DEFAULTS {
    SETUP_ROW rows[MAX_PLAYERS];
    bool timeLimit; // tlimit is true
};
// The set-up screen's starting values as the defaults file ("data\default.cfg") gives them.
SETUP_DEFAULTS ReadSetupDefaults(TextInfoLoader& defaults);
