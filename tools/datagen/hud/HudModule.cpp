// Module "hud": the game screen's interface pictures: the time display (SPFX04/05/06/08.BCF), the
// insert arrows (SPFX09.BCF: four push directions, then the twelve riddle arrows by insert
// slot), the animated wand (mw_ani.bcf), the ceremony (ceremony.bcf, 184 entries), the score
// panel group (sprite 100: closed and open panel, portraits of figures 0..3, the still wand, the
// hint plate of a person's turn), the goal display group (sprite 101: goal frame, card backs of
// figures 0..3, the computer player's sign) and quindar.gro.
#include "HudArt.h"
#include "Gro.h"
#include "HudData.h"
#include "../art/Text.h"
#include "Preview.h"

#include "Module.h"

#include <filesystem>

#include <cstdio>

namespace datagen {
namespace {

using namespace hudart;

// Builds the game screen's interface pictures, writes them as containers and composes sheets and
// mock screens from them. A table of path, builder and entry count drives both writing and
// checking, while the two sprite groups and the single graphic object are handled separately after
// it. Check loads the files back, so Generate must have written them first; Preview calls the
// builders again and paints from their frames directly. The three functions have internal linkage
// and reach the rest of the program through the registrar at the end.
struct Set {
    const char* path;
    // A plain function pointer, so the table costs nothing at start-up; the frames are painted
    // when Generate calls it.
    std::vector<art::Frame> (*build)();
    int entries;
};
const Set kSets[] = {{"data\\gfx\\SPFX04.BCF", ClockFrames, 10},
                     {"data\\gfx\\SPFX05.BCF", HourglassFrames, 30},
                     {"data\\gfx\\SPFX06.BCF", SandFrames, 6},
                     {"data\\gfx\\SPFX08.BCF", StopFrames, 14},
                     {"data\\gfx\\SPFX09.BCF", ArrowFrames, 16},
                     {"data\\gfx\\mw_ani.bcf", WandFrames, 8},
                     {"data\\gfx\\ceremony.bcf", CeremonyFrames, ceremony::kEntries}};
const char* const kScorePanel = "data\\obj\\spr100.bcf";
const char* const kGoalDisplay = "data\\obj\\spr101.bcf";
const char* const kQuindar = "data\\gfx\\quindar.gro";

// Stops at the first failure, so files written before it stay on disk and later ones are not
// attempted.
bool Generate(const Context& ctx) {
    for (const Set& s : kSets)
        if (!WriteFrames(ctx, s.path, s.build(), "hud")) return false;
    if (!WriteSpriteGroup(ctx, kScorePanel, 100, "interface", ScorePanelGroup())) return false;
    if (!WriteSpriteGroup(ctx, kGoalDisplay, 101, "goal display", GoalGroup())) return false;
    const std::vector<uint8_t> q = art::EncodeGro(Quindar(), 160, 120);
    // An empty encoding counts as a failure and is not written.
    return !q.empty() && ctx.Write(kQuindar, q);
}

// Uses &= rather than &&, which does not short-circuit, so one run reports the problems of every
// container.
bool Check(const Context& ctx) {
    bool ok = true;
    // The variable hides the namespace of the same name, yet ceremony:: still works because lookup
    // before :: ignores variables. Entries not set below stay {0, 0}.
    std::vector<std::pair<int, int>> ceremony(ceremony::kEntries);
    ceremony[0] = {800, 600};
    ceremony[1] = ceremony[2] = ceremony[3] = {30, 25};
    // The plate's picture is one pixel larger on each side in total size terms: 134 + 2 by 50 + 2
    // gives 136 by 52.
    ceremony[ceremony::kUnusedPlate] = {ceremony::kPlateW + 2, ceremony::kPlateH + 2};
    // The size list is chosen by the path's text, so renaming the ceremony file would silently
    // drop its size checks.
    for (const Set& s : kSets)
        ok &= CheckContainer(ctx, "hud", s.path, s.entries,
                             std::string(s.path).find("ceremony") != std::string::npos
                                 ? ceremony
                                 : std::vector<std::pair<int, int>>{});
    ok &= CheckSpriteGroup(
        ctx, "hud", kScorePanel, 100, 8,
        {{160, 40}, {160, 170}, {26, 30}, {26, 30}, {26, 30}, {26, 30}, {30, 30}, {226, 46}});
    // Six frames are expected but five sizes given; the last frame, the computer player's sign,
    // has no size listed.
    ok &= CheckSpriteGroup(ctx, "hud", kGoalDisplay, 101, 6,
                           {{91, 100}, {91, 100}, {91, 100}, {91, 100}, {91, 100}});
    ok &= CheckGro(ctx, "hud", kQuindar, 320, 240);
    return ok;
}

bool Preview(const Context& ctx) {
    std::filesystem::create_directories(ctx.Preview("hud"));
    // The sheet rows hold pointers to frames, so this must own them until the contact sheet is
    // written.
    std::vector<std::vector<art::Frame>> keep;
    std::vector<art::SheetRow> rows;
    auto row = [&](const std::string& label, std::vector<art::Frame> frames, int scale, size_t first = 0,
                   size_t count = 1000) {
        // Moved in before any address is taken; the pointers must refer to the kept copy, not to
        // the parameter that dies on return.
        keep.push_back(std::move(frames));
        art::SheetRow r;
        r.label = label, r.scale = scale;
        for (size_t i = first; i < keep.back().size() && i < first + count; ++i)
            r.frames.push_back(&keep.back()[i]);
        rows.push_back(r);
    };
    keep.reserve(32);
    row("SPFX04 clock", ClockFrames(), 2);
    row("SPFX05 hourglass", HourglassFrames(), 1);
    row("SPFX06 sand", SandFrames(), 3);
    row("SPFX08 stop", StopFrames(), 1);
    row("SPFX09 arrows", ArrowFrames(), 2);
    row("mw_ani wand", WandFrames(), 3);
    row("group 100", ScorePanelGroup(), 2);
    row("group 101", GoalGroup(), 2);
    bool ok =
        art::WritePng(ctx.Preview("hud/hud_sheet.png"), art::ContactSheet("game screen interface", rows));
    std::vector<art::Frame> cer = CeremonyFrames();
    std::vector<art::SheetRow> crow;
    for (int fig = 0; fig < 4; ++fig) {
        // The cheers lie end to end: 4 + 47 = 51, 51 + 41 = 92, 92 + 46 = 138 and 138 + 29 = 167,
        // where the braziers start.
        const int first[4] = {4, 51, 92, 138}, count[4] = {47, 41, 46, 29};
        art::SheetRow r;
        r.label = "ceremony figure " + std::to_string(fig);
        // Every fourth frame is enough for the sheet; figure 3 shows 8 of its 29.
        for (int i = 0; i < count[fig]; i += 4)
            r.frames.push_back(&cer[size_t(first[fig] + i)]);
        crow.push_back(r);
    }
    art::SheetRow deco;
    deco.label = "decorations, OK button";
    for (int i = 167; i < 179; ++i)
        deco.frames.push_back(&cer[size_t(i)]);
    for (int i = 1; i < 4; ++i)
        deco.frames.push_back(&cer[size_t(i)]);
    crow.push_back(deco);
    art::SheetRow unused;
    unused.label = "a place no player took: plate, statues";
    for (int i = ceremony::kUnusedPlate; i < ceremony::kEntries; ++i)
        unused.frames.push_back(&cer[size_t(i)]);
    crow.push_back(unused);
    ok &= art::WritePng(ctx.Preview("hud/ceremony_sheet.png"), art::ContactSheet("ceremony", crow));
    // the ceremony of two, three and four players as the screen composes it: the places no
    // player took hold the other figures as statues over engraved plates
    const char* names[4] = {"Sulva", "Ilsene", "Tavrel (AI)", "Brenk"};
    // Maps place to figure and must stay a permutation, so that each figure appears once. With two
    // players, places 2 and 3 show figures 3 and 1 as statues, entries 183 and 181.
    const int figs[4] = {2, 0, 3, 1}, points[4] = {412, 365, 290, 188};
    const int first[4] = {4, 51, 92, 138};
    for (int players = 2; players <= 4; ++players) {
        art::Image cm = cer[0].img;
        for (int d = 0; d < 2; ++d) {
            // Each brazier has six frames; the third of each is taken, entries 169 and 175.
            const art::Frame& f = cer[size_t(167 + d * 6 + 2)];
            art::Blit(cm, f.img, (d ? 473 : 262) + f.x, (d ? 181 : 182) + f.y);
        }
        for (int place = 0; place < 4; ++place) {
            const bool played = place < players;
            const art::Frame& f =
                played ? cer[size_t(first[figs[place]])] : cer[size_t(ceremony::kFirstStatue + figs[place])];
            if (!played) {
                const art::Frame& plate = cer[ceremony::kUnusedPlate];
                art::Blit(cm, plate.img, ceremony::kNameX[place] + plate.x,
                          ceremony::kNameY[place] + plate.y);
            }
            art::Blit(cm, f.img, ceremony::kFigureX[place] + f.x, ceremony::kFigureY[place] + f.y);
            if (!played) continue;
            for (int line = 0; line < 2; ++line) {
                const std::string t = line ? std::to_string(points[place]) : names[place];
                // Centres by assuming 8 pixels a character: "Sulva" starts at 399 - 20 = 379.
                const int x = ceremony::kNameX[place] - int(t.size()) * 4,
                          y = ceremony::kNameY[place] + line * 20;
                // The dark shadow goes first, so the bright text two pixels up and left covers it.
                art::DrawText(cm, x, y, t, 14, art::Rgb(1, 1, 1), "serif-bold");
                art::DrawText(cm, x - 2, y - 2, t, 14, art::Rgb(251, 248, 98), "serif-bold");
            }
        }
        art::Blit(cm, cer[1].img, 17, 560);
        ok &= art::WritePng(ctx.Preview("hud/ceremony_mock" + std::to_string(players) + ".png"), cm);
    }
    // the interface over the board background at the game screen's places
    art::Image sm = art::BuildBackground().img;
    const std::vector<art::Frame> arrows = ArrowFrames(), panel = ScorePanelGroup(), goal = GoalGroup();
    // Each row is x, y and the push direction's index in the arrow frames.
    const int arrowAt[12][3] = {{480, 40, 0},  {561, 115, 0}, {649, 193, 0}, {645, 375, 3},
                                {556, 461, 3}, {466, 542, 3}, {102, 378, 2}, {190, 457, 2},
                                {282, 537, 2}, {279, 31, 1},  {191, 117, 1}, {99, 199, 1}};
    for (int i = 0; i < 12; ++i)
        if (i != 4) art::Blit(sm, arrows[size_t(arrowAt[i][2])].img, arrowAt[i][0], arrowAt[i][1]);
    art::Blit(sm, ClockFrames()[3].img, 720, 527);
    const float fraction = 0.4f;
    // Scales to the last of the 30 frames: 0.4 * 29 = 11.6, cut to frame 11. The sand below uses
    // the same fraction, dropping 44 of 110 pixels.
    art::Blit(sm, HourglassFrames()[size_t(fraction * 29)].img, 733, 395);
    const art::Frame sand = SandFrames()[2];
    art::Blit(sm, sand.img, 742 + sand.x, 377 + int(110 * fraction) + sand.y);
    art::Blit(sm, panel[1].img, 10, 19);
    for (int row = 0; row < 4; ++row) {
        // Rows are 33 pixels apart, leaving 3 between the 30-pixel-high portraits.
        const int y = 53 + 33 * row;
        art::Blit(sm, panel[size_t(2 + row)].img, 45, y);
        art::DrawText(sm, 75, y + 9, std::to_string(400 - 70 * row), 13, art::Rgb(63, 47, 47), "serif-bold");
        if (row != 2) art::Blit(sm, row == 0 ? WandFrames()[1].img : panel[6].img, 125, y);
    }
    // Drawn from the lowest up, so each card covers the one beneath except for a 10-pixel strip,
    // and the goal frame ends on top.
    for (int k = 3; k >= 1; --k)
        art::Blit(sm, goal[1].img, 709, 23 + k * 10);
    art::Blit(sm, goal[0].img, 709, 23);
    art::Blit(sm, goal[5].img, 709 + 45 - 24, 23 + 50 - 24);
    ok &= art::WritePng(ctx.Preview("hud/mock_screen.png"), sm);
    ok &= art::WritePng(ctx.Preview("hud/quindar.png"), Quindar().img);
    return ok;
}

DatagenRegistrar reg({"hud", 64, Generate, Check, Preview, {"art"}});

} // namespace
} // namespace datagen
