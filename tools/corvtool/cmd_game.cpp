// corvtool selfplay / deal: whole games between computer players through the game map and its
// turn driver on the manual clock, and a dealt new game written as a saved game. With
// --real-presentation the games run on the presentation the game draws with, on off-screen
// surfaces, and every settled frame is checked against the board.
#include "Command.h"
#include "Pictures.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Base/Timer.h"
#include "Drawn/DrawnPresentation.h"
#include "Drawn/ScreenEffects.h"
#include "Game/GameMap.h"
#include "Drawn/GfxIsoEngine.h"
#include "Model/FieldManager.h"
#include "Platform/Base/PlatBase.h"
#include "Res/TextInfoLoader.h"
#include "SelfPlay/TurnDriverHarness.h"

namespace {

// A comma-separated level per seat: 0..4, or with `people` also "h"/"human" (-1) for a person.
bool ParseLevels(const std::string& text, std::vector<int>& out, bool people = false) {
    // Splits with getline, so "2,4" gives {2, 4} and, with people, "h,3" gives {-1, 3}. A trailing
    // comma adds no item, and an empty text adds nothing, so an empty out is refused at the end.
    // On false, out may already hold the items read before the bad one.
    std::stringstream ss(text);
    std::string item;
    while (std::getline(ss, item, ',')) {
        long long v = 0;
        if (people && (item == "h" || item == "human"))
            out.push_back(-1);
        else if (corvtool::ParseInt(item, &v) && v >= 0 && v <= 4)
            out.push_back(static_cast<int>(v));
        else
            return false;
    }
    return !out.empty() && out.size() <= MAX_PLAYERS;
}

// Nearest-rank percentile of microsecond values, returned in milliseconds. The 0.5 rounds the
// rank: for four values and p = 0.5, k = 0.5 * 3 + 0.5 = 2, the third smallest; p = 1.0 gives the
// maximum. The vector is taken by value, so sorting leaves the caller's order alone. No values
// give 0.
double Percentile(std::vector<uint64_t> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t k = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return static_cast<double>(v[std::min(k, v.size() - 1)]) / 1000.0;
}

// The raw field shown on a field of the picture, null when none.
const corv::RAWFIELD* ShownTile(const GAMEMAP& map, int index) {
    // Goes from field index to drawn field, and by its id to the tile description. An id of -1 is
    // not looked up, and a gap at either stage gives null, which callers have to test.
    const corv::ISOFIELD* f = map.Iso()->GetFieldByIndex(index);
    const corv::VALIDFIELD* v = f && f->id != -1 ? map.Fields()->GetValidField(f->id) : nullptr;
    return v ? v->raw : nullptr;
}

// Whether the walk of the computer player on turn takes only steps the drawn tiles open towards
// each other: the steps begun so far while the wand's wall change is still to be shown (the walk
// waits for it), all of them otherwise; the step through a wall the wand is still to open is
// left out.
bool WalkOpenOnPicture(const GAMEMAP& map) {
    const int cp = map.GetCurrentPlayer();
    // Frames in which no computer player is walking have nothing to check and count as open. The
    // test on cp also comes before cp is used to index movingData.
    if (map.turn.state != TURN_MOVE || cp < 0 || !map.IsAIPlayer(cp)) return true;
    const PLAYER_MOVING_DATA& m = map.movingData[cp];
    if (m.movingState != 1) return true;
    // path[0] is the start, so five entries make four steps. With the wand the last entry is cut
    // off, count is 4, and only the steps into path[1] to path[3] are checked. If the wall change
    // is still pending and m.step is 2, limit is 2 and just the first step is checked.
    const int count = map.aiMove.usesWand ? m.pathCount - 1 : m.pathCount;
    const int w = BOARD_WIDTH;
    const int limit = map.Fields()->WallChangePending() ? std::min<int>(count, m.step) : count;
    for (int k = 1; k < limit; ++k) {
        const int a = map.Iso()->FindFieldIndexByID(m.path[k - 1]),
                  b = map.Iso()->FindFieldIndexByID(m.path[k]);
        // The row test in the east and west cases stops a step from wrapping round the edge: with
        // a width of 9, fields 8 and 9 are consecutive numbers, but 8 / 9 = 0 and 9 / 9 = 1. A
        // pair that matches no case keeps -1 and fails.
        int side = -1; // N, E, S, W as the tile descriptions give their exits
        if (b == a - w)
            side = 0;
        else if (b == a + 1 && b / w == a / w)
            side = 1;
        else if (b == a + w)
            side = 2;
        else if (b == a - 1 && b / w == a / w)
            side = 3;
        const corv::RAWFIELD* from = a >= 0 ? ShownTile(map, a) : nullptr;
        const corv::RAWFIELD* to = b >= 0 ? ShownTile(map, b) : nullptr;
        // Both tiles must be open: leaving by side 1 needs exit 1 here and exit (1 + 2) % 4 = 3 on
        // the next tile.
        if (side < 0 || !from || !to || from->exits[side] != 1 || to->exits[(side + 2) % 4] != 1)
            return false;
    }
    return true;
}

// Fields whose drawn tile has other sides than the board's tile there (asked only while no wand
// change waits to be shown).
int ShapeMismatches(const GAMEMAP& map) {
    int wrong = 0;
    // Field 0 is not compared, and a field without a board tile or a shown tile is skipped, so a
    // result of 0 means no differing pair was found, not that every field was compared.
    for (int f = 1; f < BOARD_FIELDS; ++f) {
        const MAP_FIELD* t = map.GetMapField(f);
        const corv::RAWFIELD* shown = ShownTile(map, f);
        if (!t || !shown) continue;
        if (BoundsToGraphic(t->bounds) != shown->number) ++wrong;
    }
    return wrong;
}

// The checks of a game on the drawn presentation, after every settled frame: the computer's walk
// is open on the picture; between turns every sprite instance stands on the board (none left
// behind); the one-shot effects running at once stay few (the close-up's ground effects are
// counted apart); and every tenth such frame is drawn as the game screen draws the board.
struct DrawnChecks {
    static constexpr int kGroundEffects = corv::FieldManager::CloseUpGroundEffects(9, 9);
    static constexpr int kMostOneShots = 64;
    std::shared_ptr<OSGFX> screen;
    uint64_t frames = 0;
    int peakEffects = 0, peakInstances = 0;

    // Runs as the onSettled callback. A fault is counted under its text once per frame in which it
    // is seen, and SelfPlay turns these counters into anomalies.
    void operator()(GAMEMAP& map, SELFPLAY_RESULT& r) {
        if (!WalkOpenOnPicture(map)) ++r.presentationFaults["computer walk closed on the picture"];
        if (!map.Fields()->WallChangePending() && ShapeMismatches(map) != 0)
            ++r.presentationFaults["tile shape differs from the board"];
        auto* effects = dynamic_cast<ScreenEffectList*>(map.Effects());
        auto* engine = dynamic_cast<corv::GFXISOENGINE*>(map.Iso());
        if (!effects || !engine) {
            ++r.presentationFaults["not the drawn presentation"];
            return;
        }
        // In the close-up the fixed number of ground effects is taken off first. A negative rest
        // means fewer effects than that number are listed, and it is reported under the same text.
        // peakEffects keeps the full count, ground effects included.
        const int oneShots = effects->Count() - (engine->GetZoom() ? kGroundEffects : 0);
        peakEffects = std::max(peakEffects, effects->Count());
        if (oneShots > kMostOneShots || oneShots < 0) ++r.presentationFaults["effect list grows"];
        if (map.turn.state == TURN_BETWEEN) {
            int onBoard = 0;
            // Counts the objects with a user set on all fields of the engine, to be compared with
            // InstanceCount(); a higher instance count means some sprite is on no field. Field 0
            // is fetched by its coordinates, the others by index.
            for (int f = 0; f < engine->Width() * engine->Height(); ++f) {
                const corv::ISOFIELD* field = f == 0 ? engine->GetField(0, 0) : engine->GetFieldByIndex(f);
                for (const auto& o : field->objects)
                    onBoard += o->user ? 1 : 0;
            }
            peakInstances = std::max(peakInstances, map.Sprites()->InstanceCount());
            if (map.Sprites()->InstanceCount() != onBoard)
                ++r.presentationFaults["sprite instances off the board"];
        }
        // frames counts only when there is a screen, so the 1st, 11th and 21st frame to get here
        // are drawn, in whatever turn state.
        if (screen && frames++ % 10 == 0) {
            screen->Clear(0);
            // The order sets what covers what: effects drawn with 1 lie under the board, those
            // drawn with 0 over it.
            effects->DrawEffects(1, screen.get());
            engine->DrawOn(*screen);
            effects->DrawEffects(0, screen.get());
        }
    }
};

// Checks the options, prepares the surfaces if asked, then plays the games one after another with
// PlaySelfGame and folds each result into tallies per level and per seat. The JSON is printed only
// after the last game. A bad option returns 2 before any directory or surface is made.
int SelfPlay(const corvtool::Args& a) {
    const std::string name = "selfplay";
    long long players = 2, games = 10, seed = 1, frameMs = 20;
    std::vector<int> levels;
    std::string saveDir, dataDir, recordDir;
    bool timeLimit = false, drawn = false;
    for (size_t i = 0; i < a.size(); ++i) {
        const std::string& o = a[i];
        const bool hasValue = i + 1 < a.size();
        if (o == "--players" && hasValue) {
            if (!corvtool::ParseInt(a[++i], &players)) return corvtool::Usage(name, "bad --players");
        } else if (o == "--records" && hasValue) {
            recordDir = a[++i];
        } else if (o == "--frame-ms" && hasValue) {
            if (!corvtool::ParseInt(a[++i], &frameMs) || frameMs < 1 || frameMs > 200)
                return corvtool::Usage(name, "--frame-ms takes 1 to 200");
        } else if (o == "--real-presentation") {
            drawn = true;
        } else if (o == "--data" && hasValue) {
            dataDir = a[++i];
        } else if (o == "--games" && hasValue) {
            if (!corvtool::ParseInt(a[++i], &games)) return corvtool::Usage(name, "bad --games");
        } else if (o == "--seed" && hasValue) {
            if (!corvtool::ParseInt(a[++i], &seed)) return corvtool::Usage(name, "bad --seed");
        } else if (o == "--levels" && hasValue) {
            if (!ParseLevels(a[++i], levels)) return corvtool::Usage(name, "bad --levels");
        } else if (o == "--save-dir" && hasValue) {
            saveDir = a[++i];
        } else if (o == "--time-limit") {
            timeLimit = true;
        } else {
            return corvtool::Usage(name, "unknown option " + o);
        }
    }
    if (players < 2 || players > 4) return corvtool::Usage(name, "--players must be 2 to 4");
    // levels has no default, so --levels is required even for the two players assumed without
    // --players. From here players is 2 to 4 and each level 0 to 4, which the fixed arrays below
    // rely on.
    if (static_cast<long long>(levels.size()) != players)
        return corvtool::Usage(name, "one level per player");
    if (games < 1) return corvtool::Usage(name, "--games must be at least 1");
    if (!dataDir.empty() && !drawn) return corvtool::Usage(name, "--data goes with --real-presentation");
    if (!recordDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(recordDir, ec);
        if (!std::filesystem::is_directory(recordDir))
            return corvtool::Fail(recordDir, "cannot make the directory");
        // Made absolute now, because the chdir below would otherwise move a relative path into the
        // game's directory.
        recordDir = std::filesystem::absolute(recordDir).string();
    }
    // Declared before screen, so that screen is destroyed first on every return while the display
    // that created it still exists.
    corvtool::Display display;
    std::shared_ptr<OSGFX> screen;
    if (drawn) {
        // The data set's files are named relative to the game's directory.
        if (!saveDir.empty()) saveDir = std::filesystem::absolute(saveDir).string();
        if (!dataDir.empty() && chdir(dataDir.c_str()) != 0)
            return corvtool::Fail(dataDir, "cannot enter the game's directory");
        if (!std::filesystem::is_directory("data/obj") || !std::filesystem::is_directory("data/field"))
            return corvtool::Fail(dataDir.empty() ? "." : dataDir,
                                  "no data set (run in the game's directory or give --data DIR)");
        if (!display.Start(16))
            return corvtool::Fail(dataDir.empty() ? "." : dataDir, "no display for the surfaces");
        screen.reset(display.gfx.CreateOSGFX());
        if (!screen || screen->Create(0, 0, 800, 600, 0) != 0)
            return corvtool::Fail(dataDir.empty() ? "." : dataDir, "no surface for the screen");
    }

    const int n = static_cast<int>(players);
    struct Tally {
        int games = 0, wins = 0;
        long long points = 0;
    };
    Tally byLevel[5], bySeat[4];
    std::vector<uint64_t> think[5], answer[5];
    long long turnsTotal = 0;
    int peakEffects = 0, peakInstances = 0;
    long long settledFrames = 0;
    struct Anomaly {
        long long game;
        std::string kind;
        uint32_t count;
        int level = -1; // the computer player's level, for null moves
    };
    std::vector<Anomaly> anomalies;
    for (long long g = 0; g < games; ++g) {
        SELFPLAY_GAME game;
        game.players = n;
        // The levels move one seat per game so that no level keeps the same seat: for levels 2,4
        // game 0 seats 2,4 and game 1 seats 4,2. The balance is even only when games is a multiple
        // of n.
        for (int s = 0; s < n; ++s)
            game.levels[s] = levels[static_cast<size_t>((s + g) % n)];
        // Game g gets seed + g. With --seed 7, the game reported as 2 has seed 9; to deal it
        // alone, pass --seed 9 with the levels in that game's rotated order.
        game.seed = static_cast<uint32_t>(seed + g);
        game.timeLimit = timeLimit;
        game.frameMs = static_cast<uint32_t>(frameMs);
        game.saveDir = saveDir.empty() ? nullptr : saveDir.c_str();
        char recordName[64];
        // File names count from 1 and the anomalies' game from 0, so game-0003.rec belongs to
        // "game": 2. recordPath lives until the end of this pass, which keeps the pointer in game
        // valid during play.
        std::snprintf(recordName, sizeof recordName, "game-%04lld.rec", g + 1);
        const std::string recordPath = recordDir + "/" + recordName;
        if (!recordDir.empty()) game.recordPath = recordPath.c_str();
        DrawnChecks checks;
        if (drawn) {
            checks.screen = screen;
            game.presentation = [] { return corv::MakeDrawnPresentation(nullptr, "data\\obj"); };
            // std::ref keeps the callback working on this checks object. Passed by value, a copy
            // would collect the peaks and the ones read after the game would stay 0.
            game.onSettled = std::ref(checks);
        }
        SELFPLAY_RESULT r;
        if (!PlaySelfGame(game, r)) {
            anomalies.push_back({g, "deal failed", 1});
            continue;
        }
        turnsTotal += r.turns;
        auto report = [&](const char* kind, uint32_t count) {
            if (count) anomalies.push_back({g, kind, count});
        };
        // A level 0 or 1 player drops every walk longer than its path limit, so on some boards it
        // has no move at all; at the other levels a null move is a fault.
        for (int lv = 0; lv < 5; ++lv)
            if (r.stats.nullMovesAtLevel[lv])
                anomalies.push_back({g, "null move", r.stats.nullMovesAtLevel[lv], lv});
        report("cut path", r.stats.cutPaths);
        report("refused shift", r.stats.refusedShifts);
        report("search thread not started", r.stats.threadFailures);
        report("tile id differs from its field", r.idMismatchFrames);
        for (const auto& [kind, count] : r.presentationFaults)
            report(kind.c_str(), count);
        if (drawn) {
            peakEffects = std::max(peakEffects, checks.peakEffects);
            peakInstances = std::max(peakInstances, checks.peakInstances);
            settledFrames += r.settledFrames;
        }
        if (!r.ended) report("no end within 1000 turns", r.turns);
        if (!recordDir.empty() && !r.recordWritten) report("record not written", 1);
        // Each seat counts as one game of its level: with levels 2,2 one game adds 2 to
        // byLevel[2].games, and a single winner gives a win rate of 0.5. Points count even if the
        // game did not end, wins only if it did.
        for (int s = 0; s < n; ++s) {
            const int lv = game.levels[s];
            byLevel[lv].games++;
            bySeat[s].games++;
            byLevel[lv].points += r.points[s];
            bySeat[s].points += r.points[s];
            if (r.ended && r.place[s] == 1) {
                byLevel[lv].wins++;
                bySeat[s].wins++;
            }
        }
        // thinkUs, answerUs and thinkLevel run in parallel, one entry per search. A level outside
        // 0 to 4 is dropped because it would index outside the arrays.
        for (size_t k = 0; k < r.thinkUs.size(); ++k) {
            const int lv = r.thinkLevel[k];
            if (lv >= 0 && lv <= 4) {
                think[lv].push_back(r.thinkUs[k]);
                answer[lv].push_back(r.answerUs[k]);
            }
        }
    }
    corvtool::Json j;
    j.BeginObject();
    j.Field("players", players).Field("games", games).Field("seed", seed).Key("time_limit").Bool(timeLimit);
    j.Key("mean_turns_per_game").Double(static_cast<double>(turnsTotal) / static_cast<double>(games));
    if (drawn) {
        j.Key("real_presentation").BeginObject().Field("settled_frames", settledFrames);
        j.Field("peak_effects", peakEffects).Field("peak_instances", peakInstances).EndObject();
    }
    j.Key("levels").BeginArray();
    for (int lv = 0; lv <= 4; ++lv) {
        // Skipping levels nobody played also keeps the two divisions below from dividing by zero.
        if (!byLevel[lv].games) continue;
        const Tally& t = byLevel[lv];
        j.BeginObject().Field("level", lv).Field("seats_played", t.games).Field("wins", t.wins);
        j.Key("win_rate").Double(static_cast<double>(t.wins) / t.games);
        j.Key("mean_points").Double(static_cast<double>(t.points) / t.games);
        j.Key("think_ms").BeginObject().Field("searches", static_cast<int64_t>(think[lv].size()));
        j.Key("median").Double(Percentile(think[lv], 0.5)).Key("p95").Double(Percentile(think[lv], 0.95));
        j.Key("max").Double(Percentile(think[lv], 1.0)).EndObject();
        // the same from the start of the search until the turn driver took the result over
        j.Key("answer_ms").BeginObject();
        j.Key("median").Double(Percentile(answer[lv], 0.5)).Key("p95").Double(Percentile(answer[lv], 0.95));
        j.Key("max").Double(Percentile(answer[lv], 1.0)).EndObject();
        j.EndObject();
    }
    j.EndArray();
    j.Key("seats").BeginArray();
    for (int s = 0; s < n; ++s) {
        const Tally& t = bySeat[s];
        j.BeginObject().Field("seat", s + 1).Field("games", t.games).Field("wins", t.wins);
        // If every deal failed, no seat has a game, hence the test before dividing.
        j.Key("mean_points").Double(t.games ? static_cast<double>(t.points) / t.games : 0.0).EndObject();
    }
    j.EndArray();
    j.Key("anomalies").BeginArray();
    for (const Anomaly& an : anomalies) {
        j.BeginObject().Field("game", an.game).Field("kind", an.kind);
        if (an.level >= 0) j.Field("level", an.level);
        j.Field("count", static_cast<int64_t>(an.count)).EndObject();
    }
    j.EndArray();
    j.EndObject();
    // Anomalies do not change the exit code: Emit returns 0, so a script has to look at the
    // anomalies array.
    return corvtool::Emit(j);
}

// The player configuration `deal` hands to the game map: from a settings file as the game writes
// it, or from the seat options (slot N = seat N, figure N - 1).
bool DealConfig(TextInfoLoader& config, const std::string& file, int players, const std::vector<int>& seats,
                const std::vector<std::string>& names, bool timeLimit) {
    if (!file.empty()) return config.Load(file.c_str());
    // A person's seat still needs a level for HarnessConfig and gets 2; the loop below marks it as
    // no computer through ai_player_N. ParseLevels has limited seats to MAX_PLAYERS, so the index
    // stays inside the array.
    int levels[MAX_PLAYERS] = {2, 2, 2, 2};
    for (size_t s = 0; s < seats.size(); ++s)
        levels[s] = seats[s] < 0 ? 2 : seats[s];
    if (!HarnessConfig(config, players, levels, timeLimit)) return false;
    for (int s = 0; s < players; ++s) {
        const std::string slot = std::to_string(s + 1);
        const bool human = static_cast<size_t>(s) < seats.size() && seats[static_cast<size_t>(s)] < 0;
        // Seats without a given name get a default: --levels h,3 --names A gives "A" and "CPU 2".
        std::string name = static_cast<size_t>(s) < names.size() ? names[static_cast<size_t>(s)]
                                                                 : (human ? "Player " : "CPU ") + slot;
        for (char& c : name) // the settings format has no escapes: quotes and line ends become spaces
            if (c == '"' || c == '\r' || c == '\n') c = ' ';
        if (!config.SetValue(("ai_player_" + slot).c_str(), human ? "0" : "1") ||
            !config.SetValue(("name_player_" + slot).c_str(), name.c_str()))
            return false;
    }
    return true;
}

int Deal(const corvtool::Args& a) {
    const std::string name = "deal";
    // 0 players stands for not given: it lets --config refuse an explicit count and lets the count
    // follow from --levels.
    long long players = 0, seed = 1;
    std::vector<int> seats;
    std::vector<std::string> names;
    std::string out, configFile;
    bool timeLimit = false;
    for (size_t i = 0; i < a.size(); ++i) {
        const std::string& o = a[i];
        const bool hasValue = i + 1 < a.size();
        if (o == "--players" && hasValue) {
            if (!corvtool::ParseInt(a[++i], &players)) return corvtool::Usage(name, "bad --players");
        } else if (o == "--seed" && hasValue) {
            if (!corvtool::ParseInt(a[++i], &seed)) return corvtool::Usage(name, "bad --seed");
        } else if (o == "--levels" && hasValue) {
            // ParseLevels appends, so the list is emptied for a repeated --levels to replace the
            // first.
            seats.clear();
            if (!ParseLevels(a[++i], seats, true)) return corvtool::Usage(name, "bad --levels");
        } else if (o == "--names" && hasValue) {
            std::stringstream ss(a[++i]);
            names.clear();
            for (std::string item; std::getline(ss, item, ',');)
                names.push_back(item);
        } else if (o == "--config" && hasValue) {
            configFile = a[++i];
        } else if (o == "--time-limit") {
            timeLimit = true;
        } else if (!o.empty() && o[0] != '-' && out.empty()) {
            out = o;
        } else {
            return corvtool::Usage(name, "unknown option " + o);
        }
    }
    if (!configFile.empty() && (players || !seats.empty() || !names.empty() || timeLimit))
        return corvtool::Usage(name, "--config replaces --players, --levels, --names and --time-limit");
    if (configFile.empty()) {
        // --levels h,2,3 alone gives three players; with neither option there are two.
        if (players == 0) players = seats.empty() ? 2 : static_cast<long long>(seats.size());
        if (players < 2 || players > 4) return corvtool::Usage(name, "--players must be 2 to 4");
        if (!seats.empty() && static_cast<long long>(seats.size()) != players)
            return corvtool::Usage(name, "one level per player");
        if (names.size() > static_cast<size_t>(players))
            return corvtool::Usage(name, "more names than players");
    }
    if (out.empty()) return corvtool::Usage(name, "no output file");
    // Manual clock and seed are set before the map is built, so that what building and dealing
    // draw from GameClock follows from the seed and not from the time of day. The cast keeps the
    // low 32 bits: -1 seeds 4294967295, while the JSON shows -1.
    plat::SetManualClock(true);
    GameClock().Reseed(static_cast<uint32_t>(seed));
    GameClock().Update();
    GAMEMAP map{corv::MakeHeadlessPresentation()};
    GAME_DATA gd;
    gd.InitLevel();
    TextInfoLoader config;
    if (!DealConfig(config, configFile, static_cast<int>(players), seats, names, timeLimit))
        return corvtool::Fail(configFile.empty() ? out : configFile, "cannot read the player configuration");
    if (!map.IsOk()) return corvtool::Fail(out, "cannot deal a new game");
    if (!map.NewGame(1, gd, &config)) {
        // NewGame reports only failure, so the player count tells a configuration with too few
        // active players from other causes.
        if (map.GetPlayerCount() < 2)
            return corvtool::Fail(configFile.empty() ? out : configFile, "fewer than two active players");
        return corvtool::Fail(out, "cannot deal a new game");
    }
    if (!map.Save(out.c_str())) return corvtool::Fail(out, "cannot write the saved game");
    // Players and seats are read back from the dealt map, not from the options, so they hold for
    // --config as well.
    corvtool::Json j;
    j.BeginObject().Field("file", out).Field("players", map.GetPlayerCount()).Field("seed", seed);
    j.Field("current_player", map.GetCurrentPlayer()).Key("time_limit").Bool(map.turn.timeLimit != 0);
    j.Key("seats").BeginArray();
    for (int p = 0; p < map.GetPlayerCount(); ++p) {
        j.BeginObject().Field("name", std::string(map.players[p].name)).Field("figure", map.players[p].id);
        j.Key("computer").Bool(map.IsAIPlayer(p));
        if (map.IsAIPlayer(p)) j.Field("level", map.GetAILevel(p));
        j.Field("goals", map.players[p].goalsLeft).EndObject();
    }
    j.EndArray().EndObject();
    return corvtool::Emit(j);
}

corvtool::Registrar selfplayCommand(
    {"selfplay",
     "--players N --levels L1,L2[,L3,L4] --games G --seed S [--save-dir DIR] [--time-limit] "
     "[--frame-ms MS] [--records DIR] [--real-presentation [--data DIR]]",
     "plays G games between computer players through the game map and turn driver (seats rotated) and "
     "prints wins, points, turns, think times and anomalies as JSON (frames of MS ms of game clock, default "
     "20); "
     "--real-presentation: on the drawn "
     "presentation of the data set (the current directory or --data DIR), checked after every settled frame",
     SelfPlay});
corvtool::Registrar dealCommand({"deal",
                                 "[--players N] [--levels L1,L2[,L3,L4]] [--names A,B,..] [--time-limit] "
                                 "[--config FILE] --seed S OUT.sav",
                                 "deals a new game as the game does (levels 0-4 or h for a person; or the "
                                 "players of a player configuration file) and writes it as a saved game",
                                 Deal});

} // namespace
