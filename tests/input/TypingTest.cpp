// End to end under the dummy video driver: SDL events pushed into the window's event queue go
// through the window thread's message loop into the input devices, and one poll of DXINPUT turns
// them into input events.
#include "InputTestUtil.h"

#include "Input/DxInput.h"
#include "Input/KeyTables.h"
#include "Platform/Base/PlatBase.h"
#include "Platform/Media/PlatInput.h"
#include "Platform/Media/PlatWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

using inputtest::Chars;
using inputtest::Drain;

intptr_t Proc(plat::Window* w, uint32_t msg, uintptr_t wp, intptr_t lp) {
    return plat::DefWindowProc(w, msg, wp, lp);
}

class Typing : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ClearFailPoints();
        plat::MediaSettings s = plat::GetMediaSettings();
        s.windowed = true;
        s.frameMs = 0;
        plat::SetMediaSettings(s);
        ASSERT_TRUE(plat::VideoInit());
        win = plat::WindowCreate("CORVELLAN", Proc, nullptr, nullptr, nullptr);
        ASSERT_NE(win, nullptr);
        queue = QueueCreate();
        DXInputMouse() = DXINPUTMOUSE{};
        input = std::make_unique<DXINPUT>(win, nullptr, true, queue);
        ASSERT_TRUE(input->KeyboardPresent());
        ASSERT_TRUE(input->MousePresent());
        Pump();
    }
    void TearDown() override {
        input.reset();
        QueueDestroy(queue, 1);
        plat::WindowDestroy(win);
        plat::VideoQuit();
    }
    // Lets the window thread (this thread here) take every pending event.
    void Pump() {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        plat::Msg m;
        while (std::chrono::steady_clock::now() < end)
            if (plat::PeekMessage(&m, 2)) plat::DispatchMessage(win, m);
    }
    void Tap(SDL_Scancode sc, uint16_t mods = 0) {
        plat::TestPushKey(sc, true, mods);
        plat::TestPushKey(sc, false, mods);
    }
    plat::Window* win = nullptr;
    MTX_QLIST* queue = nullptr;
    std::unique_ptr<DXINPUT> input;
};

TEST_F(Typing, ANameTypedOnAUsKeyboardGivesItsOwnLetters) {
    // SDL's default key map is the US layout: the key right of T types "y", the one left of X
    // types "z". The built-in German table would have given "Yoez".
    plat::TestPushKey(SDL_SCANCODE_LSHIFT, true, KMOD_LSHIFT);
    Tap(SDL_SCANCODE_Z, KMOD_LSHIFT);
    plat::TestPushKey(SDL_SCANCODE_LSHIFT, false);
    Tap(SDL_SCANCODE_O);
    Tap(SDL_SCANCODE_E);
    Tap(SDL_SCANCODE_Y);
    Tap(SDL_SCANCODE_SPACE);
    Tap(SDL_SCANCODE_B);
    Tap(SDL_SCANCODE_BACKSPACE);
    Pump();
    input->Poll();
    std::vector<IOEVE> ev = Drain(queue);
    EXPECT_EQ(Chars(ev), "Zoey b\b");
    bool backspaceKey = false;
    for (const IOEVE& e : ev)
        if (e.type == IOEVE_KEYDOWN && e.key == static_cast<uint32_t>(KEY_BACK)) backspaceKey = true;
    EXPECT_TRUE(backspaceKey);
}

TEST_F(Typing, TextTheLayoutTypedIsTakenAsIs) {
    // A real driver sends the typed text after each key: on a German layout the key right of L
    // types "ö", whatever its US symbol is. The first key's text is not posted twice.
    plat::TestPushKey(SDL_SCANCODE_J, true);
    plat::TestPushText("J");
    plat::TestPushKey(SDL_SCANCODE_J, false);
    plat::TestPushKey(SDL_SCANCODE_SEMICOLON, true);
    plat::TestPushText("\xC3\xB6"); // ö
    plat::TestPushKey(SDL_SCANCODE_SEMICOLON, false);
    plat::TestPushKey(SDL_SCANCODE_R, true);
    plat::TestPushText("r");
    plat::TestPushKey(SDL_SCANCODE_R, false);
    plat::TestPushKey(SDL_SCANCODE_G, true);
    plat::TestPushText("\xE2\x84\xA2"); // ™ (Windows-1252 0x99)
    plat::TestPushKey(SDL_SCANCODE_G, false);
    Pump();
    input->Poll();
    EXPECT_EQ(Chars(Drain(queue)), "j\xF6r\x99"); // the first key's symbol ("j") came before its text
}

TEST_F(Typing, PointerMotionAndClicksReachTheQueue) {
    input->SetMouseBounds(800, 600);
    input->SetMousePosition(400, 300);
    plat::TestPushMouseMotion(430, 320, 30, 20);
    plat::TestPushMouseButton(1, true, 430, 320);
    Pump();
    input->Poll();
    std::vector<IOEVE> ev = Drain(queue);
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].message, IOMSG_MOUSEMOVE);
    EXPECT_EQ(ev[1].message, IOMSG_LBUTTONDOWN);
    EXPECT_EQ(ev[1].x, 430);
    EXPECT_EQ(ev[1].y, 320);
    plat::TestPushMouseButton(1, false, 430, 320);
    plat::TestPushWheel(1);
    Pump();
    input->Poll();
    ev = Drain(queue);
    ASSERT_EQ(ev.size(), 2u); // the stop of the motion, then the release
    EXPECT_EQ(ev[0].message, IOMSG_MOUSEMOVE);
    EXPECT_EQ(ev[1].message, IOMSG_LBUTTONUP);
    EXPECT_EQ(input->WheelDelta(), 120);
}

TEST_F(Typing, LostFocusIsRegainedAtTheNextPoll) {
    plat::TestPushFocus(false);
    Pump();
    input->Poll(); // lost: acquiring fails while the window is not in front
    plat::TestPushFocus(true);
    Pump();
    input->Poll(); // acquired again
    Tap(SDL_SCANCODE_A);
    plat::TestPushMouseButton(3, true, 0, 0);
    Pump();
    input->Poll();
    std::vector<IOEVE> ev = Drain(queue);
    EXPECT_EQ(Chars(ev), "a");
    bool right = false;
    for (const IOEVE& e : ev)
        if (e.message == IOMSG_RBUTTONDOWN) right = true;
    EXPECT_TRUE(right);
}

} // namespace
