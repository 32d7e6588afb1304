// Plays the tutorial headless on the manual game clock: a stand-in for the game screen (it
// dispatches the queued events through the tutorial's filter into the game record, one button
// event per pass, and maps screen points of the game's projection onto the game map's fields)
// and a scripted player who clicks where the script asks, once the click can take effect, and
// walks to the goal with the arrow keys where the script lets the arrow keys through. Used by
// the tests and by the data generator, which records the tutorial's positions with it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/GameData.h"
#include "Input/InputEvent.h"
#include "Puzzle/PuzzleHost.h"
#include "Puzzle/Tutorial.h"

class GAMEMAP;

class TUTORIAL_AUTOPLAY : public TUTORIAL_HOST {
public:
    // narrationMs: how long every narration line plays.
    explicit TUTORIAL_AUTOPLAY(uint32_t narrationMs = 6000);
    ~TUTORIAL_AUTOPLAY() override;

    // Deals the tutorial board and starts the script; false when the deal fails.
    bool Begin(uint32_t seed);
    // One pass of frameMs: events, the tutorial, the game map; the scripted player acts when
    // `autoPlayer` is set.
    void Frame();
    // Runs until the step is reached or the tutorial ends (false after `frames` passes).
    bool RunTo(int step, int frames = 60000);
    bool RunToEnd(int frames = 200000);

    GAMEMAP& Map() { return *map_; }
    GAME_DATA& Data() { return gd_; }
    TUTORIAL& Tutorial() { return tut_; }
    bool autoPlayer = true;
    // Game-clock milliseconds of one pass (a slow machine's passes are longer).
    uint32_t frameMs = 20;
    // Directory of the positions the script loads ("<dir>/<name>"); empty: the path as given.
    std::string positionDir;
    int delivered = 0; // events that reached the game
    int loads = 0;
    std::vector<int> narrations; // entries played, in order
    std::string picture;
    // Called when a step is reached, before its first pass.
    std::function<void(int step)> onStep;

    // TUTORIAL_HOST
    bool ShowPicture(const char* path) override;
    void BlinkField(int, int, uint32_t) override {}
    void BlinkSprite(int, uint32_t) override {}
    void SetArrowVisible(int arrow, bool v) override;
    void SetGoalDisplayVisible(bool v) override { goalVisible = v; }
    uint32_t PlayNarration(int entry) override;
    bool IsNarrationPlaying(uint32_t handle) const override;
    void StopNarration(uint32_t handle) override;
    void MovePointer(int x, int y) override;
    void PushEvent(const IOEVE& e) override { queue.push_back(e); }
    bool LoadPosition(const char* path) override;

    std::deque<IOEVE> queue;
    bool arrowVisible[12];
    bool goalVisible = true;
    struct Line {
        uint32_t handle, end;
        int entry;
        bool stopped;
    };
    std::vector<Line> lines;

    // The game screen's input callback for one event (after the tutorial's filter).
    void Apply(const IOEVE& e);
    static IOEVE Button(int x, int y, uint32_t buttons);

private:
    void ScriptedPlayer();

    std::unique_ptr<GAMEMAP> map_;
    GAME_DATA gd_;
    TUTORIAL tut_;
    uint32_t narrationMs_;
    uint32_t nextHandle_ = 1;
    int lastStep_ = -1;
    uint32_t frames_ = 0;
};
