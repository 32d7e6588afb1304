// The transparency rules every picture of the board art must keep: black (0,0,0) is the only
// transparent colour and there is no alpha, so
//  - no opaque pixel may turn black when packed for a 16-bit display (5-6-5 or 5-5-5);
//  - the edge against transparency must not be darkened towards black (a dark fringe shows as a
//    black halo on every background): edge pixels stay above a minimum brightness;
//  - no accidental holes: a transparent pixel enclosed by opaque ones is an error, except inside
//    the dithered shadows (whose pixels all have the one shadow colour);
//  - pictures that cover the screen (background, logo) have no transparent pixel at all.
#pragma once

#include "Image.h"

#include <string>
#include <vector>

namespace art {

// Brightness (0..255, Rec. 601 luma) below which an edge pixel counts as a dark fringe.
constexpr int kFringeLuma = 30;

// Appends one line per broken rule (at most a few per picture) to `problems`.
void CheckPicture(const Image& img, const std::string& name, bool fullyOpaque,
                  std::vector<std::string>& problems);

} // namespace art
