// The touch gestures as pointer actions.
#include "Platform/Media/PlatTouch.h"

#include <algorithm>
#include <cstdlib>

namespace plat {

// Turns finger down, move and up events, and the passing of time, into pointer moves and clicks
// appended to the caller's list. A gesture lasts from the first finger down to the last one up;
// most_ and the three flags describe that whole span and start afresh with the next first finger
// or after Cancel. Tick makes the long press click and Up makes the tap click, with done_ keeping
// one gesture from doing both.
void TouchGestures::Down(int64_t finger, int x, int y, uint32_t now, std::vector<TouchAction>* out) {
    for (const Finger& f : fingers_)
        if (f.id == finger) return; // reported twice
    if (fingers_.empty()) {
        first_ = finger;
        anchorX_ = x;
        anchorY_ = y;
        start_ = now;
        most_ = 0;
        dragging_ = moved_ = done_ = false;
        out->push_back({TouchAction::Move, x, y});
    }
    fingers_.push_back({finger, x, y});
    most_ = std::max(most_, static_cast<int>(fingers_.size()));
}

void TouchGestures::Move(int64_t finger, int x, int y, uint32_t, std::vector<TouchAction>* out) {
    auto it =
        std::find_if(fingers_.begin(), fingers_.end(), [finger](const Finger& f) { return f.id == finger; });
    if (it == fingers_.end()) return;
    const bool far =
        std::abs(x - it->startX) > TOUCH_DRAG_DISTANCE || std::abs(y - it->startY) > TOUCH_DRAG_DISTANCE;
    // Measured from where the finger landed, so it stays set even when the finger returns there.
    if (far) moved_ = true;
    // One finger that moved drags the pointer; a second finger or a click already made stops that.
    if (far && most_ == 1 && !done_) dragging_ = true;
    if (dragging_ && finger == first_) out->push_back({TouchAction::Move, x, y});
}

void TouchGestures::Up(int64_t finger, int x, int y, uint32_t now, std::vector<TouchAction>* out) {
    // The release position goes through Move first, so a finger that left its spot just before
    // lifting makes no click.
    Move(finger, x, y, now, out);
    auto it =
        std::find_if(fingers_.begin(), fingers_.end(), [finger](const Finger& f) { return f.id == finger; });
    if (it == fingers_.end()) return;
    fingers_.erase(it);
    if (!fingers_.empty()) return;
    if (done_ || moved_ || dragging_) return;
    if (most_ >= 2 || now - start_ >= TOUCH_LONG_PRESS_MS)
        out->push_back({TouchAction::RightClick, anchorX_, anchorY_});
    else
        out->push_back({TouchAction::LeftClick, anchorX_, anchorY_});
}

void TouchGestures::Tick(uint32_t now, std::vector<TouchAction>* out) {
    if (fingers_.size() != 1 || most_ != 1 || done_ || moved_ || dragging_) return;
    // Unsigned subtraction stays right when the clock wraps.
    if (now - start_ < TOUCH_LONG_PRESS_MS) return;
    done_ = true;
    out->push_back({TouchAction::RightClick, anchorX_, anchorY_});
}

void TouchGestures::Cancel() {
    fingers_.clear();
    dragging_ = moved_ = done_ = false;
    most_ = 0;
}

} // namespace plat
