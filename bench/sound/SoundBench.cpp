// Latency of an effect under the dummy audio driver: from PlayFX to the first frame of that
// sound mixed by the device's callback. The driver pulls one buffer per period in real time, so
// the latency is the wait for the next callback: between 0 and one period. A random pause before
// each play spreads the start over the period. Reported as median and 95th percentile in ms,
// with the callback's buffer size measured from a looping sound.
#include "Base/BlIO.h"
#include "Base/BlError.h"
#include "Base/LogSys.h"
#include "Platform/Media/PlatAudio.h"
#include "Res/BcfWriter.h"
#include "Sound/QuiSnd.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string WriteFx() {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/corv_bench_fx.bcf";
    // One 100 ms effect, 16-bit mono at 22050 Hz, as the game's effects are.
    std::vector<uint8_t> e(12, 0);
    e.push_back(1);
    e.push_back(16);
    e.push_back(22050 & 0xFF);
    e.push_back(22050 >> 8);
    const uint32_t bytes = 2205 * 2;
    for (int i = 0; i < 4; ++i)
        e.push_back(static_cast<uint8_t>(bytes >> (8 * i)));
    for (uint32_t i = 0; i < bytes / 2; ++i) {
        e.push_back(0x10);
        e.push_back(0x27); // 10000
    }
    BCF_WRITER w;
    w.Add("fx0", e.data(), e.size());
    if (!w.Save(path.c_str())) {
        std::fprintf(stderr, "bench_sound: cannot write %s\n", path.c_str());
        std::exit(1);
    }
    return path;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

void BM_PlayFxToFirstMixedFrame(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SetOutputs(0);
    LogAllOff();
    InitBL();
    QUISND gsnd;
    gsnd.Init(nullptr);
    if (!QUISND_SoundPresent()) {
        state.SkipWithError("no sound device under the dummy driver");
        return;
    }
    static const std::string path = WriteFx();
    if (gsnd.LoadSoundLibrary(path.c_str(), QUISND_FxTable(), 1) != 0) {
        state.SkipWithError("cannot load the effect library");
        return;
    }
    SOMA_SAMPLE* sample = gsnd.GetSample(0);

    // The callback's buffer size: the steps in which a looping sound's mixed frames grow.
    gsnd.PlayFXLooped(0);
    uint64_t last = plat::SoundMixedFrames(sample->Buffer());
    std::vector<double> steps;
    const auto probeEnd = Clock::now() + std::chrono::milliseconds(300);
    Clock::time_point lastChange = Clock::now();
    std::vector<double> periods;
    while (Clock::now() < probeEnd) {
        uint64_t now = plat::SoundMixedFrames(sample->Buffer());
        if (now != last) {
            steps.push_back(static_cast<double>(now - last));
            const Clock::time_point t = Clock::now();
            periods.push_back(std::chrono::duration<double, std::milli>(t - lastChange).count());
            lastChange = t;
            last = now;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    gsnd.StopAll();
    // The mixed-frame count is in device frames (44100 Hz).
    const double deviceFrames = steps.empty() ? 0 : Percentile(steps, 0.5);

    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> pause(0, 15000); // µs, more than one period
    std::vector<double> latencies;
    for (auto _ : state) {
        gsnd.StopAll();
        std::this_thread::sleep_for(std::chrono::microseconds(pause(rng)));
        const Clock::time_point t0 = Clock::now();
        gsnd.PlayFX(0);
        while (plat::SoundMixedFrames(sample->Buffer()) == 0)
            std::this_thread::yield();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        latencies.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    gsnd.StopAll();
    gsnd.Shutdown();
    FreeBL();
    state.counters["median_ms"] = Percentile(latencies, 0.5);
    state.counters["p95_ms"] = Percentile(latencies, 0.95);
    state.counters["max_ms"] = Percentile(latencies, 1.0);
    state.counters["buffer_frames"] = deviceFrames;
    state.counters["period_ms"] = periods.size() > 2 ? Percentile(periods, 0.5) : 0;
}

BENCHMARK(BM_PlayFxToFirstMixedFrame)->UseManualTime()->Iterations(500)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
