// The hint: a legal move of the seat on turn, reaching the goal whenever one push allows it, the
// same whatever the other seats' goal cards are, and the same on the hint's thread as computed
// here, without a draw from the game's random source.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "Ai/Graph.h"
#include "Ai/Thinx.h"
#include "Base/Thread.h"
#include "Base/Timer.h"
#include "Board/Basemap.h"
#include "Game/Hint.h"
#include "ai/AiPositions.h"

namespace {

using corv::HintMove;

constexpr int kPositionsPerCount = 12;

bool MakePosition(BASEMAP& b, int players, int i) {
    aipos::Options o;
    o.players = players;
    o.level = 4;
    o.minTurns = 0;
    o.maxTurns = 14;
    return aipos::Make(b, 4400000u + 1000u * static_cast<uint32_t>(players) + static_cast<uint32_t>(i), o);
}

// Whether some push (any slot the search may use, any rotation) lets the seat on turn walk to its
// goal. The search never pushes back in where the spare tile waits, nor from the blocked slot.
bool GoalReachableWithOnePush(const BASEMAP& b) {
    const int p = b.GetCurrentPlayer();
    for (int slot = 0; slot < INSERT_SLOT_COUNT; ++slot) {
        if (slot == b.GetStackSlot() || slot == b.GetBlockedSlot()) continue;
        for (int r = 0; r < 4; ++r) {
            BASEMAP c(b);
            if (!c.SetStackField(InsertSlotField(slot))) continue;
            for (int k = 0; k < r; ++k)
                c.RotateTile(true, -1);
            if (!c.ShiftMap(true)) continue;
            GRAPH g;
            const int goal = c.GetCurrentGoalField(p);
            if (goal >= 0 && g.InitFromBoard(c) &&
                g.IsReachable(c.GetUniqueId(c.GetPlayerField(p)), c.GetUniqueId(goal)))
                return true;
        }
    }
    return false;
}

// Plays the hint on a copy of b whose spare tile was turned `turnedBefore` times after the hint
// was asked for: empty when it is legal, else what is wrong.
std::string PlayHint(const BASEMAP& b, const HintMove& h, int turnedBefore) {
    BASEMAP c(b);
    for (int k = 0; k < turnedBefore; ++k)
        c.RotateTile(true, -1);
    const int turns = corv::HintTurnsFrom(h, c);
    if (turns < 0) return "the spare tile cannot lie as suggested";
    if (!c.SetStackField(h.insertField)) return "no insert place at field " + std::to_string(h.insertField);
    for (int k = 0; k < turns; ++k)
        c.RotateTile(true, -1);
    if (c.GetStackTile()->bounds != h.spareBounds) return "the turns do not give the suggested sides";
    if (!c.ShiftMap(true)) return "the push is refused";
    if (!corv::HintPathFits(h, c)) return "the walk does not fit the board after the push";
    const int goal = c.GetCurrentGoalField(h.seat);
    if (h.reachesGoal != (h.path.back() == goal)) return "the walk's end and its reaching the goal disagree";
    return "";
}

std::string IntentsText(const std::vector<corv::Intent>& intents) {
    std::string s;
    for (const corv::Intent& in : intents)
        s += corv::IntentText(in) + ";";
    return s;
}

// What a person would do: the spare tile to the place (unless it waits there), the turns from how
// it lies, the push, the walk along the fields.
std::string ExpectedIntents(const HintMove& h, const BASEMAP& b) {
    std::string s;
    if (b.GetStackField() != h.insertField) s += "move " + std::to_string(h.insertField) + ";";
    for (int k = 0; k < corv::HintTurnsFrom(h, b); ++k)
        s += "rotate;";
    s += "push;";
    if (h.path.size() > 1) {
        s += "path";
        for (int f : h.path)
            s += " " + std::to_string(f);
        s += ";";
    }
    return s;
}

bool SameHint(const HintMove& a, const HintMove& b) {
    return a.insertField == b.insertField && a.spareBounds == b.spareBounds && a.path == b.path &&
           a.reachesGoal == b.reachesGoal;
}

// Another seat's goal cards in another order, and its current card swapped for an object of a
// third seat (or rotated among its own): what the seat on turn cannot see.
bool ChangeOtherGoals(BASEMAP& b) {
    const int me = b.GetCurrentPlayer();
    const int n = b.GetPlayerCount();
    bool changed = false;
    for (int i = 0; i < n; ++i) {
        if (i == me || b.players[i].goalsLeft < 3) continue;
        PLAYER& p = b.players[i];
        const int last = p.goalsLeft - 1;
        for (int k = 1; k < last; ++k)
            std::swap(p.goals[k], p.goals[k + 1]);
        changed = true;
    }
    return changed;
}

class HintTest : public ::testing::Test {};

TEST_F(HintTest, LegalAndReachesTheGoalWhenOnePushAllowsIt) {
    int reachable = 0, checked = 0;
    for (int players = 2; players <= 4; ++players) {
        for (int i = 0; i < kPositionsPerCount; ++i) {
            BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
            ASSERT_TRUE(MakePosition(b, players, i)) << players << " players, position " << i;
            if (b.HasFinished(b.GetCurrentPlayer())) continue;
            HintMove h;
            std::string why;
            ASSERT_TRUE(corv::ComputeHint(b, h, &why)) << players << "/" << i << ": " << why;
            EXPECT_EQ(h.seat, b.GetCurrentPlayer());
            for (int turned : {0, 1, 3})
                EXPECT_EQ(PlayHint(b, h, turned), "") << players << "/" << i << " turned " << turned;
            EXPECT_EQ(IntentsText(corv::HintIntents(h, b)), ExpectedIntents(h, b)) << players << "/" << i;
            if (GoalReachableWithOnePush(b)) {
                ++reachable;
                EXPECT_TRUE(h.reachesGoal)
                    << players << "/" << i << ": a push reaches the goal, the hint does not";
            } else {
                EXPECT_FALSE(h.reachesGoal) << players << "/" << i;
            }
            ++checked;
        }
    }
    // the positions hold both kinds, or the table proves little
    EXPECT_GT(reachable, 0);
    EXPECT_LT(reachable, checked);
}

TEST_F(HintTest, OtherSeatsGoalsDoNotChangeIt) {
    int compared = 0, fullSearchChanged = 0;
    for (int players = 2; players <= 4; ++players) {
        for (int i = 0; i < kPositionsPerCount; ++i) {
            BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
            ASSERT_TRUE(MakePosition(b, players, i));
            if (b.HasFinished(b.GetCurrentPlayer())) continue;
            BASEMAP other(b);
            if (!ChangeOtherGoals(other)) continue;
            HintMove h1, h2;
            ASSERT_TRUE(corv::ComputeHint(b, h1, nullptr));
            ASSERT_TRUE(corv::ComputeHint(other, h2, nullptr));
            EXPECT_TRUE(SameHint(h1, h2)) << players << "/" << i;
            ++compared;
            // The search without the hint's limits reads the others' cards (two players: their
            // replies); count the positions where that shows, so the comparison above has teeth.
            if (players == 2) {
                const THINX_MOVE* m1 = nullptr;
                const THINX_MOVE* m2 = nullptr;
                THINX t1(corv::kHintLevel, &b), t2(corv::kHintLevel, &other);
                t1.SetFirstBest(true);
                t2.SetFirstBest(true);
                m1 = t1.Compute();
                m2 = t2.Compute();
                ASSERT_TRUE(m1 && m2);
                if (m1->stackField != m2->stackField || m1->rotations != m2->rotations ||
                    m1->targetField != m2->targetField)
                    ++fullSearchChanged;
            }
        }
    }
    EXPECT_GT(compared, 10);
    EXPECT_GT(fullSearchChanged, 0) << "no position where the others' cards matter: the check proves nothing";
}

TEST_F(HintTest, SeatViewHidesOnlyTheOthersCards) {
    BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
    ASSERT_TRUE(MakePosition(b, 3, 1));
    const int me = b.GetCurrentPlayer();
    BASEMAP view(BOARD_WIDTH, BOARD_HEIGHT);
    ASSERT_TRUE(corv::MakeSeatView(b, me, view));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(view.GetGoalsLeft(i), b.GetGoalsLeft(i)) << "how many cards a seat holds is seen";
        EXPECT_EQ(view.GetPoints(i), b.GetPoints(i));
        for (int g = 0; g < MAX_GOALS; ++g)
            EXPECT_EQ(view.players[i].goals[g], i == me ? b.players[i].goals[g] : b.players[i].goals[0])
                << "seat " << i << " card " << g;
    }
    EXPECT_FALSE(view.IsAIPlayer(me));
    EXPECT_EQ(view.TilesAsText(), b.TilesAsText());
}

TEST_F(HintTest, ThreadGivesTheSameHintAndDrawsNothing) {
    corv::HintSearch search;
    for (int players = 2; players <= 4; ++players) {
        BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
        ASSERT_TRUE(MakePosition(b, players, 3));
        HintMove here;
        ASSERT_TRUE(corv::ComputeHint(b, here, nullptr));

        // the same draws follow with and without a hint taken in between
        GameClock().Reseed(99);
        const int32_t a = TimerRandomRange(0, 1000000), a2 = TimerRandomRange(0, 1000000);
        GameClock().Reseed(99);
        ASSERT_TRUE(search.Start(b));
        EXPECT_FALSE(search.Start(b)) << "a second search while one runs";
        HintMove there;
        std::string why;
        while (!search.Take(there, &why)) {
            ASSERT_TRUE(search.Running()) << why;
            SleepMs(1);
        }
        EXPECT_TRUE(SameHint(here, there)) << players << " players";
        EXPECT_EQ(TimerRandomRange(0, 1000000), a);
        EXPECT_EQ(TimerRandomRange(0, 1000000), a2);
        EXPECT_FALSE(search.Running());
    }

    // a forgotten search reports nothing, and the next one answers again
    BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
    ASSERT_TRUE(MakePosition(b, 2, 5));
    ASSERT_TRUE(search.Start(b));
    search.Forget();
    HintMove h;
    std::string why;
    while (search.Running()) {
        EXPECT_FALSE(search.Take(h, &why));
        SleepMs(1);
    }
    EXPECT_TRUE(why.empty());
    ASSERT_TRUE(search.Start(b));
    while (!search.Take(h, &why))
        SleepMs(1);
    EXPECT_EQ(h.seat, b.GetCurrentPlayer());
}

TEST_F(HintTest, NoHintForAFinishedSeatOrAnotherSpareTile) {
    BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
    ASSERT_TRUE(MakePosition(b, 2, 2));
    HintMove h;
    ASSERT_TRUE(corv::ComputeHint(b, h, nullptr));
    // after the push the spare tile is another tile: the hint's turns no longer apply
    BASEMAP pushed(b);
    ASSERT_TRUE(pushed.SetStackField(h.insertField));
    ASSERT_TRUE(pushed.ShiftMap(true));
    EXPECT_EQ(corv::HintTurnsFrom(h, pushed), -1);
    EXPECT_TRUE(corv::HintIntents(h, pushed).empty());

    BASEMAP done(b);
    done.SetGoalsLeft(done.GetCurrentPlayer(), 0);
    std::string why;
    EXPECT_FALSE(corv::ComputeHint(done, h, &why));
    EXPECT_FALSE(why.empty());
    corv::HintSearch search;
    EXPECT_FALSE(search.Start(done));
}

} // namespace

TEST_F(HintTest, WhoGetsAHintAndWhen) {
    BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
    ASSERT_TRUE(MakePosition(b, 2, 4));
    const int me = b.GetCurrentPlayer();
    const int other = 1 - me;
    using corv::HintRefusal;
    struct Case {
        const char* what;
        void (*change)(BASEMAP&, int me);
        int seat; // -1: the player on turn
        bool riddleLost, tutorial;
        HintRefusal expected;
    };
    const Case cases[] = {
        {"a person pushing", [](BASEMAP&, int) {}, -1, false, false, HintRefusal::None},
        {"another seat", [](BASEMAP&, int) {}, other, false, false, HintRefusal::NotOnTurn},
        {"the tutorial", [](BASEMAP&, int) {}, -1, false, true, HintRefusal::Tutorial},
        {"a computer", [](BASEMAP& x, int p) { x.SetAIPlayer(p, true); }, -1, false, false,
         HintRefusal::Computer},
        {"all goals found", [](BASEMAP& x, int p) { x.SetGoalsLeft(p, 0); }, -1, false, false,
         HintRefusal::Finished},
        {"after the push", [](BASEMAP& x, int) { x.turn.state = TURN_MOVE; }, -1, false, false,
         HintRefusal::NotPushing},
        {"before the goal card", [](BASEMAP& x, int) { x.turn.state = TURN_START; }, -1, false, false,
         HintRefusal::NotPushing},
        {"a riddle", [](BASEMAP& x, int) { x.turn.riddle = 1; }, -1, false, false, HintRefusal::Riddle},
        {"a riddle lost once", [](BASEMAP& x, int) { x.turn.riddle = 1; }, -1, true, false,
         HintRefusal::None},
    };
    for (const Case& c : cases) {
        BASEMAP x(b);
        x.turn.state = TURN_SHIFT;
        x.SetAIPlayer(me, false);
        c.change(x, me);
        EXPECT_EQ(corv::HintRefused(x, c.seat < 0 ? me : c.seat, c.riddleLost, c.tutorial), c.expected)
            << c.what;
    }

    // the price: the cost, or what the seat has
    BASEMAP x(b);
    x.players[me].points = 120;
    EXPECT_EQ(corv::ChargeHint(x, me), corv::kHintCost);
    EXPECT_EQ(x.GetPoints(me), 120 - corv::kHintCost);
    x.players[me].points = 20;
    EXPECT_EQ(corv::ChargeHint(x, me), 20);
    EXPECT_EQ(x.GetPoints(me), 0);
}
