// The hint: what the strongest computer level would do in this seat's place, from what the seat
// knows. The search runs on a view of the board in which the other seats' goal cards are hidden
// (each is replaced by that seat's home object; how many cards a seat holds stays, as it does on a
// real table) and looks at the seat's own move only, since the replies of the others would need
// their cards. It chooses the first of equally good moves, so a position always gets the same
// hint, and it draws nothing from the game's random source.
//
// The answer is a suggested move in board fields: where the spare tile goes in and how it lies,
// and the walk after the push. HintIntents turns it into the intents a person would give.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Ai/Thinx.h"
#include "Board/Basemap.h"
#include "Game/Intent.h"

namespace corv {

constexpr int kHintLevel = 4; // the computer level that answers
// What a hint costs the seat that asks: about what one goal object is worth, so that a hint is
// worth taking when it finds a goal a player would miss, and not on every turn. A score never
// drops below zero.
constexpr int kHintCost = 50;

struct HintMove {
    int seat = -1;
    int spareId = -1;     // the unique id of the spare tile the hint is for
    int insertField = -1; // the insert field the spare tile is pushed in from
    int spareBounds = 0;  // the open sides of the spare tile as it goes in (BOUND_*)
    int rotations = 0;    // clockwise quarter turns from the spare tile as it lay when asked
    bool reachesGoal = false;
    // The walk on the board after the push, the figure's field first; one entry: it stays.
    std::vector<int> path;
};

// Why a seat gets no hint now; None: it may have one.
enum class HintRefusal : uint8_t {
    None,
    NotOnTurn,  // the seat is not the player on turn
    Computer,   // a computer player needs none
    Finished,   // the seat has collected all its goals
    NotPushing, // only while the spare tile waits to be pushed (the shift phase)
    Riddle,     // a riddle is the puzzle itself: only once it has been lost
    Tutorial,   // the tutorial plays its own turns
};
// riddleLost: this riddle has been lost once (the player may then see how it goes); tutorial: the
// board is the tutorial's.
HintRefusal HintRefused(const BASEMAP& board, int seat, bool riddleLost, bool tutorial);
// The seat pays for a hint (kHintCost, the score not below zero); returns what was taken.
int ChargeHint(BASEMAP& board, int seat);

// The board as `seat` knows it: a copy in which every other seat's goal cards are its home
// object, and the seat plays as a person. False when the board cannot be copied.
bool MakeSeatView(const BASEMAP& board, int seat, BASEMAP& view);

// The hint for the player on turn of board, computed on the calling thread. False with a reason
// when there is none (no such player, a finished player, a board the search cannot take).
bool ComputeHint(const BASEMAP& board, HintMove& out, std::string* why);

// The clockwise quarter turns that bring the spare tile of `now` into the hint's position; -1
// when the spare tile is another tile or cannot lie that way.
int HintTurnsFrom(const HintMove& hint, const BASEMAP& now);

// The intents that carry out the hint from the board as it stands (the spare tile to its place
// unless it waits there, the turns, the push, the walk when it leaves the field). Empty when the
// spare tile is no longer the hint's.
std::vector<Intent> HintIntents(const HintMove& hint, const BASEMAP& now);

// The hint's walk still fits `now` (after the push): every step goes between open neighbours and
// it starts on the seat's field.
bool HintPathFits(const HintMove& hint, const BASEMAP& now);

// A hint search on its own thread, as the computer player's search runs: Start copies what the
// seat knows on the calling thread, the game polls Take every frame.
class HintSearch {
public:
    HintSearch();
    HintSearch(const HintSearch&) = delete;
    HintSearch& operator=(const HintSearch&) = delete;
    ~HintSearch() = default; // THINX waits for a running search

    // Refused (false) while a search runs, for a finished seat, and when the thread cannot start.
    bool Start(const BASEMAP& board);
    bool Running() const { return running_; }
    // Once the search has ended: true and the hint (false: no move found, reason in why). Until
    // then, and when nothing was asked, false with an empty why.
    bool Take(HintMove& out, std::string* why);
    // Forgets the answer of the running search (the game moved on); Take reports nothing for it.
    void Forget() { forget_ = running_; }
    // Tests: the search thread waits while *gate is set before it searches (null: no gate).
    void HoldThreadWhile(const std::atomic<bool>* gate) { thinker_.HoldThreadWhile(gate); }
    // Wall time of the last search in microseconds.
    uint64_t SearchMicros() const { return thinker_.SearchMicros(); }

private:
    BASEMAP view_;
    THINX thinker_;
    bool running_ = false;
    bool forget_ = false;
};

// The hint from a finished search of THINX on view (the seat's view of the board).
bool HintFromResult(const BASEMAP& view, const THINX& thinker, HintMove& out, std::string* why);

} // namespace corv
