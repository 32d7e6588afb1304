// The back-to-front order of the isometric engine's draw list. The objects are collected board
// diagonal by diagonal and then put in order by a comparison that is not a strict order: a is
// drawn before b when a lies on a lower layer, or on b's layer when a's right or left vertex lies
// in the band behind b (beyond b's left-right diagonal, away from its bottom vertex, fifty
// diamonds deep). Because the comparison is not transitive, the order is the one a particular
// exchange sort gives: for every position i from the first, for every later position k in turn,
// the two objects are exchanged when the one at k compares before the one at i. That order
// depends on every exchange on the way, so it cannot be had from a key or from a different
// sorting method; DrawOrder runs the same exchanges, but skips the comparisons that cannot lead
// to one (see IsoDrawOrder.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "Model/IsoProjection.h"

namespace corv::iso {

// An object of the draw list as the order sees it: its layer and its footprint on the screen (its
// field's anchor + the object's offset + its walk + the polygon vertex, in 16-bit arithmetic;
// vertex 0 top, 1 right, 2 bottom, 3 left).
struct DrawItem {
    int8_t layer = 0;
    Point poly[4];
    friend bool operator==(const DrawItem& a, const DrawItem& b) {
        return a.layer == b.layer && a.poly[0] == b.poly[0] && a.poly[1] == b.poly[1] &&
               a.poly[2] == b.poly[2] && a.poly[3] == b.poly[3];
    }
};

// The band behind an item: its right and left vertex and the same two pushed fifty times their
// distance from the bottom vertex away from it (16-bit arithmetic).
void BehindBand(const DrawItem& item, Point out[4]);

// -1 when a is drawn before b, +1 otherwise, 0 for the same footprint on the same layer.
int CompareDrawItems(const DrawItem& a, const DrawItem& b);

// The drawing order of items given in collection order: order[i] is the index of the item drawn
// i-th. Exactly the order of the exchange sort described above.
void DrawOrder(const std::vector<DrawItem>& items, std::vector<int>& order);

} // namespace corv::iso
