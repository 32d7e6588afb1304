// RIDDLES: the riddle set - prepared boards in "data\riddles" played one after the other. It keeps
// the player's progress in "riddle.cfg" (`dle`: the highest riddle unlocked, `set`: the number of
// riddles), gives the titles and the lines of the riddle list, loads a riddle into the game map,
// checks once per move phase whether the riddle can still be solved, and decides what follows
// the end of a riddle (the next riddle, the same again, the list or the menu).
//
// The per-pass operations take the game map, the shared game record and the screen's requesters
// and return the screen state to go on with; they open and close the requesters themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/GameData.h"
#include "Puzzle/PuzzleHost.h"

class GAMEMAP;

constexpr int RIDDLE_SET_DEFAULT = 50;
// The most riddles a set can have: the riddle files are numbered with four digits.
constexpr int RIDDLE_SET_MAX = 9999;

// What "riddle.cfg" holds, read as far as it can be read.
struct RIDDLE_PROGRESS {
    bool exists = false;   // there is a file of that name
    bool readable = false; // it could be opened and read
    // It is there but not whole: it cannot be read, a value lacks its closing quotation mark, or
    // `dle` is missing (the game always writes it).
    bool damaged = false;
    int unlocked = 1;               // dle: 1 .. count (a value cut short counts as far as it goes)
    int count = RIDDLE_SET_DEFAULT; // set: 1 .. RIDDLE_SET_MAX (missing, cut or below 1: 50)
};
// The progress in the text of a progress file.
RIDDLE_PROGRESS ParseRiddleProgress(const char* text, int32_t size);
// The text of a progress file holding dle and set.
std::string RiddleProgressText(int unlocked, int count);

// What happened to the progress file, for the player to be told.
enum class RIDDLE_NOTE {
    PROGRESS_DAMAGED,     // a damaged file was found (and kept aside when it could be replaced)
    PROGRESS_NOT_WRITTEN, // the progress could not be written
    PROGRESS_WRITTEN,     // the progress was written
};

class RIDDLES {
public:
    // dir: the riddle directory ("data\riddles" in the game).
    explicit RIDDLES(const char* dir = "data\\riddles");

    // ---- progress ("riddle.cfg") ----
    // The file as far as it can be read.
    RIDDLE_PROGRESS ReadProgress() const;
    // The highest unlocked riddle, at most the number of riddles: 1 when the key is missing or
    // not positive; 0 when the file is missing or cannot be read.
    int ReadUnlocked() const;
    // The number of riddles (50 when the key is missing, at most RIDDLE_SET_MAX). A missing file
    // is created with dle = 1 and set = 50, and 50 is returned; a damaged one is left alone.
    int ReadRiddleCount() const;
    // Records riddle n as unlocked and writes the file back safely (the previous file survives
    // any failure). The file never goes back to a lower dle: a higher one in it stays. A damaged
    // file is replaced by a whole one and kept aside as "riddle.cfg.damaged" (replacedDamaged
    // tells). False when there is no file, or it could not be written.
    bool WriteUnlocked(int n, bool* replacedDamaged = nullptr) const;
    // The highest unlocked riddle of this run: the file's, or higher when a riddle was unlocked
    // that could not be written.
    int Unlocked() const;
    // What happened to the progress file since the last call.
    std::vector<RIDDLE_NOTE> TakeNotes();

    // ---- titles and the list ----
    // The generic text named by entry 2 of "rid%04d.txt"; empty when the file does not load.
    std::string RiddleTitle(int n) const;
    // One line per unlocked riddle k = 1..ReadUnlocked(): "%s %d  %s" with generic text 4, k and
    // the title.
    std::vector<std::string> ListLines() const;

    // ---- the screen's riddle values ----
    // Reads the riddle count and the progress (done once when the game screen is made). A
    // damaged progress file is replaced by one holding what could be read of it, the damaged
    // one kept aside; the notes tell.
    void Init();
    int Count() const { return count_; }
    int Current() const { return current_; }
    void SetCurrent(int n) { current_ = n; }
    // The riddle list reported a chosen line (0-based). A line outside the list (nothing
    // selected, an empty list) is ignored: false, nothing changes. Else the current riddle is
    // index + 1 and the caller goes to SCREEN_STATE::LOAD_RIDDLE.
    bool ChooseLine(int index);

    // ---- per pass ----
    // SCREEN_STATE::LOAD_RIDDLE: loads the current riddle ("rid%04d.dle") into the game map; afterwards the
    // save directory and name are "SaveGame" and "corvellan.sav" again, so a riddle is never
    // saved over its file. Success: SCREEN_STATE::GAME (the caller resets the view and closes the
    // menu). A file that cannot be loaded is logged once, a message requester tells the player,
    // and its confirmation leads back to the riddle list (SCREEN_STATE::LOAD_RIDDLE until then).
    SCREEN_STATE LoadPass(GAMEMAP& map, GAME_DATA& gd, PUZZLE_REQUESTERS& req);
    // SCREEN_STATE::GAME in a riddle: the unsolvable check (once per move phase, when no shift
    // animation runs: can the player still reach the goal?) and the end of the riddle. Returns
    // the state to go on with (SCREEN_STATE::GAME to stay). `stopSounds` is set when the game is left
    // for the menu (the caller stops the sound effects).
    SCREEN_STATE GamePass(GAMEMAP& map, GAME_DATA& gd, PUZZLE_REQUESTERS& req, bool* stopSounds = nullptr);
    // Forgets the per-riddle state (a new riddle starts, or the game is left).
    void ResetChecks();
    bool CheckRunning() const { return checkRunning_; }

private:
    std::string Path(const char* name) const;
    SCREEN_STATE EndPass(GAMEMAP& map, GAME_DATA& gd, PUZZLE_REQUESTERS& req, bool* stopSounds);
    void UnlockNextIfHighest();

    std::string dir_;
    int count_ = RIDDLE_SET_DEFAULT;
    int current_ = 1;
    int sessionUnlocked_ = 0; // unlocked in this run (also when the file was not written)
    std::vector<RIDDLE_NOTE> notes_;
    bool checkRunning_ = false; // the unsolvable requester is open
    bool checkDone_ = false;    // the check was made in this move phase
    bool loadFailed_ = false;   // the load-failure message is open
};

// Whether the current player's field still connects to the current goal's field on the board as
// it stands (the path graph); false when the player or the goal is not on the board.
bool RiddleGoalReachable(const GAMEMAP& map);
