// Watching a finished game again. When a game ends the game map writes its record
// (Game/GameRecord.h, with how the game ended) beside its autosave and its own saved game
// ("autosave.rec", "<name>.rec"); the load list offers every
// finished record after the saved games ("Watch again: <name>"), and on the highscore screen W
// plays the latest. The board is the game screen's own, drawn as in play; every seat is a replay
// seat handing out the recorded intents at their times on the game clock, so Space (normal or
// four times as fast) only changes the clock's speed. Escape leaves for the main menu; at the end
// the final board stays until then. Nothing is saved, recorded or entered in the highscores while
// watching, and the keys and clicks of the game do nothing.
#pragma once

#include "Game/GameRecord.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MAINMAP;
class OSGFX;
class GUI_LIST;
struct IOEVE;

namespace flow {

constexpr const char* kRecordExt = ".rec";
constexpr float kWatchFastSpeed = 4.0f;

// The records in dir that hold a finished game, newest first (file names).
std::vector<std::string> FinishedRecords(const std::string& dir);

class WatchAgain {
public:
    explicit WatchAgain(MAINMAP* screen);
    WatchAgain(const WatchAgain&) = delete;
    WatchAgain& operator=(const WatchAgain&) = delete;

    bool Watching() const { return watching_; }
    bool Fast() const { return fast_; }
    // The record ran to the game's end / stopped because the game went another way.
    bool Ended() const;
    bool Failed() const;
    size_t IntentsShown() const;

    // The load list: the finished games after the saved games (items from `first` on).
    void AddToLoadList(GUI_LIST* list);
    // The load list's chosen item: true when it is a finished game (the watch has begun, or a
    // record that does not read was told in the log and nothing happened).
    bool ChosenFromLoadList(int index);
    // Starts watching the record at path; false (logged) when it cannot be played.
    bool Start(const std::string& path);
    void Leave();

    // Offered every input event of the game screen first: while watching all of it (Space and
    // Escape do their part); on the highscore screen W.
    bool TakesInput(const IOEVE& e);
    // Before the turn driver's frame: the record's own time accounting.
    void BeforeFrame();
    // After the frame: notes the end and a failed replay.
    void Pass();
    // The line of the watch (and the highscore screen's offer), over everything but the pointer.
    void DrawOver(OSGFX* target);

private:
    MAINMAP* screen_;
    bool watching_ = false;
    bool fast_ = false;
    bool endLogged_ = false;
    bool offerChecked_ = false, offer_ = false; // the highscore screen's offer
    size_t listFirst_ = 0;                      // the load list's first finished-game item
    std::vector<std::string> listed_;           // the finished games the load list shows
    corv::GameRecord record_;
    std::shared_ptr<corv::ReplaySource> source_;
};

} // namespace flow
