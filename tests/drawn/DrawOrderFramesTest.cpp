// The draw order of boards drawn with the generated data set's sprites and tiles, against the
// exchange sort it replaces (tests/support/ReferenceDrawOrder.h): every frame of whole self-play
// games on the drawn presentation (shifts, walks, carried figures, goal objects fleeing), and
// random scenes of dealt boards in the overview and the close-up, scrolled, with rows and columns
// sliding and figures half-way to a neighbour field, where the engine's own draw list is checked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "Base/BlIO.h"
#include "Base/Timer.h"
#include "Drawn/DrawnPresentation.h"
#include "Game/GameMap.h"
#include "Gfx/GfxSys.h"
#include "Platform/Base/PlatBase.h"
#include "Res/TextInfoLoader.h"
#include "Model/SpriteBase.h"
#include "SelfPlay/TurnDriverHarness.h"
#include "support/ReferenceDrawOrder.h"

namespace {

using namespace corv;

class DrawOrderFrames : public ::testing::Test {
protected:
    void SetUp() override {
        const char* root = std::getenv("CORV_TEST_DATA");
        ASSERT_TRUE(root != nullptr && access((std::string(root) + "/data/obj").c_str(), R_OK) == 0)
            << "the data set of this build is missing";
        InitBL();
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
        ASSERT_EQ(chdir(root), 0); // the data set's files are named from the game's directory
        gfx = std::make_unique<GFXSYS>();
        ASSERT_EQ(gfx->Startup(nullptr, 64, 64, GFX_TYPE_16, GFX_SCREENS_ONLY, false), 1);
    }
    void TearDown() override {
        gfx.reset();
        if (cwd_[0]) {
            EXPECT_EQ(chdir(cwd_), 0);
        }
    }
    // Compares the order of the engine's objects as they stand with the exchange sort's; frames
    // that are the same as the one compared before are counted once.
    void Check(const ISOENGINE& engine, const char* where) {
        engine.CollectDrawItems(objects_, items_);
        if (items_ == last_) return;
        last_ = items_;
        ++frames;
        largest = std::max(largest, items_.size());
        std::vector<int> order;
        iso::DrawOrder(items_, order);
        const std::vector<int> expected = drawref::ExchangeSortOrder(items_);
        if (order != expected) {
            ++wrong;
            ADD_FAILURE() << where << ": frame " << frames << " with " << items_.size() << " objects";
        }
    }

    char cwd_[1024] = {};
    std::unique_ptr<GFXSYS> gfx;
    std::vector<ISOOBJECT*> objects_;
    std::vector<iso::DrawItem> items_, last_;
    int frames = 0, wrong = 0;
    size_t largest = 0;
};

TEST_F(DrawOrderFrames, EveryFrameOfASelfPlayGame) {
    SELFPLAY_GAME game;
    game.players = 4;
    for (int& level : game.levels)
        level = 0;
    game.seed = 3;
    game.maxTurns = 24;
    game.presentation = [] { return corv::MakeDrawnPresentation(nullptr, "data\\obj"); };
    game.onFrame = [this](GAMEMAP& map) {
        if (wrong < 5) Check(*map.Iso(), "self-play");
    };
    SELFPLAY_RESULT r;
    ASSERT_TRUE(PlaySelfGame(game, r));
    EXPECT_GT(r.turns, 10u);
    EXPECT_EQ(wrong, 0);
    RecordProperty("frames", frames);
    EXPECT_GT(frames, 5000) << "frames that differ from the one before";
    EXPECT_GT(largest, 280u);
}

TEST_F(DrawOrderFrames, RandomScenesInBothViewsAndTheEnginesOwnList) {
    plat::SetManualClock(true);
    GameClock().Reseed(5);
    GameClock().Update();
    std::mt19937 rng(77);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int deal = 0; deal < 6 && wrong < 5; ++deal) {
        GAMEMAP map(corv::MakeDrawnPresentation(nullptr, "data\\obj"));
        GAME_DATA gd;
        gd.InitLevel();
        TextInfoLoader config;
        const int levels[MAX_PLAYERS] = {2, 2, 2, 2};
        ASSERT_TRUE(map.IsOk());
        ASSERT_TRUE(HarnessConfig(config, 2 + deal % 3, levels, false));
        ASSERT_TRUE(map.NewGame(1, gd, &config));
        CORVISOENGINE& e = *map.Iso();
        for (int f = 0; f < 200 && wrong < 5; ++f) {
            if (pick(0, 30) == 0) e.SetZoom(1 - e.GetZoom());
            if (!e.IsShifting() && pick(0, 2) == 0) {
                if (pick(0, 1))
                    e.ShiftRow(2 * pick(0, 2) + 2, pick(0, 1) == 1, 500);
                else
                    e.ShiftColumn(2 * pick(0, 2) + 2, pick(0, 1) == 1, 500);
            }
            if (pick(0, 4) == 0) {
                e.SetScrollU(pick(0, 2000));
                e.SetScrollV(pick(0, 2000));
            }
            // every figure now and then part of the way to a neighbour field
            for (int figure = 50; figure <= 53; ++figure) {
                SPRITEBASE* s = map.Sprites()->FindInstanceByDefID(figure);
                if (!s || pick(0, 3) != 0) continue;
                const int step = pick(-e.StepX(), e.StepX());
                e.SetObjectMove(s, step, (pick(0, 1) ? 1 : -1) * step * e.StepY() / e.StepX());
            }
            plat::AdvanceManualClock(static_cast<uint32_t>(pick(1, 200)));
            GameClock().Update();
            e.Process();
            Check(e, "scene");
            std::vector<ISOOBJECT*> expected;
            for (int i : drawref::ExchangeSortOrder(items_))
                expected.push_back(objects_[static_cast<size_t>(i)]);
            if (e.DrawList() != expected) {
                ++wrong;
                ADD_FAILURE() << "the engine's draw list, deal " << deal << " frame " << f;
            }
        }
        e.ResetAll();
        map.Sprites()->DeleteAllInstances();
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(frames, 600);
}

} // namespace
