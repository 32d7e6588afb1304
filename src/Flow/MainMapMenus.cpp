// The game screen's states before a game: the title menu (with the notice of damaged pictures
// over it), the set-up menu and its two messages, the saved games to load, the riddle list and the
// loading of the chosen riddle; and the dealing of a new game they lead to.
#include "Base/GamePaths.h"
#include "Base/LogSys.h"
#include "Base/Timer.h"
#include "Board/PlayerConfig.h"
#include "Flow/FirstGameAids.h"
#include "Flow/MainMap.h"
#include "Flow/MainMapWatch.h"
#include "Flow/PlayerFiles.h"
#include "Flow/ScreenHost.h"
#include "Flow/ScreenTexts.h"
#include "Font/Font.h"
#include "Game/GameMap.h"
#include "Menu/ListScreens.h"
#include "Menu/MenuMain.h"
#include "Menu/MenuScreen.h"
#include "Menu/Requesters.h"
#include "Model/SpriteLib.h"
#include "Platform/Base/PlatBase.h"
#include "Puzzle/Riddles.h"
#include "Res/TextInfoLoader.h"
#include "Sound/CdAudio.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The cast is unchecked. It holds because each caller passes the member its own state filled with
// exactly that screen type.
template <class T> T* As(const std::unique_ptr<COR_SCREEN>& s) {
    return static_cast<T*>(s.get());
}

// A text of the data with its first "%d" replaced by a number and its first "%s" by a name (texts
// come from a file and are never used as a format).
std::string FillIn(const char* text, const std::string& name, int number = 0) {
    // A null text becomes an empty one. The number goes in before the name, so a "%d" inside a
    // file name is never replaced. "%s and %d more" with "a.bcf" and 2 gives "a.bcf and 2 more".
    std::string t = text != nullptr ? text : "";
    size_t at = t.find("%d");
    if (at != std::string::npos) t.replace(at, 2, std::to_string(number));
    at = t.find("%s");
    if (at != std::string::npos) t.replace(at, 2, name);
    return t;
}

// Whether a text line of a message box shows the whole text (font 3, 292 pixels).
bool FitsRequesterLine(const std::string& text) {
    // Without a font nothing can be measured, and the text counts as fitting.
    QUIFONT_BASE* font = MENU_Font(3);
    return font == nullptr || font->TextWidth(text.c_str(), 0) <= 292;
}
} // namespace

// Deals a game in one of two ways. With a set-up given, that set-up alone is used and no notice is
// raised, since the caller reports on the file itself. Without one, the player file is tried first
// and the default players second.
bool MAINMAP::StartNewGame(TextInfoLoader* setup) {
    if (setup != nullptr) {
        const bool ok = map_->NewGame(0, *data_, setup);
        if (!ok) LogError("Can't create random Map based on initialized tiles and loaded playerdata");
        return ok;
    }
    TextInfoLoader config;
    const std::string playerFile = paths::PlayerFile(paths::kPlayerConfig);
    flow::PLAYERS_FROM from = flow::PlayersToPlay(config, playerFile.c_str());
    // `NewGame` is only reached when `config` was filled with players from somewhere.
    bool ok = from != flow::PLAYERS_FROM::NOTHING && map_->NewGame(0, *data_, &config);
    if (!ok && from == flow::PLAYERS_FROM::PLAYER_FILE) {
        // a player file that reads but deals no game (fewer than two players): the defaults
        LogError("MAINMAP: %s deals no game; the default players play.", flow::kPlayerConfigFile);
        // Passing no file asks for the defaults directly. `from` is overwritten too, so that the
        // notices below describe the players who really play and not the first attempt.
        from = flow::PlayersToPlay(config, nullptr);
        ok = from != flow::PLAYERS_FROM::NOTHING && map_->NewGame(0, *data_, &config);
    }
    if (!ok) {
        LogError("Can't create random Map based on initialized tiles and loaded playerdata");
        notices_.Failed(flow::FILE_TROUBLE::NO_PLAYERS);
    } else if (from == flow::PLAYERS_FROM::DEFAULTS) {
        notices_.Failed(flow::FILE_TROUBLE::PLAYERS_UNREADABLE);
    } else {
        // Reached only when a game was dealt without falling back on the defaults, so both
        // troubles are reported as over.
        notices_.Succeeded(flow::FILE_TROUBLE::PLAYERS_UNREADABLE);
        notices_.Succeeded(flow::FILE_TROUBLE::NO_PLAYERS);
    }
    return ok;
}

// The first pass only builds the menu; later passes poll it for a click. The cases for loading and
// for riddles leave the menu open beneath their lists, while the others close it once they move
// on.
void MAINMAP::StateMainMenu() {
    if (ceremonyRelease_) ReleaseCeremony();
    if (!mainMenu_) {
        mainMenu_ = std::make_unique<COR_MENU_MAIN>();
        if (!mainMenu_->Build()) LogError("MAINMAP: the main menu could not be built.");
        return;
    }
    // While the notice is open the menu's result is not read, so nothing under it can start.
    if (DamagedPicturesNotice()) return;
    const int16_t result = mainMenu_->GetResult();
    if (result == MENU_NO_CLICK) return;
    // Cleared before acting, so one click is acted on once, even where the menu stays open because
    // no game could be dealt.
    mainMenu_->ResetResult();
    switch (result) {
    case MENU_MAIN_PLAY:
        if (map_->Iso() != nullptr) map_->Iso()->SetZoom(0);
        data_->time_stamp = 0;
        // On failure the state and the menu stay as they are, and the player can choose again.
        if (StartNewGame()) {
            data_->ClearInputFlags();
            ClearGameOverMarkers();
            CloseScreen(mainMenu_);
            state_ = SCREEN_STATE::GAME;
        }
        ResetView();
        break;
    case MENU_MAIN_NEW_GAME:
        CloseScreen(mainMenu_);
        state_ = SCREEN_STATE::SETUP;
        break;
    case MENU_MAIN_LOAD:
        if (map_->Iso() != nullptr) map_->Iso()->SetZoom(0);
        data_->ClearInputFlags();
        ClearGameOverMarkers();
        state_ = SCREEN_STATE::LOAD_LIST;
        break;
    case MENU_MAIN_RIDDLES:
        state_ = SCREEN_STATE::RIDDLE_LIST;
        break;
    case MENU_MAIN_HIGHSCORES:
        CloseScreen(mainMenu_);
        state_ = SCREEN_STATE::HIGHSCORE;
        break;
    case MENU_MAIN_TUTORIAL:
        RestartMusic(CD_TRACK_TUTORIAL);
        // The clock counts milliseconds, so this falls 72 seconds from now.
        musicDue_ = static_cast<uint32_t>(GameClock().Now()) + 72000;
        if (map_->Iso() != nullptr) map_->Iso()->SetZoom(0);
        data_->time_stamp = 0;
        // Outlasts this state: the game-over state reads it to keep the score out of the table,
        // and the hint reads it to refuse. `StateLoadRiddle` clears it again.
        tutorialGame_ = true;
        if (map_->NewTutorialGame(0, *data_)) {
            data_->ClearInputFlags();
            CloseScreen(mainMenu_);
            state_ = SCREEN_STATE::GAME;
        } else {
            LogInfo("Can't init tutorial map!");
        }
        ResetView();
        host_->StartTutorial();
        break;
    case MENU_MAIN_QUIT:
        ShowButtonBar(false);
        CloseScreen(mainMenu_);
        state_ = SCREEN_STATE::QUIT;
        break;
    default:
        break;
    }
}

// Returns true while the caller must leave the main menu alone. `damagedNoticeDone_` ends the
// matter for good, whether the notice was confirmed or there was nothing to report.
bool MAINMAP::DamagedPicturesNotice() {
    if (damagedNoticeDone_) return false;
    if (message_ != nullptr) {
        if (RequesterResult(message_) == MENU_NO_CLICK) return true;
        CloseRequester(message_);
        damagedNoticeDone_ = true;
        return false;
    }
    // asked once the sprite files have been read (the menu does not wait for them)
    if (map_->Sprites() != nullptr && map_->Sprites()->StillLoading()) return false;
    // Gives the reference below an empty list to bind to when there is no sprite library, and has
    // to live as long as that reference.
    const std::vector<std::string> none;
    const std::vector<std::string>& damaged =
        map_->Sprites() != nullptr ? map_->Sprites()->DamagedFiles() : none;
    if (damaged.empty()) {
        damagedNoticeDone_ = true;
        return false;
    }
    // Said once, over the main menu: the log has the reasons; the objects without a picture
    // are not dealt as goals.
    std::string second = damaged.size() == 1 ? damaged[0]
                                             : FillIn(MENU_Text(flow::kTextAndMore), damaged[0],
                                                      static_cast<int>(damaged.size()) - 1);
    // With three damaged files the line names the first and counts 2 more. If that is too wide for
    // the box, the first name stands alone.
    if (!FitsRequesterLine(second)) second = damaged[0];
    message_ = OpenRequester(REQUESTER_KIND::OK, MENU_Text(flow::kTextPictureDamaged), second.c_str(),
                             MENU_Text(flow::kTextOk), nullptr);
    return true;
}

void MAINMAP::StateLoadRiddle() {
    if (map_->Iso() != nullptr) map_->Iso()->SetZoom(0);
    const SCREEN_STATE next = host_->Riddles().LoadPass(*map_, *data_, *host_);
    if (next == SCREEN_STATE::GAME) {
        // Without this, a riddle loaded after a tutorial would still count as a tutorial game and
        // be refused hints.
        tutorialGame_ = false;
        ResetView();
        CloseScreen(mainMenu_);
        CloseScreen(riddleList_);
    }
    // Any state `LoadPass` returns is taken over as it is; the clean-up above is only for a riddle
    // that is ready to play.
    state_ = next;
}

void MAINMAP::StateSetup() {
    // Runs on the first pass only. The menu is filled before it is moved into `options_`, so later
    // passes find it complete.
    if (!options_) {
        CloseScreen(mainMenu_);
        auto menu = std::make_unique<COR_MENU_OPTIONS>();
        menu->Build();
        TextInfoLoader defaults;
        // If the defaults cannot be read, `timeLimit_` keeps its earlier value, and the menu is
        // set to that below.
        if (defaults.Load(flow::kDefaultConfigFile)) {
            menu->FillFromDefaults(defaults);
            timeLimit_ = menu->TimeLimit();
        }
        menu->SetTimeLimit(timeLimit_);
        options_ = std::move(menu);
        return;
    }
    auto* menu = As<COR_MENU_OPTIONS>(options_);
    const int16_t result = menu->GetResult();
    // The settings page sees each result first, and a true answer ends the pass before the menu
    // acts on it.
    if (aids_->SettingsPagePass(menu, result)) return;
    if (result == MENU_NO_CLICK) return;
    menu->ResetResult();
    if (result == MENU_OPTIONS_START) {
        // A negative row means no name is missing. Names are checked before the number of players,
        // so with both wrong the name is reported first. `options_` stays open during either
        // message, so what was entered is still there afterwards.
        const int empty = menu->EmptyNameRow();
        if (empty >= 0) {
            menu->FocusName(empty);
            state_ = SCREEN_STATE::EMPTY_NAME;
            return;
        }
        if (menu->ActivePlayers() < 2) {
            state_ = SCREEN_STATE::TOO_FEW_PLAYERS;
            return;
        }
        PLAYER_SLOT_SETTING slots[MAX_PLAYERS];
        menu->GetPlayerSlots(slots);
        // The game plays what the menu shows, whether or not the file takes it.
        TextInfoLoader config;
        const std::string playerFile = paths::PlayerFile(paths::kPlayerConfig);
        // `config` is used for the game below whatever `written` says; a failed write costs only a
        // notice.
        if (flow::StartFromSetup(config, slots, timeLimit_, playerFile.c_str()).written) {
            notices_.Succeeded(flow::FILE_TROUBLE::PLAYERS_UNSAVED);
        } else {
            LogError("MAINMAP: cannot write %s.", flow::kPlayerConfigFile);
            notices_.Failed(flow::FILE_TROUBLE::PLAYERS_UNSAVED);
        }
        // If no game can be dealt, the set-up menu stays open with its entries.
        if (StartNewGame(&config)) {
            ResetView();
            data_->ClearInputFlags();
            ClearGameOverMarkers();
            CloseScreen(options_);
            state_ = SCREEN_STATE::GAME;
        }
    } else if (result == MENU_OPTIONS_BACK) {
        ShowButtonBar(false);
        CloseScreen(options_);
        state_ = SCREEN_STATE::MAIN_MENU;
    } else if (result == MENU_OPTIONS_TIMELIMIT) {
        // This member holds the setting and the menu only displays it, so both have to change
        // together.
        timeLimit_ = !timeLimit_;
        menu->SetTimeLimit(timeLimit_);
    }
}

// Opens the requester on its first pass and waits on later ones. It always leads back to the
// set-up menu, so it suits only messages raised from there.
void MAINMAP::StateMessage(int text1, int text2) {
    if (message_ == nullptr) {
        message_ = OpenRequester(REQUESTER_KIND::OK, MENU_Text(text1), MENU_Text(text2),
                                 MENU_Text(flow::kTextOk), nullptr);
        return;
    }
    if (RequesterResult(message_) != MENU_NO_CLICK) {
        CloseRequester(message_);
        state_ = SCREEN_STATE::SETUP;
    }
}

void MAINMAP::StateRiddleList() {
    if (!riddleList_) {
        auto list = std::make_unique<COR_RIDDLE_LIST>();
        list->Build();
        host_->FillRiddleList(list.get());
        riddleList_ = std::move(list);
        return;
    }
    auto* list = As<COR_RIDDLE_LIST>(riddleList_);
    const int16_t result = list->GetResult();
    if (result == MENU_NO_CLICK) return;
    list->ResetResult();
    if (result == LIST_OK) {
        // nothing chosen (or an empty list): OK means nothing
        if (!host_->Riddles().ChooseLine(list->Selected())) return;
        CloseScreen(riddleList_);
        CloseScreen(mainMenu_);
        state_ = SCREEN_STATE::LOAD_RIDDLE;
    } else if (result == LIST_CANCEL) {
        CloseScreen(riddleList_);
        // The main menu stayed open under the list. Resetting it keeps a leftover result from
        // being acted on as soon as its state runs again.
        if (mainMenu_) mainMenu_->ResetResult();
        state_ = SCREEN_STATE::MAIN_MENU;
    }
}

void MAINMAP::StateLoadList() {
    // An open message means a load has failed. Confirming it closes the list as well and leads to
    // the main menu, so a later visit reads the directory afresh.
    if (message_ != nullptr) {
        if (RequesterResult(message_) != MENU_NO_CLICK) {
            CloseRequester(message_);
            CloseScreen(loadList_);
            state_ = SCREEN_STATE::MAIN_MENU;
        }
        return;
    }
    if (!loadList_) {
        auto list = std::make_unique<COR_LOADGAME>();
        list->Build();
        const auto names = plat::ListDirEntries(paths::PlayerFile(paths::kSaveGameDir).c_str(), "*.sav");
        int shown = 0;
        for (const auto& entry : names) {
            // Names starting with a dot are left out, even when they end in ".sav".
            if (entry.name.empty() || entry.name[0] == '.') continue;
            if (list->GetList() != nullptr) list->GetList()->AddItem(entry.name.c_str());
            ++shown;
        }
        // then the finished games, to watch again
        watch_->AddToLoadList(list->GetList());
        // `shown` counts saved games only, so this is logged even if finished games were added to
        // the list.
        if (shown == 0) LogError("MAINMAP:: no savegames to load!");
        loadList_ = std::move(list);
        return;
    }
    auto* list = As<COR_LOADGAME>(loadList_);
    const int16_t result = list->GetResult();
    if (result == MENU_NO_CLICK) return;
    list->ResetResult();
    if (result == LIST_OK) {
        const int16_t selected = list->Selected();
        const char* name = list->GetItem(selected);
        if (selected < 0 || name == nullptr) return; // nothing chosen: OK means nothing
        // Has to come before the entry is treated as a save, because finished games to watch share
        // this list.
        if (watch_->ChosenFromLoadList(selected)) return;
        const std::string chosen = name;
        // `BeginSave` looks for existing saves in this same directory, so the choice here also
        // matters for later saving. Too long a path is cut to fit, not written past the end.
        std::snprintf(data_->save_dir, sizeof data_->save_dir, "%s",
                      paths::PlayerFile(paths::kSaveGameDir).c_str());
        if (LoadSavedGame(chosen.c_str(), false)) {
            CloseScreen(loadList_);
            CloseScreen(mainMenu_);
            ClearGameOverMarkers();
            state_ = SCREEN_STATE::GAME;
        } else {
            // A damaged file is refused with a message that names it; the menu stays.
            std::string line = FillIn(MENU_Text(flow::kTextNotLoadedNamed), chosen);
            // The text naming the file is used only if it exists and fits the box; otherwise the
            // general one takes its place.
            if (!MENU_Text(flow::kTextNotLoadedNamed)[0] || !FitsRequesterLine(line))
                line = MENU_Text(flow::kTextNotLoaded);
            // The state is not changed, so the next pass enters the branch at the top that waits
            // for this message.
            message_ = OpenRequester(REQUESTER_KIND::OK, line.c_str(), MENU_Text(flow::kTextChooseAnother),
                                     MENU_Text(flow::kTextSavedOk), nullptr);
        }
    } else if (result == LIST_CANCEL) {
        CloseScreen(loadList_);
        if (mainMenu_) mainMenu_->ResetResult();
        state_ = SCREEN_STATE::MAIN_MENU;
    }
}
