// The settings page, reached from the set-up: the volumes of the music, the sound effects and the
// speech (lowered and raised in steps of 10 with the arrows beside them), full screen or a window,
// sharp or smooth scaling, and whether the pointer stays inside the window; "Done" goes back.
// The page shows and changes a GAME_SETTINGS; the game applies and stores it.
#pragma once

#include "Board/GameSettings.h"
#include "Menu/MenuScreen.h"

// Click values: 20 + 2 r lowers, 21 + 2 r raises volume row r (0 music, 1 effects, 2 speech);
// 30, 31, 32 switch the display, the scaling and the pointer; 40 is "Done".
enum : int16_t {
    SETTINGS_SOFTER = 20,
    SETTINGS_LOUDER = 21,
    SETTINGS_DISPLAY = 30,
    SETTINGS_SCALING = 31,
    SETTINGS_POINTER = 32,
    SETTINGS_DONE = 40,
};
constexpr int kSettingsVolumeStep = 10;
constexpr const char* kSettingsContainer = "data\\gfx\\corvsett.bcf";

class COR_MENU_SETTINGS : public COR_SCREEN {
public:
    bool Build() override;
    void Destroy() override;
    // Shows these values.
    void Show(const GAME_SETTINGS& s);
    // Carries out a click value on s (true when it changed s; "Done" and 0 change nothing).
    static bool Apply(int16_t clickValue, GAME_SETTINGS& s);
    GUI_BUTTON* Button(int16_t clickValue) const;

private:
    QUIFONT_BASE* title = nullptr;
    GUI_TEXT* volume[3] = {};
    GUI_BUTTON* softer[3] = {};
    GUI_BUTTON* louder[3] = {};
    GUI_BUTTON* toggle[3] = {};
    GUI_BUTTON* done = nullptr;
};
