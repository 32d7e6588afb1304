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
    EXPECT_EQ(m.kindBox[1]->selected, 2);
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
