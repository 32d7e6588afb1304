// Module "effects": the screen effects started on the board: the wand's sparks along the north
// (spfx01.bcf) and west (spfx02.bcf) edge of the close-up tile, the wand's stars (spfx07.bcf,
// centred on the drawing point), the burst of a collected goal (spfx03.bcf) and the push-out of a
// figure or walking goal object (SPFX12.BCF: it vanishes; played backwards it appears). Effects
// play once, 50 ms a frame.
#include "HudArt.h"
#include "HudData.h"
#include "Preview.h"

#include "Module.h"

#include <filesystem>

namespace datagen {
namespace {

using namespace hudart;

struct Set {
    const char* path;
    std::vector<art::Frame> (*build)();
    int entries;
};
std::vector<art::Frame> NorthSparks() {
    return WandSparks(0);
}
std::vector<art::Frame> WestSparks() {
    return WandSparks(3);
}
const Set kSets[] = {{"data\\gfx\\spfx01.bcf", NorthSparks, 30},
                     {"data\\gfx\\spfx02.bcf", WestSparks, 30},
                     {"data\\gfx\\spfx03.bcf", CollectBurst, 16},
                     {"data\\gfx\\spfx07.bcf", WandStar, 12},
                     {"data\\gfx\\SPFX12.BCF", PushOut, 14}};

bool Generate(const Context& ctx) {
    for (const Set& s : kSets)
        if (!WriteFrames(ctx, s.path, s.build(), "fx")) return false;
    return true;
}

bool Check(const Context& ctx) {
    bool ok = true;
    for (const Set& s : kSets)
        ok &= CheckContainer(ctx, "effects", s.path, s.entries);
    return ok;
}

bool Preview(const Context& ctx) {
    std::filesystem::create_directories(ctx.Preview("effects"));
    std::vector<std::vector<art::Frame>> keep;
    keep.reserve(8);
    std::vector<art::SheetRow> rows;
    for (const Set& s : kSets) {
        keep.push_back(s.build());
        art::SheetRow r;
        r.label = s.path;
        for (size_t i = 0; i<keep.back().size(); i += keep.back().size()> 16 ? 3 : 1)
            r.frames.push_back(&keep.back()[i]);
        rows.push_back(r);
    }
    return art::WritePng(ctx.Preview("effects/effects_sheet.png"),
                         art::ContactSheet("screen effects", rows, 2400));
}

DatagenRegistrar reg({"effects", 63, Generate, Check, Preview, {"art"}});

} // namespace
} // namespace datagen
