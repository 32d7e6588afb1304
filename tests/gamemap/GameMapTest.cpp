// The game map and its turn driver, driven headless through GAME_DATA flags on the manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Ai/Graph.h"
#include "Base/Timer.h"
#include "GameMap.h"
#include "Platform/Base/PlatBase.h"
#include "Res/TextInfoLoader.h"
#include "TurnDriverHarness.h"

namespace {

class GameMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetManualClock(true);
        GameClock().Reseed(7);
        GameClock().Update();
        gd.InitLevel();
        char tmpl[] = "/tmp/corv_gamemap_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        std::snprintf(gd.save_dir, sizeof gd.save_dir, "%s", dir.c_str());
        ASSERT_TRUE(map.IsOk());
    }
    void TearDown() override {
        for (const char* f : {"autosave.sav", "backup", "again.sav"})
            std::remove((dir + "/" + f).c_str());
        std::remove(dir.c_str());
    }
    // A new game with human (ai = false) or computer players in slots 1..n.
    bool Deal(int n, bool ai, uint32_t seed = 7) {
        GameClock().Reseed(seed);
        TextInfoLoader cfg;
        const int levels[4] = {0, 1, 2, 3};
        if (!HarnessConfig(cfg, n, levels, false)) return false;
        if (!ai) {
            for (int s = 1; s <= 4; ++s)
                cfg.SetValue(("ai_player_" + std::to_string(s)).c_str(), "0");
        }
        return map.NewGame(1, gd, &cfg);
    }
    void Frame(uint32_t ms = 20) { HarnessFrame(map, gd, ms); }
    // Runs frames until the state is reached (false after the limit).
    bool RunUntil(int state, int frames = 5000) {
        for (int i = 0; i < frames && map.turn.state != state; ++i)
            Frame();
        return map.turn.state == state;
    }
    void PointAt(int field) {
        int x = 0, y = 0;
        map.FieldToScreen(field, x, y);
        gd.mouse_x = static_cast<int16_t>(x);
        gd.mouse_y = static_cast<int16_t>(y);
    }
    // A human player opens the goal box and is in the shift phase.
    void ToShiftPhase() {
        ASSERT_TRUE(RunUntil(TURN_START));
        gd.mouse_x = 720;
        gd.mouse_y = 50;
        gd.left_down = 1;
        Frame();
        gd.left_down = 0;
        ASSERT_EQ(map.turn.state, TURN_SHIFT);
    }
    static std::vector<char> Bytes(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(f), {});
    }

    GAMEMAP map;
    GAME_DATA gd;
    std::string dir;
};

TEST_F(GameMapTest, DealGivesGoalsByPlayerCountAndAllMovableTiles) {
    for (int n : {2, 3, 4}) {
        ASSERT_TRUE(Deal(n, true, 100 + n));
        ASSERT_EQ(map.GetPlayerCount(), n);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(map.players[i].goalsLeft, 24 / n + 1);
            EXPECT_EQ(map.players[i].goals[0], FigureHomeObject(map.players[i].id)); // collected last
            EXPECT_TRUE(map.GetMapField(map.players[i].position)->IsPlayerPresent(i));
        }
        int movable = 0, onBoard = 0;
        for (int f = 0; f < BOARD_FIELDS; ++f) {
            const MAP_FIELD* t = map.GetMapField(f);
            if (!t || !t->IsMovable()) continue;
            ++movable;
            const int r = f / 9, c = f % 9;
            if (r >= 1 && r <= 7 && c >= 1 && c <= 7 && (r % 2 == 0 || c % 2 == 0)) ++onBoard;
        }
        EXPECT_EQ(movable, MOVABLE_TILE_COUNT);
        EXPECT_EQ(onBoard, 33);
        EXPECT_EQ(map.GetStackField(), 2);
        EXPECT_EQ(map.turn.state, TURN_BETWEEN);
        // tile ids and isometric field ids agree
        for (int f = 0; f < BOARD_FIELDS; ++f)
            if (map.GetMapField(f)) {
                EXPECT_EQ(map.GetUniqueId(f), map.Iso()->GetFieldId(f % 9, f / 9));
            }
    }
}

TEST_F(GameMapTest, StackActionsRefusedOutsideTheRules) {
    ASSERT_TRUE(Deal(2, false));
    EXPECT_FALSE(map.NextStackSlot()); // not in the shift phase
    ToShiftPhase();
    EXPECT_FALSE(map.MoveStackTileTo(map.GetStackField()));
    EXPECT_FALSE(map.MoveStackTileTo(40)); // not an insert field
    EXPECT_FALSE(map.MoveStackTileTo(-1));
    map.SetBlockedSlot(1);
    ASSERT_EQ(map.GetStackSlot(), 0);
    EXPECT_TRUE(map.NextStackSlot());
    EXPECT_EQ(map.GetStackSlot(), 2); // the blocked slot is skipped
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_FALSE(map.MoveStackTileTo(InsertSlotField(1))); // the blocked field
}

TEST_F(GameMapTest, ComputerWalkCheckAllowsStepsBackAndRefusesWallsAndJumps) {
    ASSERT_TRUE(Deal(2, false));
    GRAPH g;
    ASSERT_TRUE(g.InitFromBoard(map));
    // a tile with one open neighbour and one neighbour behind a wall
    int a = -1, open = -1, walled = -1;
    for (int i = 0; const GRAPHNODE* n = g.Node(i); ++i) {
        int o = -1, w = -1;
        for (int s = 0; s < n->possible; ++s) {
            if (n->connections[s])
                o = n->connections[s]->id;
            else if (n->neighbours[s])
                w = n->neighbours[s]->id;
        }
        if (o >= 0 && w >= 0) {
            a = n->id, open = o, walled = w;
            break;
        }
    }
    ASSERT_GE(a, 0);
    int far = -1; // a tile that is no neighbour of a
    for (int i = 0; const GRAPHNODE* n = g.Node(i); ++i) {
        bool near = n->id == a;
        for (const GRAPHNODE* m : g.FindNode(a)->neighbours)
            near = near || m == n;
        if (!near) far = n->id;
    }
    ASSERT_GE(far, 0);
    struct Case {
        std::vector<int32_t> walk;
        bool walkable;
    };
    const Case cases[] = {
        {{a, open}, true},    {{a, open, a, open}, true}, // a bent computer walk may step back
        {{a, walled}, false}, {{a, open, a, walled}, false}, {{a, far}, false}, {{a, 999}, false},
        {{999}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(map.IsWalkOnBoard(c.walk.data(), static_cast<int>(c.walk.size())), c.walkable)
            << c.walk.size();
    // the list of simple paths does not know the walk that steps back
    const int32_t back[] = {a, open, a, open};
    EXPECT_FALSE(g.IsKnownPath(back, 4));
}

TEST_F(GameMapTest, DoubleClickOnStackFieldPushesEvenWithOtherFlags) {
    ASSERT_TRUE(Deal(2, false));
    ToShiftPhase();
    // elsewhere: neither pushes nor moves
    PointAt(40);
    gd.left_double = 1;
    Frame();
    EXPECT_EQ(map.turn.state, TURN_SHIFT);
    EXPECT_EQ(map.GetStackSlot(), 0);
    PointAt(map.GetStackField());
    gd.left_double = 1;
    gd.push_pressed = 1;
    gd.rotate_pressed = 1;
    const int stackId = map.GetStackTileId();
    Frame();
    EXPECT_EQ(map.turn.state, TURN_MOVE);
    EXPECT_NE(map.GetStackTileId(), stackId);
    EXPECT_EQ(gd.left_double + gd.push_pressed + gd.rotate_pressed, 0); // cleared at the end of the frame
}

TEST_F(GameMapTest, TutorialDealStartsWithTavrel) {
    ASSERT_TRUE(map.NewTutorialGame(1, gd));
    EXPECT_EQ(map.GetCurrentPlayer(), 1);
    EXPECT_STREQ(map.players[1].name, "Tavrel");
    EXPECT_EQ(map.players[1].id, 3);
    EXPECT_EQ(map.GetCurrentGoal(1), 1);
    EXPECT_EQ(map.GetStackField(), 78);
    EXPECT_EQ(map.goalObjects[23].position, 69);
}

TEST_F(GameMapTest, MagicWandOnlyOnANeighbourOpenTowardsIt) {
    ASSERT_TRUE(Deal(2, false));
    const int pf = map.GetPlayerField(0);
    const int far = pf + 2 <= 70 ? pf + 2 : pf - 2;
    for (int d : {1, 2, 4, 8})
        EXPECT_FALSE(map.CanPlayerUseMagicWand(0, d, far));
    // open the player's east side and ask for the wall opposite
    MAP_FIELD* own = map.GetMapField(pf);
    const int east = pf % 9 < 7 ? pf + 1 : pf - 1;
    const int side = east == pf + 1 ? BOUND_E : BOUND_W;
    const int expected = side == BOUND_E ? BOUND_W : BOUND_E;
    own->bounds &= ~side;
    EXPECT_TRUE(map.CanPlayerUseMagicWand(0, expected, east));
    EXPECT_FALSE(map.CanPlayerUseMagicWand(0, side, east));
    map.SetMagicWandUsed(0, true);
    EXPECT_FALSE(map.CanPlayerUseMagicWand(0, expected, east));
}

TEST_F(GameMapTest, StepFactorFollowsZoomBeforeThePath) {
    ASSERT_TRUE(Deal(2, false));
    struct Case {
        int zoom, toggles, factor;
    } cases[] = {{1, 1, 40}, {1, 2, 20}, {0, 2, 20}, {0, 0, 20}, {1, 3, 20}};
    for (const Case& c : cases) {
        map.Iso()->SetZoom(c.zoom);
        gd.zoom_toggles = static_cast<int16_t>(c.toggles);
        EXPECT_EQ(map.StepFactor(gd), c.factor) << c.zoom << "/" << c.toggles;
    }
    map.SetAIPlayer(map.GetCurrentPlayer(), true);
    map.Iso()->SetZoom(0);
    EXPECT_EQ(map.StepFactor(gd), 40);
}

// The current player stands on its goal with a walked detour; the turn ends and is scored.
TEST_F(GameMapTest, DetourScoredByValidPathLengthAndLastButOneEndsTheGame) {
    ASSERT_TRUE(Deal(2, false));
    map.SetTimePaused(true); // no seconds deducted
    ToShiftPhase();
    const int cp = map.GetCurrentPlayer();
    const int other = 1 - cp;
    PointAt(map.GetStackField());
    gd.left_double = 1;
    Frame();
    ASSERT_EQ(map.turn.state, TURN_MOVE);
    for (int i = 0; i < 50; ++i)
        Frame();
    // only the home object is left, and the player stands on it
    map.players[cp].goalsLeft = 1;
    const int home = FigureHomeObject(map.players[cp].id);
    const int f = map.GetPlayerField(cp);
    map.goalObjects[home].position = f;
    map.GetMapField(f)->objectId = home;
    const int id = map.GetUniqueId(f);
    PLAYER_MOVING_DATA& m = map.movingData[cp];
    // walked A B A (a detour back to the start): the best simple path is A alone
    const int nb = map.GetUniqueId(f + (f % 9 < 7 ? 1 : -1));
    m.moved_path[0] = id;
    m.moved_path[1] = nb;
    m.moved_path[2] = id;
    m.movedCount = 3;
    m.movingState = 1;
    m.path[0] = id;
    m.pathCount = 1;
    m.step = 1;
    map.SetTimePaused(true); // no seconds deducted
    const int before = map.players[cp].points;
    ASSERT_TRUE(RunUntil(TURN_GAME_OVER));
    // 100 bonus for the last goal without the wand, its points, and (1 - 1) x 20 step points
    EXPECT_EQ(map.players[cp].points, before + GoalObjectPoints(home) + 100);
    EXPECT_EQ(map.turn.finishOrder[0], cp);
    EXPECT_EQ(map.turn.finishOrder[1], other);
    EXPECT_EQ(map.GetFinishRank(other), 1);
}

TEST_F(GameMapTest, AutosaveBetweenTurnsLoadsBackEqualAndRiddlesNeverSave) {
    ASSERT_TRUE(Deal(3, true, 21));
    // play a few computer turns, then stop right after an autosave
    for (int turns = 0; turns < 3;) {
        Frame();
        if (map.turn.state == TURN_WAIT_AI)
            while (!map.Thinker()->IsFinished())
                plat::Sleep(0);
        if (map.turn.state == TURN_BETWEEN && map.turn.timer != 0 &&
            map.Stats().turns > static_cast<uint32_t>(turns))
            ++turns;
    }
    const std::string autosave = dir + "/autosave.sav";
    ASSERT_FALSE(Bytes(autosave).empty());
    GAMEMAP loaded;
    GAME_DATA gd2;
    gd2.InitLevel();
    std::snprintf(gd2.save_dir, sizeof gd2.save_dir, "%s", dir.c_str());
    std::snprintf(gd2.save_name, sizeof gd2.save_name, "%s", "autosave.sav");
    ASSERT_TRUE(loaded.LoadGame(gd2, false, false));
    std::snprintf(gd2.save_name, sizeof gd2.save_name, "%s", "again.sav");
    ASSERT_TRUE(loaded.SaveGame(gd2));
    // equal as a saved game (unused list entries may differ in their bytes)
    BASEMAP first(9, 9), second(9, 9);
    ASSERT_TRUE(first.Load(autosave.c_str()));
    ASSERT_TRUE(second.Load((dir + "/again.sav").c_str()));
    for (int i = 0; i < MAX_PLAYERS; ++i) { // the used list entries, then the rest as one
        const PLAYER_MOVING_DATA &a = first.movingData[i], &b = second.movingData[i];
        ASSERT_EQ(a.pathCount, b.pathCount);
        ASSERT_EQ(a.movedCount, b.movedCount);
        for (int k = 0; k < a.pathCount && k < MAX_PATH_LEN; ++k)
            EXPECT_EQ(a.path[k], b.path[k]);
        for (int k = 0; k < a.movedCount && k < MAX_POSSIBLE_MOVED_PATH_LEN; ++k)
            EXPECT_EQ(a.moved_path[k], b.moved_path[k]);
        second.movingData[i] = a;
    }
    EXPECT_TRUE(first.SameState(second));

    // a riddle game does not write the autosave
    std::remove(autosave.c_str());
    loaded.turn.riddle = 1;
    loaded.turn.state = TURN_BETWEEN;
    loaded.turn.timer = 0;
    std::snprintf(gd2.save_name, sizeof gd2.save_name, "%s", "x");
    HarnessFrame(loaded, gd2, 20);
    EXPECT_TRUE(Bytes(autosave).empty());
    loaded.turn.riddle = 0;
    loaded.turn.timer = 0;
    HarnessFrame(loaded, gd2, 20);
    EXPECT_FALSE(Bytes(autosave).empty());
}

TEST(SelfPlay, ShortGamesEndWithoutFaults) {
    for (int n : {2, 4}) {
        SELFPLAY_GAME game;
        game.players = n;
        game.levels[0] = 0;
        game.levels[1] = 2;
        game.levels[2] = 1;
        game.levels[3] = 4;
        game.seed = 40u + static_cast<uint32_t>(n);
        SELFPLAY_RESULT r;
        ASSERT_TRUE(PlaySelfGame(game, r));
        EXPECT_TRUE(r.ended) << n;
        EXPECT_EQ(r.stats.nullMoves, 0u);
        int places = 0;
        for (int s = 0; s < n; ++s)
            places |= 1 << r.place[s];
        EXPECT_EQ(places, ((1 << n) - 1) << 1); // every place 1..n once
    }
}

// Seeds whose level-0 computer player bends a walk so that it steps back onto a field it walked
// (before the fix the path check cut such walks and the figure stood still for the turn).
TEST(SelfPlay, BentComputerWalksThatStepBackAreWalked) {
    int steppingBack = 0;
    for (uint32_t seed : {3u, 6u}) {
        plat::SetManualClock(true);
        GameClock().Reseed(seed);
        GameClock().Update();
        GAMEMAP map;
        GAME_DATA gd;
        gd.InitLevel();
        char tmpl[] = "/tmp/corv_bent_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        std::snprintf(gd.save_dir, sizeof gd.save_dir, "%s", tmpl);
        const int levels[MAX_PLAYERS] = {seed == 3u ? 3 : 0, seed == 3u ? 0 : 3, 2, 2};
        TextInfoLoader cfg;
        ASSERT_TRUE(HarnessConfig(cfg, 2, levels, false));
        ASSERT_TRUE(map.NewGame(1, gd, &cfg));
        int state = map.turn.state;
        for (int frame = 0; frame < 3000000 && map.turn.state != TURN_GAME_OVER; ++frame) {
            map.SetTimePaused(true);
            if (map.turn.state == TURN_WAIT_AI && !map.Thinker()->IsFinished()) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                map.Update(gd);
                continue;
            }
            HarnessFrame(map, gd, 20);
            if (state == TURN_SHIFT && map.turn.state == TURN_MOVE && map.aiMove.lostPath) {
                const PLAYER_MOVING_DATA& m = map.movingData[map.GetCurrentPlayer()];
                bool back = false;
                for (int i = 0; i < m.pathCount; ++i)
                    for (int j = i + 1; j < m.pathCount; ++j)
                        back = back || m.path[i] == m.path[j];
                if (back) {
                    ++steppingBack;
                    EXPECT_EQ(m.movingState, 1) << "the bent walk is carried out, seed " << seed;
                }
            }
            state = map.turn.state;
        }
        EXPECT_EQ(map.turn.state, TURN_GAME_OVER) << seed;
        EXPECT_EQ(map.Stats().cutPaths, 0u) << seed;
        for (const char* f : {"/autosave.sav", "/backup"})
            std::remove((std::string(tmpl) + f).c_str());
        std::remove(tmpl);
    }
    EXPECT_GT(steppingBack, 0) << "no bent walk stepped back: these seeds no longer cover the case";
}

} // namespace
