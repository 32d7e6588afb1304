// The pointer on a real X server (Xvfb, 1920 × 1080) moved by xdotool as a person's mouse or a
// remote desktop moves it: the input layer's pointer lies where the system pointer is mapped into
// the frame, in a window and full screen; the system pointer may leave the window; with the grab
// it is confined and the layer adds up relative motion.
#include "XChild.h"

#include "Base/BlMem.h"
#include "Input/DxInput.h"
#include "Input/InputEvent.h"
#include "Platform/Media/PlatInput.h"
#include "Platform/Media/PlatWindow.h"
#include "support/ProgramRun.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

bool ToolsThere() {
    return std::filesystem::exists("/usr/bin/Xvfb") && std::filesystem::exists("/usr/bin/xdotool");
}

intptr_t Proc(plat::Window* w, uint32_t msg, uintptr_t wp, intptr_t lp) {
    return msg == plat::MSG_CLOSE ? plat::DefWindowProc(w, msg, wp, lp) : 0;
}

// xdotool's standard output (it runs on the server named by DISPLAY).
std::string Xdo(const std::string& args) {
    std::string out;
    FILE* p = popen(("xdotool " + args + " 2>&1").c_str(), "r");
    if (p == nullptr) return out;
    char buf[256];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

// Where the X server has its pointer.
void SystemPointer(int* x, int* y) {
    const std::string s = Xdo("getmouselocation --shell");
    *x = *y = -1;
    std::sscanf(s.c_str(), "X=%d\nY=%d", x, y);
}

class RealPointer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ToolsThere()) GTEST_SKIP() << "needs Xvfb and xdotool (scripts/packages.txt: xvfb, xdotool)";
        if (!xchild::InChild()) return;
        server_ = std::make_unique<progrun::Xvfb>("1920x1080x24");
        ASSERT_FALSE(server_->Display().empty()) << "Xvfb did not start";
        setenv("DISPLAY", server_->Display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        saved_ = plat::GetMediaSettings();
    }
    void TearDown() override {
        if (!xchild::InChild() || server_ == nullptr) return;
        input_.reset();
        if (queue_ != nullptr) QueueDestroy(queue_, 1);
        plat::VideoQuit();
        plat::SetMediaSettings(saved_);
        server_.reset();
    }
    void Start(bool windowed, bool grab) {
        plat::MediaSettings s = saved_;
        s.windowed = windowed;
        s.grabPointer = grab;
        s.frameMs = 0;
        plat::SetMediaSettings(s);
        ASSERT_TRUE(plat::VideoInit());
        win_ = plat::WindowCreate("CORVELLAN", Proc, nullptr, nullptr, nullptr);
        ASSERT_NE(win_, nullptr);
        queue_ = QueueCreate();
        DXInputMouse() = DXINPUTMOUSE{};
        input_ = std::make_unique<DXINPUT>(win_, nullptr, true, queue_);
        ASSERT_TRUE(input_->MousePresent());
        input_->SetMouseBounds(800, 600);
        input_->SetMousePosition(400, 300);
        Pump(500);
        plat::WindowGetRect(win_, &x0_, &y0_, &w_, &h_);
    }
    // The window thread's work and the game's poll, for ms or until done holds.
    bool Pump(int ms, const std::function<bool()>& done = nullptr) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            plat::Msg m;
            while (plat::PeekMessage(&m, 2))
                plat::DispatchMessage(win_, m);
            if (input_) input_->Poll();
            uint32_t size = 0;
            while (void* e = QueuePop(queue_, &size))
                FreeMem(e);
            if (done && done()) return true;
        }
        return false;
    }
    // Moves the system pointer and waits until the layer's pointer is within 1 pixel of (fx, fy).
    void ExpectPointerAt(const std::string& move, int fx, int fy) {
        Xdo(move);
        const bool near = Pump(3000, [&] {
            return std::abs(input_->MouseX() - fx) <= 1 && std::abs(input_->MouseY() - fy) <= 1;
        });
        EXPECT_TRUE(near) << move << ": the pointer is at " << input_->MouseX() << "," << input_->MouseY()
                          << ", not " << fx << "," << fy;
    }
    std::unique_ptr<progrun::Xvfb> server_;
    plat::MediaSettings saved_;
    plat::Window* win_ = nullptr;
    MTX_QLIST* queue_ = nullptr;
    std::unique_ptr<DXINPUT> input_;
    int x0_ = 0, y0_ = 0, w_ = 0, h_ = 0;
};

std::string MoveTo(int x, int y) {
    return "mousemove " + std::to_string(x) + " " + std::to_string(y);
}

TEST_F(RealPointer, InAWindowThePointerIsWhereTheSystemPointerIsAndMayLeave) {
    RUN_IN_CHILD();
    Start(true, false);
    ASSERT_EQ(w_, 800);
    ASSERT_EQ(h_, 600);
    EXPECT_FALSE(plat::MouseRelative());
    const int points[][2] = {{400, 300}, {0, 0}, {799, 599}, {123, 456}, {700, 40}};
    for (const auto& p : points)
        ExpectPointerAt(MoveTo(x0_ + p[0], y0_ + p[1]), p[0], p[1]);
    // The system pointer goes outside the window (no grab holds it) and comes back.
    Xdo(MoveTo(20, 20));
    Pump(200);
    int sx = 0, sy = 0;
    SystemPointer(&sx, &sy);
    EXPECT_EQ(sx, 20);
    EXPECT_EQ(sy, 20);
    Xdo(MoveTo(x0_ + w_ + 300, y0_ + h_ + 200));
    Pump(200);
    SystemPointer(&sx, &sy);
    EXPECT_EQ(sx, x0_ + w_ + 300);
    ExpectPointerAt(MoveTo(x0_ + 250, y0_ + 260), 250, 260);
    // A jump in steps as a tablet or remote desktop makes it: each lands where it was put.
    ExpectPointerAt("mousemove_relative -- 55 -40", 305, 220);
}

TEST_F(RealPointer, FullScreenTheScaledFrameMapsThePointerAndTheBarsHoldItAtTheEdge) {
    RUN_IN_CHILD();
    Start(false, false);
    ASSERT_EQ(w_, 1920);
    ASSERT_EQ(h_, 1080);
    // 800 × 600 scaled by 1.8 to 1440 × 1080, bars of 240 pixels left and right.
    const int frame[][2] = {{400, 300}, {0, 0}, {799, 599}, {560, 289}, {33, 571}, {612, 17}};
    for (const auto& f : frame) {
        const int sx = 240 + (f[0] * 18 + 9) / 10, sy = (f[1] * 18 + 9) / 10;
        ExpectPointerAt(MoveTo(sx, sy), f[0], f[1]);
    }
    ExpectPointerAt(MoveTo(100, 540), 0, 300); // on the left bar: the frame's left edge
    ExpectPointerAt(MoveTo(1919, 10), 799, 5);
}

TEST_F(RealPointer, TheGrabConfinesThePointerAndTheLayerAddsUpItsMotion) {
    RUN_IN_CHILD();
    Start(true, true);
    Pump(300);
    EXPECT_TRUE(plat::MouseRelative());
    EXPECT_TRUE(SDL_GetRelativeMouseMode());
    // The system pointer cannot leave the window.
    Xdo(MoveTo(5, 5));
    Pump(300);
    int sx = 0, sy = 0;
    SystemPointer(&sx, &sy);
    EXPECT_GE(sx, x0_);
    EXPECT_LT(sx, x0_ + w_);
    EXPECT_GE(sy, y0_);
    EXPECT_LT(sy, y0_ + h_);
    // The layer's pointer moves by the motion, from where the game put it.
    Pump(300);
    input_->SetMousePosition(400, 300);
    ExpectPointerAt("mousemove_relative -- 30 20", 430, 320);
    ExpectPointerAt("mousemove_relative -- -100 0", 330, 320);
}

} // namespace
