/*
 * Lays help and hints over the game screen and keeps the program's settings in one object reached
 * through CurrentSettings. TakesInput turns presses and releases into opening or closing the help
 * and dismissing the first-turn plate, while the draw methods work out from the screen's state on
 * each call what to show. Open help holds the game's paused flag, which OpenHelp remembers and
 * CloseHelp puts back. SettingsPagePass edits the shared settings, and ApplySettings passes them
 * on to the sound and the window.
 */
#include "Flow/FirstGameAids.h"
#include "Flow/ScreenPaint.h"

#include "Base/LogSys.h"
#include "Flow/MainMap.h"
#include "Flow/MainMapWatch.h"
#include "Flow/ScreenHost.h"
#include "Font/Font.h"
#include "Game/GameMap.h"
#include "Gfx/GfxSys.h"
#include "Gfx/Osgfx.h"
#include "Grob/Grob.h"
#include "Gui/GuiControls.h"
#include "Input/InputEvent.h"
#include "Input/KeyTables.h"
#include "Menu/MenuMain.h"
#include "Menu/MenuScreen.h"
#include "Menu/SettingsMenu.h"
#include "Platform/Media/PlatAudio.h"
#include "Platform/Media/PlatInput.h"
#include "Platform/Media/PlatWindow.h"

#include <algorithm>
#include <climits>
#include <string>

namespace flow {

namespace {

constexpr const char* kArt = "data\\gfx\\corvhelp.bcf";
// the container's entries: the glows of figures 0 … 3, the "?" in three looks, the help's board,
// the first-turn plate
constexpr int kGlowImage = 0, kHelpImage = 4, kBoardImage = 7, kPlateImage = 8;
constexpr int kGlowCentre = 56; // the diamond's centre in a glow picture, both ways

// where things are on the 800 x 600 screen
constexpr int kHelpX = 50, kHelpY = 560, kHelpSize = 25; // beside the in-game button
constexpr int kBoardX = 100, kBoardY = 100, kBoardW = 600, kBoardH = 400;
constexpr int kPlateX = 110, kPlateY = 540, kPlateW = 200, kPlateH = 56;

// the texts
constexpr int kHelpClosing = 245, kDeviceLabel = 246; // 246 … 249 mouse, keys, touch, gamepad
constexpr int kFirstTurnLine = 290;                   // 290 … 292
// Indexed by HELP_PHASE, so the order must follow that enum. A phase uses nine texts from its
// first one, for example 260 to 268 for walking.
constexpr int kHelpFirst[4] = {250, 260, 270, 280};

// The right and lower edges are outside: the "?" at x 50 with size 25 takes x 50 to 74.
bool Inside(int x, int y, int rx, int ry, int rw, int rh) {
    return x >= rx && y >= ry && x < rx + rw && y < ry + rh;
}

// A text of "-" draws nothing, like an empty one. The width matters only for centring: a 120 pixel
// text on the 200 pixel plate at x 110 starts at x 150.
void Text(OSGFX* target, int font, int x, int y, const char* text, bool centred, int width = 0) {
    QUIFONT_BASE* f = MENU_Font(font);
    if (f == nullptr || target == nullptr || text == nullptr || text[0] == '\0' || std::string(text) == "-")
        return;
    if (centred) x += (width - f->TextWidth(text, 0)) / 2;
    f->DrawText(target, static_cast<int16_t>(x), static_cast<int16_t>(y), Rgb(63, 47, 47), 0, text, 0);
}

// Double-click messages count as presses too, so a fast second click also arms the closing of the
// help.
bool Press(const IOEVE& e) {
    if (e.type & IOEVE_MOUSE)
        return e.message == IOMSG_LBUTTONDOWN || e.message == IOMSG_RBUTTONDOWN ||
               e.message == IOMSG_MBUTTONDOWN || e.message == IOMSG_LBUTTONDBLCLK ||
               e.message == IOMSG_RBUTTONDBLCLK;
    return (e.type & IOEVE_KEYDOWN) != 0 && e.message == IOMSG_KEYDOWN;
}

bool Release(const IOEVE& e) {
    if (e.type & IOEVE_MOUSE)
        return e.message == IOMSG_LBUTTONUP || e.message == IOMSG_RBUTTONUP || e.message == IOMSG_MBUTTONUP;
    return (e.type & IOEVE_KEYUP) != 0;
}

// True for the key going down and coming up alike; the caller tells them apart, so it can swallow
// the press and act on the release.
bool IsKey(const IOEVE& e, int key) {
    return (e.type & (IOEVE_KEYDOWN | IOEVE_KEYUP)) != 0 && !(e.type & IOEVE_MOUSE) &&
           static_cast<int>(e.key) == key;
}

bool LeftDown(const IOEVE& e) {
    return (e.type & IOEVE_MOUSE) && (e.message == IOMSG_LBUTTONDOWN || e.message == IOMSG_LBUTTONDBLCLK);
}

bool LeftUp(const IOEVE& e) {
    return (e.type & IOEVE_MOUSE) && e.message == IOMSG_LBUTTONUP;
}

// What the window shows now (the start follows the settings file, or the start options).
struct APPLIED {
    // False until LoadSettingsAtStart or the first ApplySettings has filled in the other two.
    bool known = false;
    bool fullScreen = true;
    bool smooth = true;
};
APPLIED& Applied() {
    static APPLIED a;
    return a;
}

} // namespace

int HelpFirstText(HELP_PHASE phase) {
    return kHelpFirst[static_cast<int>(phase)];
}

GAME_SETTINGS& CurrentSettings() {
    static GAME_SETTINGS s;
    return s;
}

// The volumes are set whatever the read returned, but the media settings are replaced only when
// the file was not missing, so start options keep deciding the window otherwise.
void LoadSettingsAtStart(const char* path) {
    GAME_SETTINGS s;
    const SETTINGS_READ r = LoadGameSettings(path, &s);
    CurrentSettings() = s;
    plat::SetGroupVolume(plat::MixGroup::MUSIC, s.musicVolume);
    plat::SetGroupVolume(plat::MixGroup::EFFECTS, s.effectsVolume);
    plat::SetGroupVolume(plat::MixGroup::SPEECH, s.speechVolume);
    plat::MediaSettings m = plat::GetMediaSettings();
    if (r != SETTINGS_READ::MISSING) {
        // the window is made with the stored settings (start options given after them still win)
        m.windowed = !s.fullScreen;
        m.nearest = !s.smoothScaling;
        m.grabPointer = s.grabPointer; // the player's choice, over the installation's corvellan.ini
        m.grabPointerChosen = true;
        plat::SetMediaSettings(m);
    }
    // Taken from the media settings and not from the file's values, so it is also right when the
    // file was missing and the window follows the start options.
    Applied() = {true, !m.windowed, !m.nearest};
}

void ApplySettings(const GAME_SETTINGS& s) {
    plat::SetGroupVolume(plat::MixGroup::MUSIC, s.musicVolume);
    plat::SetGroupVolume(plat::MixGroup::EFFECTS, s.effectsVolume);
    plat::SetGroupVolume(plat::MixGroup::SPEECH, s.speechVolume);
    APPLIED& a = Applied();
    if (!a.known) {
        const plat::MediaSettings m = plat::GetMediaSettings();
        a = {true, !m.windowed, !m.nearest};
    }
    // The window is asked only for what differs from the last applied state, so a change of volume
    // does not switch the display mode or the scaling.
    if (a.fullScreen != s.fullScreen) plat::RequestFullScreen(s.fullScreen);
    if (a.smooth != s.smoothScaling) plat::RequestNearestScaling(!s.smoothScaling);
    a.fullScreen = s.fullScreen;
    a.smooth = s.smoothScaling;
    // Compared with the platform's own value, as Applied does not track the pointer grab.
    if (plat::GetMediaSettings().grabPointer != s.grabPointer) plat::SetPointerGrab(s.grabPointer);
}

FirstGameAids::FirstGameAids(MAINMAP* screen, const char* settingsPath)
    : screen_(screen), settingsPath_(settingsPath != nullptr ? settingsPath : "") {
    // The settings as the file holds them now (the start read them before the window opened).
    GAME_SETTINGS s;
    // With an empty path the default settings are used, and the later saves are skipped as well.
    if (!settingsPath_.empty()) LoadGameSettings(settingsPath_.c_str(), &s);
    CurrentSettings() = s;
    art_ = new FCFLIB_GFX();
    if (art_->Load(kArt, FCF_LOAD_OWNED) != 0) {
        LogError("FirstGameAids: can't load %s; the help and the spare tile's glow are not shown.", kArt);
        // A null art_ is the mark for missing pictures: the button, the first-turn line and the
        // drawing entry points test it before they use a surface.
        delete art_;
        art_ = nullptr;
    }
}

FirstGameAids::~FirstGameAids() {
    // The page's Destroy runs before the unique_ptr deletes the object, in the same order as in
    // CloseSettingsPage.
    if (settingsPage_) settingsPage_->Destroy();
    delete art_;
}

// The order of the tests sets the priority: a screen state outside the game gives MENUS, then any
// zoom gives CLOSE_UP even while a figure is walking. A turn state other than TURN_MOVE counts as
// PUSH.
HELP_PHASE FirstGameAids::Phase() const {
    const MAINMAP& m = *screen_;
    if (m.state_ != SCREEN_STATE::GAME && m.state_ != SCREEN_STATE::INGAME_MENU) return HELP_PHASE::MENUS;
    if (m.map_->Iso() != nullptr && m.map_->Iso()->GetZoom() != 0) return HELP_PHASE::CLOSE_UP;
    return m.map_->turn.state == TURN_MOVE ? HELP_PHASE::WALK : HELP_PHASE::PUSH;
}

bool FirstGameAids::HelpButtonShown() const {
    return art_ != nullptr && screen_->ingameButton_ != nullptr && screen_->ingameButton_->IsVisible();
}

// Shown only to a human player in a free game that is running. Because a paused game hides the
// line, opening the help during the game hides it too.
bool FirstGameAids::FirstTurnLineShown() const {
    const MAINMAP& m = *screen_;
    if (art_ == nullptr || CurrentSettings().firstTurnSeen || m.state_ != SCREEN_STATE::GAME) return false;
    if (m.InRiddle() || m.TutorialRuns() || m.tutorialGame_ || m.data_->paused || m.message_ != nullptr ||
        m.watch_->Watching())
        return false;
    // The index is checked against the player count before players[p] is read.
    const int p = m.map_->GetCurrentPlayer();
    return p >= 0 && p < m.map_->GetPlayerCount() && !m.map_->players[p].isAI &&
           m.map_->turn.state != TURN_GAME_OVER;
}

void FirstGameAids::OpenHelp() {
    helpOpen_ = true;
    // The phase is fixed at opening, so the text does not change under the reader when the turn
    // moves on behind the help.
    openPhase_ = Phase();
    // The turn's time stands still while the help is open, as under a requester.
    pausedBefore_ = screen_->data_->paused != 0;
    if (screen_->state_ == SCREEN_STATE::GAME) screen_->data_->paused = 1;
}

// The earlier pause value is put back, so a game that was paused before the help stays paused. If
// the screen has left the game meanwhile, the flag is not touched.
void FirstGameAids::CloseHelp() {
    helpOpen_ = false;
    if (screen_->state_ == SCREEN_STATE::GAME) {
        screen_->data_->paused = pausedBefore_ ? 1 : 0;
        screen_->data_->ClearInputFlags();
    }
}

// The order matters: open help swallows each event, an open settings page lets each one through,
// and only then come F1, the "?" and the first-turn plate. False hands the event on to the rest of
// the screen.
bool FirstGameAids::TakesInput(const IOEVE& e) {
    const int x = e.x, y = e.y;
    if (helpOpen_) {
        // A press is waited out to its release, which closes the help (so the release does not
        // reach the game as a key or a click of its own).
        if (Press(e)) closeArmed_ = true;
        // A release counts only after a press seen while the help was open. The F1 release that
        // opens the help therefore cannot close it; the next F1 press arms the closing and its
        // release carries it out.
        if (Release(e) && closeArmed_) {
            closeArmed_ = false;
            CloseHelp();
        }
        return true;
    }
    if (settingsPage_) return false;
    if (IsKey(e, KEY_F1)) {
        if (Release(e)) {
            closeArmed_ = false;
            OpenHelp();
        }
        return true;
    }
    // A release is looked at only when the press began on the "?", so a click started elsewhere
    // and let go here goes on to the tests below.
    if (HelpButtonShown() && (LeftDown(e) || (LeftUp(e) && helpPressed_))) {
        const bool on = Inside(x, y, kHelpX, kHelpY, kHelpSize, kHelpSize);
        if (LeftDown(e)) {
            if (!on) return false;
            helpPressed_ = true;
            return true;
        }
        // Letting go beside the button cancels the click, but the release is still used up because
        // its press was.
        helpPressed_ = false;
        if (on) {
            closeArmed_ = false;
            OpenHelp();
        }
        return true;
    }
    // Press and release are both taken so that the game does not get half a click; the release
    // does the work.
    if (FirstTurnLineShown() && (LeftDown(e) || LeftUp(e)) &&
        Inside(x, y, kPlateX, kPlateY, kPlateW, kPlateH)) {
        if (LeftUp(e)) {
            // hidden for good: the player knows it now
            CurrentSettings().firstTurnSeen = true;
            // The flag is already set in memory, so the line stays away for this run even when the
            // file cannot be written.
            if (!settingsPath_.empty() && !SaveGameSettings(settingsPath_.c_str(), CurrentSettings()))
                LogError("FirstGameAids: cannot store that the first-turn line was read.");
        }
        return true;
    }
    return false;
}

// The glow shows in the overview while a tile waits to be pushed, and not during a tutorial.
void FirstGameAids::DrawUnderBoard(OSGFX* target) {
    const MAINMAP& m = *screen_;
    if (art_ == nullptr || m.state_ != SCREEN_STATE::GAME || m.TutorialRuns() ||
        m.map_->turn.state != TURN_SHIFT)
        return;
    corv::CORVISOENGINE* iso = m.map_->Iso();
    if (iso == nullptr || iso->GetZoom() != 0) return;
    const int figure = m.map_->GetCurrentPlayerId();
    // There are four glow pictures, one for each figure 0 to 3; another id would pick a picture
    // that is no glow.
    if (figure < 0 || figure > 3) return;
    const corv::ISOFIELD* f = iso->GetFieldByIndex(m.map_->GetStackField());
    if (f == nullptr || f->id == -1) return;
    for (const auto& o : f->objects) {
        if (o->layer != corv::ISOLAYER_GROUND) continue;
        // the centre of the tile's top face where it is drawn now (gliding to another place too)
        int x0 = INT_MAX, x1 = INT_MIN, y0 = INT_MAX, y1 = INT_MIN;
        for (const corv::iso::Point& p : o->polygon) {
            x0 = std::min<int>(x0, p.x), x1 = std::max<int>(x1, p.x);
            y0 = std::min<int>(y0, p.y), y1 = std::max<int>(y1, p.y);
        }
        // The middle of the polygon's bounding box is added to the field's place and its current
        // movement. With x from 0 to 80 on a field at screen x 300 and no offsets, cx is 340 and
        // the picture starts at 340 - 56 = 284. An empty polygon adds 0, since INT_MAX + INT_MIN
        // is -1 and halves to 0.
        const int cx = f->screenX + f->moveX + o->offsetX + (x0 + x1) / 2;
        const int cy = f->screenY + f->moveY + o->offsetY + (y0 + y1) / 2;
        DrawAt(art_->GetSurface(kGlowImage + figure), target, cx - kGlowCentre, cy - kGlowCentre);
        // One glow is enough: the search ends at the first ground object.
        return;
    }
}

// Uses art_ without a test, so it relies on the check in DrawOver. The three lines start at y 545,
// 561 and 577, inside the plate that ends at 596.
void FirstGameAids::DrawFirstTurnLine(OSGFX* target) {
    DrawAt(art_->GetSurface(kPlateImage), target, kPlateX, kPlateY);
    for (int i = 0; i < 3; ++i)
        Text(target, 3, kPlateX, kPlateY + 5 + 16 * i, MENU_Text(kFirstTurnLine + i), true, kPlateW);
}

void FirstGameAids::DrawHelp(OSGFX* target) {
    DrawAt(art_->GetSurface(kBoardImage), target, kBoardX, kBoardY);
    const int first = HelpFirstText(openPhase_);
    Text(target, 4, kBoardX, kBoardY + 30, MENU_Text(first), true, kBoardW);
    for (int d = 0; d < 4; ++d) {
        // One row per device, 60 pixels apart. For walking, the touch row (d = 2) lies at y 300
        // and shows texts 265 and 266, the second one 18 pixels lower.
        const int y = kBoardY + 80 + 60 * d;
        Text(target, 3, kBoardX + 40, y, MENU_Text(kDeviceLabel + d), false);
        for (int line = 0; line < 2; ++line)
            Text(target, 3, kBoardX + 130, y + 18 * line, MENU_Text(first + 1 + 2 * d + line), false);
    }
    Text(target, 3, kBoardX, kBoardY + kBoardH - 50, MENU_Text(kHelpClosing), true, kBoardW);
}

void FirstGameAids::DrawOver(OSGFX* target) {
    if (art_ == nullptr || target == nullptr) return;
    MAINMAP& m = *screen_;
    if (settingsPage_) return;
    if (HelpButtonShown()) {
        const bool over = Inside(m.mouseX_, m.mouseY_, kHelpX, kHelpY, kHelpSize, kHelpSize);
        // Picks entry 6 while the help is open or the button is held, 5 under the pointer and 4
        // otherwise.
        DrawAt(art_->GetSurface(kHelpImage + (helpOpen_ || helpPressed_ ? 2
                                              : over                    ? 1
                                                                        : 0)),
               target, kHelpX, kHelpY);
    }
    if (helpOpen_) {
        // the game may have left its state under the help (a computer's turn ended the game)
        if (m.state_ == SCREEN_STATE::GAME) m.data_->paused = 1;
        DrawHelp(target);
        // Leaving here keeps the first-turn plate from being drawn over the help board.
        return;
    }
    if (FirstTurnLineShown()) DrawFirstTurnLine(target);
}

// Makes the set-up's frame visible again, which SettingsPagePass hid on opening; a null set-up or
// frame is skipped.
void FirstGameAids::CloseSettingsPage(COR_MENU_OPTIONS* setup) {
    if (settingsPage_) settingsPage_->Destroy();
    settingsPage_.reset();
    if (setup != nullptr && setup->GetFrame() != nullptr) setup->GetFrame()->SetVisible(true);
}

// Meant to be called again on each pass. Without a page it waits for the settings button and
// returns false; with one it handles a single result per call and returns true, also on the call
// that closes the page.
bool FirstGameAids::SettingsPagePass(COR_MENU_OPTIONS* setup, int16_t setupResult) {
    if (!settingsPage_) {
        if (setup == nullptr || setupResult != MENU_OPTIONS_SETTINGS) return false;
        // The click is taken off the set-up before the page is built, so it does not open the page
        // a second time after closing.
        setup->ResetResult();
        auto page = std::make_unique<COR_MENU_SETTINGS>();
        if (!page->Build()) {
            LogError("FirstGameAids: the settings page could not be built.");
            // The set-up is hidden only after a successful build, so after a failure it is still
            // there to use.
            page->Destroy();
            return true;
        }
        page->Show(CurrentSettings());
        if (setup->GetFrame() != nullptr) setup->GetFrame()->SetVisible(false);
        settingsPage_ = std::move(page);
        return true;
    }
    const int16_t v = settingsPage_->GetResult();
    if (v == 0) return true;
    settingsPage_->ResetResult();
    if (v == SETTINGS_DONE) {
        // Changes are applied as they are made but written once, when the page closes.
        if (!settingsPath_.empty() && !SaveGameSettings(settingsPath_.c_str(), CurrentSettings()))
            LogError("FirstGameAids: the settings cannot be stored; they hold until the game ends.");
        CloseSettingsPage(setup);
        return true;
    }
    // Apply changes the shared settings directly; when it reports a change, the sound and window
    // follow and the page is filled again with the new values.
    if (COR_MENU_SETTINGS::Apply(v, CurrentSettings())) {
        ApplySettings(CurrentSettings());
        settingsPage_->Show(CurrentSettings());
    }
    return true;
}

} // namespace flow
