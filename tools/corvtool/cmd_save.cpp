// corvtool save dump / save paths: what a saved game holds, and the paths on its board.
#include "Command.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Ai/Graph.h"
#include "Base/BlMem.h"
#include "Board/Basemap.h"
#include "Res/FileLoad.h"

namespace corvtool {
namespace {

// Reads a saved game into board; the exit code of a failure, or 0. complete tells whether every
// block was there.
int LoadBoard(const std::string& file, BASEMAP& board, bool& complete) {
    int32_t size = 0;
    auto* data = static_cast<uint8_t*>(FILE_Load(file.c_str(), nullptr, &size));
    if (!data) return Fail(file, "cannot read the file");
    const LOAD_RESULT r = board.LoadSavedGame(data, static_cast<size_t>(size));
    // The buffer is released before the result is looked at, so a refused file frees it as well;
    // from here on only the board is used.
    FreeMem(data);
    // Only a refused file is an error. A save with blocks missing still returns 0 with complete
    // set to false, so callers can show what was read; on a failure complete keeps the caller's
    // value.
    if (r == LOAD_RESULT::REFUSED) return Fail(file, "not a valid saved game");
    complete = r == LOAD_RESULT::COMPLETE;
    return 0;
}

// Writes n values as a JSON array; v must hold at least n of them. With n at 0 or below the loop
// does not run and an empty array comes out.
void IntArray(Json& j, const int32_t* v, int n) {
    j.BeginArray();
    for (int i = 0; i < n; ++i)
        j.Int(v[i]);
    j.EndArray();
}

// Appends one JSON object for the whole board and changes nothing in it. Values are written as
// stored, flags turned into booleans by a test against 0, so odd contents of a save stay visible.
void DumpBoard(Json& j, const BASEMAP& b, bool complete) {
    j.BeginObject();
    j.Key("complete").Bool(complete);
    j.Key("tiles").BeginArray();
    for (int f = 0; f < b.GetWidth() * b.GetHeight(); ++f) {
        const MAP_FIELD* t = b.GetMapField(f);
        // Fields without a tile are left out, so a place in this array is not a field index;
        // readers have to go by "field".
        if (!t) continue;
        j.BeginObject().Field("field", f).Field("uniqueId", t->uniqueId).Field("position", t->position);
        j.Key("movable").Bool(t->IsMovable());
        j.Field("bounds", t->bounds).Field("tileType", t->tileType).Field("objectId", t->objectId);
        j.Key("players").BeginArray();
        for (int i = 0; i < MAX_PLAYERS; ++i)
            j.Int(t->players[i]);
        j.EndArray().EndObject();
    }
    j.EndArray();
    j.Field("stackSlot", b.GetStackSlot()).Field("blockedSlot", b.GetBlockedSlot());
    j.Field("stackField", b.GetStackField()).Field("stackTileId", b.GetStackTileId());
    j.Key("players").BeginArray();
    // The unused player records are written too; playerCount, further down, tells how many seats
    // the game has.
    for (const PLAYER& p : b.players) {
        j.BeginObject().Field("id", p.id).Field("name", p.name).Field("position", p.position);
        j.Key("goals");
        IntArray(j, p.goals, MAX_GOALS);
        j.Field("goalsLeft", p.goalsLeft).Field("points", p.points);
        j.Key("isAI").Bool(p.isAI != 0);
        j.Field("aiLevel", p.aiLevel);
        j.Key("magicWandUsed").Bool(p.magicWandUsed != 0);
        j.EndObject();
    }
    j.EndArray();
    j.Field("playerCount", b.GetPlayerCount()).Field("currentPlayer", b.GetCurrentPlayer());
    j.Key("goalObjects").BeginArray();
    for (const GOAL_OBJECT& g : b.goalObjects) {
        // Only the low byte of mobile counts here: a stored 0x0101 comes out as 1, and -1 as 255.
        j.BeginObject().Field("id", g.id).Field("mobile", g.mobile & 0xFF);
        j.Field("position", g.position).Field("points", g.points).EndObject();
    }
    j.EndArray();
    // the walk lists hold field indices in a saved game
    j.Key("movingData").BeginArray();
    for (const PLAYER_MOVING_DATA& m : b.movingData) {
        j.BeginObject().Field("movingState", m.movingState);
        j.Key("path");
        // The length of the list comes from pathCount, not from the size of the array, so entries
        // behind the walk are not shown; movedPath goes by movedCount in the same way.
        IntArray(j, m.path, m.pathCount);
        j.Field("pathCount", m.pathCount).Field("step", m.step);
        j.Key("reachedGoal").Bool(m.reachedGoal != 0);
        j.Key("movedPath");
        IntArray(j, m.moved_path, m.movedCount);
        j.Field("movedCount", m.movedCount).Key("turnTime").UInt(m.turnTime);
        j.EndObject();
    }
    j.EndArray();
    const TURN_STATE& t = b.turn;
    j.Key("turn").BeginObject();
    // These keys say "computer" where the members say ai: aiStep is written as computerStep,
    // aiStackField as computerStackField.
    j.Field("state", t.state).Field("computerStep", t.aiStep).Field("computerStackField", t.aiStackField);
    j.Field("computerRotations", t.aiRotations).Field("rotationsDone", t.rotationsDone);
    j.Field("slotDirection", t.slotDirection).Field("distribution", t.distribution);
    j.Field("roundCounter", t.roundCounter).Field("riddle", t.riddle).Field("timeLimit", t.timeLimit);
    j.Field("closeUp", t.closeUp).Field("zoomCounter", t.zoomCounter).Field("turnOver", t.turnOver);
    j.Field("betweenTurns", t.betweenTurns).Key("finishOrder");
    // All places are written, the free ones included; a free place is negative, which is how
    // prepare endgame finds the first one to fill.
    IntArray(j, t.finishOrder, MAX_PLAYERS);
    j.EndObject();
    const AI_MOVE& m = b.aiMove;
    j.Key("computerMove").BeginObject();
    j.Key("reachesGoal").Bool(m.reachesGoal != 0);
    j.Key("usesWand").Bool(m.usesWand != 0);
    j.Field("wandDirection", m.wandDirection).Field("wandField", m.wandField);
    j.Key("lostPath").Bool(m.lostPath != 0);
    j.EndObject();
    const GAME_OPTIONS& o = b.options;
    j.Key("options").BeginObject();
    j.Key("aiToHighscore").Bool(o.aiToHighscore != 0);
    j.Key("itsMagic").BeginArray();
    for (uint8_t v : o.itsMagic)
        j.Bool(v != 0);
    j.EndArray();
    j.Key("showAiGoals").Bool(o.showAiGoals != 0);
    j.EndObject();
    j.EndObject();
}

int Dump(const Args& a) {
    bool ascii = false;
    std::string file;
    for (const std::string& s : a) {
        if (s == "--ascii")
            ascii = true;
        else if (file.empty())
            file = s;
        else
            return Usage("save dump", "expects one FILE");
    }
    if (file.empty()) return Usage("save dump", "expects one FILE");
    BASEMAP board(BOARD_WIDTH, BOARD_HEIGHT);
    bool complete = false;
    if (const int rc = LoadBoard(file, board, complete)) return rc;
    if (ascii) {
        // The map goes straight to standard output with a newline after each text handed to the
        // callback. This form returns before any JSON is built, so it does not tell whether the
        // save was complete.
        board.FormatAsciiMap(
            false, [](void*, const char* text) { std::printf("%s\n", text); }, nullptr);
        return 0;
    }
    Json j;
    DumpBoard(j, board, complete);
    return Emit(j);
}

// The field of a graph node id: the first inner field (row by row, as the graph numbers its
// nodes) whose tile has that id.
int FieldOfNode(const BASEMAP& b, int id) {
    // Starting at 1 and stopping before the last row and column skips the outer ring of fields. If
    // several inner tiles share an id the first one wins, and -1 means that no inner tile has it.
    for (int r = 1; r + 1 < b.GetHeight(); ++r)
        for (int c = 1; c + 1 < b.GetWidth(); ++c)
            if (b.GetUniqueId(r * b.GetWidth() + c) == id) return r * b.GetWidth() + c;
    return -1;
}

// Writes the path at index as field indices, or JSON null when the list gives no path for it.
// Paths passes -1 as index when the list is empty.
void PathFields(Json& j, const BASEMAP& b, const GRAPH_PATHLIST& list, int index) {
    int n = 0;
    const int32_t* ids = list.Path(index, n);
    if (!ids) {
        j.Null();
        return;
    }
    j.BeginArray();
    for (int i = 0; i < n; ++i)
        j.Int(FieldOfNode(b, ids[i]));
    j.EndArray();
}

int Paths(const Args& a) {
    if (a.size() != 3) return Usage("save paths", "expects FILE FROM TO");
    long long from = 0, to = 0;
    if (!ParseInt(a[1], &from) || !ParseInt(a[2], &to))
        return Usage("save paths", "FROM and TO are field indices");
    const std::string& file = a[0];
    BASEMAP board(BOARD_WIDTH, BOARD_HEIGHT);
    bool complete = false;
    if (const int rc = LoadBoard(file, board, complete)) return rc;
    // The range is tested first, so the divisions see no negative number and the later cast to int
    // loses nothing. With a width of 9, for example, field 10 is row 1, column 1 and passes, while
    // field 17 is row 1, column 8, the outer column, and is refused.
    auto inner = [&](long long f) {
        return f >= 0 && f < BOARD_FIELDS && f / BOARD_WIDTH >= 1 && f / BOARD_WIDTH <= BOARD_HEIGHT - 2 &&
               f % BOARD_WIDTH >= 1 && f % BOARD_WIDTH <= BOARD_WIDTH - 2;
    };
    for (long long f : {from, to})
        if (!inner(f) || !board.GetMapField(static_cast<int>(f)))
            return Fail(file, "field " + std::to_string(f) + " is no tile of the playing area");
    GRAPH graph;
    if (!graph.InitFromBoard(board)) return Fail(file, "the playing area has fields without tiles");
    const int fromId = board.GetUniqueId(static_cast<int>(from));
    const int toId = board.GetUniqueId(static_cast<int>(to));
    // The graph knows tiles by id only, so each end must lead back to its own field. If fields 10
    // and 12 both had id 5, FieldOfNode would give 10, and a request for 12 would be answered for
    // another tile; it is refused instead.
    if (FieldOfNode(board, fromId) != from || FieldOfNode(board, toId) != to)
        return Fail(file, "the tiles of FROM and TO do not have ids of their own");
    // The search has to run before IsFound and the path lists are read, since they hold its
    // result.
    graph.FindPaths(fromId, toId);
    const bool reachable = graph.IsFound();
    const GRAPH_PATHLIST& list = reachable ? graph.Paths() : graph.NearestPaths();
    // the first path of the fewest and of the most fields, in enumeration order
    int shortest = -1, longest = -1;
    // Strict comparisons keep the earlier path on a tie: lengths 5, 3, 3, 5 give shortest 1 and
    // longest 0. With an empty list both stay -1.
    for (int i = 0; i < list.Count(); ++i) {
        if (shortest < 0 || list.Length(i) < list.Length(shortest)) shortest = i;
        if (longest < 0 || list.Length(i) > list.Length(longest)) longest = i;
    }
    Json j;
    j.BeginObject().Field("from", from).Field("to", to).Key("reachable").Bool(reachable);
    j.Key(reachable ? "paths" : "nearest").BeginArray();
    for (int i = 0; i < list.Count(); ++i)
        PathFields(j, board, list, i);
    j.EndArray();
    j.Key("shortest");
    PathFields(j, board, list, shortest);
    j.Key("longest");
    PathFields(j, board, list, longest);
    // Shortest and longest are picked from the listed paths alone, so they have to be read
    // together with this flag.
    j.Key("truncated").Bool(graph.WasTruncated());
    j.EndObject();
    return Emit(j);
}

// Constructed during static initialization, like the other Registrar objects. The help text names
// the keys and record counts by hand, so a change to DumpBoard's output needs one here too.
Registrar dumpCommand(
    {"save dump", "FILE [--ascii]",
     "Everything in a saved game as JSON: \"complete\" (false when blocks are missing), \"tiles\"\n"
     "(field, uniqueId, position, movable, bounds, tileType, objectId, players), stackSlot,\n"
     "blockedSlot, \"players\" (4 records), playerCount, currentPlayer, \"goalObjects\" (28),\n"
     "\"movingData\" (4; walk lists as field indices), \"turn\", \"computerMove\", \"options\".\n"
     "--ascii prints the board's ASCII map instead.",
     Dump});

Registrar pathsCommand(
    {"save paths", "FILE FROM TO",
     "The paths on the board of a saved game from field FROM to field TO as JSON: \"reachable\",\n"
     "all simple \"paths\" (field indices, FROM first) or, when TO cannot be reached, the\n"
     "\"nearest\" paths (to the tiles nearest to TO), \"shortest\" and \"longest\" of them.",
     Paths});

} // namespace
} // namespace corvtool
