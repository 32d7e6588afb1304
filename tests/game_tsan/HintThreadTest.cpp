// The hint's search thread against the game thread: the search works on its own view of the
// board, so the game may go on changing its board (the spare tile moved and pushed) while it runs,
// and the answer is the one for the board as it was asked.
#include <gtest/gtest.h>

#include <atomic>

#include "Base/Thread.h"
#include "Board/Basemap.h"
#include "Game/Hint.h"
#include "ai/AiPositions.h"

TEST(HintThread, TheGameChangesItsBoardWhileTheHintIsSought) {
    corv::HintSearch search;
    std::atomic<bool> hold{false};
    search.HoldThreadWhile(&hold);
    for (int players = 2; players <= 4; ++players) {
        aipos::Options o;
        o.players = players;
        o.level = corv::kHintLevel;
        o.maxTurns = 10;
        BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
        ASSERT_TRUE(aipos::Make(b, 9100u + static_cast<uint32_t>(players), o));
        corv::HintMove expected;
        ASSERT_TRUE(corv::ComputeHint(b, expected, nullptr));
        // the thread waits at its start until the game thread has changed its board
        hold.store(true);
        ASSERT_TRUE(search.Start(b));
        for (int k = 0; k < 40; ++k) {
            const int slot = b.NextInsertSlot(b.GetStackSlot());
            b.SetStackField(InsertSlotField(slot == b.GetBlockedSlot() ? b.NextInsertSlot(slot) : slot));
            b.ShiftMap(true);
        }
        hold.store(false);
        corv::HintMove got;
        while (!search.Take(got, nullptr)) {
            ASSERT_TRUE(search.Running());
            YieldSlice();
        }
        EXPECT_EQ(got.insertField, expected.insertField) << players;
        EXPECT_EQ(got.path, expected.path) << players;
    }
}
