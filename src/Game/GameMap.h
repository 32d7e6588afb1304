// GAMEMAP: the board of the game being played. On top of BASEMAP it deals new games (random and
// the fixed tutorial deal), carries out the player's board actions (moving, rotating and pushing
// the stack tile, stepping the figure, the magic wand), keeps the presentation in step with the
// logic, ranks the players, saves and loads, and runs the per-frame turn driver (TurnDriver.cpp):
// turn start, shift phase, move phase, scoring, the pause between turns with its autosave, game
// over, the time limit and fleeing goals. What a seat does comes from its seat controller as
// intents (Seat.h); every intent carried out goes into the game's record (GameRecord.h), which is
// written beside the saved game.
//
// The presentation comes in as a corv::Presentation (Presentation.h): the game map owns the
// engine, the tile graphics manager, the sprite library and the effects, and plays sounds through
// the bundle's effect player. The board owns the tile ids; the picture shows them and is never
// read back for the rules. Times are milliseconds of the game clock (GameClock().Now()).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Ai/Thinx.h"
#include "Board/Basemap.h"
#include "Game/GameData.h"
#include "Game/GameRecord.h"
#include "Game/Intent.h"
#include "Game/Seat.h"
#include "Model/Presentation.h"

class TextInfoLoader;

struct MOBILE_OBJECT_WALK {
    int32_t walkState; // 0 free, 1 walking, 2 held
    int32_t path[MAX_PATH_LEN];
    int32_t pathCount;
    int16_t step;
    int32_t reserved;
};

constexpr int SPRITE_FIGURE_BASE = 50; // the figure sprites are 50 + figure id
constexpr int GOAL_BAR_SLOTS = 13;
constexpr int GOAL_BAR_OFFSET = 91;
constexpr uint32_t GOAL_BAR_DURATION = 500;
constexpr uint32_t TURN_TIME_LIMIT = 100000;

// A saved game on disk as seen from the game on the board.
enum class SAVED_GAME {
    NONE,      // no such file
    THIS_GAME, // the same deal (an earlier state of this game)
    OTHER,     // another game, or a file that does not read as a saved game
};

// What the driver counts for a harness (self-play, tests); not part of a saved game.
struct TURN_DRIVER_STATS {
    uint32_t nullMoves = 0;            // the search gave no result
    uint32_t nullMovesAtLevel[5] = {}; // the same by the computer player's level
    uint32_t cutPaths = 0;             // a computer path did not fit the board after the shift
    uint32_t refusedShifts = 0;        // a replayed push was refused
    uint32_t threadFailures = 0;
    uint32_t searches = 0;
    uint32_t turns = 0; // ended turns
    uint64_t searchStartUs = 0;
    uint64_t lastThinkUs = 0;  // wall time from the start of the last search until the driver saw it end
    uint64_t lastSearchUs = 0; // the search itself (on its thread)
    uint32_t thinkDone = 0;    // searches whose result has been taken over
    uint32_t wandUses = 0;     // walls opened with the wand
    uint32_t fleeWalks = 0;    // walks a goal took to flee from the player on turn
};

class GAMEMAP : public BASEMAP {
public:
    explicit GAMEMAP(corv::Presentation presentation);
    ~GAMEMAP() override;
    GAMEMAP(const GAMEMAP&) = delete;
    GAMEMAP& operator=(const GAMEMAP&) = delete;

    bool IsOk() const { return ok_; }

    // ---- dealing ----
    // Deals a random game with the players of a player configuration (null: the player's "data\\player.cfg").
    bool NewGame(int distribution, GAME_DATA& gd, TextInfoLoader* config = nullptr);
    bool NewTutorialGame(int distribution, GAME_DATA& gd);
    // Player set-up after the records were filled by slot: compact, shuffle, deal goals, first
    // player. With fewer than two active players the count becomes 0. False then.
    bool SetupPlayers();
    void SyncGraphics(bool withObjects);

    // ---- board actions ----
    bool MoveStackTileTo(int field);
    bool NextStackSlot();
    bool PrevStackSlot();
    bool RotateStackTile();
    bool PushStackTile();
    bool StepPlayer(int player, int uniqueId);
    bool CanPlayerUseMagicWand(int player, int direction, int targetField);
    bool PlayerGFXByIDUseMagicWand(int player, int field, int direction, int shownDirection);
    bool SetGoalObjectToIsoField(int field, int spriteId);
    int GetObjectSprite(int objectId) const { return GoalObjectSprite(objectId); }
    // A shift or the stack tile's move runs on the game clock.
    bool IsAnimationRunning() const;
    // Fields whose isometric id differs from the tile lying there (0 when the picture shows the
    // board); only meaningful when no animation runs.
    int PresentationMismatches() const;

    // ---- ranking ----
    int GetLeader() const;
    int GetFinishRank(int player) const;
    // Another player with the same points (earlier in finish order when the game is over, else
    // an earlier index); -1 when none.
    int GetEqualPlayer(int player) const;
    // The player with the next lower score; -1 when none.
    int GetNextLowerPlayer(int player) const;
    int GetTurnSeconds() const;

    // ---- goal bar ----
    void StartGoalBar(bool slideIn, uint32_t duration);
    void UpdateGoalBar();
    int GoalBarOffset(int slot) const { return (slot >= 0 && slot < GOAL_BAR_SLOTS) ? barOffset_[slot] : 0; }
    bool GoalBarRunning() const { return barRunning_; }

    // ---- saving ----
    bool SaveGame(GAME_DATA& gd);
    bool LoadGame(GAME_DATA& gd, bool fullPath, bool withBackup);
    bool LastSaveOk() const { return lastSaveOk_; }
    // The system's error number of the last failed SaveGame (ENOSPC, EACCES, ...), 0 after a
    // successful one.
    int LastSaveError() const { return lastSaveError_; }
    // What the file name in dir holds compared with the game on this board.
    SAVED_GAME SavedGameAt(const char* dir, const char* name) const;
    // The saves between turns ("autosave.sav") made so far, and whether the last was written.
    uint32_t AutosaveCount() const { return autosaves_; }
    bool LastAutosaveOk() const { return lastAutosaveOk_; }

    // ---- per frame ----
    // The turn driver: one frame with the shared record (TurnDriver.cpp).
    void Update(GAME_DATA& gd);
    // Carries out one intent of the player on turn at this point of the frame; false with the
    // rules' reason when it is not possible now (nothing changed then).
    bool ApplyIntent(const corv::Intent& intent, corv::SeatPoint point, GAME_DATA& gd, std::string* why);

    // ---- seats ----
    // The controller of a player's seat; unless one was set, it follows the player record (a
    // person or the computer).
    corv::SeatController& Seat(int player);
    // Puts a controller on the seat (a recorded game's, a remote player's); null gives the seat
    // back to its player record.
    void SetSeat(int player, std::unique_ptr<corv::SeatController> seat);

    // ---- the game's record ----
    // Recording is on for the player's games; harnesses and replays switch it as they need.
    void SetRecording(bool on) { recording_ = on; }
    bool Recording() const { return recording_; }
    // Facts the record keeps that the board does not know (the seed of a harness, its frame step).
    void SetRecordFacts(uint32_t seed, uint32_t frameMs) {
        recordSeed_ = seed;
        recordFrameMs_ = frameMs;
    }
    const corv::GameRecord& Record() const { return record_; }
    // Starts the record of the game now on the board (done by NewGame and LoadGame).
    void BeginRecord(const GAME_DATA& gd);
    // Writes the record as name in dir (WriteFileSafely); false when it could not be written.
    bool WriteRecord(const char* dir, const char* name);
    // Starts the board from a record's first position (as loading a saved game does); false
    // when the position does not read.
    bool LoadPosition(GAME_DATA& gd, const std::vector<uint8_t>& position);
    // Sets the board up to play a record again: its first position, its random source, its step
    // delay, and on every seat a replay seat that hands out the record's intents at their times
    // (the game clock's speed sets how fast). Recording and the autosave are switched off. Null
    // with the reason when the record does not fit.
    std::shared_ptr<corv::ReplaySource> StartReplay(GAME_DATA& gd, const corv::GameRecord& record,
                                                    std::string* why);
    void DrawStep();

    // Set by the game screen on every pass while the tutorial runs or the time limit is off.
    void SetTimePaused(bool on) { timePaused_ = on; }
    bool TimePaused() const { return timePaused_; }
    // Whether the save between turns ("autosave.sav") is written; the game screen switches it off
    // for the tutorial's board, which is not the player's game.
    void SetAutosave(bool on) { autosave_ = on; }
    bool Autosave() const { return autosave_; }

    // ---- access for the screens and harnesses ----
    corv::CORVISOENGINE* Iso() const { return iso_; }
    corv::FieldManager* Fields() const { return fields_; }
    corv::SPRITELIB* Sprites() const { return sprites_; }
    corv::ScreenEffects* Effects() const { return effects_; }
    corv::SoundEffects* Sound() const { return sound_; }
    THINX* Thinker() const { return thinker_; }
    const TURN_DRIVER_STATS& Stats() const { return stats_; }
    const MOBILE_OBJECT_WALK& ObjectWalk(int objectId) const { return walks_[WalkIndex(objectId)]; }
    bool MovedSinceWand() const { return movedSinceWand_; }
    // A screen point inside a field's pick diamond (for input given as a pointer position).
    void FieldToScreen(int field, int& x, int& y) const;
    // The player's path: appends the current path to moved_path and takes ids (null: none).
    void SetPlayerPath(int player, const int32_t* ids, int count);
    // Step points factor of the turn ending now.
    int StepFactor(const GAME_DATA& gd);
    // Whether ids (unique ids) are a walk on the board as it stands: every step goes to a
    // neighbour the two tiles open towards each other. Stepping back onto a field is allowed.
    bool IsWalkOnBoard(const int32_t* ids, int count) const;
    // Points of the last ended turn.
    int LastTurnPoints() const { return lastTurnPoints_; }

private:
    friend class corv::ComputerSeat;

    static int WalkIndex(int objectId) {
        return (objectId >= FIRST_MOBILE_OBJECT && objectId <= LAST_MOBILE_OBJECT)
                   ? objectId - FIRST_MOBILE_OBJECT
                   : 0;
    }
    void ClearTurnFields(GAME_DATA& gd);
    bool DealTiles(bool tutorial);
    bool PlaceObjects(bool tutorial);
    void RemoveObjectSprite(int objectId);
    void ResetPresentation();
    void PlayVoice(int entry);
    void EffectAtField(const char* name, int field, int dx, int dy);
    corv::SPRITEBASE* FigureSprite(int figure) const;
    bool FigureWalking(int figure) const {
        const corv::SPRITEBASE* s = FigureSprite(figure);
        return s && s->IsWalking();
    }
    uint32_t StepDuration() const;
    void AccountTurnTime(GAME_DATA& gd);
    void CarryOutSaveRequest(GAME_DATA& gd);
    void HoldAllWalks(int except);
    void FreeAllWalks();
    void HoldWalk(int objectId);

    // driver steps (TurnDriver.cpp)
    // Asks the seat on turn for its intents at this point and carries them out; true when one
    // was carried out.
    bool TakeIntents(corv::SeatPoint point, GAME_DATA& gd);
    void StateBetween(GAME_DATA& gd);
    void StateStart(GAME_DATA& gd);
    void StateWaitSeat(GAME_DATA& gd);
    void StateShift(GAME_DATA& gd);
    void PushForTimedOutPlayer();
    void EnterMovePhase();
    void StateMove(GAME_DATA& gd);
    void Walk(GAME_DATA& gd);
    void EndOfWalk();
    void MoveObjects(GAME_DATA& gd);
    void EndOfTurn(GAME_DATA& gd);
    void FinishTurn(GAME_DATA& gd);
    bool TimerPassed() const;
    // the intents (TurnDriver.cpp)
    bool ChooseWalk(const corv::Intent& in, GAME_DATA& gd, std::string* why);
    bool TakeWalkPath(const corv::Intent& in, std::string* why);
    bool BeginMovePhase(const corv::Intent& in, GAME_DATA& gd);
    bool UseWandOnTurn(const corv::Intent& in, std::string* why);
    void RecordIntent(const corv::Intent& in, corv::SeatPoint point, uint64_t draws);
    void EndRecord();
    void AfterLoad(GAME_DATA& gd);

    bool ok_ = false;
    THINX* thinker_ = nullptr;
    corv::Presentation pres_;
    corv::CORVISOENGINE* iso_ = nullptr;
    corv::FieldManager* fields_ = nullptr;
    corv::SPRITELIB* sprites_ = nullptr;
    corv::ScreenEffects* effects_ = nullptr;
    corv::SoundEffects* sound_ = nullptr;
    int objectSprite_[GOAL_OBJECT_COUNT]; // sprite instance id showing each object, -1 none

    MOBILE_OBJECT_WALK walks_[LAST_MOBILE_OBJECT - FIRST_MOBILE_OBJECT + 1] = {};

    bool barActive_[GOAL_BAR_SLOTS] = {};
    int barOffset_[GOAL_BAR_SLOTS] = {};
    uint32_t barStart_[GOAL_BAR_SLOTS] = {};
    bool barSoundPending_[GOAL_BAR_SLOTS] = {};
    bool barSlideIn_ = true;
    bool barRunning_ = false;
    uint32_t barDuration_ = GOAL_BAR_DURATION;

    bool timePaused_ = false;
    bool autosave_ = true;
    bool movedSinceWand_ = true;
    bool lastSaveOk_ = false;
    int lastSaveError_ = 0;
    uint32_t autosaves_ = 0;
    bool lastAutosaveOk_ = true;
    bool searchRunning_ = false;
    bool pushedThisTurn_ = false; // the spare tile went in on this turn
    int lastTurnPoints_ = 0;
    TURN_DRIVER_STATS stats_;
    std::unique_ptr<corv::SeatController> seats_[MAX_PLAYERS];
    bool seatSet_[MAX_PLAYERS] = {}; // put there with SetSeat, not from the player record
    bool recording_ = true;
    uint32_t recordSeed_ = 0;
    uint32_t recordFrameMs_ = 0;
    uint32_t recordStart_ = 0; // the game clock when the record began
    corv::GameRecord record_;
};

namespace corv {
// What a switch of the view adds to the turn's zoom count: leaving the close-up 1, entering it 1
// before a walk was chosen and 2 after (the step points double only for one switch before it).
int ZoomToggleCost(bool zoomedNow, bool noPathYet);
} // namespace corv
