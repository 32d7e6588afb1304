// What helps a person through a first game without the manual, over the game screen:
// - the controls help (F1, or the "?" beside the in-game button): a board with the controls of
//   the phase at hand (pushing, walking, the close-up, the menus) for mouse, keys, touch and
//   gamepad; any key or click closes it, and the turn's time stands still while it is open;
// - the line of a person's first turn in a free game (how to see the goal, how to push), until it
//   is clicked away (remembered in the player's settings);
// - the glow around the spare tile in the current player's colour while the tile waits to be
//   pushed;
// - the settings page of the set-up and the player's settings themselves: loaded before the
//   window opens, applied at once when changed, stored when the page closes.
#pragma once

#include "Board/GameSettings.h"

#include <cstdint>
#include <memory>
#include <string>

class MAINMAP;
class OSGFX;
class FCFLIB_GFX;
class COR_MENU_OPTIONS;
class COR_MENU_SETTINGS;
struct IOEVE;

namespace flow {

// The phases the controls help knows.
enum class HELP_PHASE { PUSH = 0, WALK = 1, CLOSE_UP = 2, MENUS = 3 };
// The first of the phase's texts: its title, then two lines each for mouse, keys, touch, gamepad.
int HelpFirstText(HELP_PHASE phase);

// The program's settings as they are now (read at the start).
GAME_SETTINGS& CurrentSettings();
// Before the window opens: reads the settings file and applies what it holds (a missing file
// changes nothing, so the start options and the environment decide).
void LoadSettingsAtStart(const char* path);
// Applies the settings to the sound and the window (the pointer confinement only where the
// platform offers it).
void ApplySettings(const GAME_SETTINGS& s);

class FirstGameAids {
public:
    explicit FirstGameAids(MAINMAP* screen, const char* settingsPath);
    ~FirstGameAids();
    FirstGameAids(const FirstGameAids&) = delete;
    FirstGameAids& operator=(const FirstGameAids&) = delete;

    // Offered every input event of the game screen before anything else; true when it was used
    // (the help open or opened, the first-turn line or the "?" clicked).
    bool TakesInput(const IOEVE& e);
    // Under the board, in the overview: the spare tile's glow.
    void DrawUnderBoard(OSGFX* target);
    // Over everything but the pointer: the "?", the first-turn line, the help.
    void DrawOver(OSGFX* target);

    // The set-up's share: true while the settings page is open (the set-up then does nothing);
    // opens it when the set-up's settings button was clicked.
    bool SettingsPagePass(COR_MENU_OPTIONS* setup, int16_t setupResult);

    bool HelpOpen() const { return helpOpen_; }
    HELP_PHASE Phase() const;
    bool FirstTurnLineShown() const;

private:
    void OpenHelp();
    void CloseHelp();
    void DrawHelp(OSGFX* target);
    void DrawFirstTurnLine(OSGFX* target);
    bool HelpButtonShown() const;
    void CloseSettingsPage(COR_MENU_OPTIONS* setup);

    MAINMAP* screen_;
    std::string settingsPath_;
    FCFLIB_GFX* art_ = nullptr;
    bool helpOpen_ = false;
    bool pausedBefore_ = false;
    HELP_PHASE openPhase_ = HELP_PHASE::MENUS;
    bool helpPressed_ = false; // the "?" is held
    bool closeArmed_ = false;  // a key or button went down while the help was open
    std::unique_ptr<COR_MENU_SETTINGS> settingsPage_;
};

} // namespace flow
