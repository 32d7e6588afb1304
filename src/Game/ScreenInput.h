// The game screen's input turned into intents: the pointer, the buttons, the wheel and the keys
// the screen (or the tutorial, or a test) leaves in GAME_DATA for one pass become the intents of
// the person on turn, read against the screen: the goal box, the score panel and the field under
// the pointer. The turn driver sees only the intents. The pointer's hover over a goal object and
// the score panel are the screen's own and are handled here.
#pragma once

#include <cstdint>

#include "Game/GameData.h"

class GAMEMAP;

namespace corv {

class PersonSeat;

struct ScreenArea {
    int x, y, w, h;
    bool Contains(int px, int py) const { return x <= px && px < x + w && y <= py && py < y + h; }
};

class ScreenInput {
public:
    static constexpr ScreenArea kGoalBoxArea{709, 23, 69, 100};
    static constexpr ScreenArea kScorePanelArea{10, 20, 160, 40};

    // One pass: the input flags of gd become intents of the person on turn (when a person is on
    // turn), the hover and the score panel follow the pointer, and the flags of the pass are
    // cleared. Called right before the game map's frame.
    void Feed(GAMEMAP& map, GAME_DATA& gd);
    // A new game on the board: no hover from the last one.
    void Reset();

private:
    void Hover(GAMEMAP& map, const GAME_DATA& gd);
    void Translate(GAMEMAP& map, GAME_DATA& gd, PersonSeat& seat);

    int hoverField_ = -1;
    uint32_t hoverStart_ = 0;
    bool hoverShown_ = false;
};

} // namespace corv
