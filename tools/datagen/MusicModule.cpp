// Module "music": the game's two music tracks, played where the original played audio CD
// tracks 2 and 3: data\music\track02.wav (the game, a seamless 72-second loop) and
// data\music\track03.wav (the tutorial, at most 72 seconds), 44100 Hz 16-bit stereo, rendered
// from the note lists in data-src/music/ with the generator's instruments and a reverb.
#include <cstdio>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "Files.h"
#include "Music.h"
#include "Module.h"
#include "Notes.h"
#include "Synth.h"

namespace datagen {
namespace {

constexpr int kMusicRate = 44100;
constexpr double kMusicTargetDb = -20.0;
constexpr double kTrackLimit = 72.0; // the game restarts the music every 72 s

struct Track {
    const char* source;
    const char* out;
};
const Track kTracks[] = {{"music/track02.txt", "data\\music\\track02.wav"},
                         {"music/track03.txt", "data\\music\\track03.wav"}};

void Fail(const std::string& what) {
    std::fprintf(stderr, "datagen: music: %s\n", what.c_str());
}

bool Generate(const Context& ctx) {
    constexpr size_t kCount = sizeof kTracks / sizeof kTracks[0];
    struct Result {
        Tune tune;
        Sound sound;
        std::string error;
    } results[kCount];
    // Each track renders on its own thread; the files are written afterwards, in order.
    auto render = [&](size_t i) {
        const Track& t = kTracks[i];
        Result& r = results[i];
        auto src = ReadTextFile(ctx.Src(t.source));
        std::string why;
        if (!src)
            r.error = std::string("cannot read data-src/") + t.source;
        else if (!ParseTune(*src, &r.tune, &why) ||
                 !RenderTune(r.tune, kMusicRate, kMusicTargetDb, &r.sound, &why))
            r.error = std::string(t.source) + ": " + why;
        else if (r.sound.seconds() > kTrackLimit + 1e-9)
            r.error = std::string(t.source) + " lasts " + std::to_string(r.sound.seconds()) +
                      " s; the game restarts the music after 72 s";
    };
    std::vector<std::thread> threads;
    for (size_t i = 1; i < kCount; ++i)
        threads.emplace_back(render, i);
    render(0);
    for (auto& th : threads)
        th.join();
    for (size_t i = 0; i < kCount; ++i) {
        const Result& r = results[i];
        if (!r.error.empty()) return Fail(r.error), false;
        if (!ctx.Write(kTracks[i].out, EncodeWav(r.sound))) return false;
        Loudness l = Measure(r.sound);
        char buf[200];
        std::snprintf(buf, sizeof buf, "%s: %.3f s%s, peak %.1f dBFS, RMS %.1f dBFS", kTracks[i].out,
                      r.sound.seconds(), r.tune.loop ? " (loop)" : "", l.peakDb, l.rmsDb);
        Report(buf);
    }
    return true;
}

// Track 2 must be exactly 72 s and loop without a seam; track 3 at most 72 s and end in silence.
bool Check(const Context& ctx) {
    bool ok = true;
    for (const Track& t : kTracks) {
        std::string path = ctx.Out(t.out);
        auto fail = [&](const std::string& w) {
            std::fprintf(stderr, "datagen: check %s: %s\n", path.c_str(), w.c_str());
            ok = false;
        };
        auto bytes = ReadWholeFile(path);
        std::string why;
        auto s = bytes ? DecodeWav(bytes->data(), bytes->size(), &why) : std::nullopt;
        if (!s) {
            fail(bytes ? why : "missing");
            continue;
        }
        if (s->rate != kMusicRate || s->channels != 2) fail("not 44100 Hz stereo");
        if (s->seconds() > kTrackLimit + 1e-9 || s->frames() < static_cast<size_t>(kMusicRate))
            fail("length " + std::to_string(s->seconds()) + " s is not within 1..72 s");
        bool loop = std::string(t.out).find("track02") != std::string::npos;
        size_t n = s->frames();
        if (loop) {
            if (n != static_cast<size_t>(kTrackLimit * kMusicRate))
                fail("the game track must last exactly 72 s");
            // The step across the seam must look like any other step of the signal.
            std::vector<float> steps;
            for (size_t f = 1; f < n; f += 7)
                steps.push_back(std::fabs(s->data[f * 2] - s->data[(f - 1) * 2]));
            std::sort(steps.begin(), steps.end());
            float typical = steps[steps.size() * 999 / 1000];
            for (int c = 0; c < 2; ++c) {
                float seam = std::fabs(s->data[static_cast<size_t>(c)] -
                                       s->data[(n - 1) * 2 + static_cast<size_t>(c)]);
                if (seam > typical * 1.5f + 1e-4f) fail("the loop seam jumps by " + std::to_string(seam));
            }
        } else {
            float last = std::max(std::fabs(s->data[(n - 1) * 2]), std::fabs(s->data[(n - 1) * 2 + 1]));
            if (last > 1e-3f) fail("the tutorial track does not end in silence");
        }
    }
    return ok;
}

DatagenRegistrar reg({"music", 50, Generate, Check, nullptr, {"music"}});

} // namespace
} // namespace datagen
