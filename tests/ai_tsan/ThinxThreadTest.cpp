// The search thread: started by the game thread, finished and idle flags polled, the result read
// afterwards; the game thread goes on changing its own board meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "Ai/Thinx.h"
#include "Base/Thread.h"
#include "Platform/Base/PlatBase.h"
#include "ai/AiPositions.h"

namespace {

struct Move {
    int stackField, rotations, count;
    std::vector<int32_t> path;
    bool operator==(const Move&) const = default;
};

Move Take(const THINX& t) {
    Move m{-1, 0, t.ResultCount(), {}};
    if (const THINX_MOVE* r = t.Result()) {
        m.stackField = r->stackField;
        m.rotations = r->rotations;
    }
    for (int i = 0; i < t.ResultCount(); ++i)
        m.path.push_back(t.ResultPath()[i]);
    return m;
}

void WaitIdle(const THINX& t) {
    while (!t.IsIdle())
        SleepMs(1);
}

TEST(ThinxThread, ThreadedSearchGivesTheSynchronousResult) {
    for (int level = 0; level < THINX_LEVEL_COUNT; ++level) {
        BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
        aipos::Options o;
        o.level = level;
        ASSERT_TRUE(aipos::Make(b, 900u + static_cast<uint32_t>(level), o));
        THINX sync(level, &b);
        ASSERT_TRUE(sync.Prepare(&b));
        GameClock().Reseed(3);
        sync.Compute();

        THINX t(2, nullptr);
        EXPECT_TRUE(t.IsIdle());
        GameClock().Reseed(3);
        ASSERT_TRUE(t.Start(&b));
        // the game thread keeps using its board: the search works on the copy taken by Start
        BASEMAP shown(b);
        for (int i = 0; !t.IsFinished(); ++i) {
            b.AddPoints(0, 1);
            b.MovePlayer(1, b.GetPlayerField(1));
            if (i > 100000) SleepMs(1);
        }
        EXPECT_TRUE(t.IsIdle());
        EXPECT_EQ(t.GetLevel(), level);
        EXPECT_EQ(Take(t), Take(sync)) << "level " << level;
        EXPECT_EQ(t.NodesBuilt(), sync.NodesBuilt());
        b.players[0].points = shown.players[0].points;
    }
}

TEST(ThinxThread, RestartAfterFinishAndDestroyWhileRunning) {
    BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
    aipos::Options o;
    o.level = 3;
    ASSERT_TRUE(aipos::Make(b, 4711, o));
    THINX t(3, &b);
    std::atomic<bool> hold{false};
    t.HoldThreadWhile(&hold);
    for (int run = 0; run < 3; ++run) {
        hold = true; // the search thread waits until the second call has been made
        ASSERT_TRUE(t.Start(&b)) << "the next start right after the finished flag";
        EXPECT_FALSE(t.Start(&b)) << "a second start while the search runs";
        hold = false;
        while (!t.IsFinished())
            YieldSlice();
        EXPECT_TRUE(t.IsIdle()) << "idle is set before finished";
        EXPECT_NE(t.Result(), nullptr);
    }
    // destroyed at once: the destructor waits for the search
    for (int i = 0; i < 4; ++i) {
        auto* running = new THINX(3, &b);
        ASSERT_TRUE(running->Start(&b));
        delete running;
    }
}

TEST(ThinxThread, FailedThreadCreationLeavesTheSearchIdle) {
    BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
    aipos::Options o;
    ASSERT_TRUE(aipos::Make(b, 99, o));
    THINX t(2, &b);
    plat::SetFailPoint("thread.create");
    EXPECT_FALSE(t.Start(&b));
    plat::ClearFailPoints();
    EXPECT_TRUE(t.IsIdle());
    EXPECT_FALSE(t.IsFinished());
    EXPECT_EQ(t.Result(), nullptr);
    // the game then searches on its own thread and polls the flag as before
    EXPECT_NE(t.Compute(), nullptr);
    EXPECT_TRUE(t.IsFinished());
    ASSERT_TRUE(t.Start(&b)); // and a thread can be started again
    WaitIdle(t);
    EXPECT_NE(t.Result(), nullptr);
}

} // namespace
