// The generic texts the game screen shows, by their numbers in the generic text library (written
// from data-src/texts/generic.txt, which notes each one's control and width; the data generator
// measures them there). A new text of the screen gets its name here.
#pragma once

#include <cstdint>

namespace flow {

constexpr int32_t kTextRiddle = 4; // "Riddle", before the riddle's number on the score panel
constexpr int32_t kTextOk = 41;    // OK of the messages and of the winner requester

// the set-up's messages, two lines each
constexpr int32_t kTextTooFewPlayers1 = 42, kTextTooFewPlayers2 = 43;
constexpr int32_t kTextEmptyName1 = 71, kTextEmptyName2 = 72;

constexpr int32_t kTextNewHighscore = 82; // the winner requester's line under the winner's name

// saving: OK of the confirmation, its first line (the second is the saved game's name)
constexpr int32_t kTextSavedOk = 59;
constexpr int32_t kTextSavedAs = 87;
// saving over another game: the question's lines (the file's name, the free name offered) and
// its buttons (save under the free name, replace the other game)
constexpr int32_t kTextHoldsOtherGame = 160, kTextSaveAsFree = 161;
constexpr int32_t kTextSaveNew = 162, kTextReplace = 163;
// a save that failed: the first line with the file's name, then the reason
constexpr int32_t kTextNotSaved = 164;
constexpr int32_t kTextDiskFull = 165, kTextNoPermission = 166, kTextNoSaveFolder = 167,
                  kTextWriteError = 168;

// the hint plate of a person's turn: waiting for the goal card (the first with the player's
// name), after a walk short of the goal
constexpr int32_t kTextYourTurn1 = 169, kTextYourTurn2 = 170;
constexpr int32_t kTextEndMove1 = 171, kTextEndMove2 = 172;

// the player's own files: two lines per trouble, in the order of FILE_TROUBLE (180 … 195)
constexpr int32_t kTextFileNoticeFirst = 180;

// a saved game of the load list that cannot be loaded: its name in the line, or the line without
// it when the name does not fit; "Please choose another one." below
constexpr int32_t kTextNotLoadedNamed = 200, kTextNotLoaded = 201, kTextChooseAnother = 89;

// sprite files that could not be read: the first line, then the file's name or the first name
// with the count of the others
constexpr int32_t kTextPictureDamaged = 202, kTextAndMore = 203;

// the hint: the button's tip (with the cost), no hint in a riddle not yet lost, none outside the
// push, the search at work, the cost paid (with the cost), the walk shown after the push
constexpr int32_t kTextHintTip = 300, kTextHintRiddle = 301, kTextHintNotNow = 302, kTextHintThinking = 303,
                  kTextHintPaid = 304, kTextHintWalk = 305;

// watching a finished game again: its item in the load list (with its name), the line while
// watching (normal, fast, at the end, a record that does not play on), the highscore screen's
// offer
constexpr int32_t kTextWatchItem = 306;
constexpr int32_t kTextWatching = 307, kTextWatchFast = 308, kTextWatchEnded = 309, kTextWatchFailed = 310;
constexpr int32_t kTextWatchOffer = 311;

} // namespace flow
