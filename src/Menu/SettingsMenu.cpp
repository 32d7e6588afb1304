/*
 * Lays out the settings page and translates between its click values and a GAME_SETTINGS. Build
 * creates the controls with empty labels for volumes and switches, so Show has to follow before
 * the page displays values. Apply changes the settings alone and does not touch the page; after it
 * returns true, Show brings the labels up to date. Build, Apply and Button share one numbering of
 * click values and must be changed together.
 */
#include "Menu/SettingsMenu.h"

#include "Font/Font.h"

#include <algorithm>
#include <string>

namespace {
constexpr int kTitleText = 226;
constexpr int kCaptionText = 227; // 227 … 232, the rows in order
constexpr int kFullScreenText = 233, kWindowText = 234, kSharpText = 235, kSmoothText = 236;
constexpr int kGrabbedText = 237, kFreeText = 238;
constexpr int kVolumeText = 239, kSilentText = 241, kDoneText = 240;
constexpr int16_t kRowY[6] = {140, 194, 248, 312, 366, 420};
constexpr int16_t kCaptionX = 170, kControlX = 430;
constexpr int16_t kTextDrop =
    8; // a line of text sits this far down in its row, level with the buttons' labels

// The pointer leads into s, so writing through it changes the caller's settings. Rows other than 0
// and 1 fall to the speech volume; callers keep the row within 0 to 2.
int* VolumeOf(GAME_SETTINGS& s, int row) {
    return row == 0 ? &s.musicVolume : row == 1 ? &s.effectsVolume : &s.speechVolume;
}

// The number is put in by text replacement and not by a format call, so a menu text lacking %d is
// simply shown as it is. A volume of 40 turns "%d" into "40"; 0 or less gets the separate silent
// text.
std::string VolumeText(int v) {
    if (v <= 0) return MENU_Text(kSilentText);
    std::string t = MENU_Text(kVolumeText);
    const size_t at = t.find("%d");
    if (at != std::string::npos) t.replace(at, 2, std::to_string(v));
    return t;
}
} // namespace

bool COR_MENU_SETTINGS::Build() {
    Destroy();
    font = MENU_Font(4);
    title = MENU_Font(6);
    if (!font || !title) return false;
    if (!LoadGfxFile(kSettingsContainer, "COR_MENU_SETTINGS")) return false;
    frame = MakeFrame(0, 0, 800, 600, false);
    GUI_STYLE_PRIMITIVE* base =
        TextStyle(font, MENU_RGB(1, 1, 1), MENU_RGB(1, 1, 1), MENU_RGB(100, 100, 100));
    base->SetPressedOffset(1, 1);
    GUI_STYLE_PRIMITIVE* head =
        TextStyle(title, MENU_RGB(63, 47, 47), MENU_RGB(63, 47, 47), MENU_RGB(63, 47, 47));
    MakeText(frame, head, 200, 68, 400, 40, 1, MENU_Text(kTitleText));
    delete head;
    GUI_STYLE_PRIMITIVE* caption =
        TextStyle(font, MENU_RGB(63, 47, 47), MENU_RGB(63, 47, 47), MENU_RGB(100, 100, 100));
    for (int r = 0; r < 6; ++r)
        MakeText(frame, caption, kCaptionX, static_cast<int16_t>(kRowY[r] + kTextDrop), 210, 26, 0,
                 MENU_Text(kCaptionText + r));
    // Each row uses two click values: row 1 gets 22 for softer and 23 for louder. The three parts
    // adjoin, 430 to 464, 464 to 564 and 564 to 598, which makes the row 168 wide like the
    // switches below.
    for (int r = 0; r < 3; ++r) {
        softer[r] = MakeButton(frame, base, kControlX, kRowY[r], 34, 34,
                               static_cast<int16_t>(SETTINGS_SOFTER + 2 * r), "", 1, 2, 3);
        volume[r] = MakeText(frame, caption, kControlX + 34, static_cast<int16_t>(kRowY[r] + kTextDrop), 100,
                             26, 1, "");
        louder[r] = MakeButton(frame, base, kControlX + 134, kRowY[r], 34, 34,
                               static_cast<int16_t>(SETTINGS_LOUDER + 2 * r), "", 4, 5, 6);
    }
    delete caption;
    // Switch t sits in row 3 + t. Its button is 41 high against 34 for the arrows, and the shift
    // of 3 up keeps it centred on the row.
    for (int t = 0; t < 3; ++t)
        toggle[t] = MakeButton(frame, base, kControlX, static_cast<int16_t>(kRowY[3 + t] - 3), 168, 41,
                               static_cast<int16_t>(SETTINGS_DISPLAY + t), "", 7, 8, 9);
    done = MakeButton(frame, base, 316, 496, 168, 41, SETTINGS_DONE, MENU_Text(kDoneText), 7, 8, 9);
    delete base;
    // The frame goes to the GUI last, with its controls already in place; without a guicontrol the
    // page is still built.
    if (guicontrol) guicontrol->AddObject(frame);
    return true;
}

// Clearing the pointers after the base class has torn down the screen keeps Show and Button from
// using old controls. Build calls this first, so a Build that fails early leaves them null too.
void COR_MENU_SETTINGS::Destroy() {
    COR_SCREEN::Destroy();
    for (int r = 0; r < 3; ++r)
        volume[r] = nullptr, softer[r] = nullptr, louder[r] = nullptr, toggle[r] = nullptr;
    done = nullptr;
}

void COR_MENU_SETTINGS::Show(const GAME_SETTINGS& s) {
    // VolumeOf takes a non-const reference, hence the working copy.
    GAME_SETTINGS v = s;
    for (int r = 0; r < 3; ++r)
        if (volume[r]) volume[r]->SetText(VolumeText(*VolumeOf(v, r)).c_str());
    if (toggle[0]) toggle[0]->SetText(MENU_Text(s.fullScreen ? kFullScreenText : kWindowText));
    if (toggle[1]) toggle[1]->SetText(MENU_Text(s.smoothScaling ? kSmoothText : kSharpText));
    if (toggle[2]) toggle[2]->SetText(MENU_Text(s.grabPointer ? kGrabbedText : kFreeText));
}

bool COR_MENU_SETTINGS::Apply(int16_t v, GAME_SETTINGS& s) {
    // Values 20 to 25 are the arrows: halving the distance from 20 gives the row, an even distance
    // means softer. So 23 is row 1, louder.
    if (v >= SETTINGS_SOFTER && v < SETTINGS_SOFTER + 6) {
        int* volume = VolumeOf(s, (v - SETTINGS_SOFTER) / 2);
        const int step = (v - SETTINGS_SOFTER) % 2 == 0 ? -kSettingsVolumeStep : kSettingsVolumeStep;
        // The integer division brings odd values back to the grid: 35 goes up to 40 or down to 20,
        // and 5 goes down to 0. The clamp holds the ends, so raising 100 gives 100 again and
        // reports no change.
        const int next = std::clamp((*volume + step) / kSettingsVolumeStep * kSettingsVolumeStep, 0, 100);
        // Compared before the assignment, after which the two would be equal.
        const bool changed = next != *volume;
        *volume = next;
        return changed;
    }
    switch (v) {
    case SETTINGS_DISPLAY:
        s.fullScreen = !s.fullScreen;
        return true;
    case SETTINGS_SCALING:
        s.smoothScaling = !s.smoothScaling;
        return true;
    case SETTINGS_POINTER:
        s.grabPointer = !s.grabPointer;
        return true;
    default:
        return false;
    }
}

// The reverse of the numbering in Build: 25 gives louder[2], 31 gives toggle[1]. Unknown values,
// and any value before Build, give null.
GUI_BUTTON* COR_MENU_SETTINGS::Button(int16_t v) const {
    if (v >= SETTINGS_SOFTER && v < SETTINGS_SOFTER + 6)
        return (v - SETTINGS_SOFTER) % 2 == 0 ? softer[(v - SETTINGS_SOFTER) / 2]
                                              : louder[(v - SETTINGS_SOFTER) / 2];
    if (v >= SETTINGS_DISPLAY && v <= SETTINGS_POINTER) return toggle[v - SETTINGS_DISPLAY];
    return v == SETTINGS_DONE ? done : nullptr;
}
