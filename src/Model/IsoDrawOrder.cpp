// The draw order runs the exchanges of the exchange sort in another order that gives the same
// result, and finds the ones that happen without testing every pair.
//
// Column order. The exchange sort is the sequence of steps (i, k), i < k, ordered by i and then k;
// step (i, k) compares and possibly exchanges the objects in positions i and k only. Two steps that
// touch no common position can be swapped without changing anything, and the steps that touch a
// common position come in the same relative order when the sequence is ordered by k and then by i
// instead. So the result is the same if each new object k is walked in from the front: it is
// compared with position 0, 1, ..., k - 1 in turn, and whenever it compares before the object
// there, the two change places and the object taken out walks on (the "carried" object). The
// positions before k then always hold the finished order of the first k objects.
//
// Skipping. The carried object c can only change places with the object b in position i when c
// lies on a lower layer, or on b's layer with a side vertex strictly inside b's band; the band's
// bounding box then holds that vertex. So a position can be passed over when the layer and the
// lowest band row of its object do not admit c's higher side vertex, or when c lies farther to the
// side than any band of the board can reach at c's height (one slope, the widest, for all bands):
// integer comparisons in arrays that are scanned four positions at a time, and bounds over runs of
// sixteen positions that let the scan pass over whole runs. For the positions that remain, a band
// of the usual shape (a diamond: right and left vertex on one row, bottom vertex below and between
// them, nothing beyond 16 bits) is a trapezoid, and a vertex more than one pixel away from its two
// slanted edges is decided by the trapezoid alone: the point-in-polygon test rounds its edge
// crossings by less than a pixel. Only vertices near an edge, and bands of other shapes, go
// through the full comparison. On the game's boards about one position in ten that the walk
// passes is looked at, and most of those are exchanges.
#include "Model/IsoDrawOrder.h"

#include <algorithm>
#include <climits>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corv::iso {

namespace {

int16_t I16(int32_t v) {
    return static_cast<int16_t>(v);
}

// What a band decides for one vertex without the full test.
enum Verdict { kOutside, kInside, kUnsure };

// An item prepared for the walk.
struct Prepared {
    int32_t carryKey;  // layer and the higher (smaller y) of its side vertices
    int32_t bandLimit; // layer and the lowest row of its band: a carried vertex must lie above
    int8_t layer;
    bool trapezoid; // the band is the usual trapezoid (below)
    // the trapezoid: bottom row y, far row farY, bottom corners rightX and leftX; the footprint's
    // bottom vertex lies `drop` rows below them and leftRun and rightRun in from them
    int32_t y, farY, rightX, leftX, drop, leftRun, rightRun;
    Point band[4];
    // the widest reach of the band sideways (see Reach), and the carried item's side vertices
    // measured the same way
    int32_t reachRight, reachLeft, carryLeft, carryRight;
};

constexpr int32_t LayerBits(int8_t layer) {
    return (static_cast<int32_t>(layer) + 128) << 17;
}

Prepared Prepare(const DrawItem& it) {
    Prepared p{};
    p.layer = it.layer;
    BehindBand(it, p.band);
    const int16_t sideY = std::min(it.poly[1].y, it.poly[3].y);
    int16_t bandBottom = p.band[0].y;
    for (int k = 1; k < 4; ++k)
        bandBottom = std::max(bandBottom, p.band[k].y);
    p.carryKey = LayerBits(it.layer) + (sideY + 32768);
    p.bandLimit = LayerBits(it.layer) + (bandBottom + 32768);
    const Point r = it.poly[1], b = it.poly[2], l = it.poly[3];
    // the far corners as they are without the 16-bit cut
    const int32_t farLeftX = l.x + 50 * (l.x - b.x), farLeftY = l.y + 50 * (l.y - b.y);
    const int32_t farRightX = r.x + 50 * (r.x - b.x), farRightY = r.y + 50 * (r.y - b.y);
    p.trapezoid = r.y == l.y && b.y > r.y && r.x > b.x && b.x > l.x && farLeftX == I16(farLeftX) &&
                  farLeftY == I16(farLeftY) && farRightX == I16(farRightX) && farRightY == I16(farRightY);
    p.y = r.y;
    p.farY = farRightY;
    p.rightX = r.x;
    p.leftX = l.x;
    p.drop = b.y - r.y;
    p.leftRun = b.x - l.x;
    p.rightRun = r.x - b.x;
    return p;
}

// The trapezoid's verdict on the carried item's right and left vertex: inside when one of them is
// strictly between its rows and more than a pixel from both slanted edges, outside when both are
// beyond its rows or more than a pixel past an edge. Without a 16-bit cut every product stays
// below 2^31.
Verdict Judge(const Prepared& band, Point right, Point left) {
    const int32_t m = 2 * band.drop;
    auto one = [&band, m](Point v) {
        const int32_t up = band.y - v.y;
        if (up <= 0 || v.y <= band.farY) return kOutside;
        // drop times the horizontal distance to each slanted edge, positive inside
        const int32_t toLeft = (v.x - band.leftX) * band.drop + band.leftRun * up;
        const int32_t toRight = (band.rightX - v.x) * band.drop + band.rightRun * up;
        if (toLeft <= -m || toRight <= -m) return kOutside;
        return toLeft >= m && toRight >= m ? kInside : kUnsure;
    };
    const Verdict r = one(right);
    if (r == kInside) return kInside;
    const Verdict l = one(left);
    if (l == kInside) return kInside;
    return r == kOutside && l == kOutside ? kOutside : kUnsure;
}

bool SameFootprint(const DrawItem& a, const DrawItem& b) {
    return std::memcmp(a.poly, b.poly, sizeof a.poly) == 0;
}

// Whether carried item c compares before item b (CompareDrawItems(c, b) == -1); only asked when
// c's key is below b's limit.
bool Before(const DrawItem& c, const Prepared& pc, const DrawItem& b, const Prepared& pb) {
    if (pc.layer != pb.layer) return pc.layer < pb.layer;
    if (pb.trapezoid) {
        // the same footprint has its side vertices on the band's bottom row: outside
        const Verdict v = Judge(pb, c.poly[1], c.poly[3]);
        if (v != kUnsure) return v == kInside;
    }
    if (SameFootprint(c, b)) return false;
    return PointInPolygon(pb.band, 4, c.poly[1]) || PointInPolygon(pb.band, 4, c.poly[3]);
}

// Sideways reach. Every trapezoid band widens upwards by at most `slope` sixteenths of a pixel per
// row on either side (the largest over the items). A vertex v it holds then satisfies
//   16 v.x + slope v.y < 16 rightX + slope y + 16   and   16 v.x - slope v.y > 16 leftX - slope y - 16
// (within a pixel of the band, which the point-in-polygon test's rounding allows). The band's
// sides of these are its reach; the carried item's are taken from whichever of its side vertices
// comes nearer.
void Reach(Prepared& p, const DrawItem& it, int32_t slope) {
    if (p.trapezoid) {
        p.reachRight = 16 * p.rightX + slope * p.y + 16;
        p.reachLeft = 16 * p.leftX - slope * p.y - 16;
    } else {
        p.reachRight = INT32_MAX;
        p.reachLeft = INT32_MIN;
    }
    const Point r = it.poly[1], l = it.poly[3];
    p.carryLeft = std::min(16 * r.x + slope * r.y, 16 * l.x + slope * l.y);
    p.carryRight = std::max(16 * r.x - slope * r.y, 16 * l.x - slope * l.y);
}

// Position by position, what the scan reads about the item there; and for each run of 16
// positions bounds over the items that were ever placed there (they only widen, so they never
// rule out an item still there).
constexpr int kRun = 16;
struct Lanes {
    int32_t* limit; // the band's lowest row and layer; INT32_MIN past the filled positions
    int32_t* layer;
    int32_t* reachRight;
    int32_t* reachLeft;
    struct Bounds {
        int32_t limit = INT32_MIN, layer = INT32_MIN, reachRight = INT32_MIN, reachLeft = INT32_MAX;
    };
    Bounds* runs;
    void Place(int i, const Prepared& p) const {
        limit[i] = p.bandLimit;
        layer[i] = p.bandLimit >> 17;
        reachRight[i] = p.reachRight;
        reachLeft[i] = p.reachLeft;
        Bounds& r = runs[i / kRun];
        r.limit = std::max(r.limit, p.bandLimit);
        r.layer = std::max(r.layer, p.bandLimit >> 17);
        r.reachRight = std::max(r.reachRight, p.reachRight);
        r.reachLeft = std::min(r.reachLeft, p.reachLeft);
    }
};

// The first position from `from` on (before `end`, a multiple of four) where carried item c may
// change places: the limit admits it and, on c's layer, the band reaches it. `end` when none.
int NextCandidate(const Lanes& lanes, int from, int end, const Prepared& c) {
    const int32_t layer = c.bandLimit >> 17;
    int j = from;
    while (j < end) {
        const int runEnd = std::min(end, (j / kRun + 1) * kRun);
        const Lanes::Bounds& r = lanes.runs[j / kRun];
        if (r.limit <= c.carryKey ||
            (r.layer == layer && (r.reachRight <= c.carryLeft || r.reachLeft >= c.carryRight))) {
            j = runEnd;
            continue;
        }
#if defined(__SSE2__)
        const __m128i key = _mm_set1_epi32(c.carryKey), lay = _mm_set1_epi32(layer);
        const __m128i left = _mm_set1_epi32(c.carryLeft), right = _mm_set1_epi32(c.carryRight);
        int skip = j & 3;
        for (j &= ~3; j < runEnd; j += 4, skip = 0) {
            const __m128i lim = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes.limit + j));
            int mask = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(lim, key))) & (0xF << skip);
            if (mask == 0) continue;
            const __m128i same =
                _mm_cmpeq_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(lanes.layer + j)), lay);
            const __m128i reaches = _mm_and_si128(
                _mm_cmpgt_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(lanes.reachRight + j)), left),
                _mm_cmplt_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(lanes.reachLeft + j)),
                                right));
            mask &= _mm_movemask_ps(
                _mm_castsi128_ps(_mm_or_si128(_mm_andnot_si128(same, _mm_set1_epi32(-1)), reaches)));
            if (mask != 0) return j + __builtin_ctz(static_cast<unsigned>(mask));
        }
#else
        for (; j < runEnd; ++j)
            if (lanes.limit[j] > c.carryKey &&
                (lanes.layer[j] != layer ||
                 (lanes.reachRight[j] > c.carryLeft && lanes.reachLeft[j] < c.carryRight)))
                return j;
#endif
        j = runEnd;
    }
    return end;
}

} // namespace

void BehindBand(const DrawItem& item, Point out[4]) {
    const Point* b = item.poly;
    out[0] = b[1];
    out[1] = b[3];
    out[2] = {I16(b[3].x + 50 * (b[3].x - b[2].x)), I16(b[3].y + 50 * (b[3].y - b[2].y))};
    out[3] = {I16(b[1].x + 50 * (b[1].x - b[2].x)), I16(b[1].y + 50 * (b[1].y - b[2].y))};
}

int CompareDrawItems(const DrawItem& a, const DrawItem& b) {
    if (a.layer < b.layer) return -1;
    if (a.layer > b.layer) return 1;
    if (SameFootprint(a, b)) return 0;
    Point band[4];
    BehindBand(b, band);
    if (PointInPolygon(band, 4, a.poly[1]) || PointInPolygon(band, 4, a.poly[3])) return -1;
    return 1;
}

void DrawOrder(const std::vector<DrawItem>& items, std::vector<int>& order) {
    const int n = static_cast<int>(items.size());
    std::vector<Prepared> prepared(static_cast<size_t>(n));
    int32_t slope = 0;
    for (int i = 0; i < n; ++i) {
        Prepared& p = prepared[static_cast<size_t>(i)];
        p = Prepare(items[static_cast<size_t>(i)]);
        if (p.trapezoid)
            slope = std::max(
                {slope, (16 * p.leftRun + p.drop - 1) / p.drop, (16 * p.rightRun + p.drop - 1) / p.drop});
    }
    for (int i = 0; i < n; ++i)
        Reach(prepared[static_cast<size_t>(i)], items[static_cast<size_t>(i)], slope);
    order.assign(static_cast<size_t>(n), 0);
    // Position by position, the lanes of the scan, aligned for four at a time.
    const size_t lane = (static_cast<size_t>(n) + 3) & ~size_t{3};
    std::vector<int32_t> storage(4 * lane + 4, INT32_MIN);
    int32_t* base = storage.data();
    while ((reinterpret_cast<uintptr_t>(base) & 15) != 0)
        ++base;
    std::vector<Lanes::Bounds> runs(lane / kRun + 1);
    const Lanes lanes{base, base + lane, base + 2 * lane, base + 3 * lane, runs.data()};
    for (int k = 0; k < n; ++k) {
        int carried = k;
        const Prepared* pc = &prepared[static_cast<size_t>(carried)];
        const int end = (k + 3) & ~3; // positions k and after hold INT32_MIN limits
        for (int i = NextCandidate(lanes, 0, end, *pc); i < end; i = NextCandidate(lanes, i + 1, end, *pc)) {
            const int other = order[static_cast<size_t>(i)];
            const Prepared& there = prepared[static_cast<size_t>(other)];
            if (!Before(items[static_cast<size_t>(carried)], *pc, items[static_cast<size_t>(other)], there))
                continue;
            order[static_cast<size_t>(i)] = carried;
            lanes.Place(i, *pc);
            carried = other;
            pc = &there;
        }
        order[static_cast<size_t>(k)] = carried;
        lanes.Place(k, *pc);
    }
}

} // namespace corv::iso
