// Intents: what a seat does on its turn, as plain values. A person's clicks and keys, the
// computer's replayed search result and a recorded game all reach the turn driver as intents; the
// driver checks each against the rules of the moment and carries it out (or refuses it). An intent
// names board fields (0..80, row * 9 + column), never screen positions or tile ids, so it means
// the same on every machine that holds the same board.
//
// Every intent has a text form (one line of a game record, "walk 31", "wand 40 4 0") and a
// binary form of at most kMaxIntentBytes bytes (the same on every machine: fixed sizes,
// little-endian) for sending it elsewhere. Both readers refuse what they cannot read with a
// reason and never read past their input.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corv {

enum class IntentKind : uint8_t {
    None = 0,
    BeginTurn = 1,  // the seat takes its turn: a person opens the goal box, the computer ends its greeting
    ShowGoal = 2,   // the goal box is held open (the seat looks at its goal)
    HideGoal = 3,   // the goal box is closed again
    MoveSpare = 4,  // the spare tile to the insert place `field`
    NextPlace = 5,  // the spare tile to the next insert place (clockwise round the board)
    PrevPlace = 6,  // the spare tile to the previous insert place
    Rotate = 7,     // the spare tile a quarter turn clockwise
    Push = 8,       // the spare tile is pushed in where it waits (`mode` kPushHold: see there)
    Zoom = 9,       // `mode` 1: the close-up view, 0: the overview
    Walk = 10,      // walk towards `field`; `mode` kWalkOneStep: only when it is one step away
    WalkPath = 11,  // walk exactly `path` (its first entry is the field the figure stands on)
    Wand = 12,      // the magic wand on `field`'s wall `side` (BOUND_N/E/S/W), the figure facing `shown`
    EndMove = 13,   // the seat ends its move (the walk may still finish)
    BeginMove = 14, // after a held push: the move phase begins (the walk chosen before is checked)
};

constexpr int kMaxIntentPath = 81;
constexpr uint8_t kWalkFull = 0;    // the shortest path; the longest to the seat's current goal
constexpr uint8_t kWalkOneStep = 1; // a neighbouring field only (the close-up view's click)
constexpr uint8_t kPushHold = 1;    // Push: the shift phase lasts until BeginMove (the line is seen)
// BeginMove: the view goes to the close-up when the walk fits the board; the walk's last step
// passes a wall the wand opens on the way (it is not checked against the board before).
constexpr uint8_t kBeginCloseUp = 1;
constexpr uint8_t kBeginThroughWand = 2;
// kind, seat, field (2), side, shown, mode, count, count fields of one byte each
constexpr size_t kIntentHeaderBytes = 8;
constexpr size_t kMaxIntentBytes = kIntentHeaderBytes + kMaxIntentPath;

struct Intent {
    IntentKind kind = IntentKind::None;
    int8_t seat = -1;   // the player index (0..3) the intent is for; -1 not yet known
    int16_t field = -1; // MoveSpare, Walk, Wand
    uint8_t side = 0;   // Wand: the wall (1 north, 2 east, 4 south, 8 west)
    uint8_t shown = 0;  // Wand: the way the figure faces (0: the same as side)
    uint8_t mode = 0;   // Walk: kWalkFull / kWalkOneStep; Zoom: 0 / 1
    uint8_t count = 0;  // WalkPath: entries of path
    std::array<int8_t, kMaxIntentPath> path{};

    static Intent Of(IntentKind kind, int seat = -1);
    static Intent MoveSpareTo(int seat, int field);
    static Intent WalkTo(int seat, int field, uint8_t mode);
    static Intent WalkAlong(int seat, const int* fields, int count);
    static Intent UseWand(int seat, int field, int side, int shown);
    static Intent ZoomTo(int seat, bool closeUp);
    static Intent PushIn(int seat, bool hold);
};

bool operator==(const Intent& a, const Intent& b);
inline bool operator!=(const Intent& a, const Intent& b) {
    return !(a == b);
}

// The word of a kind in the text form ("push"); "?" for None.
const char* IntentWord(IntentKind kind);
// The text form without the seat: "push", "push hold", "walkon 1", "move 20", "walk 31 step", "path 30 31
// 40", "wand 40 4 0".
std::string IntentText(const Intent& intent);
// Reads a text form (the seat is left as it is). False with a reason for anything else: an
// unknown word, a missing or extra value, a field outside the board, a side that is no wall.
bool ParseIntent(std::string_view text, Intent& intent, std::string* why);

// The binary form; returns the bytes written (0 when cap is too small).
size_t EncodeIntent(const Intent& intent, uint8_t* out, size_t cap);
// Reads one intent from the start of data; used is the number of bytes it took. False with a
// reason for a short buffer or a value the text form would refuse.
bool DecodeIntent(const uint8_t* data, size_t size, Intent& intent, size_t* used, std::string* why);

// Whether the values fit the kind (fields on the board, known sides and modes). The rules decide
// later whether the intent is legal at the moment.
bool IntentWellFormed(const Intent& intent, std::string* why);

} // namespace corv
