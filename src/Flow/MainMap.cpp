#include "Flow/MainMap.h"

#include "App/App.h"
#include "App/GlobalControlBase.h"
#include "Base/LogSys.h"
#include "Base/Thread.h"
#include "Base/Timer.h"
#include "Flow/FirstGameAids.h"
#include "Flow/MainMapHint.h"
#include "Flow/MainMapWatch.h"
#include "Flow/PlayerFiles.h"
#include "Flow/ScreenHost.h"
#include "Game/GameMap.h"
#include "Gfx/GfxSys.h"
#include "Gfx/Osgfx.h"
#include "Grob/Anim.h"
#include "Grob/Grob.h"
#include "Gui/GuiObject.h"
#include "Input/DxInput.h"
#include "Input/InputEvent.h"
#include "Input/KeyTables.h"
#include "Menu/MenuScreen.h"
#include "Menu/Requesters.h"
#include "Puzzle/Riddles.h"
#include "Puzzle/Tutorial.h"
#include "Base/GamePaths.h"
#include "Board/HighscoreTable.h"
#include "Sound/CdAudio.h"
#include "Sound/QuiSnd.h"

#include <algorithm>
#include <cctype>

// Set for the duration of Run; the destructor clears it too, but only if it still points at the
// object being destroyed.
MAINMAP* main_map = nullptr;

namespace {
constexpr uint32_t kFigureRefreshMs = 250;
constexpr uint32_t kMusicMs = 72000;
constexpr uint32_t kKeyGuardMs = 250;
constexpr uint32_t kStackBlinkAfterMs = 100000;

uint32_t Now() {
    return static_cast<uint32_t>(GameClock().Now());
}
} // namespace

MAINMAP::MAINMAP(GLOBAL_CONTROL_BASE* control, GAME_DATA* data, corv::Presentation presentation)
    : control_(control), data_(data) {
    if (dx_input != nullptr) {
        dx_input->SetMouseBounds(screen_width, screen_height);
        dx_input->SetMousePosition(screen_width / 2, screen_height / 2);
    }
    if (gfxsys != nullptr) {
        offscreen_ = gfxsys->CreateOSGFX();
        if (offscreen_ != nullptr && offscreen_->CreatePlain(screen_width, screen_height) != 0) {
            delete offscreen_;
            offscreen_ = nullptr;
        }
        if (offscreen_ != nullptr) offscreen_->SetClipRect(0, 0, screen_width, screen_height);
    }
    map_ = std::make_unique<GAMEMAP>(std::move(presentation));
    if (!map_->IsOk()) {
        LogError("Mainmap::Mainmap(): cannot create the game map.");
        return;
    }
    gui_ = std::make_unique<GUI_CONTROL>();
    if (!gui_->Init(0, 0, 800, 600)) {
        LogError("Mainmap::Mainmap(): cannot create the GUI.");
        return;
    }
    gui_->SetFonts(control_->font_ctrl);
    gui_->SetTarget(offscreen_);
    MENU_SetFileControl(control_->file_ctrl);
    host_ = std::make_unique<flow::ScreenHost>(this);
    aids_ = std::make_unique<flow::FirstGameAids>(this, paths::PlayerFile(flow::kSettingsFile).c_str());
    moveHint_ = std::make_unique<flow::MoveHint>(this);
    watch_ = std::make_unique<flow::WatchAgain>(this);
    // a switch of the view centres the close-up on the figure on turn at once
    if (map_->Iso() != nullptr) map_->Iso()->onZoomChanged = [this] { host_->KeepFigureInSight(true); };
    LoadGraphics();
    host_->CreatePuzzles();
    highscores_ = std::make_unique<HIGHSCORE_TABLE>();
    highscores_->Load(paths::PlayerFile(paths::kHighscores).c_str());
    if (highscores_->Damaged()) notices_.Failed(flow::FILE_TROUBLE::HIGHSCORES_DAMAGED);
    ok_ = true;
}

MAINMAP::~MAINMAP() {
    if (main_map == this) main_map = nullptr;
    aids_.reset();
    moveHint_.reset();
    watch_.reset();
    if (map_ && map_->Iso() != nullptr) map_->Iso()->onZoomChanged = nullptr;
    host_.reset();
    ReleaseCeremony();
    ReleaseGraphics();
    CloseRequester(message_);
    CloseRequester(winner_);
    CloseRequester(notice_);
    mainMenu_.reset();
    options_.reset();
    ingame_.reset();
    loadList_.reset();
    riddleList_.reset();
    highscoreList_.reset();
    gui_.reset();
    map_.reset();
    highscores_.reset();
    delete offscreen_;
    offscreen_ = nullptr;
    LogInfo("MainMap: MAINMAP removed.");
}

bool MAINMAP::InitLevel(const char* name) {
    (void)name;
    ok_ = false;
    GameClock().Update();
    GameClock().Pause();
    GameClock().Resume();
    data_->InitLevel();
    state_ = SCREEN_STATE::MAIN_MENU;
    ok_ = true;
    return true;
}

// ---- the loop ----------------------------------------------------------------------------------

void MAINMAP::Run() {
    main_map = this;
    if (dx_input != nullptr) dx_input->SetMousePosition(screen_width / 2, screen_height / 2);
    control_->PRGFRAME_AddNewFrame(this, PRGFRAME_GAME_SCREEN, InputCallback, this);
    control_->PrgframeDrainEvents();
    Draw();
    for (;;) {
        GameClock().Update();
        if (control_->control_flags.Test(CONTROL_EXIT)) break;
        if (!FollowControlFlags()) {
            SleepMs(0);
            SleepMs(10);
            continue;
        }
        PollInput();
        if (gui_) gui_->UpdateAll();
        data_->left_double = 0;
        data_->left_click = 0;
        control_->PrgframeDispatchEvents();
        if (control_->gsnd != nullptr) control_->gsnd->Update();
        Update();
        Draw();
        const int16_t result = control_->PrgframeGetResult();
        if (result == 1 || result == 2) break;
    }
    control_->PrgframeDrainEvents();
    control_->PrgframeRemove(PRGFRAME_GAME_SCREEN);
    StopAllSounds();
    main_map = nullptr;
}

void MAINMAP::PollInput() {
    if (dx_input == nullptr) return;
    dx_input->Poll();
    // The wheel is read from the poll itself, not from an event: a notch away from the player
    // is "up" (the previous insert place), one towards the player "down" (the next). The input
    // layer hands over one notch a poll; a notch that comes while the board still slides (the
    // spare tile to its next place among them) waits for the slide's end, so that a quick turn
    // of several notches moves the tile as many places. The tutorial decides which input reaches
    // its board, and it sees no wheel event to decide on, so its board never gets the wheel.
    const int16_t wheel = dx_input->WheelDelta();
    if (TutorialRuns()) {
        wheelPending_ = 0;
        return;
    }
    if (wheel != 0) wheelPending_ = std::clamp(wheelPending_ + (wheel > 0 ? 1 : -1), -12, 12);
    if (wheelPending_ == 0 || (state_ == SCREEN_STATE::GAME && map_->IsAnimationRunning())) return;
    if (wheelPending_ > 0) {
        data_->wheel_up = 1;
        --wheelPending_;
    } else {
        data_->wheel_down = 1;
        ++wheelPending_;
    }
}

bool MAINMAP::FollowControlFlags() {
    // Inactive alone skips the pass. When a redraw is requested as well, the redraw wins and
    // clears both flags, which is how the loop gets going again.
    if (control_->control_flags.Test(CONTROL_INACTIVE) && !control_->control_flags.Test(CONTROL_REDRAW)) {
        data_->paused = 1;
        return false;
    }
    if (control_->control_flags.Test(CONTROL_REDRAW)) {
        control_->control_flags.Clear(CONTROL_REDRAW | CONTROL_INACTIVE);
        // Surfaces first, then the pointer limits, then the drawing below, which needs the
        // surfaces back.
        if (gfxsys != nullptr) gfxsys->RestoreSurfaces();
        Restore();
        // The passes were skipped while the window was in the background, so the turn's time
        // stamp is still the one from before: the time away is not the player's.
        if (data_->time_stamp != 0) data_->time_stamp = Now();
        data_->paused = 0;
        Draw();
    }
    return true;
}

void MAINMAP::Restore() {
    if (dx_input != nullptr) {
        dx_input->SetMouseBounds(screen_width, screen_height);
        dx_input->SetMousePosition(screen_width / 2, screen_height / 2);
    }
}

void MAINMAP::Update() {
    PerPass();
    RunState();
    // The in-game button belongs to the game view in play: wherever another screen lies over the
    // board (the riddle list after a riddle, the menus, the requesters) it is hidden, so that it
    // cannot open the game menu over them.
    if (state_ != SCREEN_STATE::GAME) ShowButtonBar(false);
    FollowFileNotices();
    if (data_->paused) {
        data_->ClearInputFlags();
        if (data_->time_stamp != 0) data_->time_stamp = Now();
    }
    // The board's per-pass bookkeeping: the engine's shifts and draw list, the sprites' animations
    // and walks, the tile graphics manager's wall changes, the screen effects, the goal cards.
    map_->DrawStep();
}

// ---- per-pass work -----------------------------------------------------------------------------

TUTORIAL& MAINMAP::Tutorial() const {
    return host_->Tutorial();
}

bool MAINMAP::TutorialRuns() const {
    // The host is null if the constructor returned early, hence the check.
    return host_ && host_->TutorialRuns();
}

bool MAINMAP::InRiddle() const {
    return map_->turn.riddle != 0;
}

bool MAINMAP::MovePhase() const {
    return map_->turn.state == TURN_MOVE;
}

bool MAINMAP::ShiftPhase() const {
    return map_->turn.state == TURN_SHIFT;
}

bool MAINMAP::ComputerThinks() const {
    return map_->turn.state == TURN_WAIT_AI;
}

void MAINMAP::PerPass() {
    const uint32_t now = Now();
    // 1. game time counts neither during the tutorial nor without the time limit
    // (a game watched again counts its time as it was counted then)
    if (!watch_->Watching()) map_->SetTimePaused(TutorialRuns() || !timeLimit_ || map_->turn.timeLimit == 0);
    // The tutorial's board is not the player's game: it never replaces the player's autosave; nor
    // does a game watched again.
    map_->SetAutosave(!tutorialGame_ && !watch_->Watching());

    // 2. the figures: the current player's figure is the one seen on a shared field
    if (TimeReached(now, figuresDue_)) {
        figuresDue_ = now + kFigureRefreshMs;
        host_->RefreshFigures();
    }

    // 3. after 100 s of a shift phase the stack tile's objects blink
    if (state_ == SCREEN_STATE::GAME && ShiftPhase()) {
        const int p = map_->GetCurrentPlayer();
        if (p >= 0 && p < MAX_PLAYERS && map_->movingData[p].turnTime > kStackBlinkAfterMs)
            host_->BlinkStackTile();
    }

    // 4. the game music starts on the first pass and again every 72 seconds; the tutorial's own
    // track plays once from its start, until the timer brings the game music back
    if (!musicStarted_ || TimeReached(now, musicDue_)) {
        RestartMusic(CD_TRACK_GAME);
        musicStarted_ = true;
        musicDue_ = Now() + kMusicMs;
    }

    // 5. the tutorial and the tile graphics manager
    host_->AdvanceTutorial();

    // 6. the insert arrows: all but the blocked slot's
    if (!TutorialRuns()) {
        for (bool& v : arrowVisible_)
            v = true;
        const int arrow = flow::ArrowOfField(map_->GetBlockedField());
        if (arrow >= 0) arrowVisible_[arrow] = false;
    }
}

void MAINMAP::RestartMusic(int track) {
    // The game clock stands still while the track is started, so that delay is not charged to game
    // time.
    GameClock().Pause();
    host_->PlayMusic(track);
    GameClock().Resume();
}

void MAINMAP::StopAllSounds() {
    if (control_->gsnd != nullptr) control_->gsnd->StopAll();
}

// ---- input -------------------------------------------------------------------------------------

int MAINMAP::InputCallback(IOEVE* event) {
    if (main_map != nullptr && event != nullptr) main_map->HandleInput(event);
    return 0;
}

bool MAINMAP::RotateGuardPassed() {
    const uint32_t now = Now();
    if (data_->paused) return false;
    if (haveKeyAction_ && !TimeReached(now, lastKeyAction_ + kKeyGuardMs)) return false;
    haveKeyAction_ = true;
    lastKeyAction_ = now;
    return true;
}

void MAINMAP::HandleInput(IOEVE* e) {
    if (e->type & IOEVE_PAD) {
        HandlePad(*e);
        return;
    }
    if (e->message == IOMSG_MOUSEMOVE) padShown_ = false; // the mouse has it again
    if (dx_input != nullptr) {
        mouseX_ = static_cast<int16_t>(dx_input->MouseX());
        mouseY_ = static_cast<int16_t>(dx_input->MouseY());
    } else if (e->type & IOEVE_POSITION) {
        mouseX_ = e->x;
        mouseY_ = e->y;
    }
    e->x = mouseX_;
    e->y = mouseY_;
    data_->mouse_x = mouseX_;
    data_->mouse_y = mouseY_;
    if (control_->active_frame == nullptr || control_->active_frame->id != PRGFRAME_GAME_SCREEN) return;
    if (watch_ && watch_->TakesInput(*e)) return;
    if (aids_ && aids_->TakesInput(*e)) return;
    if (moveHint_ && moveHint_->TakesInput(*e)) return;
    if (gui_ && gui_->HandleInput(e)) return;
    if (TutorialRuns() && host_->TutorialSwallows(*e)) return;

    data_->left_click = 0;
    data_->right_click = 0;
    if (e->type & IOEVE_MOUSE) {
        switch (e->message) {
        case IOMSG_LBUTTONDOWN:
            data_->left_down = 1;
            data_->left_click = 0;
            break;
        case IOMSG_LBUTTONUP:
            data_->left_click = data_->left_down;
            data_->left_down = 0;
            break;
        case IOMSG_LBUTTONDBLCLK:
            data_->left_double = 1;
            data_->left_click = 0;
            break;
        case IOMSG_RBUTTONDOWN:
            data_->right_down = 1;
            break;
        case IOMSG_RBUTTONUP:
            data_->right_click = data_->right_down;
            data_->right_down = 0;
            break;
        case IOMSG_MOUSEWHEEL:
            if (static_cast<int16_t>(e->key >> 16) > 0)
                data_->wheel_up = 1;
            else
                data_->wheel_down = 1;
            break;
        default:
            break;
        }
    }
    if (e->type & IOEVE_CHAR) e->character = std::toupper(e->character & 0xFF);
    if (state_ != SCREEN_STATE::GAME) {
        if ((e->type & IOEVE_KEYUP) && e->key == KEY_ESCAPE) Escape();
        return;
    }
    if (data_->right_click) UseMagicWand();
    if (data_->left_click && host_->PointerOnCurrentFigure(mouseX_, mouseY_)) {
        ToggleZoom();
        data_->left_click = 0;
    }
    const bool pressed = (e->type & IOEVE_KEYDOWN) && e->message == IOMSG_KEYDOWN;
    const bool released = (e->type & IOEVE_KEYUP) != 0;
    if (pressed || released) HandleKey(e, pressed, released);
}

void MAINMAP::HandleKey(IOEVE* e, bool pressed, bool released) {
    const bool zoomed = map_->Iso() != nullptr && map_->Iso()->GetZoom() != 0;
    const int key = static_cast<int>(e->key);
    if (released && (key == KEY_RETURN || key == KEY_NUMPADENTER) && !ShiftPhase())
        data_->continue_pressed = 1;
    if (released && key == KEY_RETURN && !zoomed) data_->return_pressed = 1;
    if (pressed && !zoomed) {
        if (key == KEY_DOWN && RotateGuardPassed()) data_->push_pressed = 1;
        if ((key == KEY_LEFT || key == KEY_RIGHT) && RotateGuardPassed()) {
            data_->rotate_pressed = 1;
            data_->rotate_right = key == KEY_RIGHT;
        }
    }
    if (pressed && zoomed && (key == KEY_UP || key == KEY_DOWN || key == KEY_LEFT || key == KEY_RIGHT)) {
        const int p = map_->GetCurrentPlayer();
        if (host_->CurrentFigurePresentAndStill()) {
            const int field = map_->GetPlayerField(p);
            const int delta = key == KEY_UP ? -9 : key == KEY_DOWN ? 9 : key == KEY_LEFT ? -1 : 1;
            data_->cursor_moved = 1;
            data_->cursor_field = field + delta;
        }
    }
    if (pressed && key == KEY_NUMPAD0 && RotateGuardPassed()) data_->push_pressed = 1;
    if (released && key == KEY_F12) ToggleZoom();
    if (released && key == KEY_ESCAPE) Escape();
    if (released && key == KEY_DIVIDE && gfxsys != nullptr && gfxsys->drawSurface != nullptr) {
        GameClock().Pause();
        gfxsys->drawSurface->SaveBMP(paths::PlayerFile(paths::kScreenshot).c_str(), false);
        GameClock().Resume();
    }
}

void MAINMAP::Escape() {
    flow::ESCAPE_CONTEXT c;
    c.state = state_;
    c.tutorialRuns = TutorialRuns();
    c.computerThinks = ComputerThinks();
    c.paused = data_->paused != 0;
    c.blockingMessageOpen = host_->IsOpen(REQ_RIDDLE_UNSOLVABLE) || message_ != nullptr || notice_ != nullptr;
    c.riddleListOpen = riddleList_ != nullptr;
    c.loadListOpen = loadList_ != nullptr;
    c.highscoreListOpen = highscoreList_ != nullptr;
    c.shiftRunning = map_->IsAnimationRunning();
    switch (flow::EscapeAction(c)) {
    case flow::ESCAPE_ACTION::TUTORIAL_QUIT:
        state_ = SCREEN_STATE::TUTORIAL_QUIT;
        break;
    case flow::ESCAPE_ACTION::CLOSE_INGAME:
        CloseScreen(ingame_);
        data_->paused = 0;
        ShowButtonBar(true);
        state_ = SCREEN_STATE::GAME;
        break;
    case flow::ESCAPE_ACTION::OPEN_INGAME:
        data_->paused = 1;
        state_ = SCREEN_STATE::INGAME_MENU;
        break;
    case flow::ESCAPE_ACTION::CLOSE_RIDDLES:
        CloseScreen(riddleList_);
        state_ = SCREEN_STATE::MAIN_MENU;
        if (mainMenu_) mainMenu_->ResetResult();
        break;
    case flow::ESCAPE_ACTION::CLOSE_LOAD_LIST:
        CloseScreen(loadList_);
        state_ = SCREEN_STATE::MAIN_MENU;
        if (mainMenu_) mainMenu_->ResetResult();
        break;
    case flow::ESCAPE_ACTION::END_CEREMONY:
        ceremonyRelease_ = true;
        state_ = SCREEN_STATE::MAIN_MENU;
        break;
    case flow::ESCAPE_ACTION::CLOSE_HIGHSCORES:
        CloseScreen(highscoreList_);
        state_ = SCREEN_STATE::MAIN_MENU;
        break;
    case flow::ESCAPE_ACTION::NONE:
        break;
    }
}

// The switches of the view and the wand are the person's intents: the turn driver carries them
// out at the start of its frame (and the game's record keeps them).
bool MAINMAP::QueueIntent(const corv::Intent& intent) {
    return corv::QueueForPerson(*map_, intent);
}

void MAINMAP::ToggleZoom() {
    if (!flow::MayToggleZoom(zoomEnabled_, data_->paused != 0, MovePhase(), InRiddle())) return;
    if (map_->Iso() == nullptr) return;
    const bool zoomed = map_->Iso()->GetZoom() != 0;
    QueueIntent(corv::Intent::ZoomTo(-1, !zoomed));
}

void MAINMAP::UseMagicWand() {
    if (map_->Iso() == nullptr || map_->Iso()->GetZoom() == 0 || !MovePhase()) return;
    if (host_->WandActionRuns()) return;
    const int p = map_->GetCurrentPlayer();
    if (p < 0 || p >= MAX_PLAYERS) return;
    if (map_->players[p].magicWandUsed) {
        LogError("MAINMAP::UseMagicWand, wand alread used!");
        return;
    }
    int field = -1;
    int side = 0;
    if (!host_->PickWandSide(mouseX_, mouseY_, &field, &side)) {
        LogError("MAINMAP::UseMagicWand, No Field found!");
        return;
    }
    const int facing = field != map_->GetPlayerField(p) ? host_->SideFromFigureTo(field) : side;
    if (side == BOUND_N || side == BOUND_E || side == BOUND_S || side == BOUND_W)
        QueueIntent(corv::Intent::UseWand(p, field, side, facing));
    else
        LogError("MAINMAP::UseMagicWand: failed to get corresponding wall!");
    host_->KeepFigureInSight(true);
}

// ---- helpers of the states ---------------------------------------------------------------------

void MAINMAP::ResetView() {
    host_->ResetView();
    if (map_->Iso() != nullptr) map_->Iso()->SetZoom(0);
    map_->StartGoalBar(true, 500);
    if (map_->Effects() != nullptr) map_->Effects()->ClearEffects();
    shownFraction_ = 0;
    timeRan_ = false;
}

void MAINMAP::ClearGameOverMarkers() {
    tutorialGame_ = false; // a game the player set up, loaded or chose
    gameOverTime_ = 0;
    highscoreDone_ = false;
    newHighscore_ = false;
}

bool MAINMAP::LoadSavedGame(const char* name, bool fullPath) {
    const SCREEN_STATE previous = state_;
    state_ = SCREEN_STATE::LOADING;
    data_->paused = 1;
    std::snprintf(data_->save_name, sizeof data_->save_name, "%s", name != nullptr ? name : "corvellan.sav");
    const bool ok = map_->LoadGame(*data_, fullPath, false);
    if (ok) {
        // The view is rebuilt with the zoom the loaded game holds.
        const int zoom = map_->Iso() != nullptr ? map_->Iso()->GetZoom() : 0;
        ResetView();
        if (map_->Iso() != nullptr && zoom != 0) {
            map_->Iso()->SetZoom(zoom);
            host_->KeepFigureInSight(true);
        }
        map_->StartGoalBar(true, 0);
    }
    state_ = previous;
    ShowButtonBar(true);
    data_->paused = 0;
    return ok;
}

void MAINMAP::ShowButtonBar(bool on) {
    if (ingameButton_ != nullptr) ingameButton_->SetVisible(on);
}
