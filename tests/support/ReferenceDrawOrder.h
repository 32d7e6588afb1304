// The isometric engine's draw order as it was first written: every object placed once with its
// footprint and band, then the exchange sort over the comparison, pair by pair. Kept as the
// reference that the engine's draw order is compared with (tests and the draw order benchmark).
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "Model/IsoDrawOrder.h"
#include "Model/IsoProjection.h"

namespace drawref {

using corv::iso::DrawItem;
using corv::iso::Point;

struct Placed {
    int index;
    int8_t layer;
    Point poly[4];
    Point behind[4]; // the band beyond the left-right diagonal, fifty diamonds deep
};

inline int16_t I16(int32_t v) {
    return static_cast<int16_t>(v);
}

inline Placed Place(const DrawItem& item, int index) {
    Placed p{index, item.layer, {}, {}};
    std::copy(item.poly, item.poly + 4, p.poly);
    const Point* b = p.poly;
    p.behind[0] = b[1];
    p.behind[1] = b[3];
    p.behind[2] = {I16(b[3].x + 50 * (b[3].x - b[2].x)), I16(b[3].y + 50 * (b[3].y - b[2].y))};
    p.behind[3] = {I16(b[1].x + 50 * (b[1].x - b[2].x)), I16(b[1].y + 50 * (b[1].y - b[2].y))};
    return p;
}

// -1 when a is drawn before b (behind it), +1 otherwise, 0 for the same footprint.
inline int Compare(const Placed& a, const Placed& b) {
    if (a.layer < b.layer) return -1;
    if (a.layer > b.layer) return 1;
    if (std::equal(a.poly, a.poly + 4, b.poly)) return 0;
    if (corv::iso::PointInPolygon(b.behind, 4, a.poly[1]) ||
        corv::iso::PointInPolygon(b.behind, 4, a.poly[3]))
        return -1;
    return 1;
}

// The drawing order of items in collection order: the indices of the items, first drawn first.
inline std::vector<int> ExchangeSortOrder(const std::vector<DrawItem>& items) {
    std::vector<Placed> list;
    list.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        list.push_back(Place(items[i], static_cast<int>(i)));
    const size_t n = list.size();
    for (size_t i = 0; i + 1 < n; ++i)
        for (size_t k = i + 1; k < n; ++k)
            if (Compare(list[k], list[i]) == -1) std::swap(list[k], list[i]);
    std::vector<int> order;
    order.reserve(n);
    for (const Placed& p : list)
        order.push_back(p.index);
    return order;
}

} // namespace drawref
