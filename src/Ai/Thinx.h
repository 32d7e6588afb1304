// THINX: the computer opponent. It copies the board, builds a decision tree over the next moves
// of the computer player (and, by strength, of the players after it), plays and takes back every
// candidate on the copy, scores the tree and picks one of the best moves at random. The search
// runs on its own thread (Start) or synchronously (Compute); the game thread polls the finished
// and idle flags and reads the result once they are set.
//
// Moves are played on the copy with THINX_MOVE (ApplyShift/UndoShift for the stack tile,
// SetupMove/UndoMove for the walk); decision nodes and the paths of the computer's own candidate
// moves live in an arena that is released with the tree. The path questions for each candidate
// board are answered by THINX_PATHS; the shared GRAPH serves the detour of the chosen move.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Ai/Graph.h"
#include "Ai/ThinxPaths.h"
#include "Base/Thread.h"
#include "Board/Basemap.h"

// One row of the level table.
struct THINX_LEVEL {
    int depthFactor; // plies = active players x factor + 1 (1 with more than two players)
    int pathLimit;   // >= 81 longest path, -1 coin between longest and shortest, else shortest up to it
    bool wandAllowed;
    int wandPercent; // share of the goals to collect before the wand may be used
    bool blockBonus; // leaves score the following players' missed goals
    bool detour;     // long walks are bent away after detourSteps steps
    int detourSteps;
};

constexpr int THINX_LEVEL_COUNT = 5;
extern const THINX_LEVEL kThinxLevels[THINX_LEVEL_COUNT];

constexpr int THINX_DEFAULT_LEVEL = 2;
constexpr int THINX_MAX_DEPTH = 16;                // deeper than any row of the table allows
constexpr uint32_t THINX_STACK_BYTES = 256 * 1024; // search thread stack (see the benchmark)

// Bump allocator for the nodes and paths of one search: memory comes in blocks and goes back all
// at once.
class THINX_ARENA {
public:
    THINX_ARENA() = default;
    THINX_ARENA(const THINX_ARENA&) = delete;
    THINX_ARENA& operator=(const THINX_ARENA&) = delete;
    ~THINX_ARENA() { Release(); }

    void* Alloc(size_t bytes); // 16-byte aligned; null when memory runs out
    void Release();
    size_t Reserved() const { return reserved_; }

private:
    struct Block {
        Block* next;
        size_t size;
        size_t used;
    };
    Block* head_ = nullptr;
    size_t reserved_ = 0;
};

// Move record: one player's shift of the stack tile and walk, played on `board` and taken back.
class THINX_MOVE {
public:
    THINX_MOVE() = default;
    THINX_MOVE(const THINX_MOVE& other) { CopyFrom(other, nullptr); }
    THINX_MOVE& operator=(const THINX_MOVE&) = delete;
    ~THINX_MOVE() { FreePath(); }

    // Copies every field; the path is copied into the arena, or into owned memory without one.
    bool CopyFrom(const THINX_MOVE& other, THINX_ARENA* arena);

    // Moves the stack tile to stackField, turns it clockwise `rotations` times and pushes it in.
    // With checkBlocked a push from the blocked slot is refused and everything is put back.
    bool ApplyShift(int stackField, int rotations, bool checkBlocked = false);
    // Pushes the line back, turns the stack tile back and returns it (and the blocked slot) to
    // where they were before ApplyShift.
    bool UndoShift();
    // Plays the walk of `steps` steps to targetField; path holds steps + 1 unique ids (or null).
    // With takeOwnership the move adopts path (allocated with GetMem, room for steps + 2 ids).
    bool SetupMove(int targetField, int steps, const int32_t* path, bool takeOwnership,
                   THINX_ARENA* arena = nullptr);
    bool UndoMove();
    // Replaces the walk by ids[0 .. count-1] (a detour): flags cleared, lostPath set, the walk
    // played and taken back to fill in the record.
    bool RebuildWalk(const int32_t* ids, int count);

    void FreePath();

    BASEMAP* board = nullptr;
    int player = -1;
    uint8_t reachesGoal = 0;
    uint8_t noPlayersLeft = 0;
    uint8_t usesWand = 0;
    int wandDirection = 0;
    int wandField = -1;
    int targetField = -1;
    int targetId = -1;
    int startField = -1;
    int startId = -1;
    int pointsGained = 0;
    int pointsBefore = 0;    // the player's score before the walk (UndoMove sets it back)
    int32_t* path = nullptr; // stepCount + 1 unique ids, start first; only for the computer's first move
    int stepCount = 0;
    int rotations = 0;
    int stackField = -1;
    int formerStackField = -1;
    uint8_t lostPath = 0;
    int formerBlockedSlot = -1;

private:
    uint8_t ownsPath_ = 0;
};

// Decision node. Children are a singly linked list; every node lives in the search's arena.
struct THINX_NODE {
    bool ok = false;
    float value = 0.0f;
    float pathValue = 0.0f;
    int blockValue = 0;
    int aiPlayerPoints = 0;
    THINX_MOVE move;
    int depth = 0;
    THINX_NODE* parent = nullptr;
    THINX_NODE* firstChild = nullptr;
    THINX_NODE* lastChild = nullptr;
    THINX_NODE* next = nullptr;
    float bestChildValue = -1000000.0f;
    uint8_t nextPlayerCanReachGoal = 0;
};

class THINX;

// The search-wide values of one search and the node operations.
class THINX_SEARCH {
public:
    THINX_SEARCH() = default;
    THINX_SEARCH(const THINX_SEARCH&) = delete;
    THINX_SEARCH& operator=(const THINX_SEARCH&) = delete;
    ~THINX_SEARCH();

    // Builds and scores the tree for the copy's current player at `level`; returns the root
    // (null when it could not be built).
    THINX_NODE* Run(BASEMAP* copy, int level);
    // At most this many plies (0: as the level decides). One ply looks at the player's own move
    // alone and never at another player's goals.
    void SetPlyLimit(int plies) { plyLimit_ = plies; }
    // Among equally good moves the first found instead of one drawn from the game's random
    // source (the same answer every time, and no draw the game would miss).
    void SetFirstBest(bool on) { firstBest_ = on; }
    // The chosen move of a built tree (detour applied) copied into result; false without any.
    bool FinalMove(THINX_NODE* root, THINX_MOVE& result);
    void Clear(); // releases the tree
    static bool Searchable(const BASEMAP& board);

    // node operations (in the order the search uses them)
    bool Construct(THINX_NODE* node, THINX_NODE* parent, const THINX_MOVE& move, int depth);
    bool Expand(THINX_NODE* node);
    bool ShouldExpand(THINX_NODE* node);
    float Evaluate(THINX_NODE* node, int player);
    bool GenerateChildren(THINX_NODE* node, THINX_MOVE& move);
    void CollectLeaves(THINX_NODE* node, int blocked);
    void ScoreLeaves(THINX_NODE* root);

    // dumps (log level 128)
    void DumpTree(const THINX_NODE* root, bool bestOnly) const;
    void DumpChildren(const THINX_NODE* node) const;

    int NodesBuilt() const { return nodesBuilt_; }
    size_t PeakBytes() const { return peakBytes_; }
    uint64_t PathSteps() const;
    int MaxDepth() const { return maxDepth_; }

private:
    int PlayerLevel(int player) const;
    void RankValues(float rank[MAX_PLAYERS]) const;
    THINX_NODE* NewNode();
    bool AddChild(THINX_NODE* node, THINX_MOVE& move, int targetField, int steps, const int32_t* path);
    void DumpNode(const THINX_NODE* node, bool bestOnly) const;
    void DumpNodeLines(const THINX_NODE* node) const;

    BASEMAP* board_ = nullptr;
    int aiPlayer_ = -1;
    int aiLevel_ = THINX_DEFAULT_LEVEL;
    const THINX_LEVEL* level_ = nullptr;
    int maxDepth_ = 1;
    THINX_NODE** leaves_ = nullptr;
    int leafCount_ = 0;
    int leafCapacity_ = 0;
    GRAPH graph_;
    THINX_PATHS paths_[THINX_MAX_DEPTH + 2]; // one per depth: a child's search must not clobber its parent's
    THINX_PATHS nodeBoard_[THINX_MAX_DEPTH + 2]; // the board of the node being expanded, per depth
    float bestValueSeen_ = 0.0f;
    uint8_t depthFlag_[THINX_MAX_DEPTH + 2] = {};
    int16_t shortest_[THINX_MAX_DEPTH + 2][BOARD_FIELDS] = {};
    int16_t longest_[THINX_MAX_DEPTH + 2][BOARD_FIELDS] = {};
    THINX_ARENA arena_;
    int nodesBuilt_ = 0;
    size_t peakBytes_ = 0;
    int plyLimit_ = 0;
    bool firstBest_ = false;
};

class THINX {
public:
    THINX(int level, BASEMAP* board);
    THINX(const THINX&) = delete;
    THINX& operator=(const THINX&) = delete;
    ~THINX(); // waits for a running search

    bool IsOk() const { return ok_; }
    // Takes the board (refused when it is not initialised, and while a search runs) and deletes
    // the previous result; a computer player on turn with a level 0..4 sets the level.
    bool Prepare(BASEMAP* board);
    // Starts the search thread; refused while a search runs or when Prepare refuses.
    bool Start(BASEMAP* board);
    // The search on the calling thread: the chosen move, or null when there is none (also while
    // a search thread runs). Sets the finished flag like the thread does.
    const THINX_MOVE* Compute();

    // Polled by the game thread; once set, the result below is complete.
    bool IsFinished() const { return finished_.load(std::memory_order_acquire) != 0; }
    bool IsIdle() const { return idle_.load(std::memory_order_acquire) != 0; }

    const THINX_MOVE* Result() const { return hasResult_ ? &result_ : nullptr; }
    // The walk without its start field (unique ids) and its length; -1 when there is no result.
    const int32_t* ResultPath() const { return resultPath_; }
    int ResultCount() const { return resultCount_; }
    int GetLevel() const { return level_; }
    BASEMAP* GetBoard() const { return board_; }

    // Figures of the last search.
    int NodesBuilt() const { return nodesBuilt_; }
    size_t PeakBytes() const { return peakBytes_; }
    uint64_t PathSteps() const { return pathSteps_; }
    // Wall time of the last search itself in microseconds (board copy to result, on its thread).
    uint64_t SearchMicros() const { return searchUs_; }
    // The search's ply limit and its choice among equal moves (THINX_SEARCH) for later searches.
    void SetPlyLimit(int plies) { plyLimit_ = plies; }
    void SetFirstBest(bool on) { firstBest_ = on; }
    // Writes the decision-tree dump (log level 128) after each search.
    void SetDumpTree(bool on) { dumpTree_ = on; }
    // Tests: the board copy after the search, before it is deleted (null: none kept).
    void KeepCopy(BASEMAP* into) { keepCopy_ = into; }
    // Tests: the search thread waits while *gate is set before it searches (null: no gate).
    void HoldThreadWhile(const std::atomic<bool>* gate) { holdGate_ = gate; }

private:
    static void ThreadMain(void* self);
    void ClearResult();
    const THINX_MOVE* Search(BASEMAP* copy); // takes the copy and deletes it

    bool ok_ = false;
    BASEMAP* board_ = nullptr;
    int level_ = THINX_DEFAULT_LEVEL;
    THINX_MOVE result_;
    bool hasResult_ = false;
    int32_t resultPath_[MAX_PATH_LEN] = {};
    int resultCount_ = -1;
    std::atomic<uint8_t> finished_{0};
    std::atomic<uint8_t> idle_{1};
    std::atomic<uint8_t> running_{0}; // the search thread still touches this object
    THREAD thread_ = {};
    bool threadOpen_ = false;
    bool dumpTree_ = false;
    BASEMAP* keepCopy_ = nullptr;
    const std::atomic<bool>* holdGate_ = nullptr;
    BASEMAP* pendingCopy_ = nullptr; // made by Start for the thread
    int nodesBuilt_ = 0;
    size_t peakBytes_ = 0;
    uint64_t pathSteps_ = 0;
    uint64_t searchUs_ = 0;
    int plyLimit_ = 0;
    bool firstBest_ = false;
};
