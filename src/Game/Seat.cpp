/*
 * Decides what the player on turn does next and hands it to the turn driver as intents, one per
 * request, at named points of a frame. A person's intents wait in a queue until their point comes
 * round. The computer seat starts a search, turns its result into a target place, a number of
 * rotations and a walk of tile ids, then plays these through a step machine kept partly in the
 * map's turn state and partly in the seat. A replay seat draws from a shared list of recorded
 * intents and brings the random source to the recorded draw count before handing one out.
 */
#include "Game/Seat.h"

#include <chrono>

#include "Ai/Graph.h"
#include "Base/LogSys.h"
#include "Base/Timer.h"
#include "Game/GameMap.h"

namespace corv {

namespace {

// Indexed by the value of SeatPoint, so the order here must follow the enum: Shift is 2 and gives
// 'b'. Game records hold these letters, and reordering them would make existing records read as
// other points.
constexpr char kPointLetters[kSeatPoints + 1] = "isbcwdl";
constexpr int kMaxChases = 8; // a computer player chases a fleeing goal at most this often per turn

// Cut to 32 bits, so the value wraps; times are therefore compared through signed differences and
// not with a plain less-than.
uint32_t Now() {
    return static_cast<uint32_t>(GameClock().Now());
}

// A stamp that is never 0 (0 means "no timer").
uint32_t After(uint32_t ms) {
    // The sum may wrap to exactly 0, which would read as "no timer"; 1 is used then, a single
    // millisecond late.
    const uint32_t t = Now() + ms;
    return t == 0 ? 1 : t;
}

bool TimerPassed(const TURN_STATE& t) {
    // The signed difference survives the wrap: with timer 0xFFFFFFF0 and a clock of 0x10 the
    // difference is 32, so the timer has passed. This holds while the two lie less than 2^31 ms
    // apart. A timer of 0 counts as passed.
    return t.timer == 0 || static_cast<int32_t>(Now() - t.timer) >= 0;
}

// Real elapsed time for the search statistics, independent of the game clock; only differences
// between two readings mean anything.
uint64_t WallMicros() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// Tile ids of the board as it stands into fields; false when one of them is not on it.
bool IdsToFields(const GAMEMAP& map, const int32_t* ids, int count, std::vector<int>& fields) {
    fields.clear();
    // A list longer than kMaxIntentPath is cut to that length and not refused. On a false return
    // fields may hold the part converted so far, so callers use it only after true.
    for (int k = 0; k < count && k < kMaxIntentPath; ++k) {
        const int f = map.FindFieldOfId(ids[k]);
        if (f < 0 || f >= kMaxIntentPath) return false;
        fields.push_back(f);
    }
    // An empty list counts as a failure, so no caller hands out a walk without fields.
    return !fields.empty();
}

// Advances past the blocked slot to the next place the tile can be pushed from.
int NextPushableField(const GAMEMAP& map) {
    // There is one blocked slot, so a single extra step is enough to get past it. The search
    // starts behind the tile's present slot.
    int slot = map.NextInsertSlot(map.GetStackSlot());
    if (slot == map.GetBlockedSlot()) slot = map.NextInsertSlot(slot);
    return InsertSlotField(slot);
}

} // namespace

char SeatPointLetter(SeatPoint point) {
    const int k = static_cast<int>(point);
    return k >= 0 && k < kSeatPoints ? kPointLetters[k] : '?';
}

// On false, point keeps its old value. The loop ends before the string's terminating zero, so a
// zero letter is not matched.
bool SeatPointFromLetter(char letter, SeatPoint& point) {
    for (int k = 0; k < kSeatPoints; ++k)
        if (kPointLetters[k] == letter) {
            point = static_cast<SeatPoint>(k);
            return true;
        }
    return false;
}

// ---- a person ----------------------------------------------------------------------------------

SeatPoint PersonSeat::PointOf(IntentKind kind) {
    // Each kind has exactly one point, and an intent is invisible at the others. EndMove belongs
    // to MoveBegin, so a person's wish to end the move is not seen at Idle. Kinds not named here,
    // such as the goal box, fall to Input.
    switch (kind) {
    case IntentKind::BeginTurn:
        return SeatPoint::Start;
    case IntentKind::MoveSpare:
    case IntentKind::NextPlace:
    case IntentKind::PrevPlace:
    case IntentKind::Rotate:
    case IntentKind::Push:
    case IntentKind::BeginMove:
        return SeatPoint::Shift;
    case IntentKind::EndMove:
        return SeatPoint::MoveBegin;
    case IntentKind::Walk:
    case IntentKind::WalkPath:
        return SeatPoint::MoveChoose;
    default:
        return SeatPoint::Input;
    }
}

bool PersonSeat::Next(GAMEMAP&, GAME_DATA&, SeatPoint point, Intent& out) {
    // Takes the oldest intent for this point and leaves the others in order. With MoveSpare queued
    // before ShowGoal, Input takes ShowGoal and Shift later takes MoveSpare. Erasing invalidates
    // the iterator, hence the immediate return.
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (PointOf(it->kind) != point) continue;
        out = *it;
        queue_.erase(it);
        return true;
    }
    return false;
}

// ---- the computer ------------------------------------------------------------------------------

bool ComputerSeat::BeginThinking(GAMEMAP& map, GAME_DATA&) {
    TURN_DRIVER_STATS& stats = map.stats_;
    after_ = 0;
    ++stats.searches;
    stats.searchStartUs = WallMicros();
    LogInfo("GAMEMAP::StartSearch: %s searches at level %d.", map.players[map.currentPlayer].name,
            map.GetAILevel(map.currentPlayer));
    // Both ways return true, so the driver goes on to poll Ready, and the result is taken over
    // there whichever thread computed it.
    if (map.thinker_->Start(&map)) return true;
    // The turn must not wait for a search that never started: search on this thread instead.
    LogInfo("FAILED TO CREATE AI THREAD");
    ++stats.threadFailures;
    map.thinker_->Compute();
    return true;
}

bool ComputerSeat::Ready(GAMEMAP& map) {
    if (!map.thinker_->IsFinished()) return false;
    TURN_DRIVER_STATS& stats = map.stats_;
    // Runs until the frame that noticed the end of the search, so it includes polling delay; the
    // thinker's own measure is kept separately below.
    stats.lastThinkUs = WallMicros() - stats.searchStartUs;
    stats.lastSearchUs = map.thinker_->SearchMicros();
    stats.thinkDone = stats.searches;
    if (map.ValidPlayer(map.currentPlayer)) TakeResult(map);
    return true;
}

void ComputerSeat::TakeResult(GAMEMAP& map) {
    const int cp = map.currentPlayer;
    TURN_STATE& t = map.turn;
    const THINX_MOVE* r = map.thinker_->Result();
    // Cleared first because an empty plan has a meaning: without a result, NextShift skips the
    // walk and goes straight to the move phase.
    plan_.clear();
    if (r) {
        map.aiMove.reachesGoal = r->reachesGoal;
        map.aiMove.usesWand = r->usesWand;
        map.aiMove.wandDirection = r->wandDirection;
        map.aiMove.wandField = r->wandField;
        map.aiMove.lostPath = r->lostPath;
        t.aiStackField = static_cast<int16_t>(r->stackField);
        t.aiRotations = static_cast<int16_t>(r->rotations);
        // The plan holds tile ids and not fields, because the push still to come moves tiles to
        // other fields. Without a start id the tile under the figure is used. This first entry
        // counts toward MAX_PATH_LEN.
        plan_.push_back(r->startId >= 0 ? r->startId : map.GetUniqueId(map.players[cp].position));
        const int32_t* p = map.thinker_->ResultPath();
        for (int k = 0;
             p && k < map.thinker_->ResultCount() && plan_.size() < static_cast<size_t>(MAX_PATH_LEN); ++k)
            plan_.push_back(p[k]);
    } else {
        map.aiMove = AI_MOVE{};
        map.aiMove.wandField = -1;
        t.aiStackField = static_cast<int16_t>(NextPushableField(map));
        t.aiRotations = static_cast<int16_t>(TimerRandomRange(0, 3));
        LogError("GAMEMAP::NULL MOVE CALCULATED BY AI!");
        ++map.stats_.nullMoves;
        const int level = map.GetAILevel(cp);
        if (level >= 0 && level < 5) ++map.stats_.nullMovesAtLevel[level];
    }
    // A stack field the tile cannot be pushed from would never be reached: take the next slot.
    const int target = t.aiStackField;
    if (InsertSlotOfField(target) < 0 || target == map.GetBlockedField()) {
        t.aiStackField = static_cast<int16_t>(NextPushableField(map));
        ++map.stats_.refusedShifts;
    }
    // Counts forward steps to the target to choose the shorter way round: 6 steps go forward, 7 go
    // backward. A target equal to the present slot counts a full round, but its direction is not
    // used, as step 1 finds the tile already there.
    int steps = 0;
    for (int slot = map.NextInsertSlot(map.GetStackSlot()); steps < INSERT_SLOT_COUNT;
         slot = map.NextInsertSlot(slot)) {
        ++steps;
        if (InsertSlotField(slot) == t.aiStackField) break;
    }
    t.slotDirection = steps > 6 ? 0 : 1;
    t.aiStep = 1;
}

bool ComputerSeat::Next(GAMEMAP& map, GAME_DATA& gd, SeatPoint point, Intent& out) {
    const int cp = map.currentPlayer;
    switch (point) {
    // The explicit test for a timer of 0 matters, since TimerPassed would take 0 as passed and
    // begin the turn before a greeting timer is set.
    case SeatPoint::Start:
        // The greeting is over: the turn begins, and the goal box shown while thinking closes.
        if (map.turn.state == TURN_START && map.turn.timer != 0 && TimerPassed(map.turn)) {
            out = Intent::Of(IntentKind::BeginTurn, cp);
            after_ = 100;
            return true;
        }
        // The mark 100 was left by BeginTurn, so the goal box closes on the following request at
        // Start. A request at Shift in between would lose it, as NextShift clears after_ and has
        // no case for 100.
        if (after_ == 100) {
            after_ = 0;
            out = Intent::Of(IntentKind::HideGoal, cp);
            return true;
        }
        return false;
    case SeatPoint::Shift:
        return NextShift(map, gd, out);
    case SeatPoint::Step:
        if (map.aiMove.usesWand && map.players[cp].position == map.aiMove.wandField) {
            // without the wall removed the rest of the walk is not possible: the wand is used once
            map.aiMove.usesWand = 0;
            out = Intent::UseWand(cp, map.aiMove.wandField, map.aiMove.wandDirection, 0);
            return true;
        }
        return false;
    case SeatPoint::Idle:
        return NextIdle(map, out);
    default:
        return false;
    }
}

void ComputerSeat::Result(GAMEMAP& map, const Intent& intent, bool accepted, const std::string&) {
    // Kept for NextShift, which reads it on its next call to learn whether a rotation or push took
    // place. With the flags below cleared, NextIdle neither chases nor wanders and ends the move.
    accepted_ = accepted;
    if (intent.kind == IntentKind::BeginMove && !accepted)
        map.aiMove.reachesGoal = map.aiMove.usesWand = map.aiMove.lostPath = 0;
}

// The shift phase, one step a frame: the tile travels to its place, turns, is pushed, and the
// pushed line is shown before the walk begins. A step that hands out an intent finishes when the
// driver has carried it out (after_).
bool ComputerSeat::NextShift(GAMEMAP& map, GAME_DATA& gd, Intent& out) {
    TURN_STATE& t = map.turn;
    const int cp = map.currentPlayer;
    // First half: follow up the intent handed out last. after_ is cleared before the switch so
    // that a case can set a new value. This half runs even when shiftDone_ is set.
    if (after_ != 0) {
        const int a = after_;
        after_ = 0;
        switch (a) {
        case 1:
            // The board is asked, not accepted_: if the tile is not at its target yet, aiStep
            // stays 1 and another place step follows after the delay.
            if (map.GetStackField() == t.aiStackField)
                t.aiStep = 2;
            else
                t.timer = After(gd.ai_step_delay);
            break;
        case 4:
            // A refused rotation is not counted, so step 4 asks for it again after the delay.
            if (accepted_) ++t.rotationsDone;
            t.timer = After(gd.ai_step_delay);
            break;
        case 6:
            if (accepted_) {
                t.aiStep = 7; // stays in the shift phase while the line moves
            } else {
                // The push was refused: carry on from the next slot that can be pushed.
                ++map.stats_.refusedShifts;
                t.aiStackField = static_cast<int16_t>(NextPushableField(map));
                t.slotDirection = 1;
                t.aiStep = 1;
            }
            t.timer = 0;
            break;
        case 81: {
            // the walk is handed over; the move phase begins (in the close-up when the move
            // reaches the goal, uses the wand or has lost its way)
            const AI_MOVE& m = map.aiMove;
            out = Intent::Of(IntentKind::BeginMove, cp);
            // Using the wand sets both flags; reaching the goal or a lost way sets only the
            // close-up; a plain move gives 0.
            out.mode =
                static_cast<uint8_t>(((m.reachesGoal || m.usesWand || m.lostPath) ? kBeginCloseUp : 0) |
                                     (m.usesWand ? kBeginThroughWand : 0));
            after_ = 82;
            return true;
        }
        case 82:
            // The shift phase is over, so the state is reset for the computer's next turn, and the
            // count of chases starts afresh for the move now beginning.
            t.aiStep = 0;
            t.timer = 0;
            chases_ = 0;
            if (cutAfter_) {
                cutAfter_ = false;
                out = Intent::Of(IntentKind::EndMove, cp);
                return true;
            }
            break;
        default:
            break;
        }
        shiftDone_ = true;
        return false;
    }
    // Second half: start a step. Once one has run, further requests in the same frame get nothing
    // until BeginFrame clears the flag.
    if (shiftDone_) return false;
    shiftDone_ = true;
    switch (t.aiStep) {
    case 0:
        t.aiStep = 1;
        return false;
    case 1:
        if (!TimerPassed(t)) return false;
        after_ = 1;
        if (map.GetStackField() != t.aiStackField) {
            out = Intent::Of(t.slotDirection ? IntentKind::NextPlace : IntentKind::PrevPlace, cp);
            return true;
        }
        // The tile is already in place, so no intent is needed. With after_ at 1 the nested call
        // goes through case 1 as if a step had been carried out, and moves on to step 2.
        shiftDone_ = false;
        return NextShift(map, gd, out);
    case 2:
        t.timer = After(gd.ai_step_delay);
        t.aiStep = 3;
        return false;
    case 3:
        t.rotationsDone = 0;
        t.aiStep = 4;
        return false;
    case 4:
        if (!TimerPassed(t)) return false;
        // With aiRotations at 2, Rotate is handed out twice, each followed by the delay, and the
        // next pass goes on to step 5. With 0 the step passes straight through.
        if (t.rotationsDone < t.aiRotations) {
            out = Intent::Of(IntentKind::Rotate, cp);
            after_ = 4;
            return true;
        }
        t.aiStep = 5;
        return false;
    case 5:
        t.timer = After(gd.ai_step_delay);
        t.aiStep = 6;
        return false;
    case 6:
        // The push waits for running animations as well as for the delay. Step 7 then waits for
        // the pushed line to stop before its two seconds start.
        if (!TimerPassed(t) || map.IsAnimationRunning()) return false;
        out = Intent::PushIn(cp, true);
        after_ = 6;
        return true;
    case 7:
        if (!map.IsAnimationRunning()) {
            t.aiStep = 8;
            t.timer = After(2000);
        }
        return false;
    case 8: {
        if (!TimerPassed(t)) return false;
        std::vector<int> fields;
        if (plan_.empty()) {
            after_ = 81;
            shiftDone_ = false;
            return NextShift(map, gd, out);
        }
        // Converted only now, after the push, so that the fields match the shifted board. Clearing
        // the three flags makes BeginMove carry mode 0 and keeps NextIdle from chasing, while
        // cutAfter_ sends EndMove right after BeginMove.
        if (!IdsToFields(map, plan_.data(), static_cast<int>(plan_.size()), fields)) {
            // a tile of the walk is gone: the walk cannot be taken at all
            LogError("TEST FOR VALID AI PATH -> GOAL POS NOT REACHABLE! -> CUT PATH");
            ++map.stats_.cutPaths;
            map.aiMove.reachesGoal = map.aiMove.usesWand = map.aiMove.lostPath = 0;
            cutAfter_ = true;
            after_ = 81;
            shiftDone_ = false;
            return NextShift(map, gd, out);
        }
        // The walk goes out before BeginMove: 81 makes the next call begin the move phase, and 82
        // then tidies up.
        out = Intent::WalkAlong(cp, fields.data(), static_cast<int>(fields.size()));
        after_ = 81;
        return true;
    }
    default:
        t.aiStep = 0;
        return false;
    }
}

// The figure stands and the move is not over: chase a goal that fled, wander when the way is
// lost, or end the move.
bool ComputerSeat::NextIdle(GAMEMAP& map, Intent& out) {
    const int cp = map.currentPlayer;
    PLAYER_MOVING_DATA& m = map.movingData[cp];
    const int goal = map.GetCurrentGoal(cp);
    const int ownId = map.GetUniqueId(map.players[cp].position);
    GRAPH g;
    std::vector<int> fields;
    // Chasing applies to goals in the mobile range that the search expected to reach and the
    // figure has not. If no path is found, control drops to EndMove; the wandering branch is not
    // tried as well.
    if (!m.reachedGoal && map.aiMove.reachesGoal && goal >= FIRST_MOBILE_OBJECT &&
        goal <= LAST_MOBILE_OBJECT && chases_ < kMaxChases) {
        const int goalId = map.GetUniqueId(map.GetCurrentGoalField(cp));
        if (goalId >= 0 && g.InitFromBoard(map) && g.IsReachable(ownId, goalId) &&
            g.FindPaths(ownId, goalId) > 0) {
            int count = 0;
            int* path = g.GetShortestPath(count);
            if (path) {
                const bool ok = IdsToFields(map, path, count, fields);
                // The path belongs to this function and is freed once converted, before the test
                // of ok, so that both outcomes release it.
                GRAPH::FreeIds(path);
                if (ok) {
                    out = Intent::WalkAlong(cp, fields.data(), static_cast<int>(fields.size()));
                    ++chases_;
                    return true;
                }
            }
        }
    } else if (map.aiMove.lostPath && m.turnTime > 0 &&
               m.turnTime / 1000 < static_cast<uint32_t>(TimerRandomRange(20, 40)) && chases_ < kMaxChases) {
        // The time limit is drawn anew at each request, in whole seconds: after 25 seconds a draw
        // of 33 lets the figure wander on, while a draw of 22 ends the move. Wandering and chasing
        // share the same counter, so kMaxChases bounds both.
        if (g.InitFromBoard(map)) {
            // A random walk may come back null or fail to convert, so up to four are tried before
            // the move is ended.
            for (int attempt = 0; attempt < 4; ++attempt) {
                int count = 0;
                int* walk = g.RandomWalk(ownId, 5, count);
                if (!walk) continue;
                const bool ok = IdsToFields(map, walk, count, fields);
                GRAPH::FreeIds(walk);
                if (ok) {
                    out = Intent::WalkAlong(cp, fields.data(), static_cast<int>(fields.size()));
                    ++chases_;
                    return true;
                }
            }
        }
    }
    // Reached whenever no walk was found or allowed, so the figure does not stand idle with the
    // move left open.
    out = Intent::Of(IntentKind::EndMove, cp);
    return true;
}

// ---- a recorded game ---------------------------------------------------------------------------

ReplaySource::ReplaySource(std::vector<RecordedIntent> intents, uint32_t startTime, uint64_t startDraws)
    : intents_(std::move(intents)), start_(startTime), startDraws_(startDraws) {}

bool ReplaySource::Take(int seat, SeatPoint point, uint32_t now, Intent& out) {
    // The record is strictly ordered: an intent for another seat or point holds back those behind
    // it until it has been taken. After a failure nothing more is handed out.
    if (Failed() || next_ >= intents_.size()) return false;
    const RecordedIntent& e = intents_[next_];
    if (e.intent.seat != seat || e.point != point) return false;
    // With a start of 1000 and a recorded time of 500, a clock of 1499 gives -1 and waits; 1500
    // gives 0 and goes on.
    if (static_cast<int32_t>(now - start_ - e.time) < 0) return false;
    // The draws the seat's own thinking took when the game was played are taken again here, so
    // that the rules draw what they drew then.
    const uint64_t drawn = GameClock().Draws();
    // Draws can be skipped forward but not taken back, so an excess ends the replay. With 40 drawn
    // and 43 recorded, three are skipped below.
    if (drawn > e.draws) {
        Fail("intent " + std::to_string(next_ + 1) + " (" + IntentText(e.intent) +
             "): the game drew more random numbers than when it was played (" + std::to_string(drawn) +
             " > " + std::to_string(e.draws) + ")");
        return false;
    }
    GameClock().SkipDraws(e.draws - drawn);
    out = e.intent;
    ++next_;
    return true;
}

// Looks at the next intent without taking it, so next_ stays. It acts only when that intent
// belongs to this seat; an excess of draws is left for Take to report.
void ReplaySource::TakeThinkingDraws(int seat) {
    if (Failed() || next_ >= intents_.size() || intents_[next_].intent.seat != seat) return;
    const uint64_t drawn = GameClock().Draws();
    if (drawn < intents_[next_].draws) GameClock().SkipDraws(intents_[next_].draws - drawn);
}

void ReplaySource::Fail(const std::string& why) {
    // The first reason is kept, as later errors may merely follow from it. A non-empty text is
    // also what marks the source as failed, so why must not be empty.
    if (error_.empty()) error_ = why;
}

bool ReplaySeat::BeginThinking(GAMEMAP& map, GAME_DATA&) {
    // A seat that stood for a person does not think. For a computer the inherited Ready answers
    // true at once, so no search time is spent here.
    if (original_ != SeatKind::Computer) return false;
    source_->TakeThinkingDraws(map.GetCurrentPlayer());
    return true;
}

bool ReplaySeat::Next(GAMEMAP& map, GAME_DATA&, SeatPoint point, Intent& out) {
    return source_->Take(map.GetCurrentPlayer(), point, Now(), out);
}

void ReplaySeat::Result(GAMEMAP&, const Intent& intent, bool accepted, const std::string& why) {
    if (accepted) return;
    // Take has already advanced the position, so Taken() is the one-based number of the refused
    // intent, matching the numbering in Take's own message.
    source_->Fail("intent " + std::to_string(source_->Taken()) + " (" + IntentText(intent) +
                  ") refused: " + why);
}

bool QueueForPerson(GAMEMAP& map, const Intent& intent) {
    const int p = map.GetCurrentPlayer();
    if (p < 0 || p >= map.GetPlayerCount()) return false;
    SeatController& seat = map.Seat(p);
    if (seat.Kind() != SeatKind::Person) return false;
    Intent in = intent;
    // The caller's seat value is replaced, so a script need not know who is on turn. The Kind test
    // above makes the cast below valid.
    in.seat = static_cast<int8_t>(p);
    static_cast<PersonSeat&>(seat).Queue(in);
    return true;
}

// Gives only computer or person seats; a ReplaySeat needs a shared source and the kind it stands
// for, which the player record does not supply here.
std::unique_ptr<SeatController> MakeSeatFor(const GAMEMAP& map, int player) {
    if (map.IsAIPlayer(player)) return std::make_unique<ComputerSeat>();
    return std::make_unique<PersonSeat>();
}

} // namespace corv
