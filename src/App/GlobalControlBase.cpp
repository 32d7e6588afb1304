/*
 * Makes, hands out and frees the services that one GLOBAL_CONTROL_BASE object holds, and runs the
 * program frames through which input events reach the game. The Init operations have an order: the
 * event queue comes before the input object that is given it, and the file control before the
 * fonts and error texts that find their files through it. Events popped from readeve go by channel
 * through vekt to the callback that PRGFRAME_AddNewFrame registered, and are then freed. The file
 * table, dx_input and the two process-wide text pointers are shared beyond the object.
 */
#include "App/GlobalControlBase.h"

#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Font/Font.h"
#include "Font/Text/TextLib.h"
#include "Input/DxInput.h"
#include "Input/InputEvent.h"
#include "Platform/Base/PlatBase.h"
#include "Sound/QuiSnd.h"

#include <cstring>
#include <new>

DXINPUT* dx_input = nullptr;

namespace {

// The position in this list is the file id, so moving or inserting an entry means changing the
// FILE_ID_ constants and program_fonts too: position 4 is logo.gro (FILE_ID_LOGO), position 32 is
// fx.bcf (FILE_ID_SOUND_FX).
constexpr const char* kProgramFileNames[PROGRAM_FILE_COUNT] = {
    "INVALID.???",
    "data\\text\\error.txt",
    "data\\text\\generic.txt",
    "data\\gfx\\quindar.gro",
    "data\\gfx\\logo.gro",
    "data\\font\\std12.bcf",
    "data\\font\\std12.txt",
    "data\\font\\std16.bcf",
    "data\\font\\std16.txt",
    "data\\font\\console.bcf",
    "data\\font\\console.txt",
    "data\\font\\mael12.bcf",
    "data\\font\\mael12.txt",
    "data\\font\\mael14.bcf",
    "data\\font\\mael14.txt",
    "data\\font\\mael14_w.bcf",
    "data\\font\\mael14_w.txt",
    "data\\font\\mael18.bcf",
    "data\\font\\mael18.txt",
    "data\\font\\mael18_w.bcf",
    "data\\font\\mael18_w.txt",
    "data\\gfx\\corvmain.bcf",
    "data\\gfx\\corvopti.bcf",
    "data\\gfx\\ingamebutton.bcf",
    "data\\gfx\\igamereq.bcf",
    "data\\gfx\\1btnreq.bcf",
    "data\\gfx\\2btnreq.bcf",
    "data\\gfx\\ridlist.bcf",
    "data\\gfx\\ceremony.bcf",
    "data\\gfx\\hscore.bcf",
    "data\\gfx\\loadlist.bcf",
    "data\\gfx\\winner.bcf",
    "data\\snd\\fx.bcf",
    "data\\snd\\musik.bcf",
};

} // namespace

PRGFILE program_files[PROGRAM_FILE_COUNT];

void ResetProgramFiles() {
    for (int i = 0; i < PROGRAM_FILE_COUNT; ++i) {
        PRGFILE& f = program_files[i];
        // Clearing comes first: it wipes what an earlier start-up left in the entry, and the -1 in
        // path_index has to be written after it or it would end as 0.
        std::memset(&f, 0, sizeof f);
        // One byte less than the field is copied, so the last zero from the memset stays as
        // terminator even for a name that fills the field.
        std::strncpy(f.name, kProgramFileNames[i], sizeof f.name - 1);
        f.flags = 0;
        f.path_index = -1;
        f.reserved = 0;
    }
}

// Font f has its pair at positions 1 + 2 * f and 2 + 2 * f. FONT_STD12 (0) reads ids 5 and 6,
// std12.bcf and std12.txt; FONT_MAEL18_W (7) reads positions 15 and 16, ids 19 and 20. A new font
// has to be entered here, in the FONT_ enum and in PROGRAM_FONT_COUNT alike.
const int16_t program_fonts[1 + 2 * PROGRAM_FONT_COUNT] = {
    PROGRAM_FONT_COUNT, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

// ---- construction ------------------------------------------------------------------------------
GLOBAL_CONTROL_BASE::GLOBAL_CONTROL_BASE()
    : ok(0), registered_callback(nullptr), prgframe_list(nullptr), active_frame(nullptr), log(nullptr),
      vekt(nullptr), readeve(nullptr), file_ctrl(nullptr), font_ctrl(nullptr), view_ctrl(nullptr),
      default_view(nullptr), anim_ctrl(nullptr), textlib(nullptr), errtextlib(nullptr), gsnd(nullptr) {
    control_flags.ClearAll();
    // When FailPoint answers true the allocation is skipped and the same path runs as when memory
    // is short; several Init operations below use it likewise. Here that path leaves ok at 0,
    // which is how the creator learns of the failure.
    prgframe_list = plat::FailPoint("app.framelist") ? nullptr : new (std::nothrow) List;
    if (prgframe_list == nullptr) {
        LogError("GLOBAL_CONTROL_BASE: Cannot alloc prgframe_list.");
        return;
    }
    control_flags.ClearAll();
    ok = 1;
}

GLOBAL_CONTROL_BASE::~GLOBAL_CONTROL_BASE() {
    ReleaseFrameList();
}

// ---- members -----------------------------------------------------------------------------------
int16_t GLOBAL_CONTROL_BASE::InitReadeve() {
    // The field is overwritten without a release, so call this only while no queue is held.
    readeve = plat::FailPoint("app.readeve") ? nullptr : QueueCreate();
    if (readeve == nullptr) {
        LogError("GLOBAL_CONTROL_BASE::InitReadeve: Cannot alloc mtx_qlist.");
        return -1;
    }
    return 0;
}

void GLOBAL_CONTROL_BASE::ReleaseReadeve() {
    if (readeve == nullptr) return;
    QueueDestroy(readeve, 1);
    readeve = nullptr;
}

int16_t GLOBAL_CONTROL_BASE::InitFileCtrl(const char* configFile, PRGFILE* table, int16_t entries) {
    file_ctrl = plat::FailPoint("app.filectrl") ? nullptr : new (std::nothrow) FILECTRL;
    if (file_ctrl == nullptr) {
        LogError("GLOBAL_CONTROL_BASE::InitFileCtrl: Cannot alloc FILECTRL.");
        return -1;
    }
    if (file_ctrl->ok == 0) {
        LogError("GLOBAL_CONTROL_BASE::InitFileCtrl: Cannot init FILECTRL.");
        // The object exists although it reports a failed set-up, so it is released here and
        // file_ctrl is null again, just as after a failed allocation.
        ReleaseFileCtrl();
        return -1;
    }
    file_ctrl->Init();
    file_ctrl->LoadConfig(configFile);
    file_ctrl->SetFileTable(table, entries);
    return 0;
}

void GLOBAL_CONTROL_BASE::ReleaseFileCtrl() {
    if (file_ctrl == nullptr) return;
    file_ctrl->Release();
    delete file_ctrl;
    file_ctrl = nullptr;
}

// Fonts are loaded through file_ctrl, so InitFileCtrl has to come first. Each failure after the
// allocation releases the manager again, which leaves font_ctrl either loaded or null. With a
// count of 0 the test for font 0 is skipped.
int16_t GLOBAL_CONTROL_BASE::InitFontCtrl(const int16_t* table, int16_t count) {
    font_ctrl = plat::FailPoint("app.fontctrl") ? nullptr : new (std::nothrow) QUIFONTCTRL_BASE(count);
    if (font_ctrl == nullptr) {
        LogError("GLOBAL_CONTROL_BASE::InitFontCtrl: Cannot alloc FONTCTRL.");
        return -1;
    }
    if (!font_ctrl->ok) {
        LogError("GLOBAL_CONTROL_BASE::InitFontCtrl: Cannot alloc font list.");
        ReleaseFontCtrl();
        return -1;
    }
    if (font_ctrl->LoadFonts(file_ctrl, table) != 0) {
        LogError("GLOBAL_CONTROL_BASE::InitFontCtrl: Cannot init FONTCTRL.");
        ReleaseFontCtrl();
        return -1;
    }
    if (count > 0 && font_ctrl->GetFont(0) == nullptr) {
        ReleaseFontCtrl(); // a manager without its first font is of no use to anybody
        return -1;
    }
    LogInfo("GLOBAL_CONTROL_BASE: FONT MANAGER initialized.");
    return 0;
}

void GLOBAL_CONTROL_BASE::ReleaseFontCtrl() {
    delete font_ctrl;
    font_ctrl = nullptr;
}

// This program makes no view or animation control; the operations exist for the main program's
// orderly end, which calls them and finds nothing.
void GLOBAL_CONTROL_BASE::ReleaseViewCtrl() {
    view_ctrl = nullptr;
    default_view = nullptr;
}

void GLOBAL_CONTROL_BASE::ReleaseAnimCtrl() {
    anim_ctrl = nullptr;
}

// The old library goes first, so a failed load leaves no texts at all rather than the earlier
// ones. Inside this class textlib means the member and ::textlib the process-wide pointer; the
// latter is set only after Load succeeded, so other modules do not find a half-loaded library
// there.
int16_t GLOBAL_CONTROL_BASE::InitText(const char* fileName) {
    ReleaseText();
    textlib = new (std::nothrow) FCFLIB_TEXT;
    if (textlib == nullptr) {
        LogError("GLOBAL_CONTROL_BASE::InitText: Cannot alloc textlib.");
        return -1;
    }
    // A null name counts as a failed load: the test order keeps it from reaching Load, and the new
    // library is freed again.
    if (fileName == nullptr || textlib->Load(fileName, 16) != 0) {
        LogError("GLOBAL_CONTROL_BASE::InitText: Cannot load textlib.");
        ReleaseText();
        return -1;
    }
    ::textlib = textlib;
    return 0;
}

int16_t GLOBAL_CONTROL_BASE::InitErrorText() {
    ReleaseErrorText();
    errtextlib = new (std::nothrow) FCFLIB_TEXT;
    if (errtextlib == nullptr) {
        LogError("GLOBAL_CONTROL_BASE::InitText: Cannot alloc errtextlib.");
        return -1;
    }
    // FileNameById gives null while file_ctrl is missing, so a call made before InitFileCtrl ends
    // in the error branch below.
    const char* path = FileNameById(FILE_ID_ERROR_TEXTS);
    if (path == nullptr || errtextlib->Load(path, 16) != 0) {
        LogError("GLOBAL_CONTROL_BASE::InitText: Cannot load errtextlib.");
        ReleaseErrorText();
        return -1;
    }
    ::errtextlib = errtextlib;
    return 0;
}

void GLOBAL_CONTROL_BASE::ReleaseText() {
    if (textlib == nullptr) return;
    // The process-wide pointer is cleared before the delete, and only if it still points to this
    // library; one that was set there by somebody else stays.
    if (::textlib == textlib) ::textlib = nullptr;
    delete textlib;
    textlib = nullptr;
}

void GLOBAL_CONTROL_BASE::ReleaseErrorText() {
    if (errtextlib == nullptr) return;
    if (::errtextlib == errtextlib) ::errtextlib = nullptr;
    delete errtextlib;
    errtextlib = nullptr;
}

// The input object is given readeve as it stands, so InitReadeve has to run before this. An object
// whose ok is 0 stays in dx_input until ReleaseDXInput deletes it.
int16_t GLOBAL_CONTROL_BASE::InitDXInput(plat::Window* window, void* instance) {
    LogInfo("GLOBAL_CONTROL_BASE: USE DX_INPUT_FOR_MOUSE");
    dx_input = plat::FailPoint("app.dxinput") ? nullptr
                                              : new (std::nothrow) DXINPUT(window, instance, true, readeve);
    if (dx_input == nullptr) {
        LogError("GLOBAL_CONTROL_BASE: DXInput failed.");
        return -1;
    }
    if (dx_input->ok == 0) {
        LogError("GLOBAL_CONTROL_BASE: DXInput failed to initialize!");
        return -1;
    }
    LogInfo("GLOBAL_CONTROL_BASE: DXInput initialized.");
    return 0;
}

void GLOBAL_CONTROL_BASE::ReleaseDXInput() {
    delete dx_input;
    dx_input = nullptr;
    LogInfo("GLOBAL_CONTROL_BASE: DXInput released.");
}

int16_t GLOBAL_CONTROL_BASE::InitGsnd(plat::Window* window) {
    gsnd = plat::FailPoint("app.gsnd") ? nullptr : new (std::nothrow) QUISND;
    if (gsnd == nullptr) {
        LogError("GLOBAL_CONTROL_BASE: gsnd failed.");
        return -1;
    }
    gsnd->Init(window);
    LogInfo("GLOBAL_CONTROL_BASE: gsnd initialized.");
    return 0;
}

void GLOBAL_CONTROL_BASE::ReleaseGsnd() {
    // The null test is for the Shutdown call; delete accepts a null pointer by itself.
    if (gsnd != nullptr) gsnd->Shutdown();
    delete gsnd;
    gsnd = nullptr;
    LogInfo("GLOBAL_CONTROL_BASE: gsnd released.");
}

void GLOBAL_CONTROL_BASE::ReleaseFrameList() {
    if (prgframe_list == nullptr) return;
    // Frames a screen left behind go with the list: nobody else holds them.
    prgframe_list->Clear(true);
    delete prgframe_list;
    prgframe_list = nullptr;
    // active_frame pointed to a frame in the list, so it must not outlive the list.
    active_frame = nullptr;
}

const char* GLOBAL_CONTROL_BASE::FileNameById(int32_t id) {
    return file_ctrl != nullptr ? file_ctrl->FileNameById(id) : nullptr;
}

// ---- program frames ----------------------------------------------------------------------------
int16_t GLOBAL_CONTROL_BASE::PRGFRAME_AddNewFrame(void* owner, int16_t id, VEKT_CALLBACK callback,
                                                  void* userData) {
    if (prgframe_list == nullptr) return -1;
    // A second frame with a callback would receive every input event beside the first one, so
    // that each event took effect twice: only one frame's callback is registered at a time.
    if (callback != nullptr && registered_callback != nullptr) {
        LogError(
            "GLOBAL_CONTROL_BASE::PRGFRAME_AddNewFrame: frame %d refused, the input channels already serve "
            "a frame.",
            id);
        return -1;
    }
    auto* frame = plat::FailPoint("app.frame") ? nullptr : new (std::nothrow) CALLBACK_INFODATA;
    if (frame == nullptr) {
        LogError("GLOBAL_CONTROL_BASE::PRGFRAME_AddNewFrame: Cannot alloc CALLBACK_INFODATA.");
        return -1;
    }
    frame->owner = owner;
    frame->id = id;
    frame->callback = callback;
    frame->user_data = userData;
    // Nothing after this point can fail, so a frame in the list is always completely set up, and
    // the list is what keeps it until PrgframeRemove or ReleaseFrameList.
    prgframe_list->Append(frame);
    // A frame without a callback skips the registration and may be added beside the one that
    // serves the input. It still becomes the active frame, so results are then stored in it.
    if (callback != nullptr) {
        registered_callback = callback;
        for (int32_t channel : PRGFRAME_INPUT_CHANNELS)
            VektRegister(vekt, channel, callback);
    }
    active_frame = frame;
    frame->result = 0;
    return 0;
}

// Removes the first frame with this id; another with the same id stays until the next call. If the
// removed frame was active, active_frame becomes null and does not go back to an earlier frame.
void GLOBAL_CONTROL_BASE::PrgframeRemove(int16_t id) {
    if (prgframe_list == nullptr) return;
    CALLBACK_INFODATA* frame = nullptr;
    for (LIST_NODE* n = prgframe_list->First(); n != nullptr; n = prgframe_list->Next()) {
        auto* f = static_cast<CALLBACK_INFODATA*>(n);
        if (f->id == id) {
            frame = f;
            break;
        }
    }
    if (frame == nullptr) return;
    // Unregistering comes before the delete because the callback is read from the frame. Clearing
    // registered_callback is what lets PRGFRAME_AddNewFrame accept the next frame with a callback.
    if (frame->callback != nullptr) {
        for (int32_t channel : PRGFRAME_INPUT_CHANNELS)
            VektUnregister(vekt, channel, frame->callback);
        if (registered_callback == frame->callback) registered_callback = nullptr;
    }
    prgframe_list->Remove(frame);
    if (active_frame == frame) active_frame = nullptr;
    delete frame;
}

void GLOBAL_CONTROL_BASE::PrgframeSetResult(int16_t value) {
    if (active_frame != nullptr) active_frame->result = value;
}

// A 0 can mean a stored result of 0 or that no frame is active.
int16_t GLOBAL_CONTROL_BASE::PrgframeGetResult() const {
    return active_frame != nullptr ? active_frame->result : 0;
}

// Runs until the queue is empty, so an event that a callback adds is handled in the same pass. A
// callback may use the event only during the call, since it is freed right after. A message
// without a channel (a negative number) is freed undelivered.
void GLOBAL_CONTROL_BASE::PrgframeDispatchEvents() {
    for (;;) {
        auto* e = static_cast<IOEVE*>(QueuePop(readeve, nullptr));
        if (e == nullptr) break;
        const int32_t channel = ChannelOf(e->message);
        if (channel >= 0) VektDispatch(vekt, channel, e);
        FreeMem(e);
    }
}

// Empties the queue without calling a callback, so that old events do not reach whoever dispatches
// next.
void GLOBAL_CONTROL_BASE::PrgframeDrainEvents() {
    for (;;) {
        void* e = QueuePop(readeve, nullptr);
        if (e == nullptr) break;
        FreeMem(e);
    }
}
