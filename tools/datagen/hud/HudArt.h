// The game screen's own pictures, in the look of the board's art (walnut, brass, parchment,
// light from the upper left): the time display, the insert arrows, the wand, the score panel
// and goal display groups, the ceremony and the screen effects.
#pragma once

#include "Art.h"

#include <vector>

namespace hudart {

using art::Frame;

std::vector<Frame> ClockFrames();     // SPFX04: the clock under the hourglass, looping
std::vector<Frame> HourglassFrames(); // SPFX05: full to empty
std::vector<Frame> SandFrames();      // SPFX06: the falling sand, looping
std::vector<Frame> StopFrames();      // SPFX08: the burst when the time stops, one-shot
std::vector<Frame> ArrowFrames();     // SPFX09: 4 push directions, then the 12 riddle arrows
std::vector<Frame> WandFrames();      // mw_ani: the wand twinkling
std::vector<Frame> ScorePanelGroup(); // sprite group 100: panels, portraits, still wand
std::vector<Frame> GoalGroup();       // sprite group 101: goal frame, card backs, computer icon
std::vector<Frame> CeremonyFrames();  // ceremony.bcf: 184 entries
Frame Quindar();                      // quindar.gro

std::vector<Frame> WandSparks(int side); // spfx01 (side 0, north edge), spfx02 (side 3, west edge)
std::vector<Frame> CollectBurst();       // spfx03
std::vector<Frame> WandStar();           // spfx07
std::vector<Frame> PushOut();            // SPFX12: vanish (played backwards: appear)

// The ceremony's hall. The game screen puts place p's figure with the top-left of its frame at
// (kFigureX[p], kFigureY[p]) and writes the name centred on kNameX[p] with its shadow at
// kNameY[p], the points 20 pixels below; the pictures are made to fit: the feet stand in the
// middle of the plinth's top, the plate under the name lies on the plinth's front.
namespace ceremony {
constexpr int kEntries = 184;
// entries: 0 the hall, 1..3 the OK button, 4..166 the figures' cheers, 167..178 the braziers,
// 179 the plate of a place no player took, 180..183 the figures as statues
constexpr int kUnusedPlate = 179, kFirstStatue = 180;
constexpr int kFigureX[4] = {297, 514, 121, 367}, kFigureY[4] = {25, 182, 218, 292};
constexpr int kNameX[4] = {399, 617, 220, 468}, kNameY[4] = {256, 405, 450, 518};
// where the feet are in a figure's frame, how tall the figures are and how high they hop
constexpr int kFootInFrameX = 102, kFootInFrameY = 186;
constexpr float kFigureScale = 130.f;
constexpr float kHop = 15.f;
constexpr int kFootX[4] = {kFigureX[0] + kFootInFrameX, kFigureX[1] + kFootInFrameX,
                           kFigureX[2] + kFootInFrameX, kFigureX[3] + kFootInFrameX};
constexpr int kFootY[4] = {kFigureY[0] + kFootInFrameY, kFigureY[1] + kFootInFrameY,
                           kFigureY[2] + kFootInFrameY, kFigureY[3] + kFootInFrameY};
// the plinths' tops (ellipses round the feet), the middle of their foot ellipses on the floor
constexpr float kPlinthRx = 74, kPlinthRy = 22;
constexpr float kPlinthBase[4] = {328, 462, 506, 574};
constexpr int kFloorY = 300;
// the name plate, relative to the name's shadow position
constexpr int kPlateW = 134, kPlateH = 50, kPlateTop = -9;
constexpr int kBrazierH = 126;
} // namespace ceremony

} // namespace hudart
