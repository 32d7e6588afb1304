// Animation objects: frame sequences by the game clock (driven by the manual tick clock), play
// modes, the "finished" test, drawing with offsets and anchors, and adding sequences.
#include "grob/GfxFixture.h"

#include "Base/Timer.h"
#include "Grob/Anim.h"
#include "Platform/Base/PlatBase.h"
#include "Res/BcfWriter.h"

namespace {

using grobtest::Logged;
using Bytes = std::vector<uint8_t>;

// A container of n pictures; picture i is (i + 1) x 2 pixels of white with offset (i, 0) and
// anchor (1, 1), so that its width names the frame.
Bytes Frames(int n) {
    // Entries get the names f0, f1 and so on in ascending order, so a container index equals the
    // picture's number. With n = 0 the loop adds nothing and the result is a valid container
    // without entries, which AnimationSetsCopyTheirFrames uses.
    BCF_WRITER w;
    for (int i = 0; i < n; ++i) {
        const Bytes obj = grobtest::MakeObject(
            4, i + 1, 2, std::vector<uint32_t>(static_cast<size_t>(2 * (i + 1)), 0xFFFFFF), i, 0, 1, 1);
        EXPECT_TRUE(w.Add("f" + std::to_string(i), obj.data(), obj.size()));
    }
    Bytes image;
    EXPECT_TRUE(w.Build(&image));
    return image;
}

// Each test starts with a 16-bit display, a running game clock driven by hand, and lib filled with
// the six pictures of Frames. The animation object itself is built by the test, mostly through
// Sequence.
class AnimTest : public grobtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        // The manual clock must be on before the game clock is updated, so that all game time is
        // counted from manual ticks. Resume and SetSpeed put the shared game clock into a known
        // state whatever an earlier test did with it.
        plat::SetManualClock(true);
        GameClock().Resume();
        GameClock().SetSpeed(1.0f);
        GameClock().Update();
        StartDisplay(GFX_TYPE_16);
        grobtest::WriteBytes("frames.bcf", Frames(6));
        ASSERT_EQ(lib.Load("frames.bcf", FCF_LOAD_OWNED), 0);
    }
    void TearDown() override {
        // The order matters: sequences added from lib refer to its frames, so the animation goes
        // first, and lib is emptied while the display still exists. Left to its destructor, lib
        // would be cleared only after GfxTest::TearDown had destroyed gfx.
        anim.reset();
        lib.Clear();
        plat::SetManualClock(false);
        GfxTest::TearDown();
    }
    // Moves the game clock on by ms.
    static void Wait(uint32_t ms) {
        // Both steps are needed, because the game clock takes in the new tick value only in
        // Update. While the game clock is paused the ticks still move but game time does not.
        plat::AdvanceManualClock(ms);
        GameClock().Update();
    }
    // This is the container index and not the position within the sequence: a sequence starting at
    // entry 2 reports 2 for its first frame. Without a current frame the result is -1.
    int Frame() const {
        OSGFX* f = anim->GetCurrentFrame();
        return f ? f->width - 1 : -1;
    }
    // A sequence of frames 0 .. n-1 made current, with its modes.
    int32_t Sequence(int n, bool loop, bool backwards, bool pingPong, uint32_t delay = 50) {
        // A new object on each call drops the sequences and due times of the one before, so a test
        // can call this repeatedly and always gets id 0.
        anim = std::make_unique<OSGFX_ANIM>();
        const int32_t id = anim->AddSequence(&lib, 0, n);
        EXPECT_EQ(id, 0);
        anim->SetLoop(id, loop);
        anim->SetBackwards(id, backwards);
        anim->SetPingPong(id, pingPong);
        anim->SetDelay(id, delay);
        // AddSequence has already made the first sequence current, and selecting the current one
        // again does not restart it. Deselecting with -1 first forces a real start under the modes
        // just set, so a backwards sequence of 3 begins on frame 2.
        anim->SelectSequence(-1);
        anim->SelectSequence(id);
        return id;
    }
    // The frames shown after each of steps delays.
    std::vector<int> Run(int steps, uint32_t delay = 50) {
        // The result has steps + 1 entries, as the frame shown before any waiting comes first. The
        // delay has to match that of the sequence for one step per round.
        std::vector<int> seen{Frame()};
        for (int i = 0; i < steps; ++i) {
            Wait(delay);
            anim->Advance();
            seen.push_back(Frame());
        }
        return seen;
    }

    FCFLIB_GFX lib;
    std::unique_ptr<OSGFX_ANIM> anim;
};

TEST_F(AnimTest, PlayModes) {
    // Each list holds the starting frame and the frames after six delays. At a ping-pong turn the
    // end frame is shown once: 0, 1, 2, 1 and not 2 twice. A one-shot stays on the frame it ended
    // on, which after a ping-pong is frame 0 again.
    const struct {
        const char* what;
        int n;
        bool loop, backwards, pingPong;
        std::vector<int> frames;
        bool finished;
    } cases[] = {
        {"looping forward", 3, true, false, false, {0, 1, 2, 0, 1, 2, 0}, false},
        {"one-shot forward", 3, false, false, false, {0, 1, 2, 2, 2, 2, 2}, true},
        {"ping-pong looping", 3, true, false, true, {0, 1, 2, 1, 0, 1, 2}, false},
        {"ping-pong one-shot", 3, false, false, true, {0, 1, 2, 1, 0, 0, 0}, true},
        {"backwards looping", 3, true, true, false, {2, 1, 0, 2, 1, 0, 2}, false},
        {"backwards one-shot ends on frame 0", 3, false, true, false, {2, 1, 0, 0, 0, 0, 0}, true},
        {"backwards ping-pong looping", 3, true, true, true, {2, 1, 0, 1, 2, 1, 0}, false},
        {"one frame", 1, true, false, false, {0, 0, 0, 0, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sequence(c.n, c.loop, c.backwards, c.pingPong);
        EXPECT_EQ(Run(6), c.frames);
        EXPECT_EQ(anim->Finished(), c.finished);
    }
}

TEST_F(AnimTest, LateAdvanceSkipsFramesAndWrapsToTheStart) {
    Sequence(4, true, false, false);
    Wait(50);
    anim->Advance();
    Wait(50);
    anim->Advance();
    ASSERT_EQ(Frame(), 2);
    Wait(50 + 175); // the next frame was due 175 ms ago: 4 steps, 2 + 4 = 6 runs off the end
    // The steps due are 175 / 50 + 1 = 4. Running off the end restarts the loop at frame 0; it
    // does not continue at 6 % 4 = 2.
    EXPECT_TRUE(anim->Advance());
    EXPECT_EQ(Frame(), 0);
    // The next due time counts from the late call itself, not from the missed one, so lost time is
    // not caught up by a burst of short frames.
    EXPECT_EQ(anim->nextTime, static_cast<uint32_t>(GameClock().Now()) + 50);
    Wait(49);
    EXPECT_FALSE(anim->Advance());
    // Very late calls with a tiny delay never step backwards.
    anim->SetDelay(0, 0);
    Wait(200000);
    EXPECT_TRUE(anim->Advance());
    EXPECT_EQ(Frame(), 0);
}

TEST_F(AnimTest, FinishedMeansTheLastFrameWasShownForItsDelay) {
    Sequence(3, false, false, false, 100);
    Wait(100);
    anim->Advance();
    Wait(100);
    anim->Advance();
    ASSERT_EQ(Frame(), 2);
    // Frame 2 appeared at 200 ms and is due to end at 300 ms, so 299 ms is the last moment at
    // which the sequence is unfinished.
    Wait(99);
    EXPECT_FALSE(anim->Finished());
    Wait(1);
    EXPECT_TRUE(anim->Finished()) << "also before the Advance that stops it";
    EXPECT_EQ(Frame(), 2);
    EXPECT_TRUE(anim->Advance());
    EXPECT_EQ(anim->direction, OANIM_STOPPED);
    EXPECT_TRUE(anim->Finished());
    Wait(100);
    EXPECT_TRUE(anim->Advance()) << "a stopped sequence still reports the step";
    EXPECT_EQ(Frame(), 2);

    // Late by several frames: finished at once when the steps due run off the end.
    Sequence(3, false, false, false, 100);
    // No Advance is called here; Finished works from the clock alone. At 250 ms the first due time
    // is 150 ms past, which gives 150 / 100 + 1 = 2 steps and frame 2, still inside. At 300 ms it
    // is 3 steps, which runs off the end.
    Wait(250);
    EXPECT_FALSE(anim->Finished());
    Wait(50);
    EXPECT_TRUE(anim->Finished());

    // A one-frame one-shot is finished after its one delay.
    Sequence(1, false, false, false, 100);
    Wait(99);
    EXPECT_FALSE(anim->Finished());
    Wait(1);
    EXPECT_TRUE(anim->Finished());

    // Disabled sequences never finish; an object without sequence has nothing left to show.
    Sequence(3, false, false, false, 100);
    anim->SetEnabled(0, false);
    Wait(1000);
    EXPECT_FALSE(anim->Advance());
    EXPECT_FALSE(anim->Finished());
    OSGFX_ANIM empty;
    EXPECT_TRUE(empty.Finished());
    EXPECT_FALSE(empty.Advance());
}

TEST_F(AnimTest, PausedGameClockHoldsTheAnimation) {
    Sequence(3, true, false, false);
    GameClock().Pause();
    // These 500 ms would be ten delays if the game clock were running.
    Wait(500);
    EXPECT_FALSE(anim->Advance());
    EXPECT_EQ(Frame(), 0);
    GameClock().Resume();
    // This Update takes in the first reading after the pause without counting the gap. The full 50
    // ms of frame 0 are therefore still ahead.
    GameClock().Update();
    EXPECT_FALSE(anim->Advance()) << "the paused time does not count";
    Wait(50);
    EXPECT_TRUE(anim->Advance());
    EXPECT_EQ(Frame(), 1);
}

TEST_F(AnimTest, SelectingAndFractions) {
    anim = std::make_unique<OSGFX_ANIM>();
    EXPECT_EQ(anim->AddSequence(&lib, 0, 4), 0);
    EXPECT_EQ(anim->current, 0) << "the first sequence becomes current";
    // The arguments are first entry and count, so sequence 1 shows container entries 2 to 4.
    EXPECT_EQ(anim->AddSequence(&lib, 2, 3), 1);
    EXPECT_EQ(anim->current, 0);
    Wait(50);
    anim->Advance();
    ASSERT_EQ(Frame(), 1);
    anim->SelectSequence(0);
    EXPECT_EQ(Frame(), 1) << "selecting the current sequence does not restart it";
    anim->SelectSequence(1);
    EXPECT_EQ(Frame(), 2) << "sequence 1 starts at container entry 2";
    // An unknown id deselects. Drawing with nothing selected counts as success.
    anim->SelectSequence(7);
    EXPECT_EQ(anim->current, -1);
    EXPECT_EQ(anim->GetCurrentFrame(), nullptr);
    EXPECT_EQ(anim->Draw(true), 0);

    anim->SelectSequence(0);
    const struct {
        float fraction;
        int frame;
    } fr[] = {{0.0f, 0}, {0.49f, 1}, {0.5f, 2}, {0.999f, 3}, {1.0f, 3}, {7.0f, 3}, {-1.0f, 0}};
    // The frame is the whole part of fraction times 4, held within 0 to 3: 0.49 gives 1.96 and so
    // frame 1, while 1.0 gives 4 and is held at 3.
    for (const auto& f : fr) {
        anim->SetFrameFraction(0, f.fraction);
        EXPECT_EQ(Frame(), f.frame) << f.fraction;
    }
    anim->SetFrameFraction(1, 0.0f); // not current: nothing
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(anim->nextTime, static_cast<uint32_t>(GameClock().Now()) + 50);
    anim->SetDelay(5, 10); // unknown ids are ignored
    EXPECT_EQ(anim->AddSequence(&lib, 5, 2), -1) << "entry 6 does not exist";
    EXPECT_EQ(anim->AddSequence(&lib, 0, 0), -1);
    anim->RemoveAll();
    EXPECT_EQ(anim->SequenceCount(), 0);
    // With -1 for both values the whole container is taken, whereas a plain count of 0 is refused
    // above.
    EXPECT_EQ(anim->AddSequence(&lib, -1, -1), 0) << "ids start again at 0";
    EXPECT_EQ(anim->GetSequence(0)->count, 6);
}

TEST_F(AnimTest, DrawPlacesFramesByOffsetAndAnchor) {
    OSGFX* target = MakeSurface(40, 20, Rgb(0x0000FF));
    anim = std::make_unique<OSGFX_ANIM>();
    EXPECT_EQ(anim->target, gfx->drawSurface);
    anim->SetTarget(target);
    const int32_t id = anim->AddSequence(&lib, 3, 1); // 4 x 2 white, offset (3, 0), anchor (1, 1)
    anim->SetPosition(10, 5);
    // Position (10, 5) plus offset (3, 0) puts the picture on columns 13 to 16 and rows 5 to 6.
    // The four pixels checked lie just inside and just outside its left and right edges.
    ASSERT_EQ(anim->Draw(true), 0);
    EXPECT_EQ(PixelAt(target, 12, 5), Rgb(0x0000FF));
    EXPECT_EQ(PixelAt(target, 13, 5), Rgb(0xFFFFFF));
    EXPECT_EQ(PixelAt(target, 16, 6), Rgb(0xFFFFFF));
    EXPECT_EQ(PixelAt(target, 17, 6), Rgb(0x0000FF));
    ASSERT_EQ(target->DirectFill(Rgb(0x0000FF)), 0);
    // The anchor (1, 1) moves the picture up and left by one: rows 4 and 5 are covered now, row 6
    // is background again, and column 12 has become white.
    anim->SetUseAnchor(id, true);
    ASSERT_EQ(anim->Draw(false), 0);
    EXPECT_EQ(PixelAt(target, 12, 4), Rgb(0xFFFFFF));
    EXPECT_EQ(PixelAt(target, 12, 6), Rgb(0x0000FF));
    // Clipped at the target's edge.
    anim->SetPosition(-20, -20);
    EXPECT_EQ(anim->Draw(false), 0);
    // The animation lets go of the surface before it is deleted below. The test owns that surface
    // and has to free it before TearDown ends the display.
    anim->SetTarget(nullptr);
    EXPECT_EQ(anim->Draw(true), 0);
    delete target;
}

TEST_F(AnimTest, AnimationSetsCopyTheirFrames) {
    anim = std::make_unique<OSGFX_ANIM>();
    EXPECT_EQ(anim->AddAnimationSet("missing.bcf", 0, 2), -1);
    EXPECT_TRUE(Logged("OSGFX_ANIM::AddAnimationSet, failed to load 'missing.bcf'"));
    // Entries 4 to 8 are asked for, but the file ends at entry 5.
    EXPECT_EQ(anim->AddAnimationSet("frames.bcf", 4, 5), -1) << "the range leaves the file";
    grobtest::WriteBytes("empty.bcf", Frames(0));
    EXPECT_EQ(anim->AddAnimationSet("empty.bcf", -1, -1), -1);
    EXPECT_TRUE(Logged("OSGFX_ANIM::AddAnimationSet, bcf (empty.bcf) has no frames!"));
    EXPECT_EQ(anim->SequenceCount(), 0);

    // The failed calls above added nothing, so ids begin at 0 and this first set becomes current.
    // In the next call a start of -1 takes the whole file, even with a count of 0.
    EXPECT_EQ(anim->AddAnimationSet("frames.bcf", 2, 3), 0);
    EXPECT_EQ(anim->AddAnimationSet("frames.bcf", -1, 0), 1);
    OANIM* seq = anim->GetSequence(0);
    ASSERT_NE(seq, nullptr);
    EXPECT_TRUE(seq->ownsFrames);
    EXPECT_STREQ(seq->name, "frames.bcf");
    EXPECT_EQ(seq->count, 3);
    EXPECT_EQ(anim->GetSequence(1)->count, 6);
    lib.Clear(); // the copies do not depend on any container
    EXPECT_EQ(Frame(), 2);
    // A new sequence starts with these values; SelectingAndFractions relies on the 50 ms delay
    // without setting it.
    EXPECT_EQ(seq->delay, 50u);
    EXPECT_TRUE(seq->loop && seq->enabled && !seq->useAnchor && !seq->backwards && !seq->pingPong);
}

} // namespace
