// Screen effects on the manual game clock: start times, sounds, one-shot playing and removal,
// shared sets, failed sets and the two drawing layers. (Places on the board: DrawnBoardTest.)
#include "grob/GfxFixture.h"

#include "Base/Timer.h"
#include "Grob/Anim.h"
#include "Platform/Base/PlatBase.h"
#include "Res/BcfWriter.h"
#include "Drawn/ScreenEffects.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A container of n frames; frame i is (i + 1) x 2 white pixels, so its width names it.
Bytes Frames(int n) {
    BCF_WRITER w;
    for (int i = 0; i < n; ++i) {
        const Bytes obj = grobtest::MakeObject(
            4, i + 1, 2, std::vector<uint32_t>(static_cast<size_t>(2 * (i + 1)), 0xFFFFFF));
        EXPECT_TRUE(w.Add("f" + std::to_string(i), obj.data(), obj.size()));
    }
    Bytes image;
    EXPECT_TRUE(w.Build(&image));
    return image;
}

class ScreenEffects : public grobtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        plat::SetManualClock(true);
        GameClock().Resume();
        GameClock().SetSpeed(1.0f);
        Wait(1000);
        StartDisplay(GFX_TYPE_16);
        grobtest::WriteBytes("four.bcf", Frames(4));
        grobtest::WriteBytes("one.bcf", Frames(1));
        hooks.playSound = [this](int id) { sounds.push_back(id); };
        hooks.boardToScreen = [](int32_t& x, int32_t& y) { x -= 5, y -= 3; }; // a scrolled view
        fx.SetHooks(hooks);
    }
    void TearDown() override {
        fx.ClearEffects();
        plat::SetManualClock(false);
        GfxTest::TearDown();
    }
    static void Wait(uint32_t ms) {
        plat::AdvanceManualClock(ms);
        GameClock().Update();
    }
    static uint32_t Now() { return static_cast<uint32_t>(GameClock().Now()); }
    static int FrameOf(const SCREEN_EFFECT* e) {
        OSGFX* f = e->anim->GetCurrentFrame();
        return f ? f->width - 1 : -1;
    }
    // Whether anything was drawn: the target is cleared to a colour and looked at where the
    // effect stands.
    bool Drawn(int layer, int x, int y) {
        OSGFX* target = MakeSurface(64, 64, Rgb(0x102030));
        fx.DrawEffects(layer, target);
        const bool drawn = PixelAt(target, x, y) == Rgb(0xFFFFFF);
        delete target;
        return drawn;
    }

    EffectHooks hooks;
    ScreenEffectList fx;
    std::vector<int> sounds;
};

TEST_F(ScreenEffects, StartsOnTheGameClockWithItsSoundAndPlaysOnce) {
    SCREEN_EFFECT* e = fx.AddEffect("four.bcf", 20, 10);
    ASSERT_NE(e, nullptr);
    e->startTime = Now() + 200;
    e->sound = 39;
    e->layer = 1;
    for (int pass = 0; pass < 4; ++pass) {
        fx.UpdateEffects();
        EXPECT_FALSE(e->started);
        EXPECT_FALSE(Drawn(1, 15, 7)) << "an effect waiting for its time is not drawn";
        Wait(50);
    }
    EXPECT_TRUE(sounds.empty()) << "nor heard";
    fx.UpdateEffects(); // at its start time
    EXPECT_TRUE(e->started);
    EXPECT_EQ(sounds, std::vector<int>{39});
    EXPECT_EQ(FrameOf(e), 0);
    EXPECT_EQ(e->screenX, 15);
    EXPECT_EQ(e->screenY, 7);
    EXPECT_TRUE(Drawn(1, 15, 7));
    EXPECT_FALSE(Drawn(0, 15, 7)) << "layer 0 is drawn after the board, not with layer 1";
    std::vector<int> frames;
    while (fx.Count() > 0 && frames.size() < 20) {
        Wait(50);
        fx.UpdateEffects();
        if (fx.Count()) frames.push_back(FrameOf(fx.Effect(0)));
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3})) << "every frame once, then gone";
    EXPECT_EQ(fx.Count(), 0);
    EXPECT_EQ(sounds.size(), 1u);
}

TEST_F(ScreenEffects, OneShotsNeverPileUpAndPlayBackwardsWhenAsked) {
    // effects added every pass for a while: the list stays as long as one effect's life
    size_t most = 0;
    for (int pass = 0; pass < 200; ++pass) {
        ASSERT_NE(fx.AddEffect("four.bcf", 0, 0), nullptr);
        fx.UpdateEffects();
        most = std::max(most, static_cast<size_t>(fx.Count()));
        Wait(25);
    }
    EXPECT_LE(most, 10u);
    for (int pass = 0; pass < 20; ++pass) {
        Wait(50);
        fx.UpdateEffects();
    }
    EXPECT_EQ(fx.Count(), 0);
    EXPECT_EQ(fx.Loads(), 1u);

    SCREEN_EFFECT* back = fx.AddEffect("four.bcf", 0, 0);
    back->reverse = true;
    fx.UpdateEffects();
    EXPECT_EQ(FrameOf(back), 3) << "the arrival plays the vanish from its end";
    // a one-frame effect shows its frame for one delay and goes
    fx.AddEffect("one.bcf", 0, 0);
    fx.UpdateEffects();
    EXPECT_EQ(fx.Count(), 2);
    Wait(50);
    fx.UpdateEffects();
    Wait(200);
    fx.UpdateEffects();
    EXPECT_EQ(fx.Count(), 0);
    // the close-up ground: one frame, looping, stays until cleared
    SCREEN_EFFECT* ground = fx.AddEffect("one.bcf", 0, 0);
    ground->loop = true;
    for (int pass = 0; pass < 50; ++pass) {
        Wait(50);
        fx.UpdateEffects();
    }
    EXPECT_EQ(fx.Count(), 1);
    fx.ClearEffects();
    EXPECT_EQ(fx.Count(), 0);
}

TEST_F(ScreenEffects, SetsAreSharedFailedSetsGiveNothing) {
    ASSERT_NE(fx.AddEffect("four.bcf", 0, 0), nullptr);
    ASSERT_NE(fx.AddEffect("FOUR.BCF", 0, 0), nullptr);
    EXPECT_EQ(fx.Loads(), 1u);
    EXPECT_EQ(fx.SetCount(), 1);
    fx.ClearEffects();
    EXPECT_EQ(fx.Count(), 0);
    EXPECT_EQ(fx.SetCount(), 0);
    ASSERT_NE(fx.AddEffect("four.bcf", 0, 0), nullptr);
    EXPECT_EQ(fx.Loads(), 2u) << "after clearing, the set is loaded again";

    grobtest::WriteBytes("broken.bcf", Bytes{1, 2, 3});
    for (const char* name : {"missing.bcf", "broken.bcf"}) {
        SCOPED_TRACE(name);
        const uint32_t loads = fx.Loads();
        EXPECT_EQ(fx.AddEffect(name, 0, 0), nullptr);
        EXPECT_EQ(fx.AddEffect(name, 0, 0), nullptr);
        EXPECT_EQ(fx.Loads(), loads + 1) << "a failed name is not read again on every pass";
        EXPECT_TRUE(grobtest::Logged(std::string("ScreenEffects::AddEffect: can't load ") + name));
    }
    EXPECT_EQ(fx.Count(), 1);
    EXPECT_EQ(fx.AddEffect(nullptr, 0, 0), nullptr);
}

} // namespace
