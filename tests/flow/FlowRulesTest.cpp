// The game screen's decisions that depend only on numbers: bearings and the board side they fall
// on, the insert arrows, the save name and its numbered variants, the words of a failed save,
// the Escape ladder, the zoom switch and the hint of a person's turn.
#include "Flow/FlowRules.h"

#include "Board/Basemap.h"
#include "Board/MapField.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace flow;

// The screen's y grows downwards, so the point 10 above the start, offset (0, -10), has bearing 0
// and the values then grow to the right.
TEST(FlowRules, BearingIsClockwiseFromUpAndExactOnTheAxes) {
    struct Case {
        // Offsets from the start point (100, 100), not positions; the loop adds them to it.
        int x2, y2;
        double bearing;
    };
    // After the eight main directions come the edge cases. Two equal points have no direction and
    // give 0. One pixel right in 1000 up is atan(1/1000), about 0.0573 degrees; the same to the
    // left must wrap to 359.9427 rather than turn negative.
    const Case cases[] = {
        {0, -10, 0},  {10, -10, 45},      {10, 0, 90},           {10, 10, 135},
        {0, 10, 180}, {-10, 10, 225},     {-10, 0, 270},         {-10, -10, 315},
        {0, 0, 0},    {1, -1000, 0.0573}, {-1, -1000, 359.9427},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Bearing(100, 100, 100 + c.x2, 100 + c.y2), c.bearing, 1e-3) << c.x2 << "," << c.y2;
}

TEST(FlowRules, TheWandSideIsTheBearingTurnedBack45Degrees) {
    // The board is drawn as a diamond: a field's north side lies up and to the right on screen.
    struct Case {
        double bearing;
        int side;
    };
    // A quarter includes its upper end and not its lower one: 90 is still north while 90.01 is
    // east, and 180 is east while 180.5 is south. Bearing 0 therefore counts like 360 and closes
    // the west quarter, and 0.5 already opens the north one.
    const Case cases[] = {
        {45, BOUND_N},  {90, BOUND_N},    {90.01, BOUND_E}, {135, BOUND_E},
        {180, BOUND_E}, {180.5, BOUND_S}, {270, BOUND_S},   {270.5, BOUND_W},
        {0, BOUND_W},   {359.9, BOUND_W}, {0.5, BOUND_N},   {44.9, BOUND_N},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SideOfBearing(c.bearing), c.side) << c.bearing;
    // from a field's centre to the middle of its walls as the engine places them
    EXPECT_EQ(SideOfBearing(Bearing(0, 0, 22, -20)), BOUND_N);
    // The offset (22, 20) has a bearing of about 132, and the four walls come to about 48, 132,
    // 228 and 312. Each lies within 3 degrees of the middle of its quarter, well away from the
    // limits where the side changes.
    EXPECT_EQ(SideOfBearing(Bearing(0, 0, 22, 20)), BOUND_E);
    EXPECT_EQ(SideOfBearing(Bearing(0, 0, -22, 20)), BOUND_S);
    EXPECT_EQ(SideOfBearing(Bearing(0, 0, -22, -20)), BOUND_W);
}

TEST(FlowRules, EveryInsertFieldHasOneArrowAndOtherFieldsNone) {
    // Fields are numbered row by row, nine to a row: 2, 4, 6 are on the top row, 26, 44, 62 on the
    // right edge, 74, 76, 78 on the bottom row and 18, 36, 54 on the left edge. The position in
    // this list is the arrow's number, so reordering kArrows breaks the test.
    const int fields[12] = {2, 4, 6, 26, 44, 62, 74, 76, 78, 18, 36, 54};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(ArrowOfField(fields[i]), i);
        EXPECT_EQ(kArrows[i].field, fields[i]);
    }
    // Tries both sides of the board's range (-1 and 81), two corners (0 and 80), border fields
    // between insert places (1 and 3) and inner fields (10 and 40).
    for (int f : {-1, 0, 1, 3, 10, 40, 80, 81})
        EXPECT_EQ(ArrowOfField(f), -1) << f;
    // the riddle arrows cover the same twelve fields, each with its own sprite
    bool seen[16] = {};
    for (const ARROW& a : kRiddleArrows) {
        EXPECT_GE(ArrowOfField(a.field), 0) << a.field;
        // An ASSERT and not an EXPECT, because the sprite number is the index into seen on the
        // next lines and must be in range first. The range 4 to 15 holds exactly twelve numbers.
        ASSERT_TRUE(a.sprite >= 4 && a.sprite <= 15);
        EXPECT_FALSE(seen[a.sprite]);
        seen[a.sprite] = true;
    }
}

TEST(FlowRules, TheSaveNameIsTheFirstPersonsFigureInSetUpOrderElseTheFirstComputersWithAi) {
    struct Seat {
        int figure;
        bool ai;
    };
    struct Case {
        std::vector<Seat> seats;
        const char* name; // nullptr: no name chosen
    };
    // set-up order of the figures: Tavrel (3), Ilsene (0), Sulva (2), Brenk (1)
    const Case cases[] = {
        {{{0, false}, {3, true}}, "Ilsene.sav"},
        {{{0, false}, {3, false}}, "Tavrel.sav"},
        {{{1, false}, {2, true}, {0, true}}, "Brenk.sav"},
        {{{1, true}, {2, true}}, "Sulva_ai.sav"},
        {{{1, true}, {2, true}, {3, true}, {0, true}}, "Tavrel_ai.sav"},
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        // A new board for each row, so that no figure or computer flag is left over from a row
        // with more seats.
        BASEMAP board(BOARD_WIDTH, BOARD_HEIGHT);
        board.SetActivePlayerCount(static_cast<int>(c.seats.size()));
        for (size_t i = 0; i < c.seats.size(); ++i) {
            board.players[i].id = c.seats[i].figure;
            board.players[i].isAI = c.seats[i].ai ? 1 : 0;
        }
        // A known content shows that the buffer is left as it was when no name is chosen.
        char name[32] = "untouched";
        const bool chosen = ChooseSaveName(board, name, sizeof name);
        if (c.name == nullptr) {
            EXPECT_FALSE(chosen);
            EXPECT_STREQ(name, "untouched");
        } else {
            EXPECT_TRUE(chosen);
            EXPECT_STREQ(name, c.name);
        }
    }
    BASEMAP board(BOARD_WIDTH, BOARD_HEIGHT);
    board.SetActivePlayerCount(1);
    board.players[0].id = 3;
    // Room for five characters and the terminator. The result is still true, so the caller is not
    // told that the name was cut.
    char tiny[6];
    EXPECT_TRUE(ChooseSaveName(board, tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "Tavre"); // cut to fit, still terminated
}

TEST(FlowRules, TheEscapeLadder) {
    using A = ESCAPE_ACTION;
    // Sets the state alone. The other flags keep their defaults, so a row shows the effect of just
    // what it adds.
    auto at = [](SCREEN_STATE state) {
        ESCAPE_CONTEXT c;
        c.state = state;
        return c;
    };
    struct Case {
        const char* what;
        ESCAPE_CONTEXT c;
        A action;
    };
    std::vector<Case> cases = {
        {"in the game", at(SCREEN_STATE::GAME), A::OPEN_INGAME},
        {"in the in-game menu", at(SCREEN_STATE::INGAME_MENU), A::CLOSE_INGAME},
        {"main menu", at(SCREEN_STATE::MAIN_MENU), A::NONE},
        {"set-up", at(SCREEN_STATE::SETUP), A::NONE},
        {"too-few-players message", at(SCREEN_STATE::TOO_FEW_PLAYERS), A::NONE},
        {"riddle list", at(SCREEN_STATE::RIDDLE_LIST), A::CLOSE_RIDDLES},
        {"ceremony", at(SCREEN_STATE::CEREMONY), A::END_CEREMONY},
        {"game over", at(SCREEN_STATE::GAME_OVER), A::NONE},
    };
    // The row keeps its own copy of c, which is then built afresh so that the flags of one row do
    // not reach the next.
    ESCAPE_CONTEXT c = at(SCREEN_STATE::GAME);
    c.computerThinks = true;
    cases.push_back({"the computer thinks", c, A::NONE});
    c = at(SCREEN_STATE::GAME);
    c.paused = true;
    cases.push_back({"paused", c, A::NONE});
    c = at(SCREEN_STATE::GAME);
    c.blockingMessageOpen = true;
    cases.push_back({"a message is open", c, A::NONE});
    c = at(SCREEN_STATE::GAME);
    c.shiftRunning = true;
    cases.push_back({"a shift slides", c, A::NONE});
    c = at(SCREEN_STATE::LOAD_LIST);
    c.loadListOpen = true;
    cases.push_back({"load list", c, A::CLOSE_LOAD_LIST});
    c = at(SCREEN_STATE::HIGHSCORE);
    c.highscoreListOpen = true;
    cases.push_back({"highscore list", c, A::CLOSE_HIGHSCORES});
    c = at(SCREEN_STATE::HIGHSCORE);
    cases.push_back({"highscore state without its list", c, A::NONE});
    // Thinking and pausing hold Escape back in the game itself, but an open in-game menu can still
    // be closed.
    c = at(SCREEN_STATE::INGAME_MENU);
    c.computerThinks = true;
    c.paused = true;
    cases.push_back({"in-game menu while the computer thinks", c, A::CLOSE_INGAME});
    // The tutorial is decided before the other rules: it can be left even while the computer
    // thinks, which would otherwise give NONE.
    c = at(SCREEN_STATE::GAME);
    c.tutorialRuns = true;
    c.computerThinks = true;
    cases.push_back({"tutorial", c, A::TUTORIAL_QUIT});
    c = at(SCREEN_STATE::INGAME_MENU);
    c.tutorialRuns = true;
    cases.push_back({"tutorial before the in-game menu", c, A::TUTORIAL_QUIT});
    for (const Case& k : cases)
        EXPECT_EQ(static_cast<int>(EscapeAction(k.c)), static_cast<int>(k.action)) << k.what;
}

TEST(FlowRules, ZoomOnlyInTheMovePhaseOutsideRiddlesAndPausesAndItsCost) {
    // The arguments are, in order, zoom switched on, paused, move phase and riddle. From this one
    // allowed combination the next four lines change one argument each.
    EXPECT_TRUE(MayToggleZoom(true, false, true, false));
    EXPECT_FALSE(MayToggleZoom(false, false, true, false)) << "zoom switched off";
    EXPECT_FALSE(MayToggleZoom(true, true, true, false)) << "paused (a requester is open)";
    EXPECT_FALSE(MayToggleZoom(true, false, false, false)) << "shift phase";
    EXPECT_FALSE(MayToggleZoom(true, false, true, true)) << "riddle";
    // These four calls are the whole table: the cost is 2 only when both flags are false, and one
    // true flag is enough to bring it down to 1.
    EXPECT_EQ(ZoomToggleCost(true, true), 1);
    EXPECT_EQ(ZoomToggleCost(true, false), 1);
    EXPECT_EQ(ZoomToggleCost(false, true), 1);
    EXPECT_EQ(ZoomToggleCost(false, false), 2) << "zooming in after a path was chosen";
}

TEST(FlowRules, TheCloseUpScrollsStraightTowardsTheFigure) {
    // A point is shown at its anchor minus (u - v, u + v): what remains of its distance from the
    // view's centre after one scroll step.
    auto remaining = [](int dx, int dy, uint32_t ms, bool jump, int* rx, int* ry) {
        // Starting away from zero, with one negative value, shows that only the change of u and v
        // counts.
        int32_t u = 300, v = -120;
        const int32_t u0 = u, v0 = v;
        ScrollToward(u, v, dx, dy, ms, jump);
        *rx = dx - ((u - u0) - (v - v0));
        *ry = dy - ((u - u0) + (v - v0));
    };
    // A full scroll needs u to change by (dx + dy) / 2 and v by (dy - dx) / 2. For (300, 0) that
    // is 150 and -150, which moves the picture by 300 across and 0 down; the 100 ms step does
    // about 30 and -30 and leaves 240.
    const int cases[][2] = {{300, 0}, {0, 300}, {-250, 120}, {400, -400}, {37, 211}, {-180, -90}};
    for (const auto& c : cases) {
        int rx = 0, ry = 0;
        remaining(c[0], c[1], 0, true, &rx, &ry);
        EXPECT_LE(std::abs(rx) + std::abs(ry), 1) << c[0] << "," << c[1] << ": the jump lands on the figure";
        remaining(c[0], c[1], 100, false, &rx, &ry);
        // a fifth of the way, along the straight line to the figure
        EXPECT_NEAR(std::hypot(rx, ry), 0.8 * std::hypot(c[0], c[1]), 3) << c[0] << "," << c[1];
        // The cross product is 0 when the rest points the same way as the whole distance. The
        // limit grows with the distance and allows for rounding: for (300, 0) it is 900, so ry may
        // be at most 3.
        EXPECT_LE(std::abs(rx * c[1] - ry * c[0]), 3 * (std::abs(c[0]) + std::abs(c[1])))
            << c[0] << "," << c[1] << ": the step leaves the line";
    }
    // a short frame still moves at least a pixel on each diagonal; at the centre nothing moves
    int32_t u = 0, v = 0;
    // The whole way would be 20 for u and 10 for v, of which 1 ms is far less than a pixel.
    // Without the least step of 1, very short frames would never bring the view nearer.
    ScrollToward(u, v, 10, 30, 1, false);
    EXPECT_EQ(u, 1);
    EXPECT_EQ(v, 1);
    // The least step must not apply at distance 0, or the view would tremble around the figure.
    u = v = 5;
    ScrollToward(u, v, 0, 0, 50, false);
    EXPECT_EQ(u, 5);
    EXPECT_EQ(v, 5);
}

TEST(FlowRules, NumberedSaveNamesFilledTextsAndTheWordsOfAFailedSave) {
    // The number goes before the extension, after any _ai part, and at the end when the name has
    // no extension.
    EXPECT_EQ(NumberedSaveName("Tavrel.sav", 2), "Tavrel_2.sav");
    EXPECT_EQ(NumberedSaveName("Sulva_ai.sav", 17), "Sulva_ai_17.sav");
    EXPECT_EQ(NumberedSaveName("plain", 3), "plain_3");
    EXPECT_EQ(FillIn("%s holds another game.", "Tavrel.sav"), "Tavrel.sav holds another game.");
    EXPECT_EQ(FillIn("Save as %s? (%d%%)", "x"), "Save as x? (%d%%)"); // only the name, never a format
    EXPECT_EQ(FillIn("Damaged text", "Anna"), "Damaged text Anna");    // the name is still shown
    EXPECT_EQ(FillIn(nullptr, "Anna"), "Anna");
    struct Case {
        int error, text;
    };
    // The errors fall into groups that share a text: no room or a size limit, no right to write or
    // a read-only disk, a path that is missing or runs through a file, and other failures such as
    // EIO.
    const Case cases[] = {{ENOSPC, 165}, {EDQUOT, 165}, {EFBIG, 165},   {EACCES, 166}, {EPERM, 166},
                          {EROFS, 166},  {ENOENT, 167}, {ENOTDIR, 167}, {EIO, 168},    {ENOMEM, 168}};
    for (const Case& c : cases)
        EXPECT_EQ(SaveFailureText(c.error), c.text) << c.error;
}

TEST(FlowRules, TheTurnHintOnlyForAPersonWaitingForTheCardOrAfterAShortWalk) {
    using H = TURN_HINT;
    TURN_HINT_CONTEXT card;
    card.inGame = card.personOnTurn = true;
    card.turnState = TURN_START;
    // Copied after card is filled, so it takes over inGame and personOnTurn; only the phase and
    // the walk differ.
    TURN_HINT_CONTEXT walked = card;
    walked.turnState = TURN_MOVE;
    walked.walkedFields = 3;
    struct Case {
        const char* what;
        TURN_HINT_CONTEXT c;
        H hint;
    };
    std::vector<Case> cases = {{"waits for the card", card, H::OPEN_GOAL_CARD},
                               {"a walk ended short of the goal", walked, H::END_MOVE}};
    // The context comes by value, so the change touches this row alone and card and walked stay
    // valid for the rows after it. Each row spoils one condition of a context that would give a
    // hint, which shows that this condition alone silences it.
    auto with = [&](const char* what, TURN_HINT_CONTEXT c, H hint, auto change) {
        change(c);
        cases.push_back({what, c, hint});
    };
    with("a computer's turn", card, H::NONE, [](auto& c) { c.personOnTurn = false; });
    with("the tutorial", card, H::NONE, [](auto& c) { c.tutorialRuns = true; });
    with("a requester over the game", card, H::NONE, [](auto& c) { c.inGame = false; });
    with("the score panel open", card, H::NONE, [](auto& c) { c.scorePanelOpen = true; });
    with("the card already open", card, H::NONE, [](auto& c) { c.goalBoxOpen = true; });
    with("between turns", card, H::NONE, [](auto& c) { c.turnState = TURN_BETWEEN; });
    with("the shift phase", card, H::NONE, [](auto& c) { c.turnState = TURN_SHIFT; });
    with("a computer's walk", walked, H::NONE, [](auto& c) { c.personOnTurn = false; });
    with("no walk yet", walked, H::NONE, [](auto& c) { c.walkedFields = 0; });
    // movingState and moving are separate signs of a walk under way, and either one holds the hint
    // back.
    with("still walking", walked, H::NONE, [](auto& c) { c.movingState = 1; });
    with("the figure still moves", walked, H::NONE, [](auto& c) { c.moving = true; });
    with("the move is over", walked, H::NONE, [](auto& c) { c.turnOver = true; });
    with("the tutorial's walk", walked, H::NONE, [](auto& c) { c.tutorialRuns = true; });
    for (const Case& c : cases)
        EXPECT_EQ(TurnHint(c.c), c.hint) << c.what;
}
