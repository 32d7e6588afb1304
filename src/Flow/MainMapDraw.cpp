// What the game screen draws on each pass: the game view (background, insert arrows, effects,
// the board, the time display, the goal cards, the score panel), the set-up menu's help lines,
// the ceremony, the GUI and the pointer; composed on the off-screen surface, then shown.
#include "App/App.h"
#include "App/GlobalControlBase.h"
#include "Base/LogSys.h"
#include "Base/Timer.h"
#include "Flow/FirstGameAids.h"
#include "Flow/ScreenPaint.h"
#include "Flow/MainMap.h"
#include "Flow/MainMapHint.h"
#include "Flow/MainMapWatch.h"
#include "Flow/ScreenHost.h"
#include "Flow/ScreenTexts.h"
#include "Font/Font.h"
#include "Game/GameMap.h"
#include "Gfx/GfxSys.h"
#include "Gfx/Osgfx.h"
#include "Grob/Anim.h"
#include "Grob/Grob.h"
#include "Gui/GuiControls.h"
#include "Gui/GuiObject.h"
#include "Menu/MenuMain.h"
#include "Menu/MenuScreen.h"
#include "Puzzle/Riddles.h"
#include "Platform/Base/PlatBase.h"
#include "Sound/QuiSnd.h"

#include <algorithm>
#include <cstdio>
#include <string>

using flow::Rgb;

namespace {
constexpr const char* kBack = "data\\gfx\\back.gro";
constexpr const char* kCursor1 = "data\\gfx\\cursor1.gro";
constexpr const char* kCursor2 = "data\\gfx\\cursor2.gro";
constexpr const char* kArrows = "data\\gfx\\SPFX09.BCF";
constexpr const char* kClock = "data\\gfx\\SPFX04.BCF";
constexpr const char* kHourglass = "data\\gfx\\SPFX05.BCF";
constexpr const char* kSand = "data\\gfx\\SPFX06.BCF";
constexpr const char* kStop = "data\\gfx\\SPFX08.BCF";
constexpr const char* kWand = "data\\gfx\\mw_ani.bcf";
constexpr const char* kAvatars = "data\\snd\\AVATARE.BCF";
// An id, not a path: DrawCeremony turns it into a file name through control_->FileNameById when
// the hall is first drawn.
constexpr int kFileCeremony = 28;
// Beyond the frames of the animations: the plate of a place no player took, the four statues.
constexpr int kCeremonyUnusedPlate = 179, kCeremonyStatue = 180;
constexpr int kFileIngameButton = 23;
constexpr int kHintX = 10, kHintY = 63; // the turn's hint plate, under the closed score panel

// Returns a picture the caller owns and must delete, or null when there is no graphics system or
// the file does not load. A surface whose load failed is deleted here, so a half-filled picture
// never reaches the drawing code.
OSGFX* LoadPicture(const char* path) {
    if (gfxsys == nullptr) return nullptr;
    OSGFX* s = gfxsys->CreateOSGFX();
    if (s == nullptr) return nullptr;
    if (OSGFX_LoadGRO(s, path, 0) != 0) {
        delete s;
        return nullptr;
    }
    return s;
}

// Returns null when the file yields no animation set. The delay and the loop flag belong to the
// set whose id was just returned, and selecting that id makes it the current sequence, so the
// result can be drawn at once.
std::unique_ptr<OSGFX_ANIM> LoadAnim(const char* path, uint32_t delay, bool loop) {
    auto a = std::make_unique<OSGFX_ANIM>();
    const int32_t id = a->AddAnimationSet(path, -1, -1);
    if (id < 0) return nullptr;
    a->SetDelay(id, delay);
    a->SetLoop(id, loop);
    a->SelectSequence(id);
    return a;
}

} // namespace

// Only a missing background picture makes this fail. The pointers, arrows and animations may stay
// null, and the drawing code tests each of them before use. The raw pointers are overwritten
// without a delete, so ReleaseGraphics must come before a second call.
bool MAINMAP::LoadGraphics() {
    back_ = LoadPicture(kBack);
    cursor1_ = LoadPicture(kCursor1);
    cursor2_ = LoadPicture(kCursor2);
    arrows_ = new FCFLIB_GFX();
    if (arrows_->Load(kArrows, 9) != 0) {
        LogError("Mainmap:LoadAllGraphics, failed to load SPFX09.BCF");
        delete arrows_;
        arrows_ = nullptr;
    }
    clock_ = LoadAnim(kClock, 60, true);
    hourglass_ = LoadAnim(kHourglass, 60, false);
    sand_ = LoadAnim(kSand, 60, true);
    stopAnim_ = LoadAnim(kStop, 60, false);
    wand_ = LoadAnim(kWand, 100, true);
    return back_ != nullptr;
}

// Every pointer is set to null after its delete, so a repeated call does nothing and the null
// tests in the drawing code hold. The ceremony's pictures are not touched here; ReleaseCeremony
// frees those.
void MAINMAP::ReleaseGraphics() {
    delete back_;
    back_ = nullptr;
    delete cursor1_;
    cursor1_ = nullptr;
    delete cursor2_;
    cursor2_ = nullptr;
    delete arrows_;
    arrows_ = nullptr;
    clock_.reset();
    hourglass_.reset();
    sand_.reset();
    stopAnim_.reset();
    wand_.reset();
}

// The position is stored in the surface itself, because Copy is given only the target and the
// mode. A null picture is skipped, so callers can pass on the result of a sprite lookup unchecked.
// Apart from the first background of a frame, pictures are copied keyed, which leaves out their
// black.
void MAINMAP::DrawSurfaceAt(OSGFX* s, int x, int y) {
    if (s == nullptr || offscreen_ == nullptr) return;
    s->x = static_cast<int16_t>(x);
    s->y = static_cast<int16_t>(y);
    // the background over the uncleared frame: its black is what the clear would have left
    const bool first = s == back_ && backFirst_ && x == 0 && y == 0;
    // The flag falls with the first surface drawn, whichever it is, so only that one can be copied
    // whole. Draw reads it afterwards to learn whether anything was drawn through here.
    backFirst_ = false;
    s->Copy(offscreen_, first ? 0 : OSGFX_KEYED);
}

// Must agree with what Draw does next: true promises that back_ is the first thing drawn, at 0,0,
// because Draw then skips the clear. A background even one pixel narrower or lower than the frame
// gives false, since the uncovered edge would keep the previous frame.
bool MAINMAP::BackgroundFirst() const {
    if (back_ == nullptr || back_->width < offscreen_->width || back_->height < offscreen_->height)
        return false;
    switch (state_) {
    case SCREEN_STATE::GAME:
    case SCREEN_STATE::INGAME_MENU:
    case SCREEN_STATE::RIDDLE_LIST:
    case SCREEN_STATE::GAME_OVER:
    case SCREEN_STATE::TUTORIAL_QUIT:
        // the overview (DrawGameView); the close-up draws its own ground
        return (state_ != SCREEN_STATE::RIDDLE_LIST || map_->GetPlayerCount() > 0) &&
               (map_->Iso() == nullptr || map_->Iso()->GetZoom() == 0);
    // The hall is picture 0 of the ceremony's own file and not back_, so the frame has to be
    // cleared.
    case SCREEN_STATE::CEREMONY:
        return false;
    default: // the set-up menu, the menus and lists
        return true;
    }
}

void MAINMAP::DrawInterfaceSprite(int group, int frame, int x, int y) {
    DrawSurfaceAt(host_->InterfaceFrame(group, frame), x, y);
}

void MAINMAP::Draw() {
    if (offscreen_ == nullptr || gfxsys == nullptr) return;
    // The surface that was current before is where the finished frame is copied for the flip. It
    // is put back below, so drawSurface points at the off-screen surface only while the frame is
    // composed.
    OSGFX* previous = gfxsys->drawSurface;
    gfxsys->drawSurface = offscreen_;
    // From here the surface notes which rectangles are drawn on. If recording cannot start, the
    // whole frame is reported as changed further down.
    const bool recording = plat::SurfaceBeginRecord(offscreen_->surface) == plat::RESULT_OK;
    // Most states begin with the background picture over the whole frame: it is then copied as it
    // is instead of clearing first and copying it with black transparent (the same pixels).
    backFirst_ = BackgroundFirst();
    if (!backFirst_) offscreen_->Clear(0);
    switch (state_) {
    case SCREEN_STATE::GAME:
    case SCREEN_STATE::INGAME_MENU:
    case SCREEN_STATE::RIDDLE_LIST:
    case SCREEN_STATE::GAME_OVER:
    case SCREEN_STATE::TUTORIAL_QUIT:
        if (state_ != SCREEN_STATE::RIDDLE_LIST || map_->GetPlayerCount() > 0) DrawGameView();
        break;
    case SCREEN_STATE::SETUP:
        DrawSetupHelp();
        break;
    case SCREEN_STATE::CEREMONY:
        DrawCeremony();
        break;
    default:
        // menus and lists lie over the background picture
        if (back_ != nullptr) DrawSurfaceAt(back_, 0, 0);
        break;
    }
    if (backFirst_) {
        // not drawn after all: the frame still holds the one before
        LogError("MAINMAP::Draw: the background picture was not drawn first in state %d",
                 static_cast<int>(state_));
        backFirst_ = false;
    }
    host_->DrawTutorialPicture(offscreen_);
    // Set anew on each frame: the turn's time stands still in the tutorial, with the time limit
    // switched off, or when the turn has a limit of 0. While a game is watched again this line
    // leaves the pause as it is.
    if (!watch_->Watching()) map_->SetTimePaused(TutorialRuns() || !timeLimit_ || map_->turn.timeLimit == 0);
    // From here on the order is the stacking order: the GUI covers the view, the hints and aids
    // cover the GUI, and the pointer comes last so that nothing hides it.
    if (gui_) gui_->DrawAll();
    moveHint_->DrawOver(offscreen_);
    watch_->DrawOver(offscreen_);
    aids_->DrawOver(offscreen_);
    DrawPadFocus();
    DrawPointer();
    // Has to happen before the recording ends: the rectangles of the last frame move to
    // changedBefore_, and changed_ is then filled with those of this frame. CopyFrameTo needs both
    // lists.
    changedBefore_.swap(changed_);
    plat::RecordStats stats;
    if (!recording || plat::SurfaceEndRecord(offscreen_->surface, &changed_, &stats) != plat::RESULT_OK) {
        // Without a usable record the frame counts as one changed rectangle. A frame of 800 by 600
        // would give an area of 480000.
        changed_.assign(1, plat::Rect{0, 0, offscreen_->width, offscreen_->height});
        stats.whole = true;
        stats.area = static_cast<long>(offscreen_->width) * offscreen_->height;
    }
    CountFrame(stats);
    gfxsys->drawSurface = previous;
    // In step, the frame differs from the one shown before only where it changed.
    const bool inStep = previous != nullptr && CopyFrameTo(previous);
    // The rectangles are passed on only when the copy by rectangles succeeded; after a full copy
    // the flip gets no list.
    gfxsys->Flip(GFX_FLIP_WAIT, inStep ? &changed_ : nullptr);
    // Both numbers are read after the flip and compared by CopyFrameTo on the next frame. A flip
    // or a drawing by anyone else in between changes one of them and so forces a full copy.
    handedAfter_ = plat::FramesHandedOver(gfxsys->directDraw);
    backAfter_ = previous != nullptr ? plat::SurfaceGeneration(previous->surface) : 0;
    host_->AfterPresent();
}

void MAINMAP::CountFrame(const plat::RecordStats& stats) {
    FRAME_COUNTS& c = frameCounts_;
    // A negative state means that the environment variable has not been looked up yet. It is read
    // once; afterwards 0 means no counting and 1 means counting into the file it names.
    if (c.state < 0) {
        c.path = plat::EnvValue("CORV_FRAME_STATS");
        c.state = c.path.empty() ? 0 : 1;
        c.since = plat::Ticks();
    }
    if (c.state == 0) return;
    ++c.frames;
    if (stats.area > 0) {
        ++c.changed;
        c.area += stats.area;
        c.largest = std::max(c.largest, stats.area);
    }
    const uint32_t now = plat::Ticks();
    // The unsigned difference stays right when the tick counter wraps: with since at 4294967000
    // and now at 500 it is 796, so the counting goes on.
    if (now - c.since < 1000) return;
    // milliseconds covered, frames, frames that changed, pixels drawn, the most in one frame
    if (std::FILE* f = std::fopen(plat::ResolvePath(c.path.c_str()).c_str(), "a")) {
        std::fprintf(f, "%u %u %u %ld %ld\n", now - c.since, c.frames, c.changed, c.area, c.largest);
        std::fclose(f);
    }
    // The sums start over even when the file could not be opened. State and path are kept, so the
    // variable is not read again.
    c = FRAME_COUNTS{1, c.path, now, 0, 0, 0, 0};
}

// Brings the target up to the composed frame and returns true only when copying the changed
// rectangles was enough. For example, frame 5 goes to a buffer that still holds frame 3, so it
// lacks the changes of frame 4 (changedBefore_) and of frame 5 (changed_).
bool MAINMAP::CopyFrameTo(OSGFX* target) {
    // The back buffer holds our frame before the last one when nobody else flipped or drew on it
    // since (a restore of lost surfaces clears it, for one): then what changed in the last two
    // frames is what it lacks.
    const bool inStep = backInStep_ && target == backTarget_ && target->surface != nullptr &&
                        target->width == offscreen_->width && target->height == offscreen_->height &&
                        plat::FramesHandedOver(gfxsys->directDraw) == handedAfter_ &&
                        plat::SurfaceGeneration(target->surface) == backAfter_;
    backTarget_ = target;
    backInStep_ = true;
    // The target's content is unknown here, so the whole frame is copied. Whether that worked
    // decides if the next frame may try rectangles again.
    if (!inStep) {
        backInStep_ = offscreen_->Copy(target, 0) == 0;
        return false;
    }
    for (const std::vector<plat::Rect>* list : {&changedBefore_, &changed_})
        for (const plat::Rect& r : *list)
            if (plat::BltFast(target->surface, r.x, r.y, offscreen_->surface, &r, false) != plat::RESULT_OK)
                backInStep_ = false;
    // One failed rectangle leaves the target in a mixed state, so the whole frame is copied over
    // it. backInStep_ stays false, which makes the next frame a full copy too.
    if (!backInStep_) offscreen_->Copy(target, 0);
    return backInStep_;
}

// The second pointer picture is shown while a computer player thinks. The position is the
// picture's top left corner.
void MAINMAP::DrawPointer() {
    OSGFX* cursor = ComputerThinks() ? cursor2_ : cursor1_;
    if (cursor == nullptr) {
        // without the pointer pictures a small cross keeps the pointer visible
        offscreen_->HLine(static_cast<int16_t>(mouseX_ - 5), mouseY_, 11, Rgb(255, 255, 255));
        offscreen_->VLine(mouseX_, static_cast<int16_t>(mouseY_ - 5), 11, Rgb(255, 255, 255));
        return;
    }
    DrawSurfaceAt(cursor, mouseX_, mouseY_);
}

void MAINMAP::FollowFigure() {
    const uint32_t now = static_cast<uint32_t>(GameClock().Now());
    // The first call reports no time passed; otherwise the view would be moved by the clock's
    // whole reading at once.
    const uint32_t elapsed = lastDrawTime_ == 0 ? 0 : now - lastDrawTime_;
    lastDrawTime_ = now;
    host_->FollowFigure(elapsed);
}

// Draws from the bottom up: table and insert arrows, effects of layer 1, the board, the move hint,
// effects of layer 0, then the panels. In the close-up, or without a background picture, the view
// follows the figure instead and neither table nor arrows are drawn.
void MAINMAP::DrawGameView() {
    const bool zoomed = map_->Iso() != nullptr && map_->Iso()->GetZoom() != 0;
    if (zoomed || back_ == nullptr) {
        FollowFigure();
    } else {
        DrawSurfaceAt(back_, 0, 0);
        if (arrows_ != nullptr) {
            // A riddle has its own arrow table, and arrowVisible_ has no effect on it.
            if (InRiddle()) {
                for (const flow::ARROW& a : flow::kRiddleArrows)
                    DrawSurfaceAt(arrows_->GetSurface(a.sprite), a.x, a.y);
            } else {
                for (int i = 0; i < 12; ++i)
                    if (arrowVisible_[i])
                        DrawSurfaceAt(arrows_->GetSurface(flow::kArrows[i].sprite), flow::kArrows[i].x,
                                      flow::kArrows[i].y);
            }
        }
    }
    aids_->DrawUnderBoard(offscreen_);
    host_->DrawEffects(offscreen_, 1);
    host_->DrawBoard(offscreen_);
    moveHint_->DrawOverBoard(offscreen_);
    host_->DrawEffects(offscreen_, 0);
    // Once the game is over the panels disappear. A riddle has no time display, and the goal cards
    // are left out in the close-up, while the score panel and the turn hint appear in both views.
    if (map_->turn.state != TURN_GAME_OVER) {
        if (!InRiddle()) DrawTimeDisplay();
        if (!zoomed) DrawGoalDisplay();
        DrawScorePanel();
        DrawTurnHint();
    }
    // The button bar is made with the first game view drawn and starts hidden. This runs before
    // Draw calls gui_->DrawAll, so the GUI already knows the bar in the same frame.
    if (ingameButton_ == nullptr && gui_) {
        ingameButton_ = host_->MakeIngameButton(kFileIngameButton);
        ShowButtonBar(false);
    }
}

// A turnTime of 100000 is the full turn, so 25000 gives a fraction of 0.25. Without a valid player
// the fraction is 0.
void MAINMAP::DrawTimeDisplay() {
    const int p = map_->GetCurrentPlayer();
    const float f =
        p >= 0 && p < MAX_PLAYERS ? static_cast<float>(map_->movingData[p].turnTime) / 100000.0f : 0;
    const bool runs =
        !data_->paused && f < 1.0f && map_->turn.state != TURN_BETWEEN && !host_->WandActionRuns();
    // The fraction is taken over only while time runs. During a pause, between turns or while the
    // magic wand works, the hourglass therefore keeps the level at which it stopped.
    if (runs) shownFraction_ = f;
    if (clock_) {
        clock_->SetTarget(offscreen_);
        clock_->SetPosition(720, 527);
        clock_->Draw(true);
    }
    if (hourglass_) {
        hourglass_->SetTarget(offscreen_);
        // The picture follows from the fraction of the turn used up and not from the animation's
        // delay.
        hourglass_->SetFrameFraction(hourglass_->current, shownFraction_);
        hourglass_->SetPosition(733, 395);
        hourglass_->Draw(false);
    }
    // The sand and the stop animation sink with the level: at a fraction of 0.25 the shift is 27,
    // which puts the sand at 404 and the stop animation at 317.
    const int sandY = static_cast<int>(110 * shownFraction_);
    if (runs) {
        if (sand_) {
            sand_->SetTarget(offscreen_);
            sand_->SetPosition(742, static_cast<int16_t>(377 + sandY));
            sand_->Draw(true);
        }
        // While time runs the stop animation is kept rewound, so that it plays from its start once
        // time stops. Sequence -1 is selected first because 0 is already the current one.
        if (stopAnim_) stopAnim_->SelectSequence(-1), stopAnim_->SelectSequence(0);
    } else {
        // timeRan_ still holds the value of the previous frame, so the sound plays once, on the
        // frame where time stops. For that reason it is updated only at the end.
        if (timeRan_ && control_->gsnd != nullptr) control_->gsnd->PlayFX(38);
        if (stopAnim_ && !stopAnim_->Finished()) {
            stopAnim_->SetTarget(offscreen_);
            stopAnim_->SetPosition(677, static_cast<int16_t>(290 + sandY));
            stopAnim_->Draw(true);
        }
    }
    timeRan_ = runs;
}

void MAINMAP::DrawGoalDisplay() {
    const int p = map_->GetCurrentPlayer();
    if (p < 0 || p >= MAX_PLAYERS || !host_->GoalDisplayEnabled()) return;
    const int n = map_->GetGoalsLeft(p);
    if (n <= 0) return;
    const int figure = map_->players[p].id;
    OSGFX* card = host_->InterfaceFrame(101, 1 + figure);
    OSGFX* frame = host_->InterfaceFrame(101, 0);
    const int h = frame != nullptr ? frame->height : 100;
    // Drawn from the last card to the first, so the card of the current goal lies on top. Each
    // card shows h - 90 pixels of the one below; with the fallback height of 100 they start at 23,
    // 33, 43 and so on.
    for (int k = n - 1; k >= 0; --k)
        DrawSurfaceAt(card, 800 + map_->GoalBarOffset(k), 23 + k * (h - 90));
    if (data_->goal_box_open && !map_->GoalBarRunning()) {
        DrawSurfaceAt(frame, 709, 23);
        OSGFX* icon = nullptr;
        // A computer player's goal is shown only when the option says so.
        if (map_->players[p].isAI && !map_->options.showAiGoals)
            icon = host_->InterfaceFrame(101, 5);
        else
            icon = host_->GoalIcon(map_->GetCurrentGoal(p));
        if (icon != nullptr && frame != nullptr)
            DrawSurfaceAt(icon, 709 + (frame->width - icon->width) / 2,
                          23 + (frame->height - icon->height) / 2);
        // The goal blinks on the board only for a person and outside riddles, so a computer
        // player's hidden goal is not given away.
        if (!InRiddle() && !map_->players[p].isAI) host_->BlinkCurrentGoal();
    } else {
        DrawSurfaceAt(card, 800 + map_->GoalBarOffset(0), 23);
    }
}

// A riddle shows the closed panel with the riddle's number, a closed panel is shown bare, and an
// open one lists the players by rank. The rows are 33 pixels apart from 53 on, so the third starts
// at 119.
void MAINMAP::DrawScorePanel() {
    QUIFONT_BASE* font = control_->font_ctrl != nullptr ? control_->font_ctrl->GetFont(3) : nullptr;
    const uint32_t ink = Rgb(63, 47, 47);
    if (InRiddle()) {
        DrawInterfaceSprite(100, 0, 10, 19);
        if (font != nullptr) {
            char text[96];
            std::snprintf(text, sizeof text, "%s %d", MENU_Text(flow::kTextRiddle),
                          host_->Riddles().Current());
            font->DrawText(offscreen_, 50, 27, ink, 0, text, 0);
        }
        return;
    }
    if (!data_->score_panel_open) {
        DrawInterfaceSprite(100, 0, 10, 19);
        return;
    }
    DrawInterfaceSprite(100, 1, 10, 19);
    int y = 53;
    for (int rank = 0; rank < map_->GetPlayerCount(); ++rank) {
        const int p = host_->PlayerAtRank(rank);
        if (p < 0) break;
        DrawInterfaceSprite(100, 2 + map_->players[p].id, 45, y);
        if (font != nullptr) {
            char text[16];
            // The width of 5 lines the points up on the right: 7 is written with four spaces
            // before it.
            std::snprintf(text, sizeof text, "% 5d", map_->GetPoints(p));
            font->DrawText(offscreen_, 75, static_cast<int16_t>(y + 9), ink, 0, text, 0);
        }
        // The wand stands beside a player until it is used. It moves only for the player on turn;
        // the others, or all when the animation did not load, get the still picture.
        if (!map_->players[p].magicWandUsed) {
            if (p == map_->GetCurrentPlayer() && wand_) {
                wand_->SetTarget(offscreen_);
                wand_->SetPosition(125, static_cast<int16_t>(y));
                wand_->Draw(true);
            } else {
                DrawInterfaceSprite(100, 6, 125, y);
            }
        }
        y += 33;
    }
}

// Only gathers the facts; flow::TurnHint decides which line they call for.
flow::TURN_HINT MAINMAP::TurnHint() const {
    flow::TURN_HINT_CONTEXT c;
    const int p = map_->GetCurrentPlayer();
    c.inGame =
        state_ == SCREEN_STATE::GAME && !data_->paused && message_ == nullptr && !host_->AnyRequesterOpen();
    c.tutorialRuns = TutorialRuns();
    // (a game watched again has nobody on turn at this machine)
    c.personOnTurn = p >= 0 && p < map_->GetPlayerCount() && !map_->players[p].isAI && !watch_->Watching();
    c.scorePanelOpen = data_->score_panel_open != 0;
    c.turnState = map_->turn.state;
    c.goalBoxOpen = data_->goal_box_open != 0;
    c.turnOver = map_->turn.turnOver != 0;
    // movingData is indexed by p, so it is read only after personOnTurn has shown p to be a valid
    // player.
    if (c.personOnTurn) {
        c.movingState = map_->movingData[p].movingState;
        c.walkedFields = map_->movingData[p].movedCount;
    }
    // A figure that is absent counts as moving, just like one that walks or a board animation that
    // runs.
    c.moving = !host_->CurrentFigurePresentAndStill() || map_->IsAnimationRunning();
    return flow::TurnHint(c);
}

void MAINMAP::DrawTurnHint() {
    const flow::TURN_HINT hint = TurnHint();
    if (hint == flow::TURN_HINT::NONE) return;
    std::string lines[2];
    if (hint == flow::TURN_HINT::OPEN_GOAL_CARD) {
        lines[0] =
            flow::FillIn(MENU_Text(flow::kTextYourTurn1), map_->players[map_->GetCurrentPlayer()].name);
        lines[1] = MENU_Text(flow::kTextYourTurn2);
    } else {
        lines[0] = MENU_Text(flow::kTextEndMove1);
        lines[1] = MENU_Text(flow::kTextEndMove2);
    }
    // The plate hangs under the closed score panel, on the table beside the board.
    OSGFX* plate = host_->InterfaceFrame(100, 7);
    const int width = plate != nullptr ? plate->width : 226;
    DrawSurfaceAt(plate, kHintX, kHintY);
    QUIFONT_BASE* font = control_->font_ctrl != nullptr ? control_->font_ctrl->GetFont(3) : nullptr;
    if (font == nullptr) return;
    for (int i = 0; i < 2; ++i) {
        const int w = font->TextWidth(lines[i].c_str(), 0);
        const int x = kHintX + (width - w) / 2;
        const int y = kHintY + 7 + 17 * i;
        if (plate == nullptr) // without the plate a shadow keeps the line readable on the table
            font->DrawText(offscreen_, static_cast<int16_t>(x + 1), static_cast<int16_t>(y + 1),
                           Rgb(250, 240, 210), 0, lines[i].c_str(), 0);
        font->DrawText(offscreen_, static_cast<int16_t>(x), static_cast<int16_t>(y), Rgb(63, 47, 47), 0,
                       lines[i].c_str(), 0);
    }
}

void MAINMAP::DrawSetupHelp() {
    if (back_ != nullptr) DrawSurfaceAt(back_, 0, 0);
    // the options menu shows the help lines of the figure under the pointer itself
}

// The animations go before ceremony_, because their sequences were made from its pictures. The
// button belongs to the GUI and is deleted through it. With ceremony_ null, the next DrawCeremony
// sets everything up again, the voice included.
void MAINMAP::ReleaseCeremony() {
    for (auto& a : ceremonyFigure_)
        a.reset();
    for (auto& a : ceremonyDeco_)
        a.reset();
    delete ceremony_;
    ceremony_ = nullptr;
    if (ceremonyOk_ != nullptr && gui_) gui_->DeleteObject(ceremonyOk_);
    ceremonyOk_ = nullptr;
    ceremonyRelease_ = false;
}

void MAINMAP::DrawCeremony() {
    // kFigures and kVoice are indexed by the figure's id, kNameAt and kFigureAt by the place
    // reached. The frame runs join without a gap: 4 + 47 = 51, 51 + 41 = 92, and so on; the second
    // decoration ends at 178, just before the unused plate.
    static constexpr struct {
        int first, count, speed;
    } kFigures[4] = {{4, 47, 55}, {51, 41, 50}, {92, 46, 50}, {138, 29, 50}};
    static constexpr struct { int first, count; } kDeco[2] = {{167, 6}, {173, 6}};
    static constexpr int kNameAt[4][2] = {{399, 256}, {617, 405}, {220, 450}, {468, 518}};
    static constexpr int kFigureAt[4][2] = {{297, 25}, {514, 182}, {121, 218}, {367, 292}};
    static constexpr int kVoice[4] = {1, 5, 3, 7};
    if (ceremony_ == nullptr) {
        ceremony_ = new FCFLIB_GFX();
        const char* path = control_->FileNameById(kFileCeremony);
        if (path == nullptr || ceremony_->Load(path, 9) != 0) {
            LogError("Mainmap::Draw_Ceremony: can't find %d", kFileCeremony);
            delete ceremony_;
            ceremony_ = nullptr;
            // Leaving the state keeps the failed load from being tried again on each frame.
            state_ = newHighscore_ ? SCREEN_STATE::HIGHSCORE : SCREEN_STATE::MAIN_MENU;
            return;
        }
        for (int i = 0; i < 4; ++i) {
            ceremonyFigure_[i] = std::make_unique<OSGFX_ANIM>();
            const int32_t id =
                ceremonyFigure_[i]->AddSequence(ceremony_, kFigures[i].first, kFigures[i].count);
            ceremonyFigure_[i]->SetDelay(id, static_cast<uint32_t>(kFigures[i].speed));
            // A figure plays once and then rests, until the timer at the end of this method picks
            // it for another run.
            ceremonyFigure_[i]->SetLoop(id, false);
            ceremonyFigure_[i]->SelectSequence(id);
        }
        for (int i = 0; i < 2; ++i) {
            ceremonyDeco_[i] = std::make_unique<OSGFX_ANIM>();
            const int32_t id = ceremonyDeco_[i]->AddSequence(ceremony_, kDeco[i].first, kDeco[i].count);
            ceremonyDeco_[i]->SetDelay(id, 100);
            ceremonyDeco_[i]->SelectSequence(id);
        }
        ceremonyOk_ = host_->MakeCeremonyButton(ceremony_);
        // Part of the one-time set-up, so the leader's voice is heard once for each ceremony.
        const int w = map_->GetLeader();
        if (w >= 0 && control_->gsnd != nullptr)
            control_->gsnd->PlayOneShotFX(kAvatars, kVoice[map_->players[w].id & 3], 0, false);
        ceremonyNextRestart_ = static_cast<uint32_t>(GameClock().Now()) + 1000;
    }
    DrawSurfaceAt(ceremony_->GetSurface(0), 0, 0);
    QUIFONT_BASE* font = control_->font_ctrl != nullptr ? control_->font_ctrl->GetFont(3) : nullptr;
    const int players = map_->GetPlayerCount();
    int placeOfFigure[4] = {-1, -1, -1, -1};
    for (int place = 0; place < players && place < 4; ++place) {
        const int p = host_->PlayerAtRank(place);
        if (p < 0) continue;
        // Noted before the test for the font, so the figures stand at their right places even when
        // no names can be written. The mask keeps the index within the four entries.
        placeOfFigure[map_->players[p].id & 3] = place;
        if (font == nullptr) continue;
        char points[16];
        std::snprintf(points, sizeof points, "%d", map_->GetPoints(p));
        const char* texts[2] = {map_->players[p].name, points};
        for (int line = 0; line < 2; ++line) {
            const int w = font->TextWidth(texts[line], 0);
            // Centred on the place's plate: a name 80 pixels wide at the first place starts at 399
            // - 40 = 359. The dark text is drawn first and the bright one 2 pixels up and left of
            // it, which leaves a shadow.
            const int x = kNameAt[place][0] - w / 2;
            const int y = kNameAt[place][1] + line * 20;
            font->DrawText(offscreen_, static_cast<int16_t>(x), static_cast<int16_t>(y), Rgb(1, 1, 1), 0,
                           texts[line], 0);
            font->DrawText(offscreen_, static_cast<int16_t>(x - 2), static_cast<int16_t>(y - 2),
                           Rgb(251, 248, 98), 0, texts[line], 0);
        }
    }
    ceremonyDeco_[0]->SetTarget(offscreen_);
    ceremonyDeco_[0]->SetPosition(262, 182);
    ceremonyDeco_[0]->Draw(true);
    ceremonyDeco_[1]->SetTarget(offscreen_);
    ceremonyDeco_[1]->SetPosition(473, 181);
    ceremonyDeco_[1]->Draw(true);
    // Figures without a player stand at the places the players did not take, as statues over
    // the plates that name nobody (when the hall has those pictures; else as the players do).
    int spare = players;
    for (int figure = 0; figure < 4; ++figure) {
        int place = placeOfFigure[figure];
        const bool played = place >= 0;
        // Figures without a player take the remaining places in turn: with two players they get 2
        // and 3. The limit of 3 keeps the index inside the position tables.
        if (!played) place = spare < 4 ? spare++ : 3;
        OSGFX* statue = played ? nullptr : ceremony_->GetSurface(kCeremonyStatue + figure);
        if (statue != nullptr) {
            if (OSGFX* plate = ceremony_->GetSurface(kCeremonyUnusedPlate))
                DrawSurfaceAt(plate, kNameAt[place][0] + plate->offsetX, kNameAt[place][1] + plate->offsetY);
            // DrawSurfaceAt uses only the coordinates it is given, so the picture's own offsets
            // are added here.
            DrawSurfaceAt(statue, kFigureAt[place][0] + statue->offsetX,
                          kFigureAt[place][1] + statue->offsetY);
            continue;
        }
        ceremonyFigure_[figure]->SetTarget(offscreen_);
        ceremonyFigure_[figure]->SetPosition(static_cast<int16_t>(kFigureAt[place][0]),
                                             static_cast<int16_t>(kFigureAt[place][1]));
        ceremonyFigure_[figure]->Draw(true);
    }
    const uint32_t now = static_cast<uint32_t>(GameClock().Now());
    // The signed difference also holds when the 32-bit clock wraps: with the restart due at
    // 4294967290 and now at 5 it is 11, so the time has come.
    if (static_cast<int32_t>(now - ceremonyNextRestart_) >= 0) {
        const int figure = TimerRandomRange(0, 3);
        // A figure still in motion is left alone, and the timer moves on all the same, so that
        // pick passes without a restart.
        if (ceremonyFigure_[figure]->Finished())
            ceremonyFigure_[figure]->SelectSequence(-1), ceremonyFigure_[figure]->SelectSequence(0);
        ceremonyNextRestart_ = now + static_cast<uint32_t>(TimerRandomRange(500, 2000));
    }
}
