// The title menu (seven buttons, click values 1 … 7: play, new game set-up, load game, riddles,
// highscores, tutorial, quit) and the options menu (game set-up: four player rows with a name
// field and a player-kind box, a time-limit switch, start and back, and six help lines that
// describe the figure under the pointer).
#pragma once

#include "Menu/MenuScreen.h"
#include "Board/PlayerConfig.h"

#include <string>

class TextInfoLoader;

// Click values of the title menu, in the order of its buttons.
enum : int16_t {
    MENU_MAIN_PLAY = 1, // play with the stored players
    MENU_MAIN_NEW_GAME = 2,
    MENU_MAIN_LOAD = 3,
    MENU_MAIN_RIDDLES = 4,
    MENU_MAIN_HIGHSCORES = 5,
    MENU_MAIN_TUTORIAL = 6,
    MENU_MAIN_QUIT = 7,
};

class COR_MENU_MAIN : public COR_SCREEN {
public:
    bool Build() override;
    GUI_BUTTON* Button(int i) const { return i >= 0 && i < 7 ? buttons[i] : nullptr; }

private:
    GUI_BUTTON* buttons[7] = {};
};

// Player kinds of the options menu's rows.
enum : int16_t { MENU_KIND_HUMAN = 0, MENU_KIND_COMPUTER = 1, MENU_KIND_OFF = 2 };
// The entries of a row's kind box: a person, the computer at each strength (weakest first), off.
enum : int16_t { MENU_ENTRY_HUMAN = 0, MENU_ENTRY_FIRST_LEVEL = 1, MENU_ENTRY_OFF = 1 + SETUP_LEVELS };
// Click values of the options menu (8 … 11 are the kind boxes' own).
enum : int16_t {
    MENU_OPTIONS_START = 1,
    MENU_OPTIONS_BACK = 2,
    MENU_OPTIONS_TIMELIMIT = 3,
    MENU_OPTIONS_SETTINGS = 12,
};

class COR_MENU_OPTIONS : public COR_SCREEN {
public:
    ~COR_MENU_OPTIONS() override;
    bool Build() override;
    void Destroy() override;

    // Rows 0 … 3 (others: null / -1 / nothing).
    const char* GetName(int s) const;
    void SetName(int s, const char* text);
    int16_t GetKind(int s) const;
    // Selects and notifies (the kind callback runs once); a computer row gets the strength it
    // had last (at first SETUP_DEFAULT_LEVEL).
    void SetKind(int s, int16_t k);
    // The computer's strength of a row (0 … 4), -1 for a person or an empty row.
    int GetLevel(int s) const;
    // Makes the row a computer player of that strength (0 … 4; others: nothing).
    void SetLevel(int s, int level);
    void SetInfoLine(int i, const char* text);
    // The time-limit switch's look (the game toggles it on click value 3).
    void SetTimeLimit(bool on);
    bool TimeLimit() const { return timeLimit; }
    // Fills rows, kinds and the time limit from the defaults file's keys, then puts the figure
    // names into the rows (as the set-up screen opens).
    void FillFromDefaults(TextInfoLoader& defaults);
    // The rows as the player configuration's slots (row 0 is player 4, row 1 player 1, row 2
    // player 3, row 3 player 2); names point into this menu and live until it changes.
    void GetPlayerSlots(PLAYER_SLOT_SETTING slots[MAX_PLAYERS]) const;
    int ActivePlayers() const;
    // The last row whose name is empty (inactive rows included), or -1.
    int EmptyNameRow() const;
    void FocusName(int s);
    // The figure picture under the pointer (row 0 … 3), or -1; the help lines follow it.
    int HoveredFigure() const;

    GUI_INPUTBOX* nameField[4] = {};
    GUI_COMBOBOX* kindBox[4] = {};
    GUI_BUTTON* timeButton = nullptr;
    // The small button beside "Start" that opens the settings page (click value 12).
    GUI_BUTTON* SettingsButton() const { return settings; }

private:
    // Kept out of line: inlined into the kind box's callback, GCC 12 at -O2 wrongly reports the
    // row's arrays as indexed out of bounds.
    [[gnu::noinline]] void KindChanged(int s);
    GUI_BUTTON* settings = nullptr;
    int level[4] = {SETUP_DEFAULT_LEVEL, SETUP_DEFAULT_LEVEL, SETUP_DEFAULT_LEVEL, SETUP_DEFAULT_LEVEL};
    int shownKind[4] = {-1, -1, -1, -1}; // the kind before the last change
    void ShowHelp();
    QUIFONT_BASE* small = nullptr;
    GUI_BUTTON* ok = nullptr;
    GUI_BUTTON* cancel = nullptr;
    GUI_TEXT* caption[4] = {};
    GUI_TEXT* info[6] = {};
    GUI_OBJECT* hoverArea[4] = {};
    bool hovered[4] = {};
    bool timeLimit = false;
    bool destroying = false;
};

// The figure whose name a computer player gets in each row: Tavrel, Ilsene, Sulva, Brenk.
const char* MENU_RowFigureName(int row);
