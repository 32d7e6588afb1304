// Module "tutorial": data\gfx\tut00.gro and tut01.gro (the tutorial's pictures) and
// data\tutorial\tut_undo.sav and tut_25.sav (the positions its script loads). Check loads the
// pictures through the game's graphic-object reader and plays the whole script with the
// positions on the game map.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Art.h"
#include "Grob/Format/GroFile.h"
#include "Module.h"
#include "TutorialData.h"

namespace datagen {
namespace {

void Fail(const std::string& what) {
    std::fprintf(stderr, "datagen: tutorial: %s\n", what.c_str());
}

// The pictures are written before the positions are recorded, so a failed recording leaves both
// .gro files already in place.
bool Generate(const Context& ctx) {
    const art::Frame pics[2] = {BuildTutorialBoardPicture(), BuildTutorialFiguresPicture()};
    const char* names[2] = {"data\\gfx\\tut00.gro", "data\\gfx\\tut01.gro"};
    for (int i = 0; i < 2; ++i) {
        const std::vector<uint8_t> gro = art::EncodeGro(pics[i], 0, 0);
        // Fail returns void, so the comma expression is what makes this statement return false.
        if (gro.empty()) return Fail(std::string("cannot encode ") + names[i]), false;
        if (!ctx.Write(names[i], gro)) return false;
    }
    std::vector<uint8_t> undo, late;
    std::string why;
    // Both buffers are filled by one playthrough before either is written, so a script that stops
    // halfway writes no .sav file.
    if (!RecordTutorialPositions(undo, late, why)) return Fail(why), false;
    return ctx.Write("data\\tutorial\\tut_undo.sav", undo) && ctx.Write("data\\tutorial\\tut_25.sav", late);
}

bool Check(const Context& ctx) {
    bool ok = true;
    for (const char* name : {"data\\gfx\\tut00.gro", "data\\gfx\\tut01.gro"}) {
        const std::string path = ctx.Out(name);
        FILE* f = std::fopen(path.c_str(), "rb");
        std::vector<uint8_t> bytes;
        if (f) {
            // An int keeps EOF apart from a data byte of 255.
            int c;
            while ((c = std::fgetc(f)) != EOF)
                bytes.push_back(uint8_t(c));
            std::fclose(f);
        }
        GRO_VIEW p;
        // A file that did not open arrives here with length 0; it gets no message of its own.
        if (GRO_Parse(bytes.data(), static_cast<uint32_t>(bytes.size()), &p, path.c_str()) != 0) {
            Fail(path + ": not a graphic object");
            // Failures only clear ok, so one run reports on both pictures and the positions.
            ok = false;
        } else if (p.x < 0 || p.y < 0 || p.x + p.width > 800 || p.y + p.height > 600) {
            // Touching the edge passes: the 660 x 420 board picture, centred at 70, 90, ends at
            // 730, 510.
            Fail(path + ": does not fit the 800 x 600 screen");
            ok = false;
        }
    }
    std::string why;
    // This replays the script with the files on disk, even after a picture has failed.
    if (!CheckTutorialPositions(ctx.Out("data\\tutorial"), why)) {
        Fail(why);
        ok = false;
    }
    return ok;
}

bool Preview(const Context& ctx) {
    // The pictures are built afresh, so no earlier Generate run is needed.
    const art::Frame pics[2] = {BuildTutorialBoardPicture(), BuildTutorialFiguresPicture()};
    // An existing directory is fine; a real failure throws instead of returning false.
    std::filesystem::create_directories(ctx.Preview("tutorial"));
    return art::WritePng(ctx.Preview("tutorial/tut00.png"), pics[0].img) &&
           art::WritePng(ctx.Preview("tutorial/tut01.png"), pics[1].img);
}

DatagenRegistrar reg({"tutorial", 80, Generate, Check, Preview, {"speech/tutorial.txt"}});

} // namespace
} // namespace datagen
