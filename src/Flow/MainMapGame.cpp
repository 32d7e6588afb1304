// The game screen's states of a game in play: the game itself (a riddle and the tutorial
// included), the in-game menu with the saving it starts, and the tutorial's quit requester.
#include "Base/Timer.h"
#include "Flow/MainMap.h"
#include "Flow/ScreenHost.h"
#include "Flow/ScreenTexts.h"
#include "Game/GameMap.h"
#include "Menu/MenuScreen.h"
#include "Menu/Requesters.h"
#include "Puzzle/Riddles.h"
#include "Puzzle/Tutorial.h"

#include <cstdio>
#include <string>

namespace {
constexpr int kNumberedSaves = 99; // "Tavrel_2.sav" .. "Tavrel_99.sav"
} // namespace

void MAINMAP::StateGame() {
    if (data_->paused) {
        if (!map_->TimePaused()) {
            data_->ClearInputFlags();
            data_->time_stamp = static_cast<uint32_t>(GameClock().Now());
        }
    } else {
        input_.Feed(*map_, *data_);
        map_->Update(*data_);
    }
    if (TutorialRuns()) {
        const SCREEN_STATE next = host_->Tutorial().FailurePass(*host_, *host_);
        if (next != SCREEN_STATE::GAME) {
            state_ = next;
            return;
        }
    }
    if (map_->turn.state == TURN_GAME_OVER && !InRiddle() && !TutorialRuns()) {
        state_ = SCREEN_STATE::GAME_OVER;
        return;
    }
    if (InRiddle()) {
        bool stopSounds = false;
        const SCREEN_STATE next = host_->Riddles().GamePass(*map_, *data_, *host_, &stopSounds);
        if (stopSounds) StopAllSounds();
        if (next != SCREEN_STATE::GAME) {
            state_ = next;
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
        const std::string line1 = flow::FillIn(MENU_Text(flow::kTextHoldsOtherGame), name.c_str());
        const std::string line2 = flow::FillIn(MENU_Text(flow::kTextSaveAsFree), freeSaveName_.c_str());
        message_ = OpenRequester(REQUESTER_KIND::OK_CANCEL, line1.c_str(), line2.c_str(),
                                 MENU_Text(flow::kTextSaveNew), MENU_Text(flow::kTextReplace));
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
        if (answer == MENU_NO_CLICK) return;
        CloseRequester(message_);
        overwriteOpen_ = false;
        data_->paused = 0;
        // first button: under the free name; second: over the other game, as asked
        if (answer == REQUESTER_FIRST)
            std::snprintf(data_->save_name, sizeof data_->save_name, "%s", freeSaveName_.c_str());
        data_->save_requested = 1;
        savePending_ = true;
        return;
    }
    if (saveMessageOpen_) {
        if (RequesterResult(message_) != MENU_NO_CLICK) {
            CloseRequester(message_);
            saveMessageOpen_ = false;
            savePending_ = false;
            data_->paused = 0;
        }
        return;
    }
    if (!savePending_ || data_->save_requested) return;
    if (map_->LastSaveOk()) {
        message_ = OpenRequester(REQUESTER_KIND::OK, MENU_Text(flow::kTextSavedAs), data_->save_name,
                                 MENU_Text(flow::kTextSavedOk), nullptr);
        saveMessageOpen_ = true;
        data_->paused = 1;
    } else {
        // A failed save tells the player what went wrong; the game goes on unchanged, and the
        // file that was there before is as it was.
        const std::string line1 = flow::FillIn(MENU_Text(flow::kTextNotSaved), data_->save_name);
        message_ = OpenRequester(REQUESTER_KIND::OK, line1.c_str(),
                                 MENU_Text(flow::SaveFailureText(map_->LastSaveError())),
                                 MENU_Text(flow::kTextSavedOk), nullptr);
        saveMessageOpen_ = true;
        data_->paused = 1;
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
    if (result == MENU_NO_CLICK) return;
    CloseScreen(ingame_);
    data_->paused = 0;
    if (result == INGAME_RESUME) {
        ShowButtonBar(true);
        state_ = SCREEN_STATE::GAME;
    } else if (result == INGAME_SAVE) {
        if (flow::ChooseSaveName(*map_, data_->save_name, sizeof data_->save_name)) BeginSave();
        ShowButtonBar(true);
        state_ = SCREEN_STATE::GAME;
    } else if (result == INGAME_LEAVE) {
        state_ = SCREEN_STATE::MAIN_MENU;
        StopAllSounds();
    }
}

void MAINMAP::StateTutorialQuit() {
    const SCREEN_STATE next = host_->Tutorial().QuitRequesterPass(*host_, *host_);
    if (next == SCREEN_STATE::MAIN_MENU) StopAllSounds();
    state_ = next;
}
