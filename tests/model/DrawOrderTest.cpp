// The draw order against the exchange sort it replaces (tests/support/ReferenceDrawOrder.h), on
// hand-made cases that show how that sort's result depends on its exchanges, and on 100,000
// random frames of three kinds: boards laid out as the game lays them out (grounds, walls, posts,
// figures and goal objects on an isometric grid, overview and close-up sizes, figures between
// fields), diamonds crowded on a small canvas (vertices on and next to band edges, twins, other
// layers), and arbitrary quadrilaterals out to the 16-bit limits (bands that wrap or turn over).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Model/IsoDrawOrder.h"
#include "support/ReferenceDrawOrder.h"

namespace {

using corv::iso::DrawItem;
using corv::iso::Point;

std::vector<int> Fast(const std::vector<DrawItem>& items) {
    std::vector<int> order;
    corv::iso::DrawOrder(items, order);
    return order;
}

int16_t I16(int v) {
    return static_cast<int16_t>(v);
}

// A diamond around (x, y): top, right, bottom, left.
DrawItem Diamond(int8_t layer, int x, int y, int left, int right, int up, int down) {
    DrawItem d;
    d.layer = layer;
    d.poly[0] = {I16(x), I16(y - up)};
    d.poly[1] = {I16(x + right), I16(y)};
    d.poly[2] = {I16(x), I16(y + down)};
    d.poly[3] = {I16(x - left), I16(y)};
    return d;
}

DrawItem Diamond(int8_t layer, int x, int y, int halfWidth, int halfHeight) {
    return Diamond(layer, x, y, halfWidth, halfWidth, halfHeight, halfHeight);
}

TEST(DrawOrder, FollowsTheExchangesNotAKey) {
    // Two standing objects side by side, neither behind the other, and a ground collected after
    // both: the exchange that brings the ground to the front leaves the first object in its place,
    // so the two come out the other way round.
    const std::vector<DrawItem> sideBySide = {Diamond(2, 100, 100, 10, 5), Diamond(2, 300, 100, 10, 5),
                                              Diamond(0, 500, 300, 40, 36)};
    EXPECT_EQ(Fast(sideBySide), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(drawref::ExchangeSortOrder(sideBySide), (std::vector<int>{2, 1, 0}));
    // Not transitive: b is behind c and c behind a, but b is not behind a (too far to the side).
    // Collected as a, b, c: c is exchanged to the front past b and never compared with it again,
    // so it stays before b.
    const std::vector<DrawItem> chain = {Diamond(2, 0, 100, 10, 5), Diamond(2, -95, 65, 10, 5),
                                         Diamond(2, -40, 85, 10, 5)};
    ASSERT_EQ(corv::iso::CompareDrawItems(chain[1], chain[2]), -1);
    ASSERT_EQ(corv::iso::CompareDrawItems(chain[2], chain[0]), -1);
    ASSERT_EQ(corv::iso::CompareDrawItems(chain[1], chain[0]), 1);
    EXPECT_EQ(Fast(chain), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(drawref::ExchangeSortOrder(chain), (std::vector<int>{2, 1, 0}));
    // Twins keep their collection order; an empty frame and a single object are their own order.
    const std::vector<DrawItem> twins = {Diamond(2, 50, 50, 8, 5), Diamond(2, 50, 50, 8, 5)};
    EXPECT_EQ(Fast(twins), (std::vector<int>{0, 1}));
    EXPECT_TRUE(Fast({}).empty());
    EXPECT_EQ(Fast({Diamond(0, 1, 1, 2, 2)}), (std::vector<int>{0}));
}

TEST(DrawOrder, VerticesNextToABandEdgeAndBandsBeyond16Bits) {
    // A band's right edge runs from (107, 100) up and right, 7 across for every 3 up, through
    // whole and fractional pixels. A footprint whose left vertex lies on it, a pixel or two either
    // side, or in between (its right vertex is beyond the edge): the point-in-polygon test decides.
    const DrawItem b = Diamond(2, 100, 100, 7, 3);
    for (int up = 1; up <= 12; ++up) {
        const int edgeX = 107 + 7 * up / 3;
        for (int dx = -3; dx <= 3; ++dx) {
            const std::vector<DrawItem> items = {b, Diamond(2, edgeX + dx + 4, 100 - up, 4, 3)};
            EXPECT_EQ(Fast(items), drawref::ExchangeSortOrder(items)) << dx << " " << up;
        }
    }
    // Huge footprints whose band corners leave the 16-bit range and wrap around.
    const std::vector<DrawItem> wrapped = {Diamond(2, 0, 30000, 20000, 900), Diamond(2, 100, -2000, 5, 5),
                                           Diamond(2, -30000, 30000, 1000, 2000), Diamond(2, 5, 29999, 3, 3)};
    EXPECT_EQ(Fast(wrapped), drawref::ExchangeSortOrder(wrapped));
}

// A board as the game lays it out: rows x columns of fields on an isometric grid, collected
// diagonal by diagonal; each field has a ground (first in its list, or now and then later or
// missing) and standing objects: walls on the edges, posts on the corners, figures and goal
// objects in the middle or walking out of it.
std::vector<DrawItem> RandomBoard(std::mt19937& rng) {
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const bool zoomed = pick(0, 4) == 0;
    const int stepX = zoomed ? 262 : 45, stepY = zoomed ? 231 : 41;
    const double s = zoomed ? 262.0 / 45.0 : 1.0;
    auto sc = [s](int v) { return static_cast<int>(v * s); };
    const int width = pick(1, 9), height = pick(1, 9);
    const int ox = pick(-600, 600) * (zoomed ? 4 : 1), oy = pick(-400, 400) * (zoomed ? 4 : 1);
    const int maxObjects = pick(0, 1) ? 120 : 320;
    std::vector<DrawItem> items;
    for (int d = 0; d < width + height - 1; ++d) {
        for (int c = 0; c < width; ++c) {
            const int r = d - c;
            if (r < 0 || r >= height || pick(0, 20) == 0) continue;
            const int x = ox + (c - r) * stepX, y = oy + (c + r) * stepY;
            std::vector<DrawItem> field;
            if (pick(0, 15) != 0) field.push_back(Diamond(0, x, y, sc(40), sc(36)));
            for (int side = 0; side < 4; ++side) {
                if (pick(0, 2) != 0) continue;
                const int mx = (side == 0 || side == 1 ? 1 : -1) * sc(22),
                          my = (side == 0 || side == 3 ? -1 : 1) * sc(20);
                field.push_back(Diamond(2, x + mx, y + my, sc(14), sc(6)));
                if (pick(0, 1))
                    field.push_back(Diamond(2, x + (side & 1 ? sc(36) : -sc(36)),
                                            y + (side & 2 ? sc(2) : -sc(2)), sc(5), sc(3)));
            }
            for (int k = pick(0, 3) == 0 ? pick(1, 3) : 0; k > 0; --k) {
                const int walk = pick(0, 2) == 0 ? pick(-stepX, stepX) : 0;
                const int halfWidth = pick(0, 1) ? sc(7) : sc(8);
                field.push_back(Diamond(2, x + walk + pick(-2, 2), y + walk * stepY / stepX + pick(-6, 6),
                                        halfWidth, sc(5)));
            }
            if (pick(0, 10) == 0 && field.size() > 1)
                std::swap(field[0], field[static_cast<size_t>(pick(1, int(field.size()) - 1))]);
            for (const DrawItem& it : field)
                if (static_cast<int>(items.size()) < maxObjects) items.push_back(it);
        }
    }
    return items;
}

// Diamonds crowded on a small canvas: sizes from one pixel, sometimes lopsided, layers -1 to 2,
// twins of earlier ones.
std::vector<DrawItem> RandomCrowd(std::mt19937& rng) {
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int n = pick(0, 40), canvas = pick(8, 200);
    std::vector<DrawItem> items;
    for (int i = 0; i < n; ++i) {
        if (!items.empty() && pick(0, 9) == 0) {
            items.push_back(items[static_cast<size_t>(pick(0, int(items.size()) - 1))]);
            continue;
        }
        const int8_t layer = static_cast<int8_t>(pick(0, 5) == 0 ? pick(-1, 1) : 2);
        const int x = pick(0, canvas), y = pick(0, canvas);
        if (pick(0, 2) == 0)
            items.push_back(Diamond(layer, x, y, pick(1, 30), pick(1, 30), pick(1, 20), pick(1, 20)));
        else
            items.push_back(Diamond(layer, x, y, pick(1, 30), pick(1, 20)));
    }
    return items;
}

// Arbitrary quadrilaterals, some out at the 16-bit limits.
std::vector<DrawItem> RandomWild(std::mt19937& rng) {
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int n = pick(0, 30), range = pick(0, 1) ? 32767 : 300;
    std::vector<DrawItem> items;
    for (int i = 0; i < n; ++i) {
        DrawItem d;
        d.layer = static_cast<int8_t>(pick(0, 3) == 0 ? 0 : 2);
        if (pick(0, 1)) {
            const int x = pick(-range, range), y = pick(-range, range);
            d = Diamond(d.layer, x, y, pick(0, range / 4 + 1), pick(0, range / 4 + 1), pick(0, range / 4 + 1),
                        pick(-2, range / 4 + 1));
        } else {
            for (Point& p : d.poly)
                p = {I16(pick(-range, range)), I16(pick(-range, range))};
        }
        items.push_back(d);
    }
    return items;
}

TEST(DrawOrder, SameAsTheExchangeSortOnRandomFrames) {
    std::mt19937 rng(20240917);
    constexpr int kFrames = 100000;
    int boards = 0, largest = 0;
    for (int f = 0; f < kFrames; ++f) {
        const int kind = f % 10;
        // one in ten a board (up to a full one), the rest crowds and wild quadrilaterals
        const std::vector<DrawItem> items = kind == 0   ? RandomBoard(rng)
                                            : kind <= 6 ? RandomCrowd(rng)
                                                        : RandomWild(rng);
        boards += kind == 0;
        largest = std::max(largest, static_cast<int>(items.size()));
        const std::vector<int> expected = drawref::ExchangeSortOrder(items);
        ASSERT_EQ(Fast(items), expected)
            << "frame " << f << " (kind " << kind << ", " << items.size() << " objects)";
    }
    EXPECT_EQ(boards, kFrames / 10);
    EXPECT_GE(largest, 250) << "some boards are as full as the game's";
}

} // namespace
