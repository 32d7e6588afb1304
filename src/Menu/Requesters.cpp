/*
 * Builds dialogs out of GUI controls: a three-button menu screen and message boxes that share one
 * Build. The message box classes differ solely in the Layout that the virtual GetLayout returns,
 * so position, picture container and number of buttons come from there. Build has to run before
 * texts are set or a result is read, because until then the control pointers are null and the
 * setters do nothing. Clicks are collected by the inner frame, which is where GetResult looks.
 */
#include "Menu/Requesters.h"

#include "Base/LogSys.h"
#include "Grob/Grob.h"

// ---- in-game menu ----------------------------------------------------------------------------

bool COR_INGAME_REQUESTER::Build() {
    // Dropping the old controls first lets Build be called again on the same object.
    Destroy();
    font = MENU_Font(5);
    if (!font) return false;
    if (!LoadGfx(MENU_FILE_INGAME, "COR_INGAME_REQUESTER")) return false;
    frame = MakeFrame(239, 91, 561, 510);
    GUI_STYLE_PRIMITIVE* style =
        TextStyle(font, MENU_RGB(63, 47, 47), MENU_RGB(63, 47, 47), MENU_RGB(100, 100, 100));
    style->SetPressedOffset(2, 2);
    const int16_t pos[3][2] = {{54, 68}, {57, 165}, {63, 266}};
    // Position, click value and text advance together: button 0 gives INGAME_RESUME (1) with text
    // 14, button 2 gives INGAME_LEAVE (3) with text 16. Reordering the positions therefore moves a
    // function, not just a label.
    for (int i = 0; i < 3; ++i)
        buttons[i] = MakeButton(frame, style, pos[i][0], pos[i][1], 212, 81,
                                static_cast<int16_t>(INGAME_RESUME + i), MENU_Text(14 + i), 1, 2, 3);
    delete style;
    return true;
}

// Index 1 is the button whose click value is INGAME_SAVE. Before a successful Build the pointer is
// null and the call does nothing.
void COR_INGAME_REQUESTER::DisableSecondButton() {
    if (buttons[1]) buttons[1]->SetDisabled(true);
}

// ---- message boxes ---------------------------------------------------------------------------

COR_REQUESTER::Layout COR_REQUESTER::GetLayout() const {
    // COR_OK_REQUESTER overrides nothing, so this base layout is the one it uses. The -1 for
    // button2X is what leaves out the second button.
    return {
        MENU_FILE_OKREQ, "COR_OK_REQUESTER", 210, 203, 590, 398, 112, 104, -1, 0, 42, 49, 75, 292, 376, 172};
}

// The same box as the base layout, with room for two buttons: each is 143 wide, so the first spans
// 39 to 182 and the second starts at 194.
COR_REQUESTER::Layout COR_OKCANCEL_REQUESTER::GetLayout() const {
    return {MENU_FILE_OKCANCELREQ,
            "COR_OK_REQUESTER",
            210,
            203,
            590,
            398,
            39,
            103,
            194,
            103,
            42,
            49,
            75,
            292,
            376,
            172};
}

COR_REQUESTER::Layout COR_WINNER_REQUESTER::GetLayout() const {
    return {MENU_FILE_WINNER,
            "COR_WINNER_REQUESTER",
            113,
            202,
            688,
            398,
            204,
            108,
            -1,
            0,
            48,
            51,
            75,
            480,
            574,
            178};
}

// The children are deleted here and not left to GUI_FRAME, whose destructor runs after this body,
// when gfx would already be gone. The loop relies on a deleted child leaving Children().
COR_REQUESTER::~COR_REQUESTER() {
    // The frame part deletes the controls (which point at the pictures) first.
    while (!Children().empty()) {
        GUI_OBJECT* c = Children().back();
        c->flags &= ~GUI_LOCKED;
        delete c;
    }
    delete gfx;
    gfx = nullptr;
}

bool COR_REQUESTER::Build() {
    // GetLayout is virtual, so Build must be called on the finished object; from a base
    // constructor it would yield the base layout.
    const Layout l = GetLayout();
    font = MENU_Font(4);
    small = MENU_Font(3);
    if (!font || !small) return false;
    delete gfx;
    gfx = new FCFLIB_GFX();
    if (gfx->Load(MENU_FilePath(l.fileId).c_str(), FCF_LOAD_OWNED) != 0) {
        LogError("%s: can't find my data", l.who);
        LogError("%s: drawn without its pictures", l.who);
        // A null gfx is what selects the plain look below and what HasPictures reports.
        delete gfx;
        gfx = nullptr;
    }
    auto img = [&](int i) { return gfx ? gfx->GetSurface(i) : nullptr; };
    inner = new GUI_FRAME();
    auto* fs = new GUI_STYLE_PRIMITIVE();
    if (img(0)) {
        fs->SetGfx(GUI_SLOT_FRAME, img(0));
        inner->SetStyle(fs);
        inner->SetPosition(l.frameX, l.frameY);
        inner->SetSize(l.frameW, l.frameH);
    } else {
        // The plain look: a dark raised panel of the box's size where the picture would be.
        fs->SetColour(GUI_COL_FACE, MENU_RGB(58, 38, 24));
        fs->SetColour(GUI_COL_LIGHT, MENU_RGB(200, 156, 70));
        fs->SetColour(GUI_COL_SHADOW, MENU_RGB(30, 18, 10));
        inner->SetStyle(fs);
        inner->SetPosition(l.frameX, l.frameY);
        inner->SetSize(l.boxW, l.boxH);
    }
    AddObject(inner);

    auto* bs = new GUI_STYLE_PRIMITIVE();
    bs->SetFont(font);
    bs->SetDisabledFont(font);
    bs->SetTextColours(1, 1, 1, 1, 1, 1, 100, 100, 100);
    bs->SetPressedOffset(2, 2);
    if (!gfx) {
        bs->SetColour(GUI_COL_FACE, MENU_RGB(214, 190, 140));
        bs->SetColour(GUI_COL_HIGHLIGHTFACE, MENU_RGB(236, 214, 160));
        bs->SetColour(GUI_COL_LIGHT, MENU_RGB(250, 236, 200));
        bs->SetColour(GUI_COL_SHADOW, MENU_RGB(120, 90, 50));
    }
    auto button = [&](int16_t x, int16_t y, int16_t value) {
        auto* b = new GUI_BUTTON();
        auto* s = static_cast<GUI_STYLE_PRIMITIVE*>(bs->Duplicate());
        // Pictures 1 to 3 fill three consecutive button slots; a missing picture leaves its slot
        // unset.
        for (int i = 0; i < 3; ++i)
            if (img(1 + i)) s->SetGfx(GUI_SLOT_BUTTON + i, img(1 + i));
        b->SetStyle(s);
        b->SetPosition(x, y);
        b->SetSize(143, 45);
        b->SetClickValue(value);
        inner->AddObject(b);
        return b;
    };
    button1 = button(l.button1X, l.button1Y, REQUESTER_FIRST);
    // With one button, button2 stays null and SetSecondButtonText has no effect.
    if (l.button2X >= 0) button2 = button(l.button2X, l.button2Y, REQUESTER_SECOND);
    // The template can go because each button was given its own duplicate.
    delete bs;

    auto* ts = new GUI_STYLE_PRIMITIVE();
    ts->SetFont(small);
    ts->SetDisabledFont(small);
    ts->SetTextColours(200, 200, 200, 100, 100, 100, 100, 100, 100);
    auto line = [&](int16_t y) {
        auto* t = new GUI_TEXT();
        t->SetStyle(ts->Duplicate());
        t->SetPosition(l.lineX, y);
        t->SetSize(l.lineW, 26);
        t->SetAlignment(1);
        inner->AddObject(t);
        return t;
    };
    line1 = line(l.line1Y);
    line2 = line(l.line2Y);
    delete ts;
    return true;
}

// 0 stands for no inner frame yet and cannot be mistaken for a button, as the click values start
// at 1.
int16_t COR_REQUESTER::GetResult() const {
    return inner ? inner->GetLastClickValue() : 0;
}

void COR_REQUESTER::SetButtonText(const char* text) {
    if (button1) button1->SetText(text);
}

void COR_REQUESTER::SetSecondButtonText(const char* text) {
    if (button2) button2->SetText(text);
}
