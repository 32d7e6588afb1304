// The decision-tree search: move records, the edge cases of the search, the board copy after the
// search, the detour and the tree dump.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "Ai/Graph.h"
#include "Ai/Thinx.h"
#include "ai/AiPositions.h"
#include "support/LogCapture.h"

namespace {

// A dealt two-player board (player 0 on turn, computer of `level`) with every wall removed, so
// that every candidate board is the open 7 x 7 grid and walk lengths are grid distances.
void OpenBoard(BASEMAP& b, int level, uint32_t seed = 5) {
    GameClock().Reseed(seed);
    ASSERT_TRUE(boarddeal::Deal(b, 0, 2, true));
    for (int f = 0; f < BOARD_FIELDS; ++f)
        if (MAP_FIELD* t = b.GetMapField(f)) t->bounds = 0;
    b.SetAILevel(0, level);
    b.SetAILevel(1, level);
    b.SetCurrentPlayer(0);
}

// Makes object `obj` the current goal of player p and puts it on field.
void SetGoal(BASEMAP& b, int p, int obj, int field) {
    for (int f = 0; f < BOARD_FIELDS; ++f)
        if (MAP_FIELD* t = b.GetMapField(f); t && t->objectId == obj) t->objectId = -1;
    MAP_FIELD* t = b.GetMapField(field);
    ASSERT_NE(t, nullptr);
    if (t->objectId >= 0) b.goalObjects[t->objectId].position = -1;
    t->objectId = obj;
    b.goalObjects[obj].position = field;
    b.players[p].goals[b.players[p].goalsLeft - 1] = obj;
}

std::vector<const THINX_NODE*> Children(const THINX_NODE* n) {
    std::vector<const THINX_NODE*> v;
    for (const THINX_NODE* c = n->firstChild; c; c = c->next)
        v.push_back(c);
    return v;
}

int Field(int innerRow, int innerCol) {
    return (innerRow + 1) * BOARD_WIDTH + innerCol + 1;
}

// ---- move records ----------------------------------------------------------------------------

TEST(ThinxMove, ShiftAndWalkAreTakenBackExactly) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
        aipos::Options o;
        o.players = 2 + static_cast<int>(seed % 3);
        o.maxTurns = 30;
        if (!aipos::Make(b, seed, o)) continue;
        const BASEMAP before(b);
        const int p = b.GetCurrentPlayer();
        for (int slot = 0; slot < INSERT_SLOT_COUNT; ++slot) {
            if (slot == b.GetStackSlot()) continue;
            for (int r = 0; r < 4; ++r) {
                THINX_MOVE m;
                m.board = &b;
                m.player = p;
                ASSERT_TRUE(m.ApplyShift(InsertSlotField(slot), r));
                // walk to every field (the goal and the wand included where they apply)
                const int target = Field(static_cast<int>(seed % 7), r * 2);
                ASSERT_TRUE(m.SetupMove(target, 3, nullptr, false));
                ASSERT_TRUE(m.UndoMove());
                THINX_MOVE g;
                g.board = &b;
                g.player = p;
                if (b.GetCurrentGoalField(p) >= 0) {
                    ASSERT_TRUE(g.SetupMove(b.GetCurrentGoalField(p), 2, nullptr, false));
                    EXPECT_TRUE(g.reachesGoal);
                    ASSERT_TRUE(g.UndoMove());
                }
                ASSERT_TRUE(m.UndoShift());
                ASSERT_TRUE(BASEMAP(b).SameState(before))
                    << "seed " << seed << " slot " << slot << " r " << r;
            }
        }
    }
}

TEST(ThinxMove, WandWalkCollectsTheGoalAndIsUndone) {
    BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
    OpenBoard(b, 2);
    // the goal right of the target field, a wall between them on the target's side only
    const int target = Field(2, 2), goal = Field(2, 3);
    SetGoal(b, 0, 5, goal);
    b.GetMapField(target)->bounds = BOUND_E;
    b.players[0].goalsLeft = 3; // 28 / 2 - 3 = 11 collected: the wand is ready at 75 %
    b.players[0].goals[2] = 5;
    const BASEMAP before(b);
    THINX_MOVE m;
    m.board = &b;
    m.player = 0;
    const int32_t path[] = {0, 1, 2, 3};
    ASSERT_TRUE(m.SetupMove(target, 3, path, false));
    EXPECT_TRUE(m.usesWand);
    EXPECT_TRUE(m.reachesGoal);
    EXPECT_EQ(m.wandField, target);
    EXPECT_EQ(m.wandDirection, BOUND_E);
    EXPECT_EQ(m.targetField, goal);
    EXPECT_EQ(m.stepCount, 4);
    EXPECT_EQ(m.path[4], b.GetUniqueId(goal));
    EXPECT_EQ(b.GetPlayerField(0), goal);
    EXPECT_EQ(b.GetGoalsLeft(0), 2);
    EXPECT_TRUE(b.HasUsedMagicWand(0));
    EXPECT_EQ(m.pointsGained, b.GetPoints(0) - before.GetPoints(0));
    ASSERT_TRUE(m.UndoMove());
    EXPECT_TRUE(BASEMAP(b).SameState(before));
}

TEST(ThinxMove, PointsFloorIsTakenBackToTheFormerScore) {
    BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
    OpenBoard(b, 4);
    b.players[0].points = 3;
    THINX_MOVE m;
    m.board = &b;
    m.player = 0;
    ASSERT_TRUE(m.SetupMove(Field(3, 3), 6, nullptr, false)); // -12 points, floored at 0
    EXPECT_EQ(b.GetPoints(0), 0);
    EXPECT_EQ(m.pointsGained, -3);
    ASSERT_TRUE(m.UndoMove());
    EXPECT_EQ(b.GetPoints(0), 3);
}

// ---- search edge cases -----------------------------------------------------------------------

TEST(ThinxSearch, LevelZeroIgnoresGoalsFartherThanTenNodes) {
    // Player 0 on the fixed corner (0,0); the goal on a fixed tile, so no shift moves either.
    struct Row {
        int goalRow, goalCol, nodes;
        bool reached;
    };
    for (const Row row : {Row{4, 4, 9, true}, Row{4, 6, 11, false}, Row{6, 4, 11, false}}) {
        BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
        OpenBoard(b, 0);
        SetGoal(b, 0, 7, Field(row.goalRow, row.goalCol));
        BASEMAP copy(b);
        THINX_SEARCH s;
        THINX_NODE* root = s.Run(&copy, 0);
        ASSERT_NE(root, nullptr);
        const auto kids = Children(root);
        if (row.reached) {
            ASSERT_FALSE(kids.empty());
            for (const THINX_NODE* c : kids) {
                EXPECT_TRUE(c->move.reachesGoal);
                EXPECT_EQ(c->move.stepCount, row.nodes - 1);
            }
        } else {
            // every candidate board reaches the goal only in 11 nodes: no move at all
            EXPECT_TRUE(kids.empty());
            THINX t(0, &b);
            ASSERT_TRUE(t.Prepare(&b));
            EXPECT_EQ(t.Compute(), nullptr);
            EXPECT_EQ(t.Result(), nullptr);
            EXPECT_EQ(t.ResultCount(), -1);
        }
        // a player modelled as a human (the longest path, no limit) goes there
        b.SetAIPlayer(0, false);
        BASEMAP copy4(b);
        THINX_SEARCH s4;
        THINX_NODE* root4 = s4.Run(&copy4, 4);
        ASSERT_NE(root4, nullptr);
        ASSERT_FALSE(Children(root4).empty());
    }
}

TEST(ThinxSearch, LevelZeroWalksTowardsTheNearestFieldWhenTheGoalIsShutIn) {
    // Every tile walled in but the player's corner (0,0), the movable tile (0,1) and the fixed
    // tile (0,2); the goal far away. Pushes that move column 2 cut the player off.
    BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
    OpenBoard(b, 0);
    for (int f = 0; f < BOARD_FIELDS; ++f)
        if (MAP_FIELD* t = b.GetMapField(f)) t->bounds = BOUND_ALL;
    b.GetMapField(Field(0, 0))->bounds = BOUND_N | BOUND_W | BOUND_S;
    b.GetMapField(Field(0, 1))->bounds = BOUND_N | BOUND_S;
    b.GetMapField(Field(0, 2))->bounds = BOUND_N | BOUND_E | BOUND_S;
    SetGoal(b, 0, 7, Field(4, 4));
    BASEMAP copy(b);
    THINX_SEARCH s;
    THINX_NODE* root = s.Run(&copy, 0);
    ASSERT_NE(root, nullptr);
    int walks = 0, stays = 0;
    for (const THINX_NODE* c : Children(root)) {
        EXPECT_FALSE(c->move.reachesGoal);
        if (c->move.stepCount == 0) {
            ++stays;
            // only a push of column 2 cuts the way (slot 8; slot 0 is where the stack tile waits)
            EXPECT_EQ(InsertSlotOfField(c->move.stackField), 8);
        } else {
            ++walks;
            EXPECT_EQ(c->move.targetField, Field(0, 2));
            EXPECT_EQ(c->move.stepCount, 2);
        }
    }
    EXPECT_EQ(walks, 1); // the same walk after another push makes no further child
    EXPECT_EQ(stays, 4);
}

TEST(ThinxSearch, ThreeOrFourActivePlayersSearchOnePly) {
    for (int players = 2; players <= 4; ++players) {
        for (int level = 0; level < THINX_LEVEL_COUNT; ++level) {
            BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
            aipos::Options o;
            o.players = players;
            o.level = level;
            ASSERT_TRUE(aipos::Make(b, 300u + static_cast<uint32_t>(players), o));
            BASEMAP copy(b);
            THINX_SEARCH s;
            THINX_NODE* root = s.Run(&copy, level);
            ASSERT_NE(root, nullptr);
            const int expected = players > 2 ? 1 : players * kThinxLevels[level].depthFactor + 1;
            EXPECT_EQ(s.MaxDepth(), expected) << players << " players, level " << level;
            int deepest = 0;
            std::vector<const THINX_NODE*> todo{root};
            while (!todo.empty()) {
                const THINX_NODE* n = todo.back();
                todo.pop_back();
                deepest = std::max(deepest, n->depth);
                for (const THINX_NODE* c : Children(n))
                    todo.push_back(c);
            }
            EXPECT_LE(deepest, expected);
            if (players > 2) {
                EXPECT_EQ(deepest, 1);
            }
        }
    }
    // two players of whom one has finished count as one active player
    BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
    aipos::Options o;
    o.players = 3;
    o.level = 3;
    ASSERT_TRUE(aipos::Make(b, 77, o));
    const int other = b.NextActivePlayer(b.GetCurrentPlayer());
    b.players[other].goalsLeft = 0;
    BASEMAP copy(b);
    THINX_SEARCH s;
    ASSERT_NE(s.Run(&copy, 3), nullptr);
    EXPECT_EQ(s.MaxDepth(), 2 * kThinxLevels[3].depthFactor + 1);
}

// A shut-in player has no path at all: every candidate push becomes a child that stays, so the
// root's children list every slot and rotation tried.
std::set<std::pair<int, int>> TriedPushes(BASEMAP& b, int stackType, int blockedSlot) {
    MAP_FIELD* stack = b.GetStackTile();
    stack->Create(stack->uniqueId, stackType, stack->position, true, 0);
    b.SetBlockedSlot(blockedSlot);
    b.GetMapField(b.GetPlayerField(0))->bounds = BOUND_ALL;
    BASEMAP copy(b);
    THINX_SEARCH s;
    THINX_NODE* root = s.Run(&copy, 1);
    std::set<std::pair<int, int>> tried;
    if (!root) return tried;
    for (const THINX_NODE* c : Children(root)) {
        EXPECT_EQ(c->move.stepCount, 0);
        EXPECT_FALSE(c->move.reachesGoal);
        EXPECT_TRUE(tried.insert({c->move.stackField, c->move.rotations}).second);
    }
    return tried;
}

TEST(ThinxSearch, StraightStackTileIsTriedWithTwoRotationsAndTheWaitingSlotNever) {
    struct Row {
        int type, rotations, blocked;
        size_t slots;
    };
    for (const Row row : {Row{TILE_STRAIGHT, 2, 0, 11}, Row{TILE_CORNER, 4, 0, 11},
                          Row{TILE_JUNCTION, 4, -1, 11}, Row{TILE_STRAIGHT, 2, 5, 10}}) {
        BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
        OpenBoard(b, 1);
        ASSERT_EQ(b.GetStackSlot(), 0);
        const auto tried = TriedPushes(b, row.type, row.blocked);
        EXPECT_EQ(tried.size(), row.slots * static_cast<size_t>(row.rotations)) << "type " << row.type;
        for (const auto& [field, r] : tried) {
            EXPECT_NE(field, InsertSlotField(0)) << "the waiting slot was used";
            EXPECT_NE(InsertSlotOfField(field), row.blocked) << "the blocked slot was used";
            EXPECT_LT(r, row.rotations);
        }
    }
}

TEST(ThinxSearch, CopyEqualsItsSourceAfterTheSearch) {
    int wands = 0, collected = 0;
    for (int level = 0; level < THINX_LEVEL_COUNT; ++level) {
        for (uint32_t seed = 1; seed <= 24; ++seed) {
            BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
            aipos::Options o;
            o.players = 2 + static_cast<int>(seed % 3);
            o.level = level;
            o.maxTurns = 40;
            if (!aipos::Make(b, seed * 31u + static_cast<uint32_t>(level), o)) continue;
            // a board close to the end: goals almost done, the wand ready
            if (seed % 2) {
                for (int i = 0; i < b.GetPlayerCount(); ++i)
                    if (b.players[i].goalsLeft > 2) b.players[i].goalsLeft = 2;
            }
            THINX t(level, &b);
            BASEMAP after(BOARD_WIDTH, BOARD_HEIGHT);
            t.KeepCopy(&after);
            ASSERT_TRUE(t.Prepare(&b));
            t.Compute();
            const BASEMAP expected(b);
            EXPECT_TRUE(after.SameState(expected)) << "level " << level << " seed " << seed;
            if (t.Result()) {
                wands += t.Result()->usesWand;
                collected += t.Result()->reachesGoal;
                EXPECT_EQ(t.Result()->board, &b);
            }
        }
    }
    EXPECT_GT(wands, 0);
    EXPECT_GT(collected, 0);
}

TEST(ThinxSearch, DetourAtLevelZeroKeepsFourStepsAndLosesThePath) {
    // 9 steps from the corner (0,0) to a goal on the movable tile (4,5); column 6 shifts move it.
    BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
    OpenBoard(b, 0);
    SetGoal(b, 0, 7, Field(4, 5));
    BASEMAP copy(b);
    THINX_SEARCH s;
    THINX_NODE* root = s.Run(&copy, 0);
    ASSERT_NE(root, nullptr);
    // the best candidate walks 9 steps to the goal (a longer walk gains more points)
    float best = -1e9f;
    const THINX_NODE* bestChild = nullptr;
    for (const THINX_NODE* c : Children(root))
        if (c->value > best) best = c->value, bestChild = c;
    ASSERT_NE(bestChild, nullptr);
    ASSERT_EQ(bestChild->move.stepCount, 9);
    ASSERT_TRUE(bestChild->move.reachesGoal);

    THINX t(0, &b);
    ASSERT_TRUE(t.Prepare(&b));
    GameClock().Reseed(9);
    const THINX_MOVE* m = t.Compute();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->lostPath);
    EXPECT_FALSE(m->usesWand);
    ASSERT_NE(m->path, nullptr);
    // the first four steps are the planned ones, the rest is the graph's walk away from there
    THINX_MOVE planned;
    planned.CopyFrom(bestChild->move, nullptr);
    BASEMAP shifted(b);
    shifted.SetStackField(m->stackField);
    for (int r = 0; r < m->rotations; ++r)
        shifted.RotateTile(true, -1);
    ASSERT_TRUE(shifted.ShiftMap(true));
    GRAPH g;
    ASSERT_TRUE(g.InitFromBoard(shifted));
    int32_t ids[MAX_PATH_LEN + 2];
    int count = planned.stepCount + 1;
    for (int i = 0; i < count; ++i)
        ids[i] = planned.path[i];
    ASSERT_TRUE(g.DetourFrom(ids, 4, count));
    ASSERT_EQ(m->stepCount, count - 1);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(m->path[i], ids[i]) << i;
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(m->path[i], planned.path[i]) << i;
    EXPECT_EQ(m->reachesGoal != 0, shifted.FindFieldOfId(ids[count - 1]) == shifted.GetCurrentGoalField(0));
    EXPECT_EQ(t.ResultCount(), m->stepCount);
    for (int i = 0; i < t.ResultCount(); ++i)
        EXPECT_EQ(t.ResultPath()[i], m->path[i + 1]);
    // every step of the bent walk is a move to a neighbouring field
    for (int i = 1; i <= m->stepCount; ++i)
        EXPECT_TRUE(shifted.IsNeighbourField(shifted.FindFieldOfId(m->path[i - 1]),
                                             shifted.FindFieldOfId(m->path[i])));

    // level 1 bends only after 7 steps; level 2 never
    for (int level : {1, 2}) {
        b.SetAILevel(0, level);
        THINX t2(level, &b);
        ASSERT_TRUE(t2.Prepare(&b));
        const THINX_MOVE* m2 = t2.Compute();
        ASSERT_NE(m2, nullptr);
        EXPECT_EQ(m2->lostPath != 0, level == 1 && m2->stepCount > 7);
    }
}

TEST(ThinxSearch, NoCandidateGivesNoResult) {
    BASEMAP empty(BOARD_WIDTH, BOARD_HEIGHT); // no players
    THINX t(2, &empty);
    ASSERT_TRUE(t.Prepare(&empty));
    EXPECT_EQ(t.Compute(), nullptr);
    EXPECT_EQ(t.ResultCount(), -1);
    EXPECT_FALSE(t.Prepare(nullptr));
}

TEST(ThinxSearch, PrepareTakesTheLevelOfAComputerPlayerOnly) {
    BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
    OpenBoard(b, 3);
    THINX t(2, nullptr);
    EXPECT_EQ(t.GetLevel(), 2);
    ASSERT_TRUE(t.Prepare(&b));
    EXPECT_EQ(t.GetLevel(), 3);
    b.SetAIPlayer(0, false);
    b.SetAILevel(0, 0);
    ASSERT_TRUE(t.Prepare(&b));
    EXPECT_EQ(t.GetLevel(), 3); // a human on turn leaves the level as it was
    b.SetAIPlayer(0, true);
    b.SetAILevel(0, AI_LEVEL_NONE);
    ASSERT_TRUE(t.Prepare(&b));
    EXPECT_EQ(t.GetLevel(), 3);
}

TEST(ThinxSearch, ResultIsReproducibleWithTheSameSeed) {
    BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
    aipos::Options o;
    o.level = 2;
    ASSERT_TRUE(aipos::Make(b, 4242, o));
    THINX a(2, &b), c(2, &b);
    a.Prepare(&b);
    c.Prepare(&b);
    GameClock().Reseed(1);
    const THINX_MOVE* ma = a.Compute();
    GameClock().Reseed(1);
    const THINX_MOVE* mc = c.Compute();
    ASSERT_NE(ma, nullptr);
    ASSERT_NE(mc, nullptr);
    EXPECT_EQ(ma->stackField, mc->stackField);
    EXPECT_EQ(ma->rotations, mc->rotations);
    EXPECT_EQ(a.ResultCount(), c.ResultCount());
    EXPECT_EQ(a.NodesBuilt(), c.NodesBuilt());
}

// ---- dumps -----------------------------------------------------------------------------------

TEST(ThinxDump, DecisionTreeDumpListsEveryNode) {
    BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
    OpenBoard(b, 0);
    SetGoal(b, 0, 7, Field(4, 4));
    LogCapture log;
    THINX t(0, &b);
    t.SetDumpTree(true);
    ASSERT_TRUE(t.Prepare(&b));
    ASSERT_NE(t.Compute(), nullptr);
    EXPECT_TRUE(log.Contains("THINX::DECISION-TREE:"));
    EXPECT_TRUE(log.Contains(" - [0] VALUE = "));
    EXPECT_TRUE(log.Contains(" - [1] VALUE = "));
    EXPECT_TRUE(log.Contains("NEXT PLAYER CAN REACH GOAL = YES"));
    EXPECT_TRUE(log.Contains("in 08 STEPS to REACHED GOAL"));
    EXPECT_TRUE(log.Contains("to SHIFT CORVELLAN"));
    EXPECT_TRUE(log.Contains("PATH: IS EMPTY")); // the root's dummy move
    int nodes = 0;
    for (const std::string& l : LogCapture::Lines())
        if (l.find("] VALUE = ") != std::string::npos) ++nodes;
    EXPECT_EQ(nodes, t.NodesBuilt());
}

TEST(ThinxDump, BestOnlyVariantAndChildList) {
    BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
    aipos::Options o;
    o.level = 2;
    ASSERT_TRUE(aipos::Make(b, 4242, o));
    BASEMAP copy(b);
    THINX_SEARCH s;
    THINX_NODE* root = s.Run(&copy, 2);
    ASSERT_NE(root, nullptr);
    auto count = [] {
        int n = 0;
        for (const std::string& l : LogCapture::Lines())
            if (l.find("] VALUE = ") != std::string::npos) ++n;
        return n;
    };
    // a candidate of the computer with the other player's replies below it
    const THINX_NODE* candidate = nullptr;
    for (const THINX_NODE* c : Children(root))
        if (Children(c).size() > 1) candidate = c;
    ASSERT_NE(candidate, nullptr);
    LogCapture log;
    s.DumpTree(candidate, false);
    const int all = count();
    log.Clear();
    s.DumpTree(candidate, true);
    const int best = count();
    // scoring has left only the best replies below the root, so both show the same
    EXPECT_GT(best, 1);
    EXPECT_EQ(best, all);
    std::vector<const THINX_NODE*> todo(Children(root));
    while (!todo.empty()) {
        const THINX_NODE* n = todo.back();
        todo.pop_back();
        for (const THINX_NODE* c : Children(n)) {
            EXPECT_EQ(c->value, n->bestChildValue);
            todo.push_back(c);
        }
    }
    log.Clear();
    s.DumpChildren(root);
    EXPECT_TRUE(log.Contains("THINX::CHILDS OF NODE DEPTH[00]:"));
    EXPECT_TRUE(log.Contains("=================================="));
    EXPECT_EQ(count(), static_cast<int>(Children(root).size()));
}

TEST(ThinxDump, ConstructorAndDestructorLog) {
    LogCapture log;
    { THINX t(2, nullptr); }
    EXPECT_TRUE(log.Contains("THINX:: initialized successful!"));
    EXPECT_TRUE(log.Contains("THINX:: removed successful!"));
}

} // namespace
