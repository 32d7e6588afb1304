// The window under the dummy video driver: messages, input devices, presentation of flipped frames.
#include "Platform/Base/PlatBase.h"
#include "Platform/Media/PlatDisplay.h"
#include "Platform/Media/PlatInput.h"
#include "Platform/Media/PlatWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Feeds synthetic SDL events and flipped frames to the platform layer and checks what comes out:
// messages, mouse and keyboard reads, and presented pixels. In the window tests an event is
// pushed, Pump takes and dispatches messages on the test's thread, Proc appends what it receives
// to g_seen, and Seen filters that list by message. Nothing reaches g_seen unless messages are
// pumped, so assertions come after a Pump that waits for a condition or a fixed time. The display
// tests add a drawing side, which fills a back buffer and flips it, and then compare counters and
// captured pixels. The last two tests need no window and work on the process-wide media settings,
// which they save and put back.
std::vector<plat::Msg> g_seen; // messages the window procedure received

// MSG_CLOSE alone goes on to the default handling, which destroys the window; that brings
// MSG_DESTROY here, and the quit message is posted with code 7. Everything else is answered with
// 0. The last field of the stored message is not passed to a window procedure, so it is recorded
// as 0.
intptr_t Proc(plat::Window* w, uint32_t msg, uintptr_t wp, intptr_t lp) {
    g_seen.push_back(plat::Msg{msg, wp, lp, 0});
    if (msg == plat::MSG_DESTROY) plat::PostQuit(7);
    return msg == plat::MSG_CLOSE ? plat::DefWindowProc(w, msg, wp, lp) : 0;
}

class HeadlessWindow : public ::testing::Test {
protected:
    // The settings are stored before VideoInit and WindowCreate. They are read first and changed
    // in place, so values a derived fixture has already set survive.
    void SetUp() override {
        g_seen.clear();
        plat::MediaSettings s = plat::GetMediaSettings();
        s.windowed = true; // an 800 × 600 window: window coordinates are frame coordinates
        s.frameMs = 0;
        plat::SetMediaSettings(s);
        ASSERT_TRUE(plat::VideoInit());
        win = plat::WindowCreate("CORVELLAN", Proc, this, &screenW, &screenH);
        ASSERT_NE(win, nullptr);
        // Takes whatever messages the creation of the window raised; the list is then emptied so
        // that a test counts its own events alone.
        Pump(20);
        g_seen.clear();
    }
    void TearDown() override { plat::VideoQuit(); }
    // Takes and dispatches messages for up to ms, or until pred holds.
    void Pump(int ms, const std::function<bool()>& pred = nullptr) {
        // Running out of time is not reported here, so callers assert the condition they waited
        // for. The predicate is tried on each pass, also when no message came, which lets it watch
        // frame counters as well as g_seen.
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            plat::Msg m;
            if (plat::PeekMessage(&m, 2)) plat::DispatchMessage(win, m);
            if (pred && pred()) return;
        }
    }
    // Returns copies in order of arrival, so a result stays valid when g_seen grows or is cleared
    // later.
    std::vector<plat::Msg> Seen(uint32_t msg) {
        std::vector<plat::Msg> out;
        for (const plat::Msg& m : g_seen)
            if (m.message == msg) out.push_back(m);
        return out;
    }
    plat::Window* win = nullptr;
    int screenW = 0, screenH = 0;
};

TEST_F(HeadlessWindow, PointerMessagesInFrameCoordinates) {
    EXPECT_GT(screenW, 0);
    plat::TestPushMouseMotion(123, 456, 3, 4);
    plat::TestPushMouseButton(1, true, 10, 20, 1);
    plat::TestPushMouseButton(1, false, 10, 20, 1);
    // The last argument is the click count: with 2 the press arrives as a double-click message in
    // place of a plain press, while the release stays an ordinary one.
    plat::TestPushMouseButton(1, true, 10, 20, 2); // second press of a double click
    plat::TestPushMouseButton(1, false, 10, 20, 2);
    plat::TestPushMouseButton(3, true, 30, 40, 2); // right double click
    plat::TestPushMouseButton(3, false, 30, 40, 2);
    // The right button's release was pushed last, so once it is seen the earlier events have been
    // through the procedure too.
    Pump(500, [this] { return Seen(plat::MSG_RBUTTONUP).size() == 1; });
    auto moves = Seen(plat::MSG_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(plat::PointX(moves[0].lParam), 123);
    EXPECT_EQ(plat::PointY(moves[0].lParam), 456);
    std::vector<uint32_t> buttons;
    // Picks button messages by their numeric range, which leaves out the pointer move and keeps
    // the order across both buttons in one list.
    for (const plat::Msg& m : g_seen)
        if (m.message >= plat::MSG_LBUTTONDOWN && m.message <= plat::MSG_MBUTTONDBLCLK)
            buttons.push_back(m.message);
    const std::vector<uint32_t> expect = {plat::MSG_LBUTTONDOWN,   plat::MSG_LBUTTONUP,
                                          plat::MSG_LBUTTONDBLCLK, plat::MSG_LBUTTONUP,
                                          plat::MSG_RBUTTONDBLCLK, plat::MSG_RBUTTONUP};
    EXPECT_EQ(buttons, expect);
    auto downs = Seen(plat::MSG_LBUTTONDOWN);
    // Two left presses were pushed, but the second came as a double click, so one plain press
    // remains.
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].wParam & plat::MK_LBUTTON, plat::MK_LBUTTON);
    EXPECT_EQ(plat::PointX(downs[0].lParam), 10);
    EXPECT_EQ(plat::PointY(downs[0].lParam), 20);
}

// While the mouse is acquired exclusively, its events collect in the device state that MouseRead
// returns and produce no window messages. Giving it up reverses that.
TEST_F(HeadlessWindow, ExclusiveMouseTakesThePointerFromTheWindow) {
    ASSERT_EQ(plat::MouseOpen(), plat::RESULT_OK);
    ASSERT_EQ(plat::MouseAcquire(true), plat::RESULT_OK);
    EXPECT_TRUE(plat::MouseExclusive());
    EXPECT_FALSE(plat::MouseRelative()); // the pointer stays free unless the grab is asked for
    Pump(20);
    plat::TestPushMouseMotion(100, 100, 5, -3);
    plat::TestPushMouseMotion(101, 99, 2, 1);
    plat::TestPushWheel(-1);
    plat::TestPushMouseButton(1, true, 101, 99);
    // No condition can be awaited because no message is expected; the fixed time gives a wrongly
    // sent one the chance to show up.
    Pump(100);
    EXPECT_TRUE(Seen(plat::MSG_MOUSEMOVE).empty());
    EXPECT_TRUE(Seen(plat::MSG_LBUTTONDOWN).empty());
    plat::MouseState st;
    ASSERT_EQ(plat::MouseRead(&st), plat::RESULT_OK);
    EXPECT_EQ(st.absolute, 1);
    EXPECT_EQ(st.px, 101); // the window is the frame here: window coordinates are frame coordinates
    EXPECT_EQ(st.py, 99);
    // The first position, (100, 100), is the starting point, and the second, (101, 99), is a step
    // of 1 and -1. Adding up the claimed motions would give 5 + 2 = 7 and -3 + 1 = -2.
    EXPECT_EQ(st.x, 1); // the step between the positions, not the motion the events claimed
    EXPECT_EQ(st.y, -1);
    // One wheel notch counts as 120 units, so a push of -1 reads as -120.
    EXPECT_EQ(st.z, -120);
    EXPECT_EQ(st.buttons[0], 0x80);
    EXPECT_EQ(st.buttons[1], 0);
    ASSERT_EQ(plat::MouseRead(&st), plat::RESULT_OK); // the changes are taken by the read
    // With no new event since the last read, there is no new position, and the steps and wheel are
    // 0. A button is a state and not a change, so it still reads as held.
    EXPECT_EQ(st.absolute, 0);
    EXPECT_EQ(st.x, 0);
    EXPECT_EQ(st.z, 0);
    EXPECT_EQ(st.buttons[0], 0x80);
    // released: the window gets the pointer again
    ASSERT_EQ(plat::MouseUnacquire(), plat::RESULT_OK);
    // The press went to the device, but the release comes after the mouse was given up, so the
    // window receives a release without having seen a press.
    plat::TestPushMouseButton(1, false, 100, 100);
    Pump(200, [this] { return !Seen(plat::MSG_LBUTTONUP).empty(); });
    EXPECT_EQ(Seen(plat::MSG_LBUTTONUP).size(), 1u);
    EXPECT_EQ(plat::MouseRead(&st), plat::DIERR_NOTACQUIRED);
    plat::MouseClose();
}

TEST_F(HeadlessWindow, KeyboardRecordsAndFocusLoss) {
    ASSERT_EQ(plat::KeyboardOpen(), plat::RESULT_OK);
    // A buffer of four is enough for the three key changes read first and small enough for the six
    // pushed later to overflow it.
    ASSERT_EQ(plat::KeyboardSetBufferSize(4), plat::RESULT_OK);
    // before acquisition nothing is recorded
    plat::TestPushKey(SDL_SCANCODE_A, true);
    plat::TestPushKey(SDL_SCANCODE_A, false);
    // The two events must be taken while the keyboard is not yet acquired. Without this Pump they
    // would still be queued at the acquisition and could not show that earlier keys are left out.
    Pump(50);
    ASSERT_EQ(plat::KeyboardAcquire(), plat::RESULT_OK);
    g_seen.clear();
    plat::TestPushKey(SDL_SCANCODE_Y, true); // a position: the key right of T
    plat::TestPushKey(SDL_SCANCODE_KP_ENTER, true);
    plat::TestPushKey(SDL_SCANCODE_KP_ENTER, false);
    plat::TestPushText("y\xC3\xA4"); // "yä"
    Pump(150);
    plat::KeyRecord rec[8];
    // The count goes in as the room in the array and comes back as the number of records written,
    // so it is set again before a later read.
    uint32_t n = 8;
    ASSERT_EQ(plat::KeyboardRead(rec, &n), plat::RESULT_OK);
    ASSERT_EQ(n, 3u);
    // The records hold key positions, with 0x80 as data for a press and 0 for a release. Both
    // keypad Enter records carry the same offset, 0x9C.
    EXPECT_EQ(rec[0].ofs, 0x15u);
    EXPECT_EQ(rec[0].data, 0x80u);
    EXPECT_EQ(rec[1].ofs, 0x9Cu);
    EXPECT_EQ(rec[2].ofs, 0x9Cu);
    EXPECT_EQ(rec[2].data, 0u);
    EXPECT_LT(rec[0].sequence, rec[1].sequence);
    EXPECT_LT(rec[1].sequence, rec[2].sequence);
    plat::TextRecord text[4];
    n = 4;
    ASSERT_EQ(plat::KeyboardReadText(text, &n), plat::RESULT_OK);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(text[0].codepoint, static_cast<uint32_t>('y'));
    // Text is delivered as code points, not bytes: the three UTF-8 bytes give two records, and C3
    // A4 becomes (3 << 6) + 0x24 = 0xE4.
    EXPECT_EQ(text[1].codepoint, 0xE4u);
    // Keys and text are read from separate buffers but share one running sequence, so a caller can
    // merge them in the order they happened.
    EXPECT_GT(text[0].sequence, rec[2].sequence);
    // more changes than the buffer holds: the oldest are dropped and the read says so
    for (int i = 0; i < 3; ++i) {
        // Three presses and three releases make six changes for four places. The two oldest go,
        // leaving press, release, press, release, so the record at index 3 is a release.
        plat::TestPushKey(SDL_SCANCODE_B, true);
        plat::TestPushKey(SDL_SCANCODE_B, false);
    }
    Pump(100);
    n = 8;
    EXPECT_EQ(plat::KeyboardRead(rec, &n), plat::DI_BUFFEROVERFLOW);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(rec[3].data, 0u); // the newest, a release, survived
    // focus loss: the next read reports the loss once, then the device must be acquired again
    plat::TestPushFocus(false);
    // Waits for MSG_ACTIVATEAPP and then expects MSG_ACTIVATE to be there already, so the latter
    // must be dispatched no later than the former.
    Pump(200, [this] { return !Seen(plat::MSG_ACTIVATEAPP).empty(); });
    auto act = Seen(plat::MSG_ACTIVATE);
    ASSERT_EQ(act.size(), 1u);
    EXPECT_EQ(act[0].wParam, 0u);
    n = 8;
    EXPECT_EQ(plat::KeyboardRead(rec, &n), plat::DIERR_INPUTLOST);
    EXPECT_EQ(plat::KeyboardRead(rec, &n), plat::DIERR_NOTACQUIRED);
    // Acquiring is refused for as long as the window lacks the focus; it works again below, once
    // the focus has come back.
    EXPECT_EQ(plat::KeyboardAcquire(), plat::DIERR_OTHERAPPHASPRIO);
    plat::TestPushFocus(true);
    // The count is 2 because g_seen still holds the activation message from the focus loss.
    Pump(200, [this] { return Seen(plat::MSG_ACTIVATE).size() == 2; });
    EXPECT_EQ(plat::KeyboardAcquire(), plat::RESULT_OK);
    plat::KeyboardClose();
}

TEST_F(HeadlessWindow, PostedMessagesQuitAndClose) {
    // The thread is joined before any message is taken, so the message has to wait in the queue.
    // Posted without a window, it still reaches the main window's procedure.
    std::thread other([] { plat::PostMessage(nullptr, plat::MSG_USER + 5, 11, 22); });
    other.join();
    Pump(200, [this] { return !Seen(plat::MSG_USER + 5).empty(); });
    auto user = Seen(plat::MSG_USER + 5);
    ASSERT_EQ(user.size(), 1u);
    EXPECT_EQ(user[0].wParam, 11u);
    EXPECT_EQ(user[0].lParam, 22);
    // a quit request from the system becomes a close; the default handling destroys the window,
    // whose procedure posts the quit message
    plat::TestPushQuit();
    plat::Msg m{};
    bool quit = false;
    // This loop stands in for Pump because the quit message has to be caught here, not dispatched.
    // The number of rounds is limited so that a missing quit fails the test instead of hanging it.
    for (int i = 0; i < 500 && !quit; ++i) {
        if (!plat::PeekMessage(&m, 2)) continue;
        if (m.message == plat::MSG_QUIT)
            quit = true;
        else
            plat::DispatchMessage(win, m);
    }
    ASSERT_TRUE(quit);
    // The code Proc gave to PostQuit travels as the wParam of the quit message.
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_EQ(Seen(plat::MSG_CLOSE).size(), 1u);
    EXPECT_EQ(Seen(plat::MSG_DESTROY).size(), 1u);
    EXPECT_EQ(plat::MainWindow(), nullptr);
    EXPECT_FALSE(plat::PeekMessage(&m, 0)); // the quit message comes once
}

TEST_F(HeadlessWindow, AltEnterTogglesAndIsNotPassedOn) {
    EXPECT_FALSE(plat::WindowFullScreen(win));
    plat::TestPushKey(SDL_SCANCODE_RETURN, true, KMOD_LALT);
    plat::TestPushKey(SDL_SCANCODE_RETURN, false, KMOD_LALT);
    plat::TestPushKey(SDL_SCANCODE_ESCAPE, true);
    // Escape is pushed last and serves as a marker: when its message arrives, Alt+Enter has been
    // dealt with, and the missing system key messages below mean something.
    Pump(300, [this] { return !Seen(plat::MSG_KEYDOWN).empty(); });
    EXPECT_TRUE(plat::WindowFullScreen(win));
    auto keys = Seen(plat::MSG_KEYDOWN);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].wParam, plat::VKEY_ESCAPE);
    EXPECT_TRUE(Seen(plat::MSG_SYSKEYDOWN).empty());
    EXPECT_TRUE(Seen(plat::MSG_SYSKEYUP).empty());
}

// Reads a 24-bit bitmap written by the layer into rows of RGB triples, top row first.
std::vector<uint8_t> ReadBitmap(const std::string& path, int* w, int* h) {
    // Expects the 54 bytes of a plain bitmap header, with width at offset 18 and height at 22,
    // both low byte first. Two bytes of each are read, which covers sizes up to 65535. A shorter
    // file gives an empty result and leaves w and h untouched.
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (f.size() < 54) return {};
    *w = f[18] | (f[19] << 8);
    *h = f[22] | (f[23] << 8);
    // Bitmap rows are padded to a multiple of four bytes: a width of 3 needs 9 bytes and takes (9
    // + 3) & ~3 = 12, while a width of 800 takes exactly 2400.
    int row = (*w * 3 + 3) & ~3;
    std::vector<uint8_t> rgb(static_cast<size_t>(*w) * *h * 3);
    for (int y = 0; y < *h; ++y)
        for (int x = 0; x < *w; ++x) {
            // The file stores the bottom row first, so row y of the result comes from stored row h
            // - 1 - y.
            const uint8_t* p = f.data() + 54 + static_cast<size_t>(*h - 1 - y) * row + x * 3;
            uint8_t* q = rgb.data() + (static_cast<size_t>(y) * *w + x) * 3;
            // The file holds blue, green, red; the first and third bytes change places.
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
        }
    return rgb;
}

TEST_F(HeadlessWindow, FlipFromAnotherThreadIsPresentedAndDumpedExactly) {
    plat::Display* d = nullptr;
    ASSERT_EQ(plat::DisplayOpen(win, &d), plat::RESULT_OK);
    ASSERT_EQ(plat::DisplaySetMode(d, 800, 600, 16), plat::RESULT_OK);
    plat::Surface* front = nullptr;
    plat::Surface* back = nullptr;
    ASSERT_EQ(plat::DisplayCreatePrimary(d, true, 0, &front), plat::RESULT_OK);
    ASSERT_EQ(plat::SurfaceGetAttached(front, &back), plat::RESULT_OK);
    // The drawing thread flips 30 frames while this (window) thread takes no messages: no flip
    // waits for it, and only the newest frame is shown when it comes back.
    std::atomic<bool> done{false};
    std::thread drawer([&] {
        for (int i = 1; i <= 30; ++i) {
            plat::Rect band{0, 0, 800, 300};
            // 0x0821 is 1 in each of the three channels. The factor is at most 30 and so fits five
            // bits without carrying into the next channel. The lower half differs from frame to
            // frame, which tells the newest frame from an older one.
            plat::ColorFill(back, nullptr, 0x0821 * static_cast<uint32_t>(i % 31));
            plat::ColorFill(back, &band, 0xF81F); // magenta on the upper half
            ASSERT_EQ(plat::Flip(front, true), plat::RESULT_OK);
        }
        done = true;
    });
    drawer.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(plat::FramesHandedOver(d), 30u);
    // Handing a frame over does not present it: presentation is left to the window thread, which
    // has taken no messages since the flips.
    EXPECT_EQ(plat::FramesPresented(d), 0u);
    Pump(1000, [d] { return plat::FramesPresented(d) >= 1; });
    // The thirty waiting frames come down to one presentation; the pixels read below prove that it
    // was the last.
    EXPECT_EQ(plat::FramesPresented(d), 1u);
    // The process id in the name keeps test runs going on at the same time from overwriting each
    // other's file.
    std::string path =
        (std::filesystem::temp_directory_path() / ("corv_frame_" + std::to_string(getpid()) + ".bmp"));
    ASSERT_TRUE(plat::DumpPresentedFrame(d, path.c_str()));
    int w = 0, h = 0;
    auto rgb = ReadBitmap(path, &w, &h);
    std::filesystem::remove(path);
    ASSERT_EQ(w, 800);
    ASSERT_EQ(h, 600);
    // frame 30: lower half 0x0821 × 30 = 0xF3DE → red 30 << 3, green 30 << 2, blue 30 << 3
    const uint8_t* top = &rgb[(100 * 800 + 10) * 3];
    // Row 100 lies in the magenta band, which covers rows 0 to 299, and row 500 lies below it.
    const uint8_t* low = &rgb[(500 * 800 + 10) * 3];
    // Channels are widened by shifting alone: red and blue of 0xF81F are 31, and 31 << 3 = 248,
    // not 255.
    EXPECT_EQ(top[0], 248);
    EXPECT_EQ(top[1], 0);
    EXPECT_EQ(top[2], 248);
    EXPECT_EQ(low[0], 240);
    EXPECT_EQ(low[1], 120);
    EXPECT_EQ(low[2], 240);
    // The back buffer obtained through SurfaceGetAttached is not released separately; releasing
    // the front is expected to leave no reference.
    EXPECT_EQ(plat::SurfaceRelease(front), 0u);
    EXPECT_EQ(plat::DisplayRelease(d), 0);
}

// A flip told where the frame changed looks only there: what changed inside those areas is shown,
// a change outside them is not looked at (the caller answers for there being none).
TEST_F(HeadlessWindow, AFlipToldWhereTheFrameChangedLooksOnlyThere) {
    plat::Display* d = nullptr;
    ASSERT_EQ(plat::DisplayOpen(win, &d), plat::RESULT_OK);
    ASSERT_EQ(plat::DisplaySetMode(d, 800, 600, 16), plat::RESULT_OK);
    plat::Surface* front = nullptr;
    plat::Surface* back = nullptr;
    ASSERT_EQ(plat::DisplayCreatePrimary(d, true, 0, &front), plat::RESULT_OK);
    ASSERT_EQ(plat::SurfaceGetAttached(front, &back), plat::RESULT_OK);
    auto draw = [&](int x, int y, uint16_t v) {
        const plat::Rect r{x, y, 4, 4};
        ASSERT_EQ(plat::ColorFill(back, &r, v), plat::RESULT_OK);
    };
    // Gives the red byte of one pixel of the presented frame, or 0 when no frame could be copied.
    auto shown = [&](int x, int y) {
        std::vector<uint8_t> rgb;
        int w = 0, h = 0;
        EXPECT_TRUE(plat::CopyPresentedFrame(d, &rgb, &w, &h));
        return rgb.empty() ? 0 : rgb[(static_cast<size_t>(y) * 800 + x) * 3];
    };
    auto flip = [&](const std::vector<plat::Rect>* hint) {
        // The count is taken before the flip, so a shown frame number above it means that this
        // very flip has reached the screen.
        const uint64_t handed = plat::FramesHandedOver(d);
        ASSERT_EQ(plat::Flip(front, true, hint), plat::RESULT_OK);
        Pump(2000, [&] { return plat::ShownFrameNumber(d) > handed; });
    };
    // both buffers hold the same picture
    flip(nullptr);
    flip(nullptr);
    ASSERT_EQ(shown(100, 100), 0);
    // red in the told area (a row shared with the untold change) and outside it
    draw(100, 100, 0xF800);
    // This square covers rows 101 to 104, inside the told rows 96 to 107, but its columns start at
    // 300, far right of the told columns 96 to 107. It shows that the columns of an area limit the
    // comparison too, not just its rows.
    draw(300, 101, 0xF800);
    draw(500, 400, 0xF800);
    const std::vector<plat::Rect> hint{{96, 96, 12, 12}};
    flip(&hint);
    EXPECT_EQ(shown(101, 101), 248);
    EXPECT_EQ(shown(301, 102), 0);
    EXPECT_EQ(shown(501, 401), 0);
    // untold, everything is compared
    draw(100, 100, 0xF800);
    // The flip exchanged the buffers, so the squares are drawn again on the one that is now the
    // back.
    draw(300, 101, 0xF800);
    draw(500, 400, 0xF800);
    flip(nullptr);
    EXPECT_EQ(shown(301, 102), 248);
    EXPECT_EQ(shown(501, 401), 248);
    EXPECT_EQ(plat::SurfaceRelease(front), 0u);
    EXPECT_EQ(plat::DisplayRelease(d), 0);
}

// What is drawn on the window is the frame, pixel for pixel (read back from the renderer in the
// frame's own format, through both ways into the texture), after a whole frame, after a frame with
// a band of rows and a single pixel changed, and a frame the same as the one on screen is counted
// as presented without being drawn again.
struct PresentCase {
    int bits;
    // Chooses between 5-5-5 and 5-6-5 pixels; the suite sets it just for 16-bit cases.
    bool rgb555;
    // The suite's names call 1 the frame's own format, 2 widened, and 0 the window's pixels.
    int texture; // MediaSettings::presentTexture
};
// GoogleTest finds this function by argument lookup when it prints a parameter, so it has to stay
// in the same namespace as PresentCase.
void PrintTo(const PresentCase& c, std::ostream* os) {
    *os << c.bits << (c.rgb555 ? " bits 5-5-5" : " bits") << ", texture " << c.texture;
}

// Takes the parameter through WithParamInterface because HeadlessWindow already derives from Test;
// TestWithParam would bring in a second Test base.
class PresentedPixels : public HeadlessWindow, public ::testing::WithParamInterface<PresentCase> {
protected:
    // The pixel format and texture choice must be stored before the base SetUp starts the video.
    // The base reads the settings back and changes others, so both choices hold.
    void SetUp() override {
        plat::MediaSettings s = plat::GetMediaSettings();
        s.pixelFormat = GetParam().rgb555 ? 555 : 565;
        s.presentTexture = GetParam().texture;
        plat::SetMediaSettings(s);
        HeadlessWindow::SetUp();
    }
    // The video is shut down first and the settings are put back afterwards, so the window's life
    // passes under one set of choices.
    void TearDown() override {
        HeadlessWindow::TearDown();
        plat::MediaSettings s = plat::GetMediaSettings();
        s.pixelFormat = 565;
        s.presentTexture = 0;
        plat::SetMediaSettings(s);
    }
};

TEST_P(PresentedPixels, TheWindowShowsTheFrameExactly) {
    const PresentCase c = GetParam();
    plat::Display* d = nullptr;
    ASSERT_EQ(plat::DisplayOpen(win, &d), plat::RESULT_OK);
    ASSERT_EQ(plat::DisplaySetMode(d, 800, 600, c.bits), plat::RESULT_OK);
    plat::Surface* front = nullptr;
    plat::Surface* back = nullptr;
    ASSERT_EQ(plat::DisplayCreatePrimary(d, true, 0, &front), plat::RESULT_OK);
    ASSERT_EQ(plat::SurfaceGetAttached(front, &back), plat::RESULT_OK);
    const plat::PixelFormat f = plat::DisplayFormat(d);
    const int bpp = f.bytesPerPixel;
    // Bits that belong to no channel are left out of the comparison, such as the top bit of a
    // 5-5-5 pixel, since they carry no colour.
    const uint32_t mask = f.rMask | f.gMask | f.bMask;
    std::vector<uint8_t> frame(800u * 600u * static_cast<size_t>(bpp));
    uint32_t seed = 12345;
    for (size_t i = 0; i < frame.size(); i += static_cast<size_t>(bpp)) {
        // A linear congruential generator with a fixed seed gives the same noisy picture on each
        // run; unsigned arithmetic wraps by definition. The shift drops the lowest bits, which
        // repeat soonest in such a generator.
        seed = seed * 1664525u + 1013904223u;
        const uint32_t v = (seed >> 5) & mask;
        std::memcpy(&frame[i], &v, static_cast<size_t>(bpp));
    }
    auto flip = [&] {
        void* p = nullptr;
        int pitch = 0;
        ASSERT_EQ(plat::SurfaceLock(back, &p, &pitch), plat::RESULT_OK);
        // Copies row by row because the pitch of a surface may be larger than the bytes of a row.
        // The whole frame is written each time, so it does not matter what the back buffer held
        // after the last flip.
        for (int y = 0; y < 600; ++y)
            std::memcpy(static_cast<uint8_t*>(p) + static_cast<size_t>(y) * pitch, &frame[y * 800u * bpp],
                        800u * bpp);
        ASSERT_EQ(plat::SurfaceUnlock(back), plat::RESULT_OK);
        ASSERT_EQ(plat::Flip(front, true), plat::RESULT_OK);
    };
    auto drawnIsFrame = [&](const char* what) {
        SCOPED_TRACE(what);
        const uint64_t drawn = plat::FramesDrawn(d);
        // The capture is armed before the flip, because it is the next draw that gets captured.
        plat::TestCaptureNextDraw();
        flip();
        Pump(2000, [&] { return plat::FramesDrawn(d) > drawn; });
        // Exactly one draw may follow a flip; a second one would mean the frame was drawn twice.
        ASSERT_EQ(plat::FramesDrawn(d), drawn + 1);
        std::vector<uint8_t> shown;
        int w = 0, h = 0;
        ASSERT_TRUE(plat::TestCapturedDraw(&shown, &w, &h));
        ASSERT_EQ(w, 800);
        ASSERT_EQ(h, 600);
        ASSERT_EQ(shown.size(), frame.size());
        // Starts above any pixel index so that the first mismatch replaces it; it is printed only
        // when something was wrong.
        size_t wrong = 0, first = frame.size();
        for (size_t i = 0; i < frame.size(); i += static_cast<size_t>(bpp)) {
            uint32_t a = 0, b = 0;
            std::memcpy(&a, &frame[i], static_cast<size_t>(bpp));
            std::memcpy(&b, &shown[i], static_cast<size_t>(bpp));
            if ((a & mask) != (b & mask)) {
                ++wrong;
                first = std::min(first, i / static_cast<size_t>(bpp));
            }
        }
        EXPECT_EQ(wrong, 0u) << "first at x " << first % 800 << " y " << first / 800;
    };
    drawnIsFrame("the first frame");
    // a band of rows and the last row change
    for (int y = 200; y < 260; ++y)
        for (int x = 0; x < 800; ++x)
            frame[(static_cast<size_t>(y) * 800 + x) * bpp] ^= 0x5A;
    // Flipping a bit with XOR changes the pixel whatever its value was. This row lies well below
    // the band, so the frame has two separate changed parts.
    frame[(599u * 800 + 3) * bpp] ^= 0x01;
    drawnIsFrame("a band changed");
    // the same frame again: on screen at once, nothing drawn
    const uint64_t drawn = plat::FramesDrawn(d), presented = plat::FramesPresented(d);
    flip();
    // No message is taken between the flip and this check, so an unchanged frame has to be counted
    // within the flip itself.
    EXPECT_EQ(plat::FramesPresented(d), presented + 1);
    EXPECT_EQ(plat::ShownFrameNumber(d), plat::FramesHandedOver(d));
    // Gives a draw that should not happen the time to happen before the counter is compared.
    Pump(100);
    EXPECT_EQ(plat::FramesDrawn(d), drawn);
    // one pixel at the bottom right
    frame[(599u * 800 + 799) * bpp] ^= 0x02;
    drawnIsFrame("one pixel changed");
    EXPECT_EQ(plat::SurfaceRelease(front), 0u);
    EXPECT_EQ(plat::DisplayRelease(d), 0);
}

// 32-bit frames have no widened case; the other formats run with all three texture choices.
INSTANTIATE_TEST_SUITE_P(Formats, PresentedPixels,
                         ::testing::Values(PresentCase{16, false, 1}, PresentCase{16, false, 2},
                                           PresentCase{16, true, 1}, PresentCase{16, true, 2},
                                           PresentCase{24, false, 1}, PresentCase{24, false, 2},
                                           PresentCase{32, false, 1}, PresentCase{16, false, 0},
                                           PresentCase{16, true, 0}, PresentCase{24, false, 0},
                                           PresentCase{32, false, 0}),
                         [](const ::testing::TestParamInfo<PresentCase>& i) {
                             // Builds the test's name from the parameter: 16 bits, 5-5-5, texture
                             // 2 becomes "16_555_widened". Names must be unique within the suite
                             // and hold just letters, digits and underscores.
                             return std::to_string(i.param.bits) + (i.param.rgb555 ? "_555" : "") +
                                    (i.param.texture == 1   ? "_own_format"
                                     : i.param.texture == 2 ? "_widened"
                                                            : "_window_pixels");
                         });

// Scaled onto the window's own pixels (the software renderer's case under the dummy driver), a
// frame with a band of rows changed looks exactly as the whole frame scaled again (a repaint),
// with both filters and at a size that leaves bars beside the frame.
class ScaledPresent : public HeadlessWindow, public ::testing::WithParamInterface<bool> {};

TEST_P(ScaledPresent, ABandDrawnAloneLooksAsTheWholeFrameRepainted) {
    const bool nearest = GetParam();
    plat::RequestNearestScaling(nearest);
    // The height limits the scale: 700 / 600 = 7/6 is less than 1000 / 800 = 5/4. The picture is
    // 933 wide, which leaves 67 columns for the bars.
    plat::WindowSetSize(win, 1000, 700);
    Pump(50);
    plat::Display* d = nullptr;
    ASSERT_EQ(plat::DisplayOpen(win, &d), plat::RESULT_OK);
    ASSERT_EQ(plat::DisplaySetMode(d, 800, 600, 16), plat::RESULT_OK);
    plat::Surface* front = nullptr;
    plat::Surface* back = nullptr;
    ASSERT_EQ(plat::DisplayCreatePrimary(d, true, 0, &front), plat::RESULT_OK);
    ASSERT_EQ(plat::SurfaceGetAttached(front, &back), plat::RESULT_OK);
    std::vector<uint16_t> frame(800u * 600u);
    uint32_t seed = 4711;
    for (uint16_t& v : frame) {
        seed = seed * 1664525u + 1013904223u;
        // No mask is needed, since a 5-6-5 pixel uses all 16 bits.
        v = static_cast<uint16_t>(seed >> 9);
    }
    // Arms the capture, writes the whole frame to the back buffer, flips it and waits for the
    // draw. The captured size is that of the scaled picture without the bars.
    auto flipAndCapture = [&](std::vector<uint8_t>* shown) {
        const uint64_t drawn = plat::FramesDrawn(d);
        plat::TestCaptureNextDraw();
        void* p = nullptr;
        int pitch = 0;
        ASSERT_EQ(plat::SurfaceLock(back, &p, &pitch), plat::RESULT_OK);
        for (int y = 0; y < 600; ++y)
            std::memcpy(static_cast<uint8_t*>(p) + static_cast<size_t>(y) * pitch, &frame[y * 800u], 1600);
        ASSERT_EQ(plat::SurfaceUnlock(back), plat::RESULT_OK);
        ASSERT_EQ(plat::Flip(front, true), plat::RESULT_OK);
        Pump(2000, [&] { return plat::FramesDrawn(d) > drawn; });
        int w = 0, h = 0;
        ASSERT_TRUE(plat::TestCapturedDraw(shown, &w, &h));
        EXPECT_EQ(w, 933); // 800 × 7/6, the height filled
        EXPECT_EQ(h, 700);
    };
    std::vector<uint8_t> first, banded, repainted;
    flipAndCapture(&first);
    // The band is rows 300 to 340. Scaled by 7/6 it runs from 350 to 341 × 7/6 = 397.83, so its
    // lower edge falls inside an output row, where a part drawn alone could differ from the whole.
    for (int y = 300; y < 341; ++y)
        for (int x = 0; x < 800; ++x)
            frame[y * 800u + x] ^= 0x5A5A;
    frame[599u * 800 + 799] ^= 0x0801;
    flipAndCapture(&banded);
    // Makes sure the change reached the window; otherwise two equal but stale pictures would pass
    // the comparison below.
    EXPECT_NE(banded, first);
    // a repaint draws the whole frame again
    const uint64_t drawn = plat::FramesDrawn(d);
    plat::TestCaptureNextDraw();
    SDL_Event e;
    // SDL_Event is a union, so it is cleared as a whole before the few fields needed are set.
    std::memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    e.window.windowID = 0; // the layer has one window
    // SDL_PushEvent returns 1 when the event was queued, 0 when it was filtered out and a negative
    // value on failure.
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    Pump(2000, [&] { return plat::FramesDrawn(d) > drawn; });
    int w = 0, h = 0;
    ASSERT_TRUE(plat::TestCapturedDraw(&repainted, &w, &h));
    ASSERT_EQ(repainted.size(), banded.size());
    size_t wrong = 0;
    for (size_t i = 0; i < banded.size(); ++i)
        wrong += banded[i] != repainted[i];
    // Counting the differing bytes makes a failure print one number instead of two whole pictures.
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(plat::SurfaceRelease(front), 0u);
    EXPECT_EQ(plat::DisplayRelease(d), 0);
}

// Bool() runs the test with false and with true, that is, with the smooth and the nearest filter.
INSTANTIATE_TEST_SUITE_P(Filters, ScaledPresent, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? "nearest" : "smooth";
                         });

TEST(MessageBox, AnswersWithoutADisplay) {
    plat::MediaSettings s = plat::GetMediaSettings();
    plat::MediaSettings old = s;
    s.msgboxInteractive = false;
    // Two retries are answered before the box gives up, hence Retry, Retry, Cancel below. The box
    // with just an OK button comes first and uses up none of them.
    s.msgboxRetries = 2;
    plat::SetMediaSettings(s);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(plat::MessageBox(nullptr, "body", "caption", plat::MSGBOX_OK), plat::MSGBOX_ANSWER_OK);
    EXPECT_EQ(plat::MessageBox(nullptr, "a", "b", plat::MSGBOX_RETRYCANCEL), plat::MSGBOX_ANSWER_RETRY);
    EXPECT_EQ(plat::MessageBox(nullptr, "a", "b", plat::MSGBOX_RETRYCANCEL), plat::MSGBOX_ANSWER_RETRY);
    EXPECT_EQ(plat::MessageBox(nullptr, "a", "b", plat::MSGBOX_RETRYCANCEL), plat::MSGBOX_ANSWER_CANCEL);
    std::string err = ::testing::internal::GetCapturedStderr();
    // Without interaction the text goes to the standard error stream, caption first, although the
    // body is the earlier argument.
    EXPECT_NE(err.find("caption: body\n"), std::string::npos);
    plat::SetMediaSettings(old);
}

TEST(MediaOptions, StartOptionsAreTakenOut) {
    plat::MediaSettings old = plat::GetMediaSettings();
    plat::MediaSettings fresh = old;
    // Both fields start cleared, so the grab seen below can come from the start option alone.
    fresh.grabPointer = fresh.grabPointerChosen = false;
    plat::SetMediaSettings(fresh);
    // The options are writable arrays because argv takes char pointers, which string literals do
    // not convert to.
    char a0[] = "corvellan", a1[] = "--windowed", a2[] = "x", a3[] = "--nearest", a4[] = "--grab-pointer";
    char* argv[] = {a0, a1, a2, a3, a4, nullptr};
    int argc = plat::ApplyMediaOptions(5, argv);
    // Three of the five entries are taken out; the program name and "x" move together, and the
    // null pointer that ends the list follows them.
    EXPECT_EQ(argc, 2);
    EXPECT_STREQ(argv[1], "x");
    EXPECT_EQ(argv[2], nullptr);
    EXPECT_TRUE(plat::GetMediaSettings().windowed);
    EXPECT_TRUE(plat::GetMediaSettings().nearest);
    EXPECT_TRUE(plat::GetMediaSettings().grabPointer);
    // A program's own setting does not overrule the start option, only a default.
    plat::SetPointerGrabDefault(false);
    EXPECT_TRUE(plat::GetMediaSettings().grabPointer);
    // Storing the settings with no choice marked forgets the earlier start option, so the
    // program's default takes effect this time.
    fresh.grabPointerChosen = false;
    plat::SetMediaSettings(fresh);
    plat::SetPointerGrabDefault(true);
    EXPECT_TRUE(plat::GetMediaSettings().grabPointer);
    char b1[] = "--free-pointer";
    char* argv2[] = {a0, b1, nullptr};
    EXPECT_EQ(plat::ApplyMediaOptions(2, argv2), 1);
    // The option is applied after the default had turned the grab on, and it wins in this
    // direction as well.
    EXPECT_FALSE(plat::GetMediaSettings().grabPointer);
    plat::SetMediaSettings(old);
}

} // namespace
