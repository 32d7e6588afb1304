/*
 * Drives the game map without a screen, one frame at a time on the manual clock, and plays whole
 * games between computer players with it. PlaySelfGame seeds the clock, builds the configuration
 * text, deals, and then repeats HarnessFrame until game over, the turn limit or the frame limit.
 * Statistics are gathered along the way; points and places are read at the end, before the map is
 * deleted.
 */
#include "SelfPlay/TurnDriverHarness.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "Base/Timer.h"
#include "Game/ScreenInput.h"
#include "Platform/Base/PlatBase.h"
#include "Res/TextInfoLoader.h"

void HarnessFrame(GAMEMAP& map, GAME_DATA& gd, uint32_t ms) {
    // the flags a harness sets stand for a person's input at the screen
    static corv::ScreenInput input;
    static const GAMEMAP* inputFor = nullptr;
    if (inputFor != &map) {
        input.Reset();
        inputFor = &map;
    }
    // The clock moves first, so input, update and drawing of a frame work with the same time;
    // input is fed before the update that is to act on it.
    plat::AdvanceManualClock(ms);
    GameClock().Update();
    input.Feed(map, gd);
    map.Update(gd);
    map.DrawStep();
}

bool HarnessConfig(TextInfoLoader& config, int players, const int levels[MAX_PLAYERS], bool timeLimit) {
    std::string text;
    char line[512];
    for (int s = 1; s <= MAX_PLAYERS; ++s) {
        const bool on = s <= players;
        // Ids count from 0 while slots count from 1. With two players, slot 3 gets id 2, is
        // inactive with its AI off, and takes level 2 as a filler, so levels is read just for the
        // active slots.
        std::snprintf(line, sizeof line,
                      "#id_player_%d = \"%d\"\r\n#player_%d_active = \"%s\"\r\n#ai_player_%d = \"%d\"\r\n"
                      "#ai_level_%d = \"%d\"\r\n#name_player_%d = \"CPU %d\"\r\n",
                      s, s - 1, s, on ? "true" : "false", s, on ? 1 : 0, s, on ? levels[s - 1] : 2, s, s);
        text += line;
    }
    text += timeLimit ? "#tlimit = \"true\"\r\n" : "#tlimit = \"false\"\r\n";
    return config.useData(text.c_str(), static_cast<int32_t>(text.size()));
}

bool PlaySelfGame(const SELFPLAY_GAME& game, SELFPLAY_RESULT& result) {
    result = SELFPLAY_RESULT{};
    plat::SetManualClock(true);
    GameClock().Reseed(game.seed);
    GameClock().Update();
    GAMEMAP* map = new GAMEMAP(game.presentation ? game.presentation() : corv::MakeHeadlessPresentation());
    GAME_DATA* gd = new GAME_DATA();
    gd->InitLevel();
    // mkdtemp writes the final name into this array, so it must be writable. If it fails, save_dir
    // keeps its earlier value and nothing is removed at the end.
    char tmpl[] = "/tmp/corv_selfplay_XXXXXX";
    bool madeDir = false;
    if (game.saveDir) {
        std::snprintf(gd->save_dir, sizeof gd->save_dir, "%s", game.saveDir);
    } else if (mkdtemp(tmpl)) {
        std::snprintf(gd->save_dir, sizeof gd->save_dir, "%s", tmpl);
        madeDir = true;
    }
    TextInfoLoader config;
    map->SetRecording(false); // the harness writes the record once, at the end
    map->SetRecordFacts(game.seed, game.frameMs);
    map->SetTimePaused(!game.timeLimit);
    // The order matters: the deal is tried only on a usable map with a configuration that parsed.
    // On failure the loop is skipped, but the results are still filled in and the objects freed.
    bool ok = map->IsOk() && HarnessConfig(config, game.players, game.levels, game.timeLimit) &&
              map->NewGame(1, *gd, &config);
    result.dealt = ok;
    uint32_t seen = 0;
    // Stops a game that no longer advances: a limit of 99 turns allows 2,000,000 passes, the polls
    // during thinking included.
    const uint64_t maxFrames = static_cast<uint64_t>(game.maxTurns + 1) * 20000u;
    for (uint64_t frame = 0; ok && frame < maxFrames; ++frame) {
        map->SetTimePaused(!game.timeLimit);
        // The search runs in real time, so the game clock stands still meanwhile; otherwise the
        // number of frames spent on a move would depend on the speed of the machine.
        if (map->turn.state == TURN_WAIT_AI && !map->Thinker()->IsFinished()) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            map->Update(*gd); // polls without moving the clock
            continue;
        }
        HarnessFrame(*map, *gd, game.frameMs);
        if (game.onFrame) game.onFrame(*map);
        if (!map->IsAnimationRunning() && !map->Iso()->IsShifting()) {
            ++result.settledFrames;
            if (map->PresentationMismatches() != 0) ++result.idMismatchFrames;
            if (game.onSettled) game.onSettled(*map, result);
        }
        // A changed counter means a search has finished. One entry goes into each of the three
        // lists, so the same index refers to the same search.
        if (map->Stats().thinkDone != seen) {
            seen = map->Stats().thinkDone;
            result.thinkUs.push_back(map->Stats().lastSearchUs);
            result.answerUs.push_back(map->Stats().lastThinkUs);
            result.thinkLevel.push_back(map->GetAILevel(map->GetCurrentPlayer()));
        }
        if (map->turn.state == TURN_GAME_OVER) {
            result.ended = true;
            break;
        }
        if (map->Stats().turns >= game.maxTurns) break;
    }
    result.turns = map->Stats().turns;
    result.stats = map->Stats();
    if (ok && game.recordPath) {
        const std::string path = game.recordPath;
        // Splits the path for WriteRecord: "out/a.rec" gives "out" and "a.rec", a bare name gives
        // the current directory.
        const size_t slash = path.rfind('/');
        const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        result.recordWritten = map->WriteRecord(dir.c_str(), name.c_str());
    }
    for (int i = 0; i < map->GetPlayerCount(); ++i) {
        // Results are stored by player id and not by position in the map's player list. Ranks
        // count from 0, places from 1.
        const int slot = map->players[i].id;
        if (slot < 0 || slot >= MAX_PLAYERS) continue;
        result.points[slot] = map->players[i].points;
        result.place[slot] = map->GetFinishRank(i) + 1;
    }
    delete map;
    delete gd;
    if (madeDir) {
        // A directory can be removed only when empty, so the autosave goes first. A directory
        // given by the caller is left as it is.
        std::string p = std::string(tmpl) + "/autosave.sav";
        std::remove(p.c_str());
        std::remove(tmpl);
    }
    return ok;
}
