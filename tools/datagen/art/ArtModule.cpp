// Module "art": the board's pictures. Writes the stand-alone pictures (back.gro, logo.gro,
// cursor1.gro, cursor2.gro) and the close-up ground container groundz.bcf; checks every picture
// of the board art against the transparency rules; writes contact sheets and mock-up screens.
// The sprite frames (grounds, walls, figures, goal objects) are made here too (Art.h) and are
// packed into data\obj by the sprite module.
#include "Art.h"
#include "Check.h"
#include "Gro.h"
#include "Preview.h"

#include "Grob/Format/GroFile.h"
#include "Module.h"
#include "Res/BcfWriter.h"
#include "Res/Fcf.h"

#include <chrono>
#include <ctime>
#include <cstdio>
#include <mutex>

namespace datagen {
namespace {

using namespace art;

void Fail(const std::string& what) {
    std::fprintf(stderr, "datagen: art: %s\n", what.c_str());
}

std::vector<uint8_t> Gro(const Frame& f, int anchorX, int anchorY) {
    return FrameGro(f, anchorX, anchorY);
}

struct Picture {
    const char* path;
    bool fullyOpaque;
};
// Generate pairs these entries with its rendered pictures by index, so both lists must keep the
// same order; Check takes the flag from here to pick the stricter rule.
const Picture kPictures[] = {{"data\\gfx\\back.gro", true},
                             {"data\\gfx\\logo.gro", true},
                             {"data\\gfx\\cursor1.gro", false},
                             {"data\\gfx\\cursor2.gro", false}};

bool Generate(const Context& ctx) {
    const Frame pics[4] = {BuildBackground(), BuildLogo(), BuildCursor(1), BuildCursor(2)};
    for (int i = 0; i < 4; ++i) {
        std::vector<uint8_t> gro = Gro(pics[i], 0, 0);
        if (gro.empty()) return Fail(std::string("cannot encode ") + kPictures[i].path), false;
        if (!ctx.Write(kPictures[i].path, gro)) return false;
    }
    Frame gz = BuildGroundZ();
    BCF_WRITER w;
    BCF_WRITER_ENTRY e;
    e.name = "groundz";
    e.attr1 = gz.img.w, e.attr2 = gz.img.h, e.attr3 = 2, e.attr4 = 0;
    e.data = Gro(gz, gz.img.w / 2, gz.img.h / 2);
    std::vector<uint8_t> image;
    // Evaluated left to right: an empty picture is never added, and the container is built only
    // once the entry is in.
    if (e.data.empty() || !w.Add(e) || !w.Build(&image)) return Fail("cannot build groundz.bcf"), false;
    return ctx.Write("data\\gfx\\groundz.bcf", image);
}

// Every frame of the board art, made once per run (the check and the previews share it).
const AllArt& Art(double* seconds = nullptr) {
    // Filled on the first call and kept until the program ends, so the returned reference stays
    // valid for Check and Preview alike.
    static AllArt art;
    static double took = 0, cpu = 0;
    static std::once_flag once;
    // Callers that arrive during the first build wait for it; later ones skip the lambda, so the
    // report line appears once.
    std::call_once(once, [] {
        auto t0 = std::chrono::steady_clock::now();
        std::clock_t c0 = std::clock();
        art = BuildAll();
        took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu = double(std::clock() - c0) / CLOCKS_PER_SEC;
        size_t frames = 0;
        for (const auto* v : {&art.grounds, &art.decorations, &art.figures, &art.goals})
            for (const SpriteArt& s : *v)
                frames += s.frames.size();
        char line[160];
        std::snprintf(line, sizeof line, "art: %zu frames rendered in %.1f s (%.1f s of processor time)",
                      frames + 5, took, cpu);
        Report(line);
    });
    if (seconds) *seconds = took;
    return art;
}

// Reads a written file back from the output folder, decodes it and passes the pixels to
// CheckPicture, so colours are judged after encoding. Returns false only if the file cannot be
// loaded or parsed; broken picture rules still return true and show up in `problems`, which is
// what Check decides by.
bool CheckFile(const Context& ctx, const std::string& rel, bool fullyOpaque,
               std::vector<std::string>& problems) {
    // `objects` holds bare pointers obtained from the library or from `file`, so both are declared
    // out here to outlive the loop that reads them.
    FCF_LIBRARY lib;
    std::string path = ctx.Out(rel);
    std::vector<std::pair<const uint8_t*, uint32_t>> objects;
    std::vector<uint8_t> file;
    // The length test keeps `size() - 4` from wrapping below zero for short names.
    if (rel.size() > 4 && rel.substr(rel.size() - 4) == ".bcf") {
        if (lib.Load(path.c_str(), FCF_LOAD_OWNED) != 0 || lib.EntryCount() < 1)
            return problems.push_back(rel + ": the container does not load"), false;
        for (int i = 0; i < lib.EntryCount(); ++i)
            objects.push_back({static_cast<const uint8_t*>(lib.GetItem(i)), uint32_t(lib.GetEntrySize(i))});
    } else {
        FILE* fp = std::fopen(path.c_str(), "rb");
        if (!fp) return problems.push_back(rel + ": missing"), false;
        uint8_t buf[65536];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, fp)) > 0;)
            file.insert(file.end(), buf, buf + n);
        std::fclose(fp);
        // Taken only after reading is finished, because growing the vector may move its bytes and
        // leave the pointer stale.
        objects.push_back({file.data(), uint32_t(file.size())});
    }
    for (const auto& [data, size] : objects) {
        GRO_VIEW v;
        if (GRO_Parse(data, size, &v, path.c_str()) != 0)
            return problems.push_back(rel + ": not a graphic object"), false;
        Image img(v.width, v.height);
        for (int y = 0; y < v.height; ++y)
            for (int x = 0; x < v.width; ++x) {
                uint8_t r, g, b;
                v.PixelRGB(x, y, &r, &g, &b);
                img.Set(x, y, r, g, b);
            }
        CheckPicture(img, rel, fullyOpaque, problems);
        if (fullyOpaque && (v.width != 800 || v.height != 600 || v.x != 0 || v.y != 0))
            problems.push_back(rel + ": must be 800 x 600 at (0, 0)");
    }
    return true;
}

// Collects the findings before printing, so one bad picture does not hide the others; CheckFile's
// result is ignored because each of its failures also adds a problem.
bool Check(const Context& ctx) {
    std::vector<std::string> problems;
    for (const Picture& p : kPictures)
        CheckFile(ctx, p.path, p.fullyOpaque, problems);
    CheckFile(ctx, "data\\gfx\\groundz.bcf", false, problems);
    // The sprite frames are checked as they are made (they reach the disk through the sprite
    // containers).
    const AllArt& art = Art();
    for (const auto* v : {&art.grounds, &art.decorations, &art.figures, &art.goals})
        for (const SpriteArt& s : *v)
            for (size_t i = 0; i < s.frames.size(); ++i)
                CheckPicture(s.frames[i].img,
                             "sprite " + std::to_string(s.id) + " (" + s.name + ") frame " +
                                 std::to_string(i),
                             false, problems);
    // Prints at most 40 findings: 43 problems give 40 messages and then "... and 3 more". The
    // result still depends on the full list.
    for (size_t i = 0; i < problems.size() && i < 40; ++i)
        Fail(problems[i]);
    if (problems.size() > 40) Fail("... and " + std::to_string(problems.size() - 40) + " more");
    return problems.empty();
}

// Reuses the frames Check rendered when both run in one process; otherwise Art renders them now.
bool Preview(const Context& ctx) {
    const AllArt& art = Art();
    if (!WritePreviews(art, ctx.Preview("art"))) return Fail("cannot write the previews"), false;
    return true;
}

// Its constructor runs at program start-up and receives the three functions above, so nothing here
// calls them directly.
DatagenRegistrar reg({"art", 60, Generate, Check, Preview, {"art"}});

} // namespace
} // namespace datagen
