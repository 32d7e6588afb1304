// The game map's record of the game on its board: begun with the deal or the loaded position,
// every intent carried out noted with the game clock and the random source's draws, the end
// state added at game over, written beside the saved game.
#include <cstdio>

#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Base/Timer.h"
#include "Game/GameMap.h"

// Keeps in record_ what a replay needs to begin from the same state (settings, seats, serialized
// position, random source), then appends intents and finally the end state. An empty
// record_.position is the shared sign that no record is kept: RecordIntent, EndRecord and
// WriteRecord return early on it, so BeginRecord must have succeeded first. StartReplay goes the
// other way: LoadPosition restores the board, then come settings and random state, and the
// players' seats all share one ReplaySource.
void GAMEMAP::BeginRecord(const GAME_DATA& gd) {
    record_ = corv::GameRecord{};
    record_.seed = recordSeed_;
    record_.frameMs = recordFrameMs_;
    record_.timePaused = timePaused_;
    record_.aiStepDelay = gd.ai_step_delay;
    record_.zoomToggles = gd.zoom_toggles;
    record_.noPathYet = gd.no_path_yet;
    for (int i = 0; i < playerCount && i < MAX_PLAYERS; ++i) {
        corv::RecordSeat seat;
        seat.kind = IsAIPlayer(i) ? corv::SeatKind::Computer : corv::SeatKind::Person;
        seat.level = IsAIPlayer(i) ? GetAILevel(i) : -1;
        record_.seats.push_back(seat);
    }
    uint8_t* data = nullptr;
    size_t length = 0;
    if (SaveToMemory(&data, &length) && data) {
        // The bytes are copied into the record, so the buffer from SaveToMemory is freed here.
        record_.position.assign(data, data + length);
        CORV_FREEMEM(data);
    } else {
        LogError("GAMEMAP::BeginRecord: the position cannot be kept; the record stays empty.");
    }
    // Random state and start time are taken after the save, so later draws and times count on from
    // the kept position.
    record_.random = GameClock().GetRandomState();
    recordStart_ = static_cast<uint32_t>(GameClock().Now());
}

void GAMEMAP::RecordIntent(const corv::Intent& in, corv::SeatPoint point, uint64_t draws) {
    if (record_.position.empty()) return;
    corv::RecordedIntent e;
    // Time is relative to the start of the record. Unsigned 32-bit subtraction survives a wrap:
    // start 4294967290 and now 5 give 11.
    e.time = static_cast<uint32_t>(GameClock().Now()) - recordStart_;
    e.draws = draws;
    e.point = point;
    e.intent = in;
    record_.intents.push_back(e);
}

void GAMEMAP::EndRecord() {
    if (record_.position.empty()) return;
    record_.end = corv::EndStateOf(*this);
}

bool GAMEMAP::WriteRecord(const char* dir, const char* name) {
    if (record_.position.empty()) return false;
    char path[600];
    std::snprintf(path, sizeof path, "%s/%s", dir, name);
    if (!corv::WriteRecordFile(path, record_)) {
        LogError("GAMEMAP::WriteRecord: cannot write %s", path);
        return false;
    }
    return true;
}

bool GAMEMAP::LoadPosition(GAME_DATA& gd, const std::vector<uint8_t>& position) {
    if (!ok_ || position.empty()) return false;
    // This runs before the load, so a position that fails to read still leaves the presentation
    // reset.
    ResetPresentation();
    if (!LoadFromMemory(position.data(), position.size())) {
        LogError("GAMEMAP::LoadPosition: the record's position does not read as a saved game.");
        return false;
    }
    AfterLoad(gd);
    stats_ = TURN_DRIVER_STATS{};
    return true;
}

std::shared_ptr<corv::ReplaySource> GAMEMAP::StartReplay(GAME_DATA& gd, const corv::GameRecord& record,
                                                         std::string* why) {
    // Both stay off even when the replay cannot start and null is returned.
    recording_ = false;
    autosave_ = false;
    if (!LoadPosition(gd, record.position)) {
        if (why) *why = "the record's position does not read as a saved game";
        return nullptr;
    }
    if (playerCount != static_cast<int>(record.seats.size())) {
        if (why)
            *why = "the record names " + std::to_string(record.seats.size()) + " seats, its position " +
                   std::to_string(playerCount);
        return nullptr;
    }
    // Set after LoadPosition, which hands gd to AfterLoad, so the recorded values are the ones
    // that stand.
    gd.ai_step_delay = record.aiStepDelay;
    gd.zoom_toggles = record.zoomToggles;
    gd.no_path_yet = record.noPathYet;
    GameClock().SetRandomState(record.random);
    auto source = std::make_shared<corv::ReplaySource>(
        record.intents, static_cast<uint32_t>(GameClock().Now()), record.random.draws);
    // The seat count checked above keeps the index into record.seats in range; slots past
    // playerCount get a null seat.
    for (int i = 0; i < MAX_PLAYERS; ++i)
        SetSeat(i, i < playerCount
                       ? std::make_unique<corv::ReplaySeat>(source, record.seats[static_cast<size_t>(i)].kind)
                       : nullptr);
    return source;
}
