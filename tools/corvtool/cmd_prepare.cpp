// corvtool prepare endgame: a saved game brought close to its end, for playing the last turn of a
// game (and what follows it) without playing the whole game first.
#include "Command.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Ai/Graph.h"
#include "Base/BlMem.h"
#include "Board/Basemap.h"
#include "Res/FileLoad.h"

namespace corvtool {
namespace {

bool ParseList(const std::string& text, std::vector<long long>& out) {
    std::stringstream ss(text);
    std::string item;
    out.clear();
    while (std::getline(ss, item, ',')) {
        long long v = 0;
        if (!ParseInt(item, &v)) return false;
        out.push_back(v);
    }
    return !out.empty();
}

// Takes a goal object off the board: from the tile it lies on, and out of the goal table.
void RemoveObject(BASEMAP& b, int objectId) {
    if (objectId < 0 || objectId >= GOAL_OBJECT_COUNT) return;
    for (int f = 0; f < b.GetWidth() * b.GetHeight(); ++f) {
        MAP_FIELD* t = b.GetMapField(f);
        if (t && t->objectId == objectId) t->objectId = -1;
    }
    b.goalObjects[objectId].position = -1;
}

// The walks from the figure's field to its current goal once the stack tile has been pushed in
// (unturned) at the insert slot: the fields of the shortest and of the longest walk, 0 when the
// goal cannot be reached then.
struct WALK_AFTER_PUSH {
    int shortest = 0, longest = 0;
    int goalField = -1;
};
WALK_AFTER_PUSH WalkAfterPush(const BASEMAP& board, int player, int slot) {
    WALK_AFTER_PUSH w;
    BASEMAP copy(board);
    if (!copy.SetStackField(InsertSlotField(slot)) || !copy.ShiftMap(true)) return w;
    w.goalField = copy.GetCurrentGoalField(player);
    const int from = copy.GetUniqueId(copy.GetPlayerField(player));
    const int to = copy.GetUniqueId(w.goalField);
    GRAPH g;
    if (from < 0 || to < 0 || from == to || !g.InitFromBoard(copy) || !g.IsReachable(from, to) ||
        g.FindPaths(from, to) <= 0)
        return w;
    int count = 0;
    if (int* p = g.GetShortestPath(count)) {
        w.shortest = count;
        GRAPH::FreeIds(p);
    }
    if (int* p = g.GetLongestPath(count)) {
        w.longest = count;
        GRAPH::FreeIds(p);
    }
    return w;
}

// Puts the player's figure on the inner field from which, after the push, every walk the game
// may choose for a click on the goal takes two to five steps: preferably three (a walk to watch
// that does not take long), then the field whose shortest and longest walks differ least. False
// when there is no such field.
bool PlaceForLastWalk(BASEMAP& b, int player, int slot, WALK_AFTER_PUSH& best) {
    int bestField = -1;
    for (int r = 1; r + 1 < b.GetHeight(); ++r)
        for (int c = 1; c + 1 < b.GetWidth(); ++c) {
            const int field = r * b.GetWidth() + c;
            if (!b.MovePlayer(player, field)) continue;
            const WALK_AFTER_PUSH w = WalkAfterPush(b, player, slot);
            auto rank = [](const WALK_AFTER_PUSH& x) {
                return std::abs(x.longest - 4) * 10 + (x.longest - x.shortest);
            };
            const bool better = bestField < 0 || rank(w) < rank(best);
            if (w.shortest >= 3 && w.longest <= 6 && better) {
                best = w;
                bestField = field;
            }
        }
    return bestField >= 0 && b.MovePlayer(player, bestField);
}

int Endgame(const Args& a) {
    const std::string name = "prepare endgame";
    std::vector<std::string> files;
    std::vector<long long> goals, points;
    long long current = -1;
    bool pushed = false;
    for (size_t i = 0; i < a.size(); ++i) {
        const std::string& o = a[i];
        const bool hasValue = i + 1 < a.size();
        if (o == "--goals-left" && hasValue) {
            if (!ParseList(a[++i], goals)) return Usage(name, "bad --goals-left");
        } else if (o == "--points" && hasValue) {
            if (!ParseList(a[++i], points)) return Usage(name, "bad --points");
        } else if (o == "--pushed") {
            pushed = true;
        } else if (o == "--current" && hasValue) {
            if (!ParseInt(a[++i], &current)) return Usage(name, "bad --current");
        } else if (!o.empty() && o[0] != '-' && files.size() < 2) {
            files.push_back(o);
        } else {
            return Usage(name, "unknown option " + o);
        }
    }
    if (files.size() != 2) return Usage(name, "expects IN.sav OUT.sav");
    const std::string& in = files[0];
    const std::string& out = files[1];

    int32_t size = 0;
    auto* data = static_cast<uint8_t*>(FILE_Load(in.c_str(), nullptr, &size));
    if (!data) return Fail(in, "cannot read the file");
    BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
    const LOAD_RESULT loaded = b.LoadSavedGame(data, static_cast<size_t>(size));
    FreeMem(data);
    if (loaded != LOAD_RESULT::COMPLETE) return Fail(in, "not a complete saved game");
    if (b.turn.riddle) return Fail(in, "a riddle has no end game");

    const int n = b.GetPlayerCount();
    if (!goals.empty() && static_cast<int>(goals.size()) != n)
        return Usage(name, "one --goals-left per seat");
    if (!points.empty() && static_cast<int>(points.size()) != n) return Usage(name, "one --points per seat");
    if (current < 0) current = b.GetCurrentPlayer();
    if (current >= n) return Usage(name, "--current must be a seat of the game");
    const int cp = static_cast<int>(current);
    int unfinished = 0;
    for (size_t s = 0; s < goals.size(); ++s) {
        if (goals[s] < 0 || goals[s] > b.players[s].goalsLeft)
            return Usage(name, "--goals-left of seat " + std::to_string(s) + " must be 0 to " +
                                   std::to_string(b.players[s].goalsLeft));
        unfinished += goals[s] > 0;
    }
    if (!goals.empty() && (unfinished < 2 || goals[static_cast<size_t>(cp)] < 1))
        return Usage(name, "the player on turn and one other must have goals left");

    b.SetCurrentPlayer(cp);
    for (int s = 0; s < n && !goals.empty(); ++s) {
        PLAYER& p = b.players[s];
        const int left = static_cast<int>(goals[static_cast<size_t>(s)]);
        // a finished player stands at home, where its last goal was
        const int home =
            p.goals[0] >= 0 && p.goals[0] < GOAL_OBJECT_COUNT ? b.goalObjects[p.goals[0]].position : -1;
        if (left == 0 && home >= 0) b.MovePlayer(s, home);
        for (int k = left; k < p.goalsLeft; ++k)
            RemoveObject(b, p.goals[k]);
        p.goalsLeft = left;
        if (left == 0)
            for (int32_t& f : b.turn.finishOrder)
                if (f < 0) {
                    f = s;
                    break;
                }
    }
    for (size_t s = 0; s < points.size(); ++s)
        b.players[s].points = static_cast<int32_t>(points[s]);

    // the previous player's push: the stack tile now waits at the blocked slot, and the player on
    // turn moves it on to the next slot before pushing
    if (pushed && !b.ShiftMap(true)) return Fail(in, "the stack tile cannot be pushed in where it waits");
    int pushSlot = b.GetStackSlot();
    if (pushSlot == b.GetBlockedSlot()) pushSlot = b.NextInsertSlot(pushSlot);
    WALK_AFTER_PUSH walk = WalkAfterPush(b, cp, pushSlot);
    if (b.players[cp].goalsLeft == 1 && !PlaceForLastWalk(b, cp, pushSlot, walk))
        return Fail(in, "no field from which the last goal is a short walk after the push");
    if (!b.Save(out.c_str())) return Fail(out, "cannot write the saved game");

    Json j;
    j.BeginObject().Field("file", out).Field("players", n).Field("current_player", cp);
    j.Field("stack_field", b.GetStackField()).Field("blocked_field", b.GetBlockedField());
    j.Field("push_field", InsertSlotField(pushSlot));
    BASEMAP after(b);
    after.SetStackField(InsertSlotField(pushSlot));
    after.ShiftMap(true);
    j.Field("blocked_field_after_push", after.GetBlockedField());
    j.Field("goal_field", walk.goalField).Key("walk").BeginObject();
    j.Field("shortest", walk.shortest).Field("longest", walk.longest).EndObject();
    j.Key("seats").BeginArray();
    for (int s = 0; s < n; ++s) {
        const PLAYER& p = b.players[s];
        j.BeginObject().Field("name", std::string(p.name)).Field("figure", p.id);
        j.Key("computer").Bool(p.isAI != 0);
        j.Field("goals_left", p.goalsLeft)
            .Field("points", p.points)
            .Field("position", p.position)
            .EndObject();
    }
    j.EndArray().EndObject();
    return Emit(j);
}

Registrar endgameCommand(
    {"prepare endgame",
     "IN.sav OUT.sav [--goals-left G1,G2[,G3,G4]] [--points P1,P2[,P3,P4]] [--current SEAT] [--pushed]",
     "A saved game brought close to its end: per seat (record order) the goals left (the collected\n"
     "objects leave the board; 0 = finished, the figure at home and in the finish order) and the\n"
     "points; SEAT is the player on turn. When that player has only the way home left, its figure\n"
     "is put where, after the stack tile is pushed in unturned where it waits, every walk to home\n"
     "takes two to five steps. --pushed first replays the previous player's push, so a slot is\n"
     "blocked and the player on turn moves the stack tile on before pushing.\n"
     "Prints the stack field, the field blocked after that push, the goal\n"
     "field, the walk lengths (fields) and the seats as JSON.",
     Endgame});

} // namespace
} // namespace corvtool
