/*
 * Drives a tutorial game without a screen, one Frame call per pass, on a clock that moves when the
 * harness moves it. Begin has to succeed first, since it creates the map that the later calls
 * dereference. Within a pass, queued events pass through Apply into the mouse and cursor fields of
 * the game data, the tutorial advances and calls back into the host methods here, and the harness
 * then runs the map on the result. Narration is simulated by end times on the same clock.
 */
#include "SelfPlay/TutorialAutoplay.h"

#include <cstdio>
#include <filesystem>

#include "Ai/Graph.h"
#include "Base/Timer.h"
#include "Game/GameMap.h"
#include "Game/ScreenInput.h"
#include "Input/KeyTables.h"
#include "Platform/Base/PlatBase.h"
#include "Puzzle/PuzzleMap.h"
#include "SelfPlay/TurnDriverHarness.h"

namespace {

// The field whose picture centre lies nearest to a screen point in the game's overview
// projection (origin 15, 5; steps 45, 41; a field's picture is 90 x 82 from its anchor), within
// 70 pixels; -1 when none. The insert arrows lie just outside their ring fields.
int GameFieldAt(int x, int y) {
    // Squared distances, so the start value 4901 with a strict comparison still accepts a centre
    // exactly 70 pixels away (4900). Diagonal steps put neighbouring centres about 61 pixels
    // apart, so several can be in range; the nearest wins, on a tie the lowest field number.
    int best = -1, bestD = 70 * 70 + 1;
    for (int f = 0; f < 81; ++f) {
        const int c = f % 9, r = f / 9;
        // Field 40 (c = 4, r = 4) has its centre at x = 15 + 0 + 340 + 45 = 400 and y = 5 + 7 * 41
        // - 40 + 41 = 293.
        const int cx = 15 + (c - r) * 45 + 340 + 45, cy = 5 + (c + r - 1) * 41 - 40 + 41;
        const int d = (cx - x) * (cx - x) + (cy - y) * (cy - y);
        if (d < bestD) {
            bestD = d;
            best = f;
        }
    }
    return best;
}

} // namespace

TUTORIAL_AUTOPLAY::TUTORIAL_AUTOPLAY(uint32_t narrationMs) : narrationMs_(narrationMs) {
    for (bool& v : arrowVisible)
        v = true;
}

// Defined here because the header only forward-declares GAMEMAP, and the unique_ptr needs the
// complete type to delete it.
TUTORIAL_AUTOPLAY::~TUTORIAL_AUTOPLAY() = default;

bool TUTORIAL_AUTOPLAY::Begin(uint32_t seed) {
    // The clock goes manual and is seeded before the map exists, so the deal already runs on the
    // seeded clock.
    plat::SetManualClock(true);
    GameClock().Reseed(seed);
    GameClock().Update();
    map_ = MakePuzzleGameMap();
    if (!map_) return false;
    gd_.InitLevel();
    // the autosave between turns goes to a scratch directory
    const std::string saves = (std::filesystem::temp_directory_path() / "corv_tutorial_autoplay").string();
    std::filesystem::create_directories(saves);
    std::snprintf(gd_.save_dir, sizeof gd_.save_dir, "%s", saves.c_str());
    if (!map_->NewTutorialGame(1, gd_)) return false;
    map_->SetTimePaused(true);
    tut_.Build();
    tut_.Start();
    return true;
}

bool TUTORIAL_AUTOPLAY::ShowPicture(const char* path) {
    picture = path ? path : "";
    return true;
}

void TUTORIAL_AUTOPLAY::SetArrowVisible(int arrow, bool v) {
    if (arrow >= 0 && arrow < 12) arrowVisible[arrow] = v;
}

uint32_t TUTORIAL_AUTOPLAY::PlayNarration(int entry) {
    // The end time may wrap around 32 bits; IsNarrationPlaying allows for that. Handles count up
    // from 1.
    lines.push_back({nextHandle_, static_cast<uint32_t>(GameClock().Now()) + narrationMs_, entry, false});
    narrations.push_back(entry);
    return nextHandle_++;
}

// The signed difference keeps the comparison right across a wrap: now 0xFFFFFFF0 and end 0x10 give
// -32, still playing. At the end time itself the line is over, and an unknown handle counts as not
// playing.
bool TUTORIAL_AUTOPLAY::IsNarrationPlaying(uint32_t h) const {
    for (const Line& l : lines)
        if (l.handle == h)
            return !l.stopped && static_cast<int32_t>(static_cast<uint32_t>(GameClock().Now()) - l.end) < 0;
    return false;
}

void TUTORIAL_AUTOPLAY::StopNarration(uint32_t h) {
    for (Line& l : lines)
        if (l.handle == h) l.stopped = true;
}

void TUTORIAL_AUTOPLAY::MovePointer(int x, int y) {
    gd_.mouse_x = static_cast<int16_t>(x);
    gd_.mouse_y = static_cast<int16_t>(y);
}

bool TUTORIAL_AUTOPLAY::LoadPosition(const char* path) {
    ++loads;
    std::string full = path;
    if (!positionDir.empty()) {
        // Cuts at either kind of separator, so "a\b\c.sav" becomes positionDir + "/c.sav".
        const size_t cut = full.find_last_of("\\/");
        full = positionDir + "/" + (cut == std::string::npos ? full : full.substr(cut + 1));
    }
    std::snprintf(gd_.save_name, sizeof gd_.save_name, "%s", full.c_str());
    const bool ok = map_->LoadGame(gd_, true, false);
    // The save name was borrowed for the load; it is put back whether or not the load succeeded,
    // so later saves do not go to the position file.
    std::snprintf(gd_.save_name, sizeof gd_.save_name, "%s", "corvellan.sav");
    return ok;
}

IOEVE TUTORIAL_AUTOPLAY::Button(int x, int y, uint32_t buttons) {
    IOEVE e{};
    e.type = IOEVE_MOUSE | IOEVE_POSITION;
    e.buttons = buttons;
    e.x = static_cast<int16_t>(x);
    e.y = static_cast<int16_t>(y);
    return e;
}

void TUTORIAL_AUTOPLAY::Apply(const IOEVE& e) {
    // An event the tutorial holds back changes nothing in the game data and is not counted as
    // delivered.
    if (!tut_.FilterInput(e, *map_, gd_)) return;
    ++delivered;
    if (e.type & IOEVE_POSITION) {
        // The headless engine picks fields on its own projection: a point on a board field of the
        // game's projection is moved onto that field there.
        const int f = GameFieldAt(e.x, e.y);
        // Points in the goal box keep their screen coordinates even when a field centre is within
        // range, as do points near no field.
        if (f >= 0 && !corv::ScreenInput::kGoalBoxArea.Contains(e.x, e.y)) {
            int x = 0, y = 0;
            map_->FieldToScreen(f, x, y);
            gd_.mouse_x = static_cast<int16_t>(x);
            gd_.mouse_y = static_cast<int16_t>(y);
        } else {
            gd_.mouse_x = e.x;
            gd_.mouse_y = e.y;
        }
    }
    if ((e.type & IOEVE_MOUSE) && (e.buttons & IOBTN_LEFT)) {
        if (e.buttons & IOBTN_DOUBLE) {
            gd_.left_double = 1;
            gd_.left_click = 0;
        } else if (e.buttons & IOBTN_PRESSED) {
            gd_.left_down = 1;
            gd_.left_click = 0;
        } else if (e.buttons & IOBTN_RELEASED) {
            // A release makes a click only if a press was delivered before it; when the filter
            // swallowed the press, left_down is 0 and so is the click.
            gd_.left_click = gd_.left_down;
            gd_.left_down = 0;
        }
    }
    if ((e.type & IOEVE_KEYDOWN) && map_->Iso()->GetZoom() == 1) {
        const int p = map_->GetCurrentPlayer(), f = map_->GetPlayerField(p);
        // Fields are numbered row by row, nine to a row: up from field 40 is 31, right is 41. Any
        // other key gives 0 and is ignored.
        const int d = e.key == KEY_UP      ? -9
                      : e.key == KEY_DOWN  ? 9
                      : e.key == KEY_LEFT  ? -1
                      : e.key == KEY_RIGHT ? 1
                                           : 0;
        if (d && !FigureWalks(*map_, map_->GetCurrentPlayerId())) {
            gd_.cursor_moved = 1;
            gd_.cursor_field = f + d;
        }
    }
}

void TUTORIAL_AUTOPLAY::ScriptedPlayer() {
    const int s = tut_.CurrentStep();
    if (!tut_.Active() || s < 0 || map_->IsAnimationRunning()) return;
    const int state = map_->turn.state;
    // Takes the first open action that can be done now and returns after it; an action whose turn
    // phase has not come is skipped and tried again on a later call.
    for (const TUTORIAL_ACTION& a : tut_.Step(s).actions) {
        if (a.done) continue;
        if (a.waitClick || a.waitDouble) {
            const int x = a.area.x + a.area.w / 2, y = a.area.y + a.area.h / 2;
            // only where the click takes effect: the goal box at a turn's start, an arrow in the
            // shift phase, a field in the move phase
            const bool goalBox = corv::ScreenInput::kGoalBoxArea.Contains(x, y);
            const int f = GameFieldAt(x, y);
            const bool arrow = f >= 0 && InsertSlotOfField(f) >= 0;
            if (goalBox && state != TURN_START) continue;
            if (!goalBox && arrow && state != TURN_SHIFT) continue;
            if (!goalBox && !arrow && state != TURN_MOVE) continue;
            if (FigureWalks(*map_, map_->GetCurrentPlayerId())) continue;
            if (a.waitDouble) {
                queue.push_back(Button(x, y, IOBTN_DOUBLE | IOBTN_LEFT));
            } else {
                // Two events, which Frame delivers in separate passes, so the map sees the button
                // down before the click.
                queue.push_back(Button(x, y, IOBTN_PRESSED | IOBTN_LEFT));
                queue.push_back(Button(x, y, IOBTN_RELEASED | IOBTN_LEFT));
            }
            return;
        }
        if (a.passArrows && state == TURN_MOVE && map_->Iso()->GetZoom() == 1 &&
            !FigureWalks(*map_, map_->GetCurrentPlayerId())) {
            // one step along the shortest walk to the goal
            const int p = map_->GetCurrentPlayer();
            const int from = map_->GetPlayerField(p), to = map_->GetCurrentGoalField(p);
            GRAPH g;
            if (from < 0 || to < 0 || !g.InitFromBoard(*map_)) return;
            // The graph works on tile ids, not fields, so both ends are translated here and the
            // next step is translated back below.
            const int a0 = map_->GetUniqueId(from), z = map_->GetUniqueId(to);
            if (!g.IsReachable(a0, z) || g.FindPaths(a0, z) <= 0) return;
            int n = 0;
            int* path = g.GetShortestPath(n);
            // path[0] is the start and path[1] the next tile; a shorter path has no step to take.
            if (path && n >= 2) {
                const int next = map_->FindFieldOfId(path[1]);
                const int d = next - from;
                IOEVE e{};
                e.type = IOEVE_KEYDOWN;
                e.key = d == -9 ? KEY_UP : d == 9 ? KEY_DOWN : d == -1 ? KEY_LEFT : KEY_RIGHT;
                queue.push_back(e);
            }
            // The path belongs to the caller and is released on this way out; the earlier returns
            // come before it is fetched.
            GRAPH::FreeIds(path);
            return;
        }
    }
}

void TUTORIAL_AUTOPLAY::Frame() {
    // Acts on every tenth pass at most, 200 ms apart at the default frameMs, and not while earlier
    // input is still queued.
    if (autoPlayer && queue.empty() && frames_ % 10 == 0) ScriptedPlayer();
    ++frames_;
    // Plain pointer moves are drained together, but a button or key event ends the pass, so that
    // the map runs once on its effect before the next event overwrites it.
    while (!queue.empty()) {
        const IOEVE e = queue.front();
        queue.pop_front();
        Apply(e);
        if (e.buttons & (IOBTN_PRESSED | IOBTN_RELEASED | IOBTN_DOUBLE) || (e.type & IOEVE_KEYDOWN)) break;
    }
    tut_.Advance(*map_, gd_, *this);
    if (tut_.CurrentStep() != lastStep_) {
        lastStep_ = tut_.CurrentStep();
        if (onStep) onStep(lastStep_);
    }
    // Set again after the events and the tutorial have run, so the map's pass starts with its time
    // paused whatever they did.
    map_->SetTimePaused(true);
    HarnessFrame(*map_, gd_, frameMs);
    // A click lasts for one map pass; left standing, it would be taken again in the next.
    gd_.left_click = 0;
}

bool TUTORIAL_AUTOPLAY::RunTo(int step, int frames) {
    // Stops early when a position failed to load. The default 60000 passes of 20 ms are 20 minutes
    // of game time.
    for (int i = 0; i < frames && tut_.Active() && !tut_.LoadFailed() && tut_.CurrentStep() < step; ++i)
        Frame();
    return tut_.CurrentStep() >= step;
}

bool TUTORIAL_AUTOPLAY::RunToEnd(int frames) {
    for (int i = 0; i < frames && tut_.Active() && !tut_.LoadFailed(); ++i)
        Frame();
    // Running out of passes leaves the tutorial active and so counts as failure, like a failed
    // load.
    return !tut_.Active() && !tut_.LoadFailed();
}
