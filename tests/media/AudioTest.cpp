// The sound device under the dummy audio driver: mixer arithmetic, buffers, duplicates, real-time
// playing, and music tracks from WAV files.
#include "Platform/Base/PlatBase.h"
#include "Platform/Media/PlatAudio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Opens the device for each test and switches to manual mixing, so samples are produced only when
// a test calls Mix and can be compared exactly.
class Audio : public ::testing::Test {
protected:
    void SetUp() override {
        // Fail points are global, so they are cleared before opening as well as afterwards; one
        // left over could make the open fail.
        plat::ClearFailPoints();
        ASSERT_TRUE(plat::AudioAvailable());
        ASSERT_EQ(plat::AudioOpen(), plat::RESULT_OK);
        plat::AudioTestSetManualMix(true);
    }
    // Buffers are released and music is stopped while the device is still open; closing comes
    // after that.
    void TearDown() override {
        for (plat::SoundBuffer* b : buffers)
            plat::SoundBufferRelease(b);
        plat::MusicStop();
        plat::AudioTestSetManualMix(false);
        plat::AudioClose();
        plat::ClearFailPoints();
    }
    // The size is given in bytes, two per sample. The buffer is recorded for release in TearDown,
    // so a test must not release it itself.
    plat::SoundBuffer* Mono16(const std::vector<int16_t>& samples, int rate = 44100) {
        plat::SoundBuffer* b = nullptr;
        EXPECT_EQ(plat::SoundBufferCreateFrom(plat::PcmFormat{1, 16, rate}, samples.data(),
                                              static_cast<uint32_t>(samples.size() * 2), &b),
                  plat::RESULT_OK);
        buffers.push_back(b);
        return b;
    }
    // The output is interleaved stereo: frame n has its left sample at 2 * n and its right one at
    // 2 * n + 1. Each call continues where the last one stopped.
    std::vector<int16_t> Mix(int frames) {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        plat::AudioTestMix(out.data(), frames);
        return out;
    }
    std::vector<plat::SoundBuffer*> buffers;
};

TEST_F(Audio, VolumeAndPanInHundredthsOfADecibel) {
    // A constant sample makes the output a direct reading of the gain, wherever the play position
    // is.
    plat::SoundBuffer* b = Mono16(std::vector<int16_t>(64, 10000));
    ASSERT_EQ(plat::SoundPlay(b, true), plat::RESULT_OK);
    struct Case {
        int32_t volume, pan;
        int left, right;
    };
    // The gain is 10 to the power of value / 2000, so -600 gives about 0.501 and 10000 becomes
    // 5012. Pan only lowers the opposite side: volume -600 with pan 600 leaves the right at 5012
    // and takes the left down to -1200, about 2512.
    const Case cases[] = {
        {0, 0, 10000, 10000}, {-600, 0, 5012, 5012},   {-2000, 0, 1000, 1000},  {-10000, 0, 0, 0},
        {0, 10000, 0, 10000}, {0, -2000, 10000, 1000}, {-600, 600, 2512, 5012},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(plat::SoundSetVolume(b, c.volume), plat::RESULT_OK);
        ASSERT_EQ(plat::SoundSetPan(b, c.pan), plat::RESULT_OK);
        auto out = Mix(2);
        EXPECT_NEAR(out[0], c.left, 2) << c.volume << "/" << c.pan;
        EXPECT_NEAR(out[1], c.right, 2) << c.volume << "/" << c.pan;
    }
    // Volume can only attenuate, from -10000 to 0, and pan goes from -10000 to 10000. One step
    // outside is refused.
    EXPECT_EQ(plat::SoundSetVolume(b, 1), plat::DSERR_INVALIDPARAM);
    EXPECT_EQ(plat::SoundSetVolume(b, -10001), plat::DSERR_INVALIDPARAM);
    EXPECT_EQ(plat::SoundSetPan(b, 10001), plat::DSERR_INVALIDPARAM);
}

TEST_F(Audio, FrequencyEndAndLoop) {
    std::vector<int16_t> ramp = {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000};
    plat::SoundBuffer* b = Mono16(ramp);
    ASSERT_EQ(plat::SoundSetFrequency(b, 88200), plat::RESULT_OK); // twice the rate: every second frame
    ASSERT_EQ(plat::SoundPlay(b, false), plat::RESULT_OK);
    auto out = Mix(3);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 2000);
    EXPECT_EQ(out[4], 4000);
    ASSERT_EQ(plat::SoundStop(b), plat::RESULT_OK);
    // The first run has moved the play position, so it is set back for the ramp to start at 0
    // again.
    ASSERT_EQ(plat::SoundSetPosition(b, 0), plat::RESULT_OK);
    ASSERT_EQ(plat::SoundSetFrequency(b, 22050), plat::RESULT_OK); // half: interpolated between frames
    ASSERT_EQ(plat::SoundPlay(b, false), plat::RESULT_OK);
    // At half the rate each output frame advances half a source frame, so frame 1 lies between 0
    // and 1000 and gives 500.
    out = Mix(3);
    EXPECT_EQ(out[2], 500);
    EXPECT_EQ(out[4], 1000);
    // at its own rate it plays to the end, stops, and is back at the start
    ASSERT_EQ(plat::SoundSetFrequency(b, 0), plat::RESULT_OK);
    // Setting 0 above selects the buffer's own rate, which is read back as 44100.
    uint32_t hz = 0;
    ASSERT_EQ(plat::SoundGetFrequency(b, &hz), plat::RESULT_OK);
    EXPECT_EQ(hz, 44100u);
    // Three frames at half rate have used 1.5 of the 8 source frames. The remaining 6.5 run out
    // within these 12, and output frame 8 is already silent.
    out = Mix(12);
    EXPECT_EQ(out[2 * 8], 0); // silence after the end
    // Both start at 1 so that the zeros checked below must have been written by the calls.
    uint32_t status = 1, pos = 1;
    ASSERT_EQ(plat::SoundGetStatus(b, &status), plat::RESULT_OK);
    EXPECT_EQ(status, 0u);
    ASSERT_EQ(plat::SoundGetPosition(b, &pos), plat::RESULT_OK);
    EXPECT_EQ(pos, 0u);
    // looping wraps around
    ASSERT_EQ(plat::SoundPlay(b, true), plat::RESULT_OK);
    ASSERT_EQ(plat::SoundGetStatus(b, &status), plat::RESULT_OK);
    EXPECT_EQ(status, plat::SOUND_STATUS_PLAYING | plat::SOUND_STATUS_LOOPING);
    // The ramp has 8 frames, so output frame 8 is its first sample again and frame 9 its second,
    // 1000.
    out = Mix(10);
    EXPECT_EQ(out[2 * 8], 0);
    EXPECT_EQ(out[2 * 9], 1000);
    ASSERT_EQ(plat::SoundGetStatus(b, &status), plat::RESULT_OK);
    EXPECT_NE(status & plat::SOUND_STATUS_PLAYING, 0u);
}

TEST_F(Audio, DuplicatesShareThePcmBlock) {
    plat::SoundBuffer* a = nullptr;
    // Eight bytes of 8-bit stereo are four frames.
    ASSERT_EQ(plat::SoundBufferCreate(plat::PcmFormat{2, 8, 44100}, 8, &a), plat::RESULT_OK);
    void* data = nullptr;
    uint32_t bytes = 0;
    ASSERT_EQ(plat::SoundBufferLock(a, &data, &bytes), plat::RESULT_OK);
    void* again = nullptr;
    // A locked buffer refuses a second lock until it is unlocked.
    EXPECT_EQ(plat::SoundBufferLock(a, &again, nullptr), plat::DSERR_INVALIDCALL);
    ASSERT_EQ(bytes, 8u);
    const uint8_t pcm[8] = {192, 64, 192, 64, 192, 64, 192, 64}; // unsigned 8-bit: +64 left, -64 right
    std::memcpy(data, pcm, 8);
    ASSERT_EQ(plat::SoundBufferUnlock(a), plat::RESULT_OK);
    plat::SoundBuffer* d = nullptr;
    ASSERT_EQ(plat::SoundBufferDuplicate(a, &d), plat::RESULT_OK);
    plat::SoundBufferRelease(a); // the block lives on with the duplicate
    // Only the duplicate is recorded, because a has already been released and must not be released
    // twice.
    buffers.push_back(d);
    ASSERT_EQ(plat::SoundPlay(d, false), plat::RESULT_OK);
    auto out = Mix(1);
    // 8-bit samples are centred on 128 and scaled to 16 bits: (192 - 128) * 256 = 16384, and 64
    // gives the same value negative.
    EXPECT_EQ(out[0], 64 * 256);
    EXPECT_EQ(out[1], -64 * 256);
}

TEST_F(Audio, VoicesAreSummedAndClipped) {
    plat::SoundBuffer* a = Mono16(std::vector<int16_t>(8, 30000));
    plat::SoundBuffer* b = Mono16(std::vector<int16_t>(8, 30000));
    plat::SoundBuffer* c = Mono16(std::vector<int16_t>(8, -30000));
    ASSERT_EQ(plat::SoundPlay(a, false), plat::RESULT_OK);
    ASSERT_EQ(plat::SoundPlay(b, false), plat::RESULT_OK);
    // The sum of 60000 is cut to the largest 16-bit value.
    EXPECT_EQ(Mix(1)[0], 32767);
    ASSERT_EQ(plat::SoundPlay(c, false), plat::RESULT_OK);
    // 30000 + 30000 - 30000 = 30000 shows that clipping follows the whole sum. Cutting after the
    // second voice would leave 32767 - 30000 = 2767.
    EXPECT_EQ(Mix(1)[0], 30000);
}

TEST_F(Audio, RefusalsAndFailPoints) {
    plat::SoundBuffer* b = nullptr;
    // Three refusals, for 12 bits per sample, a rate of 50 Hz and a size of zero. The first two
    // are format errors, the last a parameter error.
    EXPECT_EQ(plat::SoundBufferCreate(plat::PcmFormat{1, 12, 44100}, 8, &b), plat::DSERR_BADFORMAT);
    EXPECT_EQ(plat::SoundBufferCreate(plat::PcmFormat{1, 16, 50}, 8, &b), plat::DSERR_BADFORMAT);
    EXPECT_EQ(plat::SoundBufferCreate(plat::PcmFormat{1, 16, 44100}, 0, &b), plat::DSERR_INVALIDPARAM);
    // The same kind of request is valid without the fail point. It must report lack of memory and
    // leave the pointer null.
    plat::SetFailPoint("dsound.buffer", 1);
    EXPECT_EQ(plat::SoundBufferCreate(plat::PcmFormat{1, 16, 44100}, 8, &b), plat::DSERR_OUTOFMEMORY);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(plat::AudioSetPrimaryFormat(plat::PcmFormat{2, 16, 44100}), plat::RESULT_OK);
    plat::SetFailPoint("dsound.prio", 1);
    EXPECT_EQ(plat::AudioSetCooperativeLevel(true), plat::DSERR_ALLOCATED);
    EXPECT_EQ(plat::AudioSetCooperativeLevel(false), plat::RESULT_OK);
    // a second open is one more hold on the same device
    EXPECT_EQ(plat::AudioOpen(), plat::RESULT_OK);
    // This drops only the second hold. The one from SetUp keeps the device open until TearDown
    // closes it.
    plat::AudioClose();
    EXPECT_TRUE(plat::AudioIsOpen());
}

// Does not use the fixture, whose SetUp needs a successful open. Without a device, creating a
// buffer is refused as well.
TEST(AudioDevice, NoDriverMeansNoDevice) {
    plat::SetFailPoint("dsound.create", 1);
    EXPECT_EQ(plat::AudioOpen(), plat::DSERR_NODRIVER);
    EXPECT_FALSE(plat::AudioIsOpen());
    plat::SoundBuffer* b = nullptr;
    EXPECT_EQ(plat::SoundBufferCreate(plat::PcmFormat{1, 16, 44100}, 8, &b), plat::DSERR_UNINITIALIZED);
    plat::ClearFailPoints();
}

// Manual mixing is off here, so the driver itself has to pull the samples while the test waits.
TEST(AudioDevice, PlaysInRealTimeUnderTheDummyDriver) {
    ASSERT_EQ(plat::AudioOpen(), plat::RESULT_OK);
    std::vector<int16_t> tone(2205); // 50 ms
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(8000 * std::sin(i * 0.0627));
    plat::SoundBuffer* b = nullptr;
    ASSERT_EQ(plat::SoundBufferCreateFrom(plat::PcmFormat{1, 16, 44100}, tone.data(), 4410, &b),
              plat::RESULT_OK);
    ASSERT_EQ(plat::SoundPlay(b, false), plat::RESULT_OK);
    uint32_t status = plat::SOUND_STATUS_PLAYING;
    // Polls every 10 ms for at least 3 s in total, far more than the 50 ms tone needs, so a slow
    // machine does not fail the test.
    for (int i = 0; i < 300 && (status & plat::SOUND_STATUS_PLAYING) != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(plat::SoundGetStatus(b, &status), plat::RESULT_OK);
    }
    EXPECT_EQ(status, 0u); // finished by itself
    // Counts the buffer's own frames only: 4410 bytes are 2205 samples, and the silence after the
    // end adds nothing.
    EXPECT_EQ(plat::SoundMixedFrames(b), 2205u);
    plat::SoundBufferRelease(b);
    plat::AudioClose();
}

// Writes a 16-bit PCM WAV file.
void WriteWav(const std::filesystem::path& p, int channels, int rate, const std::vector<int16_t>& samples) {
    std::ofstream f(p, std::ios::binary);
    // Numbers are written in the machine's own byte order, which matches WAV only on a
    // little-endian host.
    auto u32 = [&f](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&f](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    f.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36, plus the samples.
    u32(36 + data);
    f.write("WAVEfmt ", 8);
    // A format chunk of 16 bytes with format tag 1 is plain PCM.
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame, at two bytes per sample: mono at 8000 Hz gives 16000
    // and 2.
    u32(static_cast<uint32_t>(rate * channels * 2));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    f.write("data", 4);
    u32(data);
    f.write(reinterpret_cast<const char*>(samples.data()), data);
}

TEST_F(Audio, MusicTracks) {
    // The process id keeps test runs at the same time out of each other's files.
    auto dir = std::filesystem::temp_directory_path() / ("corv_music_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // track 2: 1.5 s of stereo at the device rate; track 3: 0.5 s mono at 8000 Hz
    WriteWav(dir / "track02.wav", 2, 44100, std::vector<int16_t>(44100 * 3, 1200));
    // The upper-case name checks that the lookup ignores case.
    WriteWav(dir / "TRACK03.WAV", 1, 8000, std::vector<int16_t>(4000, -500));
    plat::SetMusicDirectory(dir.c_str());
    EXPECT_EQ(plat::MusicOpen(), 1);
    // 1 s and 37 of 75 frames; found case-insensitively, any rate
    EXPECT_EQ(plat::MusicTrackLength(2), 0u | (1u << 8) | (37u << 16));
    uint32_t len3 = plat::MusicTrackLength(3);
    // The length holds minutes in the low byte, seconds in the next and frames above, so half a
    // second leaves the low 16 bits zero.
    EXPECT_EQ(len3 & 0xFFFF, 0u);
    // Half a second is 37.5 of 75 frames, so either rounding is accepted.
    EXPECT_NEAR(static_cast<double>(len3 >> 16), 37.0, 1.0);
    EXPECT_EQ(plat::MusicTrackLength(4), 0u);
    // The end position is packed differently from a length: track in the low byte, minutes next,
    // seconds from bit 16.
    EXPECT_EQ(plat::MusicPlay(4, 4u | (1u << 16)), 0); // missing: silent
    // played from its start to the given position (1 s): stops after exactly 44100 frames
    ASSERT_EQ(plat::MusicPlay(2, 2u | (1u << 16)), 1);
    EXPECT_TRUE(plat::MusicPlaying());
    auto out = Mix(44000);
    EXPECT_EQ(out[0], 1200);
    // 44000 of the 44100 frames are used up, so 100 remain: frame 99 still sounds and frame 100 is
    // silent.
    out = Mix(200);
    EXPECT_EQ(out[2 * 99], 1200);
    EXPECT_EQ(out[2 * 100], 0);
    EXPECT_FALSE(plat::MusicPlaying());
    // a length that could not be read gives an empty range: nothing is heard
    ASSERT_EQ(plat::MusicPlay(2, 2u), 1);
    EXPECT_FALSE(plat::MusicPlaying());
    // restarting while it plays starts from the beginning; stopping twice is harmless
    ASSERT_EQ(plat::MusicPlay(3, 3u | (1u << 16)), 1);
    // Moves into the track, so that the next MusicPlay has to restart one that is already playing.
    Mix(1000);
    ASSERT_EQ(plat::MusicPlay(3, 3u | (1u << 16)), 1);
    EXPECT_NEAR(Mix(1)[0], -500, 2); // resampled
    EXPECT_EQ(plat::MusicStop(), 1);
    EXPECT_EQ(plat::MusicStop(), 1);
    EXPECT_EQ(Mix(1)[0], 0);
    EXPECT_EQ(plat::MusicClose(), 1);
    // With this fail point the open reports 0 instead of 1.
    plat::SetFailPoint("mci.open", 1);
    EXPECT_EQ(plat::MusicOpen(), 0);
    // The music directory is reset before the folder it names is deleted.
    plat::SetMusicDirectory(nullptr);
    std::filesystem::remove_all(dir);
}

} // namespace
