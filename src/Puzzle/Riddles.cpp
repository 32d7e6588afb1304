// The riddle set: progress file, titles, list lines, loading, the unsolvable check and the end.
#include "Puzzle/Riddles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "Ai/Graph.h"
#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Base/SafeFile.h"
#include "Font/Text/TextLib.h"
#include "Game/GameMap.h"
#include "Platform/Base/PlatBase.h"
#include "Res/FileLoad.h"
#include "Res/TextInfoLoader.h"
#include "Board/SaveGame.h"

namespace {

constexpr const char* kProgressFile = "riddle.cfg";

// The buffer from BuildText is owned here and freed whether or not the write succeeds. If no text
// can be built, the file is not touched.
bool SaveSafely(const TextInfoLoader& til, const char* path) {
    uint32_t length = 0;
    char* text = til.BuildText(&length);
    if (!text) return false;
    const bool ok =
        WriteFileSafely("RIDDLES::WriteProgress", path, reinterpret_cast<const uint8_t*>(text), length);
    FreeMem(text);
    return ok;
}

// The leading decimal digits of a value (a value cut short keeps the digits before the cut);
// -1 when it starts with none.
int LeadingNumber(const char* v) {
    if (!v) return -1;
    while (*v == ' ')
        ++v;
    long n = 0;
    bool any = false;
    for (; *v >= '0' && *v <= '9'; ++v) {
        any = true;
        n = n * 10 + (*v - '0');
        // Capping inside the loop keeps n from overflowing however many digits follow. "99999"
        // passes 9999 at its fifth digit and becomes 10000, and one more digit gives at most
        // 100009 before it is capped again.
        if (n > RIDDLE_SET_MAX) n = RIDDLE_SET_MAX + 1; // large enough to be bounded later
    }
    // A value of "0" gives 0 and a value without leading digits gives -1. ParseRiddleProgress
    // turns both into riddle 1.
    return any ? static_cast<int>(n) : -1;
}

} // namespace

// The caller already has the bytes, so exists and readable are set at once. With a null text or a
// size of 0 the loop does not run, and the result is damaged with riddle 1 unlocked and a count of
// 50.
RIDDLE_PROGRESS ParseRiddleProgress(const char* text, int32_t size) {
    RIDDLE_PROGRESS p;
    p.exists = p.readable = true;
    int dle = -1, set = -1;
    bool haveDle = false, haveSet = false;
    // Line by line, so that it is known which values were cut short: the first line of a key
    // counts, as in every lookup of the key/value text.
    int32_t pos = 0;
    while (text && pos < size) {
        int32_t end = pos;
        while (end < size && text[end] != '\r' && text[end] != '\n')
            ++end;
        TextInfoLoader line;
        const bool whole = line.useData(text + pos, end - pos);
        // A value cut short on any line marks the file as damaged, even when the key is neither of
        // the two read here.
        if (!whole) p.damaged = true;
        // A CR followed by LF is stepped over as one line end: with CR at 5 and LF at 6, the next
        // line starts at 7. A last line without a line end puts pos at size + 1, which ends the
        // loop.
        pos = end < size && text[end] == '\r' && end + 1 < size && text[end + 1] == '\n' ? end + 2 : end + 1;
        const TIL_ENTRY* e = line.FirstEntry();
        if (!e || e->plainLine || !e->key) continue;
        if (!haveDle && strcasecmp(e->key, "dle") == 0) {
            haveDle = true;
            // a number cut short still holds the riddles up to the cut
            dle = whole ? static_cast<int>(line.GetInt("dle", -1)) : LeadingNumber(e->value);
        } else if (!haveSet && strcasecmp(e->key, "set") == 0) {
            haveSet = true;
            // a count cut short would shorten the set: the default stands instead
            set = whole ? static_cast<int>(line.GetInt("set", -1)) : -1;
        }
    }
    // Only a missing dle counts as damage. A file without set is still whole and gets the default
    // count.
    if (!haveDle) p.damaged = true;
    // The count is settled first because it is the upper bound of unlocked. A set of 20 with a dle
    // of 35 gives 20 of 20, a set of 0 gives 50, and a set of 12000 gives 9999.
    p.count = set < 1 ? RIDDLE_SET_DEFAULT : set > RIDDLE_SET_MAX ? RIDDLE_SET_MAX : set;
    p.unlocked = dle < 1 ? 1 : dle > p.count ? p.count : dle;
    return p;
}

std::string RiddleProgressText(int unlocked, int count) {
    TextInfoLoader til;
    til.SetValue("dle", std::to_string(unlocked).c_str());
    til.SetValue("set", std::to_string(count).c_str());
    uint32_t length = 0;
    char* text = til.BuildText(&length);
    if (!text) return std::string();
    std::string out(text, length);
    FreeMem(text);
    return out;
}

RIDDLES::RIDDLES(const char* dir) : dir_(dir ? dir : "") {}

std::string RIDDLES::Path(const char* name) const {
    return dir_ + "\\" + name;
}

RIDDLE_PROGRESS RIDDLES::ReadProgress() const {
    const std::string path = Path(kProgressFile);
    RIDDLE_PROGRESS p;
    if (!plat::IsRegularFile(path.c_str())) return p;
    int32_t size = 0;
    void* data = FILE_Exists(path.c_str()) ? FILE_Load(path.c_str(), nullptr, &size) : nullptr;
    if (!data) {
        // readable stays false here, so ReadUnlocked reports 0 while the struct keeps its defaults
        // of riddle 1 and a count of 50.
        p.exists = p.damaged = true;
        return p;
    }
    p = ParseRiddleProgress(static_cast<const char*>(data), size);
    FreeMem(data);
    return p;
}

int RIDDLES::ReadUnlocked() const {
    const RIDDLE_PROGRESS p = ReadProgress();
    return p.readable ? p.unlocked : 0;
}

int RIDDLES::ReadRiddleCount() const {
    const RIDDLE_PROGRESS p = ReadProgress();
    if (p.exists) return p.count;
    const std::string path = Path(kProgressFile);
    const std::string text = RiddleProgressText(1, RIDDLE_SET_DEFAULT);
    // A failed write does not change the returned count. Init finds out about it by reading the
    // progress again.
    if (!WriteFileSafely("RIDDLES::ReadRiddleCount", path.c_str(), text.data(),
                         static_cast<uint32_t>(text.size())))
        LogError("RIDDLES::ReadRiddleCount: cannot create '%s'.", path.c_str());
    return RIDDLE_SET_DEFAULT;
}

bool RIDDLES::WriteUnlocked(int n, bool* replacedDamaged) const {
    if (replacedDamaged) *replacedDamaged = false;
    const std::string path = Path(kProgressFile);
    // The file is read afresh, so the bounds come from what is on disk now and not from count_ or
    // sessionUnlocked_.
    const RIDDLE_PROGRESS p = ReadProgress();
    if (!p.exists) return false;
    // never back to fewer riddles than the file holds, never beyond the set
    int unlocked = n > p.unlocked ? n : p.unlocked;
    // With 12 in the file and a count of 50, an n of 8 leaves 12 and an n of 51 gives 50.
    if (unlocked > p.count) unlocked = p.count;
    // A damaged file is rebuilt from the two parsed values alone. A whole one is loaded further
    // down and only its dle is changed.
    if (p.damaged) {
        const std::string text = RiddleProgressText(unlocked, p.count);
        std::string keptAs;
        if (!ReplaceDamagedFile("RIDDLES::WriteProgress", path.c_str(), text.data(),
                                static_cast<uint32_t>(text.size()), &keptAs))
            return false;
        // The flag is raised only after the replacement has succeeded, so a caller can rely on it
        // when queueing its note.
        if (replacedDamaged) *replacedDamaged = true;
        return true;
    }
    TextInfoLoader til;
    if (!til.Load(path.c_str())) return false;
    return til.SetValue("dle", std::to_string(unlocked).c_str()) && SaveSafely(til, path.c_str());
}

// The file is read on each call. When it is missing or unreadable it contributes 0 and the session
// value stands; with 7 in the file and 9 in the session the result is 9, as long as the count
// allows it.
int RIDDLES::Unlocked() const {
    const int fromFile = ReadUnlocked();
    int n = fromFile > sessionUnlocked_ ? fromFile : sessionUnlocked_;
    return n > count_ ? count_ : n;
}

std::vector<RIDDLE_NOTE> RIDDLES::TakeNotes() {
    std::vector<RIDDLE_NOTE> out;
    // Swapping with an empty vector leaves notes_ empty, so each note is handed out once.
    out.swap(notes_);
    return out;
}

void RIDDLES::Init() {
    // This must be read before ReadRiddleCount, which may create the file. The second read below
    // then tells a file that was just created from one that could not be.
    const bool existed = ReadProgress().exists;
    count_ = ReadRiddleCount();
    const RIDDLE_PROGRESS p = ReadProgress();
    if (!existed && !p.exists) notes_.push_back(RIDDLE_NOTE::PROGRESS_NOT_WRITTEN);
    sessionUnlocked_ = p.unlocked > count_ ? count_ : p.unlocked;
    if (!p.damaged) return;
    // The file is there but not whole: what could be read of it goes into a whole file, the
    // damaged one stays beside it.
    LogError("RIDDLES::Init: '%s' is damaged; riddles up to %d are kept.", Path(kProgressFile).c_str(),
             sessionUnlocked_);
    // A file that cannot be replaced leaves two notes, this one and PROGRESS_NOT_WRITTEN after it.
    notes_.push_back(RIDDLE_NOTE::PROGRESS_DAMAGED);
    bool replaced = false;
    if (!WriteUnlocked(sessionUnlocked_, &replaced) || !replaced)
        notes_.push_back(RIDDLE_NOTE::PROGRESS_NOT_WRITTEN);
}

std::string RIDDLES::RiddleTitle(int n) const {
    char name[32];
    std::snprintf(name, sizeof name, "rid%04d.txt", n);
    FCFLIB_TEXT texts;
    if (texts.Load(Path(name).c_str(), 1) != 0) return std::string();
    const char* number = texts.GetText(2);
    if (!number) return std::string();
    // The riddle's own file holds only the number of its title, and the title itself comes from
    // the shared text library. An entry that does not start with a number selects text 0.
    return TextLibGet(textlib, std::atoi(number));
}

std::vector<std::string> RIDDLES::ListLines() const {
    std::vector<std::string> lines;
    // The session value counts here too, so a riddle whose unlocking could not be written is still
    // listed.
    const int n = Unlocked();
    for (int k = 1; k <= n; ++k) {
        char line[600];
        std::snprintf(line, sizeof line, "%s %d  %s", TextLibGet(textlib, 4), k, RiddleTitle(k).c_str());
        lines.emplace_back(line);
    }
    return lines;
}

bool RIDDLES::ChooseLine(int index) {
    if (index < 0 || index >= Unlocked()) return false;
    current_ = index + 1;
    return true;
}

// Only the two flags are cleared. An open requester must be closed by the caller, and loadFailed_
// belongs to LoadPass.
void RIDDLES::ResetChecks() {
    checkRunning_ = false;
    checkDone_ = false;
}

SCREEN_STATE RIDDLES::LoadPass(GAMEMAP& map, GAME_DATA& gd, PUZZLE_REQUESTERS& req) {
    // While the failure message waits for its answer, each pass returns from this branch, so the
    // file is not tried again.
    if (loadFailed_) {
        if (req.Answer(REQ_RIDDLE_LOAD_FAILED) == REQ_ANSWER::NONE) return SCREEN_STATE::LOAD_RIDDLE;
        req.Close(REQ_RIDDLE_LOAD_FAILED);
        loadFailed_ = false;
        return SCREEN_STATE::RIDDLE_LIST;
    }
    std::snprintf(gd.save_dir, sizeof gd.save_dir, "%s", dir_.c_str());
    std::snprintf(gd.save_name, sizeof gd.save_name, "rid%04d.dle", current_);
    // A file that loads but is not marked as a riddle counts as a failure too, since GamePass
    // ignores a board whose turn.riddle is not 1.
    const bool ok = map.LoadGame(gd, false, false) && map.turn.riddle == 1;
    // The log line has to come before the save directory and name are reset, because it prints the
    // riddle's path from them.
    if (!ok) LogError("Can't load riddle from file %s\\%s", gd.save_dir, gd.save_name);
    std::snprintf(gd.save_dir, sizeof gd.save_dir, "%s", "SaveGame");
    std::snprintf(gd.save_name, sizeof gd.save_name, "%s", "corvellan.sav");
    ResetChecks();
    if (ok) return SCREEN_STATE::GAME;
    // The player would be stuck on an empty screen with the load retried on every pass: tell
    // them once and go back to the list.
    loadFailed_ = true;
    req.Open(REQ_RIDDLE_LOAD_FAILED, TextLibGet(textlib, 88), TextLibGet(textlib, 89),
             TextLibGet(textlib, 59), nullptr);
    return SCREEN_STATE::LOAD_RIDDLE;
}

bool RiddleGoalReachable(const GAMEMAP& map) {
    const int p = map.GetCurrentPlayer();
    const int from = map.GetPlayerField(p);
    const int to = map.GetCurrentGoalField(p);
    // A negative field means that the player or the goal is not on the board.
    if (from < 0 || to < 0) return false;
    GRAPH graph;
    if (!graph.InitFromBoard(map)) return false;
    // The graph is asked by the fields' unique ids, not by their board indices.
    return graph.IsReachable(map.GetUniqueId(from), map.GetUniqueId(to));
}

SCREEN_STATE RIDDLES::GamePass(GAMEMAP& map, GAME_DATA& gd, PUZZLE_REQUESTERS& req, bool* stopSounds) {
    if (stopSounds) *stopSounds = false;
    if (map.turn.riddle != 1) return SCREEN_STATE::GAME;
    // The end of the riddle is handled before the solvability check, so a finished board is not
    // judged unsolvable.
    if (map.turn.state == TURN_GAME_OVER) return EndPass(map, gd, req, stopSounds);

    if (checkRunning_) {
        const REQ_ANSWER a = req.Answer(REQ_RIDDLE_UNSOLVABLE);
        if (a == REQ_ANSWER::NONE) return SCREEN_STATE::GAME;
        req.Close(REQ_RIDDLE_UNSOLVABLE);
        // The pause set when the requester opened is lifted for either answer, before the state
        // changes.
        gd.paused = 0;
        checkRunning_ = false;
        // current_ is unchanged, so this loads the same riddle from its start.
        if (a == REQ_ANSWER::OK) return SCREEN_STATE::LOAD_RIDDLE;
        if (stopSounds) *stopSounds = true;
        return SCREEN_STATE::MAIN_MENU;
    }
    if (map.turn.state != TURN_MOVE) {
        checkDone_ = false; // the next move phase is checked again
        return SCREEN_STATE::GAME;
    }
    // checkDone_ is not yet set while an animation runs, so the check is put off to a later pass
    // and not lost for this move phase.
    if (checkDone_ || map.IsAnimationRunning()) return SCREEN_STATE::GAME;
    checkDone_ = true;
    if (RiddleGoalReachable(map)) return SCREEN_STATE::GAME;
    // A goal collected in this move phase is no longer on the board: that is the end, not a loss.
    if (map.movingData[map.GetCurrentPlayer()].reachedGoal) return SCREEN_STATE::GAME;
    // From the next pass on, the branch above polls the requester until it is answered.
    checkRunning_ = true;
    gd.paused = 1;
    req.Open(REQ_RIDDLE_UNSOLVABLE, TextLibGet(textlib, 65), TextLibGet(textlib, 66), TextLibGet(textlib, 63),
             TextLibGet(textlib, 64));
    return SCREEN_STATE::GAME;
}

void RIDDLES::UnlockNextIfHighest() {
    // Solving an older riddle again changes nothing. With 7 unlocked, solving 7 moves current_ to
    // 8 and opens it, while solving 3 leaves both as they are. EndPass calls this only below the
    // last riddle, so the increment stays within the set.
    if (current_ != Unlocked()) return;
    ++current_;
    // The riddle is open for this run whether or not the file takes it.
    if (current_ > sessionUnlocked_) sessionUnlocked_ = current_;
    bool replacedDamaged = false;
    if (WriteUnlocked(current_, &replacedDamaged)) {
        if (replacedDamaged) notes_.push_back(RIDDLE_NOTE::PROGRESS_DAMAGED);
        notes_.push_back(RIDDLE_NOTE::PROGRESS_WRITTEN);
    } else {
        LogError("RIDDLES: cannot record riddle %d as unlocked.", current_);
        notes_.push_back(RIDDLE_NOTE::PROGRESS_NOT_WRITTEN);
    }
}

SCREEN_STATE RIDDLES::EndPass(GAMEMAP& map, GAME_DATA&, PUZZLE_REQUESTERS& req, bool* stopSounds) {
    const int points = map.GetPoints(0);
    // The last riddle has no successor, so this branch unlocks nothing and does not look at the
    // points. As with the other requester, one pass opens it and later passes poll it.
    if (current_ >= count_) {
        if (!req.IsOpen(REQ_RIDDLE_LAST)) {
            req.Open(REQ_RIDDLE_LAST, TextLibGet(textlib, 61), TextLibGet(textlib, 62),
                     TextLibGet(textlib, 59), nullptr);
            return SCREEN_STATE::GAME;
        }
        if (req.Answer(REQ_RIDDLE_LAST) == REQ_ANSWER::NONE) return SCREEN_STATE::GAME;
        req.Close(REQ_RIDDLE_LAST);
        ResetChecks();
        return SCREEN_STATE::MAIN_MENU;
    }
    if (!req.IsOpen(REQ_RIDDLE_END)) {
        req.Open(REQ_RIDDLE_END, TextLibGet(textlib, 46), TextLibGet(textlib, 47), TextLibGet(textlib, 44),
                 TextLibGet(textlib, 45));
        return SCREEN_STATE::GAME;
    }
    const REQ_ANSWER a = req.Answer(REQ_RIDDLE_END);
    if (a == REQ_ANSWER::NONE) return SCREEN_STATE::GAME;
    req.Close(REQ_RIDDLE_END);
    ResetChecks();
    if (a == REQ_ANSWER::OK) {
        // Without a point the riddle was not won, and the same one is loaded again.
        if (points < 1) return SCREEN_STATE::LOAD_RIDDLE;
        const bool highest = current_ == Unlocked();
        UnlockNextIfHighest();
        // After the newest riddle current_ already names the next one, which is loaded directly.
        // After a replayed older one the player chooses from the list.
        return highest ? SCREEN_STATE::LOAD_RIDDLE : SCREEN_STATE::RIDDLE_LIST;
    }
    // Leaving for the menu still records a riddle that was won.
    if (points >= 1) UnlockNextIfHighest();
    if (stopSounds) *stopSounds = false;
    return SCREEN_STATE::MAIN_MENU;
}
