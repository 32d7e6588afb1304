// Module "field": the twelve tile descriptions data\field\ground0.txt .. ground11.txt, one per
// tile shape (raw field N = the board's graphic index N). Each names its ground sprite 200 + N,
// the wall and corner-post decorations the board art draws for that shape, its four sides
// (N, E, S, W; 1 = open) and the close-up stand points. The decorations sit at offset (0, 0) in
// both views (their frames carry their own placement); the offset keys are written all the same,
// since a tile without close-up offsets puts the figures at the field's anchor in the close-up
// instead of on its stand points.
// ground11 is the closed tile (four walls): no shape of the board uses it and no wand change
// leads to it, but the set is complete.
#include "Art.h"
#include "Model/GroundInfo.h"
#include "Module.h"

#include <cstdio>
#include <string>

namespace datagen {
namespace {

constexpr int kGroundSpriteBase = 200;
const char* const kSideNames[4] = {"N", "E", "S", "W"};

void Fail(const std::string& what) {
    std::fprintf(stderr, "datagen: field: %s\n", what.c_str());
}

std::string Join(const std::vector<int>& v) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i)
        s += (i ? ", " : "") + std::to_string(v[i]);
    return s;
}

// Open sides (1) of raw field n from its walls (bound flags N 1, E 2, S 4, W 8).
std::vector<int> Exits(int n) {
    const int walls = art::RawFieldWalls(n);
    std::vector<int> e;
    for (int s = 0; s < 4; ++s)
        e.push_back(walls & (1 << s) ? 0 : 1);
    return e;
}

std::string Describe(int n) {
    const int walls = art::RawFieldWalls(n);
    std::string wallText;
    for (int s = 0; s < 4; ++s)
        if (walls & (1 << s)) wallText += std::string(wallText.empty() ? "" : ", ") + kSideNames[s];
    const std::vector<int> deco = art::GroundDecorations(n);
    std::vector<int> stands;
    for (int k = 0; k < 5; ++k) {
        const art::Point p = art::StandPoint(k);
        stands.push_back(p.x);
        stands.push_back(p.y);
    }
    std::string t =
        "Tile " + std::to_string(n) + ": walls " + (wallText.empty() ? "none" : wallText) + "\r\n";
    t += "#id = \"" + std::to_string(kGroundSpriteBase + n) + "\"\r\n";
    t += "#obj_cnt = \"" + std::to_string(deco.size()) + "\"\r\n";
    t += "#obj_id = \"" + Join(deco) + "\"\r\n";
    const std::vector<int> atAnchor(2 * deco.size(), 0);
    t += "#obj_offset = \"" + Join(atAnchor) + "\"\r\n";
    t += "#obj_offset_zoom = \"" + Join(atAnchor) + "\"\r\n";
    t += "#exits = \"" + Join(Exits(n)) + "\"\r\n";
    t += "#stands = \"" + Join(stands) + "\"\r\n";
    return t;
}

std::string FileName(int n) {
    return "data\\field\\ground" + std::to_string(n) + ".txt";
}

bool Generate(const Context& ctx) {
    for (int n = 0; n < corv::kGroundFiles; ++n)
        if (!ctx.WriteText(FileName(n), Describe(n))) return false;
    return true;
}

// The tile shapes turned by a quarter clockwise (the tile graphics manager's turning table).
const int kTurn[11] = {1, 0, 3, 4, 5, 2, 7, 8, 9, 6, 10};

bool Check(const Context& ctx) {
    corv::GroundInfoSet set;
    bool ok = true;
    auto problem = [&](const std::string& what) {
        Fail(what);
        ok = false;
    };
    if (!set.Load(ctx.Out("data\\field\\").c_str())) problem("the tile descriptions do not load");
    if (set.All().size() != size_t(corv::kGroundFiles)) problem("not every tile description is complete");
    for (int n = 0; n < corv::kGroundFiles; ++n) {
        const corv::GROUND_INFO* g = set.Get(n);
        const std::string name = FileName(n);
        if (!g) {
            problem(name + ": missing");
            continue;
        }
        if (g->spriteId != kGroundSpriteBase + n) problem(name + ": wrong ground sprite");
        if (!g->hasZoomOffsets)
            problem(name + ": no close-up offsets (the figures would stand at the anchor)");
        for (int id : g->objIds)
            if (id < 0 || id >= 50)
                problem(name + ": decoration sprite " + std::to_string(id) + " outside 0..49");
        const std::vector<int> e = Exits(n);
        for (int s = 0; s < 4; ++s)
            if (g->exits[s] != e[s]) problem(name + ": exits differ from the tile's walls");
        if (n > 10) continue;
        // each shape once among the shapes the board uses, so the first match is the right one
        if (set.FindByExits(g->exits) != g) problem(name + ": its sides repeat an earlier file");
        // turning: the sides move round by one clockwise
        const corv::GROUND_INFO* t = set.Get(kTurn[n]);
        for (int s = 0; t && s < 4; ++s)
            if (t->exits[(s + 1) % 4] != g->exits[s]) problem(name + ": turning does not move the sides");
        // the wand: opening any wall side gives a shape that exists
        for (int s = 0; s < 4; ++s) {
            if (g->exits[s]) continue;
            int16_t opened[4] = {g->exits[0], g->exits[1], g->exits[2], g->exits[3]};
            opened[s] = 1;
            if (!set.FindByExits(opened))
                problem(name + ": no tile for the wand opening side " + kSideNames[s]);
        }
    }
    return ok;
}

DatagenRegistrar reg({"field", 62, Generate, Check, nullptr, {"art"}});

} // namespace
} // namespace datagen
