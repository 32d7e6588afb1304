// The tutorial's run time: stepping through the script, filtering input, suspending and quitting.
#include "Puzzle/Tutorial.h"

#include <cstdio>
#include <cstring>

#include "Base/LogSys.h"
#include "Base/Timer.h"
#include "Font/Text/TextLib.h"
#include "Game/GameMap.h"
#include "Puzzle/PuzzleMap.h"
#include "Input/InputEvent.h"
#include "Input/KeyTables.h"

namespace {

constexpr uint32_t kBlinkPhaseMs = 500;
// The index is the arrow number and the value its board field: arrow 0 is field 2, arrow 9 is
// field 18. The two lookups below read the table in opposite directions, so reordering it
// renumbers the arrows.
constexpr int kArrowFields[INSERT_SLOT_COUNT] = {2, 4, 6, 26, 44, 62, 74, 76, 78, 18, 36, 54};

enum { kPointerMove = 0, kPointerPress = 1, kPointerRelease = 2 };

bool IsLeftButtonEvent(const IOEVE& e) {
    return (e.type & IOEVE_MOUSE) && (e.buttons & IOBTN_LEFT);
}

// Whether an action acts on the board as a player would: stack tile moves, Return, the push key
// and the forced walk.
bool MovesTheBoard(const TUTORIAL_ACTION& a) {
    return a.stackX != 0 || a.stackY != 0 || a.pressReturn || a.pressPush || a.cursorX != 0 || a.cursorY != 0;
}

bool IsArrowKey(const IOEVE& e) {
    if (!(e.type & (IOEVE_KEYDOWN | IOEVE_KEYUP))) return false;
    return e.key == KEY_UP || e.key == KEY_DOWN || e.key == KEY_LEFT || e.key == KEY_RIGHT;
}

} // namespace

int ArrowOfInsertField(int field) {
    for (int i = 0; i < INSERT_SLOT_COUNT; ++i)
        if (kArrowFields[i] == field) return i;
    return -1;
}

int InsertFieldOfArrow(int arrow) {
    return arrow >= 0 && arrow < INSERT_SLOT_COUNT ? kArrowFields[arrow] : -1;
}

// With current_ at -1 no step has begun; the next Advance treats that as a finished step and
// enters step 0. The marks in the actions are cleared too, because RunAction uses them to skip
// what it has already done.
void TUTORIAL::Start() {
    active_ = true;
    suspended_ = false;
    current_ = -1;
    blinkOn_ = true;
    blinkClockSet_ = false;
    quitOpen_ = false;
    loadFailed_ = false;
    for (TUTORIAL_STEP& s : steps_) {
        s.done = 0;
        for (TUTORIAL_ACTION& a : s.actions) {
            a.done = 0;
            a.soundHandle = 0;
            a.soundStarted = false;
            a.started = false;
            a.startTime = 0;
            a.endSet = false;
            a.once = false;
            a.seenGoal = a.seenPlayer = -1;
            if (a.waitRelease) { // a click interrupted by a restart waits from its press again
                a.waitRelease = 0;
                a.waitClick = 1;
            }
        }
    }
}

// From -1 it only moves to step 0. Going past the last step clears active_, so Advance has to test
// active_ again before it indexes steps_.
void TUTORIAL::NextStep(GAME_DATA&, TUTORIAL_HOST&) {
    if (current_ >= 0 && current_ < StepCount()) steps_[static_cast<size_t>(current_)].done = 1;
    ++current_;
    if (current_ >= StepCount()) {
        active_ = false;
        LogInfo("TUTORIAL: the script has ended.");
    }
}

// Actions are marked as done even if they never ran, so the next Advance moves on. RunAction is
// not called for them again, so an arrow or goal display that the blink left hidden is shown here
// and the goal box is closed.
void TUTORIAL::EndStep(GAME_DATA& gd, TUTORIAL_HOST& host) {
    if (current_ < 0 || current_ >= StepCount()) return;
    for (TUTORIAL_ACTION& a : steps_[static_cast<size_t>(current_)].actions) {
        // A narration is not cut off: a click that ends the step lets the line play on, and the
        // step moves on without waiting for it.
        a.done = 1;
        if (a.blinkArrow >= 0) host.SetArrowVisible(a.blinkArrow, true);
        if (a.blinkGoal) host.SetGoalDisplayVisible(true);
        if (a.showGoalBox) gd.goal_box_open = 0;
    }
}

// The events are marked synthetic so that FilterInput lets them pass; otherwise the script's own
// clicks would be held back by its own filter.
void TUTORIAL::PointerEvent(TUTORIAL_HOST& host, int x, int y, int kind) {
    host.MovePointer(x, y);
    IOEVE e{};
    e.x = static_cast<int16_t>(x);
    e.y = static_cast<int16_t>(y);
    if (kind == kPointerPress) {
        e.type = IOEVE_SYNTHETIC | IOEVE_POSITION | IOEVE_MOUSE;
        e.buttons = IOBTN_PRESSED | IOBTN_LEFT;
        e.message = IOMSG_LBUTTONDOWN;
    } else if (kind == kPointerRelease) {
        e.type = IOEVE_SYNTHETIC | IOEVE_POSITION | IOEVE_MOUSE;
        e.buttons = IOBTN_RELEASED | IOBTN_LEFT;
        e.message = IOMSG_LBUTTONUP;
    } else {
        e.type = IOEVE_SYNTHETIC | IOEVE_MOTION | IOEVE_POSITION | IOEVE_MOUSE;
        e.message = IOMSG_MOUSEMOVE;
    }
    host.PushEvent(e);
}

void TUTORIAL::RunAction(TUTORIAL_ACTION& a, GAMEMAP& map, GAME_DATA& gd, TUTORIAL_HOST& host, uint32_t now) {
    // 2. the delay
    if (!a.started) {
        a.started = true;
        a.startTime = now + a.delay;
    }
    if (!TimeReached(now, a.startTime)) return;
    // What a player does on the board waits, as a player would, until the tile that slides or
    // the row that moves has come to rest: the board refuses a move, a push or a walk meanwhile,
    // and a pass that comes a little late would otherwise lose the script's next move for good.
    if (!a.once && MovesTheBoard(a) && map.IsAnimationRunning()) return;

    bool waiting = false; // a condition of the action is still open
    // 3. the duration
    if (a.duration) {
        if (!a.endSet) {
            a.endSet = true;
            a.endTime = now + a.duration;
        }
        if (!TimeReached(now, a.endTime)) waiting = true;
    }
    // 4. the narration
    if (a.sound >= 0) {
        if (!a.soundStarted) {
            a.soundStarted = true;
            a.soundHandle = host.PlayNarration(a.sound);
        }
        if (a.soundHandle && host.IsNarrationPlaying(a.soundHandle))
            waiting = true;
        else
            a.soundHandle = 0;
    }

    // 5. the other parts, in their fixed order; the one-time parts once.
    const bool first = !a.once;
    a.once = true;
    if (first) {
        if (a.picture[0]) {
            if (!host.ShowPicture(a.picture)) LogError("TUTORIAL: cannot show the picture %s", a.picture);
            pictureShown_ = true;
        }
        if (a.hidePicture) {
            host.ShowPicture(nullptr);
            pictureShown_ = false;
        }
        if (a.mouse) {
            const int x = a.mouseX >= 0 ? a.mouseX : gd.mouse_x;
            const int y = a.mouseY >= 0 ? a.mouseY : gd.mouse_y;
            PointerEvent(host, x, y,
                         a.mousePress     ? kPointerPress
                         : a.mouseRelease ? kPointerRelease
                                          : kPointerMove);
        }
        if (a.pressReturn) gd.return_pressed = 1;
        if (a.pressPush) gd.push_pressed = 1;
        if (a.blinkFieldX != 0) host.BlinkField(a.blinkFieldX, a.blinkFieldY, a.blinkTime);
    }
    if (a.blinkArrow >= 0) host.SetArrowVisible(a.blinkArrow, blinkOn_);
    if (first && a.blinkSprite >= 0) host.BlinkSprite(a.blinkSprite, a.blinkTime);
    if (a.blinkGoal) host.SetGoalDisplayVisible(blinkOn_);
    if (a.showGoalBox) gd.goal_box_open = 1;
    if (first && a.load[0]) {
        char path[300];
        std::snprintf(path, sizeof path, "data\\tutorial\\%s", a.load);
        if (!host.LoadPosition(path)) {
            // Going on would run the script on the wrong board until it stalls.
            LogError("TUTORIAL: cannot load the position %s; the tutorial ends.", path);
            loadFailed_ = true;
            return;
        }
    }
    if (first) {
        if (a.cursorX != 0 || a.cursorY != 0) {
            gd.cursor_field = a.cursorX + a.cursorY * BOARD_WIDTH;
            gd.cursor_moved = 1;
            gd.cursor_forced = 1;
        }
        if (a.pressContinue) gd.continue_pressed = 1;
    }
    if (a.waitTurn && !(map.turn.state == TURN_START && !map.IsAnimationRunning() &&
                        !FigureWalks(map, map.GetCurrentPlayerId())))
        waiting = true;
    if (first) {
        // The script plays the person on turn: the spare tile and the wand go in as that
        // person's intents (carried out in this pass's frame); the view is the script's camera.
        if (a.stackX != 0 || a.stackY != 0)
            corv::QueueForPerson(map, corv::Intent::MoveSpareTo(-1, a.stackX + a.stackY * BOARD_WIDTH));
        if (a.zoomIn) map.Iso()->SetZoom(1);
        if (a.zoomOut) map.Iso()->SetZoom(0);
        if (a.wand) {
            const int field = a.wandX + a.wandY * BOARD_WIDTH;
            if (!corv::QueueForPerson(map, corv::Intent::UseWand(-1, field, a.wandSide, 0)))
                LogError("TUTORIAL: the magic wand on field %d was refused.", field);
        }
    }
    if (a.endOnChange) {
        const int player = map.GetCurrentPlayer();
        const int goal = map.GetCurrentGoal(player);
        if (first) {
            a.seenPlayer = player;
            a.seenGoal = goal;
        }
        if (player == a.seenPlayer && goal == a.seenGoal) waiting = true;
    }
    if (a.waitClick || a.waitRelease || a.waitDouble) waiting = true; // FilterInput ends them

    if (waiting) return;
    a.done = 1;
    if (a.blinkArrow >= 0) host.SetArrowVisible(a.blinkArrow, true);
    if (a.blinkGoal) host.SetGoalDisplayVisible(true);
    if (a.showGoalBox) gd.goal_box_open = 0;
}

void TUTORIAL::Advance(GAMEMAP& map, GAME_DATA& gd, TUTORIAL_HOST& host) {
    if (!active_ || suspended_ || loadFailed_) return;
    const uint32_t now = static_cast<uint32_t>(GameClock().Now());
    // 1. the blink phase
    if (!blinkClockSet_) {
        blinkClockSet_ = true;
        blinkToggle_ = now + kBlinkPhaseMs;
    } else if (TimeReached(now, blinkToggle_)) {
        blinkOn_ = !blinkOn_;
        blinkToggle_ = now + kBlinkPhaseMs;
    }
    // 2. the next step once every action of this one is done
    bool allDone = current_ < 0;
    if (!allDone) {
        allDone = true;
        for (const TUTORIAL_ACTION& a : steps_[static_cast<size_t>(current_)].actions)
            if (!a.done) allDone = false;
    }
    if (allDone) {
        NextStep(gd, host);
        if (!active_) return;
    }
    // 3. the actions of the step, in order
    TUTORIAL_STEP& step = steps_[static_cast<size_t>(current_)];
    for (size_t i = 0; i < step.actions.size(); ++i) {
        TUTORIAL_ACTION& a = step.actions[i];
        if (a.done) {
            if (a.endStep || a.endOnChange) {
                EndStep(gd, host);
                break;
            }
            continue;
        }
        RunAction(a, map, gd, host, now);
        if (loadFailed_) return;
        if (a.done && (a.endStep || a.endOnChange)) {
            EndStep(gd, host);
            break;
        }
    }
}

bool TUTORIAL::FilterInput(const IOEVE& e, const GAMEMAP& map, GAME_DATA& gd) {
    if (!active_) return true;
    if (suspended_) return true;
    if (e.type & IOEVE_SYNTHETIC) return true;
    if ((e.type & IOEVE_KEYUP) && e.key == KEY_ESCAPE) return true;
    const bool pointer = (e.type & IOEVE_POSITION) != 0;
    if (pointer) {
        gd.mouse_x = e.x;
        gd.mouse_y = e.y;
    }
    if (current_ < 0 || current_ >= StepCount()) return false;
    const bool left = IsLeftButtonEvent(e);
    const bool press = left && (e.buttons & IOBTN_PRESSED) && !(e.buttons & IOBTN_DOUBLE);
    const bool release = left && (e.buttons & IOBTN_RELEASED);
    const bool dbl = left && (e.buttons & IOBTN_DOUBLE);
    bool pass = false;
    for (TUTORIAL_ACTION& a : steps_[static_cast<size_t>(current_)].actions) {
        if (a.done) continue;
        const bool inside =
            pointer && (a.area.Contains(e.x, e.y) || (a.onFigure && figureTest_ && figureTest_(e.x, e.y)));
        if (a.waitClick && press && inside && !map.IsAnimationRunning()) {
            a.waitClick = 0;
            a.waitRelease = 1;
            pass = true;
        } else if (a.waitRelease && left && inside) {
            pass = true;
            if (release) {
                a.waitRelease = 0;
                a.done = 1;
            }
        } else if (a.waitDouble && left && inside) {
            pass = true;
            if (dbl) {
                a.waitDouble = 0;
                a.done = 1;
            }
        }
        if (a.passArrows && IsArrowKey(e)) pass = true;
        if (a.passLeft && left && (e.buttons & (IOBTN_PRESSED | IOBTN_RELEASED))) pass = true;
        if (a.passRight && (e.type & IOEVE_MOUSE) && (e.buttons & IOBTN_RIGHT) &&
            (e.buttons & (IOBTN_PRESSED | IOBTN_RELEASED)))
            pass = true;
    }
    return pass;
}

void TUTORIAL::Suspend(TUTORIAL_HOST& host) {
    if (!suspended_) suspendedAt_ = static_cast<uint32_t>(GameClock().Now());
    if (current_ >= 0 && current_ < StepCount())
        for (TUTORIAL_ACTION& a : steps_[static_cast<size_t>(current_)].actions)
            if (a.sound >= 0 && a.soundHandle) {
                if (host.IsNarrationPlaying(a.soundHandle)) host.StopNarration(a.soundHandle);
                a.soundHandle = 0;
            }
    suspended_ = true;
}

void TUTORIAL::Resume(TUTORIAL_HOST& host) {
    // The script's own time stands still while it is suspended: the actions waiting for their
    // delay or duration wait as long again, so a scripted turn's moves, push and walk still come
    // one after the other instead of all at once (the board refuses a push while a move slides).
    if (suspended_) {
        const uint32_t gap = static_cast<uint32_t>(GameClock().Now()) - suspendedAt_;
        blinkToggle_ += gap;
        if (current_ >= 0 && current_ < StepCount())
            for (TUTORIAL_ACTION& a : steps_[static_cast<size_t>(current_)].actions) {
                if (a.started) a.startTime += gap;
                if (a.endSet) a.endTime += gap;
            }
    }
    if (current_ >= 0 && current_ < StepCount())
        for (TUTORIAL_ACTION& a : steps_[static_cast<size_t>(current_)].actions) {
            if (a.sound < 0 || a.done || !a.soundStarted) continue;
            if (!a.soundHandle) a.soundHandle = host.PlayNarration(a.sound);
            if (!a.soundHandle || !host.IsNarrationPlaying(a.soundHandle)) {
                a.soundHandle = 0;
                a.done = 1;
            }
        }
    suspended_ = false;
}

void TUTORIAL::Quit(TUTORIAL_HOST& host) {
    if (current_ >= 0 && current_ < StepCount())
        for (TUTORIAL_ACTION& a : steps_[static_cast<size_t>(current_)].actions)
            if (a.soundHandle) {
                host.StopNarration(a.soundHandle);
                a.soundHandle = 0;
            }
    host.ShowPicture(nullptr);
    pictureShown_ = false;
    active_ = false;
}

SCREEN_STATE TUTORIAL::QuitRequesterPass(PUZZLE_REQUESTERS& req, TUTORIAL_HOST& host) {
    if (!quitOpen_) {
        char line[300];
        std::snprintf(line, sizeof line, "%s?", TextLibGet(textlib, 16));
        req.Open(REQ_TUTORIAL_QUIT, line, "", TextLibGet(textlib, 48), TextLibGet(textlib, 49));
        quitOpen_ = true;
        Suspend(host);
        return SCREEN_STATE::TUTORIAL_QUIT;
    }
    const REQ_ANSWER a = req.Answer(REQ_TUTORIAL_QUIT);
    if (a == REQ_ANSWER::NONE) return SCREEN_STATE::TUTORIAL_QUIT;
    req.Close(REQ_TUTORIAL_QUIT);
    quitOpen_ = false;
    if (a == REQ_ANSWER::OK) {
        Quit(host);
        return SCREEN_STATE::MAIN_MENU;
    }
    Resume(host);
    return SCREEN_STATE::GAME;
}

SCREEN_STATE TUTORIAL::FailurePass(PUZZLE_REQUESTERS& req, TUTORIAL_HOST& host) {
    if (!loadFailed_) return SCREEN_STATE::GAME;
    if (!req.IsOpen(REQ_TUTORIAL_LOAD_FAILED)) {
        req.Open(REQ_TUTORIAL_LOAD_FAILED, TextLibGet(textlib, 90), TextLibGet(textlib, 91),
                 TextLibGet(textlib, 59), nullptr);
        return SCREEN_STATE::GAME;
    }
    if (req.Answer(REQ_TUTORIAL_LOAD_FAILED) == REQ_ANSWER::NONE) return SCREEN_STATE::GAME;
    req.Close(REQ_TUTORIAL_LOAD_FAILED);
    Quit(host);
    loadFailed_ = false;
    return SCREEN_STATE::MAIN_MENU;
}
