// The riddle set: progress file, titles, list lines, loading, the unsolvable check and the end.
#include "Puzzle/Riddles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Ai/Graph.h"
#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Base/SafeFile.h"
#include "Font/Text/TextLib.h"
#include "Game/GameMap.h"
#include "Res/TextInfoLoader.h"
#include "Board/SaveGame.h"

namespace {

constexpr const char* kProgressFile = "riddle.cfg";

bool SaveSafely(const TextInfoLoader& til, const char* path) {
    uint32_t length = 0;
    char* text = til.BuildText(&length);
    if (!text) return false;
    const bool ok =
        WriteFileSafely("RIDDLES::WriteProgress", path, reinterpret_cast<const uint8_t*>(text), length);
    FreeMem(text);
    return ok;
}

} // namespace

RIDDLES::RIDDLES(const char* dir) : dir_(dir ? dir : "") {}

std::string RIDDLES::Path(const char* name) const {
    return dir_ + "\\" + name;
}

int RIDDLES::ReadUnlocked() const {
    TextInfoLoader til;
    if (!til.Load(Path(kProgressFile).c_str())) return 0;
    if (!til.Exists("dle")) return 1;
    const int n = til.GetInt("dle", -1);
    return n < 1 ? 1 : n;
}

int RIDDLES::ReadRiddleCount() const {
    TextInfoLoader til;
    const std::string path = Path(kProgressFile);
    if (!til.Load(path.c_str())) {
        TextInfoLoader fresh;
        char v[16];
        std::snprintf(v, sizeof v, "%d", 1);
        fresh.SetValue("dle", v);
        std::snprintf(v, sizeof v, "%d", RIDDLE_SET_DEFAULT);
        fresh.SetValue("set", v);
        if (!SaveSafely(fresh, path.c_str()))
            LogError("RIDDLES::ReadRiddleCount: cannot create '%s'.", path.c_str());
        return RIDDLE_SET_DEFAULT;
    }
    if (!til.Exists("set")) return RIDDLE_SET_DEFAULT;
    return til.GetInt("set", -1);
}

bool RIDDLES::WriteUnlocked(int n) const {
    TextInfoLoader til;
    const std::string path = Path(kProgressFile);
    if (!til.Load(path.c_str())) return false;
    char v[16];
    std::snprintf(v, sizeof v, "%d", n);
    return til.SetValue("dle", v) && SaveSafely(til, path.c_str());
}

std::string RIDDLES::RiddleTitle(int n) const {
    char name[32];
    std::snprintf(name, sizeof name, "rid%04d.txt", n);
    FCFLIB_TEXT texts;
    if (texts.Load(Path(name).c_str(), 1) != 0) return std::string();
    const char* number = texts.GetText(2);
    if (!number) return std::string();
    return TextLibGet(textlib, std::atoi(number));
}

std::vector<std::string> RIDDLES::ListLines() const {
    std::vector<std::string> lines;
    const int n = ReadUnlocked();
    for (int k = 1; k <= n; ++k) {
        char line[600];
        std::snprintf(line, sizeof line, "%s %d  %s", TextLibGet(textlib, 4), k, RiddleTitle(k).c_str());
        lines.emplace_back(line);
    }
    return lines;
}

bool RIDDLES::ChooseLine(int index) {
    if (index < 0 || index >= ReadUnlocked()) return false;
    current_ = index + 1;
    return true;
}

void RIDDLES::ResetChecks() {
    checkRunning_ = false;
    checkDone_ = false;
}

int RIDDLES::LoadPass(GAMEMAP& map, GAME_DATA& gd, PUZZLE_REQUESTERS& req) {
    if (loadFailed_) {
        if (req.Answer(REQ_RIDDLE_LOAD_FAILED) == REQ_ANSWER::NONE) return SCREEN_LOAD_RIDDLE;
        req.Close(REQ_RIDDLE_LOAD_FAILED);
        loadFailed_ = false;
        return SCREEN_RIDDLE_LIST;
    }
    std::snprintf(gd.save_dir, sizeof gd.save_dir, "%s", dir_.c_str());
    std::snprintf(gd.save_name, sizeof gd.save_name, "rid%04d.dle", current_);
    const bool ok = map.LoadGame(gd, false, false) && map.turn.riddle == 1;
    if (!ok) LogError("Can't load riddle from file %s\\%s", gd.save_dir, gd.save_name);
    std::snprintf(gd.save_dir, sizeof gd.save_dir, "%s", "SaveGame");
    std::snprintf(gd.save_name, sizeof gd.save_name, "%s", "corvellan.sav");
    ResetChecks();
    if (ok) return SCREEN_GAME;
    // The player would be stuck on an empty screen with the load retried on every pass: tell
    // them once and go back to the list.
    loadFailed_ = true;
    req.Open(REQ_RIDDLE_LOAD_FAILED, TextLibGet(textlib, 88), TextLibGet(textlib, 89),
             TextLibGet(textlib, 59), nullptr);
    return SCREEN_LOAD_RIDDLE;
}

bool RiddleGoalReachable(const GAMEMAP& map) {
    const int p = map.GetCurrentPlayer();
    const int from = map.GetPlayerField(p);
    const int to = map.GetCurrentGoalField(p);
    if (from < 0 || to < 0) return false;
    GRAPH graph;
    if (!graph.InitFromBoard(map)) return false;
    return graph.IsReachable(map.GetUniqueId(from), map.GetUniqueId(to));
}

int RIDDLES::GamePass(GAMEMAP& map, GAME_DATA& gd, PUZZLE_REQUESTERS& req, bool* stopSounds) {
    if (stopSounds) *stopSounds = false;
    if (map.turn.riddle != 1) return SCREEN_GAME;
    if (map.turn.state == TURN_GAME_OVER) return EndPass(map, gd, req, stopSounds);

    if (checkRunning_) {
        const REQ_ANSWER a = req.Answer(REQ_RIDDLE_UNSOLVABLE);
        if (a == REQ_ANSWER::NONE) return SCREEN_GAME;
        req.Close(REQ_RIDDLE_UNSOLVABLE);
        gd.paused = 0;
        checkRunning_ = false;
        if (a == REQ_ANSWER::OK) return SCREEN_LOAD_RIDDLE;
        if (stopSounds) *stopSounds = true;
        return SCREEN_MAIN_MENU;
    }
    if (map.turn.state != TURN_MOVE) {
        checkDone_ = false; // the next move phase is checked again
        return SCREEN_GAME;
    }
    if (checkDone_ || map.IsAnimationRunning()) return SCREEN_GAME;
    checkDone_ = true;
    if (RiddleGoalReachable(map)) return SCREEN_GAME;
    // A goal collected in this move phase is no longer on the board: that is the end, not a loss.
    if (map.movingData[map.GetCurrentPlayer()].reachedGoal) return SCREEN_GAME;
    checkRunning_ = true;
    gd.paused = 1;
    req.Open(REQ_RIDDLE_UNSOLVABLE, TextLibGet(textlib, 65), TextLibGet(textlib, 66), TextLibGet(textlib, 63),
             TextLibGet(textlib, 64));
    return SCREEN_GAME;
}

void RIDDLES::UnlockNextIfHighest() {
    if (current_ != ReadUnlocked()) return;
    ++current_;
    if (!WriteUnlocked(current_)) LogError("RIDDLES: cannot record riddle %d as unlocked.", current_);
}

int RIDDLES::EndPass(GAMEMAP& map, GAME_DATA&, PUZZLE_REQUESTERS& req, bool* stopSounds) {
    const int points = map.GetPoints(0);
    if (current_ >= count_) {
        if (!req.IsOpen(REQ_RIDDLE_LAST)) {
            req.Open(REQ_RIDDLE_LAST, TextLibGet(textlib, 61), TextLibGet(textlib, 62),
                     TextLibGet(textlib, 59), nullptr);
            return SCREEN_GAME;
        }
        if (req.Answer(REQ_RIDDLE_LAST) == REQ_ANSWER::NONE) return SCREEN_GAME;
        req.Close(REQ_RIDDLE_LAST);
        ResetChecks();
        return SCREEN_MAIN_MENU;
    }
    if (!req.IsOpen(REQ_RIDDLE_END)) {
        req.Open(REQ_RIDDLE_END, TextLibGet(textlib, 46), TextLibGet(textlib, 47), TextLibGet(textlib, 44),
                 TextLibGet(textlib, 45));
        return SCREEN_GAME;
    }
    const REQ_ANSWER a = req.Answer(REQ_RIDDLE_END);
    if (a == REQ_ANSWER::NONE) return SCREEN_GAME;
    req.Close(REQ_RIDDLE_END);
    ResetChecks();
    if (a == REQ_ANSWER::OK) {
        if (points < 1) return SCREEN_LOAD_RIDDLE;
        const bool highest = current_ == ReadUnlocked();
        UnlockNextIfHighest();
        return highest ? SCREEN_LOAD_RIDDLE : SCREEN_RIDDLE_LIST;
    }
    if (points >= 1) UnlockNextIfHighest();
    if (stopSounds) *stopSounds = false;
    return SCREEN_MAIN_MENU;
}
