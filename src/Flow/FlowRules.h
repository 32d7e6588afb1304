// The game screen's decisions that depend on nothing but numbers: the bearing between two screen
// points and the board side it falls on, the insert arrows and their fields, the name a game is
// saved under, the Escape ladder and the zoom switch. Kept apart from the screen so they are
// tested without a window.
#pragma once

#include "Puzzle/ScreenState.h"

#include <cstdint>
#include <string>

class BASEMAP;

namespace flow {

// The angle of p2 seen from p1 in degrees, 0 <= angle < 360, clockwise from straight up (screen
// y grows downwards): 0 up, 90 right, 180 down, 270 left.
double Bearing(int x1, int y1, int x2, int y2);
// The board side (BOUND_N 1, BOUND_E 2, BOUND_S 4, BOUND_W 8) of a bearing on the isometric
// board: the bearing minus 45 degrees, north above 315 or up to 45, east up to 135, south up to
// 225, else west.
int SideOfBearing(double bearing);

// The twelve insert arrows of a normal game, numbered by the game screen: the insert field,
// position and sprite of each.
struct ARROW {
    int field;
    int16_t x, y;
    int sprite;
};
extern const ARROW kArrows[12];
// The twelve riddle arrows, in the board's insert-slot order (sprites 4 .. 15).
extern const ARROW kRiddleArrows[12];
// The arrow of an insert field, -1 for a field that has none.
int ArrowOfField(int field);

// The save name of the in-game menu's "save": the figures in the set-up menu's order 3, 0, 2, 1;
// the first human player's figure name + ".sav", or, when every active player is a computer, the
// first one's + "_ai.sav". False (name untouched) when no player plays.
bool ChooseSaveName(const BASEMAP& board, char* name, int size);

// A save name with a number before its extension: "Tavrel.sav", 2 gives "Tavrel_2.sav".
std::string NumberedSaveName(const std::string& name, int number);
// The text with its "%s" replaced by value (a text without one gets the value after a blank).
std::string FillIn(const char* text, const char* value);
// The generic text that says why a save failed, by the system's error number: the disk is full,
// no permission, the folder is missing, or another write error.
int SaveFailureText(int error);

// The short line a person's turn shows while it waits for the player.
enum class TURN_HINT {
    NONE,
    OPEN_GOAL_CARD, // the turn starts when the player presses the goal card
    END_MOVE,       // a walk ended short of the goal: Return ends the move, or walk on
};
struct TURN_HINT_CONTEXT {
    bool inGame = false; // the game view of the game state is on screen, no requester over it
    bool tutorialRuns = false;
    bool personOnTurn = false;
    bool scorePanelOpen = false; // the open panel takes the hint's place
    int turnState = -1;          // of the turn driver
    bool goalBoxOpen = false;
    bool turnOver = false;
    int movingState = 0;  // of the player on turn
    int walkedFields = 0; // fields walked this turn
    bool moving = false;  // the figure walks or a shift or stack move is shown
};
TURN_HINT TurnHint(const TURN_HINT_CONTEXT& c);

// What Escape does in the game screen.
enum class ESCAPE_ACTION {
    NONE,
    TUTORIAL_QUIT,    // the tutorial asks whether to leave it
    CLOSE_INGAME,     // the in-game menu closes, the game goes on
    OPEN_INGAME,      // the game pauses under the in-game menu
    CLOSE_RIDDLES,    // back to the main menu
    CLOSE_LOAD_LIST,  // back to the main menu
    END_CEREMONY,     // back to the main menu
    CLOSE_HIGHSCORES, // back to the main menu
};
struct ESCAPE_CONTEXT {
    SCREEN_STATE state = SCREEN_STATE::MAIN_MENU;
    bool tutorialRuns = false;
    bool computerThinks = false;
    bool paused = false;
    bool blockingMessageOpen = false; // the unsolvable-riddle requester or an OK message
    bool riddleListOpen = false;
    bool loadListOpen = false;
    bool highscoreListOpen = false;
    bool shiftRunning = false;
};
ESCAPE_ACTION EscapeAction(const ESCAPE_CONTEXT& c);

// Whether F12 or a click on the figure may switch the zoom: zooming allowed, not paused, the game
// map in its move phase and no riddle played.
bool MayToggleZoom(bool zoomEnabled, bool paused, bool movePhase, bool riddle);
// How much a zoom switch adds to the turn's zoom count: 1 when zooming out or before a path was
// chosen, 2 when zooming in after.
int ZoomToggleCost(bool zoomedNow, bool noPathYet);

// The close-up's scroll one step closer to the one that shows a point, now dx, dy pixels away
// from the view's centre, in the centre. The scroll runs along the screen's diagonals (a point is
// shown at its anchor minus (u - v, u + v)), so the remaining distance is split onto the two
// diagonals. Each axis moves by 0.002 x elapsedMs of its remaining distance, at least one unit;
// jump goes the whole way at once.
void ScrollToward(int32_t& scrollU, int32_t& scrollV, int dx, int dy, uint32_t elapsedMs, bool jump);

} // namespace flow
