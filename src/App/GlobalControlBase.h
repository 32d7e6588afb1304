// GLOBAL_CONTROL_BASE: the one object through which the game's modules reach the shared services:
// the program frames and the callback system, the log, the input event queue, the file control
// with the program's file table, the font manager, the two text libraries, the sound-effect
// player and the control flags through which the window thread tells the main thread to redraw,
// pause or exit. One instance exists per process (`global_control`, App.h).
//
// Members are made by Init* operations (0, or -1 after a logged message) and freed by Release*
// operations, which accept a member that is missing and leave its field null. The window thread
// fills the object before the main thread starts and empties it after the main thread has ended;
// while both run, the window thread touches only the control flags and the event queue (push).
#pragma once

#include "App/Vekt.h"
#include "Containers/List.h"
#include "Res/FileCtrl.h"

#include <atomic>
#include <cstdint>

struct LOG;
struct MTX_QLIST;
struct IOEVE;
class QUIFONTCTRL_BASE;
class FCFLIB_TEXT;
class QUISND;
class DXINPUT;

namespace plat {
struct Window;
}

// ---- control flags -----------------------------------------------------------------------------
enum : uint32_t {
    CONTROL_REDRAW = 1,   // window thread on a paint message while active: redraw everything
    CONTROL_INACTIVE = 2, // window deactivated (cleared when activated): the game pauses
    CONTROL_EXIT = 4,     // window closing: every loop ends
};

// One word of bits set by the window thread and tested and cleared by the main thread. Single
// bits change atomically, so neither thread loses the other's bit.
class CONTROL_FLAGS {
public:
    void Set(uint32_t bits) { word.fetch_or(bits); }
    void SetAll() { word.store(0xFFFFFFFFu); }
    void Clear(uint32_t bits) { word.fetch_and(~bits); }
    void ClearAll() { word.store(0); }
    bool Test(uint32_t bits) const { return (word.load() & bits) != 0; }
    uint32_t Get() const { return word.load(); }

private:
    std::atomic<uint32_t> word{0};
};

// ---- the program's tables ----------------------------------------------------------------------
constexpr int16_t PROGRAM_FILE_COUNT = 34;
enum : int32_t {
    FILE_ID_ERROR_TEXTS = 1,
    FILE_ID_GENERIC_TEXTS = 2,
    FILE_ID_LOGO = 4,
    FILE_ID_FIRST_SCREEN = 21, // the containers of the menus, lists and requesters ...
    FILE_ID_LAST_SCREEN = 31,  // ... "data\gfx\corvmain.bcf" to "data\gfx\winner.bcf"
    FILE_ID_SOUND_FX = 32,
};
// The program file table (ids 0 .. 33). FILECTRL marks the entries it locates, so a start-up
// begins with ResetProgramFiles.
extern PRGFILE program_files[PROGRAM_FILE_COUNT];
void ResetProgramFiles();

constexpr int16_t PROGRAM_FONT_COUNT = 8;
enum : int32_t {
    FONT_STD12 = 0,
    FONT_STD16,
    FONT_CONSOLE,
    FONT_MAEL12,
    FONT_MAEL14,
    FONT_MAEL14_W,
    FONT_MAEL18,
    FONT_MAEL18_W
};
// The font table: the count, then a (glyph container, metrics) pair of file ids per font.
extern const int16_t program_fonts[1 + 2 * PROGRAM_FONT_COUNT];

// ---- program frames ----------------------------------------------------------------------------
// Frame ids
enum : int16_t { PRGFRAME_GAME_SCREEN = 2 };

class CALLBACK_INFODATA : public LIST_NODE {
public:
    int16_t result = -1;
    uint16_t reserved[2] = {0, 0};
    VEKT_CALLBACK callback = nullptr;
    void* user_data = nullptr;
    int16_t id = -1;
    void* owner = nullptr;
};

// The input channels a frame's callback is registered on, in this order.
constexpr int32_t PRGFRAME_INPUT_CHANNELS[] = {0, 3, 2, 5, 6, 12, 7, 8};

// The keyboard and mouse input object (null until the secondary start-up phase made it; the game
// screen may make it anew).
extern DXINPUT* dx_input;

class GLOBAL_CONTROL_BASE {
public:
    GLOBAL_CONTROL_BASE();  // ok set once the frame list exists
    ~GLOBAL_CONTROL_BASE(); // frees the frame list header (frames still in it are not freed one by one)
    GLOBAL_CONTROL_BASE(const GLOBAL_CONTROL_BASE&) = delete;
    GLOBAL_CONTROL_BASE& operator=(const GLOBAL_CONTROL_BASE&) = delete;

    int16_t InitReadeve();
    void ReleaseReadeve(); // the queue and every event still in it
    int16_t InitFileCtrl(const char* configFile, PRGFILE* table, int16_t entries);
    void ReleaseFileCtrl();
    int16_t InitFontCtrl(const int16_t* table, int16_t count);
    void ReleaseFontCtrl();
    void ReleaseViewCtrl();
    void ReleaseAnimCtrl();
    // The generic texts from the file fileName (the process-wide `textlib` as well).
    int16_t InitText(const char* fileName);
    // The error texts from the file of id 1 (the process-wide `errtextlib` as well).
    int16_t InitErrorText();
    void ReleaseText();
    void ReleaseErrorText();
    // The keyboard and mouse input over the window, the mouse read through it as well (`dx_input`).
    int16_t InitDXInput(plat::Window* window, void* instance);
    void ReleaseDXInput();
    int16_t InitGsnd(plat::Window* window);
    void ReleaseGsnd();
    void ReleaseFrameList();
    // The full path of the file table entry, or null.
    const char* FileNameById(int32_t id);

    // Program frames and input dispatch.
    int16_t PRGFRAME_AddNewFrame(void* owner, int16_t id, VEKT_CALLBACK callback, void* userData);
    void PrgframeRemove(int16_t id);
    void PrgframeSetResult(int16_t value);
    int16_t PrgframeGetResult() const;
    // Main thread, once per pass: every queued event to the channel of its message, then freed.
    void PrgframeDispatchEvents();
    void PrgframeDrainEvents();

    uint8_t ok;
    VEKT_CALLBACK registered_callback;
    List* prgframe_list;
    CALLBACK_INFODATA* active_frame;
    LOG* log;
    VEKT_CONTROL* vekt;
    MTX_QLIST* readeve;
    FILECTRL* file_ctrl;
    QUIFONTCTRL_BASE* font_ctrl;
    void* view_ctrl;    // not made by this program
    void* default_view; // not made by this program
    void* anim_ctrl;    // not made by this program
    FCFLIB_TEXT* textlib;
    FCFLIB_TEXT* errtextlib;
    QUISND* gsnd;
    CONTROL_FLAGS control_flags;
};
