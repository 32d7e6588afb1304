/*
 * Replays a recorded game on a new map and new game data. The map takes the intents from a replay
 * source, while the loop here advances the manual clock through HarnessFrame and watches the
 * source for failure, game over, the stop count or an overdue intent. What the loop left behind
 * then decides whether the replay counts as ok.
 */
#include "SelfPlay/RecordReplay.h"

#include "Base/Timer.h"
#include "Platform/Base/PlatBase.h"
#include "SelfPlay/TurnDriverHarness.h"

namespace {

constexpr uint32_t kDefaultFrameMs = 20;
// An intent whose time has long passed without the game coming to its point: the game went
// another way than when it was played.
constexpr uint32_t kOverdueMs = 120000;

} // namespace

bool ReplayRecord(const corv::GameRecord& record, const REPLAY_OPTIONS& options, REPLAY_RESULT& result) {
    result = REPLAY_RESULT{};
    result.intents = record.intents.size();
    // Switched on before the map exists, and left on when the function returns.
    plat::SetManualClock(true);
    GameClock().Update();
    auto map = std::make_unique<GAMEMAP>(options.presentation ? options.presentation()
                                                              : corv::MakeHeadlessPresentation());
    auto gd = std::make_unique<GAME_DATA>();
    gd->InitLevel();
    std::string why;
    std::shared_ptr<corv::ReplaySource> source;
    if (!map->IsOk()) {
        result.error = "the game map cannot be made";
        return false;
    }
    source = map->StartReplay(*gd, record, &why);
    if (!source) {
        result.error = why;
        return false;
    }
    const uint32_t step = record.frameMs ? record.frameMs : kDefaultFrameMs;
    for (uint64_t frame = 0; frame < options.maxFrames; ++frame) {
        map->SetTimePaused(record.timePaused);
        uint32_t ms = step;
        const corv::RecordedIntent* next = source->Peek();
        const uint32_t now = static_cast<uint32_t>(GameClock().Now()) - source->StartTime();
        // Without a recorded frame step, a frame is shortened to land on the next intent: at 1000
        // with an intent at 1010, it lasts 10 ms and not 20. An intent already due leaves the step
        // whole.
        if (next && record.frameMs == 0 && next->time > now && next->time - now < ms) ms = next->time - now;
        HarnessFrame(*map, *gd, ms);
        if (source->Failed()) break;
        if (map->turn.state == TURN_GAME_OVER) {
            result.ended = true;
            break;
        }
        next = source->Peek();
        const uint32_t at = static_cast<uint32_t>(GameClock().Now()) - source->StartTime();
        if (next && at > next->time + kOverdueMs) {
            source->Fail("intent " + std::to_string(source->Taken() + 1) + " (" +
                         corv::IntentText(next->intent) +
                         ") was never taken: the game went another way (turn state " +
                         std::to_string(map->turn.state) + ")");
            break;
        }
        // With the default stopAfter of SIZE_MAX this does not trigger, and play goes on to game
        // over or maxFrames.
        if (source->Taken() >= options.stopAfter && !map->IsAnimationRunning()) break;
        if (!next && options.stopAfter != SIZE_MAX && source->Taken() >= record.intents.size()) break;
    }
    result.taken = source->Taken();
    result.turns = map->Stats().turns;
    result.end = corv::EndStateOf(*map);
    if (source->Failed()) {
        result.error = source->Error();
    } else if (options.stopAfter == SIZE_MAX && !result.ended && record.end.present) {
        result.error = "the game did not end (" + std::to_string(result.taken) + " of " +
                       std::to_string(result.intents) + " intents taken)";
    } else {
        result.ok = true;
    }
    // Also called after a failed replay, but not after the two early returns above.
    if (options.atEnd) options.atEnd(*map, *gd);
    return result.ok;
}
