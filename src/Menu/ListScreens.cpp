/*
 * Builds a list panel with two buttons and a full-screen table of ten rows. Both Build methods
 * clear the old screen first and return false, before a frame exists, if a font or the container
 * is lacking. They then fill a detached frame and hand it to the GUI control last. The table's
 * cells start blank except for the place numbers, so its setters have to run after Build.
 */
#include "Menu/ListScreens.h"

#include <cstdio>

// ---- load list, riddle list ------------------------------------------------------------------

bool COR_LISTSCREEN::Build() {
    Destroy();
    font = MENU_Font(3);
    big = MENU_Font(4);
    if (!font || !big) return false;
    // The derived class picks the container, the name for the log and the OK label, so the load
    // list (text 54) and the riddle list (text 52) share this layout.
    if (!LoadGfx(FileId(), Who())) return false;
    frame = MakeFrame(87, 63, 713, 537, false);
    GUI_STYLE_PRIMITIVE* bs = TextStyle(big, MENU_RGB(1, 1, 1), MENU_RGB(1, 1, 1), MENU_RGB(100, 100, 100));
    bs->SetPressedOffset(2, 2);
    ok = MakeButton(frame, bs, 71, 327, 196, 66, LIST_OK, MENU_Text(OkText()), 1, 2, 3);
    cancel = MakeButton(frame, bs, 311, 327, 196, 66, LIST_CANCEL, MENU_Text(53), 1, 2, 3);
    // MakeButton gave both buttons duplicates of this style, so the template is freed here; ls
    // below goes to the list itself and is not deleted.
    delete bs;

    list = new GUI_LIST();
    GUI_STYLE_PRIMITIVE* ls =
        TextStyle(font, MENU_RGB(195, 193, 178), MENU_RGB(1, 1, 1), MENU_RGB(100, 100, 100));
    ls->SetSelectionColours(1, 1, 1, 226, 206, 54);
    ls->SetFieldBackground(0, 0, 0);
    // The scroll bar in the walnut and brass of the panel; its arrows are pictures 4 … 9.
    ls->SetColour(GUI_COL_FACE, MENU_RGB(150, 112, 58));
    ls->SetColour(GUI_COL_HIGHLIGHTFACE, MENU_RGB(44, 28, 18));
    ls->SetColour(GUI_COL_LIGHT, MENU_RGB(214, 172, 90));
    ls->SetColour(GUI_COL_SHADOW, MENU_RGB(20, 12, 8));
    // Picture 4 goes to the first scroll slot and picture 9 to the sixth; a missing picture leaves
    // its slot as it was.
    for (int i = 0; i < 6; ++i)
        if (Img(4 + i)) ls->SetGfx(GUI_SLOT_VSCROLL + i, Img(4 + i));
    list->SetStyle(ls);
    list->SetPosition(120, 95);
    list->SetSize(429, 210);
    list->SetCentred(true);
    frame->AddObject(list);
    if (guicontrol) guicontrol->AddObject(frame);
    return true;
}

const char* COR_LISTSCREEN::GetItem(int16_t index) const {
    return list ? list->GetItem(index) : nullptr;
}

// ---- highscores ------------------------------------------------------------------------------

bool COR_HIGHSCORE::Build() {
    Destroy();
    font = MENU_Font(7);
    QUIFONT_BASE* big = MENU_Font(4);
    if (!font || !big) return false;
    if (!LoadGfx(MENU_FILE_HIGHSCORE, "COR_HIGHSCORE")) return false;
    frame = MakeFrame(0, 0, 800, 600, false);
    GUI_STYLE_PRIMITIVE* bs = TextStyle(big, MENU_RGB(1, 1, 1), MENU_RGB(1, 1, 1), MENU_RGB(100, 100, 100));
    bs->SetPressedOffset(2, 2);
    ok = MakeButton(frame, bs, 316, 559, 168, 41, LIST_OK, MENU_Text(58), 1, 2, 3);
    delete bs;
    GUI_STYLE_PRIMITIVE* ts =
        TextStyle(font, MENU_RGB(251, 248, 98), MENU_RGB(251, 248, 98), MENU_RGB(100, 100, 100));
    header[0] = MakeText(frame, ts, 210, 32, 100, 50, 0, MENU_Text(8));
    header[1] = MakeText(frame, ts, 390, 32, 100, 50, 0, MENU_Text(56));
    header[2] = MakeText(frame, ts, 550, 32, 100, 50, 0, MENU_Text(57));
    for (int i = 0; i < 10; ++i) {
        // Rows are 48 apart: the first lies at 82, the tenth at 82 + 48 * 9 = 514.
        const int16_t y = static_cast<int16_t>(82 + 48 * i);
        char number[16];
        std::snprintf(number, sizeof number, "%d.", i + 1);
        place[i] = MakeText(frame, ts, 117, y, 50, 50, 1, number);
        names[i] = MakeText(frame, ts, 180, y, 170, 50, 1, "");
        second[i] = MakeText(frame, ts, 390, y, 120, 50, 2, "");
        third[i] = MakeText(frame, ts, 550, y, 90, 50, 1, "");
    }
    delete ts;
    if (guicontrol) guicontrol->AddObject(frame);
    return true;
}

void COR_HIGHSCORE::SetName(int i, const char* text) {
    if (i >= 0 && i < 10 && names[i]) names[i]->SetText(text);
}

void COR_HIGHSCORE::SetSecondValue(int i, int32_t n) {
    if (i < 0 || i >= 10 || !second[i]) return;
    // The longest value, -2147483648, takes 11 characters plus the terminator, so 16 is enough.
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(n));
    second[i]->SetText(text);
}

void COR_HIGHSCORE::SetThirdValue(int i, int32_t n) {
    if (i < 0 || i >= 10 || !third[i]) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(n));
    third[i]->SetText(text);
}

// Columns run from 0, the place number, to 3, the third value; the headings can't be reached here.
GUI_TEXT* COR_HIGHSCORE::Field(int column, int row) const {
    if (row < 0 || row >= 10) return nullptr;
    switch (column) {
    case 0:
        return place[row];
    case 1:
        return names[row];
    case 2:
        return second[row];
    case 3:
        return third[row];
    default:
        return nullptr;
    }
}
