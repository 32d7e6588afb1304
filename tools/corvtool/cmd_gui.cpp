// corvtool gui gallery: every menu, list screen and requester drawn at 800 x 600 with the real
// texts and pictures of the data set (started in the game's directory), written as PNG files
// for review. The requesters are shown over the board's background.
#include "Command.h"
#include "Pictures.h"

#include "Font/Font.h"
#include "Font/Text/TextLib.h"
#include "Grob/Grob.h"
#include "Gui/GuiObject.h"
#include "Input/InputEvent.h"
#include "Menu/ListScreens.h"
#include "Menu/MenuMain.h"
#include "Menu/Requesters.h"
#include "Res/TextInfoLoader.h"

#include <sys/stat.h>

#include <cstdio>
#include <functional>

namespace corvtool {
namespace {

// Gallery adds the fonts in this order to a font control made for 8, so a change in their number
// has to be made there too.
const char* const kFonts[8] = {"std12",  "std16",    "console", "mael12",
                               "mael14", "mael14_w", "mael18",  "mael18_w"};

// Moves the pointer to (x, y) through the GUI's input path.
void Pointer(GUI_CONTROL& gui, int16_t x, int16_t y) {
    // The event starts zeroed, so it carries the position and motion flags set below and no other
    // input.
    IOEVE e{};
    e.type = IOEVE_MOUSE | IOEVE_POSITION | IOEVE_MOTION;
    e.x = x, e.y = y;
    gui.HandleInput(&e);
}

// Sets up one GUI with its fonts, texts and an off-screen 800 x 600 surface, then builds the
// screens one after another and has shoot write each as a PNG. The JSON with the paths is emitted
// only if every picture was written.
int Gallery(const Args& a) {
    if (a.size() != 1) return Usage("gui gallery", "expects OUTDIR");
    const std::string out = a[0];
    // The result is not looked at, since the directory may already exist. If it cannot be used,
    // writing the pictures fails and is reported at the end.
    mkdir(out.c_str(), 0755);
    Display d;
    if (!d.Start(16)) return Fail(out, "no display for the surfaces");
    QUIFONTCTRL_BASE fonts(8);
    for (const char* name : kFonts) {
        const std::string base = std::string("data\\font\\") + name;
        if (fonts.AddFont((base + ".bcf").c_str(), (base + ".txt").c_str()) != 0)
            return Fail(base + ".bcf", "cannot load the font (run in the game's directory)");
    }
    FCFLIB_TEXT texts;
    if (texts.Load("data\\text\\generic.txt", 0) != 0)
        return Fail("data\\text\\generic.txt", "cannot load the texts");
    FCFLIB_TEXT* oldTexts = textlib;
    textlib = &texts;
    std::unique_ptr<OSGFX> screen(d.gfx.CreateOSGFX());
    if (!screen || screen->Create(0, 0, 800, 600, 0) != 0) return Fail(out, "cannot make the screen surface");
    std::unique_ptr<OSGFX> board(d.gfx.CreateOSGFX());
    if (!board || OSGFX_LoadGRO(board.get(), "data\\gfx\\back.gro", 0) != 0)
        return Fail("data\\gfx\\back.gro", "cannot load the board picture");

    GUI_CONTROL gui;
    gui.Init(0, 0, 800, 600);
    gui.SetFonts(&fonts);
    gui.SetTarget(screen.get());

    Json j;
    j.BeginObject().Field("dir", out).Key("pictures").BeginArray();
    // A failed write does not stop the run: the remaining pictures are still attempted and the
    // failure is reported once, after the last one.
    bool ok = true;
    // Draws whatever gui holds at the moment, so the caller has to build the screen, fill it and
    // place the pointer before the call.
    auto shoot = [&](const std::string& name, bool overBoard) {
        // The surface is shared by all pictures, so it is filled first to remove the previous
        // screen. The board comes next and the GUI last, on top of it.
        screen->DirectFill(d.gfx.ColorRGB(8, 8, 8));
        if (overBoard) board->Copy(screen.get(), OSGFX_AT_ORIGIN);
        gui.UpdateAll();
        gui.DrawAll();
        Rgba img;
        // The size must match that of the screen surface and of gui.
        img.Init(800, 600, 0x000000FF);
        d.Put(screen.get(), &img, 0, 0, false);
        const std::string path = out + "/" + name + ".png";
        if (!WritePng(path, img)) ok = false;
        j.String(path);
    };

    {
        // Each screen lives in a block of its own and is destroyed at its end, before the next one
        // is built.
        COR_MENU_MAIN m;
        if (!m.Build()) return Fail("data\\gfx\\corvmain.bcf", "the main menu does not build");
        Pointer(gui, 250, 170); // over "Play"
        shoot("1_main_menu", false);
    }
    {
        COR_MENU_OPTIONS m;
        if (!m.Build()) return Fail("data\\gfx\\corvopti.bcf", "the options menu does not build");
        TextInfoLoader defaults("data\\default.cfg");
        m.FillFromDefaults(defaults);
        m.FocusName(3);
        Pointer(gui, 300, 120); // over Ilsene's picture: the help lines describe her
        shoot("2_options_menu", false);
    }
    {
        COR_LOADGAME m;
        if (!m.Build()) return Fail("data\\gfx\\loadlist.bcf", "the load list does not build");
        // The names are fixed rather than read from the disk, so the picture does not depend on
        // which saved games exist.
        const char* names[] = {"autosave.sav", "backup.sav", "Brenk.sav",     "corvellan.sav", "Ilsene.sav",
                               "Sulva_ai.sav", "Tavrel.sav", "Tavrel_ai.sav", "Player.sav",    "Zoe.sav",
                               "Anna.sav",     "Ben.sav",    "Clara.sav",     "David.sav",     "Emil.sav"};
        for (const char* n : names)
            m.GetList()->AddItem(n);
        m.GetList()->Select(4);
        Pointer(gui, 200, 360);
        shoot("3_load_list", false);
    }
    {
        COR_RIDDLE_LIST m;
        if (!m.Build()) return Fail("data\\gfx\\ridlist.bcf", "the riddle list does not build");
        for (int k = 1; k <= 6; ++k) {
            char line[128];
            // Each line joins text 4, the riddle's number and the riddle's own text: k = 1 takes
            // text 100 and k = 6 takes text 105. Anything beyond 127 characters is cut off.
            std::snprintf(line, sizeof line, "%s %d  %s", MENU_Text(4), k, MENU_Text(99 + k));
            m.GetList()->AddItem(line);
        }
        // No pointer event is sent for this screen or the highscores; the last one was the load
        // list's, at (200, 360).
        m.GetList()->Select(5);
        shoot("4_riddle_list", false);
    }
    {
        COR_HIGHSCORE m;
        if (!m.Build()) return Fail("data\\gfx\\hscore.bcf", "the highscore screen does not build");
        const char* names[] = {"Ilsene", "Brenk (AI)", "Player", "Sulva (AI)", "Tavrel"};
        const int points[] = {1840, 1525, 1310, 990, 745};
        for (int i = 0; i < 5; ++i) {
            m.SetName(i, names[i]);
            m.SetSecondValue(i, points[i]);
            // Alternates between 1 and 2, so that the column shows different values.
            m.SetThirdValue(i, i % 2 + 1);
        }
        shoot("5_highscores", false);
    }
    {
        COR_INGAME_REQUESTER m;
        if (!m.Build()) return Fail("data\\gfx\\igamereq.bcf", "the in-game menu does not build");
        Pointer(gui, 400, 190);
        shoot("6_ingame_menu", true);
    }
    // Shows one requester as a modal over the board and takes it down again. r is deleted here
    // only when it does not build; from PushModal on it is left to gui. b1 and b2 are text numbers
    // for the buttons, and a negative b2 means that there is no second button.
    auto box = [&](COR_REQUESTER* r, const std::string& name, const char* line1, const char* line2, int b1,
                   int b2) {
        if (!r->Build()) {
            delete r;
            return false;
        }
        r->GetTextLine(0)->SetText(line1);
        r->GetTextLine(1)->SetText(line2);
        r->SetButtonText(MENU_Text(b1));
        if (b2 >= 0) r->SetSecondButtonText(MENU_Text(b2));
        gui.PushModal(r);
        // Moves the pointer to the corner, away from where the in-game menu's picture had it.
        Pointer(gui, 0, 0);
        shoot(name, true);
        gui.PopModal();
        return true;
    };
    // The tests stop at the first failure, and each requester is created only when its turn comes,
    // so none is left over undrawn.
    if (!box(new COR_OK_REQUESTER(), "7_ok_requester", MENU_Text(42), MENU_Text(43), 41, -1) ||
        !box(new COR_OKCANCEL_REQUESTER(), "8_okcancel_requester", MENU_Text(46), MENU_Text(47), 44, 45) ||
        !box(new COR_WINNER_REQUESTER(), "9_winner_requester", "Ilsene", MENU_Text(82), 41, -1))
        return Fail("data\\gfx", "a requester does not build");
    j.EndArray().EndObject();
    // The GUI is shut down while the fonts and the screen surface it was given pointers to still
    // exist.
    gui.Shutdown();
    textlib = oldTexts;
    if (!ok) return Fail(out, "cannot write the PNG files");
    return Emit(j);
}

const Registrar gallery(
    {"gui gallery", "OUTDIR",
     "every menu, list screen and requester at 800 x 600 as PNG (run in the game's directory)", Gallery});

} // namespace
} // namespace corvtool
