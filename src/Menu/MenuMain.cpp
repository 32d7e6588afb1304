#include "Menu/MenuMain.h"

#include "Base/LogSys.h"
#include "Res/TextInfoLoader.h"

#include <cstdio>

namespace {
const char* const kFigureNames[4] = {"Tavrel", "Ilsene", "Sulva", "Brenk"};
// The player configuration's slot (1 … 4) of each row.
const int* const kRowPlayer = SETUP_ROW_SLOT;
// The first help text of the figure shown in each row.
const int kHelpFirst[4] = {35, 17, 29, 23};
// The names of the computer's strengths, weakest first, and the settings button's label.
constexpr int kLevelText = 220;
constexpr int kSettingsText = 225;
constexpr int kSettingsImage = 17; // the settings button's three looks: 17, 18, 19
constexpr int kKindItemImage = 20; // an open kind list's entry, normal and marked: 20, 21
} // namespace

const char* MENU_RowFigureName(int row) {
    return row >= 0 && row < 4 ? kFigureNames[row] : nullptr;
}

// ---- main menu -------------------------------------------------------------------------------

bool COR_MENU_MAIN::Build() {
    Destroy();
    font = MENU_Font(6);
    if (!font) return false;
    if (!LoadGfx(MENU_FILE_MAIN, "COR_MENU_MAIN")) return false;
    frame = MakeFrame(0, 0, 800, 600, false);
    GUI_STYLE_PRIMITIVE* style =
        TextStyle(font, MENU_RGB(1, 1, 1), MENU_RGB(1, 1, 1), MENU_RGB(100, 100, 100));
    style->SetPressedOffset(0, 0);
    struct Spec {
        int16_t x, y;
        int32_t image;
    };
    const Spec spec[7] = {{167, 133, 4},  {137, 220, 1},  {154, 300, 7}, {414, 182, 10},
                          {438, 252, 13}, {416, 331, 16}, {323, 441, 19}};
    if (guicontrol) guicontrol->AddObject(frame);
    for (int i = 0; i < 7; ++i)
        buttons[i] =
            MakeButton(frame, style, spec[i].x, spec[i].y, 244, 74, static_cast<int16_t>(MENU_MAIN_PLAY + i),
                       MENU_Text(i + 1), spec[i].image, spec[i].image + 1, spec[i].image + 2);
    delete style;
    return true;
}

// ---- options menu ----------------------------------------------------------------------------

COR_MENU_OPTIONS::~COR_MENU_OPTIONS() {
    // Called here because a virtual call from the base destructor would reach only
    // COR_SCREEN::Destroy, without the `destroying` guard for the callbacks that capture `this`.
    Destroy();
}

void COR_MENU_OPTIONS::Destroy() {
    destroying = true;
    COR_SCREEN::Destroy();
    for (int i = 0; i < 4; ++i)
        nameField[i] = nullptr, kindBox[i] = nullptr, caption[i] = nullptr, hoverArea[i] = nullptr;
    for (GUI_TEXT*& t : info)
        t = nullptr;
    ok = cancel = timeButton = settings = nullptr;
    for (int& k : shownKind)
        k = -1;
    destroying = false;
}

bool COR_MENU_OPTIONS::Build() {
    Destroy();
    font = MENU_Font(4);
    small = MENU_Font(3);
    if (!font || !small) return false;
    if (!LoadGfx(MENU_FILE_OPTIONS, "COR_MENU_OPTIONS")) return false;
    frame = MakeFrame(0, 0, 800, 600, false);

    GUI_STYLE_PRIMITIVE* base =
        TextStyle(font, MENU_RGB(1, 1, 1), MENU_RGB(1, 1, 1), MENU_RGB(100, 100, 100));
    base->SetPressedOffset(2, 2);
    base->SetGfx(GUI_SLOT_INPUT, Img(1));
    base->SetGfx(GUI_SLOT_INPUT + 1, Img(2));
    base->SetGfx(GUI_SLOT_ITEM, Img(4));
    base->SetGfx(GUI_SLOT_ITEM + 1, Img(5));
    base->SetGfx(GUI_SLOT_COMBO, Img(4));
    base->SetGfx(GUI_SLOT_COMBO + 1, Img(5));
    base->SetGfx(GUI_SLOT_ARROW, Img(13));

    // The figure pictures: invisible areas that make the help lines describe the figure under
    // the pointer. They take no clicks (plain objects), so the controls over them work.
    const int16_t areaX[4] = {33, 226, 419, 611};
    for (int s = 0; s < 4; ++s) {
        auto* area = new GUI_OBJECT();
        area->SetPosition(areaX[s], 52);
        area->SetSize(165, 290);
        area->SetCallback([this, s](GUI_OBJECT*, GUI_EVENT* e) {
            if (e->type == GUI_EV_MOUSEENTER || e->type == GUI_EV_MOUSELEAVE) {
                hovered[s] = e->type == GUI_EV_MOUSEENTER;
                ShowHelp();
            }
            return false;
        });
        frame->AddObject(area);
        hoverArea[s] = area;
    }

    ok = MakeButton(frame, base, 156, 532, 168, 41, MENU_OPTIONS_START, MENU_Text(12), 7, 8, 9);
    cancel = MakeButton(frame, base, 468, 533, 168, 41, MENU_OPTIONS_BACK, MENU_Text(13), 7, 8, 9);
    // The settings page's button, between the two (its own pictures when the container has them).
    if (Img(kSettingsImage + 2) != nullptr)
        settings = MakeButton(frame, base, 336, 532, 120, 41, MENU_OPTIONS_SETTINGS, MENU_Text(kSettingsText),
                              kSettingsImage, kSettingsImage + 1, kSettingsImage + 2);
    const int16_t capX[4] = {43, 236, 421, 622};
    for (int s = 0; s < 4; ++s)
        caption[s] = MakeText(frame, base, capX[s], 240, 108, 30, 1, MENU_Text(8));

    const int16_t nameX[4] = {42, 234, 420, 622};
    for (int s = 0; s < 4; ++s) {
        auto* field = new GUI_INPUTBOX();
        auto* st = static_cast<GUI_STYLE_PRIMITIVE*>(base->Duplicate());
        st->SetTextColours(255, 255, 255, 255, 255, 255, 100, 100, 100);
        field->SetStyle(st);
        field->SetTextMax(8);
        field->SetPosition(nameX[s], 265);
        field->SetSize(153, 34);
        frame->AddObject(field);
        nameField[s] = field;
    }

    // The switch is 172 wide and 59 high (turned on its side it would run off the screen).
    timeButton = MakeButton(frame, base, 85, 460, 172, 59, MENU_OPTIONS_TIMELIMIT, "", 14, 11, 16);
    SetTimeLimit(false);

    GUI_STYLE_PRIMITIVE* line =
        TextStyle(small, MENU_RGB(1, 1, 1), MENU_RGB(100, 100, 100), MENU_RGB(100, 100, 100));
    for (int i = 0; i < 6; ++i)
        info[i] = MakeText(frame, line, 248, static_cast<int16_t>(385 + 18 * i), 300, 16, 1, " ");
    delete line;

    // The kind boxes come last: an open list lies over everything else and hears clicks first.
    const int16_t kindX[4] = {42, 234, 419, 621};
    for (int s = 0; s < 4; ++s) {
        auto* box = new GUI_COMBOBOX();
        auto* st = static_cast<GUI_STYLE_PRIMITIVE*>(base->Duplicate());
        st->SetTextColours(1, 1, 1, 100, 100, 100, 100, 100, 100);
        st->SetFieldBackground(0, 0, 0);
        // The open list marks its entry with the lighter parchment of picture 5; the text stays
        // dark on it, as on a hovered button.
        st->SetSelectionColours(226, 206, 54, 1, 1, 1);
        // The list's own, lower entries: all seven fit below the box.
        if (Img(kKindItemImage + 1) != nullptr) {
            st->SetGfx(GUI_SLOT_ITEM, Img(kKindItemImage));
            st->SetGfx(GUI_SLOT_ITEM + 1, Img(kKindItemImage + 1));
        }
        box->SetStyle(st);
        box->SetAutoFit(true);
        box->SetCentred(true);
        box->SetPosition(kindX[s], 313);
        box->SetSize(156, 35);
        box->SetClickValue(static_cast<int16_t>(4 + s));
        box->AddItem(MENU_Text(9));
        for (int l = 0; l < SETUP_LEVELS; ++l)
            box->AddItem(MENU_Text(kLevelText + l));
        box->AddItem(MENU_Text(11));
        box->SetCallback([this, s](GUI_OBJECT*, GUI_EVENT* e) {
            if (e->type == GUI_EV_CHANGED && !destroying) KindChanged(s);
            return false;
        });
        frame->AddObject(box);
        kindBox[s] = box;
    }
    delete base;
    if (guicontrol) guicontrol->AddObject(frame);
    return true;
}

void COR_MENU_OPTIONS::KindChanged(int s) {
    if (s < 0 || s >= 4) return;
    GUI_INPUTBOX* field = nameField[s];
    if (!field) return;
    const int16_t kind = GetKind(s);
    const int before = shownKind[s];
    shownKind[s] = kind;
    if (kind == MENU_KIND_COMPUTER) level[s] = GetLevel(s);
    // another strength of the computer leaves the row's name as it is
    if (kind == MENU_KIND_COMPUTER && before == MENU_KIND_COMPUTER) return;
    switch (kind) {
    case MENU_KIND_HUMAN:
        field->SetText("");
        field->RequestFocus();
        break;
    case MENU_KIND_COMPUTER:
        field->SetText(kFigureNames[s]);
        if (field->HasFocus()) field->ReleaseFocus();
        break;
    default:
        break;
    }
}

// The lowest hovered row wins if two are flagged. Each figure has six consecutive texts: row 1
// shows 17 to 22.
void COR_MENU_OPTIONS::ShowHelp() {
    for (int s = 0; s < 4; ++s)
        if (hovered[s]) {
            for (int i = 0; i < 6; ++i)
                SetInfoLine(i, MENU_Text(kHelpFirst[s] + i));
            return;
        }
    for (int i = 0; i < 6; ++i)
        SetInfoLine(i, " ");
}

int COR_MENU_OPTIONS::HoveredFigure() const {
    for (int s = 0; s < 4; ++s)
        if (hovered[s]) return s;
    return -1;
}

const char* COR_MENU_OPTIONS::GetName(int s) const {
    return s >= 0 && s < 4 && nameField[s] ? nameField[s]->GetText() : nullptr;
}

void COR_MENU_OPTIONS::SetName(int s, const char* text) {
    if (s >= 0 && s < 4 && nameField[s]) nameField[s]->SetText(text);
}

int16_t COR_MENU_OPTIONS::GetKind(int s) const {
    if (s < 0 || s >= 4 || !kindBox[s]) return -1;
    const int16_t entry = kindBox[s]->selected;
    if (entry == MENU_ENTRY_HUMAN) return MENU_KIND_HUMAN;
    if (entry >= MENU_ENTRY_FIRST_LEVEL && entry < MENU_ENTRY_OFF) return MENU_KIND_COMPUTER;
    if (entry == MENU_ENTRY_OFF) return MENU_KIND_OFF;
    return -1;
}

void COR_MENU_OPTIONS::SetKind(int s, int16_t k) {
    if (s < 0 || s >= 4 || !kindBox[s]) return;
    if (k == MENU_KIND_HUMAN) kindBox[s]->Select(MENU_ENTRY_HUMAN);
    if (k == MENU_KIND_COMPUTER) kindBox[s]->Select(static_cast<int16_t>(MENU_ENTRY_FIRST_LEVEL + level[s]));
    if (k == MENU_KIND_OFF) kindBox[s]->Select(MENU_ENTRY_OFF);
}

int COR_MENU_OPTIONS::GetLevel(int s) const {
    if (GetKind(s) != MENU_KIND_COMPUTER) return -1;
    return kindBox[s]->selected - MENU_ENTRY_FIRST_LEVEL;
}

void COR_MENU_OPTIONS::SetLevel(int s, int l) {
    if (s < 0 || s >= 4 || !kindBox[s] || l < 0 || l >= SETUP_LEVELS) return;
    level[s] = l;
    kindBox[s]->Select(static_cast<int16_t>(MENU_ENTRY_FIRST_LEVEL + l));
}

void COR_MENU_OPTIONS::SetInfoLine(int i, const char* text) {
    if (i >= 0 && i < 6 && info[i]) info[i]->SetText(text);
}

void COR_MENU_OPTIONS::SetTimeLimit(bool on) {
    timeLimit = on;
    if (!timeButton) return;
    // This style is the button's own duplicate, made in MakeButton, so the new pictures reach no
    // other control.
    auto* s = static_cast<GUI_STYLE_PRIMITIVE*>(timeButton->Style());
    // Off: 14, hovered 11; on: 15, hovered 12; pressed 16.
    s->SetGfx(GUI_SLOT_BUTTON, Img(on ? 15 : 14));
    s->SetGfx(GUI_SLOT_BUTTON + 1, Img(on ? 12 : 11));
    s->SetGfx(GUI_SLOT_BUTTON + 2, Img(16));
}

void COR_MENU_OPTIONS::FillFromDefaults(TextInfoLoader& d) {
    const SETUP_DEFAULTS defaults = ReadSetupDefaults(d);
    for (int row = 0; row < 4; ++row) {
        SetName(row, defaults.rows[row].name.c_str());
        level[row] = defaults.rows[row].level;
        SetKind(row, static_cast<int16_t>(defaults.rows[row].kind));
    }
    SetTimeLimit(defaults.timeLimit);
    // The rows' figure names go in once more: the kind callback emptied the human rows.
    for (int row = 0; row < 4; ++row) {
        if (GetKind(row) == MENU_KIND_COMPUTER) {
            SetName(row, kFigureNames[row]);
        } else {
            SetName(row, defaults.rows[row].name.c_str());
        }
        if (nameField[row] && nameField[row]->HasFocus()) nameField[row]->ReleaseFocus();
    }
}

void COR_MENU_OPTIONS::GetPlayerSlots(PLAYER_SLOT_SETTING slots[MAX_PLAYERS]) const {
    for (int row = 0; row < 4; ++row) {
        PLAYER_SLOT_SETTING& p = slots[kRowPlayer[row] - 1];
        const int16_t kind = GetKind(row);
        p.inUse = kind == MENU_KIND_HUMAN || kind == MENU_KIND_COMPUTER;
        p.aiPlayer = kind == MENU_KIND_COMPUTER ? 1 : 0;
        p.name = p.inUse ? GetName(row) : nullptr;
        // the figure the row shows: slot N plays figure N - 1
        p.figureId = kRowPlayer[row] - 1;
        // a computer row writes its strength; a person's row leaves ai_level_N as it is
        p.aiLevel = kind == MENU_KIND_COMPUTER ? GetLevel(row) : -1;
    }
}

int COR_MENU_OPTIONS::ActivePlayers() const {
    int n = 0;
    for (int row = 0; row < 4; ++row)
        n += GetKind(row) == MENU_KIND_HUMAN || GetKind(row) == MENU_KIND_COMPUTER;
    return n;
}

// A missing field gives null and is skipped. With rows 0 and 2 empty the result is 2.
int COR_MENU_OPTIONS::EmptyNameRow() const {
    int last = -1;
    for (int row = 0; row < 4; ++row)
        if (GetName(row) && !*GetName(row)) last = row;
    return last;
}

void COR_MENU_OPTIONS::FocusName(int s) {
    if (s >= 0 && s < 4 && nameField[s]) nameField[s]->RequestFocus();
}
