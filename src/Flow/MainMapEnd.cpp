// The game screen's states after a game: game over (the highscore entry and the winner
// requester), the ceremony, and the table of the ten best results.
#include "Base/GamePaths.h"
#include "Base/Timer.h"
#include "Board/HighscoreTable.h"
#include "Flow/MainMap.h"
#include "Flow/ScreenTexts.h"
#include "Game/GameMap.h"
#include "Menu/ListScreens.h"
#include "Menu/MenuScreen.h"
#include "Menu/Requesters.h"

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
    if (highscoreList_->GetResult() == LIST_OK) {
        CloseScreen(highscoreList_);
        state_ = SCREEN_STATE::MAIN_MENU;
    }
}

void MAINMAP::StateGameOver() {
    if (winner_ != nullptr) {
        if (RequesterResult(winner_) != MENU_NO_CLICK) {
            CloseRequester(winner_);
            state_ = SCREEN_STATE::CEREMONY;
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
                                                     map_->GetPoints(w), map_->GetFinishRank(w) + 1,
                                                     paths::PlayerFile(paths::kHighscores).c_str());
            if (!highscores_->LastSaveOk())
                notices_.Failed(flow::FILE_TROUBLE::HIGHSCORES_UNSAVED);
            else if (newHighscore_)
                notices_.Succeeded(flow::FILE_TROUBLE::HIGHSCORES_UNSAVED);
        }
    }
    if (newHighscore_ && w >= 0) {
        winner_ = OpenRequester(REQUESTER_KIND::WINNER, map_->players[w].name,
                                MENU_Text(flow::kTextNewHighscore), MENU_Text(flow::kTextOk), nullptr);
        return;
    }
    state_ = SCREEN_STATE::CEREMONY;
}

void MAINMAP::StateCeremony() {
    // The ceremony draws itself (MainMapDraw.cpp); its button and Escape end it.
}
