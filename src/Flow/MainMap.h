// MAINMAP: the one screen of the game. Its screen state selects what it shows and does on each
// pass of its loop: the main menu, the set-up menu, the lists, the requesters, the game itself,
// the ceremony. It owns the game map (with the presentation main chose), the GUI control, the
// highscore table, the riddles and the tutorial, the off-screen surface every frame is composed
// on, and the pictures and animations of the game view.
//
// The loop runs on the main thread: clock, control flags, input poll, GUI, event dispatch, sound,
// one pass of the state machine (MainMapStates.cpp and the files of the states), drawing
// (MainMapDraw.cpp).
#pragma once

#include "Flow/FileNotices.h"
#include "Flow/FlowRules.h"
#include "Game/GameData.h"
#include "Game/Intent.h"
#include "Game/ScreenInput.h"
#include "Model/Presentation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GAMEMAP;
class GLOBAL_CONTROL_BASE;
class GUI_CONTROL;
class GUI_BUTTON;
class OSGFX;
class OSGFX_ANIM;
class FCFLIB_GFX;
class COR_SCREEN;
class COR_MENU_MAIN;
class COR_MENU_OPTIONS;
class COR_INGAME_REQUESTER;
class COR_REQUESTER;
class COR_LOADGAME;
class COR_RIDDLE_LIST;
class COR_HIGHSCORE;
class HIGHSCORE_TABLE;
class RIDDLES;
class TUTORIAL;
class TextInfoLoader;
struct IOEVE;
enum class REQUESTER_KIND;

namespace flow {
class ScreenHost;
class FirstGameAids;
} // namespace flow

class MAINMAP {
public:
    // The game map is built on the given presentation (main picks the real drawing classes).
    MAINMAP(GLOBAL_CONTROL_BASE* control, GAME_DATA* data, corv::Presentation presentation);
    ~MAINMAP();
    MAINMAP(const MAINMAP&) = delete;
    MAINMAP& operator=(const MAINMAP&) = delete;

    bool IsOk() const { return ok_; }
    // Prepares the first pass: the clock restarted from now, the save directory, the main menu.
    bool InitLevel(const char* name);
    // The loop until the player quits or the window closes.
    void Run();
    // One pass of the state machine with the per-pass work before it.
    void Update();
    // Composes the frame on the off-screen surface and shows it.
    void Draw();
    // The input devices and the pointer limits made anew (after the display was restored).
    void Restore();
    // What the window's control flags ask of a pass of the loop: while the window is inactive the
    // game pauses and the pass is skipped (false); a redraw request restores the display, resumes
    // the game and draws the whole frame.
    bool FollowControlFlags();
    // Polls the input devices (their events go to the queue) and takes the wheel's motion of
    // this poll into the game record.
    void PollInput();

    SCREEN_STATE State() const { return state_; }
    GAMEMAP* Map() const { return map_.get(); }
    GAME_DATA* Data() const { return data_; }
    TUTORIAL& Tutorial() const;
    // The composed frame (valid after Draw), for frame dumps.
    OSGFX* Frame() const { return offscreen_; }
    // The short line shown for a person's turn that waits for the player (none for computer
    // players and in the tutorial).
    flow::TURN_HINT TurnHint() const;

    // The help, the first-turn line and the settings page over the screen.
    flow::FirstGameAids* Aids() const { return aids_.get(); }

    // The input callback of the game screen's program frame.
    static int InputCallback(IOEVE* event);

private:
    friend class flow::ScreenHost;
    friend class flow::FirstGameAids;

    // ---- per pass (MainMap.cpp) ----
    void PerPass();
    void HandleInput(IOEVE* e);
    void HandleKey(IOEVE* e, bool pressed, bool released);
    void Escape();
    void ToggleZoom();
    // Queues an intent for the person on turn; false when no person is on turn.
    bool QueueIntent(const corv::Intent& intent);
    void UseMagicWand();
    bool RotateGuardPassed();
    bool ComputerThinks() const;
    bool InRiddle() const;
    bool TutorialRuns() const;
    bool MovePhase() const;
    bool ShiftPhase() const;
    void ResetView();
    void ClearGameOverMarkers();
    bool LoadSavedGame(const char* name, bool fullPath);
    void ShowButtonBar(bool on);
    void StopAllSounds();
    void RestartMusic(int track);

    // ---- game pad (MainMapPad.cpp): the keyboard's and the mouse's actions, by pad ----
    void HandlePad(const IOEVE& e);
    void PadInMenus(uint32_t button);
    void PadInGame(uint32_t button, bool repeat);
    void PadMoveTarget(int delta);
    void PadPointerTo(int x, int y);
    void PadLeftDown();
    void Synthesize(uint32_t type, uint32_t message, uint32_t key, uint32_t buttons);
    void DrawPadFocus();

    // ---- the states (MainMapStates.cpp; by group in MainMapMenus, MainMapGame, MainMapEnd) ----
    void RunState();
    void StateMainMenu();
    void StateGame();
    void StateLoadRiddle();
    void StateSetup();
    void StateIngameMenu();
    void StateMessage(int text1, int text2);
    void StateRiddleList();
    void StateHighscore();
    void StateLoadList();
    void StateGameOver();
    void StateCeremony();
    void StateTutorialQuit();
    void SaveConfirmation();
    // Saves under save_name, or first asks when that file holds another game.
    void BeginSave();
    // Deals a new game: with the set-up's configuration when given, else with the players of
    // "Play" (player.cfg, or the default players when it cannot be used).
    bool StartNewGame(TextInfoLoader* setup = nullptr);
    // The message over the main menu that some sprite files could not be read, once per run;
    // true while it is open.
    bool DamagedPicturesNotice();
    void CloseScreen(std::unique_ptr<COR_SCREEN>& screen);
    COR_REQUESTER* OpenRequester(REQUESTER_KIND kind, const char* line1, const char* line2, const char* b1,
                                 const char* b2);
    void CloseRequester(COR_REQUESTER*& req);
    int16_t RequesterResult(const COR_REQUESTER* req) const;

    // ---- the player's files (MainMapNotices.cpp) ----
    // Takes in what happened to the riddle progress and the saves between turns, and shows the
    // next notice about the player's files where it does not get in the way.
    void FollowFileNotices();

    // ---- drawing (MainMapDraw.cpp) ----
    bool LoadGraphics();
    void ReleaseGraphics();
    void DrawGameView();
    void DrawTimeDisplay();
    void DrawGoalDisplay();
    void DrawScorePanel();
    void DrawTurnHint();
    void DrawSetupHelp();
    void DrawCeremony();
    void ReleaseCeremony();
    void DrawPointer();
    void FollowFigure();
    void DrawInterfaceSprite(int group, int frame, int x, int y);
    void DrawSurfaceAt(OSGFX* s, int x, int y);
    // Whether this state's drawing starts with the background picture over the whole frame.
    bool BackgroundFirst() const;
    bool backFirst_ = false; // the frame is not cleared: the background comes first, as it is

    bool ok_ = false;
    GLOBAL_CONTROL_BASE* control_;
    GAME_DATA* data_;
    SCREEN_STATE state_ = SCREEN_STATE::MAIN_MENU;
    std::unique_ptr<GAMEMAP> map_;
    corv::ScreenInput input_; // the pass's input turned into the intents of the person on turn
    std::unique_ptr<GUI_CONTROL> gui_;
    std::unique_ptr<HIGHSCORE_TABLE> highscores_;
    std::unique_ptr<flow::ScreenHost> host_;
    std::unique_ptr<flow::FirstGameAids> aids_; // the help, the first-turn line, the settings page

    // screens of the states (one each while its state is active)
    std::unique_ptr<COR_SCREEN> mainMenu_, options_, ingame_, loadList_, riddleList_, highscoreList_;
    COR_REQUESTER* message_ = nullptr;   // the OK message of TOO_FEW_PLAYERS and EMPTY_NAME, the save message
    COR_REQUESTER* winner_ = nullptr;    // the winner requester
    GUI_BUTTON* ingameButton_ = nullptr; // the button bar (owned by the GUI)
    GUI_BUTTON* ceremonyOk_ = nullptr;

    // what the player is told about the player's own files
    flow::FileNotices notices_;
    COR_REQUESTER* notice_ = nullptr;
    bool noticePaused_ = false;
    uint32_t autosavesSeen_ = 0;

    // values of the game
    bool timeLimit_ = true;
    bool tutorialGame_ = false; // the board is the tutorial's (from its start until another game)
    bool damagedNoticeDone_ = false;
    bool newHighscore_ = false;
    bool highscoreDone_ = false;
    uint32_t gameOverTime_ = 0;
    bool savePending_ = false;
    bool saveMessageOpen_ = false;
    bool overwriteOpen_ = false; // the question before saving over another game
    std::string freeSaveName_;   // the name it offers instead
    uint32_t lastKeyAction_ = 0;
    bool haveKeyAction_ = false;
    uint32_t musicDue_ = 0;
    bool musicStarted_ = false;
    uint32_t figuresDue_ = 0;
    bool zoomEnabled_ = true;
    int16_t lastFrameResult_ = 0;
    int16_t mouseX_ = 400, mouseY_ = 300;
    int wheelPending_ = 0;     // wheel notches that wait for the board to stand still (up > 0)
    bool padShown_ = false;    // the pad was used last: the menus show its focus
    bool padLeftHeld_ = false; // A holds the left button the pad pressed
    int padTarget_ = -1, padFrom_ = -1, padPlayer_ = -1; // the move phase's target field, from where

    // drawing
    OSGFX* offscreen_ = nullptr;
    OSGFX* back_ = nullptr;
    OSGFX* cursor1_ = nullptr;
    OSGFX* cursor2_ = nullptr;
    FCFLIB_GFX* arrows_ = nullptr;
    FCFLIB_GFX* group100_ = nullptr;
    FCFLIB_GFX* group101_ = nullptr;
    std::unique_ptr<OSGFX_ANIM> clock_, hourglass_, sand_, stopAnim_, wand_;
    float shownFraction_ = 0;
    bool timeRan_ = false;
    uint32_t lastDrawTime_ = 0;
    bool arrowVisible_[12] = {true, true, true, true, true, true, true, true, true, true, true, true};
    // the ceremony
    FCFLIB_GFX* ceremony_ = nullptr;
    std::unique_ptr<OSGFX_ANIM> ceremonyFigure_[4];
    std::unique_ptr<OSGFX_ANIM> ceremonyDeco_[2];
    bool ceremonyRelease_ = false;
    uint32_t ceremonyNextRestart_ = 0;
};

// The game screen while it runs (null otherwise); the input callback reaches it through this.
extern MAINMAP* main_map;
