// The game screen played with a game pad. The pad does what the keyboard and the mouse do, by
// handing the screen's input the same events:
//   menus, lists, requesters  the direction pad moves the pointer from control to control (the
//                             focus is framed), A is the left button there, B, Back and Start are
//                             Escape
//   shift phase               left/up and right/down move the spare tile to the previous / next
//                             insert place (Left / Right), A pushes it in (Return), B turns it
//                             (Down)
//   move phase                the direction pad moves the target field (the pointer shows it),
//                             A walks there, B ends the move (Enter)
//   a person's turn begins    A presses the goal box, as the mouse does
//   in the game               X switches the close-up (F12), Y and Start open the game menu
//                             (Escape)
// The left stick acts as the direction pad (the platform layer makes it one).
#include "Flow/MainMap.h"

#include "App/App.h"
#include "App/GlobalControlBase.h"
#include "Flow/ScreenHost.h"
#include "Game/GameMap.h"
#include "Gfx/GfxSys.h"
#include "Gfx/Osgfx.h"
#include "Gui/GuiNavigator.h"
#include "Gui/GuiObject.h"
#include "Input/InputEvent.h"
#include "Input/KeyTables.h"
#include "Puzzle/Tutorial.h"

#include <algorithm>

static_assert((IOEVE_PAD & IOEVE_SYNTHETIC) == 0, "the pad's events are not the tutorial's pointer events");

namespace {

bool Direction(uint32_t b, int* dx, int* dy) {
    *dx = b == IOPAD_LEFT ? -1 : b == IOPAD_RIGHT ? 1 : 0;
    *dy = b == IOPAD_UP ? -1 : b == IOPAD_DOWN ? 1 : 0;
    return *dx != 0 || *dy != 0;
}

} // namespace

void MAINMAP::Synthesize(uint32_t type, uint32_t message, uint32_t key, uint32_t buttons) {
    IOEVE e{};
    e.type = type;
    e.message = message;
    e.key = key;
    e.buttons = buttons;
    e.x = mouseX_;
    e.y = mouseY_;
    HandleInput(&e);
}

void MAINMAP::PadPointerTo(int x, int y) {
    x = std::clamp(x, 0, screen_width - 1);
    y = std::clamp(y, 0, screen_height - 1);
    host_->MovePointer(x, y);
    // The GUI follows the pointer by its motion events (hover looks, the set-up's help lines).
    Synthesize(IOEVE_MOUSE | IOEVE_POSITION | IOEVE_MOTION, IOMSG_MOUSEMOVE, 0, 0);
}

// A holds the left button as long as it is held itself, so that what waits for the button to be
// down (the goal box) sees it down for a pass, as with the mouse.
void MAINMAP::PadLeftDown() {
    Synthesize(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONDOWN, 0, IOBTN_LEFT | IOBTN_PRESSED);
    padLeftHeld_ = true;
}

void MAINMAP::HandlePad(const IOEVE& e) {
    if (control_->active_frame == nullptr || control_->active_frame->id != PRGFRAME_GAME_SCREEN) return;
    if (e.message != IOMSG_KEYDOWN) { // the pad acts on presses, but for the button A holds
        if (e.key == IOPAD_A && padLeftHeld_) {
            padLeftHeld_ = false;
            Synthesize(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONUP, 0, IOBTN_LEFT | IOBTN_RELEASED);
        }
        return;
    }
    int dx = 0, dy = 0;
    const bool direction = Direction(e.key, &dx, &dy);
    if (e.raw != 0 && !direction) return; // only the directions repeat
    const bool menus = state_ != SCREEN_STATE::GAME || (gui_ && gui_->modal != nullptr);
    if (menus)
        PadInMenus(e.key);
    else
        PadInGame(e.key, e.raw != 0);
    padShown_ = menus;
}

void MAINMAP::PadInMenus(uint32_t button) {
    if (!gui_) return;
    int dx = 0, dy = 0;
    const std::vector<gui::Target> targets = gui::Targets(*gui_);
    if (Direction(button, &dx, &dy)) {
        const int next = gui::Step(targets, mouseX_, mouseY_, dx, dy);
        if (next >= 0) {
            const gui::Target& t = targets[static_cast<size_t>(next)];
            PadPointerTo(t.CentreX(), t.CentreY());
        }
        return;
    }
    switch (button) {
    case IOPAD_A: {
        if (gui::TargetAt(targets, mouseX_, mouseY_) < 0) {
            // Nothing has the focus yet: the first press shows where it is.
            const int near = gui::Nearest(targets, mouseX_, mouseY_);
            if (near >= 0)
                PadPointerTo(targets[static_cast<size_t>(near)].CentreX(),
                             targets[static_cast<size_t>(near)].CentreY());
            return;
        }
        PadLeftDown();
        break;
    }
    case IOPAD_B:
    case IOPAD_BACK:
    case IOPAD_START:
        Synthesize(IOEVE_KEYUP, IOMSG_KEYUP, static_cast<uint32_t>(KEY_ESCAPE), 0);
        break;
    default:
        break;
    }
}

void MAINMAP::PadInGame(uint32_t button, bool repeat) {
    auto press = [this](int16_t key) {
        Synthesize(IOEVE_KEYDOWN, IOMSG_KEYDOWN, static_cast<uint32_t>(key), 0);
    };
    auto release = [this](int16_t key) {
        Synthesize(IOEVE_KEYUP, IOMSG_KEYUP, static_cast<uint32_t>(key), 0);
    };
    int dx = 0, dy = 0;
    const bool direction = Direction(button, &dx, &dy);
    if (!repeat) {
        if (button == IOPAD_Y || button == IOPAD_START) {
            release(KEY_ESCAPE);
            return;
        }
        if (button == IOPAD_X) {
            release(KEY_F12);
            return;
        }
    }
    if (map_->turn.state == TURN_START) {
        // A person's turn begins with a press on the goal box: A presses it.
        if (button == IOPAD_A && !map_->IsAIPlayer(map_->GetCurrentPlayer())) {
            const corv::ScreenArea& box = corv::ScreenInput::kGoalBoxArea;
            PadPointerTo(box.x + box.w / 2, box.y + box.h / 2);
            PadLeftDown();
        }
        return;
    }
    if (ShiftPhase()) {
        if (direction) {
            press(dx + dy < 0 ? KEY_LEFT : KEY_RIGHT);
        } else if (button == IOPAD_A) {
            release(KEY_RETURN);
        } else if (button == IOPAD_B) {
            press(KEY_DOWN);
        }
        return;
    }
    if (!MovePhase()) return;
    if (direction) {
        PadMoveTarget(dx + 9 * dy);
    } else if (button == IOPAD_A) {
        PadMoveTarget(0);
        if (TutorialRuns()) {
            // The tutorial waits for clicks on fields: the pointer stands on the target.
            PadLeftDown();
        } else if (!data_->paused && padTarget_ != map_->GetPlayerField(map_->GetCurrentPlayer())) {
            // The keyboard's target field, taken as a click on it would be.
            data_->cursor_field = padTarget_;
            data_->cursor_moved = 1;
            data_->cursor_forced = 1;
        }
    } else if (button == IOPAD_B) {
        release(KEY_NUMPADENTER);
    }
}

void MAINMAP::PadMoveTarget(int delta) {
    const int p = map_->GetCurrentPlayer();
    const int here = map_->GetPlayerField(p);
    // A new turn, or the figure walked: the target starts on the figure.
    if (padTarget_ < 0 || p != padPlayer_ || here != padFrom_) {
        padTarget_ = here;
        padPlayer_ = p;
        padFrom_ = here;
    }
    const int column = padTarget_ % 9 + (delta == 1 ? 1 : delta == -1 ? -1 : 0);
    const int row = padTarget_ / 9 + (delta == 9 ? 1 : delta == -9 ? -1 : 0);
    if (column >= 1 && column <= 7 && row >= 1 && row <= 7) padTarget_ = row * 9 + column;
    int x = 0, y = 0;
    map_->FieldToScreen(padTarget_, x, y);
    PadPointerTo(x, y);
}

void MAINMAP::DrawPadFocus() {
    if (!padShown_ || !gui_ || offscreen_ == nullptr || gfxsys == nullptr) return;
    if (state_ == SCREEN_STATE::GAME && gui_->modal == nullptr) return;
    const std::vector<gui::Target> targets = gui::Targets(*gui_);
    const int at = gui::TargetAt(targets, mouseX_, mouseY_);
    if (at >= 0) gui::DrawFocus(offscreen_, targets[static_cast<size_t>(at)], gfxsys->ColorRGB(255, 214, 80));
}
