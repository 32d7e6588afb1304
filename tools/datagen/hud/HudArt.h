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
std::vector<Frame> CeremonyFrames();  // ceremony.bcf: 179 entries
Frame Quindar();                      // quindar.gro

std::vector<Frame> WandSparks(int side); // spfx01 (side 0, north edge), spfx02 (side 3, west edge)
std::vector<Frame> CollectBurst();       // spfx03
std::vector<Frame> WandStar();           // spfx07
std::vector<Frame> PushOut();            // SPFX12: vanish (played backwards: appear)

} // namespace hudart
