// The screen-state machine of the game screen: one pass of the active state, and the screens and
// message boxes the states open and close. The states themselves: MainMapMenus.cpp (before a
// game), MainMapGame.cpp (a game in play), MainMapEnd.cpp (after a game).
#include "App/GlobalControlBase.h"
#include "Flow/MainMap.h"
#include "Flow/ScreenTexts.h"
#include "Gui/GuiObject.h"
#include "Menu/MenuScreen.h"
#include "Menu/Requesters.h"

// Taking the owning pointer by reference lets the caller's member end up null, so a second call on
// the same screen does nothing. Destroy runs while the object still exists; reset then frees it.
void MAINMAP::CloseScreen(std::unique_ptr<COR_SCREEN>& screen) {
    if (!screen) return;
    screen->Destroy();
    screen.reset();
}

// Builds the box, fills its text lines and pushes it as the modal of gui_, which must exist by
// then. A null line becomes empty text, while a null button text leaves that button as Build made
// it. The caller polls the returned pointer with RequesterResult and gives it back to
// CloseRequester.
COR_REQUESTER* MAINMAP::OpenRequester(REQUESTER_KIND kind, const char* line1, const char* line2,
                                      const char* b1, const char* b2) {
    COR_REQUESTER* r = kind == REQUESTER_KIND::OK_CANCEL ? new COR_OKCANCEL_REQUESTER()
                       : kind == REQUESTER_KIND::WINNER
                           ? static_cast<COR_REQUESTER*>(new COR_WINNER_REQUESTER())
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
    // Pops only when this box is the current modal, so another box on top is not removed in its
    // place. The caller's pointer is cleared either way.
    if (gui_ && gui_->modal == req) gui_->PopModal();
    req = nullptr;
}

// A missing box reads as not clicked yet, so a state can poll without checking for null first.
int16_t MAINMAP::RequesterResult(const COR_REQUESTER* req) const {
    return req != nullptr ? req->GetResult() : MENU_NO_CLICK;
}

// state_ is read once per call, so a state set by a handler gets its own handler on the next call.
// States without a case, such as LOADING, do nothing here.
void MAINMAP::RunState() {
    switch (state_) {
    case SCREEN_STATE::MAIN_MENU:
        StateMainMenu();
        break;
    case SCREEN_STATE::GAME:
        StateGame();
        break;
    case SCREEN_STATE::LOAD_RIDDLE:
        StateLoadRiddle();
        break;
    case SCREEN_STATE::QUIT:
        control_->PrgframeSetResult(2);
        break;
    case SCREEN_STATE::SETUP:
        StateSetup();
        break;
    case SCREEN_STATE::INGAME_MENU:
        StateIngameMenu();
        break;
    case SCREEN_STATE::TOO_FEW_PLAYERS:
        StateMessage(flow::kTextTooFewPlayers1, flow::kTextTooFewPlayers2);
        break;
    case SCREEN_STATE::EMPTY_NAME:
        StateMessage(flow::kTextEmptyName1, flow::kTextEmptyName2);
        break;
    case SCREEN_STATE::RIDDLE_LIST:
        StateRiddleList();
        break;
    case SCREEN_STATE::CEREMONY:
        StateCeremony();
        break;
    case SCREEN_STATE::HIGHSCORE:
        StateHighscore();
        break;
    case SCREEN_STATE::LOAD_LIST:
        StateLoadList();
        break;
    case SCREEN_STATE::GAME_OVER:
        StateGameOver();
        break;
    case SCREEN_STATE::TUTORIAL_QUIT:
        StateTutorialQuit();
        break;
    default:
        break;
    }
}
