// BASEMAP: the logical board of a game in progress - the grid of tiles with the stack tile, the
// twelve insert slots, shifting and rotating, the magic wand, the goal objects and the players.
// It holds everything needed to play a move and take it back, and nothing about drawing.
//
// The tiles live in one pool owned by the board (one record per field of the grid, since every
// field holds at most one tile), so copying a board is a single allocation - or none at all with
// CopyFrom onto a board of the same size - and no tile pointer ever outlives its board.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Board/GraphInput.h"
#include "Board/MapField.h"

constexpr int MAX_GOALS = 13;
constexpr int MAX_PATH_LEN = 81;
constexpr int MAX_POSSIBLE_MOVED_PATH_LEN = 255;
constexpr int INSERT_SLOT_COUNT = 12;
constexpr int PLAYER_NAME_SIZE = 256;
constexpr int AI_LEVEL_NONE = 5;

// Turn-driver states.
enum : int {
    TURN_START = 0,
    TURN_SHIFT = 1,
    TURN_MOVE = 2,
    TURN_GAME_OVER = 3,
    TURN_WAIT_AI = 4,
    TURN_BETWEEN = 5,
};

struct PLAYER {
    int32_t id; // figure id 0..3, -1 for an unused record
    char name[PLAYER_NAME_SIZE];
    int32_t position;
    int32_t goals[MAX_GOALS]; // goals[0] is the home object; current goal goals[goalsLeft - 1]
    int32_t goalsLeft;
    int32_t points;
    uint8_t isAI;
    int32_t aiLevel; // 0..4, AI_LEVEL_NONE when none is set
    uint8_t magicWandUsed;
};

// Per-player move state of the turn driver. While playing the two lists hold unique ids.
struct PLAYER_MOVING_DATA {
    int32_t movingState; // 0 idle, 1 walking a path, 2 turn finished
    int32_t path[MAX_PATH_LEN];
    int32_t pathCount;
    int16_t step;
    uint8_t reachedGoal;
    uint8_t reserved;
    int32_t moved_path[MAX_POSSIBLE_MOVED_PATH_LEN];
    int32_t movedCount;
    uint32_t turnTime; // ms
};

// State of the turn driver that is reset, copied and saved together with the board.
struct TURN_STATE {
    int32_t state;        // TURN_*
    uint32_t timer;       // time stamp the state waits for, 0 = none
    int32_t aiStep;       // 0..8
    int16_t aiStackField; // -1 none
    int16_t aiRotations;
    int16_t rotationsDone;
    uint8_t slotDirection;
    int32_t distribution; // tile distribution 0 or 1
    uint32_t runtimeRef;  // run-time reference of the driver; never saved
    int32_t roundCounter;
    int32_t riddle;
    int32_t timeLimit;
    int32_t closeUp;
    int32_t zoomCounter;
    int32_t turnOver;
    int32_t betweenTurns;
    int32_t finishOrder[MAX_PLAYERS]; // player indices, -1 free
};

// The computer move being replayed.
struct AI_MOVE {
    uint8_t reachesGoal;
    uint8_t usesWand;
    int32_t wandDirection;
    int32_t wandField;
    uint8_t lostPath;
};

// Options from the player configuration (the time limit is TURN_STATE::timeLimit).
struct GAME_OPTIONS {
    uint8_t aiToHighscore;
    uint8_t itsMagic[MAX_PLAYERS]; // by figure id
    uint8_t showAiGoals;
};

bool operator==(const PLAYER& a, const PLAYER& b);
bool operator==(const PLAYER_MOVING_DATA& a, const PLAYER_MOVING_DATA& b);
bool operator==(const TURN_STATE& a, const TURN_STATE& b);
bool operator==(const AI_MOVE& a, const AI_MOVE& b);
bool operator==(const GAME_OPTIONS& a, const GAME_OPTIONS& b);

// Outcome of loading a saved game.
enum class LOAD_RESULT {
    COMPLETE,   // every block was there and has been taken over
    INCOMPLETE, // a well-formed file with blocks missing: the blocks present were taken over
    REFUSED,    // unreadable or malformed: the board is unchanged
};

// Insert slots 0..11: their ring field and the ring field opposite; -1 outside 0..11.
int InsertSlotField(int slot);
int InsertSlotOppositeField(int slot);
// The slot whose field is `field`, -1 when none.
int InsertSlotOfField(int field);

class BASEMAP {
public:
    BASEMAP(int width, int height);
    BASEMAP(const BASEMAP& other);
    BASEMAP& operator=(const BASEMAP&) = delete;
    virtual ~BASEMAP();

    // Deep copy as the computer opponent needs it (see the copy constructor); reuses this board's
    // storage when the sizes match. False when storage cannot be allocated (the board is then empty).
    bool CopyFrom(const BASEMAP& other);
    // Start of a new deal: no tiles, default players, cleared turn state, reference goal table.
    void Reset();

    bool IsInitialized() const { return initialized; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    bool IsInsideGrid(int field) const { return field >= 0 && field < width * height; }

    // ---- dealing and editing (used by the game map, riddles and tests) ----
    // A blank `Open` tile on an empty field; null outside the grid, on an occupied field or
    // without a field array.
    MAP_FIELD* CreateTile(int field);
    // Removes the tile of a field (the stack tile too); false when there is none.
    bool DeleteTile(int field);
    // Sets `stackSlot` (-1..11) and makes the tile on its field the stack tile (none for -1).
    bool SetStackSlot(int slot);
    bool SetBlockedSlot(int slot);    // -1..11
    bool SetActivePlayerCount(int n); // 0..4
    bool SetCurrentPlayer(int i);
    bool SetFirstPlayer(int i);
    int GetFirstPlayer() const { return firstPlayer; }
    int GetBlockedSlot() const { return blockedSlot; }
    // Moves the active records forwards into free records (id -1) so that records
    // 0..count-1 are the ones taking part; free records are reset.
    void CompactPlayers();

    // ---- the operations of the board (virtual, in their interface order) ----
    virtual int GetDistribution() const;
    virtual void SetDistribution(int d);
    virtual bool ShiftMap(bool checkBlocked);
    virtual int GetStackSlot() const;
    virtual int NextInsertSlot(int slot) const;
    virtual int PrevInsertSlot(int slot) const;
    virtual bool SetStackField(int field);
    virtual bool RotateTile(bool clockwise, int uniqueId);
    virtual int GetInnerWidth() const;
    virtual int GetInnerHeight() const;
    virtual MAP_FIELD* GetMapField(int field) const;
    virtual MAP_FIELD* GetMapFieldById(int uniqueId) const;
    virtual int GetUniqueId(int field) const;
    virtual int FindFieldOfId(int uniqueId) const;
    virtual bool UseMagicWand(int player, int field, int direction);
    virtual bool UndoMagicWand(int player, int field, int direction);
    virtual bool IsNeighbourField(int a, int b) const;
    virtual int GetStackField() const;
    virtual int GetBlockedField() const;
    virtual int GetStackTileId() const;
    virtual MAP_FIELD* GetStackTile() const;
    virtual int GetObjectPoints(int objectId) const;
    virtual bool MoveObject(int objectId, int field);
    virtual void SetPlayerCount(int n);
    virtual int GetCurrentPlayer() const;
    virtual int GetCurrentPlayerId() const;
    virtual int GetPlayerId(int i) const;
    virtual int GetPlayerCount() const;
    virtual int CountActivePlayers(bool onlyAI, int level) const;
    virtual int CountAIPlayers() const;
    virtual int GetPlayerField(int i) const;
    virtual bool MovePlayer(int i, int field);
    virtual int GetGoalsLeft(int i) const;
    virtual int GetCurrentGoal(int i) const;
    virtual int GetCurrentGoalField(int i) const;
    virtual int SetGoalsLeft(int i, int n);
    virtual int GetPoints(int i) const;
    virtual void AddPoints(int i, int delta);
    virtual void CollectGoal(int i);
    virtual void UncollectGoal(int i);
    virtual void SetAILevel(int i, int level);
    virtual int GetAILevel(int i) const;
    virtual bool IsAIPlayer(int i) const;
    virtual void SetAIPlayer(int i, bool isAI = true);
    virtual void SetMagicWandUsed(int i, bool used);
    virtual bool HasUsedMagicWand(int i) const;
    virtual bool FindMagicWandDirection(int i, int& direction) const;
    virtual bool HasFinished(int i) const;
    // An owned matrix of GetInnerWidth() x GetInnerHeight() cells (release with FreeGraphInput).
    virtual GRAPH_CELL* BuildGraphInput(int& w, int& h) const;
    virtual int NextActivePlayer(int i) const;
    virtual void AdvanceTurn();
    virtual void DumpAll() const;
    virtual void DumpUniqueIds() const;
    virtual void DumpBoundFlags() const;
    virtual void DumpConnections() const;
    virtual void DumpObjectIds() const;
    virtual void DumpAsciiMap() const;
    virtual bool Load(const char* path);
    virtual bool Save(const char* path) const;
    virtual void PrintAsciiMap() const;

    // Fills a caller-owned matrix of at least GetInnerWidth() x GetInnerHeight() cells without
    // allocating; returns the number of cells written (0 when it does not fit).
    int FillGraphInput(GRAPH_CELL* cells, int capacity, int& w, int& h) const;
    // Loads a saved game from bytes in memory (what Load does after reading the file).
    bool LoadFromMemory(const uint8_t* data, size_t length);
    // The same, telling a file with missing blocks from a refused one.
    LOAD_RESULT LoadSavedGame(const uint8_t* data, size_t length);
    // The saved-game bytes Save would write.
    bool SaveToMemory(uint8_t** data, size_t* length) const;
    // Save, telling why it failed: the system's error number in *error (0 on success).
    bool SaveReporting(const char* path, int* error) const;
    // Whether two boards hold the same dealt game: the same players (figures, names, kinds) with
    // the same dealt goal sequences, which a game keeps from its deal to its end.
    bool IsSameDeal(const BASEMAP& other) const;
    // After a load the walk lists of the moving data hold field indices; this turns them into
    // the unique ids of the tiles on those fields (a list without entries gets -1 first).
    void MovingListsToIds();
    // The ASCII map, one line at a time (arrows: the standard-output variant).
    void FormatAsciiMap(bool arrows, void (*line)(void* ctx, const char* text), void* ctx) const;
    // The tiles' shapes as text, a line per row of the grid and a character per field, fields
    // parted by a blank: the tile's open sides as a box-drawing character (─ │ └ ┌ ┐ ┘ ├ ┬ ┤ ┴ ┼),
    // '·' where the field has no tile. Tests state positions in it (BasemapDump.cpp).
    std::string TilesAsText() const;
    // Gives the tiles the shapes of such a text (blanks between fields optional, rows ended by a
    // line break). The text must cover the whole grid, with a shape where the field has a tile and
    // '·' where it has none; ids, objects and figures stay. False with the reason in *why (row and
    // column) when the text does not fit; the board is then unchanged.
    bool SetTilesFromText(const std::string& text, std::string* why);

    // ---- plain records (by index 0..3) ----
    PLAYER players[MAX_PLAYERS];
    PLAYER_MOVING_DATA movingData[MAX_PLAYERS];
    TURN_STATE turn;
    AI_MOVE aiMove;
    GAME_OPTIONS options;
    GOAL_OBJECT goalObjects[GOAL_OBJECT_COUNT]; // this board's working table

    // Field-by-field equality of everything a saved game holds (tiles, slots, players, counts,
    // goal table, moving data, turn state, computer move, options).
    bool SameState(const BASEMAP& other) const;

protected:
    bool ValidPlayer(int i) const { return i >= 0 && i < MAX_PLAYERS; }
    bool ActivePlayer(int i) const { return i >= 0 && i < playerCount && i < MAX_PLAYERS; }
    const GOAL_OBJECT* GoalObject(int objectId) const;
    void ResetPlayerRecord(int i);
    bool AllocateStorage(int w, int h);
    void ReleaseStorage();
    MAP_FIELD* AllocTile();
    void FreeTile(MAP_FIELD* tile);

    bool initialized = false;
    int width = 0;
    int height = 0;
    MAP_FIELD** _map_fields = nullptr; // width x height, null where there is no tile
    MAP_FIELD* stackTile = nullptr;
    int stackSlot = 0;
    int blockedSlot = -1;
    int playerCount = 0;
    int currentPlayer = 0;
    int firstPlayer = 0;

private:
    void* _storage = nullptr; // one block: field pointers, tile pool, pool flags
    MAP_FIELD* _pool = nullptr;
    uint8_t* _poolUsed = nullptr;
};
