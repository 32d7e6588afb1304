// corvtool sprite list / sprite sheet / sprite board: the sprite files as the game reads them. list
// prints a definition with its animations as JSON; sheet draws every animation's frames on one
// contact sheet, each frame placed by its own offset so an animation lines up as the engine draws
// it; board deals a game through the game map on the drawn presentation and draws the overview.
#include "Command.h"
#include "Pictures.h"

#include "Base/BlMem.h"
#include "Base/Timer.h"
#include "Game/GameMap.h"
#include "Grob/Grob.h"
#include "Drawn/GfxIsoEngine.h"
#include "Drawn/GfxSpriteLib.h"
#include "Platform/Base/PlatBase.h"
#include "Res/FileLoad.h"
#include "Res/TextInfoLoader.h"
#include "SelfPlay/TurnDriverHarness.h"

#include <algorithm>
#include <climits>

namespace corvtool {
namespace {

// The parse runs on a buffer that is freed before returning, whether it succeeds or not. Callers
// go on using *out afterwards, so nothing in it may point into that buffer. On false, *why holds
// the reason. List passes surfaces as false because it runs without a Display; Sheet passes true
// and starts one first.
bool ReadFile(const std::string& path, bool surfaces, corv::SPRITEFILE* out, std::string* why) {
    int32_t size = 0;
    void* data = FILE_Load(path.c_str(), nullptr, &size);
    if (!data) {
        *why = "cannot be read";
        return false;
    }
    const bool ok = corv::ReadSpriteFile(data, size, surfaces, *out, why);
    FreeMem(data);
    return ok;
}

// Writes the corners as nested pairs, [[x,y],[x,y],[x,y],[x,y]], in the order stored. The
// parameter is really a pointer, so the compiler does not check that the caller passes four
// points.
void Polygon(Json& j, const char* key, const corv::iso::Point p[4]) {
    j.Key(key).BeginArray();
    for (int k = 0; k < 4; ++k)
        j.BeginArray().Int(p[k].x).Int(p[k].y).EndArray();
    j.EndArray();
}

int List(const Args& a) {
    if (a.size() != 1) return Usage("sprite list", "expects FILE");
    corv::SPRITEFILE f;
    std::string why;
    if (!ReadFile(a[0], false, &f, &why)) return Fail(a[0], why);
    // A reference into f, so f has to stay alive until the JSON is built.
    const corv::SPRITEDEF& d = *f.def;
    Json j;
    j.BeginObject().Field("file", a[0]).Field("entryName", f.name).Field("id", d.id).Field("name", d.name);
    j.Field("type", d.type).Field("speed", d.speed).Key("restOnBorder").Bool(d.restOnBorder);
    j.Key("footPointZoom").BeginArray().Int(d.footX).Int(d.footY).EndArray();
    j.Key("offset").BeginArray().Int(d.offsetX).Int(d.offsetY).EndArray();
    Polygon(j, "polyClip", d.polyClip);
    Polygon(j, "polyClipZoom", d.polyClipZoom);
    j.Field("zoomOffset", d.zoomOffset);
    j.Key("additionalIdle").BeginArray().Int(d.additionalIdle[0]).Int(d.additionalIdle[1]).EndArray();
    j.Key("sound").BeginArray();
    for (int16_t s : d.sound)
        j.Int(s);
    // A definition may come without a frame set; it is then reported with 0 frames.
    j.EndArray().Field("frames", d.frames ? d.frames->Count() : 0);
    j.Key("animations").BeginArray();
    for (size_t i = 0; i < d.animations.size(); ++i) {
        const corv::SPRITEANIM& an = d.animations[i];
        j.BeginObject()
            .Field("index", static_cast<int64_t>(i))
            .Field("start", an.start)
            .Field("frames", an.frames);
        j.Field("delay", an.delay).Key("loop").Bool(an.loop).Key("pingPong").Bool(an.pingPong).EndObject();
    }
    j.EndArray().EndObject();
    return Emit(j);
}

// A checkered backdrop, so that transparency shows.
void Checker(Rgba* img, int x0, int y0, int w, int h) {
    // The range is clipped to the image, so a cell reaching over an edge is cut off, and one with
    // no width or height paints nothing.
    for (int y = std::max(0, y0); y < std::min(img->h, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(img->w, x0 + w); ++x) {
            // Squares of 8 pixels counted from the image's corner, not the cell's: (0,0) gives 0
            // and the lighter 180, (8,0) gives 1 and 150, (8,8) gives 2 and 180 again.
            // Neighbouring cells therefore share one pattern.
            const uint8_t v = ((x / 8 + y / 8) & 1) ? 150 : 180;
            uint8_t* p = img->At(x, y);
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
}

// Works in two passes over the same rows. The first measures each row's box, records where every
// cell goes and adds up the image size; only then can the image be created, and the second pass
// draws into it. Both passes must advance vertically by the same amounts, or labels and cells
// drift apart.
int Sheet(const Args& in) {
    if (in.size() != 2) return Usage("sprite sheet", "expects FILE OUT.png");
    corv::SPRITEFILE f;
    std::string why;
    Display d;
    // Comes before the read, which creates the frames' surfaces and needs the display for that.
    if (!d.Start(16)) return Fail(in[0], "no display for the surfaces");
    if (!ReadFile(in[0], true, &f, &why)) return Fail(in[0], why);
    // The cast is unchecked: it relies on the file having been read with surfaces set to true.
    const auto& frames = static_cast<const corv::GfxFrames&>(*f.def->frames);
    struct Row {
        std::string label;
        int start, count;
        // Starts inside out, so the first frame measured replaces all four values, and a row
        // without any frame can be recognised by minX > maxX.
        int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    };
    std::vector<Row> rows;
    const auto& anims = f.def->animations;
    // A file without animations still gets a row, holding all its frames.
    if (anims.empty()) rows.push_back({"all frames", 0, frames.Count()});
    for (size_t i = 0; i < anims.size(); ++i)
        rows.push_back({"anim " + std::to_string(i) + ": frames " + std::to_string(anims[i].start) + "+" +
                            std::to_string(anims[i].frames) + ", " + std::to_string(anims[i].delay) + " ms" +
                            (anims[i].loop ? ", loop" : ", once") + (anims[i].pingPong ? ", ping-pong" : ""),
                        anims[i].start, anims[i].frames});
    const int pad = 6, labelH = 12, maxWidth = 1600;
    int width = 320, height = pad + labelH + pad;
    std::vector<std::vector<std::pair<int, int>>> cellsAt(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        Row& row = rows[r];
        // Frames line up by their offsets from the drawing point.
        for (int k = 0; k < row.count; ++k) {
            // A missing frame does not affect the box, but it still gets a cell below, so that
            // cellsAt[r][k] exists for every k.
            const OSGFX* s = frames.Frame(row.start + k);
            if (!s) continue;
            row.minX = std::min<int>(row.minX, s->offsetX);
            row.minY = std::min<int>(row.minY, s->offsetY);
            // The right and bottom edges are exclusive: offset -10 and width 30 give 20, and the
            // box is 20 - (-10) = 30 wide.
            row.maxX = std::max<int>(row.maxX, s->offsetX + s->width);
            row.maxY = std::max<int>(row.maxY, s->offsetY + s->height);
        }
        // No frame was found. Without the reset, the subtraction below would overflow on the
        // starting values.
        if (row.minX > row.maxX) row.minX = row.maxX = row.minY = row.maxY = 0;
        const int cw = row.maxX - row.minX, ch = row.maxY - row.minY;
        height += labelH;
        int x = pad, lineH = 0;
        for (int k = 0; k < row.count; ++k) {
            // Breaks the line when the next cell would pass maxWidth. With cw = 300, cells start
            // at 6, 312, 618, 924 and 1230; the next would end at 1536 + 300 = 1836, so it wraps.
            // The x > pad test keeps a cell wider than the limit on the current line instead of
            // leaving an empty line above it.
            if (x > pad && x + cw > maxWidth) {
                x = pad;
                height += lineH + pad;
            }
            cellsAt[r].push_back({x, height});
            x += cw + pad;
            lineH = ch;
            // x already includes the gap after the cell, which becomes the right margin.
            width = std::max(width, x);
        }
        height += lineH + 2 * pad;
    }
    Rgba img;
    img.Init(width, height, 0x303030FF);
    d.Label(f.def->name + " (id " + std::to_string(f.def->id) + ", " + std::to_string(frames.Count()) +
                " frames)",
            &img, pad, pad);
    // The same 24 pixels that height started with.
    int y = pad + labelH + pad;
    for (size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        d.Label(row.label, &img, pad, y);
        for (int k = 0; k < row.count; ++k) {
            OSGFX* s = frames.Frame(row.start + k);
            const auto [cx, cy] = cellsAt[r][static_cast<size_t>(k)];
            Checker(&img, cx, cy, row.maxX - row.minX, row.maxY - row.minY);
            // Subtracting the row's minimum puts the drawing point at the same spot in each cell:
            // with minX = -10, a frame at offset -4 lands 6 pixels in. A missing frame leaves only
            // the checkered cell.
            if (s) d.Put(s, &img, cx + s->offsetX - row.minX, cy + s->offsetY - row.minY, false);
        }
        // Mirrors the first pass. The last cell's y already contains the label height and any
        // wrapped lines; an empty row has no cell to start from, so it adds the label height
        // itself.
        y = cellsAt[r].empty() ? y + labelH + 2 * pad
                               : cellsAt[r].back().second + (row.maxY - row.minY) + 2 * pad;
    }
    LoggedReasons().clear();
    if (!WritePng(in[1], img)) return Fail(in[1], "cannot write the PNG file");
    Json j;
    j.BeginObject().Field("file", in[1]).Field("id", f.def->id).Field("frames", frames.Count());
    j.Field("animations", static_cast<int64_t>(anims.size())).Field("width", width).Field("height", height);
    j.EndObject();
    return Emit(j);
}

// The order matters: display, clock and seed come before the sprites and the deal, the camera is
// set before DrawStep, and the result is composed on an 800 x 600 surface from back to front.
int Board(const Args& in) {
    Args a = in;
    std::string seedText = "1", zoomText;
    // Takes out option pairs wherever they stand, leaving the positional arguments. After an erase
    // the next argument slides into place i, so i must not advance. A trailing option without a
    // value is left in, so "DATADIR OUT.png --seed" fails the count of two below.
    for (size_t i = 0; i + 1 < a.size();) {
        if (a[i] == "--seed" || a[i] == "--zoom") {
            (a[i] == "--seed" ? seedText : zoomText) = a[i + 1];
            a.erase(a.begin() + static_cast<long>(i), a.begin() + static_cast<long>(i) + 2);
        } else {
            ++i;
        }
    }
    long long seed = 0, zoom = 0;
    if (a.size() != 2 || !ParseInt(seedText, &seed) || (!zoomText.empty() && !ParseInt(zoomText, &zoom)))
        return Usage("sprite board", "expects DATADIR OUT.png [--seed S] [--zoom 0|1]");
    Display d;
    if (!d.Start(16)) return Fail(a[0], "no display for the surfaces");
    plat::SetManualClock(true);
    // Only the low 32 bits of the seed count.
    GameClock().Reseed(static_cast<uint32_t>(seed));
    GameClock().Update();
    corv::Presentation p;
    auto lib = std::make_unique<corv::GFXSPRITELIB>();
    if (!lib->LoadSprites((a[0] + "/data/obj").c_str())) return Fail(a[0], "the sprite files do not load");
    // Taken before ownership moves into the presentation; moving a unique_ptr leaves the object
    // where it is, so this pointer and drawn below remain usable for the final report.
    corv::GFXSPRITELIB* sprites = lib.get();
    auto engine = std::make_unique<corv::GFXISOENGINE>();
    engine->SetOrigin(corv::iso::kOriginX, corv::iso::kOriginY);
    engine->SetDefaultPickPolygon(corv::iso::kPickPolygon);
    engine->SetSpriteLib(sprites);
    corv::GFXISOENGINE* drawn = engine.get();
    p.sprites = std::move(lib);
    p.engine = std::move(engine);
    p.fields = std::make_unique<corv::FieldManager>(nullptr, nullptr);
    p.fields->AddStandInRawFields();
    p.effects = std::make_unique<corv::EffectRecorder>();
    p.sound = &corv::HeadlessSound();
    GAMEMAP map(std::move(p));
    GAME_DATA gd;
    gd.InitLevel();
    TextInfoLoader cfg;
    const int levels[MAX_PLAYERS] = {2, 2, 2, 2};
    if (!map.IsOk() || !HarnessConfig(cfg, 4, levels, false) || !map.NewGame(1, gd, &cfg))
        return Fail(a[0], "cannot deal a game");
    // Any value other than 0 means the close-up.
    map.Iso()->SetZoom(zoom ? 1 : 0);
    if (zoom) {
        // position numbers the fields in rows of nine: 13 splits into 13 % 9 = 4 and 13 / 9 = 1.
        const int f = map.players[map.GetCurrentPlayer()].position;
        const corv::iso::Point c = corv::iso::FieldAnchor(map.Iso()->Geometry(), f % 9, f / 9);
        map.Iso()->CenterOn(c.x + 230, c.y + 200);
    }
    // Time is under manual control, so it has to be moved on and taken over by Update before
    // DrawStep can see it pass.
    plat::AdvanceManualClock(20);
    GameClock().Update();
    map.DrawStep();
    // Declared after d, so the surface is destroyed before the display.
    std::unique_ptr<OSGFX> screen(d.gfx.CreateOSGFX());
    if (!screen || screen->Create(0, 0, 800, 600, 0) != 0) return Fail(a[1], "no surface for the screen");
    // Shows wherever nothing is drawn over it, and is the whole backdrop if the background picture
    // does not load, which is not treated as an error.
    screen->DirectFill(d.gfx.ColorRGB(24, 40, 24));
    GROB_IMAGE back;
    if (back.Load((a[0] + "/data/gfx/back.gro").c_str()) == 0) {
        back.SetTarget(screen.get());
        back.Draw();
    }
    // Drawn after the background, which would otherwise cover the board.
    drawn->DrawOn(*screen);
    Rgba img;
    img.Init(800, 600, 0x000000FF);
    d.Put(screen.get(), &img, 0, 0, false);
    LoggedReasons().clear();
    if (!WritePng(a[1], img)) return Fail(a[1], "cannot write the PNG file");
    Json j;
    j.BeginObject()
        .Field("file", a[1])
        .Field("definitions", static_cast<int64_t>(sprites->DefinitionCount()));
    j.Field("instances", sprites->InstanceCount())
        .Field("drawn", static_cast<int64_t>(drawn->DrawList().size()));
    j.EndObject();
    return Emit(j);
}

// The handlers have internal linkage and nothing else refers to them, so these objects are what
// makes the commands reachable.
const Registrar spriteList({"sprite list", "FILE",
                            "a sprite file (data\\obj\\*.bcf) as the game reads it: the definition with its\n"
                            "footprints, sound slots and animations as JSON",
                            List});
const Registrar spriteSheet({"sprite sheet", "FILE OUT.png",
                             "every animation of a sprite file on one contact sheet, one labelled row each,\n"
                             "frames placed by their offsets as the engine draws them",
                             Sheet});
const Registrar spriteBoard({"sprite board", "DATADIR OUT.png [--seed S] [--zoom 0|1]",
                             "deals a four-player game (seed S) with the sprites of DATADIR/data/obj and\n"
                             "draws the board as the game's engine does, in the overview or the close-up",
                             Board});

} // namespace
} // namespace corvtool
