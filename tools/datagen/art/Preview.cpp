/*
 * Builds the art set and writes PNG pictures for checking it by eye. Contact sheets lay out groups
 * of frames in labelled rows, and two mock-ups compose a whole board from the same sprites. For a
 * mock-up, Deal fills a 9 x 9 field array, CollectField turns each tiled field into drawing
 * entries, and DrawSorted orders and blits them. The sheets and entries hold pointers into the
 * AllArt, which must therefore stay alive and unchanged while they are in use. View 0 is the
 * overview and view 1 the close-up throughout.
 */
#include "Preview.h"

#include "Text.h"

#include <algorithm>
#include <climits>

namespace art {

namespace {

// Squares are 8 pixels wide and counted from the cell's own corner, so each cell starts with the
// same shade wherever it lands. The loops are clipped to the image.
void Checker(Image& img, int x0, int y0, int w, int h) {
    for (int y = std::max(0, y0); y < std::min(img.h, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(img.w, x0 + w); ++x) {
            bool c = (((x - x0) >> 3) + ((y - y0) >> 3)) & 1;
            img.Set(x, y, c ? 150 : 134, c ? 146 : 130, c ? 138 : 122);
        }
}

// Walks the enlarged picture and divides back to find the source pixel: at s = 3, target columns 3
// to 5 read source column 1. Transparent source pixels leave the backdrop showing.
void BlitScaled(Image& dst, const Image& src, int x, int y, int s) {
    for (int j = 0; j < src.h * s; ++j)
        for (int i = 0; i < src.w * s; ++i) {
            int dx = x + i, dy = y + j;
            if (dx < 0 || dy < 0 || dx >= dst.w || dy >= dst.h || !src.Opaque(i / s, j / s)) continue;
            const uint8_t* p = src.At(i / s, j / s);
            dst.Set(dx, dy, p[0], p[1], p[2]);
        }
}

} // namespace

// Works in two passes, because the image size is known only after layout: the first places cells
// and labels, the second allocates the image and draws.
Image ContactSheet(const std::string& title, const std::vector<SheetRow>& rows, int maxWidth) {
    const int pad = 6, labelH = 18, titleH = 28;
    struct Placed {
        const Frame* f;
        int x, y, s;
    };
    std::vector<Placed> placed;
    struct Label {
        std::string text;
        int x, y;
    };
    std::vector<Label> labels;
    int y = titleH, width = 0;
    for (const SheetRow& row : rows) {
        if (row.frames.empty()) continue;
        // The union of the frames' boxes, measured from the drawing point, sets one cell size for
        // the row. Frames with offsets -10 and -4 thus land 6 source pixels apart in their cells.
        int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
        for (const Frame* f : row.frames) {
            x0 = std::min(x0, f->x), y0 = std::min(y0, f->y);
            x1 = std::max(x1, f->x + f->img.w), y1 = std::max(y1, f->y + f->img.h);
        }
        int cw = (x1 - x0) * row.scale, ch = (y1 - y0) * row.scale;
        labels.push_back({row.label, pad, y + 2});
        y += labelH;
        int x = pad;
        for (const Frame* f : row.frames) {
            // Testing x > pad keeps a cell wider than the sheet on its line; without it an empty
            // line would be left above such a cell.
            if (x + cw + pad > maxWidth && x > pad) {
                x = pad;
                y += ch + pad;
            }
            placed.push_back({f, x + (f->x - x0) * row.scale, y + (f->y - y0) * row.scale, row.scale});
            // A null frame marks a backdrop, with its size packed into the scale field: 100 x 50
            // is stored as 6553650 and split again by / and % 65536. The height must stay below
            // 65536 and the width below 32768.
            placed.push_back({nullptr, x, y, cw * 65536 + ch}); // cell backdrop
            x += cw + pad;
            width = std::max(width, x);
        }
        y += ch + pad;
    }
    Image img(std::max(width, 400), y + pad);
    for (int j = 0; j < img.h; ++j)
        for (int i = 0; i < img.w; ++i)
            img.Set(i, j, 44, 40, 36);
    // Backdrops get their own pass, as each one follows its frame in the list and would otherwise
    // paint over it.
    for (const Placed& p : placed)
        if (!p.f) Checker(img, p.x, p.y, p.s / 65536, p.s % 65536);
    for (const Placed& p : placed)
        if (p.f) BlitScaled(img, p.f->img, p.x, p.y, p.s);
    DrawText(img, pad, 4, title, 18, Rgb(240, 226, 190), "sans-bold");
    for (const Label& l : labels)
        DrawText(img, l.x, l.y, l.text, 13, Rgb(220, 210, 190));
    return img;
}

} // namespace art

#include "Noise.h"
#include "Views.h"

#include <map>

namespace art {

namespace {

// A dealt board for the mock-ups: the sixteen fixed tiles as the game places them, the movable
// tiles shuffled (14 corners, 12 straights, 8 junctions) with random turns, the stack tile on the
// first insert place.
struct MockBoard {
    // Four bits per tile, one for each side; Rotate turns them and RawOf maps them to a ground
    // number.
    int walls[81]; // -1: no tile
    bool fixed[81];
    int goal[81];   // goal object id or -1
    int figure[81]; // bit set of figures standing there
};

// Turns a tile by n steps by rotating its four wall bits left: 12 (1100) becomes 9 (1001), then 3,
// 6 and 12 again.
int Rotate(int w, int n) {
    for (int i = 0; i < n; ++i)
        w = ((w & 7) << 1) | ((w & 8) ? 1 : 0);
    return w;
}

// The position in the table is the number used for ground sprites, so walls 12 give 4 and sprite
// 204. A pattern not in the table gives 11.
int RawOf(int walls) {
    static const int pat[11] = {5, 10, 3, 6, 12, 9, 2, 4, 8, 1, 0};
    for (int i = 0; i < 11; ++i)
        if (pat[i] == walls) return i;
    return 11;
}

// Fills the board in a fixed order: fixed tiles, shuffled movable tiles, the stack tile, goals and
// figures. The movable step relies on the fixed flags being set, and the random goals rely on both
// the list of movable fields and the fixed goals.
MockBoard Deal() {
    MockBoard b;
    for (int i = 0; i < 81; ++i)
        b.walls[i] = -1, b.fixed[i] = false, b.goal[i] = -1, b.figure[i] = 0;
    // Each entry is field, shape index into `base`, and number of turns. Field numbers are row * 9
    // + column, so 16 is row 1, column 7.
    static const int fixedTiles[16][3] = {
        {10, 0, 1}, {16, 0, 2}, {64, 0, 0}, {70, 0, 3}, {12, 2, 1}, {14, 2, 1}, {28, 2, 0}, {30, 2, 0},
        {32, 2, 1}, {34, 2, 2}, {46, 2, 0}, {48, 2, 3}, {50, 2, 2}, {52, 2, 2}, {66, 2, 3}, {68, 2, 3}};
    // Two neighbouring walls, two opposite walls and a single wall, in the order of the shape
    // indices 0, 1 and 2.
    static const int base[3] = {12, 10, 8};
    for (const auto& t : fixedTiles)
        b.walls[t[0]] = Rotate(base[t[1]], t[2]), b.fixed[t[0]] = true;
    std::vector<int> types;
    for (int i = 0; i < 14; ++i)
        types.push_back(0);
    for (int i = 0; i < 12; ++i)
        types.push_back(1);
    for (int i = 0; i < 8; ++i)
        types.push_back(2);
    // The constant seed gives the same deal on every run, so two preview runs can be compared
    // picture by picture.
    Rng rng(1234);
    for (int i = int(types.size()) - 1; i > 0; --i)
        std::swap(types[size_t(i)], types[size_t(rng.Int(i + 1))]);
    size_t next = 0;
    std::vector<int> movable;
    // The inner 7 x 7 fields less 16 fixed ones leave 33, while 34 types were shuffled. After the
    // loop `next` is 33, the one type left for the stack tile.
    for (int r = 1; r <= 7; ++r)
        for (int c = 1; c <= 7; ++c) {
            int f = r * 9 + c;
            if (b.fixed[f]) continue;
            b.walls[f] = Rotate(base[types[next++]], rng.Int(4));
            movable.push_back(f);
        }
    b.walls[2] = Rotate(base[types[next]], 1); // the stack tile
    // Goal i goes to the i-th field listed. These are goals 0 to 11, all on fixed tiles.
    static const int fixedHome[12] = {50, 48, 34, 12, 52, 28, 32, 68, 30, 46, 66, 14};
    for (int i = 0; i < 12; ++i)
        b.goal[fixedHome[i]] = i;
    // Goals 24 to 27 take the four corners of the inner board.
    static const int homes[4] = {10, 16, 70, 64};
    for (int i = 0; i < 4; ++i)
        b.goal[homes[i]] = 24 + i;
    // Goals 12 to 23 go to random movable fields. The retry keeps two goals off one field, and it
    // ends because 12 goals share 33 fields.
    for (int i = 12; i < 24; ++i) {
        int f;
        do
            f = movable[size_t(rng.Int(int(movable.size())))];
        while (b.goal[f] >= 0);
        b.goal[f] = i;
    }
    // Figures: Ilsene at home, the others a few steps into the game.
    b.figure[10] |= 1;
    b.figure[33] |= 2;
    b.figure[58] |= 4;
    b.figure[38] |= 8;
    return b;
}

// Indexed by goal number; the value is the sprite id that FindSprite looks up.
const int kGoalSprite[28] = {82, 73, 70, 71, 69, 75, 81, 76, 74, 78, 77, 68, 62, 72,
                             65, 83, 61, 67, 79, 80, 63, 66, 64, 60, 84, 85, 86, 87};

struct Drawn {
    const Frame* f;
    int x, y; // drawing point
    int layer;
    float sortY, sortX; // footprint centre on screen
};

const SpriteArt* FindSprite(const AllArt& art, int id) {
    // Returns the first match over the four lists, or null; callers skip the item when nothing is
    // found.
    for (const auto* v : {&art.grounds, &art.decorations, &art.figures, &art.goals})
        for (const SpriteArt& s : *v)
            if (s.id == id) return &s;
    return nullptr;
}

// Frame of animation `anim` (normal view) or its zoomed counterpart.
const Frame* AnimFrame(const SpriteArt& s, int anim, int frame, View v) {
    // Zoomed animations follow the normal ones: with an offset of 10, animation 0 in the close-up
    // is entry 10. A zoom offset of 0 means both views share the same entries.
    int a = anim + (v == kZoomed && s.zoomOffset > 0 ? s.zoomOffset : 0);
    if (a >= int(s.anims.size())) return s.frames.empty() ? nullptr : &s.frames[0];
    const Anim& an = s.anims[size_t(a)];
    // A frame number past the end is held at the animation's last frame.
    return &s.frames[size_t(an.start + std::min(frame, an.frames - 1))];
}

// Points 1 and 3 are taken as opposite corners, so their midpoint is the centre of the footprint.
void PolyCentre(const Point* poly, float& x, float& y) {
    x = (poly[1].x + poly[3].x) * 0.5f;
    y = (poly[1].y + poly[3].y) * 0.5f;
}

// Everything standing on field (c, r) drawn at the view's anchor (ax, ay).
void CollectField(const AllArt& art, const MockBoard& b, int field, View v, int ax, int ay, bool current,
                  std::vector<Drawn>& out) {
    // Undoes row * 9 + column: field 58 is column 4, row 6.
    int c = field % 9, r = field / 9;
    int raw = RawOf(b.walls[field]);
    const SpriteArt* g = FindSprite(art, 200 + raw);
    // Grounds go on layer 0, beneath everything on layer 2. The view doubles as the frame index
    // here.
    if (g) out.push_back({&g->frames[v], ax, ay, 0, float(ay), float(ax)});
    // Odd column and odd row picks out exactly the 16 fields that Deal marks as fixed.
    bool fixedLook = (c & 1) && (r & 1);
    for (int id : GroundDecorations(raw)) {
        int use = id;
        // Maps movable decorations to their fixed look: hedges 10-13 become 26-29, and posts 22-25
        // become 30-33.
        if (fixedLook) use = id < 20 ? id + 16 : id + 8;
        const SpriteArt* d = FindSprite(art, use);
        if (!d) continue;
        // The footprint centre, not the picture's corner, decides what hides what.
        float sx, sy;
        PolyCentre(v ? d->polyZoom : d->poly, sx, sy);
        out.push_back({&d->frames[v], ax, ay, 2, ay + sy, ax + sx});
    }
    const ViewGeom& gm = Geom(v);
    auto stand = [&](int k, int& x, int& y) {
        Point p = StandPoint(k);
        x = p.x, y = p.y;
    };
    // Goal and figures draw from one counter, so things sharing a field in the close-up get
    // different standing points.
    int nextStand = 0;
    if (b.goal[field] >= 0) {
        const SpriteArt* s = FindSprite(art, kGoalSprite[b.goal[field]]);
        if (s) {
            int x = ax, y = ay;
            if (v == kZoomed) {
                int px, py;
                stand(nextStand++, px, py);
                // Subtracting the foot offset puts the foot, not the drawing point, on the
                // standing point: x + foot.x comes out as ax + px.
                x += px - s->footZoom.x, y += py - s->footZoom.y;
            }
            float fx = float(x + (v ? s->footZoom.x : gm.goalFootX)),
                  fy = float(y + (v ? s->footZoom.y : gm.goalFootY));
            out.push_back({AnimFrame(*s, 0, 0, v), x, y, 2, fy, fx});
        }
    }
    // Bit k stands for figure k, drawn with sprite 50 + k; several bits may be set on one field.
    for (int k = 0; k < 4; ++k) {
        if (!(b.figure[field] & (1 << k))) continue;
        const SpriteArt* s = FindSprite(art, 50 + k);
        if (!s) continue;
        int x = ax + gm.figureX, y = ay + gm.figureY;
        // On the current field figures keep the view's regular position and use up no standing
        // point.
        if (v == kZoomed && !current) {
            int px, py;
            stand(nextStand++, px, py);
            x = ax + px - s->footZoom.x, y = ay + py - s->footZoom.y;
        }
        float fx = float(x + (v ? s->footZoom.x : gm.footX)), fy = float(y + (v ? s->footZoom.y : gm.footY));
        out.push_back({AnimFrame(*s, 0, 0, v), x, y, 2, fy, fx});
    }
}

// Paints from back to front. Within layer 0 the comparison reports all entries as equal, so the
// stable sort keeps the order in which they were collected; other layers go by footprint height on
// screen.
void DrawSorted(Image& img, std::vector<Drawn>& items) {
    std::stable_sort(items.begin(), items.end(), [](const Drawn& a, const Drawn& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.layer == 0) return false;
        return a.sortY < b.sortY;
    });
    // The frame's own offset is added here, once; x and y in the list are drawing points.
    for (const Drawn& d : items)
        if (d.f) Blit(img, d.f->img, d.x + d.f->x, d.y + d.f->y);
}

} // namespace

// Draws the dealt board on a copy of the background picture, or on a black 800 x 600 image when
// the background is empty.
Image MockOverview(const AllArt& art) {
    MockBoard b = Deal();
    Image img = art.back.img.w ? art.back.img : Image(800, 600);
    std::vector<Drawn> items;
    // Grounds in the engine's collection order: diagonals back to front.
    for (int d = 0; d <= 16; ++d)
        for (int c = 0; c <= 8; ++c) {
            // On one diagonal column plus row is constant: d = 3 visits (0, 3), (1, 2), (2, 1) and
            // (3, 0). Running d to 16 covers the whole 9 x 9 array.
            int r = d - c;
            if (r < 0 || r > 8) continue;
            int f = r * 9 + c;
            if (b.walls[f] < 0) continue;
            int ax, ay;
            FieldAnchor(kNormal, c, r, ax, ay);
            CollectField(art, b, f, kNormal, ax, ay, false, items);
        }
    DrawSorted(img, items);
    return img;
}

// Shows the same deal as the overview, since Deal always starts from the same seed, but shifted so
// that one field sits near the middle of the screen.
Image MockCloseUp(const AllArt& art) {
    MockBoard b = Deal();
    Image img(800, 600);
    // Centre the view on Sulva's figure (field 58: column 4, row 6).
    const int fc = 4, fr = 6;
    int ax0, ay0;
    FieldAnchor(kZoomed, fc, fr, ax0, ay0);
    const ViewGeom& g = Geom(kZoomed);
    // The shift puts the field's centre at (400, 330): a centre at x = 1000 gives -600, which is
    // then added to every anchor.
    int shiftX = 400 - (ax0 + g.centreX), shiftY = 330 - (ay0 + g.centreY);
    // The close-up ground under every field (and one more ring beyond the edge fields).
    for (int r = -1; r <= 9; ++r)
        for (int c = -1; c <= 9; ++c) {
            int ax, ay;
            FieldAnchor(kZoomed, c, r, ax, ay);
            // All ground pieces are blitted before any item is collected, so tiles and figures lie
            // on top of them.
            Blit(img, art.groundz.img, ax + shiftX + art.groundz.x, ay + shiftY + 10 + art.groundz.y);
        }
    std::vector<Drawn> items;
    for (int d = 0; d <= 16; ++d)
        for (int c = 0; c <= 8; ++c) {
            int r = d - c;
            if (r < 0 || r > 8) continue;
            int f = r * 9 + c;
            if (b.walls[f] < 0) continue;
            int ax, ay;
            FieldAnchor(kZoomed, c, r, ax, ay);
            ax += shiftX, ay += shiftY;
            // Skips fields whose anchor is far off screen. The wide margin on the left and top
            // leaves room for pictures that extend right and down from the anchor.
            if (ax < -600 || ay < -600 || ax > 900 || ay > 800) continue;
            CollectField(art, b, f, kZoomed, ax, ay, c == fc && r == fr, items);
        }
    DrawSorted(img, items);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if (!img.Opaque(x, y)) img.Set(x, y, 40, 40, 40); // stale area, shown grey
    return img;
}

} // namespace art

#include <filesystem>

namespace art {

AllArt BuildAll() {
    AllArt a;
    a.grounds = BuildGrounds();
    a.decorations = BuildDecorations();
    a.figures = BuildFigures();
    a.goals = BuildGoalObjects();
    a.groundz = BuildGroundZ();
    a.back = BuildBackground();
    a.logo = BuildLogo();
    a.cursor1 = BuildCursor(1);
    a.cursor2 = BuildCursor(2);
    return a;
}

namespace {

const char* const kAnimNames[10] = {"stand",  "idle",   "walk N", "walk E", "walk S",
                                    "walk W", "wand N", "wand E", "wand S", "wand W"};

// One row per animation of one view (frames that repeat another animation's are left out).
void AnimRows(const SpriteArt& s, int view, int scale, std::vector<SheetRow>& rows, bool onlyOwn) {
    // With a zoom offset of 10, view 0 lists animations 0-9 and view 1 lists 10-19. Without one,
    // both views list everything from 0.
    int first = view && s.zoomOffset > 0 ? s.zoomOffset : 0;
    int count = s.zoomOffset > 0 ? s.zoomOffset : int(s.anims.size());
    for (int i = 0; i < count && first + i < int(s.anims.size()); ++i) {
        const Anim& an = s.anims[size_t(first + i)];
        // An animation that starts at the same frame as the view's first one adds nothing new and
        // is dropped; the first itself is kept.
        if (onlyOwn && i > 0 && an.start == s.anims[size_t(first)].start) continue;
        SheetRow r;
        r.label = s.name + (view ? " zoomed " : " ") + (i < 10 ? kAnimNames[i] : std::to_string(i)) + " (" +
                  std::to_string(an.frames) + " x " + std::to_string(an.delay) + " ms" +
                  (an.loop ? ", loop" : "") + ")";
        r.scale = scale;
        // The row keeps pointers into s.frames, so the sprite must not be changed or moved until
        // the sheet is drawn.
        for (int k = 0; k < an.frames; ++k)
            r.frames.push_back(&s.frames[size_t(an.start + k)]);
        rows.push_back(r);
    }
}

bool Save(const std::string& dir, const std::string& name, const Image& img) {
    return WritePng(dir + "/" + name, img);
}

} // namespace

bool WritePreviews(const AllArt& art, const std::string& dir) {
    // The error code stops this call from throwing. If the directory is missing, the saves below
    // fail and the function returns false.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Results are joined with &=, which does not short-circuit, so one failed picture does not
    // keep the others from being written.
    bool ok = true;
    {
        SheetRow n{"tile grounds 200-211, overview (shown 2x)", {}, 2}, z{"tile grounds, close-up", {}, 1};
        for (const auto& g : art.grounds)
            n.frames.push_back(&g.frames[0]), z.frames.push_back(&g.frames[1]);
        ok &= Save(dir, "sheet_grounds.png", ContactSheet("Tile grounds (raw fields 0-11)", {n, z}, 1620));
    }
    {
        std::vector<SheetRow> rows;
        for (int look = 0; look < 2; ++look)
            for (int view = 0; view < 2; ++view) {
                SheetRow r;
                r.label = std::string(look ? "fixed tiles: stone walls 26-29, pillars 30-33"
                                           : "movable tiles: hedges 10-13, posts 22-25") +
                          (view ? ", close-up" : ", overview (2x)");
                r.scale = view ? 1 : 2;
                // Ids from 26 up are the fixed look and lower ones the movable look, which matches
                // the mapping in CollectField.
                for (const auto& d : art.decorations)
                    if ((d.id >= 26) == (look == 1)) r.frames.push_back(&d.frames[size_t(view)]);
                rows.push_back(r);
            }
        ok &= Save(dir, "sheet_walls.png", ContactSheet("Walls and corner posts", rows, 1620));
    }
    for (const auto& f : art.figures) {
        std::vector<SheetRow> rows;
        AnimRows(f, 0, 3, rows, false);
        AnimRows(f, 1, 1, rows, false);
        ok &= Save(dir, "sheet_figure_" + f.name + ".png",
                   ContactSheet("Figure " + std::to_string(f.id - 50) + " " + f.name + " (sprite " +
                                    std::to_string(f.id) + ")",
                                rows, 1700));
    }
    for (const char* group : {"treasure", "creature", "home"}) {
        std::vector<SheetRow> rows;
        SheetRow icons{"frame 0 of each (the goal icon), overview, 3x", {}, 3};
        SheetRow zoom{"close-up standing", {}, 1};
        // Reads animation 10 of every goal object in the group, so each needs at least 11
        // animations, with the zoomed ones starting at 10.
        for (const auto& g : art.goals)
            if (g.group == group)
                icons.frames.push_back(&g.frames[0]),
                    zoom.frames.push_back(&g.frames[size_t(g.anims[10].start)]);
        rows.push_back(icons);
        rows.push_back(zoom);
        // The two summary rows come first, then each object's own animations with repeats of its
        // first one left out.
        for (const auto& g : art.goals)
            if (g.group == group) {
                AnimRows(g, 0, 2, rows, true);
                AnimRows(g, 1, 1, rows, true);
            }
        ok &= Save(dir, std::string("sheet_") + group + "s.png",
                   ContactSheet(std::string("Goal objects: ") + group + "s", rows, 1700));
    }
    {
        SheetRow c{
            "cursor1.gro, cursor2.gro (4x; hot spot = top-left pixel)", {&art.cursor1, &art.cursor2}, 4};
        SheetRow gz{"groundz.bcf (close-up ground, one frame)", {&art.groundz}, 1};
        ok &= Save(dir, "sheet_screens.png", ContactSheet("Pointers and close-up ground", {c, gz}, 1200));
    }
    ok &= Save(dir, "back.png", art.back.img);
    ok &= Save(dir, "logo.png", art.logo.img);
    ok &= Save(dir, "mock_overview.png", MockOverview(art));
    ok &= Save(dir, "mock_closeup.png", MockCloseUp(art));
    return ok;
}

} // namespace art
