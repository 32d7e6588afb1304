/*
 * Runs the program's life on the window's thread: it brings up memory, log, files, error texts,
 * window, graphics, sound and input in phases, pumps window messages, and takes everything down
 * again. The main program runs on its own thread, created waiting and started by a signal once
 * every phase has succeeded. The two sides meet in global_control, whose queue and control flags
 * are filled from the window procedure, and in the thread's signal boxes. A close message, from
 * the window or posted when the main thread reports its end, leads to one shutdown sequence. That
 * order matters throughout: the thread must be over before anything it can reach is freed.
 */
#include "App/App.h"

#include "App/InputScript.h"
#include "Base/BlError.h"
#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Base/GamePaths.h"
#include "Base/LogSys.h"
#include "Font/Font.h"
#include "Font/Text/TextLib.h"
#include "Gfx/GfxSys.h"
#include "Input/DxInput.h"
#include "Input/InputEvent.h"
#include "Platform/Base/PlatBase.h"
#include "Platform/Media/PlatDisplay.h"
#include "Platform/Media/PlatWindow.h"
#include "Png/PngWriter.h"
#include "Res/IniFile.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

// Exists from InitPrimary until ExitProgram, which sets it back to null. Shutdown code can run on
// either side of that, hence the null checks before its use.
GLOBAL_CONTROL_BASE* global_control = nullptr;
plat::Window* main_window = nullptr;
void* app_instance = nullptr;
int16_t screen_width = 800, screen_height = 600;
// While non-zero, pointer input and MSG_ACTIVATE go to default handling, paint messages request no
// redraw, and the message loop polls without waiting. WinMain clears it only after the start
// signal, and the main thread can switch it through its outbox.
uint8_t window_suspended = 1;
int app_active = 0;
MAIN_THREAD* main_thread = nullptr;
// Set once the start signal is posted. It gates the outbox check in the message loop and tells
// StopMainThread whether an abandoned process should still start the closing program.
int16_t main_thread_running = 0;
plat::InstanceLock instance_mutex;
// An empty string means there is no error to show. The text sits in a static buffer, so it can
// still be shown after the error text library has been released.
char critical_error_text[APP_CRITICAL_TEXT_SIZE] = {};

namespace {

bool g_mainThreadEnded = false; // the main thread has reported its end (its 0x80 was taken)
bool g_closed = false;          // the shutdown sequence has run
bool g_programFailed = false;   // the main program returned -1 with a critical error to show
INPUT_SCRIPT_PLAYER* g_script = nullptr;

// Built-in texts for the media-search box, which comes before the error texts can be loaded.
constexpr const char* kNoMediaText =
    "The game's data files cannot be found. Insert the game disc and choose Retry, or choose Cancel to end.";

// Counts an empty library text as missing and answers the fallback. Callers can therefore use it
// before InitErrorText has run.
const char* ErrorTextOr(int32_t number, const char* fallback) {
    const char* t = ErrorText(number);
    return *t != '\0' ? t : fallback;
}

void BaseLibraryMessage(const char* message) {
    LogText(nullptr, LOG_ERROR, message);
}

// Reverse of the start order: InitBLMEM ran before InitBL, so the memory layer goes last.
void ShutDownBaseLibrary() {
    FreeBL();
    FreeBLMEM(nullptr);
}

// The main thread is alive but does not end: nothing it may use can be freed. The closing
// program still starts and the process ends here.
[[noreturn]] void AbandonProcess(bool closing) {
    LogError("MAIN: the main thread did not end in time; the process ends without releasing.");
    if (closing) StartClosingProgram();
    // std::_Exit runs no exit handlers or static destructors, which could touch data the live
    // thread still uses. It need not flush open streams either, so that is done by hand first.
    std::fflush(nullptr);
    std::_Exit(0);
}

void StopScript() {
    InputScriptStop(g_script);
    g_script = nullptr;
}

// Writes the frame last presented, not the one being drawn. Answers false when graphics are not
// up, no frame can be copied or the file cannot be written.
bool DumpFramePng(const char* path) {
    GFXSYS* g = gfxsys;
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    if (g == nullptr || !plat::CopyPresentedFrame(g->directDraw, &rgb, &w, &h)) return false;
    // quick compression: frame dumps are taken while the game runs
    return png::WriteFile(plat::ResolvePath(path), rgb.data(), w, h, png::Channels::kRgb, 3);
}

void DestroyGfx() {
    delete gfxsys;
    gfxsys = nullptr;
}

// What every end of WinMain after the window phase releases besides ExitProgram: the window and
// the video service, and the single-instance lock.
void ReleaseWindow() {
    if (main_window != nullptr) plat::WindowDestroy(main_window);
    main_window = nullptr;
    plat::VideoQuit();
}

void ReleaseInstance() {
    plat::InstanceLockRelease(&instance_mutex);
}

// The phases' shared failure handling after the window exists.
void FailAfterWindows() {
    // The thread is stopped first because it may hold on to all the rest. The error box comes
    // before the window is released, since main_window is its parent.
    StopMainThread();
    if (global_control != nullptr) global_control->ReleaseFontCtrl(); // its surfaces need the display
    DestroyGfx();
    ShowCriticalError();
    ExitProgram();
    ReleaseWindow();
    ReleaseInstance();
}

// Ends the main thread in two stages, first by request and then by ThreadStop, and only then
// releases what it used. It blocks inside the window procedure until done, and g_closed keeps a
// later close message from running it again.
void CloseSequence() {
    LogInfo("MAIN: EXIT requested. Stop set.");
    window_suspended = 1;
    if (global_control != nullptr) global_control->control_flags.Set(CONTROL_EXIT);
    StopScript();
    // The main thread's time to end on its own; it is over as soon as the thread reports its end.
    if (main_thread != nullptr && !g_mainThreadEnded) {
        TIMEOUT grace;
        TimeoutStart(&grace, APP_EXIT_GRACE_MS);
        while (!TimeoutExpired(&grace)) {
            // Taking the bits consumes them, so the end is recorded in g_mainThreadEnded. Without
            // that record the checks below would try to stop a thread that has already reported
            // its end.
            if (SignalTake(main_thread->thread.signals, 1) & SIG_OUTBOX_ENDED) {
                g_mainThreadEnded = true;
                break;
            }
            SleepMs(10);
        }
    }
    if (main_thread != nullptr && !g_mainThreadEnded &&
        ThreadStop(&main_thread->thread, APP_THREAD_STOP_MS) != 0)
        AbandonProcess(true);
    g_mainThreadEnded = true;
    // Must be read before StopMainThread frees main_thread and its result. WinMain turns it into
    // the exit code at the very end.
    g_programFailed =
        main_thread != nullptr && main_thread->result.load() == -1 && critical_error_text[0] != '\0';
    StopMainThread();
    if (global_control != nullptr) global_control->ReleaseFontCtrl(); // left by a main program that failed
    DestroyGfx();
    // Events left over are drained while the control object and its services still exist;
    // ExitProgram deletes them next.
    if (global_control != nullptr) global_control->PrgframeDrainEvents();
    ExitProgram();
    // Shown after the release but before the window is destroyed, so the box still has its parent.
    ShowCriticalError();
    if (main_window != nullptr) plat::WindowDestroy(main_window);
    main_window = nullptr;
    ReleaseInstance();
    StartClosingProgram();
    // Set last: WinMain's loop tests it right after dispatching and leaves without touching the
    // window or thread again.
    g_closed = true;
}

// The pointer grab of the settings file ([input] grab_pointer = ON or OFF); a start option that
// named it wins. Another value is reported and leaves the pointer free.
void ReadInputSettings(const char* file) {
    INIFILE* settings = INIFILE_Load(file);
    // A settings file that cannot be loaded is no error here; the pointer grab default stays as it
    // was.
    if (settings == nullptr) return;
    if (const char* v = INIFILE_Get(settings, "input", "grab_pointer")) {
        if (strcasecmp(v, "ON") == 0)
            plat::SetPointerGrabDefault(true);
        else if (strcasecmp(v, "OFF") == 0)
            plat::SetPointerGrabDefault(false);
        else
            LogError("MAIN: %s: [input] grab_pointer is \"%s\", neither ON nor OFF; the pointer stays free.",
                     file, v);
    }
    INIFILE_Free(settings);
}

// Takes over the event. If there is no control object or the queue refuses it, the event is freed
// here, so callers must not use it after the call.
void PushEvent(IOEVE* e) {
    if (global_control == nullptr || QueuePush(global_control->readeve, e, IOEVE_PUSH_SIZE) != 0) FreeMem(e);
}

// Turns one mouse message into a queued event for the main program. While suspended, or when no
// event can be had, the message goes to default handling instead, so input is dropped rather than
// reported as an error.
intptr_t PointerMessage(plat::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (window_suspended) return plat::DefWindowProc(window, message, wParam, lParam);
    IOEVE* e = NewEvent();
    if (e == nullptr) return plat::DefWindowProc(window, message, wParam, lParam);
    e->message = message;
    e->raw = static_cast<uint32_t>(lParam);
    e->key = static_cast<uint32_t>(wParam);
    // Both halves of lParam are signed 16-bit coordinates, so positions left of or above the
    // window stay negative. For example 0xFFFF000A gives x = 10 and y = -1.
    e->x = static_cast<int16_t>(lParam & 0xFFFF);
    e->y = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
    // A motion message names no button of its own, so the held buttons come from the wParam flags
    // and several can be set at once. For the other messages the button follows from the message
    // itself.
    if (message == plat::MSG_MOUSEMOVE) {
        e->type = IOEVE_MOUSE | IOEVE_POSITION | IOEVE_MOTION;
        if (wParam & plat::MK_LBUTTON) e->buttons |= IOBTN_LEFT | IOBTN_PRESSED;
        if (wParam & plat::MK_MBUTTON) e->buttons |= IOBTN_MIDDLE | IOBTN_PRESSED;
        if (wParam & plat::MK_RBUTTON) e->buttons |= IOBTN_RIGHT | IOBTN_PRESSED;
    } else {
        e->type = IOEVE_MOUSE | IOEVE_POSITION;
        // Marked before ApplyButtonMessage, which gets the event with the double-click bits
        // already in it.
        if (message == plat::MSG_LBUTTONDBLCLK) e->buttons = IOBTN_DOUBLE | IOBTN_LEFT;
        ApplyButtonMessage(e, message);
    }
    PushEvent(e);
    return 0;
}

} // namespace

// ---- texts ---------------------------------------------------------------------------------------
void SetCriticalError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Text longer than the buffer is cut and still ends in a zero. A new call replaces the earlier
    // error, so the last one set is the one shown.
    std::vsnprintf(critical_error_text, sizeof critical_error_text, format, args);
    va_end(args);
}

const char* ErrorText(int32_t number) {
    return TextLibGet(errtextlib, number);
}

// ---- phases --------------------------------------------------------------------------------------
int16_t InitPrimary() {
    // Answers 0, or 1 to 6 for the step that failed, with everything built so far already
    // released. Until the log exists each failure unwinds by hand; from then on ExitProgram does
    // it, as it needs the log for its closing report.
    if (InitBLMEM(nullptr, 0x10000) != 0) return 1;
    if (InitBL() != 0) {
        FreeBLMEM(nullptr);
        return 1;
    }
    // An active fail point takes the same path as a failed allocation. The nothrow form matters:
    // plain new would throw and never reach the null test below.
    global_control = plat::FailPoint("app.control") ? nullptr : new (std::nothrow) GLOBAL_CONTROL_BASE;
    if (global_control == nullptr || global_control->ok == 0) {
        delete global_control;
        global_control = nullptr;
        ShutDownBaseLibrary();
        return 2;
    }
    global_control->log = plat::FailPoint("app.log") ? nullptr
                                                     : LogCreate(LOGCFG_TRUNCATE | LOGCFG_REOPEN, LOGOUT_FILE,
                                                                 paths::PlayerFile(paths::kLogFile).c_str());
    if (global_control->log == nullptr) {
        delete global_control;
        global_control = nullptr;
        ShutDownBaseLibrary();
        return 3;
    }
    LogSetDefault(global_control->log);
    LogInfo("%s", APP_TITLE);
    // Set only now because BaseLibraryMessage writes to the log. ExitProgram detaches it again
    // before the log is destroyed.
    SetMessageCallback(BaseLibraryMessage);
    SetOutputs(BLERR_OUT_CALLBACK);
    if (global_control->InitReadeve() != 0) {
        ExitProgram();
        return 4;
    }
    LogInfo("%s Version: %s %s (build: %d)", APP_EDITION, APP_VERSION, APP_BUILD_DATE, APP_BUILD);
    ResetProgramFiles();
    if (global_control->InitFileCtrl(APP_CONFIG_FILE, program_files, PROGRAM_FILE_COUNT) != 0) {
        ExitProgram();
        return 5;
    }
    ReadInputSettings(APP_CONFIG_FILE);
    FILECTRL* files = global_control->file_ctrl;
    if (!files->IsMediaSearchOn()) return 0;
    files->SkipFloppiesOn();
    // Each Retry searches the drives anew, so a disc inserted meanwhile is found. Any other answer
    // releases everything and ends the start with 6.
    for (;;) {
        if (files->FindOnDrives(APP_CONFIG_FILE) != nullptr) return 0;
        // The error texts are not loaded yet: the box says it in the program's own words then.
        if (plat::MessageBox(main_window, ErrorTextOr(1, kNoMediaText), ErrorTextOr(2, APP_TITLE),
                             plat::MSGBOX_RETRYCANCEL) != plat::MSGBOX_ANSWER_RETRY) {
            ExitProgram();
            return 6;
        }
    }
}

bool InitWindows(const char* className, const char* windowName) {
    (void)className; // the platform layer has one kind of window
    int screenW = 0, screenH = 0;
    // If the video service does not start, main_window keeps its null from WinMain, so the one
    // check below covers both failures. On false the caller must run FailAfterWindows, as nothing
    // is released here.
    if (plat::VideoInit())
        main_window = plat::WindowCreate(windowName, WindowProcedure, nullptr, &screenW, &screenH);
    if (main_window == nullptr) {
        // Without a window there is no display either: say so rather than end without a word.
        SetCriticalError("%s", ErrorTextOr(4, "The display cannot be started."));
        LogError("%s", critical_error_text);
        return false;
    }
    gfxsys = plat::FailPoint("app.gfxsys") ? nullptr : new (std::nothrow) GFXSYS;
    if (gfxsys == nullptr) {
        SetCriticalError("new GFXSYS: %s", ErrorText(3));
        LogError("%s", critical_error_text);
        return false;
    }
    const int16_t r =
        gfxsys->Startup(main_window, screen_width, screen_height, GFX_TYPE_16, GFX_DOUBLE_BUFFER);
    if (r != 1) {
        // Startup answers 1 for success. A result of -2 selects text 5, and any other failure,
        // such as 0, selects text 4.
        SetCriticalError("%s", ErrorText(r == -2 ? 5 : 4));
        LogError("%s", critical_error_text);
        return false;
    }
    return true;
}

// Creates the thread first, still waiting, then the services it will use. It must not get its
// start signal before this returns 0. The error texts must be loaded by now, since these failures
// have no built-in wording.
int16_t InitSecondary(MAIN_PROGRAM mainProgram) {
    main_thread = MainThreadCreate(mainProgram, global_control);
    g_mainThreadEnded = false;
    if (main_thread == nullptr) {
        LogError("MAIN: Cannot start main thread.");
        SetCriticalError("%s", ErrorText(6));
        LogError("%s", critical_error_text);
        StopMainThread();
        return -1;
    }
    LogInfo("MAIN: Thread init and started.");
    global_control->vekt = VektCreate(64);
    if (global_control->vekt == nullptr) {
        LogError("MAIN: Cannot init vekt callback system.");
        SetCriticalError("%s", ErrorText(7));
        LogError("%s", critical_error_text);
        StopMainThread();
        return -1;
    }
    if (VektCreateDefaultChannels(global_control->vekt) != 0) {
        LogError("MAIN: Cannot generate vekt default callbacks.");
        SetCriticalError("%s", ErrorText(8));
        LogError("%s", critical_error_text);
        StopMainThread();
        return -1;
    }
    LogInfo("MAIN: Vekt control ready.");
    // The waiting main thread is stopped on the failures below as well (WinMain frees what it
    // could reach next).
    if (global_control->InitGsnd(main_window) != 0) {
        SetCriticalError("%s\n%s", ErrorText(12), ErrorText(4));
        LogError("%s", critical_error_text);
        return -1;
    }
    if (global_control->InitDXInput(main_window, app_instance) != 0) {
        SetCriticalError("%s\n%s", ErrorText(9), ErrorText(4));
        LogError("%s", critical_error_text);
        return -1;
    }
    if (global_control->InitFontCtrl(program_fonts, PROGRAM_FONT_COUNT) != 0) {
        SetCriticalError("%s", ErrorText(11));
        LogError("%s", critical_error_text);
        return -1;
    }
    return 0;
}

// Can be called again after the thread is gone: main_thread is null then and only the control
// object's part is repeated. The thread received global_control, so vekt is destroyed only after
// it has stopped; if it will not stop, the process ends here instead.
void StopMainThread() {
    if (main_thread != nullptr) {
        // A thread still waiting for its start ends on the stop request as well.
        if (!g_mainThreadEnded && ThreadStop(&main_thread->thread, APP_THREAD_STOP_MS) != 0)
            AbandonProcess(main_thread_running != 0);
        g_mainThreadEnded = true;
        MainThreadFree(main_thread);
        main_thread = nullptr;
    }
    main_thread_running = 0;
    if (global_control != nullptr) {
        VektDestroy(global_control->vekt);
        global_control->vekt = nullptr;
        global_control->registered_callback = nullptr;
    }
}

// Releases the services, then the log, the control object and the base library, in that order.
// Answers 0, -2 when the log could not be closed, or -1 when the base library or memory layer
// reports a failure; -1 replaces -2.
int16_t ExitProgram() {
    int16_t result = 0;
    if (global_control != nullptr) {
        global_control->ReleaseText();
        global_control->ReleaseErrorText();
        global_control->ReleaseFileCtrl();
        global_control->ReleaseReadeve();
        global_control->ReleaseDXInput();
        global_control->ReleaseGsnd();
        global_control->ReleaseFrameList();
    }
    BLMEM_STATISTICS stats{};
    // Read while the log can still take the line, so it does not count the releases that follow.
    GetMemStatistics(&stats);
    LogInfo("MEMORY RESULT: Highest memory: %ld, GetMem %lu <--> %lu FreeMem",
            static_cast<long>(stats.highest_memory), static_cast<unsigned long>(stats.getmem_count),
            static_cast<unsigned long>(stats.freemem_count));
    // The callback writes to the log, so it must be gone before LogDestroy. Base library messages
    // from here on go to the console.
    SetMessageCallback(nullptr);
    SetOutputs(BLERR_OUT_CONSOLE);
    if (global_control != nullptr) {
        if (global_control->log != nullptr && LogDestroy(global_control->log) != 0)
            result = static_cast<int16_t>(0xFFFE);
        global_control->log = nullptr;
        delete global_control;
        global_control = nullptr;
    }
    if (FreeBL() != 0) result = -1;
    if (FreeBLMEM(nullptr) != 0) result = -1;
    return result;
}

// Does nothing when no error is set. The text is not cleared, so a second call would show the box
// again.
void ShowCriticalError() {
    if (critical_error_text[0] == '\0') return;
    char caption[64];
    std::snprintf(caption, sizeof caption, "%s v%s -- Critical Error", APP_TITLE, APP_VERSION);
    plat::MessageBox(main_window, critical_error_text, caption, plat::MSGBOX_OK);
}

// True when this process now holds the lock. WinMain asks before creating a window, so a second
// instance ends without ever opening one.
bool CheckSingleInstance(const char* name) {
    return plat::InstanceLockTake(name, &instance_mutex) != 0;
}

// Reports to stderr because CloseSequence has already destroyed the log by this point. A failure
// changes nothing else in the shutdown.
void StartClosingProgram() {
    plat::Process p;
    const int rc = plat::StartProcess(APP_CLOSING_COMMAND, nullptr, false, &p);
    if (rc != 0)
        std::fprintf(stderr, "%s: cannot start the closing program (%s)\n", APP_TITLE, std::strerror(rc));
}

// ---- window procedure ----------------------------------------------------------------------------
intptr_t WindowProcedure(plat::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case plat::MSG_DESTROY:
        plat::PostQuit(0);
        return plat::DefWindowProc(window, message, wParam, lParam);
    case plat::MSG_ACTIVATE:
        // Activation during start or shutdown must not change the flags the main program reads.
        if (window_suspended) return plat::DefWindowProc(window, message, wParam, lParam);
        app_active = static_cast<int>(wParam);
        if (global_control != nullptr) {
            // Only the low 16 bits tell active from inactive here, while app_active keeps the
            // whole value.
            if ((wParam & 0xFFFF) != 0)
                global_control->control_flags.Clear(CONTROL_INACTIVE);
            else
                global_control->control_flags.Set(CONTROL_INACTIVE);
        }
        return 0;
    case plat::MSG_PAINT:
        // Nothing is drawn here; the flag only asks for a redraw.
        if (!window_suspended && app_active != 0 && global_control != nullptr)
            global_control->control_flags.Set(CONTROL_REDRAW);
        return plat::DefWindowProc(window, message, wParam, lParam);
    case plat::MSG_ACTIVATEAPP:
        // Unlike MSG_ACTIVATE, this is recorded even while suspended, so app_active is current
        // when the window resumes.
        app_active = static_cast<int>(wParam);
        return plat::DefWindowProc(window, message, wParam, lParam);
    case plat::MSG_MOUSEMOVE:
    case plat::MSG_LBUTTONDOWN:
    case plat::MSG_LBUTTONUP:
    case plat::MSG_RBUTTONDOWN:
    case plat::MSG_RBUTTONUP:
    case plat::MSG_MBUTTONDOWN:
    case plat::MSG_MBUTTONUP:
    case plat::MSG_LBUTTONDBLCLK:
        return PointerMessage(window, message, wParam, lParam);
    case plat::MSG_CLOSE:
        // Default handling is skipped because CloseSequence destroys the window itself, after the
        // main thread and graphics are gone.
        if (!g_closed) CloseSequence();
        return 0;
    default:
        return plat::DefWindowProc(window, message, wParam, lParam);
    }
}

// ---- the program ---------------------------------------------------------------------------------
int WinMain(const APP_START& start) {
    // All state is set anew, so nothing depends on the initial values of the globals.
    critical_error_text[0] = '\0';
    window_suspended = 1;
    app_instance = nullptr;
    app_active = 0;
    main_window = nullptr;
    main_thread = nullptr;
    main_thread_running = 0;
    g_mainThreadEnded = false;
    g_closed = false;
    g_programFailed = false;
    if (start.keepLog) {
        LogAllOn();
        LogFileOn();
    } else {
        LogAllOff();
        LogFileOff();
    }

    // No box and no cleanup: InitPrimary has released everything, and the control object and log
    // may not exist.
    if (InitPrimary() != 0) return 0;
    LogInfo("MAIN: Primary init done.");
    if (global_control->InitErrorText() != 0) {
        LogInfo("MAIN: Error Text File init failed.");
        // Fixed wording, since the file that failed to load is the one holding the error texts.
        SetCriticalError("Unable to load error.txt File!");
        ShowCriticalError();
        ExitProgram();
        return 0;
    }
    if (!CheckSingleInstance(APP_TITLE)) {
        SetCriticalError("%s %s", APP_TITLE, ErrorText(10));
        ShowCriticalError();
        // The instance lock belongs to the other process, so unlike later exits this one does not
        // release it.
        ExitProgram();
        return WINMAIN_ANOTHER_INSTANCE;
    }
    if (!InitWindows("Generic class", APP_TITLE)) {
        LogInfo("MAIN: Windows init failed.");
        FailAfterWindows();
        return 0;
    }
    LogInfo("MAIN: Windows init done.");
    if (InitSecondary(start.mainProgram) != 0) {
        FailAfterWindows();
        return 0;
    }
    LogInfo("MAIN: Secondary init done.");

    // Every service is ready now, so the waiting thread may run. Unsuspending comes after the
    // signal, and only from then on does pointer input reach the queue.
    SignalPost(main_thread->thread.signals, SIG_INBOX_START, 1);
    main_thread_running = 1;
    window_suspended = 0;
    if (start.inputScript != nullptr && !start.inputScript->empty()) {
        SCRIPT_HOST host;
        host.pointer = DXInputPointer;
        host.mousePolls = DXInputMousePolls;
        host.dumpFrame = DumpFramePng;
        g_script = InputScriptStart(*start.inputScript, host);
        // A script that cannot start is only logged; the program goes on with normal input.
        if (g_script == nullptr) LogError("MAIN: Cannot start the input script.");
    }

    int result = 0;
    for (;;) {
        plat::Msg m{};
        // Waiting for the next message instead of spinning: a frame handed over, any input and the
        // main thread's end (it posts a null message after its exit signal) wake the wait at once;
        // the outbox is looked at least every 100 ms.
        if (plat::PeekMessage(&m, window_suspended ? 0 : 100)) {
            if (m.message == plat::MSG_QUIT) {
                result = static_cast<int>(m.wParam);
                break;
            }
            plat::DispatchMessage(main_window, m);
            // CloseSequence ran inside the dispatch, so the window and thread objects are gone and
            // the loop must not go on to the outbox.
            if (g_closed) break;
        }
        if (main_thread_running && main_thread != nullptr) {
            const uint32_t bits = SignalTake(main_thread->thread.signals, 1);
            // If one take brings both bits, resume wins because it is tested second.
            if (bits & SIG_OUTBOX_SUSPEND) window_suspended = 1;
            if (bits & SIG_OUTBOX_RESUME) window_suspended = 0;
            if (bits & SIG_OUTBOX_ENDED) {
                LogInfo("MAIN got EXITING flag.");
                // The end bit was consumed by the take above, so CloseSequence could wait for it
                // in vain; this flag lets it skip the wait. The posted close message then runs the
                // shutdown through the window procedure, as a user's close would.
                g_mainThreadEnded = true;
                main_thread_running = 0;
                window_suspended = 1;
                plat::PostMessage(main_window, plat::MSG_CLOSE, 0, 0);
            }
        }
    }
    if (!g_closed) {
        // The quit message came without the close sequence (the window went another way).
        CloseSequence();
    }
    // CloseSequence destroys the window but leaves the video service running, so it is ended here.
    plat::VideoQuit();
    ReleaseInstance();
    if (g_closed) return g_programFailed ? WINMAIN_PROGRAM_FAILED : 0;
    return result;
}
