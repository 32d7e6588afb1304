// The turn driver: one frame of the game with the shared record. States: 0 turn start, 1 shift
// phase, 2 move phase, 3 game over, 4 waiting for the computer, 5 between turns.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "Ai/Graph.h"
#include "Base/LogSys.h"
#include "Base/Timer.h"
#include "Game/GameMap.h"

namespace {

uint32_t Now() {
    return static_cast<uint32_t>(GameClock().Now());
}

// A stamp that is never 0 (0 means "no timer").
uint32_t After(uint32_t ms) {
    const uint32_t t = Now() + ms;
    return t == 0 ? 1 : t;
}

constexpr int kGreeting[4] = {8, 10, 9, 11};
constexpr int kGreetingSecond[4] = {0, 4, 2, 6};
constexpr int kFanfare[4] = {1, 5, 3, 7};
constexpr int kMaxChases = 8; // a computer player chases a fleeing goal at most this often per turn

uint64_t WallMicros() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

} // namespace

bool GAMEMAP::TimerPassed() const {
    return turn.timer == 0 || static_cast<int32_t>(Now() - turn.timer) >= 0;
}

uint32_t GAMEMAP::StepDuration() const {
    return iso_->GetZoom() == 1 ? 2000 : 1000;
}

int GAMEMAP::FieldUnderPointer(const GAME_DATA& gd) const {
    return iso_->PickFieldIndex(gd.mouse_x, gd.mouse_y);
}

void GAMEMAP::AccountTurnTime(GAME_DATA& gd) {
    if (gd.time_stamp == 0 || !ActivePlayer(currentPlayer)) return;
    const uint32_t now = Now();
    if (!timePaused_ && !gd.paused) movingData[currentPlayer].turnTime += now - gd.time_stamp;
    gd.time_stamp = now == 0 ? 1 : now;
    if (turn.riddle) movingData[currentPlayer].turnTime = 0;
}

void GAMEMAP::CarryOutSaveRequest(GAME_DATA& gd) {
    if (!gd.save_requested || IsAnimationRunning()) return;
    AccountTurnTime(gd);
    SaveGame(gd);
    gd.save_requested = 0;
    gd.time_stamp = After(0);
}

void GAMEMAP::HoldWalk(int objectId) {
    if (objectId >= FIRST_MOBILE_OBJECT && objectId <= LAST_MOBILE_OBJECT)
        walks_[WalkIndex(objectId)].walkState = 2;
}

void GAMEMAP::HoldAllWalks(int except) {
    for (int obj = FIRST_MOBILE_OBJECT; obj <= LAST_MOBILE_OBJECT; ++obj)
        walks_[WalkIndex(obj)].walkState = obj == except ? 0 : 2;
}

void GAMEMAP::FreeAllWalks() {
    for (int obj = FIRST_MOBILE_OBJECT; obj <= LAST_MOBILE_OBJECT; ++obj)
        if (goalObjects[obj].position >= 0) walks_[WalkIndex(obj)].walkState = 0;
}

void GAMEMAP::SetPlayerPath(int player, const int32_t* ids, int count) {
    if (!ValidPlayer(player)) return;
    PLAYER_MOVING_DATA& m = movingData[player];
    if (m.pathCount > 1) {
        if (m.movedCount + m.pathCount > MAX_POSSIBLE_MOVED_PATH_LEN)
            LogError("PLAYER_MOVING_DATA -> size of moved_path - array insufficient! please adjust #define "
                     "MAX_POSSIBLE_MOVED_PATH_LEN");
        const int n = m.pathCount > MAX_PATH_LEN ? MAX_PATH_LEN : m.pathCount;
        for (int k = m.movedCount > 0 ? 1 : 0; k < n && m.movedCount < MAX_POSSIBLE_MOVED_PATH_LEN; ++k)
            m.moved_path[m.movedCount++] = m.path[k];
    }
    m.pathCount = 0;
    if (ids && count > 0) {
        m.movingState = 1;
        const int n = count > MAX_PATH_LEN ? MAX_PATH_LEN : count;
        for (int k = 0; k < n; ++k)
            m.path[k] = ids[k];
        m.pathCount = n;
        m.step = 1;
    }
}

int GAMEMAP::StepFactor(const GAME_DATA& gd) const {
    if (IsAIPlayer(currentPlayer)) return 40;
    if (iso_->GetZoom() == 1 && gd.zoom_toggles == 1) return 40;
    return 20;
}

// ---- the frame ---------------------------------------------------------------------------------

void GAMEMAP::Update(GAME_DATA& gd) {
    if (!ok_ || playerCount < 1) {
        gd.ClearInputFlags();
        return;
    }
    DriverInput(gd);
    AccountTurnTime(gd);
    switch (turn.state) {
    case TURN_BETWEEN:
        StateBetween(gd);
        break;
    case TURN_START:
        StateStart(gd);
        break;
    case TURN_WAIT_AI:
        StateWaitAI(gd);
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
    gd.return_pressed = gd.push_pressed = gd.rotate_pressed = gd.rotate_right = 0;
    gd.left_double = gd.right_click = 0;
    gd.wheel_up = gd.wheel_down = 0;
    gd.cursor_moved = gd.cursor_forced = gd.cursor_extra = 0;
    gd.continue_pressed = 0;
    gd.cursor_field = -1;
}

void GAMEMAP::DriverInput(GAME_DATA& gd) {
    const bool human = ActivePlayer(currentPlayer) && !IsAIPlayer(currentPlayer);
    const bool inBox = kGoalBoxArea.Contains(gd.mouse_x, gd.mouse_y);
    if (human && (turn.state == TURN_SHIFT || (turn.state == TURN_MOVE && !turn.turnOver))) {
        if (gd.goal_box_open && gd.left_down && !inBox) gd.goal_box_open = 0;
        if (!gd.goal_box_open && gd.left_down && inBox)
            gd.goal_box_open = 1;
        else if (gd.goal_box_open && !gd.left_down && inBox)
            gd.goal_box_open = 0;
    }
    if (gd.left_click && kScorePanelArea.Contains(gd.mouse_x, gd.mouse_y)) {
        gd.score_panel_open = gd.score_panel_open ? 0 : 1;
        sound_->PlayFXAtVolume(gd.score_panel_open ? 7 : 8, gd.score_panel_open ? -1000 : 0);
    }
    const int field = FieldUnderPointer(gd);
    if (field < 0) {
        iso_->ClearMarkers();
        hoverField_ = -1;
        hoverShown_ = false;
    } else if (field != hoverField_) {
        if (hoverShown_ && hoverField_ >= 0) {
            const MAP_FIELD* t = GetMapField(hoverField_);
            if (t && t->objectId >= 0 && t->objectId <= LAST_MOBILE_OBJECT)
                iso_->SetMarker(hoverField_, GoalObjectSprite(t->objectId), false);
        }
        hoverField_ = field;
        hoverStart_ = Now();
        hoverShown_ = false;
    } else if (!hoverShown_ && static_cast<int32_t>(Now() - hoverStart_) > 1000) {
        const MAP_FIELD* t = GetMapField(field);
        if (t && t->objectId >= 0 && t->objectId <= LAST_MOBILE_OBJECT)
            iso_->SetMarker(field, GoalObjectSprite(t->objectId), true);
        hoverShown_ = true;
    }
}

// ---- state 5 -----------------------------------------------------------------------------------

void GAMEMAP::StateBetween(GAME_DATA& gd) {
    if (turn.timer == 0) {
        if (!turn.riddle && autosave_) {
            char name[sizeof gd.save_name];
            std::memcpy(name, gd.save_name, sizeof name);
            std::snprintf(gd.save_name, sizeof gd.save_name, "%s", "autosave.sav");
            SaveGame(gd);
            std::memcpy(gd.save_name, name, sizeof name);
        }
        StartGoalBar(true, GOAL_BAR_DURATION);
        turn.timer = After(static_cast<uint32_t>(24 / (playerCount > 0 ? playerCount : 1) + 6) * 100u);
        turn.betweenTurns = 1;
    } else if (TimerPassed()) {
        turn.timer = 0;
        turn.state = TURN_START;
    }
}

// ---- state 0 -----------------------------------------------------------------------------------

void GAMEMAP::StartSearch(GAME_DATA& gd) {
    gd.goal_box_open = 1;
    gd.time_stamp = After(0);
    turn.betweenTurns = 0;
    ++stats_.searches;
    stats_.searchStartUs = WallMicros();
    LogInfo("GAMEMAP::StartSearch: %s searches at level %d.", players[currentPlayer].name,
            GetAILevel(currentPlayer));
    if (thinker_->Start(this)) {
        searchRunning_ = true;
        turn.state = TURN_WAIT_AI;
        return;
    }
    // The turn must not wait for a search that never started: search on this thread instead.
    LogInfo("FAILED TO CREATE AI THREAD");
    ++stats_.threadFailures;
    thinker_->Compute();
    searchRunning_ = true;
    turn.state = TURN_WAIT_AI;
}

void GAMEMAP::StateStart(GAME_DATA& gd) {
    const int figure = GetCurrentPlayerId();
    const bool ai = IsAIPlayer(currentPlayer);
    if (turn.timer == 0) {
        gd.zoom_toggles = 0;
        if (figure >= 0 && figure < 4) {
            PlayVoice(kGreeting[figure]);
            if (TimerRandomRange(0, 100) < 50) PlayVoice(kGreetingSecond[figure]);
        }
        sprites_->SetBlinkByDefID(SPRITE_FIGURE_BASE + figure, true, 3000, 500, 100);
        turn.timer = After(3000);
        if (ai) {
            StartSearch(gd);
            return;
        }
    } else if (TimerPassed()) {
        if (ai) {
            gd.goal_box_open = 0;
            turn.state = TURN_SHIFT;
            turn.timer = 0;
        }
        sprites_->SetBlinkByDefID(SPRITE_FIGURE_BASE + figure, false, -1, 500, 100);
    }
    if (!ai && turn.state == TURN_START && !gd.goal_box_open && gd.left_down &&
        kGoalBoxArea.Contains(gd.mouse_x, gd.mouse_y)) {
        gd.goal_box_open = 1;
        gd.time_stamp = After(0);
        turn.state = TURN_SHIFT;
        turn.timer = 0;
        turn.betweenTurns = 0;
    }
    if (turn.state != TURN_WAIT_AI) CarryOutSaveRequest(gd);
}

// ---- state 4 -----------------------------------------------------------------------------------

void GAMEMAP::StateWaitAI(GAME_DATA&) {
    if (!thinker_->IsFinished()) return;
    searchRunning_ = false;
    stats_.lastThinkUs = WallMicros() - stats_.searchStartUs;
    stats_.lastSearchUs = thinker_->SearchMicros();
    stats_.thinkDone = stats_.searches;
    turn.state = TURN_START;
    const int cp = currentPlayer;
    if (!ValidPlayer(cp)) return; // no player whose move could be carried out
    const THINX_MOVE* r = thinker_->Result();
    SetPlayerPath(cp, nullptr, 0);
    movingData[cp].movingState = 0;
    if (r) {
        aiMove.reachesGoal = r->reachesGoal;
        aiMove.usesWand = r->usesWand;
        aiMove.wandDirection = r->wandDirection;
        aiMove.wandField = r->wandField;
        aiMove.lostPath = r->lostPath;
        turn.aiStackField = static_cast<int16_t>(r->stackField);
        turn.aiRotations = static_cast<int16_t>(r->rotations);
        int32_t ids[MAX_PATH_LEN];
        int n = 0;
        ids[n++] = r->startId >= 0 ? r->startId : GetUniqueId(players[cp].position);
        const int32_t* p = thinker_->ResultPath();
        for (int k = 0; p && k < thinker_->ResultCount() && n < MAX_PATH_LEN; ++k)
            ids[n++] = p[k];
        SetPlayerPath(cp, ids, n);
    } else {
        aiMove = AI_MOVE{};
        aiMove.wandField = -1;
        int slot = NextInsertSlot(GetStackSlot());
        if (slot == blockedSlot) slot = NextInsertSlot(slot);
        turn.aiStackField = static_cast<int16_t>(InsertSlotField(slot));
        turn.aiRotations = static_cast<int16_t>(TimerRandomRange(0, 3));
        LogError("GAMEMAP::NULL MOVE CALCULATED BY AI!");
        ++stats_.nullMoves;
        const int level = GetAILevel(cp);
        if (level >= 0 && level < 5) ++stats_.nullMovesAtLevel[level];
    }
    // A stack field the tile cannot be pushed from would never be reached: take the next slot.
    const int target = turn.aiStackField;
    if (InsertSlotOfField(target) < 0 || target == GetBlockedField()) {
        int slot = NextInsertSlot(GetStackSlot());
        if (slot == blockedSlot) slot = NextInsertSlot(slot);
        turn.aiStackField = static_cast<int16_t>(InsertSlotField(slot));
        ++stats_.refusedShifts;
    }
    int steps = 0;
    for (int slot = NextInsertSlot(GetStackSlot()); steps < INSERT_SLOT_COUNT; slot = NextInsertSlot(slot)) {
        ++steps;
        if (InsertSlotField(slot) == turn.aiStackField) break;
    }
    turn.slotDirection = steps > 6 ? 0 : 1;
    turn.aiStep = 1;
}

// ---- state 1 -----------------------------------------------------------------------------------

void GAMEMAP::StateShift(GAME_DATA& gd) {
    turn.turnOver = 0;
    gd.continue_pressed = 0;
    if (IsAIPlayer(currentPlayer))
        ShiftComputer(gd);
    else
        ShiftHuman(gd);
    if (turn.state == TURN_SHIFT) CarryOutSaveRequest(gd);
}

void GAMEMAP::EnterMovePhase() {
    HoldAllWalks(GetCurrentGoal(currentPlayer));
}

void GAMEMAP::ShiftHuman(GAME_DATA& gd) {
    if (movingData[currentPlayer].turnTime >= TURN_TIME_LIMIT) {
        PushForTimedOutPlayer();
        return;
    }
    const int field = FieldUnderPointer(gd);
    const bool overStack = field >= 0 && field == GetStackField();
    if (gd.left_double) {
        if (overStack) gd.return_pressed = 1;
    } else if (gd.left_click) {
        if (field >= 0) MoveStackTileTo(field);
        gd.rotate_pressed = 0;
    } else if (gd.right_click) {
        if (overStack) gd.push_pressed = 1;
    } else if (gd.wheel_down) {
        gd.rotate_pressed = 1;
        gd.rotate_right = 1;
    } else if (gd.wheel_up) {
        gd.rotate_pressed = 1;
        gd.rotate_right = 0;
    }
    if (gd.return_pressed) {
        if (PushStackTile()) {
            turn.state = TURN_MOVE;
            EnterMovePhase();
        }
    } else if (gd.push_pressed) {
        RotateStackTile();
    } else if (gd.rotate_pressed) {
        if (gd.rotate_right)
            NextStackSlot();
        else
            PrevStackSlot();
    }
}

// A person's time ran out before the tile went in. The turn must still end, and a turn without a
// push is no turn of this game, so the tile goes in where it waits, turned as the player left it;
// while it waits at the place it may not be pushed back from, it moves on to the next place first.
// The move phase then ends the turn at once (its time is over). The player's input is not taken
// meanwhile.
void GAMEMAP::PushForTimedOutPlayer() {
    if (IsAnimationRunning()) return;
    if (GetStackSlot() == blockedSlot) {
        NextStackSlot();
        return;
    }
    if (PushStackTile()) {
        turn.state = TURN_MOVE;
        EnterMovePhase();
    }
}

void GAMEMAP::ShiftComputer(GAME_DATA& gd) {
    switch (turn.aiStep) {
    case 0:
        turn.aiStep = 1;
        break;
    case 1:
        if (!TimerPassed()) break;
        if (GetStackField() != turn.aiStackField) {
            if (turn.slotDirection)
                NextStackSlot();
            else
                PrevStackSlot();
        }
        if (GetStackField() == turn.aiStackField)
            turn.aiStep = 2;
        else
            turn.timer = After(gd.ai_step_delay);
        break;
    case 2:
        turn.timer = After(gd.ai_step_delay);
        turn.aiStep = 3;
        break;
    case 3:
        turn.rotationsDone = 0;
        turn.aiStep = 4;
        break;
    case 4:
        if (!TimerPassed()) break;
        if (turn.rotationsDone < turn.aiRotations) {
            if (RotateStackTile()) ++turn.rotationsDone;
            turn.timer = After(gd.ai_step_delay);
        } else {
            turn.aiStep = 5;
        }
        break;
    case 5:
        turn.timer = After(gd.ai_step_delay);
        turn.aiStep = 6;
        break;
    case 6:
        if (!TimerPassed() || IsAnimationRunning()) break;
        if (PushStackTile()) {
            turn.state = TURN_SHIFT; // stays in the shift phase while the line moves
            turn.aiStep = 7;
        } else {
            // The push was refused: carry on from the next slot that can be pushed.
            ++stats_.refusedShifts;
            int slot = NextInsertSlot(GetStackSlot());
            if (slot == blockedSlot) slot = NextInsertSlot(slot);
            turn.aiStackField = static_cast<int16_t>(InsertSlotField(slot));
            turn.slotDirection = 1;
            turn.aiStep = 1;
        }
        turn.timer = 0;
        break;
    case 7:
        if (!IsAnimationRunning()) {
            turn.aiStep = 8;
            turn.timer = After(2000);
        }
        break;
    case 8:
        if (!TimerPassed()) break;
        turn.turnOver = 0;
        gd.zoom_toggles = 0;
        turn.state = TURN_MOVE;
        EnterMovePhase();
        CheckComputerPath(gd);
        turn.aiStep = 0;
        turn.timer = 0;
        chases_ = 0;
        break;
    default:
        turn.aiStep = 0;
        break;
    }
}

void GAMEMAP::CheckComputerPath(GAME_DATA& gd) {
    PLAYER_MOVING_DATA& m = movingData[currentPlayer];
    if (m.pathCount > 1) {
        // The walk must start on the figure's tile after the shift and take only open steps. A
        // detour may step back onto a field walked before, so the graph's list of simple paths
        // would refuse walks the figure can take.
        const int count = aiMove.usesWand ? m.pathCount - 1 : m.pathCount;
        const bool walkable = m.path[0] == GetUniqueId(players[currentPlayer].position) &&
                              (count <= 1 || IsWalkOnBoard(m.path, count));
        if (!walkable) {
            LogError("TEST FOR VALID AI PATH -> GOAL POS NOT REACHABLE! -> CUT PATH");
            ++stats_.cutPaths;
            m.pathCount = m.step;
            m.movingState = 0;
            aiMove.reachesGoal = aiMove.usesWand = aiMove.lostPath = 0;
            turn.turnOver = 1;
            return;
        }
    }
    if (aiMove.reachesGoal || aiMove.usesWand || aiMove.lostPath) {
        iso_->SetZoom(1);
        ++gd.zoom_toggles;
        turn.closeUp = 1;
    }
}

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
    if (gd.continue_pressed) {
        turn.turnOver = 1;
        if (m.movingState != 1) turn.timer = 0;
    }
    if (m.turnTime >= TURN_TIME_LIMIT && !turn.turnOver) {
        if (m.movingState == 1 && m.step < m.pathCount) m.pathCount = m.step;
        turn.turnOver = 1;
        if (m.movingState != 1) turn.timer = 0;
    }
    if (!IsAIPlayer(cp) && !turn.turnOver && !IsAnimationRunning() && (gd.left_click || gd.cursor_moved))
        ChoosePath(gd);
    if (m.movingState == 1) Walk(gd);
    if (m.movingState == 1 && m.step >= m.pathCount && TimerPassed() && !FigureWalking(players[cp].id))
        EndOfWalk();
    if (IsAIPlayer(cp) && !turn.turnOver && m.movingState == 0) ComputerContinues(gd);
    if (!IsAnimationRunning()) MoveObjects(gd);
    const bool idle = m.movingState != 1 && !FigureWalking(players[cp].id);
    if (turn.turnOver && idle && m.movingState != 2) {
        EndOfTurn(gd);
    } else if (m.movingState == 2 && TimerPassed()) {
        FinishTurn(gd);
        return;
    }
    for (int i = 0; i < playerCount; ++i)
        if (i != currentPlayer && movingData[i].movingState == 2 && !HasFinished(i))
            std::memset(&movingData[i], 0, sizeof movingData[i]);
    AccountTurnTime(gd);
    CarryOutSaveRequest(gd);
}

void GAMEMAP::ChoosePath(GAME_DATA& gd) {
    const int cp = currentPlayer;
    PLAYER_MOVING_DATA& m = movingData[cp];
    int target = -1;
    if (gd.left_click) {
        target = FieldUnderPointer(gd);
        if (iso_->GetZoom() == 1) gd.cursor_moved = 1;
    } else {
        target = gd.cursor_field;
    }
    const int targetId = GetUniqueId(target);
    const int ownId = GetUniqueId(players[cp].position);
    if (m.movingState > 1 || targetId < 0 || targetId == ownId) {
        gd.cursor_forced = 0;
        return;
    }
    GRAPH g;
    int* path = nullptr;
    int count = 0;
    if (g.InitFromBoard(*this) && g.IsReachable(ownId, targetId) && g.FindPaths(ownId, targetId) > 0) {
        if (gd.cursor_moved && !gd.cursor_forced) {
            if (g.GetShortestPathLength() < 3) path = g.GetShortestPath(count);
        } else if (target == GetCurrentGoalField(cp)) {
            path = g.GetLongestPath(count);
        } else {
            path = g.GetShortestPath(count);
        }
    }
    gd.cursor_forced = 0;
    if (!path) return;
    if (m.movingState == 1 && m.step < m.pathCount) m.pathCount = m.step;
    // a walk in progress continues from where the figure stands
    SetPlayerPath(cp, path, count);
    GRAPH::FreeIds(path);
    gd.no_path_yet = 0;
}

void GAMEMAP::Walk(GAME_DATA&) {
    const int cp = currentPlayer;
    PLAYER_MOVING_DATA& m = movingData[cp];
    if (!TimerPassed()) return;
    while (m.step < m.pathCount) {
        const int figure = players[cp].id;
        if (FigureWalking(figure)) return;
        const int goal = GetCurrentGoal(cp);
        const int goalField = GetCurrentGoalField(cp);
        if (goal >= FIRST_MOBILE_OBJECT && goal <= LAST_MOBILE_OBJECT && goalField == players[cp].position) {
            m.pathCount = m.step;
            turn.timer = After(StepDuration());
            HoldWalk(goal);
            return;
        }
        if (IsAIPlayer(cp) && aiMove.usesWand && players[cp].position == aiMove.wandField) {
            if (PlayerGFXByIDUseMagicWand(cp, aiMove.wandField, aiMove.wandDirection, 0)) {
                aiMove.usesWand = 0;
                turn.timer = After(2500);
            } else {
                // without the wall removed the rest of the walk is not possible
                aiMove.usesWand = 0;
                m.pathCount = m.step;
                ++stats_.cutPaths;
            }
            return;
        }
        const int id = m.path[m.step];
        if (!StepPlayer(cp, id)) {
            m.pathCount = m.step; // a step that cannot be taken ends the walk
            return;
        }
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
    const int goal = GetCurrentGoal(cp);
    if (goal >= 0 && players[cp].position == GetCurrentGoalField(cp)) {
        CollectGoal(cp);
        MAP_FIELD* t = GetMapField(players[cp].position);
        if (t && t->objectId == goal) t->objectId = -1;
        const int figure = players[cp].id & 3;
        if (HasFinished(cp)) {
            PlayVoice(kFanfare[figure]);
        } else {
            sound_->PlayFX(30);
            if (TimerRandomRange(0, 100) < 50) {
                static const int voice[4] = {42, 44, 43, 45};
                int v = voice[figure];
                if (figure == 3 && TimerRandomRange(0, 1) == 1) v = 46;
                PlayVoice(v);
            }
        }
        EffectAtField("data/gfx/spfx03.bcf", players[cp].position, 0, 0);
        RemoveObjectSprite(goal);
        iso_->ClearMarkers();
        if (goal >= FIRST_MOBILE_OBJECT && goal <= LAST_MOBILE_OBJECT) {
            HoldWalk(goal);
            goalObjects[goal].position = -1;
        }
        m.reachedGoal = 1;
        turn.turnOver = 1;
    }
    SetPlayerPath(cp, nullptr, 0);
    m.movingState = 0;
}

void GAMEMAP::ComputerContinues(GAME_DATA&) {
    const int cp = currentPlayer;
    PLAYER_MOVING_DATA& m = movingData[cp];
    turn.turnOver = 1;
    turn.timer = 0;
    const int goal = GetCurrentGoal(cp);
    const int ownId = GetUniqueId(players[cp].position);
    GRAPH g;
    if (!m.reachedGoal && aiMove.reachesGoal && goal >= FIRST_MOBILE_OBJECT && goal <= LAST_MOBILE_OBJECT &&
        chases_ < kMaxChases) {
        const int goalId = GetUniqueId(GetCurrentGoalField(cp));
        if (goalId >= 0 && g.InitFromBoard(*this) && g.IsReachable(ownId, goalId) &&
            g.FindPaths(ownId, goalId) > 0) {
            int count = 0;
            int* path = g.GetShortestPath(count);
            if (path) {
                SetPlayerPath(cp, path, count);
                GRAPH::FreeIds(path);
                turn.turnOver = 0;
                ++chases_;
                return;
            }
        }
    } else if (aiMove.lostPath && m.turnTime > 0 &&
               m.turnTime / 1000 < static_cast<uint32_t>(TimerRandomRange(20, 40)) && chases_ < kMaxChases) {
        if (!g.InitFromBoard(*this)) return;
        for (int attempt = 0; attempt < 4; ++attempt) {
            int count = 0;
            int* walk = g.RandomWalk(ownId, 5, count);
            if (walk) {
                SetPlayerPath(cp, walk, count);
                GRAPH::FreeIds(walk);
                turn.turnOver = 0;
                ++chases_;
                return;
            }
        }
    }
}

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
            if (!target || !IsNeighbourField(from, to) || !MoveObject(obj, to)) {
                w.walkState = 0;
                continue;
            }
            if (sprite) sprite->StartWalk(to % width, to / width, iso_->GetZoom() == 1 ? 4000 : 2000);
            ++w.step;
            continue;
        }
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
            if (!reachable || (shortest == 2 && !passesPlayer)) {
                const int n = count > MAX_PATH_LEN ? MAX_PATH_LEN : count;
                for (int k = 0; k < n; ++k)
                    w.path[k] = walk[k];
                w.pathCount = n;
                w.step = 1;
                w.walkState = 1;
                taken = true;
            }
            GRAPH::FreeIds(walk);
        }
        if (!taken) w.walkState = 2;
    }
}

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
    if (m.turnTime > TURN_TIME_LIMIT) m.turnTime = TURN_TIME_LIMIT;
    gd.time_stamp = 0;
    turn.timer = After(3000);
    if (m.reachedGoal && m.movedCount > 0) {
        GRAPH g;
        if (g.InitFromBoard(*this)) m.movedCount = g.ValidPathLength(m.moved_path, m.movedCount);
    }
    const int factor = StepFactor(gd);
    const int seconds = static_cast<int>(m.turnTime / 1000);
    const int points = m.reachedGoal ? (m.movedCount - 1) * factor - seconds : -seconds;
    AddPoints(cp, points);
    lastTurnPoints_ = points;
    m.turnTime = 0;
}

void GAMEMAP::FinishTurn(GAME_DATA& gd) {
    const int cp = currentPlayer;
    if (HasFinished(cp)) {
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
    if (movedSinceWand_ && CountAIPlayers() == 0 && figure >= 0 && figure < 4 && options.itsMagic[figure])
        players[cp].magicWandUsed = 0;
    ++stats_.turns;
    AdvanceTurn();
    turn.timer = 0;
    if (CountActivePlayers(false, AI_LEVEL_NONE) < 2) {
        turn.state = TURN_GAME_OVER;
        for (int32_t& f : turn.finishOrder) {
            if (f == currentPlayer) break;
            if (f < 0) {
                f = currentPlayer;
                break;
            }
        }
        return;
    }
    gd.time_stamp = 0;
    gd.no_path_yet = 1;
    iso_->SetZoom(0);
    turn.closeUp = 0;
    turn.state = TURN_BETWEEN;
    turn.turnOver = 0;
    FreeAllWalks();
    gd.goal_box_open = 0;
}
