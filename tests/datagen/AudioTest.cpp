// Sample entries, WAV files and the loudness tools of the data generator.
#include <gtest/gtest.h>

#include <cstring>

#include "Audio.h"
#include "Synth.h"

using namespace datagen;

namespace {

// Checks the sound code on signals whose samples are known in advance. The codec tests encode a
// sound, decode it and compare, then damage a good buffer in one place at a time and expect a
// refusal, for headers with a reason text. The loudness, mixing and trimming calls change a Sound
// in place, so those tests measure or inspect it afterwards. The tones come from this helper,
// which writes the same value to all channels of a frame.
Sound Sine(int rate, int channels, double seconds, double freq, double amp) {
    Sound s = Sound::Silence(rate, channels, seconds);
    for (size_t f = 0; f < s.frames(); ++f)
        for (int c = 0; c < channels; ++c)
            s.data[f * channels + c] = static_cast<float>(amp * std::sin(2 * kPi * freq * f / rate));
    return s;
}

} // namespace

TEST(SampleEntry, RoundTripKeepsFormatAndSamples) {
    Sound s = Sine(22050, 1, 0.1, 440, 0.5);
    Bytes b = EncodeSampleEntry(s);
    ASSERT_EQ(b.size(), 20 + s.data.size() * 2);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(b[i], 0) << "unused header byte " << i;
    auto info = ParseSampleEntry(b.data(), b.size());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->channels, 1);
    EXPECT_EQ(info->bits, 16);
    EXPECT_EQ(info->rate, 22050);
    EXPECT_EQ(info->pcmBytes, b.size() - 20);
    auto back = DecodeSampleEntry(b.data(), b.size());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->data.size(), s.data.size());
    // Samples are stored as 16-bit integers, so a value may come back changed by up to one step,
    // 1/32767 of full scale.
    for (size_t i = 0; i < s.data.size(); ++i)
        ASSERT_NEAR(back->data[i], s.data[i], 1.0 / 32767);
}

TEST(SampleEntry, RefusesWhatTheGameCouldNotPlay) {
    Bytes good = EncodeSampleEntry(Sine(22050, 2, 0.01, 300, 0.3));
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
    } cases[] = {
        {"three channels", 12, 3},
        {"no channels", 12, 0},
        {"12 bits", 13, 12},
        {"rate 0 (low byte)", 14, 0},
    };
    for (const auto& c : cases) {
        Bytes b = good;
        b[c.offset] = c.value;
        // The rate is a 16-bit field, low byte first. 22050 is 0x5622, so clearing byte 14 alone
        // would leave 0x5600, or 22016; both bytes must be zero to test a rate of 0.
        if (c.offset == 14) b[15] = 0;
        std::string why;
        EXPECT_FALSE(ParseSampleEntry(b.data(), b.size(), &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
    // Length field bigger than the data, smaller than the data, zero, and not whole frames.
    for (uint32_t n :
         {static_cast<uint32_t>(good.size() - 20 + 4), static_cast<uint32_t>(good.size() - 20 - 4), 0u}) {
        // The first two lengths are off by 4 bytes, one whole stereo frame, so they test the
        // mismatch with the buffer and not a split frame.
        Bytes b = good;
        std::memcpy(&b[16], &n, 4);
        EXPECT_FALSE(ParseSampleEntry(b.data(), b.size())) << n;
    }
    // Cutting 2 bytes removes one channel's last sample. The length field is rewritten to match,
    // which leaves the half frame as the reason to refuse.
    Bytes odd = good;
    odd.resize(odd.size() - 2);
    uint32_t n = static_cast<uint32_t>(odd.size() - 20);
    std::memcpy(&odd[16], &n, 4);
    EXPECT_FALSE(ParseSampleEntry(odd.data(), odd.size())) << "half a stereo frame";
    EXPECT_FALSE(ParseSampleEntry(good.data(), 19));
    EXPECT_FALSE(ParseSampleEntry(nullptr, 0));
}

TEST(Wav, RoundTripAndStreamingLength) {
    Sound s = Sine(44100, 2, 0.05, 1000, 0.25);
    Bytes w = EncodeWav(s);
    auto back = DecodeWav(w.data(), w.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rate, 44100);
    EXPECT_EQ(back->channels, 2);
    EXPECT_EQ(back->data.size(), s.data.size());
    // A writer that streams leaves a placeholder data length: the samples present are taken.
    Bytes streamed = w;
    uint32_t huge = 0x7FFFF000;
    std::memcpy(&streamed[40], &huge, 4);
    auto st = DecodeWav(streamed.data(), streamed.size());
    ASSERT_TRUE(st);
    EXPECT_EQ(st->data.size(), s.data.size());
}

TEST(Wav, RefusesBrokenFiles) {
    Bytes w = EncodeWav(Sine(22050, 1, 0.01, 500, 0.2));
    std::vector<std::pair<const char*, Bytes>> bad;
    bad.push_back({"empty", {}});
    bad.push_back({"truncated header", Bytes(w.begin(), w.begin() + 20)});
    Bytes noRiff = w;
    noRiff[0] = 'X';
    bad.push_back({"no RIFF", noRiff});
    Bytes adpcm = w;
    adpcm[20] = 2; // format tag 2
    bad.push_back({"ADPCM", adpcm});
    Bytes zeroChannels = w;
    zeroChannels[22] = 0;
    bad.push_back({"no channels", zeroChannels});
    // The RIFF header takes 12 bytes and the format chunk 24, so a cut at 36 keeps a complete
    // format but no samples.
    Bytes noData = Bytes(w.begin(), w.begin() + 36);
    bad.push_back({"no data chunk", noData});
    for (const auto& [what, b] : bad) {
        std::string why;
        EXPECT_FALSE(DecodeWav(b.data(), b.size(), &why)) << what;
        EXPECT_FALSE(why.empty()) << what;
    }
}

TEST(Loudness, NormaliseReachesTargetUnderCeiling) {
    Sound s = Sine(22050, 1, 0.5, 440, 0.01);
    // A sine's peak lies about 3 dB above its RMS, so at -20 dB the peak is near -17 and the -1 dB
    // ceiling does not interfere.
    Normalise(s, -20, -1);
    Loudness l = Measure(s);
    EXPECT_NEAR(l.activeRmsDb, -20, 0.2);
    // A spiky signal: the ceiling wins over the target.
    Sound spike = Sound::Silence(22050, 1, 0.5);
    spike.data[1000] = 0.9f;
    Normalise(spike, -10, -3);
    EXPECT_NEAR(Measure(spike).peakDb, -3, 0.01);
}

TEST(Loudness, PeakLimitNeverPassesTheCeiling) {
    Sound s = Sine(22050, 2, 0.3, 200, 1.6);
    PeakLimit(s, -1.0);
    EXPECT_LE(Measure(s).peakDb, -1.0 + 1e-6);
    // Quiet parts stay as they were.
    Sound q = Sine(22050, 1, 0.3, 200, 0.1);
    Sound ref = q;
    PeakLimit(q, -1.0);
    for (size_t i = 0; i < q.data.size(); ++i)
        ASSERT_FLOAT_EQ(q.data[i], ref.data[i]);
}

TEST(Mixing, WrappedMixKeepsLengthAndFoldsTheTail) {
    Sound dst = Sound::Silence(100, 1, 1.0); // 100 frames
    Sound src = Sound::Silence(100, 1, 0.2); // 20 frames of 1
    for (auto& v : src.data)
        v = 1.0f;
    // Mixing starts at frame 90: ten source frames fill 90 to 99 and the other ten wrap to 0 to 9.
    // The sum of 20 shows that none was lost or added twice.
    MixWrapped(dst, src, 90);
    EXPECT_EQ(dst.frames(), 100u);
    float sum = 0;
    for (float v : dst.data)
        sum += v;
    EXPECT_FLOAT_EQ(sum, 20.0f);
    EXPECT_FLOAT_EQ(dst.data[0], 1.0f);
    EXPECT_FLOAT_EQ(dst.data[9], 1.0f);
    EXPECT_FLOAT_EQ(dst.data[10], 0.0f);
}

TEST(Trim, CutsSilenceKeepingPad) {
    Sound s = Sound::Silence(1000, 1, 1.0);
    for (size_t i = 400; i < 500; ++i)
        s.data[i] = 0.5f;
    // The threshold of -40 dB is an amplitude of 0.01, far below the 0.5 block. The pad is kept on
    // both sides: 10 + 100 + 10 = 120 frames.
    TrimSilence(s, -40, 0.01); // 10 frames of pad
    EXPECT_EQ(s.frames(), 120u);
    Sound silent = Sound::Silence(1000, 1, 1.0);
    TrimSilence(silent, -40, 0.01);
    EXPECT_EQ(silent.frames(), 0u);
}
