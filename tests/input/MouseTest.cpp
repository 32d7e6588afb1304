// The mouse side of DXINPUT fed with device states directly: the pointer kept inside its bounds,
// move events, the double-click window, swapped buttons, the wheel, the free pointer, the game
// pad; and the set-up failures.
#include "InputTestUtil.h"

#include "Input/DxInput.h"
#include "Platform/Base/PlatBase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using inputtest::Drain;

// Feeds one made-up device state per poll and looks at the events it posts, so no window or real
// mouse is needed.
class Mouse : public ::testing::Test {
protected:
    // The shared state is wiped before DXINPUT is constructed, so that whatever the constructor
    // stores there is kept.
    void SetUp() override {
        plat::ClearFailPoints();
        DXINPUTMOUSE& m = DXInputMouse(); // the state outlives every DXINPUT: start from scratch
        m = DXINPUTMOUSE{};
        // The wipe also cleared the double-click timer. It is started again with 0 so that the
        // first press of a test does not count as a second click.
        TimeoutStart(&m.doubleClick, 0);
        queue = QueueCreate();
        input = std::make_unique<DXINPUT>(nullptr, nullptr, true, queue);
        ASSERT_TRUE(input->MousePresent());
        // Time now moves only through AdvanceManualClock, which makes the millisecond limits below
        // exact. TearDown switches it off again for other tests.
        plat::SetManualClock(true);
    }
    void TearDown() override {
        plat::SetManualClock(false);
        // The input object posts into the queue, so it has to go first.
        input.reset();
        QueueDestroy(queue, 1);
    }
    // dx, dy and dz are motion since the last poll, not positions. The buttons are states: one
    // left at its default counts as up, so a plain Poll(0, 0) also releases whatever was held.
    std::vector<IOEVE> Poll(int dx, int dy, bool left = false, bool right = false, int dz = 0) {
        plat::MouseState s{};
        s.x = dx;
        s.y = dy;
        s.z = dz;
        s.buttons[0] = left ? 0x80 : 0;
        s.buttons[1] = right ? 0x80 : 0;
        input->ApplyMouse(s);
        return Drain(queue);
    }
    MTX_QLIST* queue = nullptr;
    std::unique_ptr<DXINPUT> input;
};

// The largest position is the size minus one: 800 by 600 gives 799 and 599. From there, -9000
// stops at 0 while -1 gives 598, so each axis is limited on its own.
TEST_F(Mouse, PointerStaysInsideItsBounds) {
    Poll(5000, 5000);
    EXPECT_EQ(input->MouseX(), 639); // the start-up bounds until the screen size is set
    EXPECT_EQ(input->MouseY(), 479);
    input->SetMouseBounds(800, 600);
    auto ev = Poll(5000, 5000);
    EXPECT_EQ(input->MouseX(), 799);
    EXPECT_EQ(input->MouseY(), 599);
    Poll(-9000, -1);
    EXPECT_EQ(input->MouseX(), 0);
    EXPECT_EQ(input->MouseY(), 598);
    input->SetMousePosition(400, 300); // no event
    EXPECT_TRUE(Drain(queue).empty());
    // Motion is added to the position just set: 400 + 3 and 300 - 4.
    ev = Poll(3, -4);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].type, IOEVE_MOUSE | IOEVE_POSITION);
    EXPECT_EQ(ev[0].message, IOMSG_MOUSEMOVE);
    EXPECT_EQ(ev[0].x, 403);
    EXPECT_EQ(ev[0].y, 296);
}

TEST_F(Mouse, MoveEventsFollowChangesOfMotion) {
    // The poll compares its motion with the previous poll's: a steady motion posts once, and a
    // pointer that stops posts one more event.
    EXPECT_EQ(Poll(5, 0).size(), 1u);
    EXPECT_EQ(Poll(5, 0).size(), 0u);
    EXPECT_EQ(Poll(0, 0).size(), 1u);
    EXPECT_EQ(Poll(0, 0).size(), 0u);
}

// Order within one poll is fixed: the move, then left, then right. The move event carries the held
// buttons, while a button event carries the bits of its own change.
TEST_F(Mouse, OnePollPostsMoveThenLeftThenRight) {
    auto ev = Poll(10, 10, true, true);
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].message, IOMSG_MOUSEMOVE);
    EXPECT_EQ(ev[0].buttons, 0x11u); // right held wins
    EXPECT_EQ(ev[1].message, IOMSG_LBUTTONDOWN);
    EXPECT_EQ(ev[1].buttons, 0x09u);
    EXPECT_EQ(ev[2].message, IOMSG_RBUTTONDOWN);
    EXPECT_EQ(ev[2].buttons, 0x11u);
    // Two events although nothing moves: the motion went from 10 to 0, which counts as a change,
    // and the right button came up. The left button, still held, posts no second press.
    ev = Poll(0, 0, true, false);
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].buttons, 0x09u); // left held
    EXPECT_EQ(ev[1].message, IOMSG_RBUTTONUP);
    EXPECT_EQ(ev[1].buttons, 0x12u);
    ev = Poll(0, 0);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].message, IOMSG_LBUTTONUP);
    EXPECT_EQ(ev[0].buttons, 0x0Au);
    // Button events carry the pointer position too, here still the 10 reached by the first poll.
    EXPECT_EQ(ev[0].x, 10);
}

TEST_F(Mouse, DoubleClickWithin250Milliseconds) {
    auto messages = [](const std::vector<IOEVE>& ev) {
        std::vector<uint32_t> m;
        for (const IOEVE& e : ev)
            m.push_back(e.message);
        return m;
    };
    using V = std::vector<uint32_t>;
    EXPECT_EQ(messages(Poll(0, 0, true)), V{IOMSG_LBUTTONDOWN});
    plat::AdvanceManualClock(100);
    // The release needs a poll of its own, because a press is seen only as a change from up to
    // down.
    Poll(0, 0);
    plat::AdvanceManualClock(100);
    auto ev = Poll(0, 0, true); // 200 ms after the first press
    // The second press posts both messages, the double click first, so code that handles just the
    // plain press still gets it.
    EXPECT_EQ(messages(ev), (V{IOMSG_LBUTTONDBLCLK, IOMSG_LBUTTONDOWN}));
    EXPECT_EQ(ev[0].buttons, 0x0Cu);
    Poll(0, 0);
    plat::AdvanceManualClock(249);
    // Each press starts the window anew. The third comes 449 ms after the first but 249 ms after
    // the second, and still counts.
    EXPECT_EQ(messages(Poll(0, 0, true)), (V{IOMSG_LBUTTONDBLCLK, IOMSG_LBUTTONDOWN})); // a third one
    Poll(0, 0);
    plat::AdvanceManualClock(250);
    EXPECT_EQ(messages(Poll(0, 0, true)), V{IOMSG_LBUTTONDOWN}); // 250 ms: too late
}

TEST_F(Mouse, SwappedButtonsAndWheel) {
    // Set directly in the shared state. The swap is applied before events are made, so the order
    // is that of the logical buttons: left up, then right down.
    DXInputMouse().swapButtons = 1;
    auto ev = Poll(0, 0, false, true); // the physical right button
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].message, IOMSG_LBUTTONDOWN);
    ev = Poll(0, 0, true, false);
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].message, IOMSG_LBUTTONUP);
    EXPECT_EQ(ev[1].message, IOMSG_RBUTTONDOWN);
    DXInputMouse().swapButtons = 0;

    // The events of this poll are dropped on purpose, since it also lets go of the button held
    // above.
    Poll(0, 0, false, false, 240);
    EXPECT_EQ(input->WheelDelta(), 240); // read directly, no event
    Poll(0, 0, false, false, -120);
    // The value belongs to the latest poll and is not summed up: -120 after 240, not 120.
    EXPECT_EQ(input->WheelDelta(), -120);
    Poll(0, 0);
    EXPECT_EQ(input->WheelDelta(), 0);
}

TEST_F(Mouse, TheFreePointerFollowsTheReportedPositionInsideItsBounds) {
    input->SetMouseBounds(800, 600);
    input->SetMousePosition(400, 300);
    auto at = [this](int px, int py, bool left = false) {
        plat::MouseState s{};
        s.absolute = 1;
        s.px = px;
        s.py = py;
        s.buttons[0] = left ? 0x80 : 0;
        input->ApplyMouse(s);
        return Drain(queue);
    };
    auto ev = at(250, 140);
    EXPECT_EQ(input->MouseX(), 250);
    EXPECT_EQ(input->MouseY(), 140);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].message, IOMSG_MOUSEMOVE);
    EXPECT_EQ(ev[0].x, 250);
    EXPECT_EQ(DXInputMouse().dx, -150); // the step from where the pointer was
    EXPECT_EQ(DXInputMouse().dy, -160);
    // a position beyond the bounds stays at the edge
    at(900, -20);
    EXPECT_EQ(input->MouseX(), 799);
    EXPECT_EQ(input->MouseY(), 0);
    // A read without a position leaves the pointer where the game put it (the pad, the tutorial).
    input->SetMousePosition(100, 100);
    Poll(0, 0);
    EXPECT_EQ(input->MouseX(), 100);
    // and the next position takes it back to the system pointer, the button where it was pressed
    ev = at(640, 480, true);
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[1].message, IOMSG_LBUTTONDOWN);
    EXPECT_EQ(ev[1].x, 640);
    EXPECT_EQ(ev[1].y, 480);
}

TEST_F(Mouse, ADoubleClickCountsByWhenThePressesWereMadeNotWhenTheyWereRead) {
    auto press = [this](bool down, uint32_t madeAt) {
        plat::MouseState s{};
        s.buttons[0] = down ? 0x80 : 0;
        s.time = madeAt;
        input->ApplyMouse(s);
        std::vector<uint32_t> m;
        for (const IOEVE& e : Drain(queue))
            m.push_back(e.message);
        return m;
    };
    using V = std::vector<uint32_t>;
    const uint32_t t0 = plat::Ticks();
    EXPECT_EQ(press(true, t0), V{IOMSG_LBUTTONDOWN});
    press(false, t0 + 20);
    plat::AdvanceManualClock(900); // a slow pass of the game: both read long after
    EXPECT_EQ(press(true, t0 + 200), (V{IOMSG_LBUTTONDBLCLK, IOMSG_LBUTTONDOWN}));
    press(false, t0 + 220);
    // two presses read at once but made 300 ms apart are two clicks
    EXPECT_EQ(press(true, t0 + 520), V{IOMSG_LBUTTONDOWN});
}

TEST_F(Mouse, PadButtonsBecomePadEventsAndAHeldDirectionRepeats) {
    ASSERT_TRUE(input->PadPresent());
    auto apply = [this](std::vector<std::pair<uint8_t, bool>> changes, uint32_t now) {
        std::vector<plat::PadRecord> r;
        for (auto [b, down] : changes)
            r.push_back(plat::PadRecord{b, static_cast<uint8_t>(down ? 1 : 0), now, 0});
        input->ApplyPad(r.data(), static_cast<uint32_t>(r.size()), now);
        std::string s;
        for (const IOEVE& e : Drain(queue)) {
            EXPECT_EQ(e.type, IOEVE_PAD);
            s += std::string(s.empty() ? "" : " ") + (e.message == IOMSG_KEYDOWN ? "+" : "-") +
                 plat::PadButtonName(static_cast<plat::PadButton>(e.key)) + (e.raw != 0 ? "*" : "");
        }
        return s;
    };
    EXPECT_EQ(apply({{plat::PAD_A, true}, {plat::PAD_A, true}}, 1000),
              "+a"); // a repeated report is no change
    EXPECT_EQ(apply({{plat::PAD_A, false}, {plat::PAD_RIGHT, true}}, 1010), "-a +right");
    EXPECT_EQ(apply({}, 1409), "");
    EXPECT_EQ(apply({}, 1410), "+right*"); // 400 ms after the press
    EXPECT_EQ(apply({}, 1500), "");
    EXPECT_EQ(apply({}, 1560), "+right*");               // then every 150 ms
    EXPECT_EQ(apply({{plat::PAD_B, true}}, 1600), "+b"); // a button does not repeat, nor stop the direction
    EXPECT_EQ(apply({}, 1710), "+right*");
    EXPECT_EQ(apply({{plat::PAD_RIGHT, false}}, 1900), "-right");
    EXPECT_EQ(apply({}, 3000), "");
}

// Makes one set-up step fail per row. A failure of the interface itself leaves both devices out
// and ok at 0; a failure of one device leaves the other working and ok set.
TEST(InputSetUp, EachFailingStepLeavesItsDeviceOut) {
    struct Case {
        const char* point;
        bool ok, keyboard, mouse;
        const char* message; // null: none expected
    };
    const Case cases[] = {
        {"dinput.load", false, false, false, nullptr},
        {"dinput.entry", false, false, false, nullptr},
        {"dinput.create", false, false, false, "DXinput: Cannot Create DirectInput Interface."},
        {"dinput.kbd.create", true, false, true, "DXinput: Cannot Create DirectInput7 Keyboard Interface."},
        {"dinput.kbd.format", true, false, true, "DXinput: Cannot Set DirectInput7 Keyboard Data Format."},
        {"dinput.kbd.prop", true, false, true, "DXinput: Cannot Set DirectInput7 Keyboard Properties."},
        {"dinput.kbd.coop", true, false, true,
         "DXinput: Cannot Set DirectInput7 Keyboard Cooperative Level."},
        {"dinput.kbd.acquire", true, false, true, "DXinput: Cannot Acquire DirectInput7 Keyboard."},
        {"dinput.mouse.create", true, true, false, "DXinput: Cannot Create DirectInput7 Mouse Interface."},
        {"dinput.mouse.format", true, true, false, "DXinput: Cannot Set DirectInput7 Mouse Data Format."},
        {"dinput.mouse.coop", true, true, false, "DXinput: Cannot Set DirectInput7 Mouse Cooperative Level."},
        {"dinput.mouse.prop", true, true, false, "DXinput: Cannot Set DirectInput7 Mouse Properties."},
        {"dinput.mouse.acquire", true, true, false, "DXinput: Cannot Acquire DirectInput7 Mouse."},
        {"", true, true, true, "DXinput: DirectInput7 Keyboard Mouse initiated."},
    };
    // This test has no fixture, so it clears the mouse state left by earlier tests itself.
    DXInputMouse() = DXINPUTMOUSE{};
    MTX_QLIST* queue = QueueCreate();
    for (const Case& c : cases) {
        // A new capture for each row, so that a message from an earlier row cannot satisfy this
        // one.
        inputtest::LogCapture log;
        plat::ClearFailPoints();
        if (*c.point != '\0') plat::SetFailPoint(c.point);
        DXINPUT in(nullptr, nullptr, true, queue);
        // Cleared right after construction: the failure is meant for the set-up and must not reach
        // the Poll below or the next row.
        plat::ClearFailPoints();
        EXPECT_EQ(in.ok != 0, c.ok) << c.point;
        EXPECT_EQ(in.KeyboardPresent(), c.keyboard) << c.point;
        EXPECT_EQ(in.MousePresent(), c.mouse) << c.point;
        if (c.message != nullptr) {
            EXPECT_TRUE(log.Contains(c.message)) << c.point;
        } else {
            EXPECT_FALSE(log.Contains("DXinput")) << c.point; // silent
        }
        in.Poll(); // absent devices do nothing
        // All rows share the queue, so an event posted by one would also show up in the rows after
        // it.
        EXPECT_EQ(QueueLength(queue), 0) << c.point;
    }
    QueueDestroy(queue, 1);
}

} // namespace
