/*
 * Computes the game screen's choices from arguments and constant tables, keeping no state between
 * calls, so the functions can be called in any order. The caller gathers the situation and carries
 * out the answer: MAINMAP::Escape fills an ESCAPE_CONTEXT and acts on the returned ESCAPE_ACTION.
 * Results come back as return values, except that ChooseSaveName writes into the caller's buffer
 * and ScrollToward moves the caller's scroll variables.
 */
#include "Flow/FlowRules.h"

#include "Flow/ScreenTexts.h"

#include "Board/Basemap.h"
#include "Board/MapField.h"
#include "Game/GameMap.h"

#include <cerrno>
#include <cmath>
#include <cstdio>

namespace flow {

namespace {
constexpr double kDegrees = 57.29578;
// The figures' names by figure id.
constexpr const char* kFigureNames[4] = {"Ilsene", "Brenk", "Sulva", "Tavrel"};
// The order in which the set-up menu lists the figures.
constexpr int kSetupOrder[4] = {3, 0, 2, 1};
} // namespace

const ARROW kArrows[12] = {
    {2, 480, 40, 0},   {4, 561, 115, 0},  {6, 649, 193, 0},  {26, 645, 375, 3},
    {44, 556, 461, 3}, {62, 466, 542, 3}, {74, 102, 378, 2}, {76, 190, 457, 2},
    {78, 282, 537, 2}, {18, 279, 31, 1},  {36, 191, 117, 1}, {54, 99, 199, 1},
};

// Holds the same fields as kArrows but in another order from index 6 on, so an index from
// ArrowOfField doesn't fit here: field 74 is 6 there and 8 here.
const ARROW kRiddleArrows[12] = {
    {2, 473, 41, 4},   {4, 555, 109, 5},  {6, 646, 190, 6},   {26, 642, 373, 7},
    {44, 550, 451, 8}, {62, 461, 532, 9}, {78, 280, 537, 10}, {76, 181, 453, 11},
    {74, 97, 379, 12}, {54, 91, 196, 13}, {36, 187, 122, 14}, {18, 272, 26, 15},
};

// The axes are settled first; each quadrant then measures its angle from the vertical. dx 10, dy
// 10 gives 180 - 45 = 135. Two equal points give 0.
double Bearing(int x1, int y1, int x2, int y2) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    if (dy == 0 && dx > 0) return 90;
    if (dy == 0 && dx < 0) return 270;
    if (dx == 0) return dy > 0 ? 180 : 0;
    double a;
    if (dx > 0 && dy < 0)
        a = std::atan2(dx, -dy) * kDegrees; // up-right
    else if (dx > 0)
        a = 180 - std::atan2(dx, dy) * kDegrees; // down-right
    else if (dy > 0)
        a = 180 + std::atan2(-dx, dy) * kDegrees; // down-left
    else
        a = 360 - std::atan2(-dx, -dy) * kDegrees; // up-left
    while (a < 0)
        a += 360;
    while (a >= 360)
        a -= 360;
    return a;
}

int SideOfBearing(double bearing) {
    double a = bearing - 45;
    while (a < 0)
        a += 360;
    while (a >= 360)
        a -= 360;
    // Exactly 315 is not north: bearing 0 becomes 315 and falls through to west, while 90 becomes
    // 45 and is still north.
    if (a > 315 || a <= 45) return BOUND_N;
    if (a <= 135) return BOUND_E;
    if (a <= 225) return BOUND_S;
    return BOUND_W;
}

int ArrowOfField(int field) {
    for (int i = 0; i < 12; ++i)
        if (kArrows[i].field == field) return i;
    return -1;
}

// A human anywhere in the order beats an earlier computer: with figure 3 a computer and figure 0 a
// human, the name is "Ilsene.sav". A name too long for size is cut off.
bool ChooseSaveName(const BASEMAP& board, char* name, int size) {
    if (name == nullptr || size <= 0) return false;
    int firstComputer = -1;
    for (int figure : kSetupOrder) {
        for (int p = 0; p < board.GetPlayerCount() && p < MAX_PLAYERS; ++p) {
            if (board.players[p].id != figure) continue;
            if (!board.players[p].isAI) {
                std::snprintf(name, static_cast<size_t>(size), "%s.sav", kFigureNames[figure]);
                return true;
            }
            // Only remembered, because a later figure may still be a human's.
            if (firstComputer < 0) firstComputer = figure;
        }
    }
    if (firstComputer < 0) return false;
    std::snprintf(name, static_cast<size_t>(size), "%s_ai.sav", kFigureNames[firstComputer]);
    return true;
}

std::string NumberedSaveName(const std::string& name, int number) {
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    return stem + "_" + std::to_string(number) + ext;
}

std::string FillIn(const char* text, const char* value) {
    std::string out = text != nullptr ? text : "";
    const std::string v = value != nullptr ? value : "";
    // Only the first "%s" is replaced, and value goes in as plain text, so percent signs in it do
    // no harm.
    const size_t at = out.find("%s");
    if (at != std::string::npos)
        out.replace(at, 2, v);
    else
        out += (out.empty() ? "" : " ") + v;
    return out;
}

int SaveFailureText(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return kTextDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return kTextNoPermission;
    case ENOENT:
    case ENOTDIR:
        return kTextNoSaveFolder;
    default:
        return kTextWriteError;
    }
}

TURN_HINT TurnHint(const TURN_HINT_CONTEXT& c) {
    if (!c.inGame || c.tutorialRuns || !c.personOnTurn || c.scorePanelOpen) return TURN_HINT::NONE;
    if (c.turnState == TURN_START && !c.goalBoxOpen) return TURN_HINT::OPEN_GOAL_CARD;
    // Every sign of movement must be over, and at least one field walked, before the hint appears.
    if (c.turnState == TURN_MOVE && !c.turnOver && c.movingState == 0 && c.walkedFields > 0 && !c.moving)
        return TURN_HINT::END_MOVE;
    return TURN_HINT::NONE;
}

ESCAPE_ACTION EscapeAction(const ESCAPE_CONTEXT& c) {
    if (c.tutorialRuns) return ESCAPE_ACTION::TUTORIAL_QUIT;
    // Must come before the paused test: opening this menu sets paused, so Escape could otherwise
    // not close it again.
    if (c.state == SCREEN_STATE::INGAME_MENU) return ESCAPE_ACTION::CLOSE_INGAME;
    if (c.computerThinks || c.paused || c.blockingMessageOpen) return ESCAPE_ACTION::NONE;
    if (c.state == SCREEN_STATE::MAIN_MENU || c.state == SCREEN_STATE::SETUP ||
        c.state == SCREEN_STATE::TOO_FEW_PLAYERS)
        return ESCAPE_ACTION::NONE;
    // the lists, the ceremony and game over never open the in-game menu
    const bool ownWayOut = c.state == SCREEN_STATE::RIDDLE_LIST || c.state == SCREEN_STATE::CEREMONY ||
                           c.state == SCREEN_STATE::HIGHSCORE || c.state == SCREEN_STATE::LOAD_LIST ||
                           c.state == SCREEN_STATE::GAME_OVER;
    // A running shift counts as closing but matches no case below, so Escape does nothing until it
    // ends.
    const bool closing = c.riddleListOpen || ownWayOut || c.shiftRunning;
    if (!closing) return ESCAPE_ACTION::OPEN_INGAME;
    if (c.riddleListOpen || c.state == SCREEN_STATE::RIDDLE_LIST) {
        if (c.state == SCREEN_STATE::RIDDLE_LIST) return ESCAPE_ACTION::CLOSE_RIDDLES;
    }
    if (c.loadListOpen && c.state == SCREEN_STATE::LOAD_LIST) return ESCAPE_ACTION::CLOSE_LOAD_LIST;
    if (c.state == SCREEN_STATE::CEREMONY) return ESCAPE_ACTION::END_CEREMONY;
    if (c.highscoreListOpen && c.state == SCREEN_STATE::HIGHSCORE) return ESCAPE_ACTION::CLOSE_HIGHSCORES;
    return ESCAPE_ACTION::NONE;
}

bool MayToggleZoom(bool zoomEnabled, bool paused, bool movePhase, bool riddle) {
    return zoomEnabled && !paused && movePhase && !riddle;
}

int ZoomToggleCost(bool zoomedNow, bool noPathYet) {
    // The corv:: prefix is needed; without it the function would call itself.
    return corv::ZoomToggleCost(zoomedNow, noPathYet);
}

// With dx 30 and dy 10, du is 20 and dv is -10.
void ScrollToward(int32_t& scrollU, int32_t& scrollV, int dx, int dy, uint32_t elapsedMs, bool jump) {
    // u - v = dx and u + v = dy move the point onto the centre
    const int du = (dx + dy) / 2, dv = (dy - dx) / 2;
    auto step = [&](int d) {
        if (jump || d == 0) return d;
        const int s = static_cast<int>(d * 0.002 * static_cast<double>(elapsedMs));
        // A short distance would truncate to 0 and stall: 20 units at 16 ms give 0.64, so one unit
        // is taken towards the target.
        return s != 0 ? s : (d > 0 ? 1 : -1);
    };
    scrollU += step(du);
    scrollV += step(dv);
}

} // namespace flow
