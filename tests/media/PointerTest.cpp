// The mouse device as the window thread fills it under the dummy video driver: every click between
// two reads kept, the wheel a notch a read, positions through the scaling, the system pointer over
// the frame and the bars, the grab; touches as pointer actions; game controllers found, read and
// lost through SDL's virtual joystick.
#include "Platform/Media/PlatInput.h"
#include "Platform/Media/PlatPad.h"
#include "Platform/Media/PlatTouch.h"
#include "Platform/Media/PlatWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<plat::Msg> g_messages;

intptr_t Proc(plat::Window* w, uint32_t msg, uintptr_t wp, intptr_t lp) {
    g_messages.push_back(plat::Msg{msg, wp, lp, 0});
    return msg == plat::MSG_CLOSE ? plat::DefWindowProc(w, msg, wp, lp) : 0;
}

class Pointer : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = plat::GetMediaSettings();
        plat::MediaSettings s = saved_;
        s.windowed = true; // an 800 × 600 window: window coordinates are frame coordinates
        s.frameMs = 0;
        s.grabPointer = grab_;
        plat::SetMediaSettings(s);
        ASSERT_TRUE(plat::VideoInit());
        win_ = plat::WindowCreate("CORVELLAN", Proc, nullptr, nullptr, nullptr);
        ASSERT_NE(win_, nullptr);
        ASSERT_EQ(plat::MouseOpen(), plat::RESULT_OK);
        ASSERT_EQ(plat::MouseAcquire(true), plat::RESULT_OK);
        Pump(30);
        g_messages.clear();
    }
    void TearDown() override {
        plat::MouseClose();
        plat::VideoQuit();
        plat::SetMediaSettings(saved_);
    }
    // The window thread's work (this thread here) for ms, or until pred holds.
    void Pump(int ms = 60, const std::function<bool()>& pred = nullptr) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            plat::Msg m;
            if (plat::PeekMessage(&m, 2)) plat::DispatchMessage(win_, m);
            if (pred && pred()) return;
        }
    }
    plat::MouseState Read() {
        plat::MouseState st{};
        EXPECT_EQ(plat::MouseRead(&st), plat::RESULT_OK);
        return st;
    }
    // The left and right buttons over successive reads, until one changes nothing ("L" held, "R"
    // held, "-" neither), each read as "<buttons>@x,y" when it brought a position.
    std::string Reads(int most = 12) {
        std::string out;
        for (int i = 0; i < most; ++i) {
            const plat::MouseState st = Read();
            if (st.absolute == 0 && st.x == 0 && st.y == 0 && st.z == 0 && st.buttons[0] == last_[0] &&
                st.buttons[1] == last_[1])
                break;
            last_[0] = st.buttons[0];
            last_[1] = st.buttons[1];
            std::string b = std::string(st.buttons[0] ? "L" : "") + (st.buttons[1] ? "R" : "");
            if (b.empty()) b = "-";
            if (st.absolute) b += "@" + std::to_string(st.px) + "," + std::to_string(st.py);
            out += (out.empty() ? "" : " ") + b;
        }
        return out;
    }
    bool grab_ = false;
    plat::MediaSettings saved_;
    plat::Window* win_ = nullptr;
    uint8_t last_[2] = {0, 0};
};

class GrabbedPointer : public Pointer {
protected:
    void SetUp() override {
        grab_ = true;
        Pointer::SetUp();
    }
};

TEST_F(Pointer, EveryClickBetweenTwoReadsArrivesAsAPressAndALaterRelease) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, bool>> buttons; // SDL button, down
        const char* reads;
    };
    const Case cases[] = {
        {"a click with no time between press and release", {{1, true}, {1, false}}, "L@300,200 -"},
        {"a double click", {{1, true}, {1, false}, {1, true}, {1, false}}, "L@300,200 - L -"},
        {"left and right pressed together, then left let go",
         {{1, true}, {3, true}, {1, false}},
         "LR@300,200 R"},
        {"a press without its release", {{3, true}}, "R@300,200"},
    };
    for (const Case& c : cases) {
        plat::TestPushMouseMotion(300, 200, 0, 0);
        for (auto [button, down] : c.buttons)
            plat::TestPushMouseButton(button, down, 300, 200);
        Pump();
        EXPECT_EQ(Reads(), c.reads) << c.what;
        plat::TestPushMouseButton(3, false, 300, 200); // let go of everything for the next case
        Pump();
        Reads();
    }
}

TEST_F(Pointer, AButtonIsSeenWhereItChangedAndTheWheelGivesANotchARead) {
    // Pressed at one place, dragged, let go at another, all between two reads: the press comes with
    // where it was made, the motion after it waits for the next read.
    plat::TestPushMouseMotion(10, 10, 0, 0);
    plat::TestPushMouseButton(1, true, 10, 10);
    plat::TestPushMouseMotion(50, 60, 0, 0);
    plat::TestPushMouseMotion(70, 80, 0, 0);
    plat::TestPushMouseButton(1, false, 70, 80);
    Pump();
    EXPECT_EQ(Reads(), "L@10,10 -@70,80");

    plat::TestPushWheel(3);
    plat::TestPushWheel(-1);
    Pump();
    std::vector<int> z;
    for (int i = 0; i < 6; ++i)
        z.push_back(Read().z);
    EXPECT_EQ(z, (std::vector<int>{120, 120, 120, -120, 0, 0}));
}

TEST_F(Pointer, AFullQueueKeepsTheNewestState) {
    // More changes than the device keeps: the oldest are folded, the last state is right.
    for (int i = 0; i < 200; ++i) {
        plat::TestPushMouseButton(1, true, 5, 5);
        plat::TestPushMouseButton(1, false, 5, 5);
    }
    plat::TestPushMouseButton(3, true, 5, 5);
    Pump(200);
    int reads = 0;
    plat::MouseState st{};
    for (; reads < 1000; ++reads) {
        st = Read();
        if (st.buttons[1] != 0) break;
    }
    EXPECT_LE(reads, static_cast<int>(plat::MOUSE_RECORD_LIMIT));
    EXPECT_EQ(st.buttons[0], 0);
    EXPECT_EQ(st.buttons[1], 0x80);
}

TEST_F(Pointer, PositionsGoThroughTheScalingAndTheSystemPointerShowsOnlyOverTheBars) {
    plat::WindowSetSize(win_, 1000, 500); // the frame as 667 × 500 at x 166, bars left and right
    Pump(100, [this] {
        int w = 0, h = 0;
        plat::WindowGetRect(win_, nullptr, nullptr, &w, &h);
        return w == 1000;
    });
    struct Case {
        int x, y;     // window
        int fx, fy;   // frame, clamped
        bool visible; // the system pointer
    };
    const Case cases[] = {
        {500, 250, 401, 300, false}, {166, 0, 0, 0, false},       {10, 250, 0, 300, true},
        {999, 499, 799, 599, true},  {832, 499, 799, 599, false},
    };
    for (const Case& c : cases) {
        plat::TestPushMouseMotion(c.x, c.y, 0, 0);
        Pump();
        const plat::MouseState st = Read();
        EXPECT_EQ(st.absolute, 1) << c.x << "," << c.y;
        EXPECT_EQ(st.px, c.fx) << c.x << "," << c.y;
        EXPECT_EQ(st.py, c.fy) << c.x << "," << c.y;
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE, c.visible) << c.x << "," << c.y;
    }
}

TEST_F(GrabbedPointer, TheGrabReadsRelativeMotionAsTheClassicDeviceDid) {
    EXPECT_TRUE(plat::MouseExclusive());
    EXPECT_TRUE(plat::MouseRelative());
    plat::TestPushMouseMotion(100, 100, 5, -3);
    plat::TestPushMouseMotion(400, 300, 2, 1);
    plat::TestPushMouseButton(1, true, 400, 300);
    Pump();
    plat::MouseState st = Read();
    EXPECT_EQ(st.absolute, 0); // no position: the motion alone counts
    EXPECT_EQ(st.x, 7);
    EXPECT_EQ(st.y, -2);
    EXPECT_EQ(st.buttons[0], 0x80);
    // Released, the grab goes with the device; acquired without exclusive access there is none.
    ASSERT_EQ(plat::MouseUnacquire(), plat::RESULT_OK);
    EXPECT_FALSE(plat::MouseRelative());
    ASSERT_EQ(plat::MouseAcquire(false), plat::RESULT_OK);
    EXPECT_FALSE(plat::MouseRelative());
}

TEST_F(Pointer, ThePlayersSettingSwitchesTheGrabWhileTheMouseIsRead) {
    EXPECT_FALSE(plat::MouseRelative());
    plat::SetPointerGrab(true);
    EXPECT_TRUE(plat::MouseRelative());
    EXPECT_TRUE(plat::GetMediaSettings().grabPointerChosen); // the installation's default keeps out now
    Pump(); // the switch to relative mode drops the motion that waits (SDL's own rule)
    plat::TestPushMouseMotion(300, 300, 4, 6);
    Pump();
    plat::MouseState st = Read();
    EXPECT_EQ(st.absolute, 0);
    EXPECT_EQ(st.x, 4);
    plat::SetPointerGrabDefault(false);
    EXPECT_TRUE(plat::GetMediaSettings().grabPointer);
    plat::SetPointerGrab(false);
    EXPECT_FALSE(plat::MouseRelative());
    Pump();
    plat::TestPushMouseMotion(310, 320, 10, 20);
    Pump();
    st = Read();
    EXPECT_EQ(st.absolute, 1);
    EXPECT_EQ(st.px, 310);
}

// ---- touch ---------------------------------------------------------------------------------------

std::string Actions(const std::vector<plat::TouchAction>& a) {
    std::string s;
    for (const plat::TouchAction& t : a) {
        const char* k = t.kind == plat::TouchAction::Move        ? "move"
                        : t.kind == plat::TouchAction::LeftClick ? "left"
                                                                 : "right";
        s += (s.empty() ? "" : " ") + std::string(k) + "@" + std::to_string(t.x) + "," + std::to_string(t.y);
    }
    return s;
}

TEST(Touch, GesturesBecomePointerActions) {
    struct Event {
        char kind; // d down, m move, u up, t tick
        int finger, x, y;
        uint32_t at;
    };
    struct Case {
        const char* what;
        std::vector<Event> events;
        const char* actions;
    };
    const Case cases[] = {
        {"a tap", {{'d', 1, 100, 100, 0}, {'u', 1, 101, 99, 80}}, "move@100,100 left@100,100"},
        {"a tap that wobbles within the drag distance",
         {{'d', 1, 100, 100, 0}, {'m', 1, 108, 92, 40}, {'u', 1, 105, 95, 90}},
         "move@100,100 left@100,100"},
        {"a press held still becomes a right click at 600 ms",
         {{'d', 1, 200, 150, 0},
          {'t', 0, 0, 0, 599},
          {'t', 0, 0, 0, 600},
          {'t', 0, 0, 0, 700},
          {'u', 1, 200, 150, 900}},
         "move@200,150 right@200,150"},
        {"a long press without time passing in between is a right click at the release",
         {{'d', 1, 200, 150, 0}, {'u', 1, 200, 150, 650}},
         "move@200,150 right@200,150"},
        {"a drag moves the pointer and clicks nothing",
         {{'d', 1, 100, 100, 0},
          {'m', 1, 130, 100, 50},
          {'m', 1, 160, 120, 100},
          {'t', 0, 0, 0, 800},
          {'u', 1, 160, 120, 900}},
         "move@100,100 move@130,100 move@160,120 move@160,120"},
        {"two fingers tapped together are a right click where the first touched",
         {{'d', 1, 300, 300, 0},
          {'d', 2, 340, 300, 30},
          {'t', 0, 0, 0, 700},
          {'u', 2, 340, 300, 750},
          {'u', 1, 300, 300, 760}},
         "move@300,300 right@300,300"},
        {"two fingers that move are no tap",
         {{'d', 1, 300, 300, 0},
          {'d', 2, 340, 300, 30},
          {'m', 2, 400, 300, 60},
          {'u', 2, 400, 300, 90},
          {'u', 1, 300, 300, 100}},
         "move@300,300"},
        {"a finger reported down twice, and one never down",
         {{'d', 1, 10, 20, 0}, {'d', 1, 10, 20, 5}, {'u', 9, 0, 0, 6}, {'u', 1, 10, 20, 50}},
         "move@10,20 left@10,20"},
    };
    for (const Case& c : cases) {
        plat::TouchGestures g;
        std::vector<plat::TouchAction> out;
        for (const Event& e : c.events) {
            if (e.kind == 'd') g.Down(e.finger, e.x, e.y, e.at, &out);
            if (e.kind == 'm') g.Move(e.finger, e.x, e.y, e.at, &out);
            if (e.kind == 'u') g.Up(e.finger, e.x, e.y, e.at, &out);
            if (e.kind == 't') g.Tick(e.at, &out);
        }
        EXPECT_EQ(Actions(out), c.actions) << c.what;
        EXPECT_FALSE(g.Active()) << c.what;
    }
}

TEST_F(Pointer, TouchesReachTheDeviceAndTheWindow) {
    plat::TestPushTouch(0, plat::TOUCH_DOWN, 200, 150);
    plat::TestPushTouch(0, plat::TOUCH_UP, 200, 150);
    Pump();
    EXPECT_EQ(Reads(), "L@200,150 -");
    // held: the right click comes while the finger is still down
    plat::TestPushTouch(0, plat::TOUCH_DOWN, 400, 300);
    Pump(plat::TOUCH_LONG_PRESS_MS + 150);
    EXPECT_EQ(Reads(), "R@400,300 -");
    plat::TestPushTouch(0, plat::TOUCH_UP, 400, 300);
    Pump();
    EXPECT_EQ(Reads(), "");
    // While the device is not acquired exclusively the window hears the touches.
    ASSERT_EQ(plat::MouseUnacquire(), plat::RESULT_OK);
    g_messages.clear();
    plat::TestPushTouch(3, plat::TOUCH_DOWN, 50, 60);
    plat::TestPushTouch(4, plat::TOUCH_DOWN, 90, 60);
    plat::TestPushTouch(4, plat::TOUCH_UP, 90, 60);
    plat::TestPushTouch(3, plat::TOUCH_UP, 50, 60);
    Pump(100, [] { return !g_messages.empty() && g_messages.back().message == plat::MSG_RBUTTONUP; });
    std::vector<uint32_t> buttons;
    for (const plat::Msg& m : g_messages)
        if (m.message != plat::MSG_MOUSEMOVE) buttons.push_back(m.message);
    EXPECT_EQ(buttons, (std::vector<uint32_t>{plat::MSG_RBUTTONDOWN, plat::MSG_RBUTTONUP}));
    ASSERT_FALSE(g_messages.empty());
    EXPECT_EQ(plat::PointX(g_messages.back().lParam), 50);
    EXPECT_EQ(plat::PointY(g_messages.back().lParam), 60);
}

TEST_F(GrabbedPointer, ATouchBringsItsPositionEvenWhileThePointerIsGrabbed) {
    plat::TestPushTouch(0, plat::TOUCH_DOWN, 640, 480);
    plat::TestPushTouch(0, plat::TOUCH_UP, 640, 480);
    Pump();
    EXPECT_EQ(Reads(), "L@640,480 -");
}

// ---- game controllers ----------------------------------------------------------------------------

class Pad : public Pointer {
protected:
    void SetUp() override {
        Pointer::SetUp();
        ASSERT_EQ(plat::PadOpen(), plat::RESULT_OK);
        ASSERT_TRUE(plat::TestPadAttach()) << SDL_GetError();
        Pump(1000, [] { return plat::PadConnected() == 1; });
        ASSERT_EQ(plat::PadConnected(), 1);
        Records(); // nothing yet
    }
    void TearDown() override {
        plat::TestPadDetach();
        plat::PadClose();
        Pointer::TearDown();
    }
    // Sets a button and lets the window thread see it.
    void Button(plat::PadButton b, bool down) {
        ASSERT_TRUE(plat::TestPadButton(b, down));
        Pump(500, [b, down] { return ((plat::PadHeld() >> b) & 1u) == (down ? 1u : 0u); });
    }
    void Stick(int x, int y) {
        ASSERT_TRUE(plat::TestPadStick(x, y));
        Pump(80);
    }
    // One read as "+name" / "-name" per record.
    std::string Records() {
        plat::PadRecord r[16];
        uint32_t n = 16;
        EXPECT_EQ(plat::PadRead(r, &n), plat::RESULT_OK);
        std::string s;
        for (uint32_t i = 0; i < n; ++i)
            s += std::string(s.empty() ? "" : " ") + (r[i].down ? "+" : "-") +
                 plat::PadButtonName(static_cast<plat::PadButton>(r[i].button));
        return s;
    }
};

TEST_F(Pad, ButtonsAndTheStickBecomeRecordsAndAPressAndReleaseComeOneReadApart) {
    Button(plat::PAD_A, true);
    Button(plat::PAD_A, false);
    Button(plat::PAD_START, true);
    EXPECT_EQ(Records(), "+a");
    EXPECT_EQ(Records(), "-a +start");
    EXPECT_EQ(Records(), "");
    Button(plat::PAD_START, false);
    EXPECT_EQ(Records(), "-start");

    // The stick is the direction pad: on past half way, off below a third.
    struct Case {
        int x, y;
        const char* records;
    };
    const Case cases[] = {{30000, 0, "+right"},      {12000, 0, ""},
                          {5000, 0, "-right"},       {0, -20000, "+up"},
                          {-20000, -20000, "+left"}, {0, 0, "-left -up"}};
    for (const Case& c : cases) {
        Stick(c.x, c.y);
        EXPECT_EQ(Records(), c.records) << c.x << "," << c.y;
    }
    // The direction pad and the stick hold one direction together.
    Button(plat::PAD_DOWN, true);
    Stick(0, 32767);
    Button(plat::PAD_DOWN, false);
    EXPECT_EQ(Records(), "+down");
    Stick(0, 0);
    EXPECT_EQ(Records(), "-down");
    EXPECT_STREQ(plat::PadButtonName(plat::PadButtonFromName("LB")), "lb");
    EXPECT_EQ(plat::PadButtonFromName("trigger"), plat::PAD_BUTTON_COUNT);
}

TEST_F(Pad, ALostControllerOrALostFocusLetsGoOfWhatWasHeld) {
    Button(plat::PAD_X, true);
    EXPECT_EQ(Records(), "+x");
    plat::TestPushFocus(false);
    Pump(100);
    EXPECT_EQ(Records(), "-x");
    plat::TestPushFocus(true);
    Pump(100);
    EXPECT_EQ(Records(), "+x"); // still held when the window is in front again
    plat::TestPadDetach();
    Pump(1000, [] { return plat::PadConnected() == 0; });
    EXPECT_EQ(plat::PadConnected(), 0);
    EXPECT_EQ(Records(), "-x");
    // and plugged in again
    ASSERT_TRUE(plat::TestPadAttach());
    Pump(1000, [] { return plat::PadConnected() == 1; });
    EXPECT_EQ(plat::PadConnected(), 1);
    Button(plat::PAD_B, true);
    EXPECT_EQ(Records(), "+b");
}

} // namespace
