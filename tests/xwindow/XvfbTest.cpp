// The game's display on a real X server: a frame drawn through the graphics system is flipped,
// shown by the window thread in a full-screen window (scaled, letterboxed) or in a resized window,
// and a screenshot of the X screen shows it where and how it belongs; pointer positions on the
// screen arrive in frame coordinates.
#include "Base/LogSys.h"
#include "Gfx/GfxSys.h"
#include "Platform/Media/PlatDisplay.h"
#include "Platform/Media/PlatWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Draws a known colour pattern through GFXSYS, then compares pixels of an X screenshot and
// reported mouse positions with values worked out from the scaling. RUN_IN_CHILD makes the parent
// process only launch the child; there SetUp starts an XServer and points the environment at it
// before SDL opens a window. Each test calls Start, then DrawAndFlip, then ExpectOnScreen and
// PointerAt, since each step needs the one before. Window messages are handled only while Pump
// runs, so waits go through it. Proc passes mouse moves to PointerAt through the global g_moves.
extern char** environ;

#include "XChild.h"

using xchild::InChild;

namespace {

// An Xvfb server on a free display number, stopped with the object.
class XServer {
public:
    XServer(int w, int h) {
        int fds[2];
        if (pipe(fds) != 0) return;
        // The server inherits the pipe's write end under the same descriptor number, so that
        // number can be given as text on its command line.
        std::string fd = std::to_string(fds[1]);
        std::string screen = std::to_string(w) + "x" + std::to_string(h) + "x24";
        const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                              screen.c_str(), "-nolisten",  "tcp",      nullptr};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        int rc = posix_spawnp(&pid_, "Xvfb", &fa, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&fa);
        // The parent must drop its own write end: if the server dies without writing, the read
        // below then sees end of file instead of waiting out the poll.
        close(fds[1]);
        // Resetting pid_ keeps the destructor from signalling a process that was never started;
        // the empty display name tells SetUp about the failure.
        if (rc != 0) {
            pid_ = -1;
            close(fds[0]);
            return;
        }
        // the server writes its display number once it accepts clients
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        // The 20 seconds apply to each wait, not to the whole loop. It ends at the newline, at end
        // of file or on a time-out; digits "99" followed by a newline give the display ":99".
        while (poll(&p, 1, 20000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~XServer() {
        // The guard matters because kill with -1 would signal every process this user may signal.
        // Waiting afterwards reaps the server, so no zombie is left.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

struct Shot {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    // Rows are packed without padding, three bytes per pixel: at width 1280, pixel (60, 360)
    // starts at byte (360 * 1280 + 60) * 3 = 1382580. There is no range check, so callers must
    // stay inside the picture.
    const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
};

// A screenshot of the whole X screen (ImageMagick's import, 8 bits per channel).
Shot Screenshot(const std::string& display) {
    // A failed capture comes back with width and height 0, which the size assertions in
    // ExpectOnScreen catch before a pixel is read.
    Shot s;
    // The process id in the name keeps test programs running at the same time from overwriting
    // each other's picture.
    std::string path =
        (std::filesystem::temp_directory_path() / ("corv_xshot_" + std::to_string(getpid()) + ".ppm"));
    std::string out = "ppm:" + path;
    const char* argv[] = {"import", "-display", display.c_str(), "-window", "root",
                          "-depth", "8",        out.c_str(),     nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "import", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return s;
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> s.w >> s.h >> maxval;
    // Exactly one whitespace byte separates the header from the pixels, and the extraction above
    // leaves it in the stream. Without this read every colour byte would be shifted by one.
    in.get();
    // A maximum of 255 means one byte per channel, which the size of rgb relies on.
    if (magic != "P6" || maxval != 255 || s.w <= 0 || s.h <= 0) {
        s.w = s.h = 0;
        return s;
    }
    s.rgb.resize(static_cast<size_t>(s.w) * s.h * 3);
    in.read(reinterpret_cast<char*>(s.rgb.data()), static_cast<std::streamsize>(s.rgb.size()));
    std::filesystem::remove(path);
    return s;
}

enum class Hue { Black, Red, Green, Blue, White, Other };

// The limits leave room for rounding in the 16-bit format and the scaling. Channel values from 40
// to 200 count as neither low nor high, so a blended edge pixel such as (128, 0, 127) is Other and
// matches no probe.
Hue HueOf(const uint8_t* p) {
    auto hi = [](uint8_t v) { return v > 200; };
    auto lo = [](uint8_t v) { return v < 40; };
    if (lo(p[0]) && lo(p[1]) && lo(p[2])) return Hue::Black;
    if (hi(p[0]) && lo(p[1]) && lo(p[2])) return Hue::Red;
    if (lo(p[0]) && hi(p[1]) && lo(p[2])) return Hue::Green;
    if (lo(p[0]) && lo(p[1]) && hi(p[2])) return Hue::Blue;
    if (hi(p[0]) && hi(p[1]) && hi(p[2])) return Hue::White;
    return Hue::Other;
}

// Filled by Proc while Pump dispatches messages; SetUp and PointerAt empty it.
std::vector<plat::Msg> g_moves;

intptr_t Proc(plat::Window* w, uint32_t msg, uintptr_t wp, intptr_t lp) {
    if (msg == plat::MSG_MOUSEMOVE) g_moves.push_back(plat::Msg{msg, wp, lp, 0});
    return msg == plat::MSG_CLOSE ? plat::DefWindowProc(w, msg, wp, lp) : 0;
}

class RealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // In the parent the fixture stays empty: the test body returns after running the child,
        // and TearDown has nothing to undo.
        if (!InChild()) return;
        if (!std::filesystem::exists("/usr/bin/Xvfb") || !std::filesystem::exists("/usr/bin/import"))
            FAIL() << "Xvfb and ImageMagick are needed (scripts/packages.txt: xvfb, xauth, imagemagick)";
        server = std::make_unique<XServer>(1280, 720);
        ASSERT_FALSE(server->Display().empty()) << "Xvfb did not start";
        // These variables must be set before Start calls VideoInit, because SDL chooses its driver
        // and display when it initialises.
        setenv("DISPLAY", server->Display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1); // the same pixels under any GL stack
        saved = plat::GetMediaSettings();
        g_moves.clear();
    }
    void TearDown() override {
        if (!InChild()) return;
        // The order runs from user to provider: the graphics system goes before the video layer,
        // and the X server stops last, once its client has shut down.
        gfx.reset();
        plat::VideoQuit();
        plat::SetMediaSettings(saved);
        server.reset();
    }
    void Start(bool windowed, bool nearest) {
        plat::MediaSettings s = saved;
        s.windowed = windowed;
        s.nearest = nearest;
        s.frameMs = 0;
        s.pixelFormat = 565;
        plat::SetMediaSettings(s);
        ASSERT_TRUE(plat::VideoInit());
        win = plat::WindowCreate("CORVELLAN", Proc, nullptr, &screenW, &screenH);
        ASSERT_NE(win, nullptr);
        Pump(300);
    }
    // Handles at most one message per pass and then asks the condition, so it can stop right after
    // the message that fulfils it. A time-out is not reported; callers check the result
    // themselves.
    void Pump(int ms, const std::function<bool()>& until = nullptr) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            plat::Msg m;
            if (plat::PeekMessage(&m, 5)) plat::DispatchMessage(win, m);
            if (until && until()) return;
        }
    }
    // Left half red, right half blue, a green block at the top left, a white one at the bottom right.
    void DrawAndFlip() {
        gfx = std::make_unique<GFXSYS>();
        ASSERT_EQ(gfx->Startup(win, 800, 600, GFX_TYPE_16, GFX_DOUBLE_BUFFER), 1);
        OSGFX* d = gfx->drawSurface;
        ASSERT_EQ(d->DirectFill(0, 0, 400, 600, gfx->ColorRGB(255, 0, 0)), 0);
        ASSERT_EQ(d->DirectFill(400, 0, 400, 600, gfx->ColorRGB(0, 0, 255)), 0);
        // The blocks must be filled after the halves, which would otherwise cover them.
        ASSERT_EQ(d->DirectFill(0, 0, 100, 100, gfx->ColorRGB(0, 255, 0)), 0);
        ASSERT_EQ(d->DirectFill(700, 500, 100, 100, gfx->ColorRGB(255, 255, 255)), 0);
        gfx->Flip(GFX_FLIP_WAIT);
        plat::Display* disp = gfx->directDraw;
        EXPECT_EQ(plat::FramesHandedOver(disp), 2u); // the white start-up frame and ours
        Pump(5000, [disp] { return plat::ShownFrameNumber(disp) == 2; });
        ASSERT_EQ(plat::ShownFrameNumber(disp), 2u);
    }
    struct Probe {
        int x, y;
        Hue hue;
    };
    // Takes screenshots until every probe shows its colour (the X server draws asynchronously).
    void ExpectOnScreen(const std::vector<Probe>& probes) {
        Shot s;
        bool all = false;
        // Up to 20 tries, each after 100 ms of message handling; the loop stops early once all
        // probes match in the same screenshot.
        for (int attempt = 0; attempt < 20 && !all; ++attempt) {
            Pump(100);
            s = Screenshot(server->Display());
            ASSERT_EQ(s.w, 1280);
            ASSERT_EQ(s.h, 720);
            all = true;
            for (const Probe& p : probes)
                all = all && HueOf(s.At(p.x, p.y)) == p.hue;
        }
        // Checks the last screenshot again so that a failure names each wrong position and its
        // colour.
        for (const Probe& p : probes) {
            const uint8_t* c = s.At(p.x, p.y);
            EXPECT_EQ(static_cast<int>(HueOf(c)), static_cast<int>(p.hue))
                << "at " << p.x << "," << p.y << ": " << int(c[0]) << " " << int(c[1]) << " " << int(c[2]);
        }
    }
    // Moves the X pointer to a screen position and returns the frame position the window reported.
    bool PointerAt(int sx, int sy, int* fx, int* fy) {
        // Old moves are dropped first, so a reported position can only come from messages
        // dispatched after this point. If none arrives within 2 seconds, the result is false and
        // the outputs stay unchanged.
        g_moves.clear();
        SDL_WarpMouseGlobal(sx, sy);
        Pump(2000, [] { return !g_moves.empty(); });
        if (g_moves.empty()) return false;
        *fx = plat::PointX(g_moves.back().lParam);
        *fy = plat::PointY(g_moves.back().lParam);
        return true;
    }
    std::unique_ptr<XServer> server;
    std::unique_ptr<GFXSYS> gfx;
    plat::MediaSettings saved;
    plat::Window* win = nullptr;
    int screenW = 0, screenH = 0;
};

TEST_F(RealWindow, ScaledFullScreenKeepsTheAspect) {
    RUN_IN_CHILD();
    Start(false, false);
    EXPECT_EQ(screenW, 1280);
    EXPECT_EQ(screenH, 720);
    DrawAndFlip();
    // 800 × 600 scaled by 1.2 to 960 × 720, bars of 160 pixels left and right
    ExpectOnScreen({{60, 360, Hue::Black},
                    {1220, 360, Hue::Black},
                    {160 + 240, 360, Hue::Red},   // frame (200, 300)
                    {160 + 720, 360, Hue::Blue},  // frame (600, 300)
                    {160 + 60, 60, Hue::Green},   // frame (50, 50)
                    {160 + 900, 660, Hue::White}, // frame (750, 550)
                    {160 + 125, 130, Hue::Red}}); // frame (104, 108): just outside the green block
    int fx = -1, fy = -1;
    // The bar is subtracted, then the scale divided out and rounded: (641 - 160) / 1.2 = 400.8
    // gives 401, and 361 / 1.2 = 300.8 gives 301.
    ASSERT_TRUE(PointerAt(641, 361, &fx, &fy));
    EXPECT_EQ(fx, 401);
    EXPECT_EQ(fy, 301);
    ASSERT_TRUE(PointerAt(100, 100, &fx, &fy)); // on the bar: clamped to the frame's edge
    EXPECT_EQ(fx, 0);
    EXPECT_EQ(fy, 83);
    // The right bar clamps x to 799, while y still maps normally: 719 / 1.2 = 599.2 gives 599.
    ASSERT_TRUE(PointerAt(1279, 719, &fx, &fy));
    EXPECT_EQ(fx, 799);
    EXPECT_EQ(fy, 599);
}

TEST_F(RealWindow, ResizedWindowWithNearestScaling) {
    RUN_IN_CHILD();
    Start(true, true);
    plat::WindowSetSize(win, 1000, 500);
    int x0 = 0, y0 = 0, w = 0, h = 0;
    // The new size may take effect only after a while, so the window is asked until it reports it,
    // for at most 3 seconds.
    Pump(3000, [&] {
        plat::WindowGetRect(win, &x0, &y0, &w, &h);
        return w == 1000 && h == 500;
    });
    ASSERT_EQ(w, 1000);
    ASSERT_EQ(h, 500);
    DrawAndFlip();
    // Probes are screen positions, so the window's origin is read again just before use; a
    // negative origin could put them outside the screenshot.
    plat::WindowGetRect(win, &x0, &y0, &w, &h);
    ASSERT_GE(x0, 0);
    ASSERT_GE(y0, 0);
    // 800 × 600 into 1000 × 500: 667 × 500 at x 166
    ExpectOnScreen({{x0 + 60, y0 + 250, Hue::Black},
                    {x0 + 960, y0 + 250, Hue::Black},
                    {x0 + 166 + 167, y0 + 250, Hue::Red},     // frame (200, 300)
                    {x0 + 166 + 500, y0 + 250, Hue::Blue},    // frame (600, 300)
                    {x0 + 166 + 42, y0 + 42, Hue::Green},     // frame (50, 50)
                    {x0 + 166 + 625, y0 + 458, Hue::White}}); // frame (750, 550)
    int fx = -1, fy = -1;
    // The height limits the scale to 500 / 600 = 0.833, so x is (500 - 166) / 0.833 = 400.8,
    // rounded to 401, and y is 250 / 0.833 = 300.
    ASSERT_TRUE(PointerAt(x0 + 500, y0 + 250, &fx, &fy));
    EXPECT_EQ(fx, 401);
    EXPECT_EQ(fy, 300);
    ASSERT_TRUE(PointerAt(x0 + 166, y0 + 0, &fx, &fy));
    EXPECT_EQ(fx, 0);
    EXPECT_EQ(fy, 0);
}

} // namespace
