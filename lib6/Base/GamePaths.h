// Where the game's files live, in one place.
//
// The data set (data/ and corvellan.ini, written by the data generator) is read only. It is
// looked for once at start: the directory given with --data, the install prefix's
// share/corvellan (beside the program's bin/), the program's own directory, the current
// directory; the game then makes it its current directory, so every data file keeps the relative
// name the data and the file table use ("data\text\error.txt").
//
// The player's own files (saved games, the player configuration, the highscore table, the riddle
// progress, the log, screenshots) live in the player's directory under the same relative names
// they had beside the data ("SaveGame\autosave.sav", "data\player.cfg", ...): every place that
// reads or writes one asks PlayerFile for its path. The player's directory is --user-dir, else
// $XDG_DATA_HOME/corvellan, else ~/.local/share/corvellan. Until SetPlayerDir is called (the
// tests, the tools) it is the current directory, so a player file's path is its plain name.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace paths {

// ---- the player's files, by their names inside the player's directory ----------------------------
constexpr const char* kSaveGameDir = "SaveGame";
constexpr const char* kPlayerConfig = "data\\player.cfg";
constexpr const char* kHighscores = "data\\highscore.dat";
constexpr const char* kRiddleProgress = "data\\riddles\\riddle.cfg";
constexpr const char* kLogFile = "LOGFILE.TXT";
constexpr const char* kScreenshot = "corvellan.bmp";
// The player's directory lists here the directories whose files it has taken over (one a line).
constexpr const char* kTakenOverList = "taken-over.txt";

// The longest player's directory (the save directory's path must fit the game's records).
constexpr size_t kPlayerDirMax = 200;

// A directory holds the game's data set when this file is below it.
constexpr const char* kGameDataMarker = "data\\text\\error.txt";

// ---- the data set -----------------------------------------------------------------------------
// The directories to look in, in order, absolute and without repeats: given alone when it is not
// empty; otherwise the install prefix's share/corvellan (exeDir/../share/corvellan), exeDir
// itself and the current directory. exeDir empty: the running program's directory.
std::vector<std::string> DataDirCandidates(const std::string& given, const std::string& exeDir = "");
// The first candidate below which marker exists; "" when none has it.
std::string FindDataDir(const std::vector<std::string>& candidates, const char* marker);
// What a program prints when no data set was found: the directories tried, one a line, and how
// to name one.
std::string DataNotFoundMessage(const char* program, const std::vector<std::string>& tried);

// ---- the player's directory ----------------------------------------------------------------------
// given (made absolute) when not empty; else $XDG_DATA_HOME/corvellan when XDG_DATA_HOME is an
// absolute path (a relative one is ignored, as the base-directory rules ask); else
// $HOME/.local/share/corvellan; "" when there is no home either.
std::string ChoosePlayerDir(const std::string& given);
// From now on player files are found in dir ("" again: the current directory).
void SetPlayerDir(const std::string& dir);
const std::string& PlayerDir();
// The path of a player file or directory named as above (or a file below kSaveGameDir,
// "SaveGame\\x.sav"): below the player's directory, or the name itself while none is set.
std::string PlayerFile(const char* name);

// Makes the player's directory ready for the game: creates it and its SaveGame directory, and
// proves it can be written (a probe file is written and removed). Then, when dataDir is another
// directory not taken over before, takes over what the player's directory lacks from it: the
// data set's starting copies of the player configuration and the riddle progress (a first
// start), and the files an older build kept beside its data (saved games, highscores, the player
// configuration and riddle progress of its run directory). A file the player's directory holds is
// never overwritten; dataDir is then listed in kTakenOverList so that a file the player removes
// later is not brought back. False, with the reason in *error, when the directory cannot be made
// or written; failures of single copies are logged and leave the rest going.
bool PreparePlayerDir(const std::string& playerDir, const std::string& dataDir, std::string* error);
// The directories of a kTakenOverList text: its lines, without empty ones and without the carriage
// returns at a line's end.
std::vector<std::string> ParseTakenOverList(const std::string& text);

// ---- command lines -----------------------------------------------------------------------------
// The value of "--name VALUE" or "--name=VALUE" at argv[*i] (advancing *i past a separate value);
// false when argv[*i] is not that option. A missing or empty value sets *missing.
bool OptionValue(int argc, char** argv, int* i, const char* name, std::string* value, bool* missing);

} // namespace paths
