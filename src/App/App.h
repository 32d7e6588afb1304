// The game program's frame: the start-up in its phases, the window and its window procedure, the
// message loop on the process's first thread (the window thread) while the game runs on the main
// thread, and the orderly shutdown that ends by starting the video player with the closing films.
//
// The window thread never draws and never runs game logic: it turns pointer messages into input
// events, reflects activation, painting and close requests into the control flags of the global
// control object, and watches the main thread's signal box.
#pragma once

#include "App/GlobalControlBase.h"
#include "App/MainThread.h"
#include "Platform/Base/PlatProcess.h"

#include <cstdint>
#include <vector>

struct SCRIPT_STEP;

namespace plat {
struct Window;
}

// ---- version ------------------------------------------------------------------------------------
constexpr const char* APP_TITLE = "CORVELLAN";
constexpr const char* APP_VERSION = "1.0";
constexpr int APP_BUILD = 11;
constexpr const char* APP_BUILD_DATE = "17-SEPTEMBER-2001";
constexpr const char* APP_EDITION = "Retail";
constexpr const char* APP_CONFIG_FILE = "corvellan.ini";
// The closing program, started when the game ends.
constexpr const char* APP_CLOSING_COMMAND = "cinebox.exe 2 data\\video\\Extro.mpg data\\video\\Credits.mpg";

constexpr int APP_CRITICAL_TEXT_SIZE = 512;
constexpr uint32_t APP_EXIT_GRACE_MS = 1000;  // the main thread's time to leave its loops on its own
constexpr uint32_t APP_THREAD_STOP_MS = 5000; // then the longest wait for its end
constexpr int WINMAIN_ANOTHER_INSTANCE = -1;  // WinMain's result when another copy runs
// WinMain's result when the main program could not start the game (a data file it cannot do
// without is missing or damaged) and said so in the critical-error box.
constexpr int WINMAIN_PROGRAM_FAILED = 3;

// ---- process-wide values -------------------------------------------------------------------------
extern GLOBAL_CONTROL_BASE* global_control;
extern plat::Window* main_window;
extern void* app_instance;
extern int16_t screen_width, screen_height;
extern uint8_t window_suspended;
extern int app_active;
extern MAIN_THREAD* main_thread;
extern int16_t main_thread_running;
extern plat::InstanceLock instance_mutex;
// The text of a fatal error, shown before the program ends. Written by the window thread during
// the start-up and by the main program before it returns; read by the window thread afterwards.
extern char critical_error_text[APP_CRITICAL_TEXT_SIZE];

// Fills critical_error_text (printf format), cut to fit: the texts come from data files.
void SetCriticalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Error text `number` of errtextlib ("" when it is missing).
const char* ErrorText(int32_t number);

// ---- start options -----------------------------------------------------------------------------
struct APP_START {
    MAIN_PROGRAM mainProgram = nullptr; // what the main thread runs
    bool keepLog = false;               // leave the log on ("LOGFILE.TXT"); the game switches it off
    // Scripted input (InputScript.h) played from the start signal on, or null.
    const std::vector<SCRIPT_STEP>* inputScript = nullptr;
};

// The program: the start-up phases, the message loop until the quit message, the shutdown.
// Returns WINMAIN_ANOTHER_INSTANCE when another copy runs, WINMAIN_PROGRAM_FAILED when the main
// program failed with a critical error, 0 after every other start-up failure and after the
// orderly end.
int WinMain(const APP_START& start);

// The phases and operations of WinMain (exposed for the tests).
int16_t InitPrimary();
bool InitWindows(const char* className, const char* windowName);
int16_t InitSecondary(MAIN_PROGRAM mainProgram);
void StopMainThread();
int16_t ExitProgram();
void ShowCriticalError();
bool CheckSingleInstance(const char* name);
intptr_t WindowProcedure(plat::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// The closing program's start (not waited for).
void StartClosingProgram();
