// Text and animation drawing on a 16-bit 800 x 600 display without window:
//  - one 40-character line in a 14-pixel font (colours unchanged, and alternating colours so that
//    every character is recoloured on each call);
//  - advancing and drawing 100 animations of 8 frames (32 x 32) by a game clock moved 16 ms per
//    frame. Times are per call of the whole line / of all 100 animations.
#include "Base/BlError.h"
#include "Base/BlIO.h"
#include "Base/LogSys.h"
#include "Base/Timer.h"
#include "Font/Font.h"
#include "Gfx/GfxSys.h"
#include "Grob/Anim.h"
#include "Platform/Base/PlatBase.h"
#include "Res/BcfWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

struct Display {
    Display() {
        SetOutputs(0);
        LogAllOff();
        InitBL();
        // The last argument 0 keeps a driver already set in the environment. This has to come
        // before Startup, because SDL reads the variable when video starts.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ok = gfx.Startup(nullptr, 800, 600, GFX_TYPE_16, GFX_DOUBLE_BUFFER, false) == 1;
    }
    GFXSYS gfx;
    bool ok = false;
};

// Both benchmarks share this one display, built on the first call. A failed start is remembered in
// ok, and each benchmark then skips itself.
Display& TheDisplay() {
    static Display d;
    return d;
}

// A 14-pixel font of the printable ASCII characters, 6 to 10 pixels wide, white strokes on black.
std::unique_ptr<QUIFONT_BASE> MakeFont() {
    FONT_WRITER w;
    w.SetHeight(14);
    for (int c = 32; c < 127; ++c) {
        // 'A' (65) gets 6 pixels and 'E' (69) gets 10, so the line mixes narrow and wide
        // characters.
        const int width = 6 + c % 5;
        std::vector<uint32_t> px(static_cast<size_t>(width * 14), 0);
        // Leaves two rows free above and below and one column at each side; a third of the rest is
        // set, shifted by the character code.
        for (int y = 2; y < 12; ++y)
            for (int x = 1; x < width - 1; ++x)
                if ((x + y + c) % 3 == 0) px[static_cast<size_t>(y * width + x)] = 0xFFFFFF;
        w.AddGlyph(c, GRO_PICTURE::FromRGB565(width, 14, px.data()));
    }
    // The index counts from the space, the first glyph added: 63 - 32 = 31. It depends on the
    // glyphs being added in code order from 32.
    w.SetErrorGlyph('?' - 32);
    std::vector<uint8_t> bcf;
    std::string txt;
    auto f = std::make_unique<QUIFONT_BASE>();
    // The buffers are read only once Build has filled them, and a load result other than 0 is a
    // failure. Callers have to check for null.
    if (!w.Build(&bcf, &txt) || f->LoadFromMemory(bcf.data(), static_cast<int32_t>(bcf.size()), txt.data(),
                                                  static_cast<int32_t>(txt.size()), "bench") != 0)
        return nullptr;
    return f;
}

const char kLine[] = "Player 2 pushes the tile in at column 5!"; // 40 characters

void BM_DrawTextLine(benchmark::State& state) {
    Display& d = TheDisplay();
    auto font = MakeFont();
    if (!d.ok || !font) {
        state.SkipWithError("no display or font");
        return;
    }
    // sizeof includes the terminating zero. Editing the text to another length stops the build,
    // which keeps the times comparable.
    static_assert(sizeof kLine - 1 == 40);
    const uint32_t fg[2] = {d.gfx.ColorRGB(255, 255, 255), d.gfx.ColorRGB(255, 220, 64)};
    const bool alternate = state.range(0) != 0;
    int i = 0;
    for (auto _ : state) {
        // When alternating, the colour differs from that of the previous call each time; otherwise
        // i stays 0 and the first colour is used throughout.
        const uint32_t colour = fg[alternate ? (i++ & 1) : 0];
        benchmark::DoNotOptimize(font->DrawText(d.gfx.drawSurface, 20, 300, colour, 0, kLine, 1));
    }
    state.SetLabel(alternate ? "recolour every character" : "colours unchanged");
}
BENCHMARK(BM_DrawTextLine)->Arg(0)->Arg(1);

void BM_Advance100Animations(benchmark::State& state) {
    Display& d = TheDisplay();
    if (!d.ok) {
        state.SkipWithError("no display");
        return;
    }
    BCF_WRITER w;
    for (int f = 0; f < 8; ++f) {
        std::vector<uint32_t> px(32 * 32, 0);
        for (int k = 0; k < 32 * 32; ++k)
            if ((k + f) % 4) px[static_cast<size_t>(k)] = 0x10A040u * static_cast<uint32_t>(f + 1);
        GRO_PICTURE p = GRO_PICTURE::FromRGB565(32, 32, px.data());
        p.anchorX = 16;
        p.anchorY = 28;
        std::vector<uint8_t> obj;
        GRO_Build(p, &obj);
        // All eight entries carry the same name, so only their order tells the frames apart.
        w.Add("frame", obj.data(), obj.size());
    }
    std::vector<uint8_t> image;
    w.Build(&image);
    FCFLIB_GFX frames;
    if (frames.LoadFromMemory(image.data(), static_cast<int32_t>(image.size()), FCF_LOAD_OWNED) != 0) {
        state.SkipWithError("no frames");
        return;
    }
    // Set after the last early return, so a skipped run can't leave the manual clock switched on.
    plat::SetManualClock(true);
    std::vector<std::unique_ptr<OSGFX_ANIM>> anims;
    for (int i = 0; i < 100; ++i) {
        auto a = std::make_unique<OSGFX_ANIM>();
        const int32_t id = a->AddSequence(&frames, 0, 8);
        // Delays run from 40 to 100 ms in steps of 10, so the animations don't all change picture
        // in the same 16 ms step.
        a->SetDelay(id, 40 + static_cast<uint32_t>(i % 7) * 10);
        a->SetPingPong(id, i % 3 == 0);
        a->SetUseAnchor(id, true);
        // Ten columns by ten rows: animation 37 sits at 20 + 7 * 76 = 552, 40 + 3 * 56 = 208, and
        // the last at 704, 544, inside the display.
        a->SetPosition(static_cast<int16_t>(20 + (i % 10) * 76), static_cast<int16_t>(40 + (i / 10) * 56));
        anims.push_back(std::move(a));
    }
    for (auto _ : state) {
        // A fixed step gives the same sequence of game times on a fast or slow machine. The clock
        // is moved first, then GameClock is updated once for all 100 animations.
        plat::AdvanceManualClock(16);
        GameClock().Update();
        for (auto& a : anims)
            benchmark::DoNotOptimize(a->Draw(true));
    }
    // The animations were given a pointer to frames, so they go before the library is emptied.
    anims.clear();
    frames.Clear();
    plat::SetManualClock(false);
}
BENCHMARK(BM_Advance100Animations);

} // namespace

BENCHMARK_MAIN();
