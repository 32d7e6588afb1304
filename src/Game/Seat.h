// Seat controllers: who decides a seat's turn. The turn driver asks the controller of the player
// on turn for its next intent at fixed points of every frame and carries out what it gets; which
// kind of controller sits on a seat (a person fed by the game screen, the computer with its search
// thread, a recorded game) is data the game map holds, not a branch in the driver.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Game/Intent.h"

class GAMEMAP;
struct GAME_DATA;

namespace corv {

// The points of a frame at which the driver asks for intents, in the order a frame visits them.
enum class SeatPoint : uint8_t {
    Input = 0,      // the start of the frame: the goal box, the view, a person's wand
    Start = 1,      // turn start (state 0): taking the turn
    Shift = 2,      // the shift phase: the spare tile
    MoveBegin = 3,  // the move phase before anything moves: ending the move
    MoveChoose = 4, // the move phase: choosing a walk
    Step = 5,       // before each step of a walk: the wand on the way
    Idle = 6,       // the figure stands and the move is not over: walk on or end the move
};
constexpr int kSeatPoints = 7;
// One letter per point in a game record ("i", "s", ...); '?' out of range.
char SeatPointLetter(SeatPoint point);
bool SeatPointFromLetter(char letter, SeatPoint& point);

enum class SeatKind : uint8_t { Person, Computer, Replay };

class SeatController {
public:
    virtual ~SeatController() = default;
    virtual SeatKind Kind() const = 0;
    // Points a step of the seat's walk is worth when it is not the rules' choice (0): the
    // computer's steps are worth 40.
    virtual int FixedStepFactor() const { return 0; }
    // The turn's greeting begins: true when the seat now thinks and the driver waits for Ready.
    virtual bool BeginThinking(GAMEMAP&, GAME_DATA&) { return false; }
    virtual bool Ready(GAMEMAP&) { return true; }
    // The next intent at this point of the frame; false: none now.
    virtual bool Next(GAMEMAP& map, GAME_DATA& gd, SeatPoint point, Intent& out) = 0;
    // What became of the intent Next gave last (why: the rules' reason for a refusal).
    virtual void Result(GAMEMAP&, const Intent&, bool /*accepted*/, const std::string& /*why*/) {}
    virtual void BeginFrame() {}
    virtual void EndFrame() {}
};

// A person at this machine: the game screen (ScreenInput) queues what the person did since the
// last frame; what the frame does not take is dropped at its end, as the input of one pass is.
class PersonSeat : public SeatController {
public:
    SeatKind Kind() const override { return SeatKind::Person; }
    void Queue(const Intent& intent) { queue_.push_back(intent); }
    bool Next(GAMEMAP& map, GAME_DATA& gd, SeatPoint point, Intent& out) override;
    void EndFrame() override { queue_.clear(); }
    // The point of a frame at which a person's intent of this kind is taken.
    static SeatPoint PointOf(IntentKind kind);

private:
    std::deque<Intent> queue_;
};

// The computer: starts the search when its greeting begins, then plays the result as a person
// would see it: the spare tile travels place by place and turns with the step delay, is pushed,
// the pushed line is shown for two seconds, the figure walks (using the wand on the way) and
// chases a goal that flees or wanders when it has lost its way.
class ComputerSeat : public SeatController {
public:
    SeatKind Kind() const override { return SeatKind::Computer; }
    int FixedStepFactor() const override { return 40; }
    bool BeginThinking(GAMEMAP& map, GAME_DATA& gd) override;
    bool Ready(GAMEMAP& map) override;
    bool Next(GAMEMAP& map, GAME_DATA& gd, SeatPoint point, Intent& out) override;
    void Result(GAMEMAP& map, const Intent& intent, bool accepted, const std::string& why) override;
    void BeginFrame() override { shiftDone_ = false; }

private:
    bool NextShift(GAMEMAP& map, GAME_DATA& gd, Intent& out);
    bool NextIdle(GAMEMAP& map, Intent& out);
    void TakeResult(GAMEMAP& map);

    std::vector<int32_t> plan_; // the walk of the search's result (tile ids), the figure's tile first
    int after_ = 0;             // what the shift step waits to hear back about (0: nothing)
    bool accepted_ = false;
    bool shiftDone_ = false; // the shift phase takes one step a frame
    bool cutAfter_ = false;  // the walk did not fit the board: the move ends at its begin
    int chases_ = 0;
};

// The intents of a game record, handed out at the times and points they were taken. One source
// serves every seat of the game; a seat's controller asks only for its own.
struct RecordedIntent {
    uint32_t time = 0;  // ms of the game clock since the record began
    uint64_t draws = 0; // draws of the random source taken when the intent was carried out
    SeatPoint point = SeatPoint::Input;
    Intent intent;
};

class ReplaySource {
public:
    ReplaySource(std::vector<RecordedIntent> intents, uint32_t startTime, uint64_t startDraws);
    // The next intent for seat at this point, when its time has come. It is handed out once.
    bool Take(int seat, SeatPoint point, uint32_t now, Intent& out);
    // A seat begins to think: the draws its thinking took when the game was played are taken now,
    // before the rules draw again.
    void TakeThinkingDraws(int seat);
    // The intent last handed out was refused by the rules, or the game ran another way.
    void Fail(const std::string& why);
    size_t Taken() const { return next_; }
    size_t Count() const { return intents_.size(); }
    const RecordedIntent* Peek() const { return next_ < intents_.size() ? &intents_[next_] : nullptr; }
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }
    uint32_t StartTime() const { return start_; }

private:
    std::vector<RecordedIntent> intents_;
    size_t next_ = 0;
    uint32_t start_ = 0;
    uint64_t startDraws_ = 0;
    std::string error_;
};

// A seat of a recorded game. It waits where the seat it stands for waited (a computer thinks) and
// scores its steps as that seat did.
class ReplaySeat : public SeatController {
public:
    ReplaySeat(std::shared_ptr<ReplaySource> source, SeatKind original)
        : source_(std::move(source)), original_(original) {}
    SeatKind Kind() const override { return SeatKind::Replay; }
    int FixedStepFactor() const override { return original_ == SeatKind::Computer ? 40 : 0; }
    bool BeginThinking(GAMEMAP& map, GAME_DATA& gd) override;
    bool Next(GAMEMAP& map, GAME_DATA& gd, SeatPoint point, Intent& out) override;
    void Result(GAMEMAP& map, const Intent& intent, bool accepted, const std::string& why) override;

private:
    std::shared_ptr<ReplaySource> source_;
    SeatKind original_;
};

// Queues an intent for the person on turn (the game screen's keys, the tutorial's script); false
// when no person is on turn.
bool QueueForPerson(GAMEMAP& map, const Intent& intent);

// The controller a player of the board gets from its player record (the one place that asks
// whether a player is a computer).
std::unique_ptr<SeatController> MakeSeatFor(const GAMEMAP& map, int player);

} // namespace corv
