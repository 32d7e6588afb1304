// The screen-state machine of the game screen: one pass of the active state.
#include "App/GlobalControlBase.h"
#include "Base/LogSys.h"
#include "Base/Timer.h"
#include "Flow/FirstGameAids.h"
#include "Flow/MainMap.h"
#include "Flow/PlayerFiles.h"
#include "Flow/ScreenHost.h"
#include "Game/GameMap.h"
#include "Gui/GuiObject.h"
#include "Menu/ListScreens.h"
#include "Menu/MenuMain.h"
#include "Menu/MenuScreen.h"
#include "Menu/Requesters.h"
#include "Platform/Base/PlatBase.h"
#include "Board/PlayerConfig.h"
#include "Res/TextInfoLoader.h"
#include "Puzzle/Riddles.h"
#include "Puzzle/Tutorial.h"
#include "Board/HighscoreTable.h"
#include "Sound/CdAudio.h"
#include "Font/Font.h"
#include "Model/SpriteLib.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr const char* kSaveDir = "SaveGame";
constexpr int kNumberedSaves = 99; // "Tavrel_2.sav" .. "Tavrel_99.sav"

enum { REQ_OK = 1, REQ_OKCANCEL = 2, REQ_WINNER = 3 };

template <class T> T* As(const std::unique_ptr<COR_SCREEN>& s) {
    return static_cast<T*>(s.get());
}

// A text of the data with its first "%d" replaced by a number and its first "%s" by a name (texts
// come from a file and are never used as a format).
std::string FillIn(const char* text, const std::string& name, int number = 0) {
    std::string t = text != nullptr ? text : "";
    size_t at = t.find("%d");
    if (at != std::string::npos) t.replace(at, 2, std::to_string(number));
    at = t.find("%s");
    if (at != std::string::npos) t.replace(at, 2, name);
    return t;
}

// Whether a text line of a message box shows the whole text (font 3, 292 pixels).
bool FitsRequesterLine(const std::string& text) {
    QUIFONT_BASE* font = MENU_Font(3);
    return font == nullptr || font->TextWidth(text.c_str(), 0) <= 292;
}
} // namespace

void MAINMAP::CloseScreen(std::unique_ptr<COR_SCREEN>& screen) {
    if (!screen) return;
    screen->Destroy();
    screen.reset();
}

COR_REQUESTER* MAINMAP::OpenRequester(int kind, const char* line1, const char* line2, const char* b1,
                                      const char* b2) {
    COR_REQUESTER* r = kind == REQ_OKCANCEL ? new COR_OKCANCEL_REQUESTER()
                       : kind == REQ_WINNER ? static_cast<COR_REQUESTER*>(new COR_WINNER_REQUESTER())
                                            : new COR_OK_REQUESTER();
    r->Build();
    if (r->GetTextLine(0) != nullptr) r->GetTextLine(0)->SetText(line1 != nullptr ? line1 : "");
    if (r->GetTextLine(1) != nullptr) r->GetTextLine(1)->SetText(line2 != nullptr ? line2 : "");
    if (b1 != nullptr) r->SetButtonText(b1);
    if (b2 != nullptr) r->SetSecondButtonText(b2);
    gui_->PushModal(r);
    return r;
}

void MAINMAP::CloseRequester(COR_REQUESTER*& req) {
    if (req == nullptr) return;
    if (gui_ && gui_->modal == req) gui_->PopModal();
    req = nullptr;
}

int16_t MAINMAP::RequesterResult(const COR_REQUESTER* req) const {
    return req != nullptr ? req->GetResult() : 0;
}

void MAINMAP::RunState() {
    switch (state_) {
    case flow::STATE_MAIN_MENU:
        StateMainMenu();
        break;
    case flow::STATE_GAME:
        StateGame();
        break;
    case flow::STATE_LOAD_RIDDLE:
        StateLoadRiddle();
        break;
    case flow::STATE_QUIT:
        control_->PrgframeSetResult(2);
        break;
    case flow::STATE_SETUP:
        StateSetup();
        break;
    case flow::STATE_INGAME_MENU:
        StateIngameMenu();
        break;
    case flow::STATE_TOO_FEW_PLAYERS:
        StateMessage(42, 43);
        break;
    case flow::STATE_EMPTY_NAME:
        StateMessage(71, 72);
        break;
    case flow::STATE_RIDDLE_LIST:
        StateRiddleList();
        break;
    case flow::STATE_CEREMONY:
        StateCeremony();
        break;
    case flow::STATE_HIGHSCORE:
        StateHighscore();
        break;
    case flow::STATE_LOAD_LIST:
        StateLoadList();
        break;
    case flow::STATE_GAME_OVER:
        StateGameOver();
        break;
    case flow::STATE_TUTORIAL_QUIT:
        StateTutorialQuit();
        break;
    default:
        break;
    }
}

bool MAINMAP::StartNewGame(TextInfoLoader* setup) {
    if (setup != nullptr) {
        const bool ok = map_->NewGame(0, *data_, setup);
        if (!ok) LogError("Can't create random Map based on initialized tiles and loaded playerdata");
        return ok;
    }
    TextInfoLoader config;
    flow::PLAYERS_FROM from = flow::PlayersToPlay(config);
    bool ok = from != flow::PLAYERS_FROM::NOTHING && map_->NewGame(0, *data_, &config);
    if (!ok && from == flow::PLAYERS_FROM::PLAYER_FILE) {
        // a player file that reads but deals no game (fewer than two players): the defaults
        LogError("MAINMAP: %s deals no game; the default players play.", flow::kPlayerConfigFile);
        from = flow::PlayersToPlay(config, nullptr);
        ok = from != flow::PLAYERS_FROM::NOTHING && map_->NewGame(0, *data_, &config);
    }
    if (!ok) {
        LogError("Can't create random Map based on initialized tiles and loaded playerdata");
        notices_.Failed(flow::FILE_TROUBLE::NO_PLAYERS);
    } else if (from == flow::PLAYERS_FROM::DEFAULTS) {
        notices_.Failed(flow::FILE_TROUBLE::PLAYERS_UNREADABLE);
    } else {
        notices_.Succeeded(flow::FILE_TROUBLE::PLAYERS_UNREADABLE);
        notices_.Succeeded(flow::FILE_TROUBLE::NO_PLAYERS);
    }
    return ok;
}

void MAINMAP::StateMainMenu() {
    if (ceremonyRelease_) ReleaseCeremony();
    if (!mainMenu_) {
        mainMenu_ = std::make_unique<COR_MENU_MAIN>();
        if (!mainMenu_->Build()) LogError("MAINMAP: the main menu could not be built.");
        return;
    }
    if (DamagedPicturesNotice()) return;
    const int16_t result = mainMenu_->GetResult();
    if (result == 0) return;
    mainMenu_->ResetResult();
    switch (result) {
    case 1: // play with the stored players
        if (map_->Iso() != nullptr) map_->Iso()->SetZoom(0);
        data_->time_stamp = 0;
        if (StartNewGame()) {
            data_->ClearInputFlags();
            ClearGameOverMarkers();
            CloseScreen(mainMenu_);
            state_ = flow::STATE_GAME;
        }
        ResetView();
        break;
    case 2:
        CloseScreen(mainMenu_);
        state_ = flow::STATE_SETUP;
        break;
    case 3:
        if (map_->Iso() != nullptr) map_->Iso()->SetZoom(0);
        data_->ClearInputFlags();
        ClearGameOverMarkers();
        state_ = flow::STATE_LOAD_LIST;
        break;
    case 4:
        state_ = flow::STATE_RIDDLE_LIST;
        break;
    case 5:
        CloseScreen(mainMenu_);
        state_ = flow::STATE_HIGHSCORE;
        break;
    case 6:
        RestartMusic(CD_TRACK_TUTORIAL);
        musicDue_ = static_cast<uint32_t>(GameClock().Now()) + 72000;
        if (map_->Iso() != nullptr) map_->Iso()->SetZoom(0);
        data_->time_stamp = 0;
        tutorialGame_ = true;
        if (map_->NewTutorialGame(0, *data_)) {
            data_->ClearInputFlags();
            CloseScreen(mainMenu_);
            state_ = flow::STATE_GAME;
        } else {
            LogInfo("Can't init tutorial map!");
        }
        ResetView();
        host_->StartTutorial();
        break;
    case 7:
        ShowButtonBar(false);
        CloseScreen(mainMenu_);
        state_ = flow::STATE_QUIT;
        break;
    default:
        break;
    }
}

bool MAINMAP::DamagedPicturesNotice() {
    if (damagedNoticeDone_) return false;
    if (message_ != nullptr) {
        if (RequesterResult(message_) == 0) return true;
        CloseRequester(message_);
        damagedNoticeDone_ = true;
        return false;
    }
    // asked once the sprite files have been read (the menu does not wait for them)
    if (map_->Sprites() != nullptr && map_->Sprites()->StillLoading()) return false;
    const std::vector<std::string> none;
    const std::vector<std::string>& damaged =
        map_->Sprites() != nullptr ? map_->Sprites()->DamagedFiles() : none;
    if (damaged.empty()) {
        damagedNoticeDone_ = true;
        return false;
    }
    // Said once, over the main menu: the log has the reasons; the objects without a picture
    // are not dealt as goals.
    std::string second = damaged.size() == 1
                             ? damaged[0]
                             : FillIn(MENU_Text(203), damaged[0], static_cast<int>(damaged.size()) - 1);
    if (!FitsRequesterLine(second)) second = damaged[0];
    message_ = OpenRequester(REQ_OK, MENU_Text(202), second.c_str(), MENU_Text(41), nullptr);
    return true;
}

void MAINMAP::StateGame() {
    if (data_->paused) {
        if (!map_->TimePaused()) {
            data_->ClearInputFlags();
            data_->time_stamp = static_cast<uint32_t>(GameClock().Now());
        }
    } else {
        map_->Update(*data_);
    }
    if (TutorialRuns()) {
        const int next = host_->Tutorial().FailurePass(*host_, *host_);
        if (next != SCREEN_GAME) {
            state_ = static_cast<int16_t>(next);
            return;
        }
    }
    if (map_->turn.state == TURN_GAME_OVER && !InRiddle() && !TutorialRuns()) {
        state_ = flow::STATE_GAME_OVER;
        return;
    }
    if (InRiddle()) {
        bool stopSounds = false;
        const int next = host_->Riddles().GamePass(*map_, *data_, *host_, &stopSounds);
        if (stopSounds) StopAllSounds();
        if (next != SCREEN_GAME) {
            state_ = static_cast<int16_t>(next);
            return;
        }
    }
    ShowButtonBar(true);
    SaveConfirmation();
}

void MAINMAP::BeginSave() {
    // The name comes from the figures, so two games can share it. A file that holds this game
    // (an earlier save of it), or none at all, is simply written. One that holds another game is
    // not replaced unasked: this game may have been saved under a numbered name before, and
    // otherwise the first free numbered name is offered.
    const std::string name = data_->save_name;
    if (map_->SavedGameAt(data_->save_dir, name.c_str()) == SAVED_GAME::OTHER) {
        std::string free;
        for (int n = 2; n <= kNumberedSaves; ++n) {
            const std::string numbered = flow::NumberedSaveName(name, n);
            const SAVED_GAME there = map_->SavedGameAt(data_->save_dir, numbered.c_str());
            if (there == SAVED_GAME::THIS_GAME) {
                std::snprintf(data_->save_name, sizeof data_->save_name, "%s", numbered.c_str());
                data_->save_requested = 1;
                savePending_ = true;
                return;
            }
            if (there == SAVED_GAME::NONE && free.empty()) free = numbered;
        }
        // (with every numbered name taken, both answers replace the file of that name)
        freeSaveName_ = free.empty() ? name : free;
        const std::string line1 = flow::FillIn(MENU_Text(160), name.c_str());
        const std::string line2 = flow::FillIn(MENU_Text(161), freeSaveName_.c_str());
        message_ = OpenRequester(REQ_OKCANCEL, line1.c_str(), line2.c_str(), MENU_Text(162), MENU_Text(163));
        overwriteOpen_ = true;
        data_->paused = 1;
        return;
    }
    data_->save_requested = 1;
    savePending_ = true;
}

void MAINMAP::SaveConfirmation() {
    if (overwriteOpen_) {
        const int16_t answer = RequesterResult(message_);
        if (answer == 0) return;
        CloseRequester(message_);
        overwriteOpen_ = false;
        data_->paused = 0;
        // first button: under the free name; second: over the other game, as asked
        if (answer == 1)
            std::snprintf(data_->save_name, sizeof data_->save_name, "%s", freeSaveName_.c_str());
        data_->save_requested = 1;
        savePending_ = true;
        return;
    }
    if (saveMessageOpen_) {
        if (RequesterResult(message_) != 0) {
            CloseRequester(message_);
            saveMessageOpen_ = false;
            savePending_ = false;
            data_->paused = 0;
        }
        return;
    }
    if (!savePending_ || data_->save_requested) return;
    if (map_->LastSaveOk()) {
        message_ = OpenRequester(REQ_OK, MENU_Text(87), data_->save_name, MENU_Text(59), nullptr);
        saveMessageOpen_ = true;
        data_->paused = 1;
    } else {
        // A failed save tells the player what went wrong; the game goes on unchanged, and the
        // file that was there before is as it was.
        const std::string line1 = flow::FillIn(MENU_Text(164), data_->save_name);
        message_ =
            OpenRequester(REQ_OK, line1.c_str(), MENU_Text(flow::SaveFailureText(map_->LastSaveError())),
                          MENU_Text(59), nullptr);
        saveMessageOpen_ = true;
        data_->paused = 1;
    }
}

void MAINMAP::StateLoadRiddle() {
    if (map_->Iso() != nullptr) map_->Iso()->SetZoom(0);
    const int next = host_->Riddles().LoadPass(*map_, *data_, *host_);
    if (next == SCREEN_GAME) {
        tutorialGame_ = false;
        ResetView();
        CloseScreen(mainMenu_);
        CloseScreen(riddleList_);
    }
    state_ = static_cast<int16_t>(next);
}

void MAINMAP::StateSetup() {
    if (!options_) {
        CloseScreen(mainMenu_);
        auto menu = std::make_unique<COR_MENU_OPTIONS>();
        menu->Build();
        TextInfoLoader defaults;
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
    if (aids_->SettingsPagePass(menu, result)) return;
    if (result == 0) return;
    menu->ResetResult();
    if (result == MENU_OPTIONS_START) {
        const int empty = menu->EmptyNameRow();
        if (empty >= 0) {
            menu->FocusName(empty);
            state_ = flow::STATE_EMPTY_NAME;
            return;
        }
        if (menu->ActivePlayers() < 2) {
            state_ = flow::STATE_TOO_FEW_PLAYERS;
            return;
        }
        PLAYER_SLOT_SETTING slots[MAX_PLAYERS];
        menu->GetPlayerSlots(slots);
        // The game plays what the menu shows, whether or not the file takes it.
        TextInfoLoader config;
        if (flow::StartFromSetup(config, slots, timeLimit_).written) {
            notices_.Succeeded(flow::FILE_TROUBLE::PLAYERS_UNSAVED);
        } else {
            LogError("MAINMAP: cannot write %s.", flow::kPlayerConfigFile);
            notices_.Failed(flow::FILE_TROUBLE::PLAYERS_UNSAVED);
        }
        if (StartNewGame(&config)) {
            ResetView();
            data_->ClearInputFlags();
            ClearGameOverMarkers();
            CloseScreen(options_);
            state_ = flow::STATE_GAME;
        }
    } else if (result == MENU_OPTIONS_BACK) {
        ShowButtonBar(false);
        CloseScreen(options_);
        state_ = flow::STATE_MAIN_MENU;
    } else if (result == MENU_OPTIONS_TIMELIMIT) {
        timeLimit_ = !timeLimit_;
        menu->SetTimeLimit(timeLimit_);
    }
}

void MAINMAP::StateIngameMenu() {
    if (!ingame_) {
        auto req = std::make_unique<COR_INGAME_REQUESTER>();
        req->Build();
        if (InRiddle()) req->DisableSecondButton();
        ingame_ = std::move(req);
        data_->paused = 1;
        return;
    }
    data_->paused = 1;
    ShowButtonBar(false);
    const int16_t result = ingame_->GetResult();
    if (result == 0) return;
    CloseScreen(ingame_);
    data_->paused = 0;
    if (result == 1) {
        ShowButtonBar(true);
        state_ = flow::STATE_GAME;
    } else if (result == 2) {
        if (flow::ChooseSaveName(*map_, data_->save_name, sizeof data_->save_name)) BeginSave();
        ShowButtonBar(true);
        state_ = flow::STATE_GAME;
    } else if (result == 3) {
        state_ = flow::STATE_MAIN_MENU;
        StopAllSounds();
    }
}

void MAINMAP::StateMessage(int text1, int text2) {
    if (message_ == nullptr) {
        message_ = OpenRequester(REQ_OK, MENU_Text(text1), MENU_Text(text2), MENU_Text(41), nullptr);
        return;
    }
    if (RequesterResult(message_) != 0) {
        CloseRequester(message_);
        state_ = flow::STATE_SETUP;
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
    if (result == 0) return;
    list->ResetResult();
    if (result == 1) {
        // nothing chosen (or an empty list): OK means nothing
        if (!host_->Riddles().ChooseLine(list->Selected())) return;
        CloseScreen(riddleList_);
        CloseScreen(mainMenu_);
        state_ = flow::STATE_LOAD_RIDDLE;
    } else if (result == 2) {
        CloseScreen(riddleList_);
        if (mainMenu_) mainMenu_->ResetResult();
        state_ = flow::STATE_MAIN_MENU;
    }
}

void MAINMAP::StateHighscore() {
    if (ceremonyRelease_) ReleaseCeremony();
    if (!highscoreList_) {
        auto list = std::make_unique<COR_HIGHSCORE>();
        list->Build();
        for (int i = 0; i < 10 && i < highscores_->Count(); ++i) {
            const HIGHSCORE_ENTRY* e = highscores_->Entry(i);
            if (e == nullptr) break;
            list->SetName(i, e->name.c_str());
            list->SetSecondValue(i, e->score);
            list->SetThirdValue(i, e->place);
        }
        highscoreList_ = std::move(list);
        return;
    }
    if (highscoreList_->GetResult() == 1) {
        CloseScreen(highscoreList_);
        state_ = flow::STATE_MAIN_MENU;
    }
}

void MAINMAP::StateLoadList() {
    if (message_ != nullptr) {
        if (RequesterResult(message_) != 0) {
            CloseRequester(message_);
            CloseScreen(loadList_);
            state_ = flow::STATE_MAIN_MENU;
        }
        return;
    }
    if (!loadList_) {
        auto list = std::make_unique<COR_LOADGAME>();
        list->Build();
        const auto names = plat::ListDirEntries(kSaveDir, "*.sav");
        int shown = 0;
        for (const auto& entry : names) {
            if (entry.name.empty() || entry.name[0] == '.') continue;
            if (list->GetList() != nullptr) list->GetList()->AddItem(entry.name.c_str());
            ++shown;
        }
        if (shown == 0) LogError("MAINMAP:: no savegames to load!");
        loadList_ = std::move(list);
        return;
    }
    auto* list = As<COR_LOADGAME>(loadList_);
    const int16_t result = list->GetResult();
    if (result == 0) return;
    list->ResetResult();
    if (result == 1) {
        const int16_t selected = list->Selected();
        const char* name = list->GetItem(selected);
        if (selected < 0 || name == nullptr) return; // nothing chosen: OK means nothing
        const std::string chosen = name;
        std::snprintf(data_->save_dir, sizeof data_->save_dir, "%s", kSaveDir);
        if (LoadSavedGame(chosen.c_str(), false)) {
            CloseScreen(loadList_);
            CloseScreen(mainMenu_);
            ClearGameOverMarkers();
            state_ = flow::STATE_GAME;
        } else {
            // A damaged file is refused with a message that names it; the menu stays.
            std::string line = FillIn(MENU_Text(200), chosen);
            if (!MENU_Text(200)[0] || !FitsRequesterLine(line)) line = MENU_Text(201);
            message_ = OpenRequester(REQ_OK, line.c_str(), MENU_Text(89), MENU_Text(59), nullptr);
        }
    } else if (result == 2) {
        CloseScreen(loadList_);
        if (mainMenu_) mainMenu_->ResetResult();
        state_ = flow::STATE_MAIN_MENU;
    }
}

void MAINMAP::StateGameOver() {
    if (winner_ != nullptr) {
        if (RequesterResult(winner_) != 0) {
            CloseRequester(winner_);
            state_ = flow::STATE_CEREMONY;
        }
        return;
    }
    if (gameOverTime_ == 0) gameOverTime_ = static_cast<uint32_t>(GameClock().Now()) | 1u;
    const int w = map_->GetLeader();
    if (!highscoreDone_) {
        highscoreDone_ = true;
        newHighscore_ = false;
        // The tutorial's scores are the script's, not a player's: they never enter the table.
        if (!tutorialGame_ && w >= 0 && w < map_->GetPlayerCount()) {
            newHighscore_ = highscores_->EnterWinner(map_->players[w].name, map_->players[w].isAI != 0,
                                                     map_->GetPoints(w), map_->GetFinishRank(w) + 1);
        }
    }
    if (newHighscore_ && w >= 0) {
        winner_ = OpenRequester(REQ_WINNER, map_->players[w].name, MENU_Text(82), MENU_Text(41), nullptr);
        return;
    }
    state_ = flow::STATE_CEREMONY;
}

void MAINMAP::StateCeremony() {
    // The ceremony draws itself (MainMapDraw.cpp); its button and Escape end it.
}

void MAINMAP::StateTutorialQuit() {
    const int next = host_->Tutorial().QuitRequesterPass(*host_, *host_);
    if (next == SCREEN_MAIN_MENU) StopAllSounds();
    state_ = static_cast<int16_t>(next);
}
