// Music tracks in place of audio CD tracks: lengths, playing, restarting, stopping, a missing
// track, a closed device.
#include "SoundTestUtil.h"
#include "support/DataSet.h"

#include "Platform/Media/PlatAudio.h"
#include "Sound/CdAudio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class Music : public soundtest::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        std::filesystem::create_directories("music");
        plat::SetMusicDirectory((dir_ + "/music").c_str());
        plat::AudioTestSetManualMix(true); // nothing ends by itself
    }
    void TearDown() override {
        plat::MusicStop();
        plat::AudioTestSetManualMix(false);
        plat::SetMusicDirectory(nullptr);
        ScratchTest::TearDown();
    }
};

TEST_F(Music, AMissingTrackIsSilent) {
    ASSERT_EQ(CdOpen(), 1);
    EXPECT_EQ(CdTrackLength(CD_TRACK_GAME), 0u);
    EXPECT_EQ(CdPlayTrack(nullptr, CD_TRACK_GAME), 0);
    EXPECT_FALSE(plat::MusicPlaying());
    EXPECT_EQ(CdStop(), 1); // stopping when nothing plays is harmless
    EXPECT_EQ(CdClose(), 1);
    CdRestartMusic(nullptr, CD_TRACK_TUTORIAL);
    EXPECT_FALSE(plat::MusicPlaying());
}

TEST_F(Music, TracksPlayRestartAndStop) {
    soundtest::WriteWav("music/track02.wav", 22050, 22050 * 5 / 2, 1000); // 2.5 s
    soundtest::WriteWav("music/track03.wav", 22050, 22050 / 2, 1000);     // 0.5 s
    ASSERT_EQ(CdOpen(), 1);
    EXPECT_EQ(CdTrackLength(2), 0u | 2u << 8 | 37u << 16); // 0 min 2 s 37 frames
    EXPECT_EQ(CdPlayTrack(nullptr, 2), 1);
    EXPECT_TRUE(plat::MusicPlaying());
    EXPECT_EQ(CdClose(), 1);
    EXPECT_TRUE(plat::MusicPlaying()); // goes on after the close
    EXPECT_EQ(CdStop(), 0);            // the device is closed: fails without effect
    EXPECT_TRUE(plat::MusicPlaying());

    CdStopMusic();
    EXPECT_FALSE(plat::MusicPlaying());
    CdRestartMusic(nullptr, CD_TRACK_GAME);
    EXPECT_TRUE(plat::MusicPlaying());
    // A track shorter than a second plays to 0:00 of itself: nothing is heard.
    CdSwitchMusic(nullptr, CD_TRACK_TUTORIAL);
    EXPECT_FALSE(plat::MusicPlaying());
}

TEST_F(Music, RestartingPlaysFromTheBeginning) {
    soundtest::WriteWav("music/track02.wav", 44100, 44100 * 2, 1000);
    CdRestartMusic(nullptr, 2);
    std::vector<int16_t> out(44100 * 2 * 2);
    plat::AudioTestMix(out.data(), 44100 + 22050); // 1.5 s of the 2 s (played up to 2 s)
    EXPECT_TRUE(plat::MusicPlaying());
    CdRestartMusic(nullptr, 2); // from its start again: a whole 2 s before it ends
    plat::AudioTestMix(out.data(), 44100 + 22050);
    EXPECT_TRUE(plat::MusicPlaying());
    plat::AudioTestMix(out.data(), 22050 + 10);
    EXPECT_FALSE(plat::MusicPlaying());
}

TEST_F(Music, AFailedOpenKeepsThePreviousIdAndTheDeviceClosed) {
    ASSERT_EQ(CdOpen(), 1);
    const uint32_t id = CdDeviceId();
    EXPECT_NE(id, 0u);
    CdClose();
    plat::SetFailPoint("mci.open");
    EXPECT_EQ(CdOpen(), 0);
    plat::ClearFailPoints();
    EXPECT_EQ(CdDeviceId(), id);
    EXPECT_EQ(CdStop(), 0);
    EXPECT_EQ(CdTrackLength(2), 0u);
    EXPECT_EQ(CdPlayTrack(nullptr, 2), 0);
    EXPECT_EQ(CdClose(), 0);
}

} // namespace

namespace {

TEST(GeneratedMusic, BothTracksHaveALengthAndPlay) {
    // The tracks the data generator writes.
    ASSERT_TRUE(corvtest::DataSetHas("data/music"));
    const std::string dir = corvtest::DataRoot() + "/data/music";
    plat::SetMusicDirectory(dir.c_str());
    plat::AudioTestSetManualMix(true);
    for (int track : {CD_TRACK_GAME, CD_TRACK_TUTORIAL}) {
        ASSERT_EQ(CdOpen(), 1);
        const uint32_t length = CdTrackLength(track);
        EXPECT_GT((length & 0xFF) * 60 + ((length >> 8) & 0xFF), 0u) << track; // at least a second
        EXPECT_EQ(CdPlayTrack(nullptr, track), 1) << track;
        EXPECT_TRUE(plat::MusicPlaying()) << track;
        CdStop();
        CdClose();
    }
    plat::AudioTestSetManualMix(false);
    plat::SetMusicDirectory(nullptr);
}

} // namespace
