// corvtool render: the board of a saved game drawn as the game screen's board area shows it, through
// the presentation the game itself draws with (the drawn sprite library, the drawing engine, the
// tile graphics manager and the screen effects). The overview has the background picture and the
// insert arrows under the board; the close-up is centred on the current player's figure over its
// ground effects. With --at the game runs on for that many milliseconds of game clock first (the
// turn driver included, so a computer player on turn may move), on off-screen surfaces.
#include "Command.h"
#include "Pictures.h"

#include "Base/Timer.h"
#include "Drawn/DrawnPresentation.h"
#include "Drawn/ScreenEffects.h"
#include "Flow/FlowRules.h"
#include "Game/GameMap.h"
#include "Drawn/GfxIsoEngine.h"
#include "Drawn/GfxSpriteLib.h"
#include "Platform/Base/PlatBase.h"
#include "Res/Fcf.h"
#include "SelfPlay/RecordReplay.h"
#include "SelfPlay/TurnDriverHarness.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace corvtool {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kFrameMs = 20;

// The scroll that puts the current player's figure (the middle of its standing picture, as the
// game screen follows it) in the middle of the close-up: where the game screen's view settles
// while the close-up is shown.
void CentreOnFigure(GAMEMAP& map) {
    corv::CORVISOENGINE* iso = map.Iso();
    if (iso->GetZoom() == 0) return;
    const corv::SPRITEBASE* s =
        map.Sprites()->FindInstanceByDefID(SPRITE_FIGURE_BASE + map.GetCurrentPlayerId());
    int x = 0, y = 0;
    if (!s || !corv::CloseUpViewPoint(*iso, *map.Sprites(), *s, x, y)) return;
    int32_t u = iso->Geometry().scrollU, v = iso->Geometry().scrollV;
    flow::ScrollToward(u, v, x - 400, y - 300, 0, true);
    iso->SetScrollU(u);
    iso->SetScrollV(v);
    iso->Process();
}

// Plays the game on for ms of game clock in frames of the game's length; a computer player's
// search is waited for in real time, the clock standing still meanwhile, as the game does.
void RunFor(GAMEMAP& map, GAME_DATA& gd, uint32_t ms) {
    for (uint32_t done = 0; done < ms;) {
        map.SetTimePaused(map.turn.timeLimit == 0);
        if (map.turn.state == TURN_WAIT_AI && !map.Thinker()->IsFinished()) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            map.Update(gd);
            continue;
        }
        const uint32_t step = std::min(kFrameMs, ms - done);
        HarnessFrame(map, gd, step);
        CentreOnFigure(map);
        done += step;
    }
}

void DrawAt(OSGFX* s, OSGFX* target, int x, int y) {
    if (!s) return;
    s->x = static_cast<int16_t>(x);
    s->y = static_cast<int16_t>(y);
    s->Copy(target, OSGFX_KEYED);
}

// The overview's background and insert arrows (all but the blocked slot's; in a riddle all twelve
// riddle arrows).
void DrawBackground(GAMEMAP& map, OSGFX* screen) {
    std::unique_ptr<OSGFX> back(gfxsys->CreateOSGFX());
    if (back && OSGFX_LoadGRO(back.get(), "data\\gfx\\back.gro", 0) == 0) DrawAt(back.get(), screen, 0, 0);
    FCFLIB_GFX arrows;
    if (arrows.Load("data\\gfx\\SPFX09.BCF", 9) != 0) return;
    if (map.turn.riddle == 1) {
        for (const flow::ARROW& a : flow::kRiddleArrows)
            DrawAt(arrows.GetSurface(a.sprite), screen, a.x, a.y);
        return;
    }
    const int blocked = flow::ArrowOfField(map.GetBlockedField());
    for (int i = 0; i < 12; ++i)
        if (i != blocked)
            DrawAt(arrows.GetSurface(flow::kArrows[i].sprite), screen, flow::kArrows[i].x,
                   flow::kArrows[i].y);
}

// The screen's board area of the game on the map as a PNG, and what it shows as JSON.
int DrawBoard(GAMEMAP& map, Display& d, const std::string& out, const std::string& outPath, Json& j) {
    std::unique_ptr<OSGFX> screen(d.gfx.CreateOSGFX());
    if (!screen || screen->Create(0, 0, 800, 600, 0) != 0) return Fail(out, "no surface for the screen");
    screen->Clear(0);
    if (map.Iso()->GetZoom() == 0) DrawBackground(map, screen.get());
    auto* effects = dynamic_cast<ScreenEffectList*>(map.Effects());
    auto* engine = dynamic_cast<corv::GFXISOENGINE*>(map.Iso());
    if (!effects || !engine) return Fail(out, "the presentation is not the drawn one");
    effects->DrawEffects(1, screen.get());
    engine->DrawOn(*screen);
    effects->DrawEffects(0, screen.get());

    Rgba img;
    img.Init(800, 600, 0x000000FF);
    d.Put(screen.get(), &img, 0, 0, false);
    LoggedReasons().clear();
    if (!WritePng(outPath, img)) return Fail(out, "cannot write the PNG file");
    int tiles = 0;
    for (int f = 0; f < BOARD_FIELDS; ++f) {
        const corv::ISOFIELD* field = f == 0 ? map.Iso()->GetField(0, 0) : map.Iso()->GetFieldByIndex(f);
        if (field && field->id != -1) ++tiles;
    }
    j.Field("zoom", map.Iso()->GetZoom()).Field("width", 800).Field("height", 600);
    j.Field("current_player", map.GetCurrentPlayer()).Field("turn_state", map.turn.state);
    j.Field("tiles", tiles).Field("drawn", static_cast<int64_t>(engine->DrawList().size()));
    j.Field("instances", map.Sprites()->InstanceCount()).Field("effects", effects->Count());
    j.Field("mismatches", map.PresentationMismatches());
    return 0;
}

// A recorded game drawn as it stood once its first N intents were carried out and the board had
// settled.
int RenderRecord(const std::string& recordFile, long long intents, const std::string& out,
                 const std::string& dataDir) {
    const std::string recordPath = fs::absolute(recordFile).string(), outPath = fs::absolute(out).string();
    corv::GameRecord record;
    std::string why;
    if (!corv::ReadRecordFile(recordPath.c_str(), record, &why)) return Fail(recordFile, why);
    if (intents > static_cast<long long>(record.intents.size()))
        return Fail(recordFile, "the record holds " + std::to_string(record.intents.size()) + " intents");
    if (!dataDir.empty() && chdir(dataDir.c_str()) != 0)
        return Fail(dataDir, "cannot enter the game's directory");
    if (!fs::is_directory("data/obj") || !fs::is_directory("data/field"))
        return Fail(dataDir.empty() ? "." : dataDir,
                    "no data set (run in the game's directory or give --data DIR)");
    Display d;
    if (!d.Start(16)) return Fail(out, "no display for the surfaces");
    REPLAY_OPTIONS options;
    options.stopAfter = static_cast<size_t>(intents);
    options.presentation = [] { return corv::MakeDrawnPresentation(nullptr, "data\\obj"); };
    int code = 0;
    Json j;
    j.BeginObject().Field("file", out).Field("record", recordFile).Field("intent", intents);
    options.atEnd = [&](GAMEMAP& map, GAME_DATA&) {
        CentreOnFigure(map);
        code = DrawBoard(map, d, out, outPath, j);
    };
    REPLAY_RESULT r;
    ReplayRecord(record, options, r);
    if (!r.error.empty()) return Fail(recordFile, r.error);
    if (code != 0) return code;
    j.Field("taken", static_cast<int64_t>(r.taken));
    j.EndObject();
    return Emit(j);
}

int Render(const Args& a) {
    const std::string name = "render";
    std::string save, out, dataDir, record;
    bool zoom = false;
    long long at = 0, intent = -1;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == "--zoom") {
            zoom = true;
        } else if (a[i] == "--at" && i + 1 < a.size()) {
            if (!ParseInt(a[++i], &at) || at < 0 || at > 3600000)
                return Usage(name, "--at takes 0 to 3600000 ms");
        } else if (a[i] == "--record" && i + 1 < a.size()) {
            record = a[++i];
        } else if (a[i] == "--intent" && i + 1 < a.size()) {
            if (!ParseInt(a[++i], &intent) || intent < 0)
                return Usage(name, "--intent takes a number from 0");
        } else if (a[i] == "--data" && i + 1 < a.size()) {
            dataDir = a[++i];
        } else if (!a[i].empty() && a[i][0] != '-' && (save.empty() || out.empty())) {
            (save.empty() ? save : out) = a[i];
        } else {
            return Usage(name, "unknown argument " + a[i]);
        }
    }
    if (!record.empty()) {
        if (!save.empty() && !out.empty()) return Usage(name, "--record replaces SAVE");
        if (zoom || at != 0) return Usage(name, "--zoom and --at go with a saved game");
        const std::string target = out.empty() ? save : out;
        if (target.empty()) return Usage(name, "expects --record RECORD --intent N OUT.png");
        return RenderRecord(record, intent < 0 ? 0 : intent, target, dataDir);
    }
    if (intent >= 0) return Usage(name, "--intent goes with --record");
    if (save.empty() || out.empty()) return Usage(name, "expects SAVE OUT.png");
    // The data set is found from the game's directory: the files are named relative to it.
    const std::string savePath = fs::absolute(save).string(), outPath = fs::absolute(out).string();
    if (!dataDir.empty() && chdir(dataDir.c_str()) != 0)
        return Fail(dataDir, "cannot enter the game's directory");
    if (!fs::is_directory("data/obj") || !fs::is_directory("data/field"))
        return Fail(dataDir.empty() ? "." : dataDir,
                    "no data set (run in the game's directory or give --data DIR)");
    Display d;
    if (!d.Start(16)) return Fail(out, "no display for the surfaces");
    plat::SetManualClock(true);
    GameClock().Update();

    GAMEMAP map(corv::MakeDrawnPresentation(nullptr, "data\\obj"));
    if (!map.IsOk()) return Fail(dataDir.empty() ? "." : dataDir, "the board presentation cannot be built");
    map.Iso()->onZoomChanged = [&map] { CentreOnFigure(map); };
    GAME_DATA gd;
    gd.InitLevel();
    // Autosaves of the turns played with --at go to a directory of their own.
    char tmpl[] = "/tmp/corv_render_XXXXXX";
    if (!mkdtemp(tmpl)) return Fail(out, "no scratch directory for the autosave");
    std::snprintf(gd.save_dir, sizeof gd.save_dir, "%s", tmpl);
    std::snprintf(gd.save_name, sizeof gd.save_name, "%s", savePath.c_str());
    const bool loaded = savePath.size() < sizeof gd.save_name && map.LoadGame(gd, true, false);
    if (loaded) {
        map.Iso()->SetZoom(zoom ? 1 : 0);
        map.DrawStep(); // the effects of the view start, the sprites take their first frames
        RunFor(map, gd, static_cast<uint32_t>(at));
    }
    fs::remove_all(tmpl);
    if (!loaded) return Fail(save, "not a valid saved game");

    Json j;
    j.BeginObject().Field("file", out).Field("save", save).Field("at", at);
    const int code = DrawBoard(map, d, out, outPath, j);
    if (code != 0) return code;
    j.EndObject();
    return Emit(j);
}

const Registrar render({"render",
                        "SAVE OUT.png [--zoom] [--at MS] [--data DIR] | --record RECORD --intent N OUT.png",
                        "the board of a saved game as the game screen draws it (background, arrows, tiles,\n"
                        "figures, objects, effects, markers) at 800 x 600 through the game's drawn classes;\n"
                        "--zoom the close-up around the current player, --at after MS ms of game clock\n"
                        "(the game plays on), --data the game's directory (default: the current one);\n"
                        "--record a game record played again up to its intent N (once the board settles)",
                        Render});

} // namespace
} // namespace corvtool
