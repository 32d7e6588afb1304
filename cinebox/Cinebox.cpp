// The video player: command line, player object, window procedure and message loop.
#include "Cinebox.h"

#include "Platform/Base/PlatBase.h"
#include "Platform/Base/PlatProcess.h"
#include "Platform/Media/PlatDisplay.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Frame size while no picture is shown (the window scales whatever size it gets).
constexpr int kIdleWidth = 640;
constexpr int kIdleHeight = 480;
// Error value shown when the window system cannot be used (the layer's generic failure).
constexpr unsigned kWindowError = 0x80004005u;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Leaves pos on the blank after the token, so repeated calls walk the line: on "2 a.mpg" the first
// call gives "2" with pos 1, the second "a.mpg" with pos 7. When only blanks remain, pos ends at
// the line's end and tok keeps its old value.
bool NextToken(const std::string& line, size_t* pos, std::string* tok) {
    size_t p = *pos;
    while (p < line.size() && IsBlank(line[p]))
        ++p;
    if (p >= line.size()) {
        *pos = p;
        return false;
    }
    const size_t start = p;
    while (p < line.size() && !IsBlank(line[p]))
        ++p;
    *tok = line.substr(start, p - start);
    *pos = p;
    return true;
}

void ShowMessage(plat::Window* owner, const std::string& text) {
    plat::MessageBox(owner, text.c_str(), "", plat::MSGBOX_OK);
}

// The format must take exactly one unsigned value. Text beyond 95 characters is cut off by
// snprintf.
std::string Hex(const char* format, unsigned value) {
    char buf[96];
    snprintf(buf, sizeof buf, format, value);
    return buf;
}

// State shared by the window procedure and CommandNext. It lives on the stack of CineboxMain, and
// files holds only the names still to come, since the current one has already been handed to the
// player.
struct App {
    plat::Window* window = nullptr;
    MOVIE_PLAYER* player = nullptr;
    std::deque<std::string> files;
    std::string program;
    std::string directory;
    std::string arguments;
    // Set by a button press, so a release whose press this window never got does not skip a film.
    bool pressed = false;
};

// Null until CineboxMain has a working player and again after the teardown; WndProc tests it
// because messages can arrive outside that span.
App* g_app = nullptr;
CineboxObserver g_observer = nullptr;
void* g_observerUser = nullptr;

// All files played: start the program, if any, and end.
void TheEnd(App* a) {
    if (!a->program.empty()) {
        // This changes the player's own working directory, so the failure message below names the
        // directory after the change.
        if (!a->directory.empty()) plat::ChangeDir(a->directory.c_str());
        std::vector<std::string> args{a->program};
        for (std::string& s : plat::SplitCommandLine(a->arguments.c_str()))
            args.push_back(std::move(s));
        const std::string commandLine =
            a->arguments.empty() ? std::string() : a->program + " " + a->arguments;
        plat::Process process;
        if (plat::StartProgram(args, nullptr, false, &process) == 0) {
            // The quit is posted only after this wait, so the player's window stays up for another
            // second once the program has started.
            plat::Sleep(1000);
        } else {
            ShowMessage(a->window, "Can't Create Process \"" + plat::CurrentDir() + "/" + a->program +
                                       commandLine + "\" ");
        }
    }
    // Ends the loop in CineboxMain with code 0, whether or not the program could be started.
    plat::PostQuit(0);
}

// Closes the current film and starts the next, or ends the show when none is left. If the next one
// cannot be played, Play posts another "next", so a run of bad files is worked off through the
// message queue and not by recursion.
void CommandNext(App* a) {
    a->player->Stop();
    if (a->files.empty()) {
        TheEnd(a);
        return;
    }
    // Must follow Stop, which clears the file name.
    a->player->SetFile(a->files.front());
    a->files.pop_front();
    a->player->Play();
}

intptr_t WndProc(plat::Window* w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    App* a = g_app;
    // Handled before the player test, so destroying the window posts the quit even when no player
    // is set.
    if (msg == plat::MSG_DESTROY) {
        plat::PostQuit(0);
        return 0;
    }
    if (a == nullptr || a->player == nullptr) return plat::DefWindowProc(w, msg, wParam, lParam);
    switch (msg) {
    // Default handling is not called, so the window stays open for the next film.
    case plat::MSG_CLOSE:
        CommandNext(a);
        return 0;
    case plat::MSG_KEYDOWN:
        if (wParam == plat::VKEY_ESCAPE) {
            CommandNext(a);
        } else if (wParam == 'P') {
            // While idle neither branch applies, so the key does nothing without a film.
            const CINEBOX_STATE s = a->player->State();
            if (s == CINEBOX_RUNNING)
                a->player->Pause();
            else if (s == CINEBOX_STOPPED || s == CINEBOX_PAUSED)
                a->player->Run();
        }
        return 0;
    case plat::MSG_KEYUP:
    case plat::MSG_SYSKEYDOWN:
    case plat::MSG_SYSKEYUP:
        return 0;
    case plat::MSG_LBUTTONDOWN:
        a->pressed = true;
        return 0;
    case plat::MSG_LBUTTONUP:
        if (a->pressed) CommandNext(a);
        a->pressed = false;
        return 0;
    case CINEBOX_MSG_GRAPHNOTIFY:
        a->player->HandleEvents();
        return 0;
    case plat::MSG_COMMAND:
        if (wParam == CINEBOX_CMD_PLAY) {
            // At start-up the state is still idle, so Stop is not called and the name set by
            // CineboxMain survives for Play.
            if (a->player->State() != CINEBOX_IDLE) a->player->Stop();
            a->player->Play();
        } else if (wParam == CINEBOX_CMD_NEXT) {
            CommandNext(a);
        }
        return 0;
    default:
        return plat::DefWindowProc(w, msg, wParam, lParam);
    }
}

} // namespace

// Returns at the first missing part with whatever was filled in by then. For example "2 a b prog
// dir -x 1" gives count 2, files a and b, program "prog", directory "dir" and arguments "-x 1".
CINEBOX_COMMAND_LINE CineboxParse(const std::string& line) {
    CINEBOX_COMMAND_LINE r;
    size_t pos = 0;
    std::string tok;
    if (!NextToken(line, &pos, &tok)) return r;
    char* end = nullptr;
    errno = 0;
    const long n = strtol(tok.c_str(), &end, 10);
    // The whole token must be a positive number: "2x", "0" and "-3" all leave count at 0, which
    // CineboxMain refuses.
    if (end == tok.c_str() || *end != '\0' || n <= 0) return r;
    // A number too large for int becomes INT_MAX, so every remaining token is then taken as a
    // file.
    r.count = (errno == ERANGE || n > INT_MAX) ? INT_MAX : static_cast<int>(n);
    // The size is tested first, so once N names are read no further token is consumed and the next
    // one remains for the program.
    while (static_cast<int>(r.files.size()) < r.count && NextToken(line, &pos, &tok))
        r.files.push_back(tok);
    if (static_cast<int>(r.files.size()) < r.count || !NextToken(line, &pos, &r.program)) return r;
    if (!NextToken(line, &pos, &r.directory)) return r;
    while (pos < line.size() && IsBlank(line[pos]))
        ++pos;
    // Blanks between the arguments are kept; only those at both ends go. At the end of the line,
    // substr gives an empty string.
    r.arguments = line.substr(pos);
    while (!r.arguments.empty() && IsBlank(r.arguments.back()))
        r.arguments.pop_back();
    return r;
}

// ---- player ------------------------------------------------------------------------------------
MOVIE_PLAYER::MOVIE_PLAYER(plat::Window* w, bool fullScreen) : full_screen(fullScreen), window(w) {
    if (plat::DisplayOpen(window, &display_) != plat::RESULT_OK) {
        display_ = nullptr;
        return;
    }
    frameW_ = kIdleWidth;
    frameH_ = kIdleHeight;
    if (plat::DisplaySetMode(display_, frameW_, frameH_, 32) != plat::RESULT_OK ||
        plat::DisplayCreatePrimary(display_, false, 0, &primary_) != plat::RESULT_OK) {
        // Clearing display_ makes Ok() report the failure and keeps the destructor from releasing
        // it a second time.
        plat::DisplayRelease(display_);
        display_ = nullptr;
        primary_ = nullptr;
        return;
    }
    audio_ = plat::MovieAudioOpenDevice(); // none: the files play without sound
    ShowBlack();
}

// The movie was opened with a plain pointer to the audio output, so it is closed before audio_ is
// freed. The surface likewise goes before its display.
MOVIE_PLAYER::~MOVIE_PLAYER() {
    if (movie_ != nullptr) {
        plat::MovieClose(movie_);
        movie_ = nullptr;
    }
    if (primary_ != nullptr) plat::SurfaceRelease(primary_);
    if (display_ != nullptr) plat::DisplayRelease(display_);
    audio_.reset();
}

bool MOVIE_PLAYER::Play() {
    if (file_name.empty()) return false;
    state = CINEBOX_STOPPED;
    stopped = false;
    events_.clear();
    std::string error;
    bool ok = plat::MovieOpen(file_name.c_str(), audio_.get(), &movie_, &error) == 0;
    if (ok) {
        const plat::MovieInfo info = plat::MovieGetInfo(movie_);
        // A file with sound only gets the idle frame size of 640 by 480.
        const int w = info.hasVideo ? info.displayWidth : kIdleWidth;
        const int h = info.hasVideo ? info.displayHeight : kIdleHeight;
        // The surface is rebuilt only when the size changes or an earlier attempt left none. A 640
        // by 480 film played first keeps the one made by the constructor; a 352 by 288 film
        // replaces it.
        if (w != frameW_ || h != frameH_ || primary_ == nullptr) {
            if (primary_ != nullptr) plat::SurfaceRelease(primary_);
            primary_ = nullptr;
            ok = plat::DisplaySetMode(display_, w, h, 32) == plat::RESULT_OK &&
                 plat::DisplayCreatePrimary(display_, false, 0, &primary_) == plat::RESULT_OK;
            frameW_ = ok ? w : 0;
            frameH_ = ok ? h : 0;
        }
    }
    if (!ok) {
        // The movie may already be open if only the display mode failed; the Stop inside
        // ShowFailure closes it.
        ShowFailure();
        return false;
    }
    ShowBlack();
    plat::MovieRun(movie_);
    state = CINEBOX_RUNNING;
    return true;
}

void MOVIE_PLAYER::ShowFailure() {
    // Copied because Stop clears file_name before the message is built.
    const std::string name = file_name;
    Stop();
    ShowMessage(window, "Failed to play file \"" + name + "\"");
    // Posted, not called, because this may be running inside CommandNext by way of Play, which has
    // to return first.
    plat::PostMessage(window, plat::MSG_COMMAND, CINEBOX_CMD_NEXT, 0);
}

void MOVIE_PLAYER::Pause() {
    if (movie_ == nullptr) return;
    plat::MoviePause(movie_);
    state = CINEBOX_PAUSED;
}

void MOVIE_PLAYER::Run() {
    if (movie_ == nullptr) return;
    plat::MovieRun(movie_);
    state = CINEBOX_RUNNING;
}

// Can be called with no film open. The surface and the audio output are kept for the next film;
// pending events are dropped so an old completion cannot end the new one.
void MOVIE_PLAYER::Stop() {
    if (movie_ != nullptr) {
        plat::MovieClose(movie_);
        movie_ = nullptr;
    }
    state = CINEBOX_STOPPED;
    stopped = true;
    events_.clear();
    file_name.clear();
    state = CINEBOX_IDLE;
    ShowBlack();
}

// Called on each pass of the message loop, and does nothing unless the state is running, so
// pausing a film also stops its decoding here.
bool MOVIE_PLAYER::Pump() {
    if (movie_ == nullptr || state != CINEBOX_RUNNING) return false;
    switch (plat::MoviePump(movie_, 8)) {
    case plat::MOVIE_FRAME:
        ShowFrame();
        break;
    case plat::MOVIE_COMPLETE:
        // Reported once: the notification stops the file, which ends the pumping.
        if (events_.empty()) {
            events_.push_back(CINEBOX_EVENT_COMPLETE);
            plat::PostMessage(window, CINEBOX_MSG_GRAPHNOTIFY, 0, 0);
        }
        break;
    case plat::MOVIE_FAILED:
        // Damaged or stalled in the middle: reported like a file that cannot be opened.
        ShowFailure();
        return false;
    case plat::MOVIE_IDLE:
        break;
    }
    return true;
}

// Completion is acted on here and not in Pump: Pump queues the event and posts a message, and
// WndProc then calls this.
void MOVIE_PLAYER::HandleEvents() {
    while (!events_.empty()) {
        const long code = events_.front();
        events_.pop_front();
        if (code != CINEBOX_EVENT_COMPLETE || movie_ == nullptr) continue;
        if (looping) {
            plat::MovieRewind(movie_);
            plat::MovieRun(movie_);
            continue;
        }
        if (plat::FailPoint("dshow.stop")) {
            ShowMessage(window, Hex("Failed(0x%08x) to stop media clip!\r\n", kWindowError));
            if (g_app != nullptr) CommandNext(g_app);
            // CommandNext has already emptied the queue and may have opened another film, so the
            // loop must not go on.
            return;
        }
        plat::MoviePause(movie_);
        // Leaving the running state stops Pump, while the movie stays open until the posted "next"
        // closes it.
        state = CINEBOX_STOPPED;
        plat::PostMessage(window, plat::MSG_COMMAND, CINEBOX_CMD_NEXT, 0);
    }
}

void MOVIE_PLAYER::ShowBlack() {
    if (primary_ == nullptr) return;
    plat::ColorFill(primary_, nullptr, 0);
    plat::Present(display_, false);
}

void MOVIE_PLAYER::ShowFrame() {
    if (primary_ == nullptr) return;
    void* pixels = nullptr;
    int pitch = 0;
    // If the surface cannot be locked this picture is dropped and the film goes on.
    if (plat::SurfaceLock(primary_, &pixels, &pitch) != plat::RESULT_OK) return;
    plat::MovieRender(movie_, pixels, pitch, frameW_, frameH_, plat::MOVIE_PIXEL_XRGB8888);
    plat::SurfaceUnlock(primary_);
    plat::Present(display_, false);
}

// ---- program ---------------------------------------------------------------------------------------
void CineboxSetObserver(CineboxObserver fn, void* user) {
    g_observer = fn;
    g_observerUser = user;
}

// Sets up the window system, window and player in that order, and each failure releases what was
// already made before returning 1.
int CineboxMain(const std::string& line) {
    CINEBOX_COMMAND_LINE cl = CineboxParse(line);
    if (cl.count <= 0 || cl.files.empty()) return 1;
    if (plat::FailPoint("com.init")) {
        ShowMessage(nullptr, "CoInitialize Failed!\r\n");
        return 1;
    }
    if (plat::FailPoint("dshow.create")) {
        ShowMessage(nullptr, "Failed to initialze DirectShow!\n" + std::string(23, ' ') +
                                 "Please update your DirectX installation!");
        return 1;
    }
    if (!plat::VideoInit()) {
        ShowMessage(nullptr, Hex("RegisterClass Failed! Error=0x%x\r\n", kWindowError));
        return 1;
    }
    int screenW = 0;
    int screenH = 0;
    plat::Window* window = plat::WindowCreate("MoviePlayer", WndProc, nullptr, &screenW, &screenH);
    if (window == nullptr) {
        ShowMessage(nullptr, Hex("Failed to create the main window! Error=0x%x\r\n", kWindowError));
        plat::VideoQuit();
        return 1;
    }
    MOVIE_PLAYER* player = new MOVIE_PLAYER(window, plat::WindowFullScreen(window));
    if (!player->Ok()) {
        delete player;
        ShowMessage(nullptr, Hex("Failed to create the main window! Error=0x%x\r\n", kWindowError));
        plat::WindowDestroy(window);
        plat::VideoQuit();
        return 1;
    }
    App app;
    app.window = window;
    app.player = player;
    app.files = std::move(cl.files);
    app.program = cl.program;
    app.directory = cl.directory;
    app.arguments = cl.arguments;
    g_app = &app;
    player->SetFile(app.files.front());
    app.files.pop_front();

    // Nothing may interrupt the films: the screen saver is held off while they run.
    const bool saverRunning = plat::ScreenSaverRunning();
    const uint32_t saverTimeout = plat::ScreenSaverTimeout();
    plat::SetScreenSaverRunning(true);
    plat::SetScreenSaverTimeout(3600);

    // Posted so that the first film is opened from within the loop, like those that follow.
    plat::PostMessage(window, plat::MSG_COMMAND, CINEBOX_CMD_PLAY, 0);
    int code = 0;
    for (;;) {
        plat::Msg msg;
        const bool playing = player->State() == CINEBOX_RUNNING;
        if (plat::PeekMessage(&msg, playing ? 2 : 20)) {
            if (msg.message == plat::MSG_QUIT) {
                // Going through intptr_t keeps the sign of a negative quit code.
                code = static_cast<int>(static_cast<intptr_t>(msg.wParam));
                break;
            }
            plat::DispatchMessage(window, msg);
        }
        // Runs after a handled message as well as on an empty queue, so a stream of messages does
        // not hold up the film.
        player->Pump();
        if (g_observer != nullptr) {
            plat::Movie* m = player->Movie();
            // The name points into the player's own string, so an observer must copy it to keep it
            // after the call.
            const CINEBOX_STATUS status{player->State(), player->FileName().c_str(),
                                        plat::MovieFramesShown(m),
                                        m != nullptr ? plat::MoviePositionMs(m) : 0, app.files.size()};
            g_observer(status, g_observerUser);
        }
    }

    plat::SetScreenSaverTimeout(saverTimeout);
    plat::SetScreenSaverRunning(saverRunning);
    delete player;
    // Cleared before the window goes, so messages sent during its destruction do not reach the
    // deleted player.
    app.player = nullptr;
    plat::WindowDestroy(window);
    g_app = nullptr;
    plat::VideoQuit();
    return code;
}
