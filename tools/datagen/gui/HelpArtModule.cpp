// Module "helpart": the game screen's help pictures, data\gfx\corvhelp.bcf. Entries 0 … 3: the
// glow around the spare tile in the shift phase, in the signature colour of figure 0 … 3 (a
// dithered halo around the tile's diamond, 112 x 120, the diamond's centre at (56, 56)); 4 … 6:
// the "?" button beside the in-game button (25 x 25: normal, hovered, pressed); 7: the controls
// help's board (600 x 400); 8: the plate of a person's first turn (200 x 56); 9 … 11: the hint
// button beside the "?" (25 x 25, a light bulb: normal, hovered, pressed); 12 … 15: the mark of a field
// on the hinted walk in the colour of figure 0 … 3 (22 x 13), 16 … 19: the mark of its end field
// (34 x 20).
// And data\gfx\corvsett.bcf, the settings page: 0 its background (800 x 600), 1 … 3 and 4 … 6 the
// arrows that lower and raise a volume (34 x 34, three looks each), 7 … 9 its buttons (168 x 41).
#include "GuiPaint.h"

#include "art/Art.h"
#include "art/Image.h"

#include "Grob/Format/GroFile.h"
#include "Module.h"
#include "Res/BcfWriter.h"
#include "Res/Fcf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace datagen {
namespace {

using art::Image;
using art::Rgb;
using art::Vec3;

constexpr const char* kPath = "data\\gfx\\corvhelp.bcf";
constexpr int kGlowW = 112, kGlowH = 120, kGlowCx = 56, kGlowCy = 56;
// The overview tile's top face: a diamond 80 wide and 75 high.
constexpr float kHalfW = 40.f, kHalfH = 37.5f;
constexpr float kGlowReach = 15.f; // pixels beyond the diamond's edge

struct Picture {
    std::string name;
    int w, h;
    std::function<Image()> make;
};

void Fail(const std::string& what) {
    std::fprintf(stderr, "datagen: helpart: %s\n", what.c_str());
}

void Put(Image& img, int x, int y, Vec3 c) {
    c = art::Clamp01(c);
    img.Set(x, y, uint8_t(c.x * 255 + 0.5f), uint8_t(c.y * 255 + 0.5f), uint8_t(c.z * 255 + 0.5f));
}

// The halo: opaque along the diamond's edge, thinning out with an ordered dither (the display
// has no translucency), brightest next to the tile; nothing inside, where the tile lies.
Image Glow(int figure) {
    static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const art::FigureIdentity& id = art::Figure(figure);
    const Vec3 base = Rgb(id.r, id.g, id.b);
    const Vec3 light = art::Lerp(base, Vec3{1, 1, 1}, 0.45f);
    Image img(kGlowW, kGlowH);
    for (int y = 0; y < kGlowH; ++y)
        for (int x = 0; x < kGlowW; ++x) {
            // distance outside the diamond, in pixels along the normal of its edges
            const float u = std::abs(x + 0.5f - kGlowCx) / kHalfW + std::abs(y + 0.5f - kGlowCy) / kHalfH;
            const float d = (u - 1.f) * (kHalfW * kHalfH) / std::sqrt(kHalfW * kHalfW + kHalfH * kHalfH);
            // below the diamond the tile's sides hang down: the halo follows them
            const float side = y > kGlowCy ? std::min(10.f, (y - kGlowCy) * 0.3f) : 0.f;
            const float out = d - side;
            if (d < -3.f || out > kGlowReach) continue;
            const float t = std::clamp(1.f - std::max(0.f, out) / kGlowReach, 0.f, 1.f);
            const float density = t * t;
            if (density * 16.f <= float(kBayer[y & 3][x & 3]) + 0.5f && out > 1.5f) continue;
            Put(img, x, y, art::Lerp(base * 0.8f, light, t));
        }
    gui::Finish(img);
    return img;
}

Image HelpButton(gui::State s) {
    gui::PlaqueLook l{.face = gui::Face::Walnut, .radius = 5, .rim = 2};
    Image img = gui::Plaque(25, 25, s, l);
    const int d = s == gui::kPressed ? 1 : 0;
    gui::Engrave(img, "?", 12 + d, 12 + d, 17, s == gui::kHover);
    gui::Finish(img);
    return img;
}

// A light bulb over its screw base: what the hint button shows.
Image HintButton(gui::State s) {
    gui::PlaqueLook l{.face = gui::Face::Walnut, .radius = 5, .rim = 2};
    Image img = gui::Plaque(25, 25, s, l);
    const int d = s == gui::kPressed ? 1 : 0;
    const Vec3 glass = s == gui::kHover ? Rgb(255, 236, 140) : Rgb(246, 206, 92);
    const Vec3 shine = Rgb(255, 250, 222);
    for (int y = 3; y <= 17; ++y)
        for (int x = 5; x <= 20; ++x) {
            // a round bulb narrowing into its neck
            const float fx = x + 0.5f - 12.5f, fy = y + 0.5f - 9.5f;
            const bool globe = fx * fx + fy * fy <= 36.f;
            const bool neck = y >= 13 && std::abs(fx) <= 3.5f - (y - 13) * 0.25f;
            if (!globe && !neck) continue;
            const bool lit = (fx + 2.f) * (fx + 2.f) + (fy + 2.f) * (fy + 2.f) <= 5.f;
            Put(img, x + d, y + d, lit ? shine : glass);
        }
    for (int y = 18; y <= 21; ++y)
        for (int x = 10; x <= 15; ++x)
            Put(img, x + d, y + d, (y % 2) ? Rgb(120, 84, 36) : Rgb(196, 150, 66));
    gui::Finish(img);
    return img;
}

// The mark of a field on the hinted walk: a flat ring in the figure's colour, lying on the tile.
Image WalkMark(int figure, int w, int h) {
    const art::FigureIdentity& id = art::Figure(figure);
    const Vec3 base = Rgb(id.r, id.g, id.b);
    const Vec3 light = art::Lerp(base, Vec3{1, 1, 1}, 0.5f);
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float fx = (x + 0.5f - w * 0.5f) / (w * 0.5f), fy = (y + 0.5f - h * 0.5f) / (h * 0.5f);
            const float r = std::sqrt(fx * fx + fy * fy);
            if (r > 1.f) continue;
            if (r > 0.72f)
                Put(img, x, y, base * 0.55f);
            else if (r > 0.42f)
                Put(img, x, y, art::Lerp(light, base, fy * 0.5f + 0.5f));
        }
    gui::Finish(img);
    return img;
}

// A brass inlay line of two rows, lit above and shaded below, from x0 to x1 (not included).
void BrassLine(Image& img, int x0, int x1, int y) {
    for (int x = x0; x < x1; ++x) {
        Put(img, x, y, Rgb(196, 150, 66));
        Put(img, x, y + 1, Rgb(120, 84, 36));
    }
}

Image Board() {
    gui::PlaqueLook frame{.face = gui::Face::Walnut, .radius = 16, .rim = 7, .seed = 51.f};
    Image img = gui::Plaque(600, 400, gui::kNormal, frame);
    gui::PlaqueLook sheet{.face = gui::Face::Parchment, .radius = 10, .rim = 3, .seed = 52.f};
    gui::PaintPlaque(img, 18, 18, 564, 364, gui::kNormal, sheet);
    // a brass inlay under the title
    BrassLine(img, 60, 540, 62);
    gui::Finish(img);
    return img;
}

Image FirstTurnPlate() {
    gui::PlaqueLook l{.face = gui::Face::Parchment, .radius = 8, .rim = 3, .seed = 53.f};
    Image img = gui::Plaque(200, 56, gui::kNormal, l);
    gui::Finish(img);
    return img;
}

std::vector<Picture> HelpPictures() {
    std::vector<Picture> all;
    for (int f = 0; f < 4; ++f)
        all.push_back({"spare_glow_" + std::to_string(f), kGlowW, kGlowH, [f] { return Glow(f); }});
    const char* states[3] = {"normal", "hovered", "pressed"};
    for (int s = 0; s < 3; ++s)
        all.push_back({std::string("help_") + states[s], 25, 25, [s] { return HelpButton(gui::State(s)); }});
    all.push_back({"help_board", 600, 400, Board});
    all.push_back({"first_turn_plate", 200, 56, FirstTurnPlate});
    for (int s = 0; s < 3; ++s)
        all.push_back({std::string("hint_") + states[s], 25, 25, [s] { return HintButton(gui::State(s)); }});
    for (int f = 0; f < 4; ++f)
        all.push_back({"hint_step_" + std::to_string(f), 22, 13, [f] { return WalkMark(f, 22, 13); }});
    for (int f = 0; f < 4; ++f)
        all.push_back({"hint_end_" + std::to_string(f), 34, 20, [f] { return WalkMark(f, 34, 20); }});
    return all;
}

// The settings page: the table's planks under a lamp, a walnut board with a parchment sheet for
// the six rows, a brass line under the title.
Image SettingsBackground() {
    Image img(800, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const Vec3 c = gui::Planks(float(x), float(y));
            const float dx = (x - 400) / 430.f, dy = (y - 290) / 340.f;
            const float v = 1.1f - 0.6f * art::Smoothstep(0.2f, 1.3f, std::sqrt(dx * dx + dy * dy));
            Put(img, x, y, c * v);
        }
    gui::DropShadow(img, 110, 40, 580, 520, 16, 6);
    gui::PlaqueLook frame{.face = gui::Face::Walnut, .radius = 18, .rim = 7, .seed = 61.f};
    gui::PaintPlaque(img, 110, 40, 580, 520, gui::kNormal, frame);
    gui::PlaqueLook sheet{.face = gui::Face::Parchment, .radius = 10, .rim = 3, .seed = 62.f};
    gui::PaintPlaque(img, 132, 60, 536, 420, gui::kNormal, sheet);
    BrassLine(img, 200, 600, 112);
    gui::Finish(img);
    return img;
}

Image Arrow(bool right, gui::State s) {
    gui::PlaqueLook l{.face = gui::Face::Brass, .radius = 6, .rim = 2};
    Image img = gui::Plaque(34, 34, s, l);
    const int d = s == gui::kPressed ? 1 : 0;
    for (int k = 0; k < 9; ++k)
        for (int y = -k; y <= k; ++y) {
            const int x = right ? 21 - k : 12 + k; // the point of the arrow is where it goes
            Put(img, x + d, 17 + y + d, s == gui::kHover ? Rgb(90, 52, 18) : Rgb(70, 44, 20));
        }
    gui::Finish(img);
    return img;
}

Image Button(gui::State s) {
    gui::PlaqueLook l{.face = gui::Face::Parchment, .radius = 10, .rim = 4, .seed = 63.f};
    Image img = gui::Plaque(168, 41, s, l);
    gui::Finish(img);
    return img;
}

std::vector<Picture> SettingsPictures() {
    std::vector<Picture> all;
    all.push_back({"background", 800, 600, SettingsBackground});
    const char* states[3] = {"normal", "hovered", "pressed"};
    for (int right = 0; right < 2; ++right)
        for (int s = 0; s < 3; ++s)
            all.push_back({std::string(right ? "louder_" : "softer_") + states[s], 34, 34,
                           [=] { return Arrow(right != 0, gui::State(s)); }});
    for (int s = 0; s < 3; ++s)
        all.push_back({std::string("button_") + states[s], 168, 41, [s] { return Button(gui::State(s)); }});
    return all;
}

struct Container {
    const char* path;
    std::vector<Picture> (*pictures)();
    bool glows; // entries 0 … 3 are the spare tile's glows
};
const Container kContainers[] = {{kPath, HelpPictures, true},
                                 {"data\\gfx\\corvsett.bcf", SettingsPictures, false}};

bool Generate(const Context& ctx) {
    for (const Container& c : kContainers) {
        BCF_WRITER w;
        for (const Picture& p : c.pictures()) {
            art::Frame f;
            f.img = p.make();
            BCF_WRITER_ENTRY e;
            e.name = p.name.substr(0, 23);
            e.attr1 = p.w, e.attr2 = p.h, e.attr3 = 2, e.attr4 = 0;
            e.data = art::EncodeGro(f, 0, 0);
            if (e.data.empty() || !w.Add(e))
                return Fail(std::string(c.path) + ": cannot add " + p.name), false;
        }
        std::vector<uint8_t> image;
        if (!w.Build(&image)) return Fail(std::string("cannot build ") + c.path), false;
        if (!ctx.Write(c.path, image)) return false;
    }
    return true;
}

// Every entry reads back as a graphic object of its size; each glow has ink in its figure's hue
// and none where the tile lies.
bool Check(const Context& ctx) {
    bool ok = true;
    for (const Container& c : kContainers) {
        FCF_LIBRARY lib;
        if (lib.Load(ctx.Out(c.path).c_str(), FCF_LOAD_OWNED) != 0) {
            Fail(std::string(c.path) + ": does not load");
            ok = false;
            continue;
        }
        const std::vector<Picture> pictures = c.pictures();
        if (lib.EntryCount() != int(pictures.size())) {
            Fail(std::string(c.path) + ": " + std::to_string(lib.EntryCount()) + " entries, the game uses " +
                 std::to_string(pictures.size()));
            ok = false;
            continue;
        }
        for (int i = 0; i < lib.EntryCount(); ++i) {
            const Picture& p = pictures[size_t(i)];
            GRO_VIEW v;
            const std::string what =
                std::string(c.path) + " entry " + std::to_string(i) + " (" + p.name + ")";
            if (GRO_Parse(static_cast<const uint8_t*>(lib.GetItem(i)), uint32_t(lib.GetEntrySize(i)), &v,
                          what.c_str()) != 0 ||
                v.width != p.w || v.height != p.h) {
                Fail(what + ": not a graphic object of " + std::to_string(p.w) + " x " + std::to_string(p.h));
                ok = false;
                continue;
            }
            if (!c.glows || i >= 4) continue;
            uint8_t r, g, b;
            v.PixelRGB(kGlowCx, kGlowCy, &r, &g, &b);
            if (r || g || b) Fail(what + ": the glow covers the tile's middle"), ok = false;
            int ink = 0;
            for (int y = 0; y < v.height; ++y)
                for (int x = 0; x < v.width; ++x) {
                    v.PixelRGB(x, y, &r, &g, &b);
                    ink += (r || g || b) ? 1 : 0;
                }
            if (ink < 1500)
                Fail(what + ": the glow is too faint (" + std::to_string(ink) + " pixels)"), ok = false;
        }
    }
    return ok;
}

DatagenRegistrar reg({"helpart", 66, Generate, Check, nullptr, {"art"}});

} // namespace
} // namespace datagen
