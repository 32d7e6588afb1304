// The hint on the game screen: a person on turn presses H or the bulb beside the "?" while the
// spare tile waits to be pushed. The hint's search (Game/Hint.h) runs on its own thread; when it
// answers, the seat pays for it, the spare tile glides to the suggested insert place and turns to
// the suggested side (it is not pushed: the person still decides), and after the push the
// suggested walk is marked on the board until the figure sets off. A line beside the buttons says
// what happened; pointing at the bulb shows what a hint costs. The hint (with its price), the
// glide and the turns reach the game as the seat's intents, so the game's record holds them.
//
// None for computer players and in the tutorial (the bulb is not shown), and none in a riddle
// until that riddle has been lost once in this run.
#pragma once

#include "Game/Hint.h"

#include <cstdint>
#include <string>

class MAINMAP;
class OSGFX;
class FCFLIB_GFX;
struct IOEVE;

namespace flow {

class MoveHint {
public:
    explicit MoveHint(MAINMAP* screen);
    ~MoveHint();
    MoveHint(const MoveHint&) = delete;
    MoveHint& operator=(const MoveHint&) = delete;

    // Offered the game screen's input events after the help: H and the bulb; true when used.
    bool TakesInput(const IOEVE& e);
    // Once per pass of the game state, after the turn driver: takes the search's answer and
    // shows it, forgets a hint whose turn is over.
    void Pass();
    // After the board: the marks of the suggested walk.
    void DrawOverBoard(OSGFX* target);
    // Over everything but the pointer: the bulb and the line beside it.
    void DrawOver(OSGFX* target);

    // Asks for a hint for the player on turn; false (and the line says why) when there is none.
    bool Ask();
    corv::HintRefusal LastRefusal() const { return refusal_; }
    bool Thinking() const { return search_.Running(); }
    // The hint of this turn once it is shown.
    bool Shown() const { return shown_; }
    const corv::HintMove& Current() const { return hint_; }
    // The marks of the walk are drawn (after the push, before the figure sets off).
    bool WalkMarked() const;
    int HintsGiven() const { return given_; }
    const std::string& Line() const { return line_; }

    static constexpr int kButtonX = 80, kButtonY = 560, kButtonSize = 25;

private:
    bool ButtonShown() const;
    bool RiddleLost() const;
    bool SameTurn() const;
    void Say(const std::string& text, uint32_t ms);
    void Forget();
    // One step of bringing the spare tile to the suggested place and side (a pass each, the board
    // standing still between them); true once there is nothing left to do.
    bool Preview();

    MAINMAP* screen_;
    FCFLIB_GFX* art_ = nullptr;
    corv::HintSearch search_;
    corv::HintRefusal refusal_ = corv::HintRefusal::None;
    corv::HintMove hint_;
    bool answered_ = false; // the search answered; the preview may wait for the board
    bool shown_ = false;
    bool previewing_ = false; // the spare tile is on its way to the suggested place and side
    int previewSteps_ = 0;
    bool paying_ = false; // the hint's intent waits for the turn driver
    uint32_t hintsBefore_ = 0;
    int pointsBefore_ = 0;
    bool pressed_ = false;
    int given_ = 0;
    int turnSeat_ = -1, turnRound_ = -1; // the turn the hint belongs to
    int lostRiddle_ = -1;                // the riddle lost in this run (hints allowed there)
    std::string line_;
    uint32_t lineUntil_ = 0;
};

} // namespace flow
