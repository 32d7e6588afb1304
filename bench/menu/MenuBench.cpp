// One frame of the GUI at 800 x 600, 16 bits: the options menu and the load list with 30 saved
// games, drawn as the game screen draws them each pass (UpdateAll, DrawAll). Needs the data set
// (CORV_BENCH_DATA_DIR, or CORV_DATA in the environment).
#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Font/Font.h"
#include "Font/Text/TextLib.h"
#include "Gfx/GfxSys.h"
#include "Gui/GuiObject.h"
#include "Input/InputEvent.h"
#include "Menu/ListScreens.h"
#include "Menu/MenuMain.h"
#include "Res/TextInfoLoader.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Times GUI frames on one shared stage that holds the screen, fonts, texts and GUI control. The
// first benchmark to run sets the stage up, outside its timed loop, and later ones reuse it. Each
// benchmark builds its own menu, times UpdateAll followed by DrawAll, and destroys the menu after
// the loop.
const char* const kFonts[8] = {"std12",  "std16",    "console", "mael12",
                               "mael14", "mael14_w", "mael18",  "mael18_w"};

// A failed step returns early and leaves ok false, so callers must test ok before using the rest.
// Members are destroyed in reverse order: gui goes before the fonts and screen it was given, and
// screen before gfx.
struct Stage {
    bool ok = false;
    std::unique_ptr<GFXSYS> gfx;
    std::unique_ptr<OSGFX> screen;
    QUIFONTCTRL_BASE fonts{8};
    FCFLIB_TEXT texts;
    GUI_CONTROL gui;

    Stage() {
        // The final 0 keeps a driver already set in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        const char* root = std::getenv("CORV_DATA");
        if (!root) root = CORV_BENCH_DATA_DIR;
        // Changes the working directory of the whole process; the relative font and text paths
        // below depend on it.
        if (chdir(root) != 0) return;
        InitBLMEM(nullptr, 0);
        InitBL();
        gfx = std::make_unique<GFXSYS>();
        // Startup reports success as 1, unlike the calls below, where 0 is success.
        if (gfx->Startup(nullptr, 800, 600, GFX_TYPE_16, GFX_DOUBLE_BUFFER, false) != 1) return;
        screen.reset(gfx->CreateOSGFX());
        if (screen->Create(0, 0, 800, 600, 0) != 0) return;
        for (const char* name : kFonts) {
            const std::string base = std::string("data\\font\\") + name;
            if (fonts.AddFont((base + ".bcf").c_str(), (base + ".txt").c_str()) != 0) return;
        }
        if (texts.Load("data\\text\\generic.txt", 0) != 0) return;
        textlib = &texts;
        gui.Init(0, 0, 800, 600);
        gui.SetFonts(&fonts);
        gui.SetTarget(screen.get());
        ok = true;
    }
    void Move(int16_t x, int16_t y) {
        IOEVE e{};
        e.type = IOEVE_MOUSE | IOEVE_POSITION;
        e.x = x, e.y = y;
        gui.HandleInput(&e);
    }
};

// Built once, on the first call; a failed set-up is not retried.
Stage& TheStage() {
    static Stage s;
    return s;
}

void BM_OptionsMenuFrame(benchmark::State& state) {
    Stage& s = TheStage();
    COR_MENU_OPTIONS m;
    if (!s.ok || !m.Build()) return state.SkipWithError("no data set");
    TextInfoLoader defaults("data\\default.cfg");
    m.FillFromDefaults(defaults);
    m.FocusName(0);
    s.Move(300, 120); // a figure's help lines shown
    for (auto _ : state) {
        s.gui.UpdateAll();
        s.gui.DrawAll();
    }
    m.Destroy();
}
BENCHMARK(BM_OptionsMenuFrame)->Unit(benchmark::kMicrosecond);

void BM_LoadListFrame(benchmark::State& state) {
    Stage& s = TheStage();
    COR_LOADGAME m;
    if (!s.ok || !m.Build()) return state.SkipWithError("no data set");
    for (int i = 0; i < 30; ++i)
        m.GetList()->AddItem(("saved_game_" + std::to_string(i) + ".sav").c_str());
    m.GetList()->Select(3);
    // The pointer moves over the list: the hovered line changes every frame.
    int16_t y = 100;
    for (auto _ : state) {
        s.Move(300, y);
        // The test comes before the step, so y runs 100, 107 … 296, 303 and then returns to 100:
        // 30 positions.
        y = static_cast<int16_t>(y >= 300 ? 100 : y + 7);
        s.gui.UpdateAll();
        s.gui.DrawAll();
    }
    m.Destroy();
}
BENCHMARK(BM_LoadListFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
