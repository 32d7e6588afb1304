// The game program end to end through the settings page of the set-up: the music turned down to
// nothing is silent at once in what the program plays (captured with SDL's disk audio driver),
// the settings file keeps it, and the next start plays the music silently too.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace e2e;

namespace {

constexpr Pt kSetupSettings{396, 552};
constexpr Pt kMusicSofter{447, 157};
constexpr Pt kSettingsDone{400, 516};
constexpr int kRate = 44100; // the mixer's stereo frames a second

// The captured output: 16-bit stereo frames.
struct Capture {
    std::vector<int16_t> samples;
    double Seconds() const { return double(samples.size()) / 2 / kRate; }
    // Root mean square and peak (0 … 1) of [from, to) seconds.
    void Measure(double from, double to, double* rms, double* peak) const {
        const size_t a = std::min(samples.size(), size_t(from * kRate) * 2);
        const size_t b = std::min(samples.size(), size_t(to * kRate) * 2);
        double sum = 0;
        *peak = 0;
        for (size_t i = a; i < b; ++i) {
            const double v = samples[i] / 32768.0;
            sum += v * v;
            *peak = std::max(*peak, std::abs(v));
        }
        *rms = b > a ? std::sqrt(sum / double(b - a)) : 0;
    }
};

Capture ReadCapture(const GameDir& dir, const std::string& name) {
    const std::string bytes = dir.Read(name);
    Capture c;
    c.samples.resize(bytes.size() / 2);
    std::memcpy(c.samples.data(), bytes.data(), c.samples.size() * 2);
    return c;
}

std::vector<std::string> DiskAudio(const GameDir& dir, const std::string& name) {
    return {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (dir / name).string()};
}

} // namespace

TEST_F(Game, MusicTurnedDownToNothingIsSilentAtOnceAndAfterARestart) {
    GameDir dir;
    // The music plays over the main menu; in the set-up's settings page the music goes down from
    // 80 % to nothing in eight steps, "Done" stores it.
    std::string s =
        Wait(kStartupMs) + Wait(3000) + Click(kMenuNewGame) + Wait(1500) + Click(kSetupSettings) + Wait(1200);
    for (int i = 0; i < 8; ++i)
        s += Click(kMusicSofter) + Wait(250);
    s += "dump silent.png\n" + Click(kSettingsDone) + Wait(6000) + "quit\n";
    ASSERT_EQ(dir.Run(s, "run1", 120000, DiskAudio(dir, "run1.raw")), 0) << dir.Err("run1");

    const std::string settings = dir.Read("data/settings.ini");
    EXPECT_NE(settings.find("music = 0"), std::string::npos) << settings;
    const Capture first = ReadCapture(dir, "run1.raw");
    ASSERT_GT(first.Seconds(), 12.0) << "the sound device did not run through the game";
    double rms = 0, peak = 0;
    first.Measure(1, 5, &rms, &peak);
    EXPECT_GT(rms, 0.01) << "no music before it was turned down";
    first.Measure(first.Seconds() - 3, first.Seconds(), &rms, &peak);
    EXPECT_EQ(peak, 0.0) << "music after it was turned down to nothing";

    // The next start reads the setting: the music plays, and nothing is heard.
    ASSERT_EQ(dir.Run(Wait(kStartupMs) + Wait(4000) + "quit\n", "run2", 120000, DiskAudio(dir, "run2.raw")),
              0)
        << dir.Err("run2");
    const Capture second = ReadCapture(dir, "run2.raw");
    ASSERT_GT(second.Seconds(), 4.0);
    second.Measure(0, second.Seconds(), &rms, &peak);
    EXPECT_EQ(peak, 0.0) << "music after the restart";
    EXPECT_EQ(dir.Read("data/settings.ini"), settings) << "a start without the page changed the settings";
}
