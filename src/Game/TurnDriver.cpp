// The turn driver: one frame of the game with the shared record. States: 0 turn start, 1 shift
// phase, 2 move phase, 3 game over, 4 waiting for the seat (the computer thinks), 5 between turns.
// What the seat on turn does comes from its controller as intents, asked for at the points of
// the frame (corv::SeatPoint); the driver checks and carries them out and notes them in the
// game's record.
#include <cstdio>
#include <cstring>

#include "Ai/Graph.h"
#include "Base/LogSys.h"
#include "Base/Timer.h"
#include "Game/GameMap.h"
#include "Game/Hint.h"

namespace {

// The clock is cut to 32 bits, so stamps wrap around. Compare them by their difference, as
// TimerPassed does, not by size.
uint32_t Now() {
    return static_cast<uint32_t>(GameClock().Now());
}

// A stamp that is never 0 (0 means "no timer").
uint32_t After(uint32_t ms) {
    const uint32_t t = Now() + ms;
    // A sum that wraps exactly to 0 is moved to 1. A 0 would read as an unset timer, and the state
    // would do its opening work a second time.
    return t == 0 ? 1 : t;
}

// Voice numbers indexed by figure id 0 to 3. StateStart plays the first table and, on a random
// draw, the second one too. EndOfWalk plays the fanfare when the player has collected the last
// goal.
constexpr int kGreeting[4] = {8, 10, 9, 11};
constexpr int kGreetingSecond[4] = {0, 4, 2, 6};
constexpr int kFanfare[4] = {1, 5, 3, 7};
// Bounds the loop in TakeIntents, so a controller that goes on handing out intents cannot hold the
// frame forever. Refused intents count too.
constexpr int kMaxIntentsAtPoint = 16; // a seat gives a few intents at one point of a frame

// Returns false in every case, so that a check can refuse and leave in one statement. The reason
// is dropped when the caller passes no string.
bool Refuse(std::string* why, const char* reason) {
    if (why) *why = reason;
    return false;
}

} // namespace

bool GAMEMAP::TimerPassed() const {
    // An unset timer counts as passed. The signed difference keeps the test right over a wrap:
    // with the timer at 5 and the clock at 0xFFFFFFFB the difference is -10, so the wait goes on.
    // This holds for waits shorter than 2^31 ms.
    return turn.timer == 0 || static_cast<int32_t>(Now() - turn.timer) >= 0;
}

// The pause after the last step of a walk, twice as long in the close-up view. The steps before it
// are paced by FigureWalking instead.
uint32_t GAMEMAP::StepDuration() const {
    return iso_->GetZoom() == 1 ? 2000 : 1000;
}

// Adds the time since the last stamp to the seat on turn and moves the stamp forward, so several
// calls in one frame count no time twice. A stamp of 0 means that the turn clock stands still.
void GAMEMAP::AccountTurnTime(GAME_DATA& gd) {
    if (gd.time_stamp == 0 || !ActivePlayer(currentPlayer)) return;
    const uint32_t now = Now();
    // The stamp below moves on during a pause as well. Paused time is thereby dropped and is not
    // charged when the game goes on.
    if (!timePaused_ && !gd.paused) movingData[currentPlayer].turnTime += now - gd.time_stamp;
    gd.time_stamp = now == 0 ? 1 : now;
    // In a riddle the time is put back to 0 at each accounting, so thinking costs no points there.
    if (turn.riddle) movingData[currentPlayer].turnTime = 0;
}

void GAMEMAP::CarryOutSaveRequest(GAME_DATA& gd) {
    // While the board moves the request stays set, and a later frame tries again.
    if (!gd.save_requested || IsAnimationRunning()) return;
    // The order matters: the time up to now is booked before the state is written, and the stamp
    // is renewed afterwards so that the player does not pay for the time the saving took.
    AccountTurnTime(gd);
    SaveGame(gd);
    gd.save_requested = 0;
    gd.time_stamp = After(0);
}

// The range check lets callers pass any goal, also a negative one for no goal. walkState is 0 for
// an object free to move, 1 for one on its way and 2 for one held in place.
void GAMEMAP::HoldWalk(int objectId) {
    if (objectId >= FIRST_MOBILE_OBJECT && objectId <= LAST_MOBILE_OBJECT)
        walks_[WalkIndex(objectId)].walkState = 2;
}

// The excepted object is set to 0 even if it was held before. With an id outside the mobile range,
// all of them are held.
void GAMEMAP::HoldAllWalks(int except) {
    for (int obj = FIRST_MOBILE_OBJECT; obj <= LAST_MOBILE_OBJECT; ++obj)
        walks_[WalkIndex(obj)].walkState = obj == except ? 0 : 2;
}

// A collected object has position -1 and stays held, so it does not start walking after it has
// left the board.
void GAMEMAP::FreeAllWalks() {
    for (int obj = FIRST_MOBILE_OBJECT; obj <= LAST_MOBILE_OBJECT; ++obj)
        if (goalObjects[obj].position >= 0) walks_[WalkIndex(obj)].walkState = 0;
}

// Books the old path in moved_path, then takes the new one, or none when ids is null. The whole
// old path is booked, so a caller who breaks off a walk must first cut pathCount to step.
// Otherwise steps that were not walked would count for points.
void GAMEMAP::SetPlayerPath(int player, const int32_t* ids, int count) {
    if (!ValidPlayer(player)) return;
    PLAYER_MOVING_DATA& m = movingData[player];
    if (m.pathCount > 1) {
        if (m.movedCount + m.pathCount > MAX_POSSIBLE_MOVED_PATH_LEN)
            LogError("PLAYER_MOVING_DATA -> size of moved_path - array insufficient! please adjust #define "
                     "MAX_POSSIBLE_MOVED_PATH_LEN");
        const int n = m.pathCount > MAX_PATH_LEN ? MAX_PATH_LEN : m.pathCount;
        // A following walk starts on the tile where the last one ended, so its first id is already
        // booked and is skipped. Ids 3, 7, 9 followed by 9, 4 give 3, 7, 9, 4 and not a doubled 9.
        for (int k = m.movedCount > 0 ? 1 : 0; k < n && m.movedCount < MAX_POSSIBLE_MOVED_PATH_LEN; ++k)
            m.moved_path[m.movedCount++] = m.path[k];
    }
    m.pathCount = 0;
    if (ids && count > 0) {
        // Set when there is a new path. A caller that clears the path has to reset movingState
        // itself.
        m.movingState = 1;
        const int n = count > MAX_PATH_LEN ? MAX_PATH_LEN : count;
        for (int k = 0; k < n; ++k)
            m.path[k] = ids[k];
        m.pathCount = n;
        // path[0] is the tile the figure stands on, so the first step leads to index 1.
        m.step = 1;
    }
}

// The points for one step. A fixed factor from the seat goes first. Otherwise 40 is paid when the
// view is the close-up and the toggle count is exactly 1, which means that the player went there
// before choosing a path and stayed.
int GAMEMAP::StepFactor(const GAME_DATA& gd) {
    const int fixed = ActivePlayer(currentPlayer) ? Seat(currentPlayer).FixedStepFactor() : 0;
    if (fixed > 0) return fixed;
    if (iso_->GetZoom() == 1 && gd.zoom_toggles == 1) return 40;
    return 20;
}

// Going to the close-up before the first path costs 1, which keeps the higher step factor within
// reach. After a path was chosen it costs 2, and going out and in again brings the count to 3, so
// both end at the factor 20.
int corv::ZoomToggleCost(bool zoomedNow, bool noPathYet) {
    if (zoomedNow) return 1;
    return noPathYet ? 1 : 2;
}

// ---- seats and intents -------------------------------------------------------------------------

corv::SeatController& GAMEMAP::Seat(int player) {
    // An invalid number falls back to seat 0, so that there is a controller to refer to in every
    // case.
    const int p = ValidPlayer(player) ? player : 0;
    // A controller made here is replaced when the kind that fits the player has changed. One given
    // through SetSeat is kept whatever its kind.
    if (!seatSet_[p] && (!seats_[p] || seats_[p]->Kind() != corv::SeatKindFor(*this, p)))
        seats_[p] = corv::MakeSeatFor(*this, p);
    return *seats_[p];
}

// Takes over the controller. Passing null gives the player back to the automatic choice, and Seat
// makes a new controller at its next call.
void GAMEMAP::SetSeat(int player, std::unique_ptr<corv::SeatController> seat) {
    if (!ValidPlayer(player)) return;
    seatSet_[player] = seat != nullptr;
    seats_[player] = std::move(seat);
}

// Asks the seat on turn for intents until it has none left or the bound is reached. The result is
// true when at least one was carried out; Walk and StateMove depend on that.
bool GAMEMAP::TakeIntents(corv::SeatPoint point, GAME_DATA& gd) {
    bool took = false;
    // On the way and while the figure stands, one intent changes what the point means.
    const int most =
        point == corv::SeatPoint::Step || point == corv::SeatPoint::Idle ? 1 : kMaxIntentsAtPoint;
    // The player is looked up anew in each round, because an intent just carried out may have
    // changed who can act.
    for (int n = 0; n < most && ActivePlayer(currentPlayer); ++n) {
        const int cp = currentPlayer;
        corv::SeatController& seat = Seat(cp);
        corv::Intent in;
        if (!seat.Next(*this, gd, point, in)) break;
        // The driver fills in the seat itself, so an intent counts for the seat that was asked,
        // whatever the controller wrote there.
        in.seat = static_cast<int8_t>(cp);
        // Read before the intent is applied, so that the record holds the count from before any
        // draws made while carrying it out.
        const uint64_t draws = GameClock().Draws();
        std::string why;
        const bool ok = ApplyIntent(in, point, gd, &why);
        if (ok) {
            RecordIntent(in, point, draws);
            took = true;
        }
        // The seat hears of refusals too, with the reason. A refused intent is not recorded.
        seat.Result(*this, in, ok, why);
    }
    return took;
}

// Checks an intent against the phase and the board and then carries it out. A refusal normally
// gives its reason and comes before the driver changes the turn. BeginMove differs: it can return
// false without a reason after the move phase has begun.
bool GAMEMAP::ApplyIntent(const corv::Intent& in, corv::SeatPoint point, GAME_DATA& gd, std::string* why) {
    using corv::IntentKind;
    if (in.seat != currentPlayer) return Refuse(why, "the seat is not on turn");
    if (in.kind != IntentKind::Wand || point != corv::SeatPoint::Step) {
        // (a wand on the way is the walk's own: a bad one ends the walk below)
        if (!corv::IntentWellFormed(in, why)) return false;
    }
    const int cp = currentPlayer;
    switch (in.kind) {
    case IntentKind::ShowGoal:
        gd.goal_box_open = 1;
        return true;
    case IntentKind::HideGoal:
        gd.goal_box_open = 0;
        return true;
    case IntentKind::BeginTurn:
        if (turn.state != TURN_START) return Refuse(why, "the turn has not begun");
        gd.goal_box_open = 1;
        // The turn clock starts here, since AccountTurnTime counts nothing while the stamp is 0.
        gd.time_stamp = After(0);
        turn.state = TURN_SHIFT;
        turn.timer = 0;
        turn.betweenTurns = 0;
        pushedThisTurn_ = false;
        return true;
    case IntentKind::MoveSpare:
    case IntentKind::NextPlace:
    case IntentKind::PrevPlace:
    case IntentKind::Rotate:
    case IntentKind::Push: {
        // These three checks hold for all five intents on the spare tile. After the push the tile
        // is fixed for this turn, even while a held push keeps the state in the shift phase.
        if (turn.state != TURN_SHIFT) return Refuse(why, "not in the shift phase");
        if (pushedThisTurn_) return Refuse(why, "the spare tile is already in");
        if (IsAnimationRunning()) return Refuse(why, "the board still moves");
        bool ok = false;
        if (in.kind == IntentKind::MoveSpare) {
            if (in.field == GetStackField()) return Refuse(why, "the spare tile is already there");
            ok = MoveStackTileTo(in.field);
            if (!ok) return Refuse(why, "no insert place the spare tile may go to");
        } else if (in.kind == IntentKind::NextPlace) {
            ok = NextStackSlot();
        } else if (in.kind == IntentKind::PrevPlace) {
            ok = PrevStackSlot();
        } else if (in.kind == IntentKind::Rotate) {
            ok = RotateStackTile();
        } else {
            ok = PushStackTile();
            if (!ok) return Refuse(why, "the spare tile may not be pushed in here (it came out here)");
            pushedThisTurn_ = true;
            // After a held push the seat may still hand in a walk with WalkPath, and it must send
            // BeginMove to go on. Any other mode enters the move phase at once.
            if (in.mode == corv::kPushHold) {
                turn.state = TURN_SHIFT; // stays in the shift phase while the line moves
            } else {
                turn.state = TURN_MOVE;
                EnterMovePhase();
            }
        }
        if (!ok) return Refuse(why, "the spare tile cannot move");
        return true;
    }
    case IntentKind::BeginMove:
        if (turn.state != TURN_SHIFT || !pushedThisTurn_) return Refuse(why, "the spare tile is not in yet");
        // BeginMovePhase tests the planned walk against the board, so the pushed line must have
        // come to rest first.
        if (IsAnimationRunning()) return Refuse(why, "the board still moves");
        return BeginMovePhase(in, gd);
    case IntentKind::Zoom: {
        if (turn.state != TURN_MOVE) return Refuse(why, "the view changes in the move phase only");
        const bool zoomed = iso_->GetZoom() != 0;
        if (zoomed == (in.mode != 0)) return Refuse(why, "the view is already so");
        // The cost depends on the view before the change, so it is added before SetZoom.
        gd.zoom_toggles =
            static_cast<int16_t>(gd.zoom_toggles + corv::ZoomToggleCost(zoomed, gd.no_path_yet != 0));
        iso_->SetZoom(zoomed ? 0 : 1);
        return true;
    }
    case IntentKind::Walk:
        return ChooseWalk(in, gd, why);
    case IntentKind::WalkPath:
        return TakeWalkPath(in, why);
    case IntentKind::Wand:
        if (point == corv::SeatPoint::Step) {
            PLAYER_MOVING_DATA& m = movingData[cp];
            // On the way, true is returned for a failed wand as well, because the intent has had
            // its effect on the walk. Success holds the next step back for 2.5 seconds; failure
            // cuts the path to the steps already taken.
            if (PlayerGFXByIDUseMagicWand(cp, in.field, in.side, in.shown)) {
                turn.timer = After(2500);
                ++stats_.wandUses;
            } else {
                // without the wall removed the rest of the walk is not possible
                m.pathCount = m.step;
                ++stats_.cutPaths;
            }
            return true;
        }
        return UseWandOnTurn(in, why);
    case IntentKind::Hint:
        // the seat pays; what the hint says is the screen's to show
        if (turn.state != TURN_SHIFT || pushedThisTurn_)
            return Refuse(why, "a hint is given before the push");
        if (Seat(cp).Kind() == corv::SeatKind::Computer)
            return Refuse(why, "a computer player takes no hint");
        corv::ChargeHint(*this, cp);
        ++stats_.hints;
        return true;
    case IntentKind::EndMove:
        if (turn.state != TURN_MOVE) return Refuse(why, "not in the move phase");
        turn.turnOver = 1;
        // A figure that stands needs a timer of 0, so that EndOfTurn starts with its first stage.
        // For a walking figure the timer belongs to the walk, and EndOfWalk clears it.
        if (movingData[cp].movingState != 1) turn.timer = 0;
        return true;
    default:
        return Refuse(why, "no intent");
    }
}

// The move phase after a held push: the walk chosen before the push must fit the board as it is
// now; then the view goes to the close-up when asked.
bool GAMEMAP::BeginMovePhase(const corv::Intent& in, GAME_DATA& gd) {
    // The toggle count starts at 0 before the close-up below adds 1. A seat that asks for the
    // close-up here thus has the count that StepFactor wants for 40 points a step.
    turn.turnOver = 0;
    gd.zoom_toggles = 0;
    turn.state = TURN_MOVE;
    EnterMovePhase();
    PLAYER_MOVING_DATA& m = movingData[currentPlayer];
    if (m.pathCount > 1) {
        // The walk must start on the figure's tile after the shift and take only open steps. A
        // detour may step back onto a field walked before, so the graph's list of simple paths
        // would refuse walks the figure can take.
        const int count = (in.mode & corv::kBeginThroughWand) ? m.pathCount - 1 : m.pathCount;
        // With kBeginThroughWand the last step leads through a wall that is still closed, so count
        // leaves it out: of 5 ids the first 4 are checked. The wand opens the way later, at the
        // Step point.
        const bool walkable = m.path[0] == GetUniqueId(players[currentPlayer].position) &&
                              (count <= 1 || IsWalkOnBoard(m.path, count));
        if (!walkable) {
            LogError("TEST FOR VALID AI PATH -> GOAL POS NOT REACHABLE! -> CUT PATH");
            ++stats_.cutPaths;
            // Drops the planned steps and marks the turn as over with the figure standing, so that
            // StateMove goes straight on to EndOfTurn.
            m.pathCount = m.step;
            m.movingState = 0;
            turn.turnOver = 1;
            return false;
        }
    }
    if (in.mode & corv::kBeginCloseUp) {
        iso_->SetZoom(1);
        ++gd.zoom_toggles;
        turn.closeUp = 1;
    }
    return true;
}

// A walk to a field: the shortest path, the longest when the field holds the seat's current goal;
// only a neighbour when asked for one step.
bool GAMEMAP::ChooseWalk(const corv::Intent& in, GAME_DATA& gd, std::string* why) {
    const int cp = currentPlayer;
    PLAYER_MOVING_DATA& m = movingData[cp];
    if (turn.state != TURN_MOVE) return Refuse(why, "not in the move phase");
    if (turn.turnOver) return Refuse(why, "the move is over");
    if (IsAnimationRunning()) return Refuse(why, "the board still moves");
    const int targetId = GetUniqueId(in.field);
    const int ownId = GetUniqueId(players[cp].position);
    // A movingState of 2 means that EndOfTurn has already given the points, so a further walk
    // could no longer count.
    if (m.movingState > 1) return Refuse(why, "the turn is ending");
    if (targetId < 0) return Refuse(why, "no tile on that field");
    if (targetId == ownId) return Refuse(why, "the figure stands there");
    GRAPH g;
    int* path = nullptr;
    int count = 0;
    if (g.InitFromBoard(*this) && g.IsReachable(ownId, targetId) && g.FindPaths(ownId, targetId) > 0) {
        if (in.mode == corv::kWalkOneStep) {
            // The length counts the tiles at both ends, so a neighbour has length 2. Anything from
            // 3 up is more than one step.
            if (g.GetShortestPathLength() < 3) path = g.GetShortestPath(count);
        } else if (in.field == GetCurrentGoalField(cp)) {
            // EndOfTurn pays for each step when the goal is reached, so the longest way there
            // brings the most points.
            path = g.GetLongestPath(count);
        } else {
            path = g.GetShortestPath(count);
        }
    }
    if (!path)
        return Refuse(why, in.mode == corv::kWalkOneStep ? "the field is not one open step away"
                                                         : "no open way leads there");
    // Keeps just the steps already taken, since SetPlayerPath books the whole path. With 6 ids and
    // step 3, the first 3 are booked and the rest is dropped.
    if (m.movingState == 1 && m.step < m.pathCount) m.pathCount = m.step;
    // a walk in progress continues from where the figure stands
    SetPlayerPath(cp, path, count);
    // SetPlayerPath has copied the ids, so the list from the graph can be freed.
    GRAPH::FreeIds(path);
    // From here on a change to the close-up costs 2 toggles instead of 1.
    gd.no_path_yet = 0;
    return true;
}

// A walk along fields: chosen before a held push it is taken as it is (the begin of the move
// phase checks it); in the move phase it must start on the figure's field and take open steps.
bool GAMEMAP::TakeWalkPath(const corv::Intent& in, std::string* why) {
    const int cp = currentPlayer;
    PLAYER_MOVING_DATA& m = movingData[cp];
    int32_t ids[MAX_PATH_LEN];
    // A longer path is cut to what the arrays hold. Fields are turned into tile ids here, as the
    // walk is kept in ids.
    const int n = in.count > MAX_PATH_LEN ? MAX_PATH_LEN : in.count;
    for (int k = 0; k < n; ++k)
        ids[k] = GetUniqueId(in.path[static_cast<size_t>(k)]);
    if (turn.state == TURN_SHIFT) {
        if (!pushedThisTurn_) return Refuse(why, "the spare tile is not in yet");
        // With a count of 0, SetPlayerPath does not book the earlier plan as steps walked.
        m.pathCount = 0; // it takes the place of the walk planned before the push
    } else if (turn.state == TURN_MOVE) {
        if (turn.turnOver) return Refuse(why, "the move is over");
        if (IsAnimationRunning()) return Refuse(why, "the board still moves");
        if (m.movingState > 1) return Refuse(why, "the turn is ending");
        if (in.path[0] != players[cp].position)
            return Refuse(why, "the path does not start where the figure stands");
        // A single field holds no step, so there is nothing to test against the walls.
        if (n > 1 && !IsWalkOnBoard(ids, n)) return Refuse(why, "the path goes through a wall");
    } else {
        return Refuse(why, "not the time to walk");
    }
    if (m.movingState == 1 && m.step < m.pathCount) m.pathCount = m.step;
    SetPlayerPath(cp, ids, n);
    return true;
}

// A person's wand in the close-up view of the move phase: on the figure's own field, or on the
// neighbour it looks at through an open side.
bool GAMEMAP::UseWandOnTurn(const corv::Intent& in, std::string* why) {
    const int p = currentPlayer;
    if (turn.state != TURN_MOVE) return Refuse(why, "the wand is used in the move phase");
    if (iso_->GetZoom() == 0) return Refuse(why, "the wand is used in the close-up view");
    if (players[p].magicWandUsed) return Refuse(why, "the wand is used up");
    // The figure's own field needs no test of reach. For another field, CanPlayerUseMagicWand
    // decides.
    if (in.field != GetPlayerField(p) && !CanPlayerUseMagicWand(p, in.side, in.field))
        return Refuse(why, "the wand does not reach that wall");
    // When the intent names no side to show, the side that is opened is shown.
    if (!PlayerGFXByIDUseMagicWand(p, in.field, in.side, in.shown ? in.shown : in.side))
        return Refuse(why, "the wall cannot be opened");
    ++stats_.wandUses;
    return true;
}

// ---- the frame ---------------------------------------------------------------------------------

void GAMEMAP::Update(GAME_DATA& gd) {
    if (!ok_ || playerCount < 1) return;
    for (int i = 0; i < playerCount && i < MAX_PLAYERS; ++i)
        Seat(i).BeginFrame();
    TakeIntents(corv::SeatPoint::Input, gd);
    AccountTurnTime(gd);
    switch (turn.state) {
    case TURN_BETWEEN:
        StateBetween(gd);
        break;
    case TURN_START:
        StateStart(gd);
        break;
    case TURN_WAIT_AI:
        StateWaitSeat(gd);
        break;
    case TURN_SHIFT:
        StateShift(gd);
        break;
    case TURN_MOVE:
        StateMove(gd);
        break;
    default:
        break;
    }
    for (int i = 0; i < playerCount && i < MAX_PLAYERS; ++i)
        Seat(i).EndFrame();
}

// ---- state 5 -----------------------------------------------------------------------------------

void GAMEMAP::StateBetween(GAME_DATA& gd) {
    // Timer 0 marks the first frame of this state. The work done once happens there, and later
    // frames wait for the timer.
    if (turn.timer == 0) {
        if (!turn.riddle && autosave_ && !replaying_) {
            char name[sizeof gd.save_name];
            // SaveGame takes its file name from gd.save_name, so the player's own name is set
            // aside and put back after the autosave.
            std::memcpy(name, gd.save_name, sizeof name);
            std::snprintf(gd.save_name, sizeof gd.save_name, "%s", "autosave.sav");
            SaveGame(gd);
            std::memcpy(gd.save_name, name, sizeof name);
        }
        StartGoalBar(true, GOAL_BAR_DURATION);
        // Whole-number division: 2 players give 24 / 2 + 6 = 18, or 1800 ms, and 4 players give
        // 1200 ms.
        turn.timer = After(static_cast<uint32_t>(24 / (playerCount > 0 ? playerCount : 1) + 6) * 100u);
        turn.betweenTurns = 1;
    } else if (TimerPassed()) {
        // StateStart also takes a timer of 0 as its first frame, so it must be cleared here.
        turn.timer = 0;
        turn.state = TURN_START;
    }
}

// ---- state 0 -----------------------------------------------------------------------------------

void GAMEMAP::StateStart(GAME_DATA& gd) {
    const int figure = GetCurrentPlayerId();
    if (turn.timer == 0) {
        gd.zoom_toggles = 0;
        if (figure >= 0 && figure < 4) {
            PlayVoice(kGreeting[figure]);
            if (TimerRandomRange(0, 100) < 50) PlayVoice(kGreetingSecond[figure]);
        }
        sprites_->SetBlinkByDefID(SPRITE_FIGURE_BASE + figure, true, 3000, 500, 100);
        // This timer is left running when the seat goes off to think. On the way back from
        // StateWaitSeat it is not 0, so the greeting is not played again and BeginThinking is not
        // asked twice.
        turn.timer = After(3000);
        if (Seat(currentPlayer).BeginThinking(*this, gd)) {
            // the seat thinks while its goal box is shown; its time counts from now
            gd.goal_box_open = 1;
            gd.time_stamp = After(0);
            turn.betweenTurns = 0;
            searchRunning_ = true;
            turn.state = TURN_WAIT_AI;
            return;
        }
    } else if (TimerPassed()) {
        // The timer stays as it is after it has passed, since clearing it would start the greeting
        // anew. This line therefore runs each frame until the turn begins.
        sprites_->SetBlinkByDefID(SPRITE_FIGURE_BASE + figure, false, -1, 500, 100);
    }
    // Asked from the first frame on, so a seat can begin its turn before the greeting time is
    // over.
    TakeIntents(corv::SeatPoint::Start, gd);
    if (turn.state != TURN_WAIT_AI) CarryOutSaveRequest(gd);
}

// ---- state 4 -----------------------------------------------------------------------------------

void GAMEMAP::StateWaitSeat(GAME_DATA&) {
    const int cp = currentPlayer;
    if (ValidPlayer(cp)) {
        // no walk before the seat has decided on one
        SetPlayerPath(cp, nullptr, 0);
        // Clearing the path leaves movingState alone, so it is reset separately.
        movingData[cp].movingState = 0;
    }
    if (!Seat(cp).Ready(*this)) return;
    searchRunning_ = false;
    turn.state = TURN_START;
}

// ---- state 1 -----------------------------------------------------------------------------------

void GAMEMAP::StateShift(GAME_DATA& gd) {
    turn.turnOver = 0;
    // When the time is up before the push, the forced push takes the place of the seat's intents.
    // After a held push the seat is still asked, as it has yet to send BeginMove.
    if (!pushedThisTurn_ && movingData[currentPlayer].turnTime >= TURN_TIME_LIMIT)
        PushForTimedOutPlayer();
    else
        TakeIntents(corv::SeatPoint::Shift, gd);
    // If the turn has just gone over to the move phase, the request stays set and StateMove
    // carries it out.
    if (turn.state == TURN_SHIFT) CarryOutSaveRequest(gd);
}

// Called on every way into the move phase. The object that is the current goal stays free, as it
// may run from the player; the others are held.
void GAMEMAP::EnterMovePhase() {
    HoldAllWalks(GetCurrentGoal(currentPlayer));
}

// A person's time ran out before the tile went in. The turn must still end, and a turn without a
// push is no turn of this game, so the tile goes in where it waits, turned as the player left it;
// while it waits at the place it may not be pushed back from, it moves on to the next place first.
// The move phase then ends the turn at once (its time is over). The player's input is not taken
// meanwhile.
void GAMEMAP::PushForTimedOutPlayer() {
    // StateShift calls this every frame, and one call does one thing: wait, move the tile on, or
    // push.
    if (IsAnimationRunning()) return;
    if (GetStackSlot() == blockedSlot) {
        NextStackSlot();
        // The push is left to a later frame, when the tile has arrived at its new place.
        return;
    }
    if (PushStackTile()) {
        pushedThisTurn_ = true;
        turn.state = TURN_MOVE;
        EnterMovePhase();
    }
}

// Follows the ids from node to node through open sides. The first id without an open connection
// from the tile before it makes at null and ends the test. Tiles may come up more than once, and a
// single id passes if the graph has it.
bool GAMEMAP::IsWalkOnBoard(const int32_t* ids, int count) const {
    if (!ids || count < 1) return false;
    GRAPH g;
    if (!g.InitFromBoard(*this)) return false;
    const GRAPHNODE* at = g.FindNode(ids[0]);
    for (int k = 1; at && k < count; ++k) {
        const GRAPHNODE* next = nullptr;
        for (int s = 0; s < at->possible && !next; ++s)
            if (at->connections[s] && !at->closed[s] && at->connections[s]->id == ids[k])
                next = at->connections[s];
        at = next;
    }
    return at != nullptr;
}

// ---- state 2 -----------------------------------------------------------------------------------

void GAMEMAP::StateMove(GAME_DATA& gd) {
    const int cp = currentPlayer;
    PLAYER_MOVING_DATA& m = movingData[cp];
    TakeIntents(corv::SeatPoint::MoveBegin, gd);
    if (m.turnTime >= TURN_TIME_LIMIT && !turn.turnOver) {
        // The step under way is still finished, and the rest of the walk is dropped. turnOver then
        // keeps new walks from being chosen.
        if (m.movingState == 1 && m.step < m.pathCount) m.pathCount = m.step;
        turn.turnOver = 1;
        if (m.movingState != 1) turn.timer = 0;
    }
    TakeIntents(corv::SeatPoint::MoveChoose, gd);
    if (m.movingState == 1) Walk(gd);
    // A walk is over when its steps are used up, the pause after the last one has passed and the
    // figure has come to rest.
    if (m.movingState == 1 && m.step >= m.pathCount && TimerPassed() && !FigureWalking(players[cp].id))
        EndOfWalk();
    if (!turn.turnOver && m.movingState == 0) {
        // the figure stands and the move goes on: the seat walks on or ends its move
        const uint32_t timer = turn.timer;
        // Walk waits for the timer, so it is cleared to let a newly chosen walk start at once. If
        // the seat gives nothing, the old value comes back.
        turn.timer = 0;
        if (!TakeIntents(corv::SeatPoint::Idle, gd)) turn.timer = timer;
    }
    if (!IsAnimationRunning()) MoveObjects(gd);
    const bool idle = m.movingState != 1 && !FigureWalking(players[cp].id);
    // EndOfTurn is called each frame until it sets movingState to 2. FinishTurn follows when the
    // timer set there has passed.
    if (turn.turnOver && idle && m.movingState != 2) {
        EndOfTurn(gd);
    } else if (m.movingState == 2 && TimerPassed()) {
        FinishTurn(gd);
        // FinishTurn has moved on to another player, so the code below must not run with the
        // values of this one.
        return;
    }
    // Clears what a past turn of another player left behind. Players who have finished keep
    // theirs.
    for (int i = 0; i < playerCount; ++i)
        if (i != currentPlayer && movingData[i].movingState == 2 && !HasFinished(i))
            std::memset(&movingData[i], 0, sizeof movingData[i]);
    AccountTurnTime(gd);
    CarryOutSaveRequest(gd);
}

// Takes at most one step in a call, as every way through the loop body returns. The next step
// comes in a later frame, once the figure has arrived.
void GAMEMAP::Walk(GAME_DATA& gd) {
    const int cp = currentPlayer;
    PLAYER_MOVING_DATA& m = movingData[cp];
    if (!TimerPassed()) return;
    while (m.step < m.pathCount) {
        const int figure = players[cp].id;
        if (FigureWalking(figure)) return;
        const int goal = GetCurrentGoal(cp);
        const int goalField = GetCurrentGoalField(cp);
        // A mobile goal can already be on the figure's field. The walk then ends here, and the
        // object is held so that it does not run off before EndOfWalk collects it.
        if (goal >= FIRST_MOBILE_OBJECT && goal <= LAST_MOBILE_OBJECT && goalField == players[cp].position) {
            m.pathCount = m.step;
            turn.timer = After(StepDuration());
            HoldWalk(goal);
            return;
        }
        if (TakeIntents(corv::SeatPoint::Step, gd)) return; // the seat used the wand here
        const int id = m.path[m.step];
        if (!StepPlayer(cp, id)) {
            m.pathCount = m.step; // a step that cannot be taken ends the walk
            return;
        }
        // The goal ends the walk even when the path leads on. At step 3 of 8 the count becomes 4,
        // and after the increment below no step is left.
        if (players[cp].position == goalField) {
            m.pathCount = m.step + 1;
            HoldWalk(goal);
        }
        ++m.step;
        if (m.step >= m.pathCount) turn.timer = After(StepDuration());
        return; // the figure walks this step; the next one follows when it arrives
    }
}

void GAMEMAP::EndOfWalk() {
    const int cp = currentPlayer;
    PLAYER_MOVING_DATA& m = movingData[cp];
    m.reachedGoal = 0;
    m.reserved = 0;
    turn.timer = 0;
    // The goal is read before CollectGoal, and the lines below keep working with this value.
    const int goal = GetCurrentGoal(cp);
    if (goal >= 0 && players[cp].position == GetCurrentGoalField(cp)) {
        CollectGoal(cp);
        MAP_FIELD* t = GetMapField(players[cp].position);
        // Cleared only if the field still names this goal, so that another object there is left
        // alone.
        if (t && t->objectId == goal) t->objectId = -1;
        const int figure = players[cp].id & 3;
        if (HasFinished(cp)) {
            PlayVoice(kFanfare[figure]);
        } else {
            sound_->PlayFX(30);
            if (TimerRandomRange(0, 100) < 50) {
                static const int voice[4] = {42, 44, 43, 45};
                int v = voice[figure];
                // Figure 3 has a second voice line, chosen by a random draw.
                if (figure == 3 && TimerRandomRange(0, 1) == 1) v = 46;
                PlayVoice(v);
            }
        }
        EffectAtField("data/gfx/spfx03.bcf", players[cp].position, 0, 0);
        RemoveObjectSprite(goal);
        iso_->ClearMarkers();
        if (goal >= FIRST_MOBILE_OBJECT && goal <= LAST_MOBILE_OBJECT) {
            HoldWalk(goal);
            // Position -1 takes the object out of MoveObjects and FreeAllWalks.
            goalObjects[goal].position = -1;
        }
        m.reachedGoal = 1;
        turn.turnOver = 1;
    }
    // Books the walked tiles in moved_path, from which EndOfTurn works out the points. If the goal
    // was not reached the turn goes on, and StateMove asks the seat at the Idle point.
    SetPlayerPath(cp, nullptr, 0);
    m.movingState = 0;
}

// Moves the objects on their way by one step each and lets the current goal run from the player.
// The graph is built when first needed and then shared for the rest of the call.
void GAMEMAP::MoveObjects(GAME_DATA&) {
    const int cp = currentPlayer;
    const int goal = GetCurrentGoal(cp);
    GRAPH g;
    bool graphReady = false;
    for (int obj = FIRST_MOBILE_OBJECT; obj <= LAST_MOBILE_OBJECT; ++obj) {
        MOBILE_OBJECT_WALK& w = walks_[WalkIndex(obj)];
        if (goalObjects[obj].position < 0) continue;
        corv::SPRITEBASE* sprite = sprites_->GetInstance(objectSprite_[obj]);
        if (w.walkState == 1) {
            if (sprite && sprite->IsWalking()) continue;
            if (w.step >= w.pathCount) {
                w.walkState = 0;
                continue;
            }
            const int from = goalObjects[obj].position;
            const int to = FindFieldOfId(w.path[w.step]);
            const MAP_FIELD* target = GetMapField(to);
            // The path was made earlier, so each step is tested again. If the next tile is gone,
            // is no neighbour or cannot be entered, the walk ends and the object is free again.
            if (!target || !IsNeighbourField(from, to) || !MoveObject(obj, to)) {
                w.walkState = 0;
                continue;
            }
            // The field number is split into column and row: with a width of 7, field 16 is column
            // 2, row 2.
            if (sprite) sprite->StartWalk(to % width, to / width, iso_->GetZoom() == 1 ? 4000 : 2000);
            ++w.step;
            continue;
        }
        // Only the current goal sets out, and only if it is free and the view is the close-up in
        // the move phase.
        if (obj != goal || w.walkState != 0 || iso_->GetZoom() != 1 || turn.state != TURN_MOVE) continue;
        if (!graphReady && !g.InitFromBoard(*this)) return;
        graphReady = true;
        const int objId = GetUniqueId(goalObjects[obj].position);
        const int ownId = GetUniqueId(players[cp].position);
        const bool reachable = g.IsReachable(ownId, objId);
        int shortest = -1;
        if (reachable && g.FindPaths(ownId, objId) > 0) shortest = g.GetShortestPathLength();
        bool taken = false;
        for (int attempt = 0; attempt < 4 && !taken; ++attempt) {
            int count = 0;
            int* walk = g.RandomWalk(objId, 5, count);
            if (!walk) continue;
            bool passesPlayer = false;
            for (int k = 0; k < count; ++k)
                passesPlayer = passesPlayer || walk[k] == ownId;
            // A walk is taken when the player cannot reach the object at all. It is also taken
            // when the player stands one step away, at length 2, and the walk does not lead over
            // the player's tile. At length 3 or more the object stays.
            if (!reachable || (shortest == 2 && !passesPlayer)) {
                const int n = count > MAX_PATH_LEN ? MAX_PATH_LEN : count;
                for (int k = 0; k < n; ++k)
                    w.path[k] = walk[k];
                w.pathCount = n;
                w.step = 1;
                w.walkState = 1;
                taken = true;
                ++stats_.fleeWalks;
            }
            GRAPH::FreeIds(walk);
        }
        // Held after four tries without a fitting walk, so that the search is not run again each
        // frame.
        if (!taken) w.walkState = 2;
    }
}

// Works in stages over several frames: first it closes the goal box and waits 3 seconds, then it
// gives the points once and sets movingState to 2, which leads to FinishTurn after 3 more seconds.
void GAMEMAP::EndOfTurn(GAME_DATA& gd) {
    const int cp = currentPlayer;
    PLAYER_MOVING_DATA& m = movingData[cp];
    if (turn.timer == 0) {
        gd.goal_box_open = 0;
        turn.timer = After(3000);
        return;
    }
    if (!TimerPassed()) return;
    turn.betweenTurns = 1;
    StartGoalBar(false, GOAL_BAR_DURATION);
    m.movingState = 2;
    AccountTurnTime(gd);
    // Time beyond the limit, such as that of a last step, costs no further points.
    if (m.turnTime > TURN_TIME_LIMIT) m.turnTime = TURN_TIME_LIMIT;
    // Stops the turn clock while the result is shown.
    gd.time_stamp = 0;
    turn.timer = After(3000);
    if (m.reachedGoal && m.movedCount > 0) {
        GRAPH g;
        if (g.InitFromBoard(*this)) m.movedCount = g.ValidPathLength(m.moved_path, m.movedCount);
    }
    const int factor = StepFactor(gd);
    const int seconds = static_cast<int>(m.turnTime / 1000);
    // The start tile earns nothing, hence the minus 1. With the goal reached, 8 tiles booked,
    // factor 20 and 12400 ms the result is 7 * 20 - 12 = 128. Without the goal it is -12.
    const int points = m.reachedGoal ? (m.movedCount - 1) * factor - seconds : -seconds;
    AddPoints(cp, points);
    lastTurnPoints_ = points;
    m.turnTime = 0;
}

void GAMEMAP::FinishTurn(GAME_DATA& gd) {
    const int cp = currentPlayer;
    if (HasFinished(cp)) {
        // Enters the player in the first free place, marked by a negative value. One already
        // listed is not entered again.
        for (int32_t& f : turn.finishOrder) {
            if (f == cp) break;
            if (f < 0) {
                f = cp;
                break;
            }
        }
    }
    PLAYER_MOVING_DATA& m = movingData[cp];
    m.pathCount = 0;
    m.movingState = 0;
    m.movedCount = 0;
    m.reachedGoal = 0;
    m.turnTime = 0;
    const int figure = players[cp].id;
    // The wand comes back only in games without computer players, and where the option for this
    // figure is on.
    if (movedSinceWand_ && CountAIPlayers() == 0 && figure >= 0 && figure < 4 && options.itsMagic[figure])
        players[cp].magicWandUsed = 0;
    ++stats_.turns;
    // Changes currentPlayer, so everything that concerns the finished turn has to be done before,
    // through cp.
    AdvanceTurn();
    turn.timer = 0;
    pushedThisTurn_ = false;
    if (CountActivePlayers(false, AI_LEVEL_NONE) < 2) {
        turn.state = TURN_GAME_OVER;
        // With fewer than two active players left, the one now on turn takes the next free place
        // in the order.
        for (int32_t& f : turn.finishOrder) {
            if (f == currentPlayer) break;
            if (f < 0) {
                f = currentPlayer;
                break;
            }
        }
        EndRecord();
        if (recording_ && autosave_ && !replaying_ && !turn.riddle) {
            // the record of the finished game: beside the autosave, and beside the game's own save
            WriteRecord(gd.save_dir, "autosave.rec");
            if (!savedAs_.empty()) WriteRecord(gd.save_dir, savedAs_.c_str());
        }
        return;
    }
    gd.time_stamp = 0;
    // The next player's first change to the close-up costs 1 toggle again.
    gd.no_path_yet = 1;
    // Goes back to the wide view directly, without counting a toggle.
    iso_->SetZoom(0);
    turn.closeUp = 0;
    turn.state = TURN_BETWEEN;
    turn.turnOver = 0;
    FreeAllWalks();
    gd.goal_box_open = 0;
}
