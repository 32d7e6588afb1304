// The game screen's hands for the parts it drives: the riddles' and the tutorial's requesters and
// host operations, and the board presentation (drawing, picking, figures, blinking). MAINMAP keeps
// the screen states; this class keeps what the riddles, the tutorial and the board need of it.
#pragma once

#include "Puzzle/PuzzleHost.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MAINMAP;
class FCFLIB_SNDBUF;
class SOMA_SAMPLE;
class OSGFX;
class FCFLIB_GFX;
class GUI_BUTTON;
class COR_REQUESTER;
class COR_RIDDLE_LIST;
class RIDDLES;
class TUTORIAL;

namespace flow {

class ScreenHost : public PUZZLE_REQUESTERS, public TUTORIAL_HOST {
public:
    explicit ScreenHost(MAINMAP* screen);
    ~ScreenHost() override;
    ScreenHost(const ScreenHost&) = delete;
    ScreenHost& operator=(const ScreenHost&) = delete;

    // ---- riddles and tutorial ----
    void CreatePuzzles();
    RIDDLES& Riddles() const { return *riddles_; }
    TUTORIAL& Tutorial() const { return *tutorial_; }
    bool TutorialRuns() const;
    bool TutorialSwallows(const IOEVE& event);
    void AdvanceTutorial();
    void StartTutorial();
    void FillRiddleList(COR_RIDDLE_LIST* list);
    void DrawTutorialPicture(OSGFX* target);
    bool AnyRequesterOpen() const;

    // PUZZLE_REQUESTERS
    void Open(PUZZLE_REQUESTER which, const char* line1, const char* line2, const char* okText,
              const char* cancelText) override;
    bool IsOpen(PUZZLE_REQUESTER which) const override;
    REQ_ANSWER Answer(PUZZLE_REQUESTER which) const override;
    void Close(PUZZLE_REQUESTER which) override;

    // TUTORIAL_HOST
    bool ShowPicture(const char* path) override;
    void BlinkField(int column, int row, uint32_t ms) override;
    void BlinkSprite(int spriteId, uint32_t ms) override;
    void SetArrowVisible(int arrow, bool visible) override;
    void SetGoalDisplayVisible(bool visible) override;
    uint32_t PlayNarration(int entry) override;
    bool IsNarrationPlaying(uint32_t handle) const override;
    void StopNarration(uint32_t handle) override;
    void MovePointer(int x, int y) override;
    void PushEvent(const IOEVE& event) override;
    bool LoadPosition(const char* path) override;

    // ---- the board ----
    void RefreshFigures();
    void BlinkStackTile();
    void BlinkCurrentGoal();
    void PlayMusic(int track);
    bool PointerOnCurrentFigure(int x, int y) const;
    bool CurrentFigurePresentAndStill() const;
    bool WandActionRuns() const;
    // The board field under (x, y) and the side of it that was clicked (BOUND_*).
    bool PickWandSide(int x, int y, int* field, int* side) const;
    // The side of the current player's field that faces field.
    int SideFromFigureTo(int field) const;
    void KeepFigureInSight(bool jump);
    void FollowFigure(uint32_t elapsedMs);
    void ResetView();
    void DrawBoard(OSGFX* target);
    void DrawEffects(OSGFX* target, int layer);
    bool GoalDisplayEnabled() const { return goalDisplay_; }
    // Frame of an interface sprite group (100 the score panel, 101 the goal cards), or null.
    OSGFX* InterfaceFrame(int group, int frame) const;
    // The icon of a goal object (frame 0 of its sprite), or null.
    OSGFX* GoalIcon(int objectId) const;
    // The player with that place in the ranking (0 = most points), -1 when none.
    int PlayerAtRank(int rank) const;
    GUI_BUTTON* MakeIngameButton(int32_t fileId);
    GUI_BUTTON* MakeCeremonyButton(FCFLIB_GFX* container);
    // After each shown frame.
    void AfterPresent() {}

private:
    MAINMAP* screen_;
    std::unique_ptr<RIDDLES> riddles_;
    std::unique_ptr<TUTORIAL> tutorial_;
    COR_REQUESTER* requesters_[REQ_COUNT] = {};
    OSGFX* picture_ = nullptr;
    std::string picturePath_;
    bool goalDisplay_ = true;
    bool wandJump_ = false;
    FCFLIB_GFX* ingameButtonGfx_ = nullptr;
    // The narrations played so far (handle = index + 1). Each has its own one-entry container,
    // kept until the narration is stopped or a later one starts after it finished, so that a
    // handle never names a sample that was freed.
    struct NARRATION {
        FCFLIB_SNDBUF* library = nullptr;
        SOMA_SAMPLE* sample = nullptr;
    };
    std::vector<NARRATION> narrations_;
    void ReleaseNarration(NARRATION& n);
};

} // namespace flow
