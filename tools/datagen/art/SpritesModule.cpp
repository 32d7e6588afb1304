// Module "sprites": the sprite containers data\obj\*.bcf, one per sprite definition the game
// creates (grounds 200..211, walls 10..13 and 26..29, posts 22..25 and 30..33, figures 50..53,
// goal objects 60..87). Each holds the name (entry 0), the description (entry 1) and the frame
// container (entry 2) with the renderer's frames as graphic objects. The check loads every file
// through the game's sprite library and checks the ranges, the footprints, the one-shot
// animations and the frames' transparency from the files themselves (nothing is rendered twice).
#include "Art.h"
#include "Check.h"

#include "Gfx/GfxSys.h"
#include "Grob/Format/GroFile.h"
#include "Drawn/GfxSpriteLib.h"
#include "Module.h"
#include "Platform/Base/PlatBase.h"
#include "Res/BcfWriter.h"
#include "Res/Fcf.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace datagen {
namespace {

using namespace art;

// Only prints and returns nothing, so callers that must stop write `return Fail(...), false` and
// the comma expression supplies the result.
void Fail(const std::string& what) {
    std::fprintf(stderr, "datagen: sprites: %s\n", what.c_str());
}

// Sound ids of the definitions' slots (data-src/sounds/registry.txt): 0 the walking loop, 8 the
// close-up arrival or greeting.
void Sounds(const SpriteArt& s, int sound[10]) {
    // Every slot starts at -1, so a definition outside the id ranges below, such as a wall or a
    // post, keeps -1 in all ten.
    for (int i = 0; i < 10; ++i)
        sound[i] = -1;
    if (s.id >= 50 && s.id <= 53) {
        // The figure's place in 50..53 is added to both bases: id 52 gets 11 in slot 0 and 16 in
        // slot 8.
        sound[0] = 9 + (s.id - 50);  // walk_<figure>
        sound[8] = 14 + (s.id - 50); // arrive_<figure>
    } else if (s.id >= 60 && s.id <= 87) {
        // Type 1 marks the goal objects that walk; Check counts them by the same type. The others
        // get no walking loop.
        if (s.type == 1) {
            sound[0] = 13; // walk_object
            sound[8] = 24; // object_squeak
        } else {
            sound[8] = 23; // object_sparkle
        }
    } else if (s.id >= 200 && s.id <= 211) {
        sound[8] = 18; // step_grass
    }
}

// Builds the text of entry 1, one `#key = "value"` line per property, each ended by CR LF. Check
// sees these values again after the sprite library has loaded the file, so keys and number formats
// must stay as that reader expects them.
std::string Description(const SpriteArt& s) {
    std::string t;
    auto line = [&t](const std::string& key, const std::string& value) {
        t += "#" + key + " = \"" + value + "\"\r\n";
    };
    auto pair = [](int a, int b) { return std::to_string(a) + "," + std::to_string(b); };
    line("ID", std::to_string(s.id));
    line("Name", s.name);
    line("Type", std::to_string(s.type));
    line("Speed", "0");
    line("RestOnBorder", s.restOnBorder ? "true" : "false");
    line("FootPointZoom", pair(s.footZoom.x, s.footZoom.y));
    char key[32];
    for (int k = 0; k < 4; ++k) {
        std::snprintf(key, sizeof key, "PolyClip%02d", k);
        line(key, pair(s.poly[k].x, s.poly[k].y));
    }
    for (int k = 0; k < 4; ++k) {
        std::snprintf(key, sizeof key, "PolyClipZoom%02d", k);
        line(key, pair(s.polyZoom[k].x, s.polyZoom[k].y));
    }
    line("Offset", "0,0");
    line("ZoomOffset", std::to_string(s.zoomOffset));
    line("AdditionalIdle", "-1,-1");
    int sound[10];
    Sounds(s, sound);
    // Ten comma-separated numbers with no leading comma; figure 50 gives
    // "9,-1,-1,-1,-1,-1,-1,-1,14,-1".
    std::string sounds;
    for (int i = 0; i < 10; ++i)
        sounds += (i ? "," : "") + std::to_string(sound[i]);
    line("Sound", sounds);
    line("Animations", std::to_string(s.anims.size()));
    for (size_t i = 0; i < s.anims.size(); ++i) {
        const Anim& a = s.anims[i];
        // The index is padded to two digits and the property name follows it, so the third
        // animation's first key is Animation02Start.
        std::snprintf(key, sizeof key, "Animation%02zu", i);
        line(std::string(key) + "Start", std::to_string(a.start));
        line(std::string(key) + "Frames", std::to_string(a.frames));
        line(std::string(key) + "DelayBetweenFrames", std::to_string(a.delay));
        line(std::string(key) + "Loop", a.loop ? "true" : "false");
        line(std::string(key) + "PingPong", a.pingPong ? "true" : "false");
    }
    return t;
}

// The three-digit id comes first, then the name in lower case with everything but letters and
// digits turned into underscores: id 10 named "Wall A" becomes data\obj\s010_wall_a.bcf. Names
// that fold to the same text still differ by id.
std::string FileName(const SpriteArt& s) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "data\\obj\\s%03d_", s.id);
    std::string name = buf;
    for (char c : s.name)
        name += (std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_');
    return name + ".bcf";
}

// Builds two nested containers: the frames are packed into a container of their own, whose bytes
// then become one entry of the sprite file. The first failure ends the work with false.
bool Pack(const SpriteArt& s, std::vector<uint8_t>* image) {
    BCF_WRITER frames;
    for (size_t i = 0; i < s.frames.size(); ++i) {
        BCF_WRITER_ENTRY e;
        e.name = "frame" + std::to_string(i);
        e.attr1 = s.frames[i].img.w, e.attr2 = s.frames[i].img.h, e.attr3 = 2;
        e.data = EncodeGro(s.frames[i], 0, 0);
        // The empty test must come before the move, which gives the entry's data away. An empty
        // result means the frame could not be encoded.
        if (e.data.empty() || !frames.Add(std::move(e))) return false;
    }
    std::vector<uint8_t> framesImage;
    if (!frames.Build(&framesImage)) return false;
    const std::string desc = Description(s);
    BCF_WRITER file;
    // The order of the Add calls fixes the entry numbers, and Check reads the frames as entry 2.
    // An empty name is stored as one byte, the string's terminating zero, so the entry never has
    // size 0.
    return file.Add("name", s.name.data(), s.name.size() ? s.name.size() : 1) &&
           file.Add("description", desc.data(), desc.size()) &&
           file.Add("frames", framesImage.data(), framesImage.size()) && file.Build(image);
}

// Every definition the game creates.
std::vector<SpriteArt> AllSprites() {
    std::vector<SpriteArt> all;
    // The elements of the braced list are const, so the sprites are copied into the result. The
    // order here is the order in which Generate writes the files.
    for (auto&& group : {BuildGrounds(), BuildDecorations(), BuildFigures(), BuildGoalObjects()})
        for (const SpriteArt& s : group)
            all.push_back(s);
    return all;
}

bool Generate(const Context& ctx) {
    const auto t0 = std::chrono::steady_clock::now();
    const std::vector<SpriteArt> all = AllSprites();
    // Taken before the packing loop, so the reported time covers building the sprites but not
    // encoding or writing them.
    const double rendered = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    size_t frames = 0;
    for (const SpriteArt& s : all) {
        std::vector<uint8_t> image;
        if (!Pack(s, &image))
            return Fail("cannot pack sprite " + std::to_string(s.id) + " (" + s.name + ")"), false;
        if (!ctx.Write(FileName(s), image)) return false;
        frames += s.frames.size();
    }
    char line[160];
    std::snprintf(line, sizeof line, "sprites: %zu definitions, %zu frames (rendered in %.1f s)", all.size(),
                  frames, rendered);
    Report(line);
    return true;
}

// Signed area by the shoelace formula, positive for corners that run clockwise on a screen with y
// pointing down: (0,0), (10,0), (10,10), (0,10) gives 200 / 2 = 100. The reverse order gives -100,
// and corners on one line give 0.
double Area(const corv::iso::Point p[4]) {
    double a = 0;
    for (int k = 0; k < 4; ++k)
        a += double(p[k].x) * p[(k + 1) % 4].y - double(p[(k + 1) % 4].x) * p[k].y;
    return a / 2;
}

// The ids the game creates, with the type each must have (-1: any).
std::vector<std::pair<int, int>> ExpectedIds() {
    std::vector<std::pair<int, int>> ids;
    for (int id = 200; id <= 211; ++id)
        ids.push_back({id, 0});
    for (int base : {10, 26, 22, 30})
        for (int k = 0; k < 4; ++k)
            ids.push_back({base + k, 0});
    for (int id = 50; id <= 53; ++id)
        ids.push_back({id, 1});
    // Goal objects may be of either type, so only their presence is tested by id; the number of
    // walking ones is checked separately.
    for (int id = 60; id <= 87; ++id)
        ids.push_back({id, -1});
    return ids;
}

// Gathers problems instead of stopping at the first, so one run reports many; only a failed
// graphics start ends it early. The definitions are tested as the sprite library delivers them,
// then the frames are read again straight from the files.
bool Check(const Context& ctx) {
    // Must precede Startup. The last argument 0 keeps a video driver already set in the
    // environment; otherwise SDL's dummy driver needs no real display.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // Declared before the library so that it is destroyed after it, when the library's frames are
    // gone.
    GFXSYS gfx;
    if (gfx.Startup(nullptr, 64, 64, GFX_TYPE_16, GFX_SCREENS_ONLY, false) != 1)
        return Fail("no display for the frame surfaces"), false;
    std::vector<std::string> problems;
    corv::GFXSPRITELIB lib;
    const std::string dir = ctx.Out("data/obj");
    // A failed load is only recorded; the tests below go on with the definitions that did load.
    if (!lib.LoadSprites(dir.c_str()))
        problems.push_back("data\\obj: a sprite file does not load (see the log)");
    std::set<int> seen;
    int walkers = 0;
    for (size_t i = 0; i < lib.DefinitionCount(); ++i) {
        const corv::SPRITEDEF& d = lib.Definition(i);
        const std::string what = "sprite " + std::to_string(d.id) + " (" + d.name + ")";
        if (!seen.insert(d.id).second) problems.push_back(what + ": the id is defined twice");
        // Groups 100 and 101 (the score panel and the goal display) are drawn by the game screen
        // at fixed places and never stand on a field: they have no footprint.
        const bool onBoard = d.id < 100 || d.id >= 200;
        if (onBoard && (Area(d.polyClip) <= 0 || Area(d.polyClipZoom) <= 0))
            problems.push_back(what + ": a footprint is degenerate or not clockwise");
        const bool figure = d.id >= 50 && d.id <= 53, goal = d.id >= 60 && d.id <= 87;
        if (goal && d.type == 1) ++walkers;
        if (figure || goal) {
            // Close-up animations lie ten above their board counterparts, so slot 11 pairs with
            // slot 1.
            if (d.animations.size() < 20 || d.zoomOffset != 10)
                problems.push_back(what + ": needs 20 animations, the close-up ones from 10");
            for (int oneShot : {1, 6, 7, 8, 9, 11, 16, 17, 18, 19}) {
                // A short list has been reported above but still reaches this loop, so the index
                // is tested before the element is touched.
                if (size_t(oneShot) >= d.animations.size()) continue;
                const corv::SPRITEANIM& a = d.animations[size_t(oneShot)];
                // For goal objects only slots 1 and 11 pass this test; figures are held to all
                // ten.
                if (oneShot % 10 != 1 && goal) continue; // a goal object's wand slots stand still
                if (a.loop || a.frames < 1 || a.delay < 1)
                    problems.push_back(what + ": animation " + std::to_string(oneShot) + " must finish");
            }
            if (figure && (d.sound[0] < 0 || d.sound[8] < 0))
                problems.push_back(what + ": sound slots 0 and 8");
        }
        // The cast yields null for any other kind of frame container, and the loop condition then
        // skips the surface test.
        const auto* frames = dynamic_cast<const corv::GfxFrames*>(d.frames.get());
        for (int f = 0; frames && f < frames->Count(); ++f)
            if (!frames->Frame(f))
                problems.push_back(what + ": frame " + std::to_string(f) + " has no surface");
    }
    // The frames' transparency, from the graphic objects as the files hold them.
    for (const std::string& n : plat::ListDir(dir.c_str(), "*.bcf")) {
        FCF_LIBRARY file, frames;
        const std::string path = dir + "/" + n;
        // The tests run left to right: entry 2 is touched only once the file has loaded and is
        // known to hold three entries. `file` outlives `frames`, which is loaded from its memory.
        if (file.Load(path.c_str(), FCF_BLOCKMEM) != 0 || file.EntryCount() < 3 ||
            frames.LoadFromMemory(file.GetItem(2), file.GetEntrySize(2), FCF_BLOCKMEM) != 0) {
            problems.push_back(n + ": the frame container does not load");
            continue;
        }
        for (int32_t f = 0; f < frames.EntryCount(); ++f) {
            GRO_VIEW v;
            if (GRO_Parse(frames.GetItem(f), uint32_t(frames.GetEntrySize(f)), &v, path.c_str()) != 0) {
                problems.push_back(n + ": frame " + std::to_string(f) + " is no graphic object");
                continue;
            }
            // The pixels are copied into an Image so that CheckPicture can judge them by that
            // type's rule, where black is transparent.
            Image img(v.width, v.height);
            for (int y = 0; y < v.height; ++y)
                for (int x = 0; x < v.width; ++x) {
                    uint8_t r, g, b;
                    v.PixelRGB(x, y, &r, &g, &b);
                    img.Set(x, y, r, g, b);
                }
            CheckPicture(img, n + " frame " + std::to_string(f), false, problems);
        }
    }
    // The opposite direction to the loop over definitions: this finds ids that no file supplies.
    // Ids beyond the list are not reported, and a type of -1 skips the type test.
    for (const auto& [id, type] : ExpectedIds()) {
        const corv::SPRITEDEF* d = lib.FindDefinition(id);
        if (!d)
            problems.push_back("no sprite file defines id " + std::to_string(id));
        else if (type >= 0 && d->type != type)
            problems.push_back("sprite " + std::to_string(id) + " must have type " + std::to_string(type));
    }
    if (walkers != 12) problems.push_back(std::to_string(walkers) + " walking goal objects, expected 12");
    // At most 40 problems are printed, then the number left over: 53 problems give 40 lines and
    // "... and 13 more". The result still depends on the whole list.
    for (size_t i = 0; i < problems.size() && i < 40; ++i)
        Fail(problems[i]);
    if (problems.size() > 40) Fail("... and " + std::to_string(problems.size() - 40) + " more");
    return problems.empty();
}

// Constructed during static initialisation, this object hands Generate and Check to the registrar;
// nothing else here calls them.
DatagenRegistrar reg({"sprites", 61, Generate, Check, nullptr, {"art"}});

} // namespace
} // namespace datagen
