// The screens over the generated data set (fonts, texts, pictures): results, the options menu's
// rows and kinds, the requesters (also without their pictures), the list screens, and a name
// typed through the real keyboard path.
#include "gui/GuiTestUtil.h"
#include "support/DataSet.h"

#include "Font/Font.h"
#include "Font/Text/TextLib.h"
#include "Input/DxInput.h"
#include "Input/KeyTables.h"
#include "Menu/ListScreens.h"
#include "Menu/MenuMain.h"
#include "Menu/Requesters.h"
#include "Platform/Media/PlatWindow.h"
#include "Res/TextInfoLoader.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

namespace {

using inputtest::LogCapture;

const char* const kFonts[8] = {"std12",  "std16",    "console", "mael12",
                               "mael14", "mael14_w", "mael18",  "mael18_w"};

class Menus : public guitest::GuiTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(corvtest::DataSetHas("data/gfx/corvopti.bcf"));
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(corvtest::DataRoot().c_str()), 0);
        GuiTest::SetUp();
        for (const char* name : kFonts) {
            const std::string base = std::string("data\\font\\") + name;
            ASSERT_EQ(fonts.AddFont((base + ".bcf").c_str(), (base + ".txt").c_str()), 0) << name;
        }
        ASSERT_EQ(texts.Load("data\\text\\generic.txt", 0), 0);
        textlib = &texts;
        gui.SetFonts(&fonts);
    }
    void TearDown() override {
        if (!*cwd) return;
        GuiTest::TearDown();
        textlib = nullptr;
        ASSERT_EQ(chdir(cwd), 0);
    }
    // The centre of an object on the screen.
    void ClickOn(GUI_OBJECT* o) {
        int16_t x = static_cast<int16_t>(o->x + o->width / 2), y = static_cast<int16_t>(o->y + o->height / 2);
        for (GUI_OBJECT* p = o->Parent(); p; p = p->Parent())
            x = static_cast<int16_t>(x + p->x), y = static_cast<int16_t>(y + p->y);
        Click(x, y);
    }
    // The absolute position of an object on the screen.
    static void AbsPos(const GUI_OBJECT* o, int* x, int* y) {
        *x = o->x, *y = o->y;
        for (const GUI_OBJECT* p = o->Parent(); p; p = p->Parent())
            *x += p->x, *y += p->y;
    }
    // First and last row of a rectangle of s that hold a pixel of the colour (-1 when none), and
    // how many such pixels it holds.
    struct Ink {
        int first = -1, last = -1, pixels = 0;
    };
    static Ink InkIn(OSGFX* s, int x0, int y0, int w, int h, uint32_t colour) {
        Ink ink;
        if (s->Lock() != 0) return ink;
        for (int y = std::max(0, y0); y < std::min<int>(s->height, y0 + h); ++y)
            for (int x = std::max(0, x0); x < std::min<int>(s->width, x0 + w); ++x)
                if (s->GetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)) == colour) {
                    if (ink.first < 0) ink.first = y;
                    ink.last = y;
                    ++ink.pixels;
                }
        s->Unlock();
        return ink;
    }
    // The first row a text puts ink on when the font draws it with its top at 0.
    int FirstInkRow(int font, const char* text, uint32_t colour) {
        std::unique_ptr<OSGFX> s(gfx->CreateOSGFX());
        if (s->Create(0, 0, 400, 60, 0) != 0) return -1;
        s->DirectFill(0u);
        fonts.GetFont(font)->DrawText(s.get(), 0, 0, colour, 0, text, 0);
        return InkIn(s.get(), 0, 0, 400, 60, colour).first;
    }
    char cwd[4096] = {};
    QUIFONTCTRL_BASE fonts{8};
    FCFLIB_TEXT texts;
};

TEST_F(Menus, TheMainMenusResultStaysUntilItIsReset) {
    COR_MENU_MAIN m;
    ASSERT_TRUE(m.Build());
    EXPECT_EQ(m.GetResult(), 0);
    EXPECT_STREQ(m.Button(3)->GetText(), MENU_Text(4));
    ClickOn(m.Button(3));
    EXPECT_EQ(m.GetResult(), 4);
    gui.UpdateAll();
    gui.DrawAll();
    EXPECT_EQ(m.GetResult(), 4);
    m.ResetResult();
    EXPECT_EQ(m.GetResult(), 0);
    m.Destroy();
    EXPECT_TRUE(gui.top->Children().empty());
}

TEST_F(Menus, OptionsRowsFollowTheirKind) {
    COR_MENU_OPTIONS m;
    ASSERT_TRUE(m.Build());
    TextInfoLoader defaults("data\\default.cfg");
    m.FillFromDefaults(defaults);
    // default.cfg: player 4 (row 0) a person named "Player", player 2 (row 3) off.
    EXPECT_EQ(m.GetKind(0), MENU_KIND_HUMAN);
    EXPECT_STREQ(m.GetName(0), "Player");
    EXPECT_EQ(m.GetKind(1), MENU_KIND_COMPUTER);
    EXPECT_STREQ(m.GetName(1), "Ilsene");
    EXPECT_EQ(m.GetKind(3), MENU_KIND_OFF);
    EXPECT_EQ(m.GetName(4), nullptr);
    EXPECT_EQ(m.GetKind(-1), -1);

    int notices = 0;
    GUI_OBJECT::Callback kindCallback = m.kindBox[1]->callback;
    m.kindBox[1]->SetCallback([&](GUI_OBJECT* o, GUI_EVENT* e) {
        notices += e->type == GUI_EV_CHANGED;
        return kindCallback(o, e);
    });
    m.SetKind(1, MENU_KIND_OFF);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(m.kindBox[1]->selected, MENU_ENTRY_OFF);
    EXPECT_STREQ(m.kindBox[1]->list->GetItem(m.kindBox[1]->selected), MENU_Text(11));
    EXPECT_STREQ(m.GetName(1), "Ilsene"); // "off" leaves the name alone
    m.SetKind(1, MENU_KIND_HUMAN);
    EXPECT_STREQ(m.GetName(1), "");
    EXPECT_TRUE(m.nameField[1]->HasFocus());
    for (char c : std::string("Annabella"))
        Char(c);
    EXPECT_STREQ(m.GetName(1), "Annabell"); // eight characters at most
    m.SetKind(1, MENU_KIND_COMPUTER);
    EXPECT_STREQ(m.GetName(1), "Ilsene");
    EXPECT_FALSE(m.nameField[1]->HasFocus());

    PLAYER_SLOT_SETTING slots[MAX_PLAYERS];
    m.GetPlayerSlots(slots);
    EXPECT_TRUE(slots[3].inUse); // row 0 is player 4
    EXPECT_EQ(slots[3].aiPlayer, 0);
    EXPECT_STREQ(slots[3].name, "Player");
    EXPECT_TRUE(slots[0].inUse); // row 1 is player 1
    EXPECT_EQ(slots[0].aiPlayer, 1);
    EXPECT_FALSE(slots[1].inUse); // row 3 is player 2
    EXPECT_EQ(m.ActivePlayers(), 3);
}

// The kind box offers a person, the computer at each of its five strengths and "off"; a computer
// row's strength reaches the player configuration's slot, a person's row leaves the key alone.
TEST_F(Menus, AKindBoxChoosesTheComputersStrength) {
    COR_MENU_OPTIONS m;
    ASSERT_TRUE(m.Build());
    TextInfoLoader defaults("data\\default.cfg");
    m.FillFromDefaults(defaults);
    GUI_COMBOBOX* box = m.kindBox[2];
    ASSERT_EQ(box->list->Count(), 7);
    EXPECT_STREQ(box->list->GetItem(0), MENU_Text(9));
    EXPECT_STREQ(box->list->GetItem(6), MENU_Text(11));
    // default.cfg gives every computer strength 2 (row 2 is player 3, a computer)
    EXPECT_EQ(m.GetLevel(2), 2);
    EXPECT_STREQ(box->list->GetItem(box->selected), MENU_Text(222));

    struct Case {
        int16_t entry;
        int16_t kind;
        int level;
        int aiLevel; // what the slot writes
    };
    const Case cases[] = {{0, MENU_KIND_HUMAN, -1, -1},
                          {1, MENU_KIND_COMPUTER, 0, 0},
                          {3, MENU_KIND_COMPUTER, 2, 2},
                          {5, MENU_KIND_COMPUTER, 4, 4},
                          {6, MENU_KIND_OFF, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("entry " + std::to_string(c.entry));
        box->Select(c.entry);
        EXPECT_EQ(m.GetKind(2), c.kind);
        EXPECT_EQ(m.GetLevel(2), c.level);
        PLAYER_SLOT_SETTING slots[MAX_PLAYERS];
        m.GetPlayerSlots(slots);
        EXPECT_EQ(slots[2].aiLevel, c.aiLevel); // row 2 is player 3
        EXPECT_EQ(slots[2].aiPlayer, c.kind == MENU_KIND_COMPUTER ? 1 : 0);
    }
    // A typed name stays when only the strength changes; the row comes back at its strength.
    m.SetLevel(2, 1);
    m.SetName(2, "Robo");
    m.SetLevel(2, 4);
    EXPECT_STREQ(m.GetName(2), "Robo");
    m.SetKind(2, MENU_KIND_HUMAN);
    m.SetKind(2, MENU_KIND_COMPUTER);
    EXPECT_EQ(m.GetLevel(2), 4);
    EXPECT_STREQ(m.GetName(2), "Sulva");
    m.SetLevel(2, 5); // no such strength
    EXPECT_EQ(m.GetLevel(2), 4);

    // The open list fits the screen below its box.
    ClickOn(box);
    ASSERT_TRUE(box->IsOpen());
    gui.DrawAll();
    EXPECT_GT(box->list->absY, box->absY);
    EXPECT_LE(box->list->absY + box->list->height, 600);
    const int16_t lastX = static_cast<int16_t>(box->absX + 60);
    const int16_t lastY = static_cast<int16_t>(box->list->absY + box->list->height - 5);
    Move(lastX, lastY);
    Press(lastX, lastY);
    Release(lastX, lastY);
    EXPECT_EQ(m.GetKind(2), MENU_KIND_OFF);
}

TEST_F(Menus, TheFigureUnderThePointerFillsTheHelpLines) {
    COR_MENU_OPTIONS m;
    ASSERT_TRUE(m.Build());
    Move(300, 120); // Ilsene's picture (row 1)
    EXPECT_EQ(m.HoveredFigure(), 1);
    Move(400, 560);
    EXPECT_EQ(m.HoveredFigure(), -1);
    ClickOn(m.timeButton);
    EXPECT_EQ(m.GetResult(), MENU_OPTIONS_TIMELIMIT);
    EXPECT_EQ(m.timeButton->width, 172);
    EXPECT_EQ(m.timeButton->height, 59);
    EXPECT_LE(m.timeButton->y + m.timeButton->height, 600);
}

TEST_F(Menus, RequestersReportTheirButtonsAndTheDisabledOneNever) {
    auto* box = new COR_OKCANCEL_REQUESTER();
    ASSERT_TRUE(box->Build());
    EXPECT_STREQ(box->GetTextLine(0)->GetText(), ""); // lines never set stay empty
    gui.PushModal(box);
    ClickOn(box->SecondButton());
    EXPECT_EQ(box->GetResult(), 2);
    ClickOn(box->FirstButton());
    EXPECT_EQ(box->GetResult(), 1);
    gui.PopModal();

    COR_INGAME_REQUESTER menu;
    ASSERT_TRUE(menu.Build());
    menu.DisableSecondButton();
    ClickOn(menu.Button(1));
    EXPECT_EQ(menu.GetResult(), 0);
    ClickOn(menu.Button(2));
    EXPECT_EQ(menu.GetResult(), 3);
}

TEST_F(Menus, ARequesterWithoutItsPicturesStillHasItsButtons) {
    LogCapture log;
    ASSERT_EQ(rename("data/gfx/1btnreq.bcf", "data/gfx/1btnreq.bcf.away"), 0);
    auto* box = new COR_OK_REQUESTER();
    const bool built = box->Build();
    ASSERT_EQ(rename("data/gfx/1btnreq.bcf.away", "data/gfx/1btnreq.bcf"), 0);
    ASSERT_TRUE(built);
    EXPECT_TRUE(log.Contains("COR_OK_REQUESTER: can't find my data"));
    EXPECT_FALSE(box->HasPictures());
    ASSERT_NE(box->FirstButton(), nullptr);
    gui.PushModal(box);
    ClickOn(box->FirstButton());
    EXPECT_EQ(box->GetResult(), 1);
    gui.DrawAll();
    gui.PopModal();
}

TEST_F(Menus, ListScreens) {
    COR_LOADGAME load;
    ASSERT_TRUE(load.Build());
    for (int i = 0; i < 30; ++i)
        load.GetList()->AddItem(("game" + std::to_string(i) + ".sav").c_str());
    EXPECT_TRUE(load.GetList()->bar->IsVisible());
    load.GetList()->Select(17);
    EXPECT_STREQ(load.GetItem(load.Selected()), "game17.sav");
    load.Destroy();

    COR_HIGHSCORE scores;
    ASSERT_TRUE(scores.Build());
    EXPECT_STREQ(scores.Field(0, 9)->GetText(), "10.");
    EXPECT_STREQ(scores.Field(2, 9)->GetText(), ""); // no data: empty fields
    scores.SetSecondValue(9, 1234);
    scores.SetSecondValue(10, 5);
    EXPECT_STREQ(scores.Field(2, 9)->GetText(), "1234");
}

// A text field draws its text with the top at the field's y, whatever the field's height: the
// requester lines (26 high) and the highscore rows (50 high) stand where their screens put them.
TEST_F(Menus, TextFieldsDrawTheirTextAtTheirTopLeft) {
    auto* box = new COR_OK_REQUESTER();
    ASSERT_TRUE(box->Build());
    box->GetTextLine(0)->SetText("At least two players");
    box->GetTextLine(1)->SetText("must take part.");
    gui.PushModal(box);
    COR_HIGHSCORE scores;
    ASSERT_TRUE(scores.Build());
    scores.SetName(0, "Ilsene");
    scores.SetSecondValue(9, 1840); // below the requester
    struct Case {
        const char* what;
        GUI_TEXT* field;
        int font;
        uint32_t colour;
    } cases[] = {
        {"requester line 1", box->GetTextLine(0), 3, Rgb(200, 200, 200)},
        {"requester line 2", box->GetTextLine(1), 3, Rgb(200, 200, 200)},
        {"highscore name of row 1", scores.Field(1, 0), 7, Rgb(251, 248, 98)},
        {"highscore points of row 10", scores.Field(2, 9), 7, Rgb(251, 248, 98)},
    };
    gui.DrawAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.field, nullptr);
        int x = 0, y = 0;
        AbsPos(c.field, &x, &y);
        const Ink ink = InkIn(screen.get(), x, y - 6, c.field->width, c.field->height + 6, c.colour);
        ASSERT_GT(ink.pixels, 0);
        EXPECT_EQ(ink.first, y + FirstInkRow(c.font, c.field->GetText(), c.colour));
    }
    gui.PopModal();
}

// An open list shows whole rows only: the load list (210 high, rows of 17) leaves the strip under
// its twelfth row empty instead of showing a thirteenth row cut in half.
TEST_F(Menus, AListShowsWholeRowsOnly) {
    COR_LOADGAME load;
    ASSERT_TRUE(load.Build());
    GUI_LIST* list = load.GetList();
    const int rowHeight = list->Style()->LineHeight();
    ASSERT_GT(rowHeight, 0);
    const int whole = list->height / rowHeight;
    ASSERT_NE(whole * rowHeight, list->height) << "the list's height is a multiple of its row";
    int x = 0, y = 0;
    AbsPos(list, &x, &y);
    const uint32_t ink = Rgb(195, 193, 178);
    const int strip = y + whole * rowHeight, stripH = list->height - whole * rowHeight;
    gui.DrawAll();
    const int empty = InkIn(screen.get(), x, strip, list->width, stripH, ink).pixels;
    for (int i = 0; i < 30; ++i)
        list->AddItem(("HIDDEN PATH " + std::to_string(i)).c_str());
    ASSERT_TRUE(list->bar->IsVisible());
    EXPECT_EQ(list->bar->pageSize, whole);
    gui.DrawAll();
    EXPECT_GT(InkIn(screen.get(), x, strip - rowHeight, list->width - 16, rowHeight, ink).pixels, 0)
        << "the last whole row is shown";
    EXPECT_EQ(InkIn(screen.get(), x, strip, list->width, stripH, ink).pixels, empty) << "no cut row";
    // the strip under the last whole row picks that row, not the hidden one below it
    Move(static_cast<int16_t>(x + 100), static_cast<int16_t>(y + list->height - 1));
    Press(static_cast<int16_t>(x + 100), static_cast<int16_t>(y + list->height - 1));
    Release(static_cast<int16_t>(x + 100), static_cast<int16_t>(y + list->height - 1));
    EXPECT_EQ(list->selected, whole - 1);
    load.Destroy();
}

// The open kind list marks the entry under the pointer with its lighter picture; the entry's text
// stays dark on it, so it reads as well as the others.
TEST_F(Menus, TheMarkedEntryOfAnOpenKindListIsReadable) {
    COR_MENU_OPTIONS m;
    ASSERT_TRUE(m.Build());
    GUI_COMBOBOX* box = m.kindBox[0];
    ClickOn(box);
    GUI_LIST* list = nullptr;
    for (GUI_OBJECT* c : box->Children())
        if (c->type == GUI_TYPE_LIST) list = static_cast<GUI_LIST*>(c);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->IsVisible());
    int x = 0, y = 0;
    AbsPos(list, &x, &y);
    const int rowHeight = list->Style()->LineHeight();
    // every entry in turn is the marked one; its text is much darker than its picture
    for (int entry = 0; entry < 3; ++entry) {
        SCOPED_TRACE("entry " + std::to_string(entry));
        const int top = y + entry * rowHeight;
        Move(static_cast<int16_t>(x + 20), static_cast<int16_t>(top + rowHeight / 2));
        ASSERT_EQ(list->hover, entry);
        gui.DrawAll();
        ASSERT_EQ(screen->Lock(), 0);
        std::vector<int> light;
        for (int py = top + 4; py < top + rowHeight - 6; ++py)
            for (int px = x + 30; px < x + list->width - 30; ++px) {
                const uint32_t v = screen->GetPixel(static_cast<int16_t>(px), static_cast<int16_t>(py));
                auto channel = [v](uint32_t mask, int shift, int bits) {
                    return static_cast<int>(((v & mask) >> shift) * 255 / ((1u << bits) - 1));
                };
                const int r = channel(gfx->redMask, gfx->redShift, gfx->redBits);
                const int g = channel(gfx->greenMask, gfx->greenShift, gfx->greenBits);
                const int b = channel(gfx->blueMask, gfx->blueShift, gfx->blueBits);
                light.push_back((r * 30 + g * 59 + b * 11) / 100);
            }
        screen->Unlock();
        std::vector<int> sorted = light;
        std::sort(sorted.begin(), sorted.end());
        const int picture = sorted[sorted.size() / 2];
        const auto dark = std::count_if(light.begin(), light.end(), [&](int l) { return l < picture - 120; });
        EXPECT_GT(picture, 120) << "the marked entry's picture is light";
        EXPECT_GT(dark, 30) << "its text stands out dark";
    }
}

// A name typed on the keyboard: SDL key and text events through the window's message loop and
// the input layer (the user's layout), into the focused name field.
TEST_F(Menus, ANameTypedOnTheKeyboardReachesTheNameField) {
    plat::MediaSettings s = plat::GetMediaSettings();
    s.windowed = true;
    s.frameMs = 0;
    plat::SetMediaSettings(s);
    ASSERT_TRUE(plat::VideoInit());
    plat::Window* win = plat::WindowCreate(
        "CORVELLAN",
        [](plat::Window* w, uint32_t m, uintptr_t wp, intptr_t lp) {
            return plat::DefWindowProc(w, m, wp, lp);
        },
        nullptr, nullptr, nullptr);
    ASSERT_NE(win, nullptr);
    MTX_QLIST* queue = QueueCreate();
    {
        DXINPUT input(win, nullptr, true, queue);
        auto pump = [&] {
            auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
            plat::Msg m;
            while (std::chrono::steady_clock::now() < end)
                if (plat::PeekMessage(&m, 2)) plat::DispatchMessage(win, m);
            input.Poll();
            uint32_t size = 0;
            while (void* p = QueuePop(queue, &size)) {
                gui.HandleInput(static_cast<IOEVE*>(p));
                FreeMem(p);
                now += 20;
            }
        };
        pump();
        COR_MENU_OPTIONS m;
        ASSERT_TRUE(m.Build());
        m.SetKind(0, MENU_KIND_HUMAN); // empties row 0 and gives it the focus
        auto type = [&](int scancode, const char* text, uint16_t mods = 0) {
            plat::TestPushKey(scancode, true, mods);
            if (text) plat::TestPushText(text);
            plat::TestPushKey(scancode, false, mods);
        };
        plat::TestPushKey(SDL_SCANCODE_LSHIFT, true, KMOD_LSHIFT);
        type(SDL_SCANCODE_Z, "Z", KMOD_LSHIFT);
        plat::TestPushKey(SDL_SCANCODE_LSHIFT, false);
        type(SDL_SCANCODE_O, "o");
        type(SDL_SCANCODE_APOSTROPHE, "'");
        type(SDL_SCANCODE_SEMICOLON, "\xC3\xAB"); // ë on the user's layout
        type(SDL_SCANCODE_X, "x");
        type(SDL_SCANCODE_BACKSPACE, nullptr);
        pump();
        EXPECT_STREQ(m.GetName(0), "Zo\xEB");
    }
    QueueDestroy(queue, 1);
    plat::WindowDestroy(win);
    plat::VideoQuit();
}

} // namespace
