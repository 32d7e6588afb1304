/*
 * Picks a computer player's move by building a tree of tile pushes and walks on a private board
 * copy, scoring its leaves and choosing among the best first moves. THINX runs this either
 * directly or on a worker thread, while THINX_SEARCH owns the tree. Each THINX_MOVE changes the
 * one shared board and must be taken back in reverse order: walk first, then push. Nodes and their
 * paths live in an arena, so they are valid only until the search is cleared, and the chosen move
 * is copied to the heap before that. Atomic flags decide whether the caller or the worker may
 * touch the result.
 */
#include "Ai/Thinx.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Base/Timer.h"

// One row per level, indexed by the level number. The factor sets the search depth. A path limit
// of 0 to 80 is a maximum number of nodes, 81 or more asks for the longest path to the goal, and
// -1 tosses a coin between longest and shortest. The last row also serves as fallback for players
// whose level is out of range.
const THINX_LEVEL kThinxLevels[THINX_LEVEL_COUNT] = {
    // factor, path limit, wand, wand %, block bonus, detour, detour steps
    {0, 10, true, 40, false, true, 4},    {0, 12, true, 60, false, true, 7},
    {1, -1, true, 75, true, false, 81},   {2, 81, true, 75, true, false, 81},
    {1, 81, false, 50, false, false, 81},
};

namespace {

constexpr int kNoLength = 255; // "no walk recorded" in the per-field shortest lengths
// Smallest block the arena requests; a larger single request gets a block of its own size.
constexpr size_t kArenaBlock = 64 * 1024;

// The limit -1 is neither longest nor bounded, so code that tests only one of these two helpers
// puts it in the other branch.
bool IsLongest(int pathLimit) {
    return pathLimit >= 81;
}
bool LimitIsBounded(int pathLimit) {
    return pathLimit >= 0 && pathLimit <= 80;
}

} // namespace

// ---- arena -----------------------------------------------------------------------------------

void* THINX_ARENA::Alloc(size_t bytes) {
    // Rounds up to a multiple of 16 so that the next allocation starts aligned as well: 20 bytes
    // take 32, and 32 stay 32.
    bytes = (bytes + 15) & ~size_t(15);
    // Only the newest block is tried. Space left over in older blocks stays unused until Release.
    if (!head_ || head_->used + bytes > head_->size) {
        // The block header is rounded in the same way and counted as used from the start, so the
        // first allocation begins behind it at a multiple of 16.
        const size_t header = (sizeof(Block) + 15) & ~size_t(15);
        const size_t size = bytes + header > kArenaBlock ? bytes + header : kArenaBlock;
        auto* b = static_cast<Block*>(CORV_GETMEM(static_cast<uint32_t>(size)));
        if (!b) return nullptr;
        b->next = head_;
        b->size = size;
        b->used = header;
        head_ = b;
        reserved_ += size;
    }
    void* p = reinterpret_cast<char*>(head_) + head_->used;
    head_->used += bytes;
    return p;
}

// Frees whole blocks without running destructors. Every node and path handed out by Alloc is
// invalid afterwards.
void THINX_ARENA::Release() {
    while (head_) {
        Block* next = head_->next;
        CORV_FREEMEM(head_);
        head_ = next;
    }
    reserved_ = 0;
}

// ---- move record -----------------------------------------------------------------------------

void THINX_MOVE::FreePath() {
    // Only heap paths are freed one by one; a path in the arena is merely forgotten and goes with
    // its block.
    if (path && ownsPath_) CORV_FREEMEM(path);
    path = nullptr;
    ownsPath_ = 0;
}

// Copies the record and gives it a path buffer of its own, from the arena if one is passed, else
// from the heap. The board pointer is shared, not cloned. On failure the plain fields are already
// copied but path is null.
bool THINX_MOVE::CopyFrom(const THINX_MOVE& o, THINX_ARENA* arena) {
    // Construct relies on this when AddChild hands it the child's own move: without the test
    // FreePath would drop the path about to be copied.
    if (&o == this) return true;
    FreePath();
    board = o.board;
    player = o.player;
    reachesGoal = o.reachesGoal;
    noPlayersLeft = o.noPlayersLeft;
    usesWand = o.usesWand;
    wandDirection = o.wandDirection;
    wandField = o.wandField;
    targetField = o.targetField;
    targetId = o.targetId;
    startField = o.startField;
    startId = o.startId;
    pointsGained = o.pointsGained;
    pointsBefore = o.pointsBefore;
    stepCount = o.stepCount;
    rotations = o.rotations;
    stackField = o.stackField;
    formerStackField = o.formerStackField;
    lostPath = o.lostPath;
    formerBlockedSlot = o.formerBlockedSlot;
    if (!o.path) return true;
    // A walk of stepCount steps has stepCount + 1 ids. For 3 steps the buffer holds 5 entries:
    // four ids are copied and the fifth is set to -1.
    const size_t n = static_cast<size_t>(o.stepCount) + 2; // room for the wand's goal id
    const size_t bytes = n * sizeof(int32_t);
    int32_t* p = arena ? static_cast<int32_t*>(arena->Alloc(bytes))
                       : static_cast<int32_t*>(CORV_GETMEM(static_cast<uint32_t>(bytes)));
    if (!p) return false;
    std::memcpy(p, o.path, (n - 1) * sizeof(int32_t));
    p[n - 1] = -1;
    path = p;
    ownsPath_ = arena ? 0 : 1;
    return true;
}

// Puts the stack tile on the given field, turns it r times and pushes it in. A refused push takes
// the turns and the stack position back and returns false. After success the caller owes an
// UndoShift.
bool THINX_MOVE::ApplyShift(int field, int r, bool checkBlocked) {
    if (!board) return false;
    rotations = r;
    stackField = field;
    // Both values must be read before SetStackField and ShiftMap run, because UndoShift puts
    // exactly these back.
    formerStackField = board->GetStackField();
    formerBlockedSlot = board->GetBlockedSlot();
    if (formerStackField < 0) return false;
    if (!board->SetStackField(field)) return false;
    for (int i = 0; i < r; ++i)
        board->RotateTile(true, -1);
    if (!board->ShiftMap(checkBlocked)) {
        for (int i = 0; i < r; ++i)
            board->RotateTile(false, -1);
        board->SetStackField(formerStackField);
        return false;
    }
    return true;
}

// Reverses ApplyShift step by step: push back, turn back by the recorded rotations, then restore
// the stack field and blocked slot. Any walk made after the push has to be undone first, so that
// the board is as the push left it.
bool THINX_MOVE::UndoShift() {
    if (!board) return false;
    if (!board->ShiftMap(false)) {
        LogTrace("THINX::ERROR: UndoMove() -> can't shift stacktile id[%03d] back", board->GetStackTileId());
        return false;
    }
    for (int i = 0; i < rotations; ++i)
        board->RotateTile(false, -1);
    board->SetStackField(formerStackField);
    board->SetBlockedSlot(formerBlockedSlot);
    return true;
}

// Does more than fill the record: it plays the walk on the board, collects the goal, may use the
// wand and books the points. UndoMove takes that back. The array ids holds steps + 1 entries and
// may be null when only the score matters. It must not be this move's own path, which is released
// first.
bool THINX_MOVE::SetupMove(int tf, int steps, const int32_t* ids, bool takeOwnership, THINX_ARENA* arena) {
    if (!board || player < 0 || player >= MAX_PLAYERS || steps < 0) return false;
    const int p = player;
    FreePath();
    if (ids) {
        if (takeOwnership) {
            // An adopted buffer is later freed with CORV_FREEMEM, so it must come from
            // CORV_GETMEM, and it needs room for steps + 2 entries because the wand may append
            // one.
            path = const_cast<int32_t*>(ids);
            ownsPath_ = 1;
        } else {
            const size_t bytes = (static_cast<size_t>(steps) + 2) * sizeof(int32_t);
            int32_t* copy = arena ? static_cast<int32_t*>(arena->Alloc(bytes))
                                  : static_cast<int32_t*>(CORV_GETMEM(static_cast<uint32_t>(bytes)));
            if (!copy) return false;
            std::memcpy(copy, ids, (static_cast<size_t>(steps) + 1) * sizeof(int32_t));
            copy[steps + 1] = -1;
            path = copy;
            ownsPath_ = arena ? 0 : 1;
        }
    }
    stepCount = steps;
    // Taken before anything changes; UndoMove needs the old score and the start field.
    pointsBefore = board->GetPoints(p);
    pointsGained = 0;
    targetField = tf;
    targetId = board->GetUniqueId(tf);
    startField = board->GetPlayerField(p);
    startId = board->GetUniqueId(startField);
    if (startField < 0) return false;

    const bool moved = board->MovePlayer(p, tf);
    int level = board->GetAILevel(p);
    if (level < 0 || level >= THINX_LEVEL_COUNT) level = 4;
    const THINX_LEVEL& row = kThinxLevels[level];
    const int pc = board->GetPlayerCount();
    const int perPlayer = pc > 0 ? GOAL_OBJECT_COUNT / pc : 0;
    const int collected = perPlayer - board->GetGoalsLeft(p);
    // Integer arithmetic rounds the threshold down. With six goals per player and 75 percent, 6 *
    // 75 / 100 gives 4, so the wand is considered from the fourth collected goal on.
    const bool wandReady = collected >= perPlayer * row.wandPercent / 100;

    int direction = 0;
    // A walk that ends on the goal needs no wand, hence the wand is looked at only in the other
    // branch.
    if (moved && tf == board->GetCurrentGoalField(p)) {
        reachesGoal = 1;
        board->CollectGoal(p);
        noPlayersLeft = board->CountActivePlayers(false, AI_LEVEL_NONE) == 0 ? 1 : 0;
    } else if (moved && row.wandAllowed && wandReady && board->FindMagicWandDirection(p, direction)) {
        const int here = board->GetPlayerField(p);
        const int goalField = board->GetCurrentGoalField(p);
        // Each failure below takes back just what has been done so far. The wand fields of the
        // record are filled only after both steps succeeded, so UndoMove does not reverse a wand
        // that was never applied.
        if (!board->UseMagicWand(p, here, direction)) {
            board->MovePlayer(p, startField);
            return false;
        }
        if (!board->MovePlayer(p, goalField)) {
            board->UndoMagicWand(p, here, direction);
            board->MovePlayer(p, startField);
            return false;
        }
        wandField = here;
        wandDirection = direction;
        targetField = goalField;
        targetId = board->GetUniqueId(goalField);
        reachesGoal = 1;
        board->CollectGoal(p);
        noPlayersLeft = board->CountActivePlayers(false, AI_LEVEL_NONE) == 0 ? 1 : 0;
        // Uses the spare entry behind the walk. After 3 steps the goal id goes to path[4] and
        // stepCount becomes 4, so the wand's jump counts as a step in the score too.
        if (path) path[stepCount + 1] = targetId;
        ++stepCount;
        usesWand = 1;
    }
    if (!moved) return false;
    // Five steps to the goal earn 190 points, five steps elsewhere cost 10. A player holding only
    // 6 points drops to 0, and pointsGained is then -6 rather than -10.
    board->AddPoints(p, reachesGoal ? 38 * stepCount : -2 * stepCount);
    // the actual change (after the floor at 0); a score far out of range is clamped
    const int64_t gained = static_cast<int64_t>(board->GetPoints(p)) - pointsBefore;
    pointsGained = gained > INT32_MAX ? INT32_MAX : gained < INT32_MIN ? INT32_MIN : static_cast<int>(gained);
    return true;
}

// Puts the player straight back on the start field and removes the wand's effect after that. The
// record itself keeps its values, so the move can still be scored and copied later.
bool THINX_MOVE::UndoMove() {
    if (!board || player < 0 || player >= MAX_PLAYERS) return false;
    const int p = player;
    if (reachesGoal) board->UncollectGoal(p);
    // Subtracting pointsGained would not do, as that value may have been clamped.
    board->players[p].points = pointsBefore; // the score before the move, exactly
    if (!board->MovePlayer(p, startField)) {
        LogTrace("THINX::ERROR: UndoMove() -> cant move player %d back to src position index [%03d]", p,
                 startField);
        return false;
    }
    if (usesWand) board->UndoMagicWand(p, wandField, wandDirection);
    return true;
}

// Refills the record for a different walk by playing it and undoing it at once, which leaves the
// board unchanged. The board must already be in the state after the push, since the last id is
// looked up there to find the target field.
bool THINX_MOVE::RebuildWalk(const int32_t* ids, int count) {
    if (!board || !ids || count < 1) return false;
    // SetupMove only ever sets these flags, so marks of the former walk would survive without this
    // reset.
    reachesGoal = 0;
    noPlayersLeft = 0;
    usesWand = 0;
    wandDirection = 0;
    wandField = -1;
    lostPath = 1;
    const int field = board->FindFieldOfId(ids[count - 1]);
    if (field < 0) return false;
    if (!SetupMove(field, count - 1, ids, false)) return false;
    return UndoMove();
}

// ---- search ----------------------------------------------------------------------------------

THINX_SEARCH::~THINX_SEARCH() {
    Clear();
}

uint64_t THINX_SEARCH::PathSteps() const {
    uint64_t n = 0;
    for (const THINX_PATHS& p : paths_)
        n += p.Steps();
    return n;
}

void THINX_SEARCH::Clear() {
    // The list holds pointers into the arena and is dropped together with it. The root returned by
    // Run dies here too.
    if (leaves_) CORV_FREEMEM(leaves_);
    leaves_ = nullptr;
    leafCount_ = leafCapacity_ = 0;
    arena_.Release();
}

int THINX_SEARCH::PlayerLevel(int player) const {
    const int level = board_->GetAILevel(player);
    return (level >= 0 && level < THINX_LEVEL_COUNT) ? level : 4;
}

THINX_NODE* THINX_SEARCH::NewNode() {
    void* mem = arena_.Alloc(sizeof(THINX_NODE));
    if (!mem) return nullptr;
    if (arena_.Reserved() > peakBytes_) peakBytes_ = arena_.Reserved();
    // Constructed in place; the destructor never runs, so a node must not own heap memory. Its
    // path comes from the arena for this reason.
    return new (mem) THINX_NODE();
}

// A board the search can play on: every field of the playing area holds a tile, the stack tile
// waits on its insert field and no other ring field holds one (a push would otherwise stop half
// way and could not be taken back), and the players stand inside the area.
bool THINX_SEARCH::Searchable(const BASEMAP& b) {
    if (!b.IsInitialized() || b.GetWidth() != BOARD_WIDTH || b.GetHeight() != BOARD_HEIGHT) return false;
    const int stackField = b.GetStackField();
    if (stackField < 0 || !b.GetStackTile() || b.GetMapField(stackField) != b.GetStackTile()) return false;
    for (int f = 0; f < BOARD_FIELDS; ++f) {
        const bool inner = THINX_PATHS::IndexOfField(f) >= 0;
        const MAP_FIELD* t = b.GetMapField(f);
        // An inner field fails when empty, a ring field fails when it holds a tile other than the
        // waiting stack tile.
        if (inner ? !t : (t && f != stackField)) return false;
    }
    for (int i = 0; i < b.GetPlayerCount(); ++i)
        if (THINX_PATHS::IndexOfField(b.GetPlayerField(i)) < 0) return false;
    return true;
}

// Builds and scores the whole tree for the current player and returns its root, or null on
// failure. The search works directly on the given board, which the caller keeps alive until
// FinalMove is done. The root stays valid until the next Run or Clear.
THINX_NODE* THINX_SEARCH::Run(BASEMAP* copy, int level) {
    Clear();
    board_ = copy;
    nodesBuilt_ = 0;
    peakBytes_ = 0;
    if (!board_ || !board_->IsInitialized()) return nullptr;
    if (!Searchable(*board_)) {
        LogError("THINX::Compute: the board cannot be searched (tiles missing or out of place).");
        return nullptr;
    }
    const int pc = board_->GetPlayerCount();
    aiPlayer_ = board_->GetCurrentPlayer();
    if (pc < 1 || aiPlayer_ < 0 || aiPlayer_ >= pc) return nullptr;
    aiLevel_ = (level >= 0 && level < THINX_LEVEL_COUNT) ? level : THINX_DEFAULT_LEVEL;
    level_ = &kThinxLevels[aiLevel_];
    const int active = board_->CountActivePlayers(false, AI_LEVEL_NONE);
    // With more than two active players only the first move is examined. With two, a factor of 1
    // gives 2 * 1 + 1 = 3 levels and a factor of 2 gives 5, before the limits below apply.
    maxDepth_ = active > 2 ? 1 : active * level_->depthFactor + 1;
    // A single player (a riddle) has one turn: the game is over after it.
    if (pc == 1) maxDepth_ = 1;
    if (plyLimit_ > 0 && maxDepth_ > plyLimit_) maxDepth_ = plyLimit_;
    if (maxDepth_ > THINX_MAX_DEPTH) maxDepth_ = THINX_MAX_DEPTH;
    std::memset(depthFlag_, 0, sizeof depthFlag_);
    bestValueSeen_ = 0.0f;

    THINX_MOVE dummy;
    dummy.board = board_;
    // The root pretends that the player before the current one has just moved, so Expand finds the
    // current player as next. For player 0 of three this is player 2.
    dummy.player = aiPlayer_ > 0 ? aiPlayer_ - 1 : pc - 1;
    THINX_NODE* root = NewNode();
    if (!root) return nullptr;
    if (!Construct(root, nullptr, dummy, 0)) return nullptr;
    return root;
}

// Fills a node and grows the subtree below it, through Expand, GenerateChildren and AddChild back
// to here. The board must already show the position after the move. Only the root, at depth 0,
// triggers the scoring, once the tree is complete.
bool THINX_SEARCH::Construct(THINX_NODE* node, THINX_NODE* parent, const THINX_MOVE& move, int depth) {
    ++nodesBuilt_;
    node->ok = false;
    if (!parent && depth != 0) return false;
    node->parent = parent;
    node->depth = depth;
    if (!node->move.CopyFrom(move, &arena_)) return false;
    node->ok = Expand(node);
    if (!parent && node->ok) ScoreLeaves(node);
    return node->ok;
}

// Tries each permitted push for the next player and lets GenerateChildren add the walks. True also
// covers a node that stays a leaf; false means that something failed and the tree cannot be relied
// on.
bool THINX_SEARCH::Expand(THINX_NODE* node) {
    if (!ShouldExpand(node)) return true;
    const int pc = board_->GetPlayerCount();
    const int mover = node->move.player;
    int next = -1;
    // Goes round the table starting behind the mover and skips finished players. With three
    // players and mover 1 it tries 2, then 0, then stops.
    for (int j = mover, n = 0; n < pc; ++n) {
        j = j + 1 >= pc ? 0 : j + 1;
        if (j == mover) break;
        if (!board_->HasFinished(j)) {
            next = j;
            break;
        }
    }
    // A board with a single player (a riddle): that player moves again.
    if (next < 0 && pc == 1 && !board_->HasFinished(mover)) next = mover;
    if (next < 0) return true;

    const int d = node->depth;
    // One table per depth is enough because only one node per depth is being expanded at any time.
    // It is reset per node, so walks are compared across all pushes of that node.
    for (int f = 0; f < BOARD_FIELDS; ++f) {
        shortest_[d][f] = kNoLength;
        longest_[d][f] = 0;
    }
    const int stackSlot = board_->GetStackSlot();
    const int blockedSlot = board_->GetBlockedSlot();
    const MAP_FIELD* stack = board_->GetStackTile();
    if (stackSlot < 0 || stackSlot >= INSERT_SLOT_COUNT || !stack) return false;
    // A straight tile looks the same after half a turn, so two rotations cover it.
    const int turns = stack->tileType == TILE_STRAIGHT ? 2 : 4;
    // Every candidate board is this one with one line pushed on: the path answers start from it.
    if (!nodeBoard_[d].Load(*board_)) return false;
    // Runs once round the slots, beginning after the stack tile's slot and ending on reaching it
    // again; that slot itself is not tried.
    for (int slot = board_->NextInsertSlot(stackSlot); slot != stackSlot;
         slot = board_->NextInsertSlot(slot)) {
        if (slot == blockedSlot) continue;
        for (int r = 0; r < turns; ++r) {
            THINX_MOVE move;
            move.board = board_;
            move.player = next;
            if (!move.ApplyShift(InsertSlotField(slot), r)) return false;
            const bool ok = GenerateChildren(node, move);
            // UndoShift stands first so that the push is taken back even when building the
            // children failed.
            if (!move.UndoShift() || !ok) return false;
        }
    }
    return true;
}

// Sorts the players by points and gives the leader 100, then one step less for each real drop in
// points; equal scores share a rank. Four players with 50, 30, 30 and 10 points have a step of 25
// and get 100, 75, 75 and 50.
void THINX_SEARCH::RankValues(float rank[MAX_PLAYERS]) const {
    const int n = board_->GetPlayerCount();
    int order[MAX_PLAYERS] = {0, 1, 2, 3};
    for (int i = 0; i < n; ++i) {
        int best = i;
        for (int j = i + 1; j < n; ++j)
            if (board_->GetPoints(order[j]) > board_->GetPoints(order[best])) best = j;
        const int t = order[i];
        order[i] = order[best];
        order[best] = t;
    }
    const float step = 100.0f / static_cast<float>(n);
    for (int i = 0; i < MAX_PLAYERS; ++i)
        rank[i] = 0.0f;
    rank[order[0]] = 100.0f;
    for (int i = 1; i < n; ++i)
        rank[order[i]] = board_->GetPoints(order[i]) < board_->GetPoints(order[i - 1])
                             ? rank[order[i - 1]] - step
                             : rank[order[i - 1]];
    // The searching player loses one more step when it trails the leader in goals as well as in
    // points.
    if (board_->GetCurrentPlayer() == aiPlayer_ && order[0] != aiPlayer_ &&
        board_->GetGoalsLeft(aiPlayer_) > board_->GetGoalsLeft(order[0]))
        rank[aiPlayer_] -= step;
}

// Rates the position after the node's move from player p's side and stores the parts that deeper
// nodes build on. It also writes to the parent, so it should run once per node, before any
// children are made.
float THINX_SEARCH::Evaluate(THINX_NODE* node, int p) {
    node->aiPlayerPoints = board_->GetPoints(aiPlayer_);
    float rank[MAX_PLAYERS];
    RankValues(rank);
    const int n = board_->GetPlayerCount();
    int same = 0;
    for (int q = 0; q < n; ++q)
        if (q != p && rank[q] == rank[p]) ++same;
    float value = rank[p] - 5.0f * static_cast<float>(same);
    // The rank outweighs the points of a single short walk. Sharing the lead with one player after
    // gaining 190 gives 10 * (100 - 5) + 190 = 1140.
    value = 10.0f * value + static_cast<float>(node->move.pointsGained);
    THINX_NODE* parent = node->parent;
    // Opponents' nodes carry on the sums of their parent, while a move of the searching player
    // starts afresh.
    if (parent && node->move.player != aiPlayer_) {
        node->blockValue = parent->blockValue;
        node->pathValue = parent->pathValue;
    } else {
        node->blockValue = 0;
        node->pathValue = 0.0f;
    }
    if (node->depth > 0 && parent) {
        if (p == aiPlayer_) {
            // The searching player's value moves into pathValue, and value is cleared so that it
            // is not added twice below. The opponents' replies then inherit it as their base.
            node->pathValue = static_cast<float>(parent->blockValue) + value + node->pathValue;
            value = 0.0f;
        } else if (!node->move.reachesGoal) {
            node->blockValue += 1;
        }
    }
    value = node->pathValue + value;
    node->value = value;
    // From now on GenerateChildren adds no more walks short of the goal under this parent. Those
    // added earlier stay in the list.
    if (parent && node->move.reachesGoal) parent->nextPlayerCanReachGoal = 1;
    return value;
}

// Evaluates the node and decides whether it gets children. Because the best values seen so far are
// updated along the way, the answer depends on the order in which siblings are built.
bool THINX_SEARCH::ShouldExpand(THINX_NODE* node) {
    const float value = Evaluate(node, node->move.player);
    THINX_NODE* parent = node->parent;
    if (parent && value >= parent->bestChildValue) parent->bestChildValue = value;
    bool stop = board_->HasFinished(aiPlayer_);
    // Below the first move, a position after the searching player's own move is followed further
    // only if it beats the best one so far; an equal value stops.
    if (level_->depthFactor > 0 && node->depth > 1 && node->move.player == aiPlayer_) {
        if (value > bestValueSeen_)
            bestValueSeen_ = value;
        else
            stop = true;
    }
    // A reply worse than a sibling already seen stays a leaf. The parent's best was updated above,
    // so a new best is not caught by this test.
    if (node->depth >= 2 && parent && value < parent->bestChildValue) return false;
    return node->depth < maxDepth_ && !stop && !node->move.noPlayersLeft;
}

// Plays the walk, builds the child on the board after it and takes the walk back.
bool THINX_SEARCH::AddChild(THINX_NODE* node, THINX_MOVE& move, int targetField, int steps,
                            const int32_t* path) {
    THINX_NODE* child = NewNode();
    if (!child) return false;
    child->move.CopyFrom(move, &arena_);
    // The walk must be on the board before Construct runs, since the child is evaluated and
    // expanded there.
    if (!child->move.SetupMove(targetField, steps, path, false, &arena_)) return false;
    // A child that could not be built is left out of the list, but its walk is undone all the same
    // and the search goes on.
    if (Construct(child, node, child->move, node->depth + 1)) {
        if (node->lastChild)
            node->lastChild->next = child;
        else
            node->firstChild = child;
        node->lastChild = child;
        depthFlag_[node->depth] = 1;
    }
    return child->move.UndoMove();
}

// Adds the walks of one player for one push, which must already be on the board. There are three
// cases: the goal can be reached, only fields near it can, or the player cannot move. A push that
// yields no child still returns true.
bool THINX_SEARCH::GenerateChildren(THINX_NODE* node, THINX_MOVE& move) {
    const int p = move.player;
    const int startField = board_->GetPlayerField(p);
    const int goalField = board_->GetCurrentGoalField(p);
    const int startId = board_->GetUniqueId(startField);
    const int goalId = board_->GetUniqueId(goalField);
    if (startId < 0 || goalId < 0) return false;
    const int d = node->depth;
    // The children built below search their own boards with the next depth's paths.
    THINX_PATHS& paths = paths_[d];
    const int slot = InsertSlotOfField(move.stackField);
    const MAP_FIELD* entering = board_->GetMapField(THINX_PATHS::FieldOfIndex(THINX_PATHS::EntryIndex(slot)));
    if (slot < 0 || !entering) return false;
    // The path tables are derived from the node's board plus the pushed line. The entering tile is
    // read from the real board because its bounds there already include the rotation.
    paths.LoadShifted(nodeBoard_[d], slot, entering->bounds);
    const int s = THINX_PATHS::IndexOfField(startField);
    const int t = THINX_PATHS::IndexOfField(goalField);
    if (s < 0 || t < 0) return false;
    // The mover's own level applies here, so opponents are simulated with their habits and not
    // with those of the searching player.
    const THINX_LEVEL& row = kThinxLevels[PlayerLevel(p)];
    // Ids are needed only at the first level, because FinalMove copies one of those moves. Deeper
    // nodes carry just the length, which is enough for the points.
    const bool rootChild = d == 0;
    int32_t ids[THINX_PATHS::kNodes + 1];
    // a path of nodes as the unique ids of the board's tiles
    auto toIds = [this, &ids](int n) {
        for (int i = 0; i < n; ++i)
            ids[i] = board_->GetUniqueId(THINX_PATHS::FieldOfIndex(ids[i]));
    };

    // Lengths count nodes, start and end included, so a walk has one step less. Zero or less means
    // the goal cannot be reached.
    const int shortest = paths.ShortestLength(s, t);
    if (shortest > 0) {
        int length;
        if (IsLongest(row.pathLimit)) {
            length = paths.LongestLength(s, t);
        } else if (row.pathLimit == -1) {
            // A fair coin between the longest and the shortest path; the shortest when the
            // longest has more than 16 nodes.
            length = shortest;
            if (TimerRandomRange(0, 1) == 1) {
                // A result above 16 only says that the limit was exceeded, so the shortest length
                // stays in force.
                const int longest = paths.LongestLength(s, t, 16);
                if (longest <= 16) length = longest;
            }
        } else {
            length = shortest;
            // With a limit of 10, ten nodes or nine steps are still walked, while eleven nodes
            // yield no child for this push.
            if (length > row.pathLimit) return true;
        }
        // Keeps only walks that set a new minimum or maximum for this field, which holds down the
        // tree's width. Lengths 5, 7, 6 arriving in that order add the first two; 6 lies between
        // them and is skipped. Of equal lengths the first push found wins.
        if (length < shortest_[d][goalField] || length > longest_[d][goalField]) {
            if (length < shortest_[d][goalField]) shortest_[d][goalField] = static_cast<int16_t>(length);
            if (length > longest_[d][goalField]) longest_[d][goalField] = static_cast<int16_t>(length);
            const int32_t* path = nullptr;
            if (rootChild) {
                if (paths.FirstPath(s, t, length, ids) != length) return false;
                // The node indices must be translated while the push is on the board, as the tile
                // on a field changes with it.
                toIds(length);
                path = ids;
            }
            if (!AddChild(node, move, goalField, length - 1, path)) return false;
        }
        return true;
    }

    int ends[THINX_PATHS::kNodes];
    // Reached only when the goal is cut off; these are the fields from which the player is as
    // close as it can get.
    const int endCount = paths.NearestEnds(s, t, ends);
    if (endCount > 0) {
        if (node->nextPlayerCanReachGoal) return true;
        for (int i = 0; i < endCount; ++i) {
            const int e = ends[i];
            int length;
            if (IsLongest(row.pathLimit)) {
                // The preference turns round without a goal: a level that walks the longest way to
                // the goal takes the shortest one here, the others the longest.
                length = paths.ShortestLength(s, e);
            } else {
                length = paths.LongestLength(s, e, row.pathLimit >= 0 ? row.pathLimit : -1);
                // The next end field may still be within the limit, so only this one is skipped.
                if (row.pathLimit >= 0 && length > row.pathLimit) continue;
            }
            const int f = THINX_PATHS::FieldOfIndex(e);
            if (length < shortest_[d][f] || length > longest_[d][f]) {
                if (length < shortest_[d][f]) shortest_[d][f] = static_cast<int16_t>(length);
                if (length > longest_[d][f]) longest_[d][f] = static_cast<int16_t>(length);
                const int32_t* path = nullptr;
                if (rootChild) {
                    if (paths.FirstPath(s, e, length, ids) != length) return false;
                    toIds(length);
                    path = ids;
                }
                if (!AddChild(node, move, f, length - 1, path)) return false;
            }
        }
        return true;
    }

    // No path at all: the player stays where it is.
    if (node->nextPlayerCanReachGoal) return true;
    // Below the root a standing player gets a node only while the depth is less than the number of
    // active players and no child was added at this depth. That flag holds for the whole run, not
    // just for this node.
    if (d != 0 && (d >= board_->CountActivePlayers(false, AI_LEVEL_NONE) || depthFlag_[d])) return true;
    THINX_NODE* child = NewNode();
    if (!child) return false;
    // SetupMove is not called: nobody walks and no points change, so there is nothing to undo
    // afterwards. Target and start are simply the same field.
    child->move.CopyFrom(move, &arena_);
    child->move.startField = child->move.targetField = startField;
    child->move.startId = child->move.targetId = startId;
    if (Construct(child, node, child->move, d + 1)) {
        if (node->lastChild)
            node->lastChild->next = child;
        else
            node->firstChild = child;
        node->lastChild = child;
        depthFlag_[d] = 1;
    }
    return true;
}

// Walks the finished tree, drops inferior replies and gathers the leaves for scoring. It has to
// wait until all siblings are built, because bestChildValue is final only then.
void THINX_SEARCH::CollectLeaves(THINX_NODE* node, int blocked) {
    THINX_NODE* prev = nullptr;
    for (THINX_NODE* c = node->firstChild; c;) {
        // Read first because the child may be unlinked below.
        THINX_NODE* next = c->next;
        node->blockValue = blocked;
        // The root has no parent and keeps every first move as a candidate. Elsewhere replies of
        // 900, 950 and 950 lose the 900. Unlinked nodes stay in the arena until it is released.
        if (node->parent && c->value < node->bestChildValue) {
            // only the best replies stay in the tree
            if (prev)
                prev->next = next;
            else
                node->firstChild = next;
            if (node->lastChild == c) node->lastChild = prev;
            c = next;
            continue;
        }
        const int childBlocked =
            (level_->blockBonus && c->move.player != aiPlayer_ && !node->nextPlayerCanReachGoal) ? blocked + 1
                                                                                                 : blocked;
        CollectLeaves(c, childBlocked);
        prev = c;
        c = next;
    }
    // A root without children is not a leaf, since there would be no move to score.
    if (node->parent && !node->firstChild) {
        if (leafCount_ == leafCapacity_) {
            const int cap = leafCapacity_ ? leafCapacity_ * 2 : 256;
            auto* grown =
                static_cast<THINX_NODE**>(CORV_GETMEM(static_cast<uint32_t>(cap * sizeof(THINX_NODE*))));
            // The old list stays intact when it cannot grow; this leaf then takes no part in the
            // scoring.
            if (!grown) return;
            if (leaves_) {
                std::memcpy(grown, leaves_, static_cast<size_t>(leafCount_) * sizeof(THINX_NODE*));
                CORV_FREEMEM(leaves_);
            }
            leaves_ = grown;
            leafCapacity_ = cap;
            if (arena_.Reserved() + static_cast<size_t>(cap) * sizeof(THINX_NODE*) > peakBytes_)
                peakBytes_ = arena_.Reserved() + static_cast<size_t>(cap) * sizeof(THINX_NODE*);
        }
        leaves_[leafCount_++] = node;
    }
}

// Each leaf rates the first move it descends from, and that move keeps the highest rating of its
// leaves. All moves have been undone by now, so the board shows the starting position.
void THINX_SEARCH::ScoreLeaves(THINX_NODE* root) {
    leafCount_ = 0;
    CollectLeaves(root, 0);
    const int active = board_->CountActivePlayers(false, AI_LEVEL_NONE);
    const int limit = level_->pathLimit;
    const bool aiHasGoals = board_->GetGoalsLeft(aiPlayer_) > 0;
    const bool nextHasOneGoal = board_->GetGoalsLeft(board_->NextActivePlayer(aiPlayer_)) == 1;
    for (int i = 0; i < leafCount_; ++i) {
        THINX_NODE* leaf = leaves_[i];
        THINX_NODE* d1 = leaf;
        // Climbs to the ancestor at depth 1, the move that could actually be played.
        while (d1->depth > 1 && d1->parent)
            d1 = d1->parent;
        const THINX_MOVE& m = d1->move;
        double e = static_cast<double>(m.pointsGained) + leaf->aiPlayerPoints + 99999.0;
        if (m.reachesGoal) {
            if (m.stepCount <= level_->detourSteps) {
                // For a limit of -1 the bonus stops growing at 16 steps, 16 * 38 = 608: 12 steps
                // add 456, and 20 steps add 608.
                if (limit == -1)
                    e += m.stepCount <= 16 ? 38.0 * m.stepCount : 608.0;
                else
                    e += 38.0 * m.stepCount;
            }
            if (m.usesWand && limit < 81) e += 100.0;
        } else if (!root->nextPlayerCanReachGoal) {
            if (LimitIsBounded(limit))
                e += 38.0 * m.stepCount;
            else if (m.stepCount > 0)
                e += 18.0 * (12 - m.stepCount);
        }
        if (level_->blockBonus && !m.reachesGoal) {
            double b = aiHasGoals ? 250.0 : 500.0;
            // Shared among the opponents and reduced for deep leaves. The depth term is an integer
            // division: with two active players a leaf at depth 3 divides by 2 / 3 + 1 = 1 and one
            // at depth 5 by 4 / 3 + 1 = 2.
            if (active > 1) b = b / (active - 1);
            if (leaf->depth > 1) b = b / ((leaf->depth - 1) / (active + 1) + 1);
            e += b * leaf->blockValue;
        }
        // Applies when the next player needs one last goal and can reach it after this first move.
        // Subtracting 99999 cancels the base added above, which puts the move far behind those
        // without this danger; bounded levels lose only the points gained.
        if (leaf->move.player == aiPlayer_ && active < 3 && d1->nextPlayerCanReachGoal && nextHasOneGoal) {
            if (LimitIsBounded(limit))
                e -= m.pointsGained;
            else
                e -= 99999.0;
        }
        // The values still hold what Evaluate stored, so a rating below that changes nothing.
        if (d1->value < e) d1->value = static_cast<float>(e);
        if (root->value < e) root->value = static_cast<float>(e);
    }
}

// Picks one of the best first moves and, for levels with a detour, may bend its walk. The result
// owns its path on the heap and outlives the tree. False means that there was no move or no
// memory.
bool THINX_SEARCH::FinalMove(THINX_NODE* root, THINX_MOVE& result) {
    if (!root || !root->firstChild) return false;
    float best = root->firstChild->value;
    for (const THINX_NODE* c = root->firstChild; c; c = c->next)
        if (c->value > best) best = c->value;
    int count = 0;
    for (const THINX_NODE* c = root->firstChild; c; c = c->next)
        if (c->value == best) ++count;
    // Ties are broken at random unless the first best is requested. Comparing floats for equality
    // works because best was taken from one of these nodes.
    int pick = firstBest_ ? 0 : TimerRandomRange(0, count - 1);
    const THINX_NODE* chosen = nullptr;
    // The countdown runs only on tied nodes: with pick at 1 the first is passed over and the
    // second chosen.
    for (const THINX_NODE* c = root->firstChild; c && !chosen; c = c->next)
        if (c->value == best && pick-- == 0) chosen = c;
    if (!chosen || !result.CopyFrom(chosen->move, nullptr)) return false;

    const THINX_LEVEL& row = *level_;
    if (!row.detour || result.stepCount <= row.detourSteps || result.usesWand || !result.path) return true;
    // Push the tile in again as recorded; a refused push keeps the move as it is.
    THINX_MOVE shift;
    shift.board = board_;
    shift.player = result.player;
    // The path ids describe the board after the push, so the graph has to be built from that
    // state.
    if (!shift.ApplyShift(result.stackField, result.rotations, true)) return true;
    int32_t ids[MAX_PATH_LEN + 2];
    int count2 = result.stepCount + 1;
    std::memcpy(ids, result.path, static_cast<size_t>(count2) * sizeof(int32_t));
    // DetourFrom changes ids and the count in place, which is why it works on a copy of the path.
    if (graph_.InitFromBoard(*board_) && graph_.DetourFrom(ids, row.detourSteps, count2)) {
        // The new walk is tried on a separate record, so result is replaced only when rebuilding
        // succeeded.
        THINX_MOVE bent;
        bent.CopyFrom(result, nullptr);
        if (bent.RebuildWalk(ids, count2)) result.CopyFrom(bent, nullptr);
    }
    // Returns the board copy to the starting position.
    shift.UndoShift();
    return true;
}

// ---- THINX -----------------------------------------------------------------------------------

THINX::THINX(int level, BASEMAP* board) : board_(board) {
    if (level >= 0 && level < THINX_LEVEL_COUNT) level_ = level;
    ok_ = true;
    LogInfo("THINX:: initialized successful!");
}

THINX::~THINX() {
    // The worker uses this object until it clears running_, so members must not go away earlier.
    while (running_.load(std::memory_order_acquire))
        SleepMs(1);
    if (threadOpen_) ThreadClose(&thread_);
    threadOpen_ = false;
    result_.FreePath();
    LogInfo("THINX:: removed successful!");
}

void THINX::ClearResult() {
    result_.FreePath();
    hasResult_ = false;
    // Minus one means no result, as opposed to 0 for a move without steps.
    resultCount_ = -1;
    std::memset(resultPath_, 0, sizeof resultPath_);
}

bool THINX::Prepare(BASEMAP* board) {
    // the result and the board belong to a running search until it reports
    if (!IsIdle() || !board || !board->IsInitialized()) return false;
    board_ = board;
    ClearResult();
    const int cur = board->GetCurrentPlayer();
    // Only a computer player brings its own level; for others the level set before stays in use.
    if (board->IsAIPlayer(cur)) {
        const int level = board->GetAILevel(cur);
        if (level >= 0 && level < THINX_LEVEL_COUNT) level_ = level;
    }
    return true;
}

// Searches on the calling thread and returns the move, or null while a worker is active.
const THINX_MOVE* THINX::Compute() {
    if (!IsIdle()) return nullptr; // a search thread owns the result
    const THINX_MOVE* result = nullptr;
    if (!board_ || !board_->IsInitialized())
        ClearResult();
    else
        result = Search(new (std::nothrow) BASEMAP(*board_));
    // a caller that polls the flag (e.g. after a failed thread start) sees this search as done
    finished_.store(1, std::memory_order_release);
    return result;
}

// Takes ownership of the copy and deletes it on every way out, also when it or the search object
// could not be allocated.
const THINX_MOVE* THINX::Search(BASEMAP* copy) {
    const auto started = std::chrono::steady_clock::now();
    ClearResult();
    nodesBuilt_ = 0;
    peakBytes_ = 0;
    pathSteps_ = 0;
    THINX_SEARCH* search = new (std::nothrow) THINX_SEARCH();
    if (!copy || !search || !copy->IsInitialized()) {
        LogError("THINX::Compute: no memory for the search.");
        delete copy;
        delete search;
        return nullptr;
    }
    search->SetPlyLimit(plyLimit_);
    search->SetFirstBest(firstBest_);
    THINX_NODE* root = search->Run(copy, level_);
    if (root) {
        if (dumpTree_) search->DumpTree(root, false);
        // Must run before the search is deleted, because the root lives in its arena.
        if (search->FinalMove(root, result_)) {
            hasResult_ = true;
            resultCount_ = result_.stepCount;
            // Skips the start tile, so resultPath_ lists just the tiles entered. Entries are 0
            // when the move has no path.
            for (int i = 0; i < result_.stepCount && i < MAX_PATH_LEN; ++i)
                resultPath_[i] = result_.path ? result_.path[i + 1] : 0;
            // The move was made on the copy, which is deleted below; the caller needs it tied to
            // the real board.
            result_.board = board_;
        }
    }
    nodesBuilt_ = search->NodesBuilt();
    // the tree's arena and leaf list, the search object and the board copy with its tile storage
    peakBytes_ = search->PeakBytes() + sizeof(THINX_SEARCH) + sizeof(BASEMAP) +
                 BOARD_FIELDS * (sizeof(MAP_FIELD*) + sizeof(MAP_FIELD) + 1);
    pathSteps_ = search->PathSteps();
    if (keepCopy_) keepCopy_->CopyFrom(*copy);
    delete search;
    delete copy;
    searchUs_ = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)
            .count());
    return Result();
}

void THINX::ThreadMain(void* self) {
    THINX* t = static_cast<THINX*>(self);
    BASEMAP* copy = t->pendingCopy_;
    // Ownership of the copy passes to Search, and clearing the pointer keeps it from being
    // released twice.
    t->pendingCopy_ = nullptr;
    // As long as a gate is set and closed, the worker waits here before it starts searching.
    while (t->holdGate_ && t->holdGate_->load(std::memory_order_acquire))
        YieldSlice();
    t->Search(copy);
    // The thread record belongs to this object: report the end before the flags let the owner go.
    ThreadExit(&t->thread_, 0);
    // Idle before finished: a caller that sees the search finished may start the next one at once.
    t->idle_.store(1, std::memory_order_release);
    t->finished_.store(1, std::memory_order_release);
    // The last touch of this object; the destructor and Start wait for it.
    t->running_.store(0, std::memory_order_release);
}

// Starts a search on a worker thread and returns at once. False leaves the object idle, or
// untouched if a search was already running.
bool THINX::Start(BASEMAP* board) {
    if (!IsIdle()) return false;
    // a thread that has reported idle may still be on its way out
    while (running_.load(std::memory_order_acquire))
        YieldSlice();
    if (!Prepare(board)) return false;
    // The former thread has ended by now; its record must be closed before Thread_Create fills it
    // again.
    if (threadOpen_) {
        ThreadClose(&thread_);
        threadOpen_ = false;
    }
    // The copy is taken here, on the game thread: the game goes on changing its board (walking
    // goal objects) while the search runs.
    pendingCopy_ = new (std::nothrow) BASEMAP(*board);
    if (!pendingCopy_ || !pendingCopy_->IsInitialized()) {
        LogError("THINX::Start: no memory for the board copy.");
        delete pendingCopy_;
        pendingCopy_ = nullptr;
        return false;
    }
    // The flags are set before the thread exists. Set afterwards, they could overwrite what a
    // quick worker has already reported.
    finished_.store(0, std::memory_order_relaxed);
    idle_.store(0, std::memory_order_relaxed);
    running_.store(1, std::memory_order_release);
    if (Thread_Create(&thread_, &THINX::ThreadMain, this, 1, THINX_STACK_BYTES) != 0) {
        // No worker took over the copy, so it is released here and the object becomes idle again;
        // finished_ stays 0 until Compute runs.
        delete pendingCopy_;
        pendingCopy_ = nullptr;
        running_.store(0, std::memory_order_relaxed);
        idle_.store(1, std::memory_order_release);
        return false;
    }
    threadOpen_ = true;
    return true;
}
