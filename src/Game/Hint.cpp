/*
 * Finds a suggested turn for the player on turn and turns it into intents. ComputeHint and
 * HintSearch::Start both search a view with the other seats' goals hidden; HintFromResult then
 * replays the found push on a further copy, because the walk comes as tile ids and must be given
 * as fields. HintIntents measures the finished hint against the board before the push,
 * HintPathFits against the board after it. In HintSearch each successful Start has to be collected
 * by Take before the next one, and view_ must stay unchanged in between, since Take reads it
 * again.
 */
#include "Game/Hint.h"

#include "Ai/Graph.h"
#include "Base/LogSys.h"

namespace corv {

namespace {

bool Fail(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}

// Tries zero to three turns and returns the smallest count, so a straight tile needs one at most:
// from 5 (north and south) to 10 (east and west) is 1, from 3 to 12 is 2. Two different shapes
// never meet and give -1.
int TurnsBetween(int from, int to) {
    for (int k = 0; k < 4; ++k) {
        if (from == to) return k;
        from = RotateBoundsCW(from);
    }
    return -1;
}

// Walks ids (unique ids) on the board as it stands: every step between open neighbours.
bool WalkFits(const BASEMAP& board, const std::vector<int>& fields) {
    if (fields.empty()) return false;
    GRAPH g;
    if (!g.InitFromBoard(board)) return false;
    // Nodes are looked up by tile id, so each field is translated first. The first step without an
    // open connection leaves at null, which ends the loop and fails the walk.
    const GRAPHNODE* at = g.FindNode(board.GetUniqueId(fields[0]));
    for (size_t k = 1; at && k < fields.size(); ++k) {
        const int id = board.GetUniqueId(fields[k]);
        const GRAPHNODE* next = nullptr;
        for (int s = 0; s < at->possible && !next; ++s)
            if (at->connections[s] && !at->closed[s] && at->connections[s]->id == id)
                next = at->connections[s];
        at = next;
    }
    return at != nullptr;
}

// Shared by the blocking and the threaded search, so that both are set up alike and answer alike.
bool PrepareThinker(THINX& thinker) {
    thinker.SetPlyLimit(1);
    thinker.SetFirstBest(true);
    return thinker.IsOk();
}

} // namespace

// The first reason that applies is returned, so the order matters: the range check has to come
// before the calls that take seat as a player index.
HintRefusal HintRefused(const BASEMAP& board, int seat, bool riddleLost, bool tutorial) {
    if (tutorial) return HintRefusal::Tutorial;
    if (seat < 0 || seat >= board.GetPlayerCount() || seat != board.GetCurrentPlayer())
        return HintRefusal::NotOnTurn;
    if (board.IsAIPlayer(seat)) return HintRefusal::Computer;
    if (board.HasFinished(seat)) return HintRefusal::Finished;
    if (board.turn.riddle == 1 && !riddleLost) return HintRefusal::Riddle;
    if (board.turn.state != TURN_SHIFT) return HintRefusal::NotPushing;
    return HintRefusal::None;
}

int ChargeHint(BASEMAP& board, int seat) {
    if (seat < 0 || seat >= board.GetPlayerCount()) return 0;
    // The charge is measured rather than assumed: a seat with 30 points whose score stops at zero
    // pays 30, not 50.
    const int before = board.GetPoints(seat);
    board.AddPoints(seat, -kHintCost);
    return before - board.GetPoints(seat);
}

bool MakeSeatView(const BASEMAP& board, int seat, BASEMAP& view) {
    if (!board.IsInitialized() || seat < 0 || seat >= board.GetPlayerCount()) return false;
    if (!view.CopyFrom(board)) return false;
    // Goal 0 is the home object and is copied over the other entries. The number of goals is not
    // touched, so the search still sees how many cards each seat holds.
    for (int i = 0; i < MAX_PLAYERS; ++i) {
        if (i == seat) continue;
        PLAYER& p = view.players[i];
        for (int g = 1; g < MAX_GOALS; ++g)
            p.goals[g] = p.goals[0];
    }
    view.SetAIPlayer(seat, false);
    view.SetAILevel(seat, AI_LEVEL_NONE);
    return true;
}

bool HintFromResult(const BASEMAP& view, const THINX& thinker, HintMove& out, std::string* why) {
    const THINX_MOVE* m = thinker.Result();
    if (!m) return Fail(why, "the search found no move");
    // From here on out is overwritten, so after a false return it may be half filled and must not
    // be used.
    out = HintMove{};
    out.seat = view.GetCurrentPlayer();
    out.spareId = view.GetStackTileId();
    out.insertField = m->stackField;
    out.rotations = m->rotations;
    const MAP_FIELD* spare = view.GetStackTile();
    if (!spare || InsertSlotOfField(m->stackField) < 0) return Fail(why, "the search gave no insert place");
    // The bounds are kept as well as the turns because the player may rotate the spare tile after
    // asking; HintTurnsFrom then counts afresh from how it lies.
    int bounds = spare->bounds;
    for (int k = 0; k < m->rotations; ++k)
        bounds = RotateBoundsCW(bounds);
    out.spareBounds = bounds;

    // The walk is given as tile ids; on the board after the push they name its fields.
    BASEMAP after(view);
    // The push is made on a copy, as view belongs to the thinker and the caller.
    THINX_MOVE shift;
    shift.board = &after;
    shift.player = out.seat;
    if (!after.IsInitialized() || !shift.ApplyShift(m->stackField, m->rotations, true))
        return Fail(why, "the suggested push is refused on the board");
    int steps = m->stepCount;
    // A walk that ends with the wand holds the goal's id after the wand's field; the hint's
    // level does not use the wand, but such a walk is cut there rather than misread.
    if (m->usesWand) --steps;
    // The start is read after the push, which may have carried the figure along with its line. The
    // loop then begins at entry 1, so a walk of 3 steps gives 4 fields.
    out.path.push_back(after.GetPlayerField(out.seat));
    for (int k = 1; k <= steps; ++k) {
        const int field = m->path ? after.FindFieldOfId(m->path[k]) : -1;
        if (field < 0) return Fail(why, "the suggested walk leaves the board");
        out.path.push_back(field);
    }
    // A walk cut before the wand step stops short of the goal, so it does not count as reaching
    // it.
    out.reachesGoal = m->reachesGoal && !m->usesWand;
    if (!WalkFits(after, out.path)) return Fail(why, "the suggested walk does not fit the board");
    return true;
}

bool ComputeHint(const BASEMAP& board, HintMove& out, std::string* why) {
    const int seat = board.GetCurrentPlayer();
    if (seat < 0 || seat >= board.GetPlayerCount()) return Fail(why, "no player is on turn");
    if (board.HasFinished(seat)) return Fail(why, "the player on turn has finished");
    // Declared before thinker, which is given its address, so that the view is destroyed last.
    BASEMAP view(BOARD_WIDTH, BOARD_HEIGHT);
    if (!MakeSeatView(board, seat, view)) return Fail(why, "the board cannot be copied");
    if (!THINX_SEARCH::Searchable(view)) return Fail(why, "the board cannot be searched");
    THINX thinker(kHintLevel, &view);
    if (!PrepareThinker(thinker) || !thinker.Prepare(&view)) return Fail(why, "the search cannot start");
    thinker.Compute();
    return HintFromResult(view, thinker, out, why);
}

int HintTurnsFrom(const HintMove& hint, const BASEMAP& now) {
    const MAP_FIELD* spare = now.GetStackTile();
    if (!spare || now.GetStackTileId() != hint.spareId) return -1;
    return TurnsBetween(spare->bounds, hint.spareBounds);
}

std::vector<Intent> HintIntents(const HintMove& hint, const BASEMAP& now) {
    std::vector<Intent> out;
    // Turns are counted from the board as it is now: a tile lying at 3 for a hint of 12 gets two
    // Rotate intents, one already turned gets none.
    const int turns = HintTurnsFrom(hint, now);
    if (turns < 0 || hint.path.empty()) return out;
    if (now.GetStackField() != hint.insertField)
        out.push_back(Intent::MoveSpareTo(hint.seat, hint.insertField));
    for (int k = 0; k < turns; ++k)
        out.push_back(Intent::Of(IntentKind::Rotate, hint.seat));
    out.push_back(Intent::PushIn(hint.seat, false));
    // A path of one entry means the figure stays, and the turn then ends with the push.
    if (hint.path.size() > 1)
        out.push_back(Intent::WalkAlong(hint.seat, hint.path.data(), static_cast<int>(hint.path.size())));
    return out;
}

// Meant for the time after the push: before it, a figure that the push carries along does not yet
// stand on the first field.
bool HintPathFits(const HintMove& hint, const BASEMAP& now) {
    if (hint.path.empty() || hint.seat < 0 || now.GetPlayerField(hint.seat) != hint.path[0]) return false;
    return WalkFits(now, hint.path);
}

// ---- on its own thread ----------------------------------------------------------------------------

HintSearch::HintSearch() : view_(BOARD_WIDTH, BOARD_HEIGHT), thinker_(kHintLevel, &view_) {
    PrepareThinker(thinker_);
}

bool HintSearch::Start(const BASEMAP& board) {
    // running_ stays true after the search has ended until Take collects the answer. This check
    // must come before view_ is refilled, because the search thread may still be reading it.
    if (running_ || !thinker_.IsIdle()) return false;
    const int seat = board.GetCurrentPlayer();
    if (seat < 0 || seat >= board.GetPlayerCount() || board.HasFinished(seat)) return false;
    if (!MakeSeatView(board, seat, view_) || !THINX_SEARCH::Searchable(view_)) return false;
    if (!thinker_.Start(&view_)) {
        LogError("HINT::Start: the search thread could not be started.");
        return false;
    }
    running_ = true;
    forget_ = false;
    return true;
}

bool HintSearch::Take(HintMove& out, std::string* why) {
    // Cleared first, so that an empty why means nothing to report and a filled one means a search
    // without a usable move.
    if (why) why->clear();
    if (!running_ || !thinker_.IsFinished()) return false;
    // Reset before the result is examined, so that a failed or forgotten search also lets the next
    // Start through.
    running_ = false;
    if (forget_) {
        forget_ = false;
        return false;
    }
    return HintFromResult(view_, thinker_, out, why);
}

} // namespace corv
