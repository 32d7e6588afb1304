/*
 * Gives the screens their shared groundwork: finding and loading a picture container, making
 * styled controls from it, reading the last click and tearing it all down. A derived Build loads
 * the container first, because the frame and buttons take their pictures from it through Img.
 * Styles passed to the helpers are templates that get duplicated, so the caller still owns and
 * deletes them.
 */
#include "Menu/MenuScreen.h"

#include "Base/LogSys.h"
#include "Font/Font.h"
#include "Font/Text/TextLib.h"
#include "Grob/Grob.h"
#include "Res/FileCtrl.h"

namespace {
// Borrowed, not deleted here: it has to outlive the path lookups.
FILECTRL* menuFiles = nullptr;

const char* TableName(int32_t id) {
    switch (id) {
    case MENU_FILE_MAIN:
        return "data\\gfx\\corvmain.bcf";
    case MENU_FILE_OPTIONS:
        return "data\\gfx\\corvopti.bcf";
    case MENU_FILE_INGAMEBUTTON:
        return "data\\gfx\\ingamebutton.bcf";
    case MENU_FILE_INGAME:
        return "data\\gfx\\igamereq.bcf";
    case MENU_FILE_OKREQ:
        return "data\\gfx\\1btnreq.bcf";
    case MENU_FILE_OKCANCELREQ:
        return "data\\gfx\\2btnreq.bcf";
    case MENU_FILE_RIDDLES:
        return "data\\gfx\\ridlist.bcf";
    case MENU_FILE_HIGHSCORE:
        return "data\\gfx\\hscore.bcf";
    case MENU_FILE_LOADLIST:
        return "data\\gfx\\loadlist.bcf";
    case MENU_FILE_WINNER:
        return "data\\gfx\\winner.bcf";
    default:
        return "";
    }
}
} // namespace

void MENU_SetFileControl(FILECTRL* files) {
    menuFiles = files;
}

std::string MENU_FilePath(int32_t id) {
    // The file table wins when it knows the id; otherwise the built-in name is used, which is
    // empty for an id without a case, such as 28.
    if (menuFiles && menuFiles->HasFileTable())
        if (const char* p = menuFiles->FileNameById(id)) return p;
    return TableName(id);
}

QUIFONT_BASE* MENU_Font(int32_t index) {
    return guicontrol && guicontrol->Fonts() ? guicontrol->Fonts()->GetFont(index) : nullptr;
}

const char* MENU_Text(int32_t number) {
    return TextLibGet(textlib, number);
}

COR_SCREEN::~COR_SCREEN() {
    // In a destructor this runs COR_SCREEN's own Destroy, not an override, so a derived class with
    // more to clear needs its own destructor.
    Destroy();
}

int16_t COR_SCREEN::GetResult() const {
    return frame ? frame->GetLastClickValue() : 0;
}

void COR_SCREEN::ResetResult() {
    if (frame) frame->SetLastClickValue(0);
}

void COR_SCREEN::Destroy() {
    if (frame) {
        // The frame is removed through whatever holds it: the GUI control for a top-level frame,
        // else its parent. One that was never added is deleted directly.
        if (frame->Parent() && guicontrol && frame->Parent() == guicontrol->top) {
            guicontrol->DeleteObject(frame);
        } else if (frame->Parent()) {
            frame->Parent()->DeleteObject(frame);
        } else {
            delete frame;
        }
        frame = nullptr;
    }
    // The container goes after the frame, whose styles were given its surfaces. Both pointers end
    // up null, so a second call does nothing.
    delete gfx;
    gfx = nullptr;
}

bool COR_SCREEN::LoadGfx(int32_t fileId, const char* who) {
    return LoadGfxFile(MENU_FilePath(fileId), who);
}

bool COR_SCREEN::LoadGfxFile(const std::string& path, const char* who) {
    delete gfx;
    gfx = new FCFLIB_GFX();
    // Load returns 0 on success. After a failure gfx is null again and Img answers null.
    if (gfx->Load(path.c_str(), FCF_LOAD_OWNED) != 0) {
        LogError("%s: can't find my data", who);
        delete gfx;
        gfx = nullptr;
        return false;
    }
    return true;
}

OSGFX* COR_SCREEN::Img(int32_t index) const {
    return gfx ? gfx->GetSurface(index) : nullptr;
}

GUI_STYLE_PRIMITIVE* COR_SCREEN::TextStyle(QUIFONT_BASE* f, uint32_t normal, uint32_t highlight,
                                           uint32_t disabled) const {
    auto* s = new GUI_STYLE_PRIMITIVE();
    s->SetFont(f);
    s->SetDisabledFont(f);
    // The casts keep the low byte: for 0xC3C1B2 the shifts leave 0xC3, 0xC3C1 and the whole value,
    // giving 195, 193 and 178.
    auto r = [](uint32_t c) { return static_cast<uint8_t>(c >> 16); };
    auto g = [](uint32_t c) { return static_cast<uint8_t>(c >> 8); };
    auto b = [](uint32_t c) { return static_cast<uint8_t>(c); };
    s->SetTextColours(r(normal), g(normal), b(normal), r(highlight), g(highlight), b(highlight), r(disabled),
                      g(disabled), b(disabled));
    return s;
}

GUI_BUTTON* COR_SCREEN::MakeButton(GUI_OBJECT* parent, const GUI_STYLE_PRIMITIVE* base, int16_t x, int16_t y,
                                   int16_t w, int16_t h, int16_t clickValue, const char* text, int32_t a,
                                   int32_t b, int32_t c) {
    auto* button = new GUI_BUTTON();
    // The pictures go into a private copy, so one base can serve several buttons with different
    // looks.
    auto* s = static_cast<GUI_STYLE_PRIMITIVE*>(base->Duplicate());
    const int32_t images[3] = {a, b, c};
    for (int i = 0; i < 3; ++i)
        if (images[i] >= 0) s->SetGfx(GUI_SLOT_BUTTON + i, Img(images[i]));
    button->SetStyle(s);
    button->SetPosition(x, y);
    button->SetSize(w, h);
    button->SetClickValue(clickValue);
    button->SetText(text);
    parent->AddObject(button);
    return button;
}

GUI_TEXT* COR_SCREEN::MakeText(GUI_OBJECT* parent, const GUI_STYLE_PRIMITIVE* base, int16_t x, int16_t y,
                               int16_t w, int16_t h, int32_t alignment, const char* text) {
    auto* t = new GUI_TEXT();
    t->SetStyle(base->Duplicate());
    t->SetPosition(x, y);
    t->SetSize(w, h);
    t->SetAlignment(alignment);
    t->SetText(text);
    parent->AddObject(t);
    return t;
}

GUI_FRAME* COR_SCREEN::MakeFrame(int16_t x, int16_t y, int16_t w, int16_t h, bool addToGui) {
    auto* f = new GUI_FRAME();
    auto* s = new GUI_STYLE_PRIMITIVE();
    if (OSGFX* back = Img(0)) s->SetGfx(GUI_SLOT_FRAME, back);
    f->SetStyle(s);
    f->SetPosition(x, y);
    f->SetSize(w, h);
    // Without addToGui the caller must attach the frame itself. Either way it has to store the
    // result in frame, or Destroy won't find it.
    if (addToGui && guicontrol) guicontrol->AddObject(f);
    return f;
}
