// A display, a GUI control on a clock the test sets, and input helpers that go through
// GUI_CONTROL::HandleInput as the game's input events do.
#pragma once

#include "input/InputTestUtil.h"

#include "Gfx/GfxSys.h"
#include "Gui/GuiControls.h"
#include "Gui/GuiStyle.h"
#include "Input/InputEvent.h"

#include <gtest/gtest.h>

#include <memory>

namespace guitest {

// Time stands still unless a test advances now, so delays and repeats can be checked to the
// millisecond.
class GuiTest : public ::testing::Test {
protected:
    // The display comes first because it creates the surface. The control draws into that separate
    // 800 x 600 surface, so layouts may be larger than the 320 x 240 display.
    void SetUp() override {
        gfx = std::make_unique<GFXSYS>();
        ASSERT_EQ(gfx->Startup(nullptr, 320, 240, GFX_TYPE_16, GFX_DOUBLE_BUFFER, false), 1);
        screen.reset(gfx->CreateOSGFX());
        ASSERT_EQ(screen->Create(0, 0, 800, 600, 0), 0);
        screen->DirectFill(0u);
        ASSERT_TRUE(gui.Init(0, 0, 800, 600));
        gui.SetTarget(screen.get());
        gui.SetClock([this] { return now; });
    }
    // Reverse order of SetUp: the control lets go of its objects before the surface they draw into
    // goes, and the display that created the surface goes last.
    void TearDown() override {
        gui.Shutdown();
        screen.reset();
        gfx.reset();
    }
    void Mouse(int16_t x, int16_t y, uint32_t buttons) {
        IOEVE e{};
        e.type = IOEVE_MOUSE | IOEVE_POSITION;
        e.x = x, e.y = y, e.buttons = buttons;
        gui.HandleInput(&e);
    }
    void Move(int16_t x, int16_t y) { Mouse(x, y, 0); }
    void Press(int16_t x, int16_t y) { Mouse(x, y, IOBTN_LEFT | IOBTN_PRESSED); }
    void Release(int16_t x, int16_t y) { Mouse(x, y, IOBTN_LEFT | IOBTN_RELEASED); }
    // The clock does not move, so two clicks without a change of now lie within the 300 ms of a
    // double press.
    void Click(int16_t x, int16_t y) {
        Move(x, y);
        Press(x, y);
        Release(x, y);
    }
    // Pass IOEVE_KEYUP for the release; repeated calls with the default type act as a held key.
    void Key(int32_t code, uint32_t type = IOEVE_KEYDOWN) {
        IOEVE e{};
        e.type = type;
        e.key = static_cast<uint32_t>(code);
        gui.HandleInput(&e);
    }
    // A typed character as the input layer posts it (sign-extended Windows-1252).
    void Char(char c) {
        IOEVE e{};
        e.type = IOEVE_CHAR;
        // The explicit signed char gives the same value whether or not plain char is signed on the
        // platform: 0xE4 becomes -28.
        e.character = static_cast<signed char>(c);
        gui.HandleInput(&e);
    }
    uint32_t Pixel(int x, int y) {
        // A 16-bit pixel can't have this value, so a failed lock makes the comparison fail instead
        // of passing by chance.
        if (screen->Lock() != 0) return 0xDEADBEEF;
        const uint32_t v = screen->GetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y));
        screen->Unlock();
        return v;
    }
    uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) const { return gfx->ColorRGB(r, g, b); }
    // The parent takes over the new object. Tests remove it with gui.DeleteObject, since a plain
    // delete of an added object ends the program.
    template <class T> T* Add(GUI_OBJECT* parent, int16_t x, int16_t y, int16_t w, int16_t h) {
        T* o = new T();
        o->SetPosition(x, y);
        o->SetSize(w, h);
        parent->AddObject(o);
        return o;
    }

    std::unique_ptr<GFXSYS> gfx;
    std::unique_ptr<OSGFX> screen;
    GUI_CONTROL gui;
    uint32_t now = 10000;
};

} // namespace guitest
