// Preview pictures: contact sheets of frame groups and mock-up screens composed with the
// isometric engine's projection constants.
#pragma once

#include "Art.h"

#include <string>
#include <vector>

namespace art {

struct SheetRow {
    std::string label;
    std::vector<const Frame*> frames;
    int scale = 1; // nearest-neighbour enlargement
};

// Frames on a checkered backdrop (so that transparency shows), one labelled row each, wrapped
// at `maxWidth`. Each frame sits in its cell by its own offset relative to a common reference
// point, so animation frames line up as the engine would draw them.
Image ContactSheet(const std::string& title, const std::vector<SheetRow>& rows, int maxWidth = 1600);

struct AllArt {
    std::vector<SpriteArt> grounds, decorations, figures, goals;
    Frame groundz, back, logo, cursor1, cursor2;
};
AllArt BuildAll();

// The mock-up screens (800 x 600): a dealt board in the overview, and a close-up of one figure.
Image MockOverview(const AllArt& art);
Image MockCloseUp(const AllArt& art);

bool WritePreviews(const AllArt& art, const std::string& dir);

} // namespace art
