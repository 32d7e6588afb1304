// The tutorial's script: 54 steps, each a list of actions (see Tutorial.h for their fields).
// Fields are given as column, row; areas as x, y, width, height in screen pixels.
#include "Puzzle/Tutorial.h"

#include <cstdio>

namespace {

// Builders of one action each.
TUTORIAL_ACTION Say(int n) {
    TUTORIAL_ACTION a;
    a.sound = static_cast<int16_t>(n);
    return a;
}
TUTORIAL_ACTION After(uint32_t ms, TUTORIAL_ACTION a) {
    // Overwrites the delay instead of adding to it, so nested calls do not add up. The times
    // written in the script are each counted from the moment the step reached that action, not
    // from the action before it.
    a.delay = ms;
    return a;
}
TUTORIAL_ACTION For(uint32_t ms, TUTORIAL_ACTION a) {
    // Sets the duration alone, so it combines with After in either order: After(8000, For(2000,
    // x)) starts x at 8000 ms and lets it last 2000 ms.
    a.duration = ms;
    return a;
}
TUTORIAL_ACTION Picture(const char* path) {
    TUTORIAL_ACTION a;
    // The field holds 256 bytes: a longer path is cut to 255 characters and still terminated.
    std::snprintf(a.picture, sizeof a.picture, "%s", path);
    return a;
}
TUTORIAL_ACTION HidePicture() {
    TUTORIAL_ACTION a;
    a.hidePicture = 1;
    return a;
}
TUTORIAL_ACTION Load(const char* name) {
    TUTORIAL_ACTION a;
    std::snprintf(a.load, sizeof a.load, "%s", name);
    return a;
}
TUTORIAL_ACTION Mouse(int x, int y, bool press) {
    TUTORIAL_ACTION a;
    a.mouse = 1;
    a.mouseX = static_cast<int16_t>(x);
    a.mouseY = static_cast<int16_t>(y);
    // Exactly one of the two flags is set, so a complete click takes two actions, a press and a
    // later release at the same point.
    a.mousePress = press ? 1 : 0;
    a.mouseRelease = press ? 0 : 1;
    return a;
}
TUTORIAL_ACTION Return() {
    TUTORIAL_ACTION a;
    a.pressReturn = 1;
    return a;
}
TUTORIAL_ACTION Continue() {
    TUTORIAL_ACTION a;
    a.pressContinue = 1;
    return a;
}
TUTORIAL_ACTION Stack(int col, int row) {
    TUTORIAL_ACTION a;
    // Column 0, row 0 equals the field defaults, so Stack(0, 0) would be the same as an empty
    // action. The script's stack positions therefore have at least one coordinate that is not
    // zero.
    a.stackX = static_cast<int16_t>(col);
    a.stackY = static_cast<int16_t>(row);
    return a;
}
TUTORIAL_ACTION Cursor(int col, int row) {
    TUTORIAL_ACTION a;
    a.cursorX = static_cast<int16_t>(col);
    a.cursorY = static_cast<int16_t>(row);
    return a;
}
TUTORIAL_ACTION BlinkField(int col, int row, uint32_t ms = 2000) {
    TUTORIAL_ACTION a;
    a.blinkFieldX = static_cast<int16_t>(col);
    a.blinkFieldY = static_cast<int16_t>(row);
    // How long the blinking lasts is kept in blinkTime, apart from the duration that For sets. The
    // default argument repeats the field's own default of 2000 ms.
    a.blinkTime = ms;
    return a;
}
TUTORIAL_ACTION BlinkArrow(int arrow) {
    TUTORIAL_ACTION a;
    // Arrow 0 is a real arrow, which is why the unset value of this field is -1 and not 0.
    a.blinkArrow = static_cast<int16_t>(arrow);
    return a;
}
TUTORIAL_ACTION BlinkSprite(int sprite, uint32_t ms = 2000) {
    TUTORIAL_ACTION a;
    a.blinkSprite = static_cast<int16_t>(sprite);
    a.blinkTime = ms;
    return a;
}
TUTORIAL_ACTION BlinkGoal() {
    TUTORIAL_ACTION a;
    a.blinkGoal = 1;
    return a;
}
TUTORIAL_ACTION GoalBox() {
    TUTORIAL_ACTION a;
    a.showGoalBox = 1;
    return a;
}
TUTORIAL_ACTION WaitClick(int x, int y, int w, int h, bool endStep) {
    TUTORIAL_ACTION a;
    a.waitClick = 1;
    // The casts are needed because brace initialisation does not allow narrowing from int. A width
    // or height of 0 makes an area that contains no point.
    a.area = {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w),
              static_cast<int16_t>(h)};
    a.endStep = endStep ? 1 : 0;
    return a;
}
TUTORIAL_ACTION WaitDouble(int x, int y, int w, int h, bool endStep) {
    TUTORIAL_ACTION a = WaitClick(x, y, w, h, endStep);
    // The area and endStep come from WaitClick; its flag has to be cleared again, or the action
    // would ask for a single and a double click at once.
    a.waitClick = 0;
    a.waitDouble = 1;
    return a;
}
TUTORIAL_ACTION WaitTurn() {
    TUTORIAL_ACTION a;
    a.waitTurn = 1;
    return a;
}
TUTORIAL_ACTION EndOnChange() {
    TUTORIAL_ACTION a;
    a.endOnChange = 1;
    return a;
}
TUTORIAL_ACTION Zoom(bool in) {
    TUTORIAL_ACTION a;
    a.zoomIn = in ? 1 : 0;
    a.zoomOut = in ? 0 : 1;
    return a;
}
TUTORIAL_ACTION Wand(int col, int row, int side) {
    TUTORIAL_ACTION a;
    // The flag marks the action as a wand action, so column, row and side can each be 0 without
    // looking unset.
    a.wand = 1;
    a.wandX = static_cast<int16_t>(col);
    a.wandY = static_cast<int16_t>(row);
    a.wandSide = static_cast<int16_t>(side);
    return a;
}
// The goal box and the two arrows the player is asked to click.
constexpr int kGoalBox[4] = {705, 25, 74, 97};
// The far edges are outside the area: x runs from 440 to 529 and y from 6 to 95.
constexpr int kArrow0[4] = {440, 6, 90, 90};
constexpr int kArrow4[4] = {557, 453, 90, 90};
// Field 3, 5: Tavrel's first goal, and where he stands once he has it.
constexpr int kTavrelField[4] = {289, 280, 35, 32};

} // namespace

// Clears the old script first, so a second call does not append the steps twice, and leaves the
// running state (current step, active, suspended) alone. A step's number is its position in the
// order of these calls, so a step put in between shifts the later ones and the numbers noted at
// the line ends.
void TUTORIAL::Build() {
    steps_.clear();
    // The elements of an initializer list are const and are copied into the step. Steps whose
    // actions come from a loop are built by hand below instead.
    auto step = [this](std::initializer_list<TUTORIAL_ACTION> actions) {
        TUTORIAL_STEP s;
        s.actions.assign(actions.begin(), actions.end());
        steps_.push_back(std::move(s));
    };
    const auto& gb = kGoalBox;
    step({Say(0)});
    step({Say(1)});
    // Step 4 puts another picture in and step 6 hides it; the steps in between do not touch it.
    step({Say(2), Picture("data\\gfx\\tut00.gro")});
    step({Say(3)});
    step({Say(4), Picture("data\\gfx\\tut01.gro")});
    step({Say(5)});
    // A demonstration the player just watches: the pointer is pressed and released at 740, 70,
    // inside the goal box area (x 705 to 778, y 25 to 121), then the tile goes round the board
    // edge, and Return and Continue follow at 10 and 12 seconds.
    step({Say(6), HidePicture(), After(2000, Mouse(740, 70, true)), After(4000, Mouse(740, 70, false)),
          After(6500, Stack(4, 8)), After(7000, Stack(2, 8)), After(7500, Stack(0, 6)),
          After(8000, Stack(0, 4)), After(8500, Stack(0, 2)), After(9000, Stack(0, 2)),
          After(10000, Return()), After(12000, Continue())});
    {
        TUTORIAL_STEP s;
        s.actions.push_back(Say(7));
        // Odd columns and rows 1, 3, 5 and 7 give 16 fields, which share the same delay and so
        // blink together.
        for (int row = 1; row <= 7; row += 2)
            for (int col = 1; col <= 7; col += 2)
                s.actions.push_back(After(5000, BlinkField(col, row)));
        steps_.push_back(std::move(s));
    }
    {
        TUTORIAL_STEP s;
        s.actions.push_back(Say(8));
        // Here 5000 is the duration and not a delay, unlike the fields in the step before.
        for (int arrow = 0; arrow < 12; ++arrow)
            s.actions.push_back(For(5000, BlinkArrow(arrow)));
        steps_.push_back(std::move(s));
    }
    step({Say(9)});
    step({Say(10), After(2000, BlinkSprite(60)), After(2000, BlinkSprite(61)), After(5500, BlinkSprite(82)),
          After(5500, BlinkSprite(78))});
    // 999999 ms is more than 16 minutes, in effect until the player clicks. The wait has endStep
    // set, so the click also finishes the blinking, which would otherwise hold the step for that
    // whole time.
    step({Say(11), WaitClick(gb[0], gb[1], gb[2], gb[3], true), For(999999, BlinkGoal())}); // 11
    step({Say(12), For(8000, GoalBox())});
    step({Say(13)});
    step({Say(14)});
    step({Say(15), Stack(8, 4), After(300, Stack(8, 6)), After(600, Stack(6, 8)), After(1000, Return()),
          After(4000, Cursor(5, 7))}); // 15
    // There is no long blinking to cut short here, so the click need not end the step.
    step({Say(16), WaitClick(gb[0], gb[1], gb[2], gb[3], false)});
    step({Say(17), BlinkSprite(73), For(2000, BlinkSprite(73))});
    step({Say(18), After(8000, For(2000, BlinkArrow(0)))});
    step({Say(19), For(999999, BlinkArrow(0)),
          WaitClick(kArrow0[0], kArrow0[1], kArrow0[2], kArrow0[3], true)});
    {
        // the right button turns the tile while the step waits for the double click
        TUTORIAL_ACTION w = WaitDouble(kArrow0[0], kArrow0[1], kArrow0[2], kArrow0[3], true);
        w.passRight = 1;
        step({Say(20), w}); // 20
    }
    step({Say(21)});
    step({Say(22), WaitClick(kTavrelField[0], kTavrelField[1], kTavrelField[2], kTavrelField[3], false)});
    // Two steps without narration: the wait for the turn is reached once the change has been seen.
    // From here narration numbers lag behind step numbers, step 25 playing entry 23; later silent
    // steps widen the gap.
    step({EndOnChange()});
    step({WaitTurn()});
    step({Say(23), WaitTurn()}); // 25
    step({Say(24), After(2000, Mouse(740, 70, true)), After(3000, Mouse(740, 70, false)),
          After(3500, Stack(0, 6)), After(4000, Stack(0, 4)), After(5000, Stack(0, 2)),
          After(6000, Stack(2, 0)), After(7000, Return()), After(9000, Cursor(1, 4)), EndOnChange()});
    step({WaitTurn()});
    step({Say(25), For(999999, BlinkGoal()), WaitClick(gb[0], gb[1], gb[2], gb[3], true)});
    step({Say(26), For(999999, BlinkArrow(4)),
          WaitClick(kArrow4[0], kArrow4[1], kArrow4[2], kArrow4[3], true)});
    step({Say(27)}); // 30
    step({Say(28), WaitDouble(kArrow4[0], kArrow4[1], kArrow4[2], kArrow4[3], false)});
    step({Say(29)});
    step({Say(30)});
    {
        // a click on Tavrel himself, wherever on his picture, or on his field
        TUTORIAL_ACTION click =
            WaitClick(kTavrelField[0], kTavrelField[1], kTavrelField[2], kTavrelField[3], false);
        click.onFigure = 1;
        step({Say(31), click});
    }
    step({Say(32), Zoom(true)}); // 35
    step({Say(33)});
    step({Say(34)});
    {
        // the player walks with the arrow keys (or clicks) until the goal is caught
        TUTORIAL_ACTION walk = EndOnChange();
        // Lets the arrow keys and the left button through to the game while the action waits; the
        // right button stays blocked.
        walk.passArrows = walk.passLeft = 1;
        step({Say(35), walk});
    }
    step({WaitTurn()});
    step({Say(36), Mouse(740, 70, true), After(1000, Mouse(740, 70, false)), After(1500, Stack(0, 4)),
          After(2000, Stack(0, 6))}); // 40
    step({Say(37), BlinkSprite(60, 7000)});
    step({Say(38), Return(), After(2000, BlinkField(7, 5)), After(2000, BlinkField(7, 6))});
    {
        TUTORIAL_STEP s;
        // Loading stands first, so that the moves after it apply to the prepared position and not
        // to the board the earlier steps left.
        s.actions = {Load("tut_undo.sav"),
                     Say(39),
                     Stack(0, 4),
                     After(500, Stack(0, 2)),
                     After(1000, Stack(2, 0)),
                     After(1500, Stack(4, 0)),
                     After(2000, Stack(6, 0)),
                     After(2500, Return())};
        // Each field is a direct neighbour of the one before it, so the blinking traces a walkable
        // line from 6, 4 to 6, 7.
        static const int kLongWay[12][2] = {{6, 4}, {5, 4}, {4, 4}, {4, 5}, {5, 5}, {5, 6},
                                            {4, 6}, {3, 6}, {3, 7}, {4, 7}, {5, 7}, {6, 7}};
        // Each field blinks for 250 ms and the next starts 250 ms later, so one light runs along
        // the way: the first from 4500 to 4750 ms, the last from 7250 to 7500 ms. Changing one of
        // the two numbers alone would leave gaps or overlaps.
        for (int k = 0; k < 12; ++k)
            s.actions.push_back(After(4500 + 250 * static_cast<uint32_t>(k),
                                      BlinkField(kLongWay[k][0], kLongWay[k][1], 250)));
        steps_.push_back(std::move(s));
    }
    step({Say(40), Cursor(6, 6), EndOnChange()});
    step({WaitTurn()}); // 45
    step({Load("tut_25.sav"), Say(41), BlinkSprite(86, 7000)});
    // The blinking arrow and the tile's target belong together: arrow 5 is insert field 62, which
    // is column 8, row 6 when fields are counted nine to a row (6 * 9 + 8).
    step({Say(42), Mouse(740, 70, true), After(1000, Mouse(740, 70, false)), For(6500, BlinkArrow(5)),
          After(4000, Stack(8, 6)), After(4500, Return())});
    step({Say(43), After(3000, Zoom(true))});
    step({Say(44), After(3000, Wand(6, 7, 2)), After(8000, Cursor(7, 7))});
    step({Say(45), After(2000, Zoom(false))}); // 50
    step({Say(46)});
    step({Say(47)});
    step({Say(48)});
}
