// Copies of a full 800 × 600 16-bit surface against memcpy of the same bytes, and flip + present
// per frame under the dummy video driver.
//   opaque / keyed copy: the "vs_memcpy" counter is the time per copy divided by the time of a
//   memcpy of the 960,000 bytes (goals: opaque <= 1.2, keyed <= 2);
//   flip + present: median and p95 milliseconds per frame, and as multiples of the memcpy, with
//   the whole frame, a band or nothing changed;
//   a composed frame drawn at once or recorded (only what changed drawn).
#include "Gfx/GfxSys.h"
#include "Platform/Media/PlatDisplay.h"
#include "Platform/Media/PlatWindow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <time.h>
#include <vector>

namespace {

const bool kHeadless = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    return true;
}();

constexpr int kW = 800, kH = 600;
constexpr size_t kBytes = static_cast<size_t>(kW) * kH * 2;

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// CPU time of this thread: the copy ratios are taken on it, so that other load on the machine
// (which stretches wall-clock times) does not enter them.
double ThreadSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Median time of one memcpy of the frame's bytes, measured once.
double MemcpyBaseline() {
    static double baseline = [] {
        std::vector<uint8_t> a(kBytes, 1), b(kBytes, 2);
        std::vector<double> t;
        for (int i = 0; i < 2000; ++i) {
            double s = ThreadSeconds();
            std::memcpy(b.data(), a.data(), kBytes);
            benchmark::DoNotOptimize(b.data());
            benchmark::ClobberMemory();
            t.push_back(ThreadSeconds() - s);
        }
        std::sort(t.begin(), t.end());
        return t[t.size() / 2];
    }();
    return baseline;
}

// A graphics system without window, a full-screen source with sprite-like content (about half of
// the pixels black, in runs) and the back buffer as destination.
struct CopySetup {
    CopySetup() {
        plat::MediaSettings s = plat::GetMediaSettings();
        s.frameMs = 0;
        plat::SetMediaSettings(s);
        gfx.Startup(nullptr, kW, kH, GFX_TYPE_16, GFX_DOUBLE_BUFFER);
        src = gfx.CreateOSGFX();
        src->Create(0, 0, kW, kH, 0);
        std::mt19937 rng(7);
        src->Lock();
        for (int y = 0; y < kH; ++y) {
            int x = 0;
            while (x < kW) {
                int run = 1 + static_cast<int>(rng() % 24);
                uint32_t v = (rng() & 1) ? 0 : 1 + rng() % 0xFFFE;
                for (int i = 0; i < run && x < kW; ++i, ++x)
                    src->SetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), v, false);
            }
        }
        src->Unlock();
    }
    ~CopySetup() {
        delete src;
        gfx.Shutdown();
    }
    GFXSYS gfx;
    OSGFX* src = nullptr;
};

void BM_Memcpy(benchmark::State& state) {
    std::vector<uint8_t> a(kBytes, 1), b(kBytes, 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), kBytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_Memcpy);

void CopyBench(benchmark::State& state, uint32_t flags) {
    CopySetup setup;
    OSGFX* dst = setup.gfx.drawSurface;
    std::vector<double> t;
    for (auto _ : state) {
        double s = ThreadSeconds();
        setup.src->Copy(dst, flags);
        t.push_back(ThreadSeconds() - s);
    }
    std::sort(t.begin(), t.end());
    state.counters["vs_memcpy"] = t[t.size() / 2] / MemcpyBaseline();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_OpaqueCopy(benchmark::State& state) {
    CopyBench(state, 0);
}
BENCHMARK(BM_OpaqueCopy);

void BM_KeyedCopy(benchmark::State& state) {
    CopyBench(state, OSGFX_KEYED);
}
BENCHMARK(BM_KeyedCopy);

// Flip on a drawing thread's terms, then the window thread's presentation of that frame (both on
// this thread here): hand-over (the rows that changed), wake event, upload of those rows, scaling
// and present. What changes from frame to frame: all of it (arg 0), a band of 40 rows (1, as an
// animation or the pointer does), nothing (2: the frame is shown as it is). Counters: median and
// p95 milliseconds (wall clock and this thread's CPU time) and the medians as multiples of a
// full-screen memcpy (*_x_copy).
void BM_FlipPresent(benchmark::State& state) {
    const int change = static_cast<int>(state.range(0));
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    plat::MediaSettings s = plat::GetMediaSettings();
    s.frameMs = 0;
    s.windowed = false;
    plat::SetMediaSettings(s);
    plat::VideoInit();
    plat::Window* win = plat::WindowCreate("bench", nullptr, nullptr, nullptr, nullptr);
    {
        GFXSYS gfx;
        gfx.Startup(win, kW, kH, GFX_TYPE_16, GFX_DOUBLE_BUFFER);
        std::vector<double> t, cpu;
        uint32_t colour = 0;
        int band = 0;
        for (auto _ : state) {
            state.PauseTiming();
            // the back buffer holds the frame before the last one: draw the whole frame anew
            gfx.drawSurface->DirectFill(change == 0 ? (++colour & 0xFFFF) : 0x4208);
            if (change == 1) {
                band = (band + 7) % (kH - 40);
                gfx.drawSurface->DirectFill(0, static_cast<int16_t>(band), kW, 40, 0xF800);
            }
            state.ResumeTiming();
            auto start = std::chrono::steady_clock::now();
            double cpuStart = ThreadSeconds();
            gfx.Flip(GFX_FLIP_WAIT);
            uint64_t want = plat::FramesHandedOver(gfx.directDraw);
            plat::Msg m;
            while (plat::ShownFrameNumber(gfx.directDraw) != want)
                plat::PeekMessage(&m, 0); // no wait: the time is what presenting costs
            t.push_back(Seconds(std::chrono::steady_clock::now() - start));
            cpu.push_back(ThreadSeconds() - cpuStart);
        }
        std::sort(t.begin(), t.end());
        std::sort(cpu.begin(), cpu.end());
        auto p95 = [](const std::vector<double>& v) {
            return v[std::min(v.size() - 1, v.size() * 95 / 100)];
        };
        state.counters["median_cpu_ms"] = cpu[cpu.size() / 2] * 1000.0;
        state.counters["p95_cpu_ms"] = p95(cpu) * 1000.0;
        state.counters["median_ms"] = t[t.size() / 2] * 1000.0;
        state.counters["p95_ms"] = p95(t) * 1000.0;
        state.counters["median_x_copy"] = t[t.size() / 2] / MemcpyBaseline();
        state.counters["median_cpu_x_copy"] = cpu[cpu.size() / 2] / MemcpyBaseline();
        state.counters["drawn"] = static_cast<double>(plat::FramesDrawn(gfx.directDraw));
        gfx.Shutdown();
    }
    plat::VideoQuit();
}
BENCHMARK(BM_FlipPresent)
    ->ArgName("change")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(500)
    ->Unit(benchmark::kMillisecond);

// A game-like frame composed on an 800 × 600 surface: the background picture, then 400 keyed
// copies of 48 × 48 sprites. Drawn at once (arg 0), or recorded (plat::SurfaceBeginRecord) with
// two sprites moving from frame to frame (1) or nothing changing (2). Counters: median and p95
// milliseconds of this thread's CPU time per frame and the median as multiples of a full-screen
// memcpy.
void BM_ComposeFrame(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    plat::Display* d = nullptr;
    plat::DisplayOpen(nullptr, &d);
    plat::DisplaySetMode(d, kW, kH, 16);
    plat::Surface *frame = nullptr, *back = nullptr, *sprite = nullptr;
    plat::SurfaceCreate(d, kW, kH, 0, &frame);
    plat::SurfaceCreate(d, kW, kH, 0, &back);
    plat::SurfaceCreate(d, 48, 48, 0, &sprite);
    std::mt19937 rng(11);
    for (plat::Surface* s : {back, sprite}) {
        void* p = nullptr;
        int pitch = 0;
        plat::SurfaceLock(s, &p, &pitch);
        plat::SurfaceDesc desc;
        plat::SurfaceGetDesc(s, &desc);
        for (int y = 0; y < desc.height; ++y)
            for (int x = 0; x < desc.width; ++x) {
                const uint16_t v = (s == sprite && (x + y) % 3 == 0) ? 0 : static_cast<uint16_t>(rng() | 1);
                std::memcpy(static_cast<uint8_t*>(p) + static_cast<size_t>(y) * pitch + x * 2, &v, 2);
            }
        plat::SurfaceUnlock(s);
    }
    struct Place {
        int x, y;
    };
    std::vector<Place> places(400);
    for (Place& p : places)
        p = {static_cast<int>(rng() % (kW - 48)), static_cast<int>(rng() % (kH - 48))};
    std::vector<double> t;
    const plat::Rect all{0, 0, 48, 48};
    for (auto _ : state) {
        if (mode == 1)
            for (int k = 0; k < 2; ++k) {
                Place& p = places[rng() % places.size()];
                p.x = (p.x + 1) % (kW - 48);
            }
        const double start = ThreadSeconds();
        if (mode != 0) plat::SurfaceBeginRecord(frame);
        plat::BltFast(frame, 0, 0, back, nullptr, false);
        for (const Place& p : places)
            plat::BltFast(frame, p.x, p.y, sprite, &all, true);
        if (mode != 0) plat::SurfaceEndRecord(frame, nullptr);
        t.push_back(ThreadSeconds() - start);
    }
    std::sort(t.begin(), t.end());
    state.counters["median_ms"] = t[t.size() / 2] * 1000.0;
    state.counters["p95_ms"] = t[std::min(t.size() - 1, t.size() * 95 / 100)] * 1000.0;
    state.counters["median_x_copy"] = t[t.size() / 2] / MemcpyBaseline();
    for (plat::Surface* s : {frame, back, sprite})
        plat::SurfaceRelease(s);
    plat::DisplayRelease(d);
}
BENCHMARK(BM_ComposeFrame)
    ->ArgName("recorded")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
