// TUTORIAL: the narrated guided game. A script of steps, each a list of actions (narration,
// pictures, blinking, synthetic pointer input, stack tile moves, key presses, loading prepared
// positions, waiting for the player's click or for the next turn), run once per pass of the game
// screen on the game clock. While it runs it decides which of the player's input events reach
// the game. It is suspended while its quit requester is open.
//
// Everything the screen does for it goes through TUTORIAL_HOST (PuzzleHost.h); the board actions
// go straight to the game map and the shared game record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "Game/GameData.h"
#include "Puzzle/PuzzleHost.h"

class GAMEMAP;

struct TUTORIAL_AREA {
    int16_t x = 0, y = 0, w = 0, h = 0;
    bool Contains(int px, int py) const {
        return w > 0 && h > 0 && x <= px && px < x + w && y <= py && py < y + h;
    }
};

struct TUTORIAL_ACTION {
    int16_t sound = -1;        // narration entry; done when it has finished playing
    uint32_t soundHandle = 0;  // the playing narration, 0 none
    bool soundStarted = false; // played once already
    uint32_t delay = 0;        // ms after the step reached the action
    uint32_t startTime = 0;    // game-clock time it starts (set when first reached)
    bool started = false;
    char picture[256] = {};
    uint8_t hidePicture = 0;
    char load[256] = {};
    uint8_t pressReturn = 0;
    uint8_t pressPush = 0;
    int16_t blinkFieldX = 0, blinkFieldY = 0;
    int16_t blinkArrow = -1;
    int16_t blinkSprite = -1;
    uint8_t blinkGoal = 0;
    uint8_t showGoalBox = 0;
    uint8_t mouse = 0;
    int16_t mouseX = -1, mouseY = -1;
    uint8_t mousePress = 0, mouseRelease = 0;
    uint32_t duration = 0;
    uint32_t endTime = 0; // set when the duration starts counting
    bool endSet = false;
    uint8_t waitTurn = 0;
    uint8_t waitClick = 0;
    uint8_t waitRelease = 0;
    uint8_t waitDouble = 0;
    TUTORIAL_AREA area;
    uint8_t onFigure = 0; // a click on the current player's figure as drawn counts as in the area
    uint8_t passLeft = 0, passRight = 0, passArrows = 0;
    int16_t cursorX = 0, cursorY = 0;
    uint8_t pressContinue = 0;
    int16_t stackX = 0, stackY = 0;
    uint8_t zoomIn = 0, zoomOut = 0;
    uint8_t endOnChange = 0;
    int32_t seenGoal = -1, seenPlayer = -1;
    uint8_t wand = 0;
    int16_t wandX = 0, wandY = 0, wandSide = 0;
    uint32_t blinkTime = 2000;
    uint8_t endStep = 0;
    uint8_t done = 0;
    bool once = false; // the one-time parts have been performed
};

struct TUTORIAL_STEP {
    std::vector<TUTORIAL_ACTION> actions;
    uint8_t done = 0;
};

// Type bit of the events the tutorial makes itself; they always reach the game.
constexpr uint32_t IOEVE_SYNTHETIC = 0x100;

class TUTORIAL {
public:
    TUTORIAL() = default;

    // Creates the script (54 steps).
    void Build();
    void Start();
    // One pass of the game screen (while active and not suspended).
    void Advance(GAMEMAP& map, GAME_DATA& gd, TUTORIAL_HOST& host);
    // Whether the event may reach the game (call while active, after the GUI had it). Pointer
    // events that are swallowed still update the pointer position in the game record.
    bool FilterInput(const IOEVE& event, const GAMEMAP& map, GAME_DATA& gd);
    // How the screen tells whether a point lies on the current player's figure as it is drawn
    // (its picture stands up over the fields behind its own); without it only the areas count.
    void SetFigureTest(std::function<bool(int x, int y)> test) { figureTest_ = std::move(test); }
    // Suspend silences the current step's narration; Resume starts it again from its beginning
    // and goes on with the step's delays and durations where the suspension stopped them.
    void Suspend(TUTORIAL_HOST& host);
    void Resume(TUTORIAL_HOST& host);
    void Quit(TUTORIAL_HOST& host);
    // The current step's actions without narration are marked done; what their blinking
    // changed is restored (arrow visible, goal display on, goal box closed).
    void EndStep(GAME_DATA& gd, TUTORIAL_HOST& host);

    // SCREEN_STATE::TUTORIAL_QUIT (the quit requester), one pass: opens it and suspends on the first pass;
    // OK quits (SCREEN_STATE::MAIN_MENU), Cancel resumes (SCREEN_STATE::GAME); SCREEN_STATE::TUTORIAL_QUIT
    // meanwhile.
    SCREEN_STATE QuitRequesterPass(PUZZLE_REQUESTERS& req, TUTORIAL_HOST& host);
    // A position that could not be loaded ends the tutorial: the message's confirmation leads to
    // the main menu. SCREEN_STATE::GAME while nothing failed.
    SCREEN_STATE FailurePass(PUZZLE_REQUESTERS& req, TUTORIAL_HOST& host);

    bool Active() const { return active_; }
    bool Suspended() const { return suspended_; }
    int CurrentStep() const { return current_; }
    int StepCount() const { return static_cast<int>(steps_.size()); }
    bool BlinkPhase() const { return blinkOn_; }
    bool LoadFailed() const { return loadFailed_; }
    const TUTORIAL_STEP& Step(int i) const { return steps_[static_cast<size_t>(i)]; }
    TUTORIAL_STEP& MutableStep(int i) { return steps_[static_cast<size_t>(i)]; }

private:
    void RunAction(TUTORIAL_ACTION& a, GAMEMAP& map, GAME_DATA& gd, TUTORIAL_HOST& host, uint32_t now);
    void NextStep(GAME_DATA& gd, TUTORIAL_HOST& host);
    void PointerEvent(TUTORIAL_HOST& host, int x, int y, int kind);

    std::vector<TUTORIAL_STEP> steps_;
    bool active_ = false;
    bool suspended_ = false;
    uint32_t suspendedAt_ = 0; // game-clock time of the suspension
    bool blinkOn_ = true;
    uint32_t blinkToggle_ = 0;
    bool blinkClockSet_ = false;
    bool pictureShown_ = false;
    int current_ = -1;
    bool quitOpen_ = false;
    bool loadFailed_ = false;
    std::function<bool(int x, int y)> figureTest_;
};

// The screen's insert arrow (0..11) of an insert field, -1 for any other field: fields 2, 4, 6,
// 26, 44, 62, 74, 76, 78, 18, 36, 54 are arrows 0 to 11.
int ArrowOfInsertField(int field);
int InsertFieldOfArrow(int arrow);
