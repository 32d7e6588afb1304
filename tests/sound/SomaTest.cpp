// The sound manager and its samples under the dummy audio driver, mixed by hand so that playing
// and finishing are exact: start-up paths, the sample header, the limit of 64, copies of playing
// samples, looping, volumes.
#include "SoundTestUtil.h"

#include "Platform/Media/PlatAudio.h"
#include "Sound/Soma.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using soundtest::Block;
using soundtest::Constant16;
using soundtest::LogCapture;

// Gives each test a started manager registered as the global one, which is where samples built
// without a manager argument find it. Time stands still between Mix calls, so a test decides
// exactly which frame a sample has reached.
class Manager : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ClearFailPoints();
        soma = std::make_unique<SOMA>();
        soma->Init(nullptr, SOMA_MAX_PLAYING, 0);
        ASSERT_TRUE(soma->IsInitialized());
        SomaSetGlobal(soma.get());
        plat::AudioTestSetManualMix(true);
    }
    void TearDown() override {
        // Samples go while their manager still exists. The opposite order is a case of its own,
        // tested in SamplesOutlivingTheirManagerStaySilent.
        samples.clear();
        soma.reset();
        plat::AudioTestSetManualMix(false);
        EXPECT_FALSE(plat::AudioIsOpen()); // the manager's hold on the device is gone
    }
    // The returned pointer is owned by the fixture and stays valid until TearDown: when the vector
    // grows it moves the unique_ptrs, not the samples. The block itself is destroyed on return, so
    // playing the sample later relies on nothing in b.
    SOMA_SAMPLE* Make(int frames, int16_t value) {
        std::vector<uint8_t> b = Block(1, 16, 44100, Constant16(frames, value));
        samples.push_back(std::make_unique<SOMA_SAMPLE>(b.data(), static_cast<uint32_t>(b.size()), 0, 0));
        return samples.back().get();
    }
    // Advances playback by the given frames and returns them as interleaved stereo, two values a
    // frame. Even a Mix(1) used only to look at a value consumes a frame of what is playing.
    std::vector<int16_t> Mix(int frames) {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        plat::AudioTestMix(out.data(), frames);
        return out;
    }
    std::unique_ptr<SOMA> soma;
    std::vector<std::unique_ptr<SOMA_SAMPLE>> samples;
};

TEST(ManagerInit, StartUpPathsAndTheirMessages) {
    struct Case {
        const char* points; // comma-separated
        int32_t maxPlaying;
        bool initialized;
        const char* line; // expected in the log, or null
    };
    // Only the priority level has a fallback: dsound.prio alone still starts, and it takes
    // dsound.normal failing as well to stop it. A limit of 0 playing samples fails without any
    // device error.
    const Case cases[] = {
        {"", 64, true, "SOMA: \"...initialized.\""},
        {"", 0, false, "SOMA: \"Initializing...\""},
        {"dsound.load", 64, false, "SOMA, failed to access DSOUND.DLL!"},
        {"dsound.entry", 64, false, "SOMA, failed to communicate with internal DSOUND.DLL function!"},
        {"dsound.create", 64, false, "DirectSound error: \"DSERR_NODRIVER - no sound driver available.\"."},
        {"dsound.primary", 64, false, "DirectSound error: \"DSERR_BADFORMAT - WAVE format not supported.\"."},
        {"dsound.prio", 64, true, "SOMA: \"...initialized.\""}, // the normal level
        {"dsound.prio,dsound.normal", 64, false, nullptr},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so that a line logged by an earlier start cannot satisfy
        // or spoil this one.
        LogCapture log;
        plat::ClearFailPoints();
        std::string points = c.points;
        // Splits at the commas. For "dsound.prio,dsound.normal" the first comma is at 11, giving
        // substr(0, 11), then at becomes 12 and the rest runs to the end. An empty list skips the
        // loop, so no fail point with an empty name is set.
        for (size_t at = 0; !points.empty();) {
            size_t comma = points.find(',', at);
            plat::SetFailPoint(points.substr(at, comma - at).c_str());
            if (comma == std::string::npos) break;
            at = comma + 1;
        }
        {
            // The inner scope destroys the manager before the last check that the device is
            // closed. The sample is declared after it and therefore goes first.
            SOMA soma;
            soma.Init(nullptr, c.maxPlaying, 0);
            // Cleared right after Init, so the faults hit only the start-up and not the sample
            // created below.
            plat::ClearFailPoints();
            EXPECT_EQ(soma.IsInitialized(), c.initialized) << c.points;
            EXPECT_EQ(plat::AudioIsOpen(), c.initialized) << c.points; // a failed start keeps no hold
            if (c.line != nullptr) {
                EXPECT_TRUE(log.Contains(c.line)) << c.points;
            }
            if (!c.initialized) {
                EXPECT_FALSE(log.Contains("...initialized.")) << c.points;
            }
            // Without the device nothing plays and nothing fails.
            std::vector<uint8_t> b = Block(1, 16, 44100, Constant16(8, 1));
            // This manager is never made the global one, so the sample has to be given it
            // explicitly.
            SOMA_SAMPLE s(b.data(), static_cast<uint32_t>(b.size()), 0, 0, &soma);
            EXPECT_EQ(s.Play(0), &s);
            EXPECT_EQ(soma.IsPlaying(&s), c.initialized) << c.points;
        }
        EXPECT_FALSE(plat::AudioIsOpen()) << c.points;
    }
}

TEST(ManagerInit, DeviceErrorLines) {
    LogCapture log;
    SOMA_LogDeviceError(plat::DSERR_OUTOFMEMORY);
    // A code without a known name is printed as an unsigned decimal: 0x80001234 is 2147483648 +
    // 4660 = 2147488308.
    SOMA_LogDeviceError(0x80001234u);
    EXPECT_TRUE(log.Contains("DirectSound error: \"DSERR_OUTOFMEMORY - no comment.\"."));
    EXPECT_TRUE(log.Contains("DirectSound error: unknown (errnum == 2147488308)."));
    std::vector<uint8_t> b = Block(1, 16, 44100, Constant16(8, 1));
    SOMA_SAMPLE s(b.data(), static_cast<uint32_t>(b.size()), 0, 0, nullptr); // no manager at all
    EXPECT_EQ(s.ok, 0);
    // Malformed speaks only of the data. A good block without a manager is not ok, yet not
    // malformed either.
    EXPECT_FALSE(s.Malformed());
    EXPECT_TRUE(log.Contains("SOMA: \"Sound manager not initialized.\""));
}

TEST_F(Manager, SampleHeaderIsCheckedAgainstTheEntry) {
    struct Case {
        std::vector<uint8_t> block;
        SOMA_BLOCK_CHECK check;
        const char* line;
    };
    const std::vector<uint8_t> pcm = Constant16(50, 7); // 100 bytes
    std::vector<uint8_t> padded = Block(1, 16, 22050, pcm);
    padded.resize(padded.size() + 3, 0xEE); // bytes after the announced PCM are ignored
    // The claim of 0xFFFFFFFF guards against wrapping: added to the 20 header bytes in 32 bits it
    // would give 19 and seem to fit. 19 bytes are one short of a header, and {1, 2, 3} is less
    // than one 4-byte frame of 16-bit stereo, so it counts as empty.
    const Case cases[] = {
        {Block(1, 16, 22050, pcm), SOMA_BLOCK_OK, nullptr},
        {padded, SOMA_BLOCK_OK, nullptr},
        {Block(2, 8, 11025, pcm), SOMA_BLOCK_OK, nullptr},
        {Block(1, 16, 22050, pcm, 1000), SOMA_BLOCK_TRUNCATED,
         "SOMA: \"Sample header claims 1000 bytes of PCM data, the entry holds 100.\""},
        {Block(1, 16, 22050, pcm, 0xFFFFFFFFll), SOMA_BLOCK_TRUNCATED,
         "DSERR_INVALIDPARAM - invalid parameter."},
        {std::vector<uint8_t>(19, 0), SOMA_BLOCK_NO_HEADER, "DSERR_INVALIDPARAM - invalid parameter."},
        {Block(3, 16, 22050, pcm), SOMA_BLOCK_FORMAT, "DSERR_BADFORMAT - WAVE format not supported."},
        {Block(0, 16, 22050, pcm), SOMA_BLOCK_FORMAT, "0 channels, 16 bits"},
        {Block(1, 12, 22050, pcm), SOMA_BLOCK_FORMAT, "12 bits"},
        {Block(1, 16, 50, pcm), SOMA_BLOCK_FORMAT, "50 samples per second"},
        {Block(2, 16, 22050, {1, 2, 3}), SOMA_BLOCK_EMPTY, "SOMA: \"Sample has no PCM data.\""},
        {Block(1, 8, 22050, {}), SOMA_BLOCK_EMPTY, "DSERR_INVALIDPARAM - invalid parameter."},
    };
    int n = 0;
    for (const Case& c : cases) {
        LogCapture log;
        SCOPED_TRACE(n++);
        // The check alone and the constructor must agree on each block, so both are run on the
        // same bytes.
        EXPECT_EQ(SOMA_CheckBlock(c.block.data(), static_cast<uint32_t>(c.block.size()), nullptr), c.check);
        SOMA_SAMPLE s(c.block.data(), static_cast<uint32_t>(c.block.size()), 0, 0);
        EXPECT_EQ(s.ok != 0, c.check == SOMA_BLOCK_OK);
        EXPECT_EQ(s.Malformed(), c.check != SOMA_BLOCK_OK);
        if (c.line != nullptr) {
            EXPECT_TRUE(log.Contains(c.line));
        }
        s.Play(0);
        EXPECT_EQ(soma->IsPlaying(&s), c.check == SOMA_BLOCK_OK);
        s.Stop();
    }
}

TEST_F(Manager, The65thSimultaneousSampleIsRefused) {
    std::vector<SOMA_SAMPLE*> all;
    for (int i = 0; i < 65; ++i)
        all.push_back(Make(100, 10));
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(all[static_cast<size_t>(i)]->Play(0), all[static_cast<size_t>(i)]);
        EXPECT_TRUE(soma->IsPlaying(all[static_cast<size_t>(i)]));
    }
    EXPECT_EQ(soma->PlayingCount(), 64);
    // Start reports the refusal directly, while Play returns the sample itself either way. Callers
    // of Play have to ask IsPlaying to learn whether it sounds.
    EXPECT_FALSE(soma->Start(all[64], 0));
    EXPECT_EQ(all[64]->Play(0), all[64]); // returned, but not playing
    EXPECT_FALSE(soma->IsPlaying(all[64]));
    EXPECT_EQ(all[64]->playing, 0);
    // Sample 0 is already playing, so Play needs a copy. With no place for it there is nothing to
    // return, hence null rather than the sample.
    EXPECT_EQ(all[0]->Play(0), nullptr); // a copy cannot play either
    EXPECT_EQ(soma->PlayingCount(), 64);
    // Stop frees the place at once, with no Update in between.
    all[3]->Stop();
    EXPECT_TRUE(soma->Start(all[64], 0)); // a place became free
    EXPECT_EQ(soma->PlayingCount(), 64);
}

TEST_F(Manager, APlayingSampleIsPlayedAgainAsACopyThatGoesWhenFinished) {
    SOMA_SAMPLE* s = Make(100, 1000);
    ASSERT_EQ(s->Play(0), s);
    // The original is 40 frames in when the copy starts at 0. After Mix(1) and Mix(60) the
    // original is past its 100 frames and the copy is at 61, so only the copy is still heard.
    Mix(40);
    SOMA_SAMPLE* copy = s->Play(0);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, s);
    EXPECT_NE(copy->playFlags & SOMA_PLAY_ONESHOT, 0);
    EXPECT_EQ(soma->PlayingCount(), 2);
    EXPECT_EQ(Mix(1)[0], 2000); // both sound together
    Mix(60);                    // the original has ended (its 100 frames are out)
    // A finished sample stays listed until Update looks at its buffer, so the checks on IsPlaying
    // and the count come after it.
    soma->Update();
    EXPECT_FALSE(soma->IsPlaying(s));
    EXPECT_TRUE(soma->IsPlaying(copy));
    EXPECT_EQ(Mix(1)[0], 1000);
    Mix(60);
    soma->Update(); // the copy has ended and is deleted (the leak checker sees it otherwise)
    EXPECT_EQ(soma->PlayingCount(), 0);
    EXPECT_EQ(s->Play(0), s); // not playing any more: itself again
}

TEST_F(Manager, LoopingSamplesStayUntilStopped) {
    SOMA_SAMPLE* loop = Make(10, 500);
    SOMA_SAMPLE* once = Make(10, 100);
    loop->Play(SOMA_PLAY_LOOP);
    once->Play(0);
    once->Play(0); // a copy
    // The 10-frame loop goes round 100 times while the sample and its copy run out. The 500 mixed
    // below shows that neither of their 100s is left in the sum.
    Mix(1000);
    soma->Update();
    EXPECT_TRUE(soma->IsPlaying(loop));
    EXPECT_FALSE(soma->IsPlaying(once));
    EXPECT_EQ(soma->PlayingCount(), 1);
    EXPECT_EQ(Mix(1)[0], 500);
    loop->Play(SOMA_PLAY_LOOP); // playing: a looping copy joins
    EXPECT_EQ(soma->PlayingCount(), 2);
    soma->StopAll(); // deletes the copy
    EXPECT_EQ(soma->PlayingCount(), 0);
    EXPECT_FALSE(soma->IsPlaying(loop));
    EXPECT_EQ(Mix(1)[0], 0);
}

TEST_F(Manager, VolumeInHundredthsOfADecibel) {
    SOMA_SAMPLE* s = Make(1000, 10000);
    struct Case {
        int32_t volume;
        int expected;
    };
    // The gain is 10^(volume / 2000): -600 gives 0.5012, so 10000 becomes 5012, and -2000 gives a
    // tenth. At -10000 the result is 0.1, which is silence in whole samples.
    const Case cases[] = {{0, 10000}, {-600, 5012}, {-2000, 1000}, {-4000, 100}, {-10000, 0}};
    // Looped so that it is still sounding for each case; the volume must take effect on a sample
    // that is already playing.
    s->Play(SOMA_PLAY_LOOP);
    for (const Case& c : cases) {
        ASSERT_TRUE(s->SetVolume(c.volume));
        EXPECT_EQ(s->GetVolume(), c.volume);
        EXPECT_NEAR(Mix(1)[0], c.expected, 2) << c.volume;
    }
    LogCapture log;
    EXPECT_FALSE(s->SetVolume(5));
    EXPECT_TRUE(log.Contains("SOMA: \"Couldn't set volume for sfx to 5.\""));
    EXPECT_TRUE(log.Contains("DSERR_INVALIDPARAM - invalid parameter."));
    EXPECT_EQ(s->GetVolume(), -10000); // unchanged
    // A copy keeps the volume of its original.
    ASSERT_TRUE(s->SetVolume(-2000));
    // The sample is still looping, so this Play makes a copy.
    SOMA_SAMPLE* copy = s->Play(0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetVolume(), -2000);
}

TEST_F(Manager, FailingBufferCallsLeaveTheSampleSilent) {
    struct Case {
        const char* point;
        const char* line;
    };
    const Case cases[] = {
        {"dsound.buffer", "DSERR_OUTOFMEMORY - no comment."},
        {"dsound.lock", "SOMA: \"Could not lock sound buffer.\""},
        {"dsound.unlock", "SOMA: \"Could not unlock sound buffer.\""},
    };
    for (const Case& c : cases) {
        LogCapture log;
        // Set before Make because the buffer is created and filled in the sample's constructor.
        // The failure shows as ok being 0, without blaming the data.
        plat::SetFailPoint(c.point);
        SOMA_SAMPLE* s = Make(10, 1);
        plat::ClearFailPoints();
        EXPECT_EQ(s->ok, 0) << c.point;
        EXPECT_FALSE(s->Malformed());
        EXPECT_TRUE(log.Contains(c.line)) << c.point;
        s->Play(0);
        EXPECT_FALSE(soma->IsPlaying(s));
    }
    SOMA_SAMPLE* s = Make(10, 1);
    LogCapture log;
    plat::SetFailPoint("dsound.play");
    EXPECT_EQ(s->Play(0), s);
    EXPECT_FALSE(soma->IsPlaying(s));
    EXPECT_TRUE(log.Contains("SOMA: \"Could not play sample.\""));
    plat::ClearFailPoints();
    // The failed start did no lasting harm: the same sample can be played once the fault is gone.
    // Looping rules out that it merely ended before Update.
    s->Play(SOMA_PLAY_LOOP);
    plat::SetFailPoint("dsound.status");
    soma->Update();
    plat::ClearFailPoints();
    EXPECT_TRUE(log.Contains("SOMA: \"Could not get status of sound buffer.\""));
    EXPECT_TRUE(soma->IsPlaying(s)); // kept: its state is unknown
}

TEST_F(Manager, SamplesOutlivingTheirManagerStaySilent) {
    SOMA_SAMPLE* s = Make(100, 1);
    s->Play(0);
    s->Play(0); // a copy, deleted with the manager's shutdown
    // Destroys the manager while the fixture still owns the sample, so s remains a valid pointer.
    // The manager has to detach it and clear the global, or the calls below would reach a
    // destroyed object.
    soma.reset();
    EXPECT_EQ(s->manager, nullptr);
    EXPECT_EQ(s->Play(0), s);
    s->Stop();
    EXPECT_EQ(SomaGlobal(), nullptr);
}

} // namespace
