// The game map and its turn driver, driven headless through GAME_DATA flags on the manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "Ai/Graph.h"
#include "Ai/Thinx.h"
#include "Base/Timer.h"
#include "Game/GameMap.h"
#include "Platform/Base/PlatBase.h"
#include "Font/Text/TextLib.h"
#include "Res/TextInfoLoader.h"
#include "SelfPlay/TurnDriverHarness.h"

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

    GAMEMAP map{corv::MakeHeadlessPresentation()};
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
                EXPECT_EQ(map.GetUniqueId(f), map.Iso()->GetFieldID(f % 9, f / 9));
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

// The board shifts at once; the picture moves the line's contents when the 500 ms slide ends, and
// every tile keeps its id through both.
TEST_F(GameMapTest, PushedLineShowsTheBoardAgainWhenTheSlideEnds) {
    ASSERT_TRUE(Deal(2, false));
    ToShiftPhase();
    const int column = map.GetStackField() % 9;
    std::vector<int> before;
    for (int r = 0; r < 9; ++r)
        before.push_back(map.GetUniqueId(column + 9 * r));
    PointAt(map.GetStackField());
    gd.left_double = 1;
    Frame();
    ASSERT_EQ(map.turn.state, TURN_MOVE);
    ASSERT_TRUE(map.IsAnimationRunning());
    EXPECT_GT(map.PresentationMismatches(), 0) << "the picture still shows the line before the push";
    for (int r = 1; r < 9; ++r)
        EXPECT_EQ(map.GetUniqueId(column + 9 * r), before[static_cast<size_t>(r - 1)])
            << "ids travel with tiles";
    for (int i = 0; i < 40 && map.IsAnimationRunning(); ++i)
        Frame();
    EXPECT_FALSE(map.IsAnimationRunning());
    EXPECT_EQ(map.PresentationMismatches(), 0);
    // The figure sprites stand where the board has the players.
    for (int i = 0; i < map.GetPlayerCount(); ++i) {
        const corv::SPRITEBASE* figure = map.Sprites()->FindInstanceByDefID(50 + map.players[i].id);
        ASSERT_NE(figure, nullptr);
        const corv::ISOOBJECT* o = map.Iso()->FindObject(figure);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->field, map.Iso()->GetFieldByIndex(map.players[i].position));
    }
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
    GAMEMAP loaded{corv::MakeHeadlessPresentation()};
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

TEST_F(GameMapTest, HoverHighlightsAGoalAfterASecondAndUnhighlightsOnLeaving) {
    ASSERT_TRUE(Deal(2, false));
    // a fixed goal object on its home tile, and an empty neighbour
    int withObject = -1;
    for (int f = 0; f < BOARD_FIELDS && withObject < 0; ++f) {
        const MAP_FIELD* t = map.GetMapField(f);
        if (t && t->objectId >= 0 && t->objectId < FIRST_MOBILE_OBJECT) withObject = f;
    }
    ASSERT_GE(withObject, 0);
    PointAt(withObject);
    Frame();
    for (int i = 0; i < 45; ++i) // 900 ms more: not yet
        Frame();
    EXPECT_EQ(map.Iso()->MarkedField(), -1);
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(map.Iso()->MarkedField(), withObject);
    PointAt(withObject + 9 < BOARD_FIELDS ? withObject + 9 : withObject - 9);
    Frame();
    EXPECT_EQ(map.Iso()->MarkedField(), -1) << "left the field";
    // back again, then off the board: the hover clock restarts and off the board clears all
    PointAt(withObject);
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_EQ(map.Iso()->MarkedField(), withObject);
    gd.mouse_x = -500;
    gd.mouse_y = -500;
    Frame();
    EXPECT_EQ(map.Iso()->MarkedField(), -1);
}

// Every row an open corridor from side to side: the movable tiles and the stack tile are straight
// east-west, the sixteen fixed tiles as they are. Every figure at its home corner has a neighbour
// and fields farther along its row, and the push at the dealt stack slot (column 2 from the north)
// keeps it so, whatever the deal.
const char kRowCorridors[] = R"(
    · · ─ · · · · · ·
    · ┌ ─ ┬ ─ ┬ ─ ┐ ·
    · ─ ─ ─ ─ ─ ─ ─ ·
    · ├ ─ ├ ─ ┬ ─ ┤ ·
    · ─ ─ ─ ─ ─ ─ ─ ·
    · ├ ─ ┴ ─ ┤ ─ ┤ ·
    · ─ ─ ─ ─ ─ ─ ─ ·
    · └ ─ ┴ ─ ┴ ─ ┘ ·
    · · · · · · · · ·
)";

// Fields reachable from the current player's tile by their shortest path length in fields.
struct Reach {
    int oneStep = -1; // a neighbour (shortest path of 2 fields)
    int far = -1;     // a field at least 3 fields away that is not the current goal
};

// The keyboard's close-up cursor walks one step at a time, so a step towards a far field must not
// take the whole path; only the tutorial forces the path. A dealt board can give the figure no
// room to walk, so the walls are the stated corridors.
TEST_F(GameMapTest, CloseUpCursorTakesOneStepUnlessForced) {
    ASSERT_TRUE(Deal(2, false));
    std::string why;
    ASSERT_TRUE(map.SetTilesFromText(kRowCorridors, &why)) << why;
    map.SyncGraphics(true);
    map.SetTimePaused(true);
    ToShiftPhase();
    const int cp = map.GetCurrentPlayer();
    PointAt(map.GetStackField());
    gd.left_double = 1;
    Frame();
    ASSERT_EQ(map.turn.state, TURN_MOVE);
    for (int i = 0; i < 50; ++i) // the shift animation ends
        Frame();
    const int own = map.GetPlayerField(cp);
    Reach r;
    GRAPH g;
    ASSERT_TRUE(g.InitFromBoard(map));
    for (int f = 0; f < BOARD_FIELDS; ++f) {
        const int id = map.GetUniqueId(f);
        if (id < 0 || f == own || f == map.GetCurrentGoalField(cp) || f % 9 == 0 || f % 9 == 8 ||
            f / 9 == 0 || f / 9 == 8)
            continue;
        if (!g.IsReachable(map.GetUniqueId(own), id) || g.FindPaths(map.GetUniqueId(own), id) <= 0) continue;
        const int len = g.GetShortestPathLength();
        if (len == 2 && r.oneStep < 0) r.oneStep = f;
        if (len >= 3 && r.far < 0) r.far = f;
    }
    ASSERT_GE(r.oneStep, 0);
    ASSERT_GE(r.far, 0);
    PLAYER_MOVING_DATA& m = map.movingData[cp];
    // a keyboard step towards a far field takes no path
    gd.cursor_moved = 1;
    gd.cursor_field = r.far;
    Frame();
    EXPECT_EQ(m.movingState, 0);
    EXPECT_EQ(gd.no_path_yet, 1);
    // towards a neighbour: the one step
    gd.cursor_moved = 1;
    gd.cursor_field = r.oneStep;
    Frame();
    ASSERT_EQ(m.movingState, 1);
    EXPECT_EQ(m.pathCount, 2);
    EXPECT_EQ(m.path[1], map.GetUniqueId(r.oneStep));
    EXPECT_EQ(gd.no_path_yet, 0);
    for (int i = 0; i < 60 && m.movingState == 1; ++i)
        Frame();
    ASSERT_EQ(map.GetPlayerField(cp), r.oneStep);
    // forced (the tutorial): the whole shortest path to the far field, from where the figure stands
    ASSERT_TRUE(g.InitFromBoard(map));
    ASSERT_GT(g.FindPaths(map.GetUniqueId(r.oneStep), map.GetUniqueId(r.far)), 0);
    const int expected = g.GetShortestPathLength();
    gd.cursor_moved = 1;
    gd.cursor_forced = 1;
    gd.cursor_field = r.far;
    Frame();
    ASSERT_EQ(m.movingState, 1);
    EXPECT_EQ(m.pathCount, expected);
    EXPECT_EQ(m.path[0], map.GetUniqueId(r.oneStep));
    EXPECT_EQ(m.path[m.pathCount - 1], map.GetUniqueId(r.far));
    EXPECT_EQ(gd.cursor_forced, 0);
}

// Walks the current human player from the move phase towards a far field: a walk still running
// when the turn's time runs out is cut where the figure stands, and the turn costs its seconds only
// with the time limit on. The walk needs two steps at least, so the walls are the stated corridors.
TEST_F(GameMapTest, TimeLimitCutsTheWalkAtTheLimitAndCostsTheSecondsOnlyWhenOn) {
    for (bool limit : {true, false}) {
        ASSERT_TRUE(Deal(2, false, limit ? 7 : 8));
        std::string why;
        ASSERT_TRUE(map.SetTilesFromText(kRowCorridors, &why)) << why;
        map.SyncGraphics(true);
        map.SetTimePaused(!limit);
        ToShiftPhase();
        const int cp = map.GetCurrentPlayer();
        map.players[cp].points = 500;
        PointAt(map.GetStackField());
        gd.left_double = 1;
        Frame();
        ASSERT_EQ(map.turn.state, TURN_MOVE);
        for (int i = 0; i < 50; ++i)
            Frame();
        // the farthest reachable field that is not the goal
        const int own = map.GetUniqueId(map.GetPlayerField(cp));
        GRAPH g;
        ASSERT_TRUE(g.InitFromBoard(map));
        int target = -1, best = 0;
        for (int f = 0; f < BOARD_FIELDS; ++f) {
            const int id = map.GetUniqueId(f);
            if (id < 0 || id == own || f == map.GetCurrentGoalField(cp) || !g.IsReachable(own, id) ||
                g.FindPaths(own, id) <= 0)
                continue;
            if (g.GetShortestPathLength() > best) best = g.GetShortestPathLength(), target = f;
        }
        ASSERT_GE(best, 3);
        const int goalsLeft = map.players[cp].goalsLeft;
        gd.cursor_moved = gd.cursor_forced = 1;
        gd.cursor_field = target;
        Frame();
        PLAYER_MOVING_DATA& m = map.movingData[cp];
        ASSERT_EQ(m.movingState, 1);
        ASSERT_LT(m.step, m.pathCount);
        const int walked = m.step;
        const std::vector<int32_t> path(m.path, m.path + walked);
        Frame(TURN_TIME_LIMIT); // 100 s in one frame
        if (limit) {
            EXPECT_GE(m.turnTime, TURN_TIME_LIMIT);
            EXPECT_EQ(map.turn.turnOver, 1);
            // the walk was cut where the figure is: only the fields walked so far are recorded
            EXPECT_EQ(m.movingState, 0);
            ASSERT_EQ(m.movedCount, walked);
            EXPECT_EQ(std::vector<int32_t>(m.moved_path, m.moved_path + walked), path);
            EXPECT_EQ(map.GetUniqueId(map.GetPlayerField(cp)), path.back());
        } else {
            EXPECT_EQ(m.turnTime, 0u);
            EXPECT_EQ(map.turn.turnOver, 0);
        }
        if (!limit) gd.continue_pressed = 1;
        ASSERT_TRUE(RunUntil(TURN_BETWEEN));
        if (map.players[cp].goalsLeft != goalsLeft) continue; // walked over the goal: scored otherwise
        // a turn that ends without the goal costs its seconds (capped at 100) and earns no steps
        EXPECT_EQ(map.players[cp].points, limit ? 400 : 500) << limit;
        EXPECT_EQ(map.movingData[cp].turnTime, 0u);
    }
}

TEST_F(GameMapTest, APersonWhoseTimeRunsOutBeforePushingHasTheTilePushedAndTheTurnPasses) {
    ASSERT_TRUE(Deal(2, false));
    map.SetTimePaused(false);
    // The first turn has no blocked place; every later one starts with the tile at the place it
    // was pushed out of, where it may not go back in.
    for (bool startsBlocked : {false, true}) {
        ToShiftPhase();
        const int cp = map.GetCurrentPlayer();
        map.players[cp].points = 500;
        const int slot = map.GetStackSlot();
        ASSERT_EQ(slot == map.GetBlockedSlot(), startsBlocked);
        const int pushedAt = startsBlocked ? map.NextInsertSlot(slot) : slot;
        const int tile = map.GetStackTileId();
        const int32_t bounds = map.GetStackTile()->bounds;
        Frame(TURN_TIME_LIMIT); // the game clock runs 100 s on; the player did nothing
        ASSERT_TRUE(RunUntil(TURN_MOVE, 200)) << "the tile was not pushed";
        // pushed in at that place, turned as it was: the tile pushed out waits opposite it
        EXPECT_EQ(map.GetStackField(), InsertSlotOppositeField(pushedAt));
        const MAP_FIELD* in = map.GetMapField(map.FindFieldOfId(tile));
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(in->bounds, bounds);
        ASSERT_TRUE(RunUntil(TURN_BETWEEN, 1000)) << "the turn did not end";
        EXPECT_NE(map.GetCurrentPlayer(), cp);
        EXPECT_EQ(map.players[cp].points, 400) << "the 100 s cost their points";
        ASSERT_TRUE(RunUntil(TURN_START, 1000));
        EXPECT_EQ(map.movingData[map.GetCurrentPlayer()].turnTime, 0u);
    }
}

TEST_F(GameMapTest, LoadingARiddleTakesItsTextsAndSwitchesTheTimeLimitOff) {
    ASSERT_TRUE(Deal(2, false));
    map.turn.riddle = 1;
    map.turn.timeLimit = 1;
    std::snprintf(gd.save_name, sizeof gd.save_name, "%s", "riddle07.sav");
    ASSERT_TRUE(map.SaveGame(gd));
    // the riddle's texts next to the save: data/riddles/riddle07.txt below the working directory
    const std::string riddles = dir + "/data/riddles";
    std::filesystem::create_directories(riddles);
    {
        std::ofstream t(riddles + "/riddle07.txt", std::ios::binary);
        t << "#TEXT(0){-}\r\n#TEXT(1){Bring the crown home before the owl moves.}\r\n#TEXT(2){3}\r\n";
    }
    const char generic[] = "#TEXT(0){-}#TEXT(1){a}#TEXT(2){b}#TEXT(3){The Owl's Crown}";
    FCFLIB_TEXT texts;
    ASSERT_EQ(texts.LoadFromText(generic, static_cast<int32_t>(sizeof generic - 1), "generic"), 0);
    FCFLIB_TEXT* const savedLib = textlib;
    textlib = &texts;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    struct Restore {
        const char* cwd;
        FCFLIB_TEXT* lib;
        ~Restore() {
            textlib = lib;
            if (chdir(cwd) != 0) std::perror("chdir");
        }
    } restore{cwd, savedLib};

    GAMEMAP loaded{corv::MakeHeadlessPresentation()};
    GAME_DATA gd2;
    gd2.InitLevel();
    std::snprintf(gd2.save_dir, sizeof gd2.save_dir, "%s", dir.c_str());
    std::snprintf(gd2.save_name, sizeof gd2.save_name, "%s", "riddle07.sav");
    ASSERT_TRUE(loaded.LoadGame(gd2, false, false));
    EXPECT_STREQ(gd2.riddle_text, "Bring the crown home before the owl moves.");
    EXPECT_STREQ(gd2.riddle_title, "The Owl's Crown");
    EXPECT_EQ(loaded.turn.timeLimit, 0);

    // without its text file the riddle still loads, with empty texts
    std::remove((riddles + "/riddle07.txt").c_str());
    std::snprintf(gd2.riddle_text, sizeof gd2.riddle_text, "%s", "old");
    ASSERT_TRUE(loaded.LoadGame(gd2, false, false));
    EXPECT_STREQ(gd2.riddle_text, "");
    EXPECT_STREQ(gd2.riddle_title, "");
    std::remove((dir + "/riddle07.sav").c_str());
    std::filesystem::remove_all(dir + "/data");
}

// A position met in self-play where every walk of the level 0 player on turn is longer than its
// path limit: the search finds no move, and the driver makes the null move (the next slot's push,
// a random turn of the tile, no walk) and the game goes on.
TEST_F(GameMapTest, NullMoveWhenALevelZeroPlayerHasNoCandidate) {
    const std::string fixture = std::string(GAMEMAP_FIXTURES) + "/level0_no_candidate.sav";
    BASEMAP board(9, 9);
    ASSERT_TRUE(board.Load(fixture.c_str()));
    const int cp = board.GetCurrentPlayer();
    ASSERT_EQ(board.GetAILevel(cp), 0);
    THINX search(2, nullptr);
    ASSERT_TRUE(search.Prepare(&board));
    EXPECT_EQ(search.Compute(), nullptr);
    board.players[cp].aiLevel = 3; // a stronger player has moves on the same board
    ASSERT_TRUE(search.Prepare(&board));
    EXPECT_NE(search.Compute(), nullptr);

    std::snprintf(gd.save_name, sizeof gd.save_name, "%s", fixture.c_str());
    ASSERT_TRUE(map.LoadGame(gd, true, false));
    map.SetTimePaused(true);
    const int goalsLeft = map.players[cp].goalsLeft;
    int slot = map.NextInsertSlot(map.GetStackSlot());
    if (slot == map.GetBlockedSlot()) slot = map.NextInsertSlot(slot);
    int pushedFrom = -1;
    for (int i = 0; i < 5000 && map.GetCurrentPlayer() == cp; ++i) {
        Frame();
        if (map.turn.state == TURN_WAIT_AI)
            while (!map.Thinker()->IsFinished())
                plat::Sleep(0);
        if (map.turn.state == TURN_SHIFT && pushedFrom < 0) pushedFrom = map.turn.aiStackField;
    }
    EXPECT_EQ(map.Stats().nullMoves, 1u);
    EXPECT_EQ(map.Stats().nullMovesAtLevel[0], 1u);
    EXPECT_EQ(pushedFrom, InsertSlotField(slot));
    EXPECT_NE(map.GetCurrentPlayer(), cp) << "the turn ended";
    EXPECT_EQ(map.players[cp].goalsLeft, goalsLeft);
    EXPECT_EQ(map.Stats().cutPaths + map.Stats().refusedShifts, 0u);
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
        EXPECT_GT(r.settledFrames, 0u);
        EXPECT_EQ(r.idMismatchFrames, 0u) << "a field showed another tile than the board holds";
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
        GAMEMAP map{corv::MakeHeadlessPresentation()};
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
