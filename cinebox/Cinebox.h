// cinebox: plays the video files named on its command line one after the other, full screen,
// and can start a program when they are done.
//
//   cinebox N file1 ... fileN [program [directory [arguments...]]]
//
// Escape, a click or closing the window goes on with the next file; "P" pauses and resumes.
// A file that cannot be played is reported ("Failed to play file") and skipped.
#pragma once

#include "Platform/Media/PlatWindow.h"
#include "Platform/Video/PlatMovie.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace plat {
struct Display;
struct Surface;
} // namespace plat

// Command identifiers sent to the player's own window, and the player's notification message.
constexpr uint32_t CINEBOX_CMD_PLAY = 40001;
constexpr uint32_t CINEBOX_CMD_NEXT = 40002;
constexpr uint32_t CINEBOX_MSG_GRAPHNOTIFY = 2023;
constexpr long CINEBOX_EVENT_COMPLETE = 1;

struct CINEBOX_COMMAND_LINE {
    int count = 0;                 // N as given (0 when missing or not a number)
    std::deque<std::string> files; // at most N names
    std::string program;           // empty: none
    std::string directory;
    std::string arguments; // the whole rest of the line
};

// Splits the line after the program name: blank-separated N, N file names, then the program,
// its directory and the rest of the line as its arguments.
CINEBOX_COMMAND_LINE CineboxParse(const std::string& line);

enum CINEBOX_STATE : int32_t {
    CINEBOX_STOPPED = 0,
    CINEBOX_PAUSED = 1,
    CINEBOX_RUNNING = 2,
    CINEBOX_IDLE = 3, // no file loaded
};

class MOVIE_PLAYER {
public:
    MOVIE_PLAYER(plat::Window* window, bool fullScreen);
    ~MOVIE_PLAYER();
    bool Ok() const { return display_ != nullptr; }

    void SetFile(const std::string& name) { file_name = name; }
    // Opens and runs file_name; false (after the failure message and a posted "next") when it
    // cannot be played.
    bool Play();
    void Pause();
    void Run();
    // Stops and releases the current file; the window shows black.
    void Stop();
    // Decodes and shows what is due; posts the notification when the file is complete and
    // reports a failed file like one that cannot be opened. Returns true while a file runs.
    bool Pump();
    // Takes the pending notifications (the notification message).
    void HandleEvents();

    CINEBOX_STATE State() const { return state; }
    bool FullScreen() const { return full_screen; }
    bool Stopped() const { return stopped; } // set by a stop, cleared when a file starts
    const std::string& FileName() const { return file_name; }
    plat::Movie* Movie() const { return movie_; }

    int32_t looping = 0; // restart the file at its end instead of going on (never switched on)

private:
    void ShowFailure();
    void ShowBlack();
    void ShowFrame();

    CINEBOX_STATE state = CINEBOX_IDLE;
    std::string file_name;
    bool full_screen = true;
    bool stopped = false;
    plat::Window* window = nullptr;
    plat::Display* display_ = nullptr;
    plat::Surface* primary_ = nullptr;
    int frameW_ = 0;
    int frameH_ = 0;
    std::unique_ptr<plat::MovieAudioOut> audio_;
    plat::Movie* movie_ = nullptr;
    std::deque<long> events_;
};

// What a test sees once per pass of the message loop.
struct CINEBOX_STATUS {
    CINEBOX_STATE state;
    const char* file;   // the file being played ("" when none)
    uint64_t frames;    // pictures shown of the current file
    int64_t positionMs; // clock of the current file
    size_t filesLeft;   // files still to come after the current one
};
using CineboxObserver = void (*)(const CINEBOX_STATUS& status, void* user);
void CineboxSetObserver(CineboxObserver fn, void* user);

// The program: parses the line (the arguments after the program name, joined by blanks), plays
// the files, starts the program and returns the exit code: 1 for no file or a start-up failure,
// otherwise the quit code (0).
int CineboxMain(const std::string& line);
