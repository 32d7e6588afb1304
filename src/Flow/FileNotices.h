// What the game screen tells the player about the player's own files: a damaged riddle progress
// or highscore file, a progress, player configuration or highscore table that could not be
// written, a player configuration that could not be read, an automatic save that failed. Each kind of trouble
// is told once: a failure is queued only when its kind was not told since the last success of that kind, so a
// full disk gives one message, not one per turn, and the next failure after a success is told
// again.
#pragma once

#include <cstdint>
#include <deque>

namespace flow {

enum class FILE_TROUBLE : uint8_t {
    RIDDLE_PROGRESS_DAMAGED, // riddle.cfg was damaged: what could be read of it is kept
    RIDDLE_PROGRESS_UNSAVED, // riddle.cfg could not be written
    PLAYERS_UNREADABLE,      // player.cfg could not be read: the default players play
    NO_PLAYERS,              // neither player.cfg nor the defaults could be read
    PLAYERS_UNSAVED,         // player.cfg could not be written: the game plays as set up
    AUTOSAVE_FAILED,         // the save between turns could not be written
    HIGHSCORES_DAMAGED,      // highscore.dat was damaged: what could be read of it is kept
    HIGHSCORES_UNSAVED,      // highscore.dat could not be written
    COUNT
};

class FileNotices {
public:
    void Failed(FILE_TROUBLE kind);
    // A success of the kind: its next failure is told again.
    void Succeeded(FILE_TROUBLE kind);
    bool Pending() const { return !queue_.empty(); }
    // The next trouble to tell (taken off the queue); COUNT when there is none.
    FILE_TROUBLE Next();

private:
    bool told_[static_cast<int>(FILE_TROUBLE::COUNT)] = {};
    std::deque<FILE_TROUBLE> queue_;
};

// The generic texts of a trouble's two lines.
void NoticeTexts(FILE_TROUBLE kind, int* first, int* second);

} // namespace flow
