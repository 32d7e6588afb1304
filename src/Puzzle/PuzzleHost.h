// What the riddles and the tutorial ask of the game screen. The screen implements these small
// interfaces with its requesters, arrows, goal display, sprites and sound; headless harnesses
// (tests, the data generator) implement them with plain records. Nothing here draws.
#pragma once

#include "Puzzle/ScreenState.h"

#include <cstdint>

struct IOEVE;

// The requesters the riddles and the tutorial open, one of each at a time.
enum PUZZLE_REQUESTER : int {
    REQ_RIDDLE_END = 0,        // OK/Cancel: the riddle is over, go on?
    REQ_RIDDLE_LAST = 1,       // OK: the last riddle of the set is solved
    REQ_RIDDLE_UNSOLVABLE = 2, // OK/Cancel: the goal cannot be reached any more, again?
    REQ_RIDDLE_LOAD_FAILED = 3,
    REQ_TUTORIAL_QUIT = 4,        // OK/Cancel: quit the tutorial?
    REQ_TUTORIAL_LOAD_FAILED = 5, // OK: a tutorial position could not be loaded
    REQ_COUNT = 6,
};

enum class REQ_ANSWER { NONE, OK, CANCEL };

class PUZZLE_REQUESTERS {
public:
    virtual ~PUZZLE_REQUESTERS() = default;
    // Opens a requester with two text lines; cancelText null makes it an OK requester.
    virtual void Open(PUZZLE_REQUESTER which, const char* line1, const char* line2, const char* okText,
                      const char* cancelText) = 0;
    virtual bool IsOpen(PUZZLE_REQUESTER which) const = 0;
    // The button the player chose since it opened; NONE while it waits.
    virtual REQ_ANSWER Answer(PUZZLE_REQUESTER which) const = 0;
    virtual void Close(PUZZLE_REQUESTER which) = 0;
};

// The tutorial's hands on the screen: pictures, blinking, arrows, the goal display, the view,
// the narration and the pointer. Every call is cheap and may be made on every pass.
class TUTORIAL_HOST {
public:
    virtual ~TUTORIAL_HOST() = default;
    // Shows a graphic object file as the tutorial picture (false when it cannot be loaded);
    // null or "" removes it.
    virtual bool ShowPicture(const char* path) = 0;
    // Every object on the board field (column, row) blinks for ms (250 ms on, 250 ms off).
    virtual void BlinkField(int column, int row, uint32_t ms) = 0;
    // The sprite instance with that id blinks for ms (250 ms on, 250 ms off).
    virtual void BlinkSprite(int spriteId, uint32_t ms) = 0;
    // Insert arrow 0..11 (in the screen's numbering) shown or hidden.
    virtual void SetArrowVisible(int arrow, bool visible) = 0;
    // The goal display shown or hidden.
    virtual void SetGoalDisplayVisible(bool visible) = 0;
    // Narration entry n of the tutorial's sound container: a handle > 0, or 0 when nothing
    // plays (no sound, missing entry; the action then counts as heard).
    virtual uint32_t PlayNarration(int entry) = 0;
    virtual bool IsNarrationPlaying(uint32_t handle) const = 0;
    virtual void StopNarration(uint32_t handle) = 0;
    // Puts the system pointer and the game's cursor at (x, y).
    virtual void MovePointer(int x, int y) = 0;
    // Pushes a copy of the event into the input queue (the game screen dispatches it later).
    virtual void PushEvent(const IOEVE& event) = 0;
    // Loads a saved game ("data\tutorial\<name>") into the game map the way the load list does
    // (the screen resets its view); false when it fails.
    virtual bool LoadPosition(const char* path) = 0;
};
