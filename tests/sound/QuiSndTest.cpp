// The sound-effect player over real containers in a scratch directory: effects by id, one-shot
// sounds from other containers and their release, disabling, bad and missing files, no device.
#include "SoundTestUtil.h"
#include "support/DataSet.h"

#include "Platform/Media/PlatAudio.h"
#include "Sound/QuiSnd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using soundtest::Block;
using soundtest::Constant16;
using soundtest::LogCapture;

// Entry i of the effect library: 100 frames at 44100 Hz of the constant (i + 1) * 100.
std::vector<std::vector<uint8_t>> FxEntries(int count = QUISND_FX_COUNT, int frames = 100) {
    std::vector<std::vector<uint8_t>> e;
    for (int i = 0; i < count; ++i)
        e.push_back(Block(1, 16, 44100, Constant16(frames, static_cast<int16_t>((i + 1) * 100))));
    return e;
}

class Player : public soundtest::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        WriteContainer("fx.bcf", FxEntries());
        gsnd.Init(nullptr);
        ASSERT_TRUE(gsnd.Ready());
        ASSERT_TRUE(QUISND_SoundPresent());
        ASSERT_EQ(gsnd.LoadSoundLibrary("FX.BCF", QUISND_FxTable(), QUISND_FX_COUNT), 0);
        plat::AudioTestSetManualMix(true);
    }
    void TearDown() override {
        gsnd.Shutdown();
        plat::AudioTestSetManualMix(false);
        EXPECT_FALSE(QUISND_SoundPresent());
        ScratchTest::TearDown();
    }
    int16_t MixOne() {
        int16_t out[2] = {};
        plat::AudioTestMix(out, 1);
        return out[0];
    }
    void Mix(int frames) {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        plat::AudioTestMix(out.data(), frames);
    }
    QUISND gsnd;
};

TEST_F(Player, EffectsById) {
    gsnd.PlayFX(39); // entry 39 at full volume
    EXPECT_EQ(MixOne(), 4000);
    EXPECT_EQ(gsnd.GetSample(39)->GetVolume(), 0);
    gsnd.StopAll();
    gsnd.PlayFX(-7); // a negative id means entry 0
    EXPECT_EQ(MixOne(), 100);
    gsnd.StopAll();
    gsnd.PlayFX(QUISND_FX_COUNT); // beyond the table: nothing
    EXPECT_EQ(gsnd.GetEntry(QUISND_FX_COUNT), nullptr);
    EXPECT_EQ(MixOne(), 0);
    gsnd.PlayFX(5);
    gsnd.PlayFX(5); // rapid repeats overlap
    EXPECT_EQ(gsnd.Manager()->PlayingCount(), 2);
    EXPECT_EQ(MixOne(), 1200);
    gsnd.StopFX(5); // the id's sample, not its copy
    EXPECT_EQ(MixOne(), 600);
    gsnd.StopAll();
    gsnd.PlayFXLooped(2);
    Mix(1000);
    gsnd.Update();
    EXPECT_EQ(MixOne(), 300);
}

TEST_F(Player, OwnTableWithVolumes) {
    static const QUISND_ENTRY table[2] = {{0, -600, 0, 3, 0}, {0, 0, 0, 99, 0}};
    FCFLIB_SNDBUF* lib = gsnd.LoadLibSNDFX("fx.bcf");
    ASSERT_NE(lib, nullptr);
    gsnd.ReleaseSoundLibrary();
    gsnd.SetSoundLibrary(lib, table, 2);
    gsnd.PlayFX(0);
    EXPECT_NEAR(MixOne(), 200, 1); // entry 3 (400) at -6 dB
    gsnd.PlayFX(1);                // an entry the library does not have
    EXPECT_NEAR(MixOne(), 200, 1);
}

TEST_F(Player, OneShotsAreLoadedAloneAndReleasedWhenTheyEnd) {
    WriteContainer("voices.bcf", FxEntries(6, 100));
    SOMA_SAMPLE* a = gsnd.PlayOneShotFX("voices.bcf", 4, 0, false);
    ASSERT_NE(a, nullptr);
    Mix(50);
    SOMA_SAMPLE* b = gsnd.PlayOneShotFX("voices.bcf", 4, -10000, false); // its own container
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(gsnd.OneShotCount(), 2);
    EXPECT_EQ(MixOne(), 500); // b is silent
    Mix(50);
    gsnd.Update(); // a has ended
    EXPECT_EQ(gsnd.OneShotCount(), 1);
    Mix(50);
    gsnd.Update();
    EXPECT_EQ(gsnd.OneShotCount(), 0);

    SOMA_SAMPLE* loop = gsnd.PlayOneShotFX("voices.bcf", 1, 0, true);
    ASSERT_NE(loop, nullptr);
    Mix(1000);
    gsnd.Update();
    EXPECT_EQ(gsnd.OneShotCount(), 1); // looping: stays until stopped
    gsnd.StopSample(loop);
    gsnd.Update();
    EXPECT_EQ(gsnd.OneShotCount(), 0);
}

TEST_F(Player, DisabledPlaysNothingButStillReleasesFinishedOneShots) {
    WriteContainer("voices.bcf", FxEntries(2, 100));
    ASSERT_NE(gsnd.PlayOneShotFX("voices.bcf", 0, 0, false), nullptr);
    gsnd.Disable();
    EXPECT_EQ(gsnd.IsEnabled(), 0);
    gsnd.PlayFX(3);
    EXPECT_EQ(gsnd.PlayOneShotFX("voices.bcf", 1, 0, false), nullptr);
    EXPECT_EQ(MixOne(), 100); // only the one-shot started before
    Mix(200);
    gsnd.Update(); // the manager is not looked at while disabled: the sound is still listed
    EXPECT_EQ(gsnd.OneShotCount(), 1);
    gsnd.StopAll();
    gsnd.Update(); // no longer listed: released although disabled
    EXPECT_EQ(gsnd.OneShotCount(), 0);
    gsnd.Enable();
    gsnd.PlayFX(3);
    EXPECT_EQ(MixOne(), 400);
}

TEST_F(Player, BadAndMissingContainers) {
    std::vector<std::vector<uint8_t>> bad = FxEntries(3, 10);
    bad[1] = Block(1, 16, 44100, Constant16(10, 1), 5000); // claims more PCM than it holds
    WriteContainer("bad.bcf", bad);
    struct Case {
        const char* path;
        int32_t entry;
    };
    const Case cases[] = {{"missing.bcf", 0}, {"bad.bcf", 1}, {"bad.bcf", 3}, {"bad.bcf", -1}};
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(gsnd.PlayOneShotFX(c.path, c.entry, 0, false), nullptr) << c.path << c.entry;
        EXPECT_TRUE(log.Contains("PlayOneShotFX: Cannot load FCFLIB_SNDBUF.")) << c.path << c.entry;
    }
    EXPECT_EQ(gsnd.OneShotCount(), 0);
    EXPECT_NE(gsnd.PlayOneShotFX("bad.bcf", 2, 0, false), nullptr); // a good entry of the same file

    LogCapture log;
    FCFLIB_SNDBUF* before = gsnd.library;
    EXPECT_EQ(gsnd.LoadSoundLibrary("missing.bcf", QUISND_FxTable(), QUISND_FX_COUNT), -1);
    EXPECT_EQ(gsnd.LoadSoundLibrary("bad.bcf", QUISND_FxTable(), QUISND_FX_COUNT), -1);
    EXPECT_TRUE(log.Contains("LoadLibSNDFX: Cannot load FCFLIB_SNDBUF."));
    EXPECT_TRUE(log.Contains("Sample header claims 5000 bytes of PCM data, the entry holds 20."));
    EXPECT_EQ(gsnd.library, before); // unchanged, still playing
    gsnd.PlayFX(0);
    EXPECT_EQ(MixOne(), 100 + 300);
    // Block mode would make the items raw bytes: refused.
    FCFLIB_SNDBUF lib;
    EXPECT_EQ(lib.Load("fx.bcf", FCF_BLOCKMEM), -1);
}

TEST_F(Player, FinishedOneShotIsReleasedInRealTime) {
    // The dummy driver mixes in real time: a 20 ms sound ends by itself.
    plat::AudioTestSetManualMix(false);
    WriteContainer("short.bcf", {Block(1, 16, 44100, Constant16(882, 1000))});
    ASSERT_NE(gsnd.PlayOneShotFX("short.bcf", 0, 0, false), nullptr);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (gsnd.OneShotCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        gsnd.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(gsnd.OneShotCount(), 0);
}

TEST(PlayerWithoutDevice, EverythingStaysSilent) {
    plat::SetFailPoint("dsound.create");
    QUISND gsnd;
    gsnd.Init(nullptr);
    plat::ClearFailPoints();
    EXPECT_TRUE(gsnd.Ready());
    EXPECT_FALSE(QUISND_SoundPresent());
    EXPECT_EQ(gsnd.Manager(), nullptr);
    EXPECT_EQ(SomaGlobal(), nullptr);
    EXPECT_EQ(gsnd.IsEnabled(), 0);
    gsnd.PlayFX(1);
    EXPECT_EQ(gsnd.PlayOneShotFX("whatever.bcf", 0, 0, false), nullptr);
    gsnd.Update();
    gsnd.StopAll();
    gsnd.Shutdown();
}

class PlayerNoDevice : public soundtest::ScratchTest {};

TEST_F(PlayerNoDevice, TheEffectLibraryStillLoads) {
    // The game stops when its effect library does not load, so it must load without sound.
    WriteContainer("fx.bcf", FxEntries());
    plat::SetFailPoint("dsound.create");
    QUISND gsnd;
    gsnd.Init(nullptr);
    plat::ClearFailPoints();
    ASSERT_EQ(gsnd.LoadSoundLibrary("fx.bcf", QUISND_FxTable(), QUISND_FX_COUNT), 0);
    ASSERT_NE(gsnd.GetSample(46), nullptr);
    EXPECT_EQ(gsnd.GetSample(46)->ok, 0);
    gsnd.Enable(); // even enabled: no sound present
    gsnd.PlayFX(46);
    EXPECT_FALSE(gsnd.GetSample(46)->playing);
    gsnd.Shutdown();
}

TEST_F(PlayerNoDevice, GeneratedContainersLoadWhole) {
    // The containers the data generator writes.
    ASSERT_TRUE(corvtest::DataSetHas("data/snd/fx.bcf"));
    const std::string snd = corvtest::DataRoot() + "/data/snd/";
    QUISND gsnd;
    gsnd.Init(nullptr);
    struct Case {
        const char* name;
        int entries;
    };
    for (const Case& c :
         {Case{"fx.bcf", QUISND_FX_COUNT}, Case{"AVATARE.BCF", 47}, Case{"tutorial.bcf", 49}}) {
        FCFLIB_SNDBUF* lib = gsnd.LoadLibSNDFX((snd + c.name).c_str());
        ASSERT_NE(lib, nullptr) << c.name;
        EXPECT_EQ(lib->EntryCount(), c.entries) << c.name;
        for (int i = 0; i < lib->EntryCount(); ++i) {
            ASSERT_NE(lib->GetSample(i), nullptr) << c.name << " " << i;
            EXPECT_EQ(lib->GetSample(i)->ok, QUISND_SoundPresent() ? 1 : 0) << c.name << " " << i;
        }
        gsnd.ReleaseLib(lib);
    }
    gsnd.Shutdown();
}

} // namespace
