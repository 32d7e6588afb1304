// The overview as the game draws it while a row slides: a dealt four-player board (the tiles with
// their walls and posts, the stack tile, four figures, 28 goal objects) from the generated sprite
// files, on a 16-bit 800 x 600 display without window. One iteration is one frame: the clock moves
// 16 ms, the engine rebuilds its draw list (every frame of a shift) and draws the board. The frame
// times' median and 95th percentile are reported as counters, and a full-screen copy of the same
// surface as the yardstick. Sprite files: $CORV_DATA (the data directory's parent) or the build's.
#include "Base/BlError.h"
#include "Base/BlIO.h"
#include "Base/LogSys.h"
#include "Base/Timer.h"
#include "Game/GameMap.h"
#include "Gfx/GfxSys.h"
#include "Drawn/GfxIsoEngine.h"
#include "Drawn/GfxSpriteLib.h"
#include "Platform/Base/PlatBase.h"
#include "Res/TextInfoLoader.h"
#include "SelfPlay/TurnDriverHarness.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct Scene {
    Scene() {
        SetOutputs(0);
        LogAllOff();
        InitBL();
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        if (gfx.Startup(nullptr, 800, 600, GFX_TYPE_16, GFX_DOUBLE_BUFFER, false) != 1) return;
        plat::SetManualClock(true);
        GameClock().Reseed(11);
        GameClock().Update();
        const char* env = std::getenv("CORV_DATA");
        const std::string dir = std::string(env ? env : CORV_BENCH_DATA_DIR) + "/data/obj";
        auto lib = std::make_unique<corv::GFXSPRITELIB>();
        if (!lib->LoadSprites(dir.c_str())) return;
        sprites = lib.get();
        auto e = std::make_unique<corv::GFXISOENGINE>();
        e->SetOrigin(corv::iso::kOriginX, corv::iso::kOriginY);
        e->SetDefaultPickPolygon(corv::iso::kPickPolygon);
        e->SetSpriteLib(sprites);
        engine = e.get();
        corv::Presentation p;
        p.sprites = std::move(lib);
        p.engine = std::move(e);
        p.fields = std::make_unique<corv::FieldManager>(nullptr, nullptr);
        p.fields->AddStandInRawFields();
        p.effects = std::make_unique<corv::EffectRecorder>();
        p.sound = &corv::HeadlessSound();
        map = std::make_unique<GAMEMAP>(std::move(p));
        GAME_DATA gd;
        gd.InitLevel();
        TextInfoLoader cfg;
        const int levels[MAX_PLAYERS] = {2, 2, 2, 2};
        if (!map->IsOk() || !HarnessConfig(cfg, 4, levels, false) || !map->NewGame(1, gd, &cfg)) return;
        screen.reset(gfx.CreateOSGFX());
        copy.reset(gfx.CreateOSGFX());
        ok = screen && copy && screen->Create(0, 0, 800, 600, 0) == 0 && copy->Create(0, 0, 800, 600, 0) == 0;
    }
    GFXSYS gfx;
    corv::GFXSPRITELIB* sprites = nullptr;
    corv::GFXISOENGINE* engine = nullptr;
    std::unique_ptr<GAMEMAP> map;
    std::unique_ptr<OSGFX> screen, copy;
    bool ok = false;
};

Scene& TheScene() {
    static Scene s;
    return s;
}

void Percentiles(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p95_us"] = us[std::min(us.size() - 1, us.size() * 95 / 100)];
}

void BM_OverviewWhileRowShifts(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.ok) {
        state.SkipWithError("no display or no sprite files (set CORV_DATA)");
        return;
    }
    std::vector<double> us;
    bool rightwards = true;
    for (auto _ : state) {
        if (!s.engine->IsShifting()) {
            s.engine->ShiftRow(4, rightwards, 500);
            rightwards = !rightwards;
        }
        plat::AdvanceManualClock(16);
        GameClock().Update();
        const auto t0 = std::chrono::steady_clock::now();
        s.engine->Process();
        s.sprites->UpdateAll();
        s.engine->DrawOn(*s.screen);
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["objects"] = static_cast<double>(s.engine->DrawList().size());
    Percentiles(state, us);
}
BENCHMARK(BM_OverviewWhileRowShifts)->Unit(benchmark::kMicrosecond);

// The draw list alone: rebuilt and sorted as on every frame of a shift, nothing drawn.
void BM_DrawListRebuild(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.ok) {
        state.SkipWithError("no display or no sprite files (set CORV_DATA)");
        return;
    }
    for (auto _ : state) {
        s.engine->Invalidate();
        s.engine->Process();
    }
}
BENCHMARK(BM_DrawListRebuild)->Unit(benchmark::kMicrosecond);

void BM_FullScreenCopy(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.ok) {
        state.SkipWithError("no display or no sprite files (set CORV_DATA)");
        return;
    }
    std::vector<double> us;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        s.screen->Copy(s.copy.get(), 0);
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    Percentiles(state, us);
}
BENCHMARK(BM_FullScreenCopy)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
