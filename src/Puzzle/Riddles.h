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

class RIDDLES {
public:
    // dir: the riddle directory ("data\riddles" in the game).
    explicit RIDDLES(const char* dir = "data\\riddles");

    // ---- progress ("riddle.cfg") ----
    // The highest unlocked riddle: 1 when the key is missing or not positive; 0 when the file
    // cannot be read.
    int ReadUnlocked() const;
    // The number of riddles (50 when the key is missing). A file that cannot be read is created
    // with dle = 1 and set = 50, and 50 is returned.
    int ReadRiddleCount() const;
    // Sets dle to n in the file when it can be read and writes it back safely (the previous file
    // survives any failure). False when it could not be read or written.
    bool WriteUnlocked(int n) const;

    // ---- titles and the list ----
    // The generic text named by entry 2 of "rid%04d.txt"; empty when the file does not load.
    std::string RiddleTitle(int n) const;
    // One line per unlocked riddle k = 1..ReadUnlocked(): "%s %d  %s" with generic text 4, k and
    // the title.
    std::vector<std::string> ListLines() const;

    // ---- the screen's riddle values ----
    // Reads the riddle count (done once when the game screen is made).
    void Init() { count_ = ReadRiddleCount(); }
    int Count() const { return count_; }
    int Current() const { return current_; }
    void SetCurrent(int n) { current_ = n; }
    // The riddle list reported a chosen line (0-based). A line outside the list (nothing
    // selected, an empty list) is ignored: false, nothing changes. Else the current riddle is
    // index + 1 and the caller goes to SCREEN_LOAD_RIDDLE.
    bool ChooseLine(int index);

    // ---- per pass ----
    // Screen state 3: loads the current riddle ("rid%04d.dle") into the game map; afterwards the
    // save directory and name are "SaveGame" and "corvellan.sav" again, so a riddle is never
    // saved over its file. Success: SCREEN_GAME (the caller resets the view and closes the
    // menu). A file that cannot be loaded is logged once, a message requester tells the player,
    // and its confirmation leads back to the riddle list (SCREEN_LOAD_RIDDLE until then).
    int LoadPass(GAMEMAP& map, GAME_DATA& gd, PUZZLE_REQUESTERS& req);
    // Screen state 2 in a riddle: the unsolvable check (once per move phase, when no shift
    // animation runs: can the player still reach the goal?) and the end of the riddle. Returns
    // the state to go on with (SCREEN_GAME to stay). `stopSounds` is set when the game is left
    // for the menu (the caller stops the sound effects).
    int GamePass(GAMEMAP& map, GAME_DATA& gd, PUZZLE_REQUESTERS& req, bool* stopSounds = nullptr);
    // Forgets the per-riddle state (a new riddle starts, or the game is left).
    void ResetChecks();
    bool CheckRunning() const { return checkRunning_; }

private:
    std::string Path(const char* name) const;
    int EndPass(GAMEMAP& map, GAME_DATA& gd, PUZZLE_REQUESTERS& req, bool* stopSounds);
    void UnlockNextIfHighest();

    std::string dir_;
    int count_ = RIDDLE_SET_DEFAULT;
    int current_ = 1;
    bool checkRunning_ = false; // the unsolvable requester is open
    bool checkDone_ = false;    // the check was made in this move phase
    bool loadFailed_ = false;   // the load-failure message is open
};

// Whether the current player's field still connects to the current goal's field on the board as
// it stands (the path graph); false when the player or the goal is not on the board.
bool RiddleGoalReachable(const GAMEMAP& map);
