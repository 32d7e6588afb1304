// What the game screen tells the player about the player's own files: the riddle progress, the
// player configuration and the saves between turns. Each kind of trouble is told once in a
// message box, over the menus or the game in play, when nothing else waits for the player.
#include "Flow/FileNotices.h"
#include "Flow/MainMap.h"
#include "Flow/ScreenHost.h"
#include "Flow/ScreenTexts.h"
#include "Game/GameMap.h"
#include "Gui/GuiObject.h"
#include "Menu/MenuScreen.h"
#include "Menu/Requesters.h"
#include "Puzzle/Riddles.h"

void MAINMAP::FollowFileNotices() {
    for (const RIDDLE_NOTE note : host_->Riddles().TakeNotes()) {
        switch (note) {
        case RIDDLE_NOTE::PROGRESS_DAMAGED:
            notices_.Failed(flow::FILE_TROUBLE::RIDDLE_PROGRESS_DAMAGED);
            break;
        case RIDDLE_NOTE::PROGRESS_NOT_WRITTEN:
            notices_.Failed(flow::FILE_TROUBLE::RIDDLE_PROGRESS_UNSAVED);
            break;
        case RIDDLE_NOTE::PROGRESS_WRITTEN:
            notices_.Succeeded(flow::FILE_TROUBLE::RIDDLE_PROGRESS_UNSAVED);
            break;
        }
    }
    if (map_->AutosaveCount() != autosavesSeen_) {
        autosavesSeen_ = map_->AutosaveCount();
        if (map_->LastAutosaveOk())
            notices_.Succeeded(flow::FILE_TROUBLE::AUTOSAVE_FAILED);
        else
            notices_.Failed(flow::FILE_TROUBLE::AUTOSAVE_FAILED);
    }

    if (notice_ != nullptr) {
        if (RequesterResult(notice_) == MENU_NO_CLICK) return;
        CloseRequester(notice_);
        if (noticePaused_) data_->paused = 0;
        noticePaused_ = false;
        return;
    }
    if (!notices_.Pending() || !gui_ || gui_->modal != nullptr || TutorialRuns()) return;
    // over the menus and the riddle list, and over the game while it is in play
    const bool inPlay = state_ == SCREEN_STATE::GAME && !data_->paused && map_->turn.state != TURN_GAME_OVER;
    if (!inPlay && state_ != SCREEN_STATE::MAIN_MENU && state_ != SCREEN_STATE::SETUP &&
        state_ != SCREEN_STATE::RIDDLE_LIST)
        return;
    int first = 0, second = 0;
    flow::NoticeTexts(notices_.Next(), &first, &second);
    notice_ = OpenRequester(REQUESTER_KIND::OK, MENU_Text(first), MENU_Text(second), MENU_Text(flow::kTextOk),
                            nullptr);
    if (inPlay) {
        data_->paused = 1;
        noticePaused_ = true;
    }
}
