// What every menu, list and requester shares: its graphics container (owned), its font, its
// frame (owned through the GUI) and the helpers that make styled buttons and text fields.
//
// Use (the game screen, each pass): create the screen, Build it once; feed input to the GUI
// control (guicontrol->HandleInput), UpdateAll, DrawAll; read GetResult (the click value of
// the last clicked button, 0 while none) and ResetResult after acting on it; Destroy (or delete)
// it when its state ends.
//
// Fonts come from the GUI control's font manager (guicontrol->Fonts(), indices 0 … 7), texts
// from `textlib`, containers from the paths of the program file table (relative to the current
// directory, or through the file control given to MENU_SetFileControl).
#pragma once

#include "Gui/GuiControls.h"
#include "Gui/GuiStyle.h"

#include <cstdint>
#include <string>

class FCFLIB_GFX;
class FILECTRL;
class OSGFX;
class QUIFONT_BASE;

// Program file table ids of the screens' containers.
enum : int32_t {
    MENU_FILE_MAIN = 21,
    MENU_FILE_OPTIONS = 22,
    MENU_FILE_INGAMEBUTTON = 23,
    MENU_FILE_INGAME = 24,
    MENU_FILE_OKREQ = 25,
    MENU_FILE_OKCANCELREQ = 26,
    MENU_FILE_RIDDLES = 27,
    MENU_FILE_HIGHSCORE = 29,
    MENU_FILE_LOADLIST = 30,
    MENU_FILE_WINNER = 31,
};

// The path of a file id (null control: the table's relative name).
void MENU_SetFileControl(FILECTRL* files);
std::string MENU_FilePath(int32_t id);
// Font index of the program's font manager, or null.
QUIFONT_BASE* MENU_Font(int32_t index);
// Generic text number, "" when missing.
const char* MENU_Text(int32_t number);

// The click value of a menu, list or requester before any click.
constexpr int16_t MENU_NO_CLICK = 0;

class COR_SCREEN {
public:
    COR_SCREEN() = default;
    virtual ~COR_SCREEN(); // Destroy
    COR_SCREEN(const COR_SCREEN&) = delete;
    COR_SCREEN& operator=(const COR_SCREEN&) = delete;

    virtual bool Build() = 0;
    // The click value of the last clicked button, 0 before any click (until ResetResult).
    int16_t GetResult() const;
    void ResetResult();
    GUI_FRAME* GetFrame() const { return frame; }
    // Deletes the frame (with every control) and releases the container.
    virtual void Destroy();

protected:
    // Loads the container of file id; logs "<who>: can't find my data" when it cannot.
    bool LoadGfx(int32_t fileId, const char* who);
    // The same for a container outside the program file table.
    bool LoadGfxFile(const std::string& path, const char* who);
    OSGFX* Img(int32_t index) const;
    // A primitive style in the font with the given text colours (normal, highlighted, disabled).
    GUI_STYLE_PRIMITIVE* TextStyle(QUIFONT_BASE* f, uint32_t normal, uint32_t highlight,
                                   uint32_t disabled) const;
    // A button at (x, y, w, h) with click value, text, a copy of base with images a, b, c in
    // slots 0, 1, 2 (negative: none), added to parent.
    GUI_BUTTON* MakeButton(GUI_OBJECT* parent, const GUI_STYLE_PRIMITIVE* base, int16_t x, int16_t y,
                           int16_t w, int16_t h, int16_t clickValue, const char* text, int32_t a, int32_t b,
                           int32_t c);
    GUI_TEXT* MakeText(GUI_OBJECT* parent, const GUI_STYLE_PRIMITIVE* base, int16_t x, int16_t y, int16_t w,
                       int16_t h, int32_t alignment, const char* text);
    // The frame at (x, y, w, h) with image 0 of the container (when loaded), added to the GUI.
    GUI_FRAME* MakeFrame(int16_t x, int16_t y, int16_t w, int16_t h, bool addToGui = true);

    FCFLIB_GFX* gfx = nullptr; // owned
    QUIFONT_BASE* font = nullptr;
    GUI_FRAME* frame = nullptr; // owned through the GUI (or by a requester)
};

// 0xRRGGBB
constexpr uint32_t MENU_RGB(uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}
