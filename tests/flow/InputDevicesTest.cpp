// The game screen played through the real devices: the window thread takes SDL's events, the
// input layer reads the devices at each pass, the screen acts on what it reads. A click shorter
// than a pass, the wheel's notches, a game controller alone (SDL's virtual joystick) and a touch
// screen alone (SDL's finger events).
#include "ScreenHarness.h"

#include "Ai/Graph.h"
#include "Gfx/GfxSys.h"
#include "Gfx/Osgfx.h"
#include "Platform/Media/PlatPad.h"
#include "Platform/Media/PlatTouch.h"
#include "Platform/Media/PlatWindow.h"
#include "Input/KeyTables.h"
#include "app/AppTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace screenharness;

namespace {

namespace fs = std::filesystem;

const std::string kTwoPeople = TwoPeople(false);
// The title menu's Play button (244 × 74 at 167, 133) and the goal box.
constexpr int kPlayX = 167, kPlayY = 133, kPlayW = 244, kPlayH = 74;
constexpr int kGoalBoxX = 740, kGoalBoxY = 70;

// A pass of the screen's loop with the devices read first, as the loop reads them.
void DevicePass(MAINMAP& screen, GLOBAL_CONTROL_BASE& control) {
    screen.PollInput();
    Pass(screen, control);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}
bool DevicePassUntil(MAINMAP& screen, GLOBAL_CONTROL_BASE& control, const std::function<bool()>& done,
                     int ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        DevicePass(screen, control);
    }
    return true;
}
void Passes(MAINMAP& screen, GLOBAL_CONTROL_BASE& control, int n) {
    for (int i = 0; i < n; ++i)
        DevicePass(screen, control);
}
// Real time for the game clock, e.g. the 250 ms between two turns of the stack tile.
void Wait(MAINMAP& screen, GLOBAL_CONTROL_BASE& control, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
        DevicePass(screen, control);
}

// Waits until the window thread has given the pad device the button's new state.
bool PadSet(plat::PadButton b, bool down) {
    if (!plat::TestPadButton(b, down)) return false;
    for (int i = 0; i < 500; ++i) {
        if (((plat::PadHeld() >> b) & 1u) == (down ? 1u : 0u)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}
// A press and release on the controller, both between two reads, then the passes that read them.
void PadPress(MAINMAP& screen, GLOBAL_CONTROL_BASE& control, plat::PadButton b) {
    ASSERT_TRUE(PadSet(b, true)) << plat::PadButtonName(b);
    ASSERT_TRUE(PadSet(b, false)) << plat::PadButtonName(b);
    Passes(screen, control, 3);
}

// A finger at frame position (x, y), in the window's coordinates.
void Finger(int finger, plat::TouchPhase phase, int x, int y) {
    int wx = x, wy = y;
    plat::FrameToWindowPoint(x, y, &wx, &wy);
    plat::TestPushTouch(finger, phase, wx, wy);
}

class InputDevices : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::make_unique<apptest::RunDir>();
        fs::remove(dir_->Path() / "data/player.cfg");
        dir_->Write("data/player.cfg", kTwoPeople);
    }
    std::unique_ptr<apptest::RunDir> dir_;
};

// The reachable field nearest to the player's own (by steps of the direction pad), -1 for none.
int NearestReachable(const BASEMAP& map, int player) {
    const int own = map.GetPlayerField(player);
    GRAPH g;
    if (!g.InitFromBoard(map)) return -1;
    int best = -1, bestSteps = 100;
    for (int row = 1; row <= 7; ++row)
        for (int column = 1; column <= 7; ++column) {
            const int f = row * 9 + column;
            const int steps = std::abs(column - own % 9) + std::abs(row - own / 9);
            if (f == own || steps >= bestSteps) continue;
            if (!g.IsReachable(map.GetUniqueId(own), map.GetUniqueId(f))) continue;
            best = f;
            bestSteps = steps;
        }
    return best;
}

} // namespace

// The pointer to frame position (x, y) and a button there, as the system reports them (in the
// window's coordinates).
void MouseButton(int button, bool down, int x, int y) {
    int wx = x, wy = y;
    plat::FrameToWindowPoint(x, y, &wx, &wy);
    plat::TestPushMouseMotion(wx, wy, 0, 0);
    plat::TestPushMouseButton(button, down, wx, wy);
}

TEST_F(InputDevices, AClickBetweenTwoPassesIsTakenAndEveryWheelNotchMovesTheSpareTile) {
    const int rc = screenharness::Run([](MAINMAP& screen, GAME_DATA&, GLOBAL_CONTROL_BASE& control) {
        Passes(screen, control, 2);
        // Pressed and let go at once on Highscores, both before the next read of the mouse.
        MouseButton(1, true, 560, 289);
        MouseButton(1, false, 560, 289);
        ASSERT_TRUE(DevicePassUntil(
            screen, control, [&] { return screen.State() == SCREEN_STATE::HIGHSCORE; }, 5000));
        Passes(screen, control, 3); // the list is shown
        KeyUp(KEY_ESCAPE);
        ASSERT_TRUE(
            DevicePassUntil(screen, control, [&] { return screen.State() == SCREEN_STATE::MAIN_MENU; }));
        Passes(screen, control, 2);
        MouseButton(1, true, kPlayX + 100, kPlayY + 30);
        MouseButton(1, false, kPlayX + 100, kPlayY + 30);
        ASSERT_TRUE(DevicePassUntil(screen, control, [&] { return screen.State() == SCREEN_STATE::GAME; }));
        GAMEMAP& map = *screen.Map();
        ASSERT_TRUE(DevicePassUntil(screen, control, [&] { return map.turn.state == TURN_START; }));
        MouseButton(1, true, kGoalBoxX, kGoalBoxY);
        MouseButton(1, false, kGoalBoxX, kGoalBoxY);
        ASSERT_TRUE(DevicePassUntil(
            screen, control, [&] { return map.turn.state == TURN_SHIFT; }, 5000));
        // Three notches turned at once move the tile three places on (each waits for the slide
        // of the one before), one more back.
        Passes(screen, control, 3);
        int slot = map.GetStackSlot();
        for (int i = 0; i < 3; ++i)
            slot = map.NextInsertSlot(slot);
        plat::TestPushWheel(-3);
        EXPECT_TRUE(DevicePassUntil(
            screen, control, [&] { return map.GetStackSlot() == slot; }, 5000))
            << "three notches down: at slot " << map.GetStackSlot() << ", not " << slot;
        Wait(screen, control, 600);
        EXPECT_EQ(map.GetStackSlot(), slot) << "and no more";
        plat::TestPushWheel(1);
        EXPECT_TRUE(DevicePassUntil(
            screen, control, [&] { return map.GetStackSlot() == map.PrevInsertSlot(slot); }, 5000))
            << "one notch up";
    });
    EXPECT_EQ(rc, 0);
}

TEST_F(InputDevices, AGameControllerAloneChoosesInTheMenuAndPlaysAWholeTurn) {
    const int rc = screenharness::Run([](MAINMAP& screen, GAME_DATA& data, GLOBAL_CONTROL_BASE& control) {
        Passes(screen, control, 2); // the title menu appears
        ASSERT_TRUE(plat::TestPadAttach());
        ASSERT_TRUE(DevicePassUntil(
            screen, control, [] { return plat::PadConnected() == 1; }, 3000));

        // The direction pad goes from button to button: from the screen's centre up to New game,
        // up again to Play, which shows its focus; A presses it.
        PadPress(screen, control, plat::PAD_UP);
        PadPress(screen, control, plat::PAD_UP);
        const int x = dx_input->MouseX(), y = dx_input->MouseY();
        EXPECT_EQ(x, kPlayX + kPlayW / 2);
        EXPECT_EQ(y, kPlayY + kPlayH / 2);
        OSGFX* frame = screen.Frame();
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->Lock(), 0);
        const uint32_t ring = frame->GetPixel(kPlayX - 3, kPlayY + 30),
                       inside = frame->GetPixel(kPlayX + 5, kPlayY + 30);
        frame->Unlock();
        EXPECT_EQ(ring, gfxsys->ColorRGB(255, 214, 80)) << "the focus frame around Play";
        EXPECT_NE(inside, ring);
        EXPECT_EQ(screen.State(), SCREEN_STATE::MAIN_MENU);
        PadPress(screen, control, plat::PAD_A);
        ASSERT_TRUE(DevicePassUntil(screen, control, [&] { return screen.State() == SCREEN_STATE::GAME; }));

        // A person's turn begins with A on the goal box.
        GAMEMAP& map = *screen.Map();
        ASSERT_TRUE(DevicePassUntil(screen, control, [&] { return map.turn.state == TURN_START; }));
        const int p = map.GetCurrentPlayer();
        ASSERT_TRUE(PadSet(plat::PAD_A, true));
        ASSERT_TRUE(DevicePassUntil(
            screen, control, [&] { return map.turn.state == TURN_SHIFT; }, 5000));
        ASSERT_TRUE(PadSet(plat::PAD_A, false));
        Passes(screen, control, 3);

        // Shift: right moves the spare tile to the next insert place, B turns it, A pushes it in.
        // The tile is turned (and at every fourth turn moved on) until the push leaves the
        // figure a field to walk to.
        const int slot = map.GetStackSlot();
        PadPress(screen, control, plat::PAD_RIGHT);
        EXPECT_NE(map.GetStackSlot(), slot);
        for (int turns = 1;; ++turns) {
            ASSERT_LT(turns, 48) << "no push leaves the figure a step";
            const int at = map.GetStackSlot(), bounds = map.GetStackTile()->GetBounds();
            Wait(screen, control, 300); // the 250 ms between two moves of the tile
            PadPress(screen, control, plat::PAD_B);
            EXPECT_EQ(map.GetStackTile()->GetBounds(), RotateBoundsCW(bounds)) << "turned clockwise";
            EXPECT_EQ(map.GetStackSlot(), at);
            BASEMAP after(map);
            if (after.ShiftMap(true) && NearestReachable(after, p) >= 0) break;
            if (turns % 4 == 0) {
                Wait(screen, control, 300);
                PadPress(screen, control, plat::PAD_RIGHT);
            }
        }
        Wait(screen, control, 300);
        PadPress(screen, control, plat::PAD_A);
        ASSERT_TRUE(DevicePassUntil(screen, control, [&] { return map.turn.state == TURN_MOVE; }));
        ASSERT_TRUE(DevicePassUntil(screen, control, [&] { return !map.IsAnimationRunning(); }));

        // Move: the direction pad walks the target field to a reachable one (the pointer on it),
        // A walks there, B ends the move.
        const int own = map.GetPlayerField(p);
        const int target = NearestReachable(map, p);
        ASSERT_GE(target, 0) << "the board leaves the figure no step";
        for (int c = own % 9; c != target % 9; c += c < target % 9 ? 1 : -1)
            PadPress(screen, control, c < target % 9 ? plat::PAD_RIGHT : plat::PAD_LEFT);
        for (int r = own / 9; r != target / 9; r += r < target / 9 ? 1 : -1)
            PadPress(screen, control, r < target / 9 ? plat::PAD_DOWN : plat::PAD_UP);
        int tx = 0, ty = 0;
        map.FieldToScreen(target, tx, ty);
        EXPECT_EQ(dx_input->MouseX(), std::clamp(tx, 0, 799));
        EXPECT_EQ(dx_input->MouseY(), std::clamp(ty, 0, 599));
        EXPECT_EQ(map.GetPlayerField(p), own) << "the target alone does not walk";
        PadPress(screen, control, plat::PAD_A);
        ASSERT_TRUE(DevicePassUntil(
            screen, control, [&] { return map.GetPlayerField(p) == target; }, 15000))
            << "from " << own << " to " << target;
        PadPress(screen, control, plat::PAD_B);
        ASSERT_TRUE(DevicePassUntil(
            screen, control, [&] { return map.turn.state == TURN_START && map.GetCurrentPlayer() != p; },
            20000));
        EXPECT_EQ(data.paused, 0);

        // Start opens the game menu, where B closes it again.
        PadPress(screen, control, plat::PAD_START);
        EXPECT_EQ(screen.State(), SCREEN_STATE::INGAME_MENU);
        Passes(screen, control, 2);
        PadPress(screen, control, plat::PAD_B);
        EXPECT_EQ(screen.State(), SCREEN_STATE::GAME);
        plat::TestPadDetach();
    });
    EXPECT_EQ(rc, 0);
}

TEST_F(InputDevices, ATouchScreenAloneTapsAMenuButtonAndRightClicksTheSpareTile) {
    const int rc = screenharness::Run([](MAINMAP& screen, GAME_DATA&, GLOBAL_CONTROL_BASE& control) {
        Passes(screen, control, 2);
        Finger(0, plat::TOUCH_DOWN, kPlayX + 100, kPlayY + 30);
        Finger(0, plat::TOUCH_UP, kPlayX + 100, kPlayY + 30);
        ASSERT_TRUE(DevicePassUntil(screen, control, [&] { return screen.State() == SCREEN_STATE::GAME; }));
        GAMEMAP& map = *screen.Map();
        ASSERT_TRUE(DevicePassUntil(screen, control, [&] { return map.turn.state == TURN_START; }));
        Finger(0, plat::TOUCH_DOWN, kGoalBoxX, kGoalBoxY);
        Finger(0, plat::TOUCH_UP, kGoalBoxX, kGoalBoxY);
        ASSERT_TRUE(DevicePassUntil(
            screen, control, [&] { return map.turn.state == TURN_SHIFT; }, 5000));

        // A long press on the spare tile turns it (its right click), as does a tap of two fingers.
        int sx = 0, sy = 0;
        map.FieldToScreen(map.GetStackField(), sx, sy);
        const int slot = map.GetStackSlot();
        int bounds = map.GetStackTile()->GetBounds();
        Finger(0, plat::TOUCH_DOWN, sx, sy);
        Wait(screen, control, static_cast<int>(plat::TOUCH_LONG_PRESS_MS) + 200);
        EXPECT_EQ(map.GetStackTile()->GetBounds(), RotateBoundsCW(bounds))
            << "turned while the finger is down";
        Finger(0, plat::TOUCH_UP, sx, sy);
        Wait(screen, control, 300);
        EXPECT_EQ(map.GetStackTile()->GetBounds(), RotateBoundsCW(bounds)) << "and not again at the release";
        bounds = map.GetStackTile()->GetBounds();
        Finger(0, plat::TOUCH_DOWN, sx, sy);
        Finger(1, plat::TOUCH_DOWN, sx + 30, sy);
        Finger(1, plat::TOUCH_UP, sx + 30, sy);
        Finger(0, plat::TOUCH_UP, sx, sy);
        Wait(screen, control, 300);
        EXPECT_EQ(map.GetStackTile()->GetBounds(), RotateBoundsCW(bounds));
        EXPECT_EQ(map.GetStackSlot(), slot);

        // A drag moves the pointer without a click: the tile stays where it is.
        Finger(0, plat::TOUCH_DOWN, 400, 300);
        Finger(0, plat::TOUCH_MOVE, 450, 320);
        Finger(0, plat::TOUCH_MOVE, 500, 350);
        Finger(0, plat::TOUCH_UP, 500, 350);
        Passes(screen, control, 4);
        EXPECT_EQ(dx_input->MouseX(), 500);
        EXPECT_EQ(dx_input->MouseY(), 350);
        EXPECT_EQ(map.GetStackSlot(), slot);
        EXPECT_EQ(map.turn.state, TURN_SHIFT);
    });
    EXPECT_EQ(rc, 0);
}
