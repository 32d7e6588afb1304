#include "App/LogoProgram.h"

#include "App/App.h"
#include "Base/GamePaths.h"
#include "Base/LogSys.h"
#include "Base/Thread.h"
#include "Font/Font.h"
#include "Font/Text/TextLib.h"
#include "Gfx/GfxSys.h"
#include "Grob/Grob.h"
#include "Input/DxInput.h"
#include "Input/InputEvent.h"
#include "Input/KeyTables.h"
#include "Platform/Base/PlatBase.h"
#include "Res/Fcf.h"
#include "Sound/CdAudio.h"
#include "Sound/QuiSnd.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kPassMs = 16; // one pass of the wait loop (the display's frame interval)

// Set by LogoInput and read by the loop in LogoProgram; it outlives a run, so each run clears it
// first.
std::atomic<bool> g_escape{false};

int LogoInput(IOEVE* e) {
    if ((e->type & IOEVE_KEYDOWN) && e->message == IOMSG_KEYDOWN && e->key == KEY_ESCAPE)
        g_escape.store(true);
    // A game pad's Start or B does what Escape does.
    if ((e->type & IOEVE_PAD) && e->message == IOMSG_KEYDOWN && (e->key == IOPAD_START || e->key == IOPAD_B))
        g_escape.store(true);
    return 0;
}

// Does nothing without the console font or a draw surface, so the logo can still be shown when
// either is absent.
void DrawVersion(GLOBAL_CONTROL_BASE* control) {
    QUIFONT_BASE* font = control->font_ctrl != nullptr ? control->font_ctrl->GetFont(FONT_CONSOLE) : nullptr;
    if (font == nullptr || gfxsys == nullptr || gfxsys->drawSurface == nullptr) return;
    char text[32];
    std::snprintf(text, sizeof text, "v%s (build %d)", APP_VERSION, APP_BUILD);
    // Right-aligned: on a screen 800 wide, a text 100 wide starts at x = 700 and ends at the edge.
    const int16_t x = static_cast<int16_t>(screen_width - font->TextWidth(text, 0));
    font->DrawText(gfxsys->drawSurface, x, static_cast<int16_t>(screen_height - 15),
                   gfxsys->ColorRGB(255, 255, 255), 0, text, 0);
}

} // namespace

int16_t LogoProgramBegin(GLOBAL_CONTROL_BASE* control) {
    // the music of the first screen is read meanwhile, so that its first pass does not wait for it
    CdPrefetchTrack(CD_TRACK_GAME);
    LogInfo("MainProgram: Global data initialized.");
    SeedRandom(0);
    LogInfo("MainProgram: Tables generated.");
    const char* fx = control->FileNameById(FILE_ID_SOUND_FX);
    if (control->gsnd == nullptr || fx == nullptr ||
        control->gsnd->LoadSoundLibrary(fx, QUISND_FxTable(), QUISND_FX_COUNT) != 0) {
        SetCriticalError("%s", ErrorText(12));
        LogText(nullptr, LOG_WARNING, "GLOBAL_CONTROL_BASE: SOUND lib not found.");
        return -1;
    }
    if (control->InitText(control->FileNameById(FILE_ID_GENERIC_TEXTS)) != 0) {
        SetCriticalError("%s '%s'", ErrorText(13), "data\\text\\generic.txt");
        LogError("%s", critical_error_text);
        return -1;
    }
    // The pictures of the menus, lists and requesters: without the main menu's there would be
    // nothing to click, not even a way out, so a missing or damaged one ends the start here.
    for (int32_t id = FILE_ID_FIRST_SCREEN; id <= FILE_ID_LAST_SCREEN; ++id) {
        const char* path = control->FileNameById(id);
        if (path != nullptr && FCF_CheckContainer(path) == 0) continue;
        char name[sizeof program_files[id].name + 1] = {};
        std::memcpy(name, program_files[id].name, sizeof program_files[id].name);
        SetCriticalError("%s '%s'", ErrorText(14), name);
        LogError("%s", critical_error_text);
        return -1;
    }
    const std::string saves = paths::PlayerFile(paths::kSaveGameDir);
    if (!plat::IsDirectory(saves.c_str())) plat::MakeDir(saves.c_str());
    LogoProgramShow(control);
    return 0;
}

void LogoProgramShow(GLOBAL_CONTROL_BASE* control) {
    if (gfxsys == nullptr) return;
    const char* logo = control->FileNameById(FILE_ID_LOGO);
    if (logo != nullptr) ShowImage(logo); // a missing logo is skipped
    // The version line on both buffers, as the logo, so that later flips show the same picture.
    DrawVersion(control);
    gfxsys->Flip(GFX_FLIP_WAIT);
    DrawVersion(control);
}

void LogoProgramEnd(GLOBAL_CONTROL_BASE* control) {
    control->ReleaseText();
    control->ReleaseAnimCtrl();
    control->ReleaseViewCtrl();
    control->ReleaseFontCtrl();
}

int16_t LogoProgram(GLOBAL_CONTROL_BASE* control) {
    if (LogoProgramBegin(control) != 0) {
        LogoProgramEnd(control);
        return -1;
    }
    // Without this, an Escape from an earlier run would end the loop before its first pass.
    g_escape.store(false);
    if (dx_input != nullptr) {
        dx_input->SetMouseBounds(screen_width, screen_height);
        dx_input->SetMousePosition(screen_width / 2, screen_height / 2);
    }
    // The queue is emptied before LogoInput is registered, so that an old key press cannot close
    // the logo at once.
    control->PrgframeDrainEvents();
    control->PRGFRAME_AddNewFrame(nullptr, PRGFRAME_LOGO, LogoInput, nullptr);
    while (!control->control_flags.Test(CONTROL_EXIT) && !g_escape.load()) {
        if (control->control_flags.Test(CONTROL_REDRAW)) {
            // Cleared before drawing, so that a redraw request arriving meanwhile stays set for
            // the next pass.
            control->control_flags.Clear(CONTROL_REDRAW);
            if (gfxsys != nullptr) gfxsys->RestoreSurfaces();
            LogoProgramShow(control);
        }
        if (dx_input != nullptr) dx_input->Poll();
        control->PrgframeDispatchEvents();
        if (control->gsnd != nullptr) control->gsnd->Update();
        SleepMs(kPassMs);
    }
    control->PrgframeRemove(PRGFRAME_LOGO);
    control->PrgframeDrainEvents();
    LogoProgramEnd(control);
    return 0;
}
