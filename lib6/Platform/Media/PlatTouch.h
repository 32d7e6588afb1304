// Media layer, touch part: what the fingers on a touch screen mean for the pointer.
//
//   a tap (one finger down and up again within TOUCH_LONG_PRESS_MS, without moving)
//                                 a left click where the finger went down
//   a long press (held still for TOUCH_LONG_PRESS_MS or longer)
//                                 a right click there, as soon as the time is reached
//   a tap with two fingers        a right click where the first finger went down
//   a drag (one finger moved by more than TOUCH_DRAG_DISTANCE)
//                                 the pointer follows the finger; no button
// A finger that touches also brings the pointer to it. Positions are frame coordinates.
//
// The window thread feeds the recogniser with SDL's finger events and turns its actions into
// pointer motion and button changes of the mouse device and the window's pointer messages
// (PlatWindow.cpp); the recogniser itself is plain state, so the rules are tested directly.
#pragma once

#include <cstdint>
#include <vector>

namespace plat {

constexpr uint32_t TOUCH_LONG_PRESS_MS = 600;
constexpr int TOUCH_DRAG_DISTANCE = 8; // frame pixels a finger moves before it drags

struct TouchAction {
    enum Kind : uint8_t { Move, LeftClick, RightClick } kind;
    int x, y;
};

class TouchGestures {
public:
    // Each appends the pointer actions of the event, in order, to out.
    void Down(int64_t finger, int x, int y, uint32_t now, std::vector<TouchAction>* out);
    void Move(int64_t finger, int x, int y, uint32_t now, std::vector<TouchAction>* out);
    void Up(int64_t finger, int x, int y, uint32_t now, std::vector<TouchAction>* out);
    // Time passes: a finger held still long enough becomes a right click.
    void Tick(uint32_t now, std::vector<TouchAction>* out);
    // Forgets the fingers (the window lost the focus).
    void Cancel();
    bool Active() const { return !fingers_.empty(); }

private:
    struct Finger {
        int64_t id;
        int startX, startY;
    };
    std::vector<Finger> fingers_;
    int64_t first_ = 0; // the finger that began the gesture
    int anchorX_ = 0, anchorY_ = 0;
    uint32_t start_ = 0;    // when it began
    int most_ = 0;          // the most fingers down at once
    bool dragging_ = false; // the first finger moves the pointer
    bool moved_ = false;    // some finger moved: no tap
    bool done_ = false;     // the gesture already clicked (a long press)
};

} // namespace plat
