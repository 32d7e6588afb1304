// Module "gui": the pictures of the menus, requesters and list screens. Each container holds
// its screen's background or box picture (entry 0) and the pictures of its controls, every one
// exactly the size of its control and placed at (0, 0); no label is painted in (the labels come
// from the fonts at run time). Buttons come in normal, hovered and pressed looks.
//
// Containers (entries): corvmain (22), corvopti (22), ingamebutton (3), igamereq (4), 1btnreq,
// 2btnreq, winner (4 each), loadlist, ridlist (10 each: box, three button looks, the scroll bar's
// arrows up and down in three looks), hscore (4).
#include "GuiPaint.h"

#include "art/Art.h"
#include "art/Check.h"
#include "art/Noise.h"
#include "art/Textures.h"

#include "Grob/Format/GroFile.h"
#include "Module.h"
#include "Res/BcfWriter.h"
#include "Res/Fcf.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

namespace datagen {
namespace {

using art::Image;
using art::Lerp;
using art::Rgb;
using art::Smoothstep;
using art::Vec3;
using gui::Face;
using gui::PlaqueLook;

void Fail(const std::string& what) {
    std::fprintf(stderr, "datagen: gui: %s\n", what.c_str());
}

// Clamping has to come before the conversion: callers multiply colours by factors above 1, and a
// channel past 255 would not fit a uint8_t. Adding 0.5 rounds to nearest, so 0.5 becomes 128.
void Put(Image& img, int x, int y, Vec3 c) {
    c = art::Clamp01(c);
    img.Set(x, y, uint8_t(c.x * 255 + 0.5f), uint8_t(c.y * 255 + 0.5f), uint8_t(c.z * 255 + 0.5f));
}

// One picture of a container: its name, the size of the control it belongs to, how it is made.
struct Picture {
    // Stored as the entry's name, cut to 23 characters by Generate, and quoted in the messages of
    // both Generate and Check.
    std::string name;
    int w, h;
    // Runs later, on a worker thread of Generate's ParallelFor, so it must own everything it needs
    // (capture by value) and must not change shared state. Check builds the same list but never
    // calls it.
    std::function<Image()> make;
    // Set for the three 800 x 600 backgrounds; Check hands it to CheckPicture along with the
    // decoded image.
    bool fullyOpaque = false;
};

struct Container {
    const char* path;
    // The position in this vector is the entry's index in the container file, and `looks` refers
    // to pictures by that index. Inserting a picture in the middle moves every later entry and
    // breaks hand-written look groups.
    std::vector<Picture> pictures;
    // Groups of pictures that are the looks of one control (normal, hovered, pressed, ...): each
    // must be told apart from the others.
    std::vector<std::vector<int>> looks;
};

// ---- shared pieces ---------------------------------------------------------------------------

PlaqueLook ButtonLook(float seed, int radius = 10, int rim = 4) {
    PlaqueLook l;
    l.face = Face::Parchment;
    l.radius = radius;
    l.rim = rim;
    l.seed = seed;
    return l;
}

// Appends three pictures and their look group, so the container grows by three entries starting at
// its current size. The loop index is cast to gui::State, which relies on normal, hover and
// pressed being numbered 0, 1 and 2.
void Buttons(Container& c, const std::string& name, int w, int h, float seed, int radius = 10, int rim = 4) {
    const char* states[3] = {"normal", "hovered", "pressed"};
    std::vector<int> group;
    for (int s = 0; s < 3; ++s) {
        // Taken before the push, so this is the index the new picture is about to get.
        group.push_back(int(c.pictures.size()));
        // Captured by value because the lambda runs long after this function's parameters and loop
        // variable are gone.
        c.pictures.push_back({name + "_" + states[s], w, h, [=] {
                                  Image img = gui::Plaque(w, h, gui::State(s), ButtonLook(seed, radius, rim));
                                  gui::Finish(img);
                                  return img;
                              }});
    }
    c.looks.push_back(group);
}

// A background of table planks under a soft spotlight centred at (cx, cy).
Image PlankBackground(float cx, float cy, float darken) {
    Image img(800, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            Vec3 c = gui::Planks(float(x), float(y));
            // Different divisors make the spotlight an ellipse, wider than it is tall, in line
            // with the 800 x 600 picture.
            const float dx = (x - cx) / 430.f, dy = (y - cy) / 340.f;
            // Brightness is 1.1 in the middle and falls to 1.1 - darken at distance 1.3. With the
            // main menu's centre (400, 300) and darken 0.7, the corner (0, 0) lies at about 1.28,
            // so it ends close to 0.4.
            const float v = 1.1f - darken * Smoothstep(0.2f, 1.3f, std::sqrt(dx * dx + dy * dy));
            Put(img, x, y, c * v);
        }
    return img;
}

// A brass inlay line of width 2 from (x0, y) to (x1, y).
void BrassLine(Image& img, int x0, int x1, int y) {
    // x1 is exclusive. The bright row lies at y and the dark one at y + 1, so a line that must end
    // flush with a lower edge has to start 2 above it, as MazeFrieze does.
    for (int x = x0; x < x1; ++x) {
        Put(img, x, y, Rgb(226, 182, 92));
        Put(img, x, y + 1, Rgb(150, 106, 44));
    }
}

// A figure standing with its feet at (footX, footY).
void StandFigure(Image& img, int fig, float scale, float facing, int footX, int footY) {
    // The frame's x and y are the offset from the foot point to the picture's top left corner. The
    // foot therefore lies at (-p.x, -p.y) inside the picture, and adding p.x and p.y to the wanted
    // foot position places it.
    art::Frame p = art::RenderFigurePortrait(fig, scale, facing);
    // The shadow goes into the figure's own frame before the blit, centred 4 right of and 2 below
    // the foot. Its size follows the scale: about 31 by 14 for scale 140.
    art::AddShadow(p, -p.x + 4, -p.y + 2, scale * 0.22f, scale * 0.1f);
    art::Blit(img, p.img, footX + p.x, footY + p.y);
}

// A maze frieze: brass walls of a small labyrinth inlaid in dark wood across (x, y, w, h).
void MazeFrieze(Image& img, int x0, int y0, int w, int h) {
    // A fixed seed and a local generator give the same labyrinth on every run, whichever thread
    // paints the picture.
    art::Rng rng(7);
    const int cell = 14;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const uint8_t* p = img.At(x, y);
            // Darkens what is already there instead of filling, so the planks' grain still shows
            // through; the background must be painted first.
            Put(img, x, y, Rgb(p[0], p[1], p[2]) * 0.45f);
        }
    const int cols = w / cell, rows = h / cell;
    // Centres the whole cells in the area. For 800 x 84 there are 57 columns and 6 rows, 798 x 84
    // pixels, so the grid starts 1 pixel in from the left and 0 from the top.
    const int mx = x0 + (w - cols * cell) / 2, my = y0 + (h - rows * cell) / 2;
    // Both loops include the far edge, since they visit grid points, not cells. Each point sends
    // out one wall, to the right or downwards at random, which is what makes the pattern look like
    // a maze.
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= cols; ++c) {
            const bool horiz = rng.Int(2) == 0;
            // One more than the cell, so that a wall reaches the next grid point itself and leaves
            // no gap at the joint.
            const int len = cell + 1;
            const int px = mx + c * cell, py = my + r * cell;
            for (int k = 0; k < len; ++k) {
                const int x = horiz ? px + k : px, y = horiz ? py : py + k;
                // Walls from the last column and row run past the area, so each pixel is clipped.
                // The margin of 2 also keeps them out of the rows where the two border lines go.
                if (x >= x0 + 2 && y >= y0 + 2 && x < x0 + w - 2 && y < y0 + h - 2) {
                    Put(img, x, y, Rgb(214, 170, 84));
                    // A darker pixel down and to the right gives the inlay an edge. It needs its
                    // own bounds test because it lies one pixel further out.
                    if (x + 1 < x0 + w - 2 && y + 1 < y0 + h - 2) Put(img, x + 1, y + 1, Rgb(110, 76, 34));
                }
            }
        }
    BrassLine(img, x0, x0 + w, y0);
    BrassLine(img, x0, x0 + w, y0 + h - 2);
}

// ---- main menu -------------------------------------------------------------------------------

Image MainBackground() {
    Image img = PlankBackground(400, 300, 0.7f);
    MazeFrieze(img, 0, 22, 800, 84);
    // The four figures watch from the lower corners, two on each side.
    StandFigure(img, 3, 140.f, art::kPi / 4 + 0.35f, 62, 560);
    // The outer figures are turned 0.35 from the common angle of pi / 4 and the inner ones 0.15,
    // with opposite signs on the left and right sides.
    StandFigure(img, 0, 140.f, art::kPi / 4 + 0.15f, 170, 578);
    StandFigure(img, 2, 140.f, art::kPi / 4 - 0.15f, 630, 578);
    StandFigure(img, 1, 140.f, art::kPi / 4 - 0.35f, 738, 560);
    gui::Finish(img);
    return img;
}

Container MainMenu() {
    Container c{"data\\gfx\\corvmain.bcf", {}, {}};
    c.pictures.push_back({"background", 800, 600, MainBackground, true});
    // Images 1-3 are button 2's, 4-6 button 1's, then buttons 3 … 7 in order; each carries a
    // symbol of what it does at its left end.
    const char* symbols[7] = {"\xE2\x9C\x9A", "\xE2\x96\xB6", "\xE2\x87\xA9", "?", "\xE2\x98\x85", "i",
                              "\xE2\x9C\x96"};
    const char* names[7] = {"newgame", "play", "load", "riddles", "highscores", "tutorial", "quit"};
    const char* states[3] = {"normal", "hovered", "pressed"};
    for (int b = 0; b < 7; ++b) {
        std::vector<int> group;
        for (int s = 0; s < 3; ++s) {
            // Entry 0 is the background, so button b in state s becomes entry 1 + 3 * b + s; for
            // example the hovered "load" button (b = 2) is entry 8.
            group.push_back(int(c.pictures.size()));
            // A string copy of this one symbol is what the lambda captures; using symbols[b]
            // inside it would copy the whole pointer array into every picture.
            const std::string sym = symbols[b];
            c.pictures.push_back(
                {std::string(names[b]) + "_" + states[s], 244, 74, [=] {
                     // The seed depends on the button but not on the state, so a button's three
                     // looks share one surface while neighbouring buttons differ.
                     Image img = gui::Plaque(244, 74, gui::State(s), ButtonLook(float(b) * 1.7f, 16, 5));
                     // The symbol moves one pixel right and down in the pressed look. Its resting
                     // height of 37 is half of the button's 74.
                     gui::Engrave(img, sym, 36 + (s == 2 ? 1 : 0), 37 + (s == 2 ? 1 : 0), 30, s == 1);
                     gui::Finish(img);
                     return img;
                 }});
        }
        c.looks.push_back(group);
    }
    return c;
}

// ---- options menu ----------------------------------------------------------------------------

const int kAreaX[4] = {33, 226, 419, 611};
// Indexed by column from left to right; the value is the figure number given to
// RenderFigurePortrait, and each of 0 to 3 occurs once.
const int kRowFigure[4] = {3, 0, 2, 1}; // Tavrel, Ilsene, Sulva, Brenk

Image OptionsBackground() {
    Image img = PlankBackground(400, 260, 0.6f);
    for (int s = 0; s < 4; ++s) {
        const int x = kAreaX[s];
        // A walnut column behind the row's controls, and an alcove for the figure.
        gui::DropShadow(img, x, 48, 165, 306, 14, 5);
        // The order of painting matters from here: column, then the alcove on it, then the figure
        // in the alcove, then the label, each covering part of the one before.
        PlaqueLook col;
        col.face = Face::Walnut;
        col.radius = 14;
        col.rim = 5;
        col.seed = float(s) * 3.1f;
        gui::PaintPlaque(img, x, 48, 165, 306, gui::kNormal, col);
        PlaqueLook alcove;
        alcove.face = Face::Inset;
        alcove.radius = 60;
        alcove.rim = 3;
        gui::PaintPlaque(img, x + 12, 58, 141, 172, gui::kNormal, alcove);
        // The alcove starts at x + 12 and is 141 wide, so x + 82 is its middle, and its lower edge
        // is at 230, 8 below the feet. The angle offsets run -0.3, -0.1, 0.1, 0.3 over the four
        // columns.
        StandFigure(img, kRowFigure[s], 128.f, art::kPi / 4 + (s - 1.5f) * 0.2f, x + 82, 222);
        // A parchment label for the row's caption (108 x 30 at (x + 10, 240)).
        gui::PaintPlaque(img, x + 6, 238, 118, 32, gui::kNormal, ButtonLook(float(s), 6, 3));
    }
    // The scroll that holds the six help lines (248, 385 … 475, 300 x 16 each).
    gui::DropShadow(img, 232, 372, 332, 134, 10, 5);
    gui::PaintPlaque(img, 232, 372, 332, 134, gui::kNormal, ButtonLook(9.f, 10, 4));
    gui::Finish(img);
    return img;
}

// Paints one look of the time limit switch from two independent inputs: `on` sets the sand level
// and the lamp, `state` the plaque, the one-pixel shift when pressed and the lamp's extra
// brightness when hovered.
Image TimeSwitch(bool on, gui::State state) {
    PlaqueLook l;
    l.face = Face::Walnut;
    l.radius = 12;
    l.rim = 5;
    l.seed = 4.f;
    Image img = gui::Plaque(172, 59, state, l);
    const int d = state == gui::kPressed ? 1 : 0;
    // The hourglass: two brass triangles meeting at the waist, sand in the lower one.
    const int hx = 44 + d, hy = 29 + d;
    for (int y = -18; y <= 18; ++y)
        for (int x = -14; x <= 14; ++x) {
            // Half the glass's width in this row: 2 at the waist and about 13.2 at y = 18, which
            // is why a loop to 14 on either side is wide enough.
            const float half = 2.f + std::fabs(float(y)) * 0.62f;
            if (std::fabs(float(x)) > half) continue;
            Vec3 c;
            // The frame is the three rows at the top and at the bottom plus a border 2 wide along
            // the slanted sides. At the waist only x = 0 is left inside, which is where the sand
            // runs through.
            if (std::abs(y) >= 16 || std::fabs(float(x)) > half - 2.f) {
                c = Rgb(222, 178, 90) * (x < 0 ? 1.1f : 0.8f); // the brass frame, lit from the left
            } else {
                // The heap starts lower in the glass when off (below y = 9) than when on (below y
                // = 4). The second condition is the one-pixel stream at x = 0, from y = -2
                // downwards.
                const bool sand = y > (on ? 4 : 9) || (y > -3 && std::abs(x) < 1);
                c = sand ? Rgb(226, 196, 120) : Rgb(60, 44, 32);
            }
            Put(img, hx + x, hy + y, c);
        }
    // The lamp: dark glass when off, a lit green when on.
    const int lx = 128 + d, ly = 29 + d;
    for (int y = -13; y <= 13; ++y)
        for (int x = -13; x <= 13; ++x) {
            const float r = std::sqrt(float(x * x + y * y));
            if (r > 13.f) continue;
            Vec3 c;
            if (r > 10.5f) {
                // The ring is lit from the upper left: at (-9, -9) the factor is about 1.04, at
                // (9, 9) about 0.56.
                c = Rgb(206, 160, 72) * (0.8f + 0.35f * float(-x - y) / 26.f);
            } else if (on) {
                // 1 in the middle of the lamp and 0 at the inner edge of the ring. Squaring it
                // keeps the bright spot small.
                const float glow = 1.f - r / 10.5f;
                c = Lerp(Rgb(60, 150, 50), Rgb(200, 255, 170), glow * glow);
            } else {
                // The highlight grows towards the upper left; the max holds the lower right half
                // at the dark colour, where the blend factor would otherwise go negative.
                c = Lerp(Rgb(40, 46, 36), Rgb(90, 96, 80), std::max(0.f, float(-x - y) / 20.f));
            }
            if (state == gui::kHover) c = art::Clamp01(c * 1.12f);
            Put(img, lx + x, ly + y, c);
        }
    gui::Finish(img);
    return img;
}

Image ComboArrow() {
    Image img(18, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 18; ++x) {
            // The triangle points down: 18 pixels wide in row 0, and still 2 wide in row 10 (half
            // is about 0.82). In row 11 half is 0 and nothing is drawn, because the nearest pixel
            // centres are 0.5 away.
            const float half = 9.f * (1.f - y / 11.f);
            if (std::fabs(x + 0.5f - 9.f) > half) continue;
            Vec3 c = Rgb(206, 160, 72) * (x < 9 ? 1.05f : 0.78f);
            if (y == 0) c = Rgb(240, 206, 120);
            Put(img, x, y, c);
        }
    gui::Finish(img);
    return img;
}

// The entries are pushed in exactly the order of their indices, and the look groups below use
// those numbers directly, so any change to the order has to be carried over to them.
Container OptionsMenu() {
    Container c{"data\\gfx\\corvopti.bcf", {}, {}};
    c.pictures.push_back({"background", 800, 600, OptionsBackground, true});
    PlaqueLook field;
    field.face = Face::Inset;
    field.radius = 6;
    field.rim = 3;
    // Returns a painter for later use rather than a picture. It holds its own copy of the look, so
    // the locals may go out of scope.
    auto plaque = [](int w, int h, gui::State s, PlaqueLook l) {
        return [=] {
            Image img = gui::Plaque(w, h, s, l);
            gui::Finish(img);
            return img;
        };
    };
    c.pictures.push_back({"name_normal", 153, 34, plaque(153, 34, gui::kNormal, field)});
    c.pictures.push_back({"name_hovered", 153, 34, plaque(153, 34, gui::kHover, field)});
    c.pictures.push_back({"name_disabled", 153, 34, plaque(153, 34, gui::kDisabled, field)});
    const PlaqueLook kind = ButtonLook(2.f, 6, 3);
    c.pictures.push_back({"kind_normal", 156, 35, plaque(156, 35, gui::kNormal, kind)});
    c.pictures.push_back({"kind_hovered", 156, 35, plaque(156, 35, gui::kHover, kind)});
    c.pictures.push_back({"kind_disabled", 156, 35, plaque(156, 35, gui::kDisabled, kind)});
    // Only the normal and hovered looks are compared. The disabled ones, entries 3 and 6, belong
    // to no group, so Check does not demand that they stand out.
    c.looks.push_back({1, 2});
    c.looks.push_back({4, 5});
    Buttons(c, "button", 168, 41, 5.f); // 7, 8, 9
    // Has to match the look that Buttons builds for seed 5 with its default radius and rim, so
    // that the disabled picture shows the same button as entries 7 to 9.
    const PlaqueLook button = ButtonLook(5.f);
    c.pictures.push_back({"button_disabled", 168, 41, plaque(168, 41, gui::kDisabled, button)}); // 10
    c.pictures.push_back({"timelimit_off_hovered", 172, 59, [] { return TimeSwitch(false, gui::kHover); }});
    c.pictures.push_back({"timelimit_on_hovered", 172, 59, [] { return TimeSwitch(true, gui::kHover); }});
    c.pictures.push_back({"kind_arrow", 18, 12, ComboArrow});                                         // 13
    c.pictures.push_back({"timelimit_off", 172, 59, [] { return TimeSwitch(false, gui::kNormal); }}); // 14
    c.pictures.push_back({"timelimit_on", 172, 59, [] { return TimeSwitch(true, gui::kNormal); }});   // 15
    // One pressed picture, with the lamp off, serves both positions of the switch; it therefore
    // appears in both groups that follow.
    c.pictures.push_back({"timelimit_pressed", 172, 59, [] { return TimeSwitch(false, gui::kPressed); }});
    c.looks.push_back({14, 11, 16});
    c.looks.push_back({15, 12, 16});
    // Off and on must also differ from each other, not just from their own hovered and pressed
    // looks.
    c.looks.push_back({14, 15});
    Buttons(c, "settings", 120, 41, 6.f); // 17, 18, 19: the settings page's button
    // 20, 21: the entries of an open kind list, a little lower than the box, so that its seven
    // entries fit between the box and the screen's bottom edge
    c.pictures.push_back({"kind_item_normal", 156, 33, plaque(156, 33, gui::kNormal, kind)});
    c.pictures.push_back({"kind_item_hovered", 156, 33, plaque(156, 33, gui::kHover, kind)});
    c.looks.push_back({20, 21});
    return c;
}

// ---- requesters ------------------------------------------------------------------------------

// A walnut box with a brass rim at (bx, by, bw, bh) inside a w x h picture that is transparent
// elsewhere (the frame covers more of the screen than its box).
Image BoxPicture(int w, int h, int bx, int by, int bw, int bh, float seed, int rim = 6) {
    Image img(w, h);
    PlaqueLook l;
    l.face = Face::Walnut;
    l.radius = 16;
    l.rim = rim;
    l.seed = seed;
    gui::PaintPlaque(img, bx, by, bw, bh, gui::kNormal, l);
    // A thin brass inlay just inside the rim.
    for (int x = bx + rim + 6; x < bx + bw - rim - 6; ++x) {
        // The two inlay rows mirror each other: with by = 20, bh = 152 and rim = 6 they are rows
        // 31 and 160, each 11 away from the box's first or last row.
        Put(img, x, by + rim + 5, Rgb(196, 150, 66));
        Put(img, x, by + bh - rim - 6, Rgb(196, 150, 66));
    }
    return img;
}

// Produces four entries: the box picture, then the three looks of its button. w and h are the size
// of the whole picture, and the box covers only (bx, by, bw, bh) of it. `winner` widens the rim
// from 6 to 8 and adds a star near each upper corner.
Container Requester(const char* path, int w, int h, int bx, int by, int bw, int bh, float seed, bool winner) {
    Container c{path, {}, {}};
    c.pictures.push_back({"box", w, h, [=] {
                              Image img = BoxPicture(w, h, bx, by, bw, bh, seed, winner ? 8 : 6);
                              if (winner) {
                                  gui::Engrave(img, "\xE2\x98\x85", bx + 34, by + 38, 34, true);
                                  gui::Engrave(img, "\xE2\x98\x85", bx + bw - 34, by + 38, 34, true);
                              }
                              gui::Finish(img);
                              return img;
                          }});
    Buttons(c, "button", 143, 45, seed);
    return c;
}

Container IngameMenu() {
    Container c{"data\\gfx\\igamereq.bcf", {}, {}};
    c.pictures.push_back({"box", 561, 510, [] {
                              Image img = BoxPicture(561, 510, 24, 34, 282, 346, 11.f, 7);
                              gui::Finish(img);
                              return img;
                          }});
    Buttons(c, "button", 212, 81, 12.f, 16, 5);
    return c;
}

Container IngameButton() {
    Container c{"data\\gfx\\ingamebutton.bcf", {}, {}};
    const char* states[3] = {"normal", "hovered", "pressed"};
    for (int s = 0; s < 3; ++s)
        c.pictures.push_back({std::string("menu_") + states[s], 30, 25, [=] {
                                  PlaqueLook l;
                                  l.face = Face::Walnut;
                                  l.radius = 5;
                                  l.rim = 2;
                                  Image img = gui::Plaque(30, 25, gui::State(s), l);
                                  // Three brass bars: the menu.
                                  const int d = s == 2 ? 1 : 0;
                                  // The bars start at rows 7, 12 and 17, each a bright row over a
                                  // dark one. Columns 8 to 21 leave 8 pixels free on both sides of
                                  // the 30.
                                  for (int k = 0; k < 3; ++k)
                                      for (int x = 8; x < 22; ++x) {
                                          Put(img, x + d, 7 + 5 * k + d,
                                              s == 1 ? Rgb(250, 214, 120) : Rgb(214, 170, 84));
                                          Put(img, x + d, 8 + 5 * k + d, Rgb(120, 84, 36));
                                      }
                                  gui::Finish(img);
                                  return img;
                              }});
    // Literal indices work here because this container has no box picture before the button's
    // looks.
    c.looks.push_back({0, 1, 2});
    return c;
}

// ---- lists -----------------------------------------------------------------------------------

Image ScrollArrow(bool up, gui::State s) {
    PlaqueLook l;
    l.face = Face::Brass;
    l.radius = 3;
    l.rim = 2;
    Image img = gui::Plaque(16, 16, s, l);
    const int d = s == gui::kPressed ? 1 : 0;
    for (int y = 0; y < 6; ++y)
        for (int x = -y; x <= y; ++x) {
            // For the up arrow the tip is in row 5 and the base in row 10; the down arrow has them
            // the other way round.
            const int py = up ? 5 + y : 10 - y;
            // Columns right of the middle move back by one, so x = 0 and x = 1 fall on the same
            // pixel. This makes the lower rows an even number wide and centred in 16 pixels: the
            // base covers columns 3 to 12.
            Put(img, 8 + x + d - (x > 0 ? 1 : 0), py + d, Rgb(70, 44, 20));
        }
    gui::Finish(img);
    return img;
}

Container ListScreen(const char* path, float seed, const char* ornament) {
    Container c{path, {}, {}};
    // The lambda needs a string of its own, so that it does not depend on the caller's pointer
    // when it runs.
    const std::string orn = ornament;
    c.pictures.push_back({"box", 713, 537, [=] {
                              Image img = BoxPicture(713, 537, 40, 40, 540, 382, seed, 7);
                              PlaqueLook inset;
                              inset.face = Face::Inset;
                              inset.radius = 6;
                              inset.rim = 3;
                              gui::PaintPlaque(img, 114, 89, 441, 222, gui::kNormal, inset);
                              gui::Engrave(img, orn, 80, 80, 34, true);
                              gui::Finish(img);
                              return img;
                          }});
    Buttons(c, "button", 196, 66, seed, 14, 5);
    const char* states[3] = {"normal", "hovered", "pressed"};
    // Up comes before down, which fixes the layout: 0 box, 1 to 3 button, 4 to 6 up arrow, 7 to 9
    // down arrow.
    for (int up = 1; up >= 0; --up) {
        std::vector<int> group;
        for (int s = 0; s < 3; ++s) {
            group.push_back(int(c.pictures.size()));
            c.pictures.push_back({std::string(up ? "up_" : "down_") + states[s], 16, 16,
                                  [=] { return ScrollArrow(up != 0, gui::State(s)); }});
        }
        c.looks.push_back(group);
    }
    return c;
}

Image HighscoreBackground() {
    Image img(800, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            Vec3 c = gui::Walnut(float(x), float(y)) * 0.75f;
            const float dx = (x - 400) / 460.f, dy = (y - 300) / 360.f;
            c = c * (1.1f - 0.5f * Smoothstep(0.3f, 1.3f, std::sqrt(dx * dx + dy * dy)));
            Put(img, x, y, c);
        }
    // The table: a header band, ten rows 48 high, brass rules between them. The screen draws
    // each row's text with its top at 82 + 48 i (the header's at 32) in a font 25 high: a row's
    // band starts 12 above that, so the line stands in its middle.
    for (int i = 0; i < 10; ++i) {
        // Rows start at 70, 118 and so on to 502; the last one ends at 550, where the closing rule
        // is drawn after the loop.
        const int y0 = 70 + 48 * i;
        // Every second row, beginning with the first, is darkened to 80 %. The shading starts 2
        // below y0 so that it leaves out the two rows the brass rule takes.
        if (i % 2 == 0)
            for (int y = y0 + 2; y < y0 + 48; ++y)
                for (int x = 100; x < 700; ++x) {
                    const uint8_t* p = img.At(x, y);
                    Put(img, x, y, Rgb(p[0], p[1], p[2]) * 0.8f);
                }
        BrassLine(img, 100, 700, y0);
    }
    BrassLine(img, 100, 700, 550);
    BrassLine(img, 60, 740, 20);
    BrassLine(img, 60, 740, 66);
    // Row 43 is the middle of the header band between the rules at 20 and 66; the stars sit at the
    // two ends of those rules.
    gui::Engrave(img, "\xE2\x98\x85", 60, 43, 36, true);
    gui::Engrave(img, "\xE2\x98\x85", 740, 43, 36, true);
    gui::Finish(img);
    return img;
}

// The one description that both Generate and Check work from: names, sizes, order and look groups.
// Calling it paints nothing, as the pictures are only made through their `make` functions.
std::vector<Container> AllContainers() {
    std::vector<Container> all;
    all.push_back(MainMenu());
    all.push_back(OptionsMenu());
    all.push_back(IngameButton());
    all.push_back(IngameMenu());
    all.push_back(Requester("data\\gfx\\1btnreq.bcf", 590, 398, 14, 20, 348, 152, 21.f, false));
    all.push_back(Requester("data\\gfx\\2btnreq.bcf", 590, 398, 14, 20, 348, 152, 22.f, false));
    all.push_back(Requester("data\\gfx\\winner.bcf", 688, 398, 18, 16, 540, 162, 23.f, true));
    all.push_back(ListScreen("data\\gfx\\loadlist.bcf", 31.f, "\xE2\x87\xA9"));
    all.push_back(ListScreen("data\\gfx\\ridlist.bcf", 32.f, "?"));
    Container hs{"data\\gfx\\hscore.bcf", {}, {}};
    hs.pictures.push_back({"background", 800, 600, HighscoreBackground, true});
    Buttons(hs, "button", 168, 41, 41.f);
    all.push_back(hs);
    return all;
}

// Works through one container at a time: paints and encodes its pictures in parallel, then adds
// them to the writer in order on this thread. The first failure ends the run, and containers
// written before it stay on disk.
bool Generate(const Context& ctx) {
    std::vector<Container> all = AllContainers();
    for (const Container& c : all) {
        // Sized up front so that each job writes only its own element; the workers need no lock
        // and the order of entries does not depend on which job finishes first.
        std::vector<std::vector<uint8_t>> data(c.pictures.size());
        art::ParallelFor(int(c.pictures.size()), [&](int i) {
            art::Frame f;
            f.img = c.pictures[size_t(i)].make();
            data[size_t(i)] = art::EncodeGro(f, 0, 0);
        });
        BCF_WRITER w;
        for (size_t i = 0; i < c.pictures.size(); ++i) {
            const Picture& p = c.pictures[i];
            // An empty buffer is how a failed encoding shows up here, after the parallel part.
            // Fail returns nothing, so the comma expression is what supplies the false.
            if (data[i].empty()) return Fail(std::string("cannot encode ") + p.name), false;
            BCF_WRITER_ENTRY e;
            // Names that agree in their first 23 characters would end up the same in the
            // container. The longest one now, "timelimit_off_hovered", has 21.
            e.name = p.name.substr(0, 23);
            e.attr1 = p.w, e.attr2 = p.h, e.attr3 = 2, e.attr4 = 0;
            // Leaves data[i] without its contents, so the test for an empty buffer has to come
            // first.
            e.data = std::move(data[i]);
            if (!w.Add(e)) return Fail(std::string(c.path) + ": cannot add " + p.name), false;
        }
        std::vector<uint8_t> image;
        if (!w.Build(&image)) return Fail(std::string("cannot build ") + c.path), false;
        if (!ctx.Write(c.path, image)) return false;
    }
    Report("gui: " + std::to_string(all.size()) + " containers");
    return true;
}

// ---- check -----------------------------------------------------------------------------------

bool Check(const Context& ctx) {
    // Problems are collected instead of ending the check, so one run reports on all containers. A
    // container that does not load or has the wrong number of entries is skipped, since its
    // entries could not be matched to the pictures by index.
    std::vector<std::string> problems;
    for (const Container& c : AllContainers()) {
        FCF_LIBRARY lib;
        const std::string rel = c.path;
        if (lib.Load(ctx.Out(rel).c_str(), FCF_LOAD_OWNED) != 0) {
            problems.push_back(rel + ": the container does not load");
            continue;
        }
        if (lib.EntryCount() != int(c.pictures.size())) {
            problems.push_back(rel + ": " + std::to_string(lib.EntryCount()) + " entries, the screens use " +
                               std::to_string(c.pictures.size()));
            continue;
        }
        std::vector<Image> images;
        for (int i = 0; i < lib.EntryCount(); ++i) {
            const Picture& p = c.pictures[size_t(i)];
            const std::string what = rel + " entry " + std::to_string(i) + " (" + p.name + ")";
            GRO_VIEW v;
            if (GRO_Parse(static_cast<const uint8_t*>(lib.GetItem(i)), uint32_t(lib.GetEntrySize(i)), &v,
                          what.c_str()) != 0) {
                problems.push_back(what + ": not a graphic object");
                // An empty image takes the place of the unreadable entry, so that the indices in
                // `looks` still point at the right pictures.
                images.emplace_back();
                continue;
            }
            if (v.width != p.w || v.height != p.h || v.x != 0 || v.y != 0)
                problems.push_back(what + ": " + std::to_string(v.width) + " x " + std::to_string(v.height) +
                                   " at (" + std::to_string(v.x) + ", " + std::to_string(v.y) +
                                   "); its control is " + std::to_string(p.w) + " x " + std::to_string(p.h) +
                                   " at (0, 0)");
            // Uses the size found in the file rather than the expected one, so a picture of the
            // wrong size is still decoded and checked after its mismatch has been noted.
            Image img(v.width, v.height);
            for (int y = 0; y < v.height; ++y)
                for (int x = 0; x < v.width; ++x) {
                    uint8_t r, g, b;
                    v.PixelRGB(x, y, &r, &g, &b);
                    img.Set(x, y, r, g, b);
                }
            art::CheckPicture(img, what, p.fullyOpaque, problems);
            images.push_back(std::move(img));
        }
        // The looks of one control must differ visibly (mean difference per channel).
        for (const auto& group : c.looks)
            for (size_t a = 0; a < group.size(); ++a)
                for (size_t b = a + 1; b < group.size(); ++b) {
                    const Image& ia = images[size_t(group[a])];
                    const Image& ib = images[size_t(group[b])];
                    // Pairs that cannot be compared pixel by pixel are passed over; a wrong size
                    // or an unreadable entry has already been put on the list. Two unreadable
                    // entries are both 0 x 0, hence the extra test for no pixels, which also
                    // avoids dividing by zero below.
                    if (ia.w != ib.w || ia.h != ib.h || ia.px.empty()) continue;
                    // Told apart: on average, or by a clear change in a part (a lamp lit).
                    double sum = 0;
                    size_t changed = 0;
                    for (size_t k = 0; k + 2 < ia.px.size(); k += 3) {
                        int d = 0;
                        for (int ch = 0; ch < 3; ++ch)
                            d += std::abs(int(ia.px[k + ch]) - int(ib.px[k + ch]));
                        sum += d;
                        // Counts the pixel when its three channel differences add up to 120 or
                        // more, an average of 40 per channel.
                        changed += d >= 120;
                    }
                    const double pixels = double(ia.px.size() / 3);
                    // Two looks count as alike only when both measures are small: under 4 levels
                    // on average and under 3 % of the pixels clearly changed. For a 172 x 59
                    // switch, 305 of the 10148 pixels are enough to pass by the second measure
                    // alone.
                    if (sum / (3 * pixels) < 4.0 && double(changed) < 0.03 * pixels)
                        problems.push_back(rel + ": entries " + std::to_string(group[a]) + " and " +
                                           std::to_string(group[b]) + " look alike");
                }
    }
    // Prints at most 40 problems, but the result depends on the full list.
    for (size_t i = 0; i < problems.size() && i < 40; ++i)
        Fail(problems[i]);
    return problems.empty();
}

// Constructed during static initialisation, which is how Generate and Check, both private to this
// namespace, become reachable from outside.
DatagenRegistrar reg({"gui", 65, Generate, Check, nullptr, {"art"}});

} // namespace
} // namespace datagen
