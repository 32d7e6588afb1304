// The riddles module: data\riddles\rid0001.dle .. rid0050.dle (saved games in riddle mode) and
// rid0001.txt .. rid0050.txt (entry 1 the hint, entry 2 the number of the title text).
//
// A riddle is one human player with one goal that cannot be walked to as the board stands but
// can after the right push. Candidates are dealt by the game map itself (the game's deal, seeded),
// turned into a one-player board with a chosen figure field and goal, and proven with the board's
// shift and the path graph (Puzzle/RiddleProof). Every sound candidate gets a difficulty (few
// winning moves among the legal ones, a long walk, a blocked arrow that would have won, a figure
// or goal that rides off the board and comes back); the fifty riddles are taken at evenly spaced
// ranks of that order, so the difficulty rises with the number. Same binary, same riddles.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Base/BlMem.h"
#include "Ai/Thinx.h"
#include "Base/Timer.h"
#include "Board/Basemap.h"
#include "Game/GameMap.h"
#include "Module.h"
#include "Puzzle/PuzzleMap.h"
#include "Puzzle/RiddleProof.h"
#include "Res/TcfWriter.h"
#include "Res/TextInfoLoader.h"
#include "Font/Text/TextLib.h"
#include "SelfPlay/TurnDriverHarness.h"

namespace datagen {
namespace {

constexpr int kRiddles = 50;
constexpr int kTitleFirst = 100;
constexpr int kCandidates = 2000;

struct CANDIDATE {
    uint32_t seed = 0;
    RIDDLE_PROOF proof;
    bool blockedDecoy = false; // the blocked arrow would have won
    double difficulty = 0;
    std::vector<uint8_t> bytes;
};

std::string RiddleName(int n, const char* ext) {
    char b[32];
    std::snprintf(b, sizeof b, "data\\riddles\\rid%04d.%s", n, ext);
    return b;
}

// Turns a dealt two-player game into a one-player riddle board: player 0 on `field` with the one
// goal `goal`, no wand, no points, between turns, riddle mode.
bool MakeRiddleBoard(GAMEMAP& map, int field, int goal, int blockedSlot) {
    // The second player leaves the board with its home object.
    const int other = 1;
    if (MAP_FIELD* t = map.GetMapField(map.players[other].position)) t->SetPlayerPresent(other, false);
    const int home = FigureHomeObject(map.players[other].id);
    if (home >= 0 && map.goalObjects[home].position >= 0) {
        if (MAP_FIELD* t = map.GetMapField(map.goalObjects[home].position)) t->SetObject(-1);
        map.goalObjects[home].position = -1;
    }
    map.players[other] = map.players[MAX_PLAYERS - 1];
    map.players[other].id = -1;
    map.SetActivePlayerCount(1);
    map.CompactPlayers();
    map.SetCurrentPlayer(0);
    map.SetFirstPlayer(0);

    PLAYER& p = map.players[0];
    if (MAP_FIELD* t = map.GetMapField(p.position)) t->SetPlayerPresent(0, false);
    MAP_FIELD* dest = map.GetMapField(field);
    if (!dest) return false;
    dest->SetPlayerPresent(0, true);
    p.position = field;
    for (int& g : p.goals)
        g = 0;
    p.goals[0] = goal;
    p.goalsLeft = 1;
    p.points = 0;
    p.isAI = 0;
    p.aiLevel = AI_LEVEL_NONE;
    p.magicWandUsed = 1; // a riddle is solved by pushing and walking alone
    // As after a real push, the stack tile waits at the blocked slot (it was just pushed out there).
    if (blockedSlot >= 0) {
        map.SetBlockedSlot(-1);
        if (!map.SetStackField(InsertSlotField(blockedSlot))) return false;
    }
    map.SetBlockedSlot(blockedSlot);
    for (PLAYER_MOVING_DATA& m : map.movingData)
        m = PLAYER_MOVING_DATA{};
    for (PLAYER_MOVING_DATA& m : map.movingData)
        m.path[0] = m.moved_path[0] = 0;
    map.turn.riddle = 1;
    map.turn.timeLimit = 0;
    map.turn.state = TURN_BETWEEN;
    map.turn.timer = 0;
    map.turn.roundCounter = 0;
    map.turn.closeUp = 0;
    map.turn.zoomCounter = 0;
    map.turn.turnOver = 0;
    map.turn.betweenTurns = 0;
    for (int32_t& f : map.turn.finishOrder)
        f = -1;
    return true;
}

// Whether a level-4 computer player on turn finds a move that reaches the goal.
bool ComputerSolves(const BASEMAP& riddle) {
    BASEMAP board(riddle);
    const int p = board.GetCurrentPlayer();
    board.SetAIPlayer(p, true);
    board.SetAILevel(p, 4);
    THINX thinx(4, &board);
    if (!thinx.Prepare(&board)) return false;
    const THINX_MOVE* m = thinx.Compute();
    return m && m->reachesGoal && !m->usesWand;
}

double Difficulty(const CANDIDATE& c) {
    const RIDDLE_PROOF& r = c.proof;
    double d = 2.0 * std::log2(static_cast<double>(r.legalMoves) / r.winningMoves);
    d += 0.6 * r.shortestWin;
    if (r.wrapWins > 0) d += 1.0;
    if (c.blockedDecoy) d += 1.5;
    return d;
}

// One candidate from a seed; false when the deal gives no sound riddle.
bool MakeCandidate(uint32_t seed, CANDIDATE& out) {
    std::unique_ptr<GAMEMAP> map = MakePuzzleGameMap();
    if (!map) return false;
    GAME_DATA gd;
    gd.InitLevel();
    TextInfoLoader cfg;
    const int levels[MAX_PLAYERS] = {0, 0, 0, 0};
    if (!HarnessConfig(cfg, 2, levels, false)) return false;
    GameClock().Reseed(seed);
    if (!map->NewGame(static_cast<int>(seed % 2), gd, &cfg)) return false;

    std::mt19937 rng(seed * 2654435761u);
    // the goal: an object on the playing area (not a home object)
    std::vector<int> goals;
    for (int g = 0; g < FIRST_HOME_OBJECT; ++g)
        if (map->goalObjects[g].position >= 0) goals.push_back(g);
    if (goals.empty()) return false;
    const int goal = goals[rng() % goals.size()];
    const int goalField = map->goalObjects[goal].position;
    std::vector<int> fields;
    for (int r = 1; r <= 7; ++r)
        for (int c = 1; c <= 7; ++c)
            if (r * 9 + c != goalField) fields.push_back(r * 9 + c);
    const int field = fields[rng() % fields.size()];
    const bool blocked = rng() % 3 == 0;
    const int blockedSlot = blocked ? static_cast<int>(rng() % 12) : -1;
    if (!MakeRiddleBoard(*map, field, goal, blockedSlot)) return false;

    out.seed = seed;
    out.proof = ProveRiddle(*map);
    if (!out.proof.Sound()) return false;
    // no give-aways: at most a third of the moves win
    if (out.proof.winningMoves * 3 > out.proof.legalMoves) return false;
    // a computer player only pushes at the other slots: one of them must win
    if (out.proof.winsElsewhere == 0) return false;
    // and at least two steps to walk once the way is open
    if (out.proof.shortestWin < 2) return false;
    if (blocked) {
        map->SetBlockedSlot(-1);
        out.blockedDecoy = ProveRiddle(*map).winningMoves > out.proof.winningMoves;
        map->SetBlockedSlot(blockedSlot);
    }
    (void)blockedSlot;
    // the game's own computer player of the highest level must find a winning move
    if (!ComputerSolves(*map)) return false;
    out.difficulty = Difficulty(out);
    uint8_t* data = nullptr;
    size_t length = 0;
    if (!map->SaveToMemory(&data, &length)) return false;
    out.bytes.assign(data, data + length);
    CORV_FREEMEM(data);
    return true;
}

std::string Hint(const CANDIDATE& c) {
    if (c.blockedDecoy) return "The arrow you would like best is closed. Find another way in.";
    if (c.proof.wrapWins > 0) return "What is pushed off the board comes back on the other side.";
    if (c.proof.winningMoves == 1) return "Only one push in the whole maze opens the way.";
    if (c.proof.shortestWin >= 8) return "The way is long, but one push opens it.";
    return "Push one tile so that a path opens to your goal.";
}

bool Generate(const Context& ctx) {
    std::vector<CANDIDATE> pool;
    for (uint32_t s = 1; s <= kCandidates; ++s) {
        CANDIDATE c;
        if (MakeCandidate(s, c)) pool.push_back(std::move(c));
    }
    if (static_cast<int>(pool.size()) < kRiddles * 2) {
        std::fprintf(stderr, "datagen: riddles: only %zu sound candidates\n", pool.size());
        return false;
    }
    std::stable_sort(pool.begin(), pool.end(),
                     [](const CANDIDATE& a, const CANDIDATE& b) { return a.difficulty < b.difficulty; });
    // evenly spaced ranks from the easier fifth to the hardest
    const size_t first = pool.size() / 5, last = pool.size() - 1;
    for (int n = 1; n <= kRiddles; ++n) {
        const size_t rank = first + (last - first) * static_cast<size_t>(n - 1) / (kRiddles - 1);
        const CANDIDATE& c = pool[rank];
        if (!ctx.Write(RiddleName(n, "dle"), c.bytes)) return false;
        TCF_WRITER w;
        w.AddComment("riddle " + std::to_string(n) + ": text 1 the hint, text 2 the number of its title");
        if (!w.AddText("-") || !w.AddText(Hint(c)) || !w.AddText(std::to_string(kTitleFirst + n - 1)))
            return false;
        if (!ctx.WriteText(RiddleName(n, "txt"), w.Text())) return false;
        if (ctx.verbose)
            std::printf("riddle %2d: seed %u, %d of %d moves win, walk %d, difficulty %.2f\n", n, c.seed,
                        c.proof.winningMoves, c.proof.legalMoves, c.proof.shortestWin, c.difficulty);
    }
    return true;
}

bool Check(const Context& ctx) {
    bool ok = true;
    std::printf("riddles: winning moves / legal moves, shortest winning walk\n");
    double previous = -1;
    int falls = 0;
    for (int n = 1; n <= kRiddles; ++n) {
        const std::string dle = ctx.Out(RiddleName(n, "dle"));
        std::unique_ptr<GAMEMAP> map = MakePuzzleGameMap();
        if (!map || !map->Load(dle.c_str())) {
            std::fprintf(stderr, "%s: does not load as a saved game\n", dle.c_str());
            ok = false;
            continue;
        }
        auto fail = [&](const char* why) {
            std::fprintf(stderr, "%s: %s\n", dle.c_str(), why);
            ok = false;
        };
        if (map->turn.riddle != 1) fail("not in riddle mode");
        if (map->GetPlayerCount() != 1 || map->IsAIPlayer(0)) fail("needs exactly one human player");
        if (map->GetPoints(0) != 0) fail("the player must start with 0 points");
        if (map->turn.state != TURN_BETWEEN) fail("must be saved between turns");
        if (!map->GetMapField(map->GetPlayerField(0)) ||
            !map->GetMapField(map->GetPlayerField(0))->IsPlayerPresent(0))
            fail("the figure is not marked on its tile");
        const int goal = map->GetCurrentGoal(0);
        const int gf = map->GetCurrentGoalField(0);
        if (goal < 0 || gf < 0 || map->GetMapField(gf)->GetObject() != goal)
            fail("the goal is not on its tile");
        const RIDDLE_PROOF r = ProveRiddle(*map);
        if (r.reachableNow) fail("the goal can be reached without a shift");
        if (r.winningMoves == 0) fail("no move makes the goal reachable");
        if (r.winsElsewhere == 0) fail("only a push where the stack tile waits wins");
        if (!ComputerSolves(*map)) fail("a computer player of level 4 does not solve it");
        std::printf("  rid%04d  %2d / %2d  walk %2d%s%s\n", n, r.winningMoves, r.legalMoves, r.shortestWin,
                    r.wrapWins ? "  wraps" : "", map->GetBlockedSlot() >= 0 ? "  blocked" : "");
        const double d = r.winningMoves ? static_cast<double>(r.winningMoves) / r.legalMoves : 1.0;
        if (previous >= 0 && d > previous + 0.25) ++falls;
        previous = d;

        const std::string txt = ctx.Out(RiddleName(n, "txt"));
        FCFLIB_TEXT texts;
        if (texts.Load(txt.c_str(), 1) != 0 || !texts.GetText(1) || !*texts.GetText(1))
            fail("its text file has no hint");
        else if (!texts.GetText(2) || std::atoi(texts.GetText(2)) != kTitleFirst + n - 1)
            fail("its text file does not name its title");
    }
    if (falls > 5) {
        std::fprintf(stderr, "riddles: the share of winning moves does not fall with the number\n");
        ok = false;
    }
    return ok;
}

DatagenRegistrar reg({"riddles", 60, Generate, Check, nullptr, {"texts/generic.txt"}});

} // namespace
} // namespace datagen
