/*
 * Carries a hint through its stages over many frames, kept apart by the flags `answered_`,
 * `paying_`, `shown_` and `previewing_`. `Ask` checks the rules and starts the search. `Pass`, run
 * once per pass of the game, collects the answer, queues the paying intent, confirms on the next
 * pass that the game took it, and then lets `Preview` move the spare tile a step at a time. A hint
 * belongs to one seat in one round, and `SameTurn` decides when it is dropped. The drawing methods
 * only read this state, so all changes come from input and `Pass`.
 */
#include "Flow/MainMapHint.h"
#include "Flow/ScreenPaint.h"
#include "Flow/MainMapWatch.h"

#include "Base/LogSys.h"
#include "Base/Timer.h"
#include "Flow/FirstGameAids.h"
#include "Flow/FlowRules.h"
#include "Flow/MainMap.h"
#include "Flow/ScreenHost.h"
#include "Flow/ScreenTexts.h"
#include "Font/Font.h"
#include "Game/GameMap.h"
#include "Gfx/GfxSys.h"
#include "Gfx/Osgfx.h"
#include "Grob/Grob.h"
#include "Gui/GuiControls.h"
#include "Input/InputEvent.h"
#include "Menu/MenuScreen.h"
#include "Puzzle/Riddles.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <string>

namespace flow {

namespace {

constexpr const char* kArt = "data\\gfx\\corvhelp.bcf";
// the container's entries: the bulb in three looks, the marks of a walk's fields and of its end
// in the colours of figures 0 … 3
constexpr int kLampImage = 9, kStepImage = 12, kEndImage = 16;
constexpr int kLineX = 17, kLineY = 520; // above the buttons
constexpr uint32_t kLineMs = 4000;
constexpr int kPreviewSteps = 400; // passes the preview may take (the glide lasts 300 ms)

uint32_t Now() {
    return static_cast<uint32_t>(GameClock().Now());
}

// The far edges are excluded: with the button at 80, 560 and a size of 25, x from 80 to 104 and y
// from 560 to 584 are inside.
bool Inside(int x, int y) {
    return x >= MoveHint::kButtonX && y >= MoveHint::kButtonY &&
           x < MoveHint::kButtonX + MoveHint::kButtonSize && y < MoveHint::kButtonY + MoveHint::kButtonSize;
}

// Where a field's tile shows its top face now: the centre of its ground picture.
bool FieldCentre(corv::CORVISOENGINE* iso, int field, int* x, int* y) {
    const corv::ISOFIELD* f = iso != nullptr ? iso->GetFieldByIndex(field) : nullptr;
    if (f == nullptr || f->id == -1) return false;
    for (const auto& o : f->objects) {
        if (o->layer != corv::ISOLAYER_GROUND) continue;
        // The bounds start reversed so that the first point sets all four. The result is the
        // middle of the bounding box, not an average of the points. An empty polygon leaves
        // INT_MAX + INT_MIN = -1, which halves to 0, so the object's plain offset is used.
        int x0 = INT_MAX, x1 = INT_MIN, y0 = INT_MAX, y1 = INT_MIN;
        for (const corv::iso::Point& p : o->polygon) {
            x0 = std::min<int>(x0, p.x), x1 = std::max<int>(x1, p.x);
            y0 = std::min<int>(y0, p.y), y1 = std::max<int>(y1, p.y);
        }
        *x = f->screenX + f->moveX + o->offsetX + (x0 + x1) / 2;
        *y = f->screenY + f->moveY + o->offsetY + (y0 + y1) / 2;
        return true;
    }
    return false;
}

const char* RefusalWord(corv::HintRefusal r) {
    switch (r) {
    case corv::HintRefusal::None:
        return "none";
    case corv::HintRefusal::NotOnTurn:
        return "not on turn";
    case corv::HintRefusal::Computer:
        return "a computer player";
    case corv::HintRefusal::Finished:
        return "finished";
    case corv::HintRefusal::NotPushing:
        return "not while the spare tile waits";
    case corv::HintRefusal::Riddle:
        return "a riddle not yet lost";
    case corv::HintRefusal::Tutorial:
        return "the tutorial";
    }
    return "?";
}

} // namespace

MoveHint::MoveHint(MAINMAP* screen) : screen_(screen) {
    art_ = new FCFLIB_GFX();
    // The highest picture drawn is `kEndImage` + 3 = 19, so a container with fewer than 20 entries
    // counts as a failed load. `art_` is then null, which `ButtonShown` and `DrawOverBoard` test
    // before any picture is fetched.
    if (art_->Load(kArt, FCF_LOAD_OWNED) != 0 || art_->EntryCount() <= kEndImage + 3) {
        LogError("MoveHint: can't load the hint's pictures from %s; the hint is given by H alone.", kArt);
        delete art_;
        art_ = nullptr;
    }
}

MoveHint::~MoveHint() {
    delete art_;
}

// The seat is checked against the player count before `IsAIPlayer` is asked about it. A true
// result also guarantees that `art_` is set, and `DrawOver` relies on that.
bool MoveHint::ButtonShown() const {
    const MAINMAP& m = *screen_;
    if (art_ == nullptr || m.ingameButton_ == nullptr || !m.ingameButton_->IsVisible()) return false;
    if (m.TutorialRuns() || m.tutorialGame_ || m.watch_->Watching()) return false;
    const int p = m.map_->GetCurrentPlayer();
    return p >= 0 && p < m.map_->GetPlayerCount() && !m.map_->IsAIPlayer(p) &&
           m.map_->turn.state != TURN_GAME_OVER;
}

// Only one riddle is remembered, the latest one `Pass` saw being checked. A check in another
// riddle replaces it.
bool MoveHint::RiddleLost() const {
    return screen_->InRiddle() && lostRiddle_ == screen_->host_->Riddles().Current();
}

// The round is compared as well as the seat, because the same seat comes round again. Once the
// turn is in neither the shift nor the move state it counts as over, even if the seat has not
// changed yet.
bool MoveHint::SameTurn() const {
    const GAMEMAP& map = *screen_->map_;
    return map.GetCurrentPlayer() == turnSeat_ && map.turn.roundCounter == turnRound_ &&
           (map.turn.state == TURN_SHIFT || map.turn.state == TURN_MOVE);
}

void MoveHint::Say(const std::string& text, uint32_t ms) {
    line_ = text;
    lineUntil_ = Now() + ms;
}

// Drops the search and everything tied to the turn, but leaves `line_` and its end time alone, so
// a message already on screen runs out its time.
void MoveHint::Forget() {
    search_.Forget();
    answered_ = shown_ = previewing_ = paying_ = false;
    hint_ = corv::HintMove{};
    turnSeat_ = turnRound_ = -1;
}

bool MoveHint::Ask() {
    MAINMAP& m = *screen_;
    GAMEMAP& map = *m.map_;
    const int seat = map.GetCurrentPlayer();
    refusal_ = corv::HintRefused(map, seat, RiddleLost(), m.TutorialRuns() || m.tutorialGame_);
    // The rules are asked first. A paused game or another screen state is only looked at when they
    // allow the hint, and is then reported as "not now".
    if (refusal_ == corv::HintRefusal::None && (m.data_->paused || m.state_ != SCREEN_STATE::GAME))
        refusal_ = corv::HintRefusal::NotPushing;
    if (refusal_ != corv::HintRefusal::None)
        LogInfo("MoveHint: no hint for player %d: %s", seat, RefusalWord(refusal_));
    switch (refusal_) {
    case corv::HintRefusal::None:
        break;
    case corv::HintRefusal::Riddle:
        Say(MENU_Text(kTextHintRiddle), kLineMs);
        return false;
    case corv::HintRefusal::NotPushing:
        Say(MENU_Text(kTextHintNotNow), kLineMs);
        return false;
    default:
        return false; // a computer's turn, the tutorial: the bulb is not there
    }
    // One hint a turn: asking again shows the same one again, at no cost.
    if ((shown_ || paying_ || search_.Running()) && SameTurn()) {
        // A hint already shown only has its preview played again, with a fresh step count. One
        // still being searched or paid for is left to finish.
        if (shown_) {
            previewing_ = true;
            previewSteps_ = 0;
        }
        return true;
    }
    Forget();
    if (!search_.Start(map)) {
        LogError("MoveHint: the hint's search did not start.");
        return false;
    }
    // Stamped after `Forget`, which resets both to -1, and only once the search has started.
    // `Pass` compares them with the map to notice that the turn has ended.
    turnSeat_ = seat;
    turnRound_ = map.turn.roundCounter;
    Say(MENU_Text(kTextHintThinking), kLineMs);
    return true;
}

bool MoveHint::Preview() {
    MAINMAP& m = *screen_;
    GAMEMAP& map = *m.map_;
    if (map.turn.state != TURN_SHIFT) return true; // pushed meanwhile: only the walk is left to show
    // Waiting for an animation does not use up steps, since the count only rises below this line.
    if (map.IsAnimationRunning()) return false;
    // A pass without progress after a step was asked for: the rules refused it (the person moved
    // the tile at the same time); the preview gives up rather than fight the person.
    if (++previewSteps_ > kPreviewSteps) return true;
    // First the glide to the place, then the turns there, as a person would do it; each step an
    // intent of the seat, so the game's record holds it.
    if (map.GetStackField() != hint_.insertField)
        return !m.QueueIntent(corv::Intent::MoveSpareTo(hint_.seat, hint_.insertField));
    // Each pass queues at most one turn and counts the rest afresh from the map, so turns the
    // person makes meanwhile are taken into account. The negated result means that an intent which
    // cannot be queued ends the preview.
    const int turns = corv::HintTurnsFrom(hint_, map);
    if (turns <= 0) return true;
    return !m.QueueIntent(corv::Intent::Of(corv::IntentKind::Rotate, hint_.seat));
}

void MoveHint::Pass() {
    MAINMAP& m = *screen_;
    GAMEMAP& map = *m.map_;
    if (m.InRiddle() && m.host_->Riddles().CheckRunning()) lostRiddle_ = m.host_->Riddles().Current();
    // Comes before the search is read, so an answer for a turn that is over is discarded before it
    // can be paid for.
    if (turnSeat_ >= 0 && !SameTurn()) Forget();
    if (search_.Running()) {
        std::string why;
        // A false result has two meanings: the search still running means no answer yet, the
        // search stopped means it failed.
        if (search_.Take(hint_, &why)) {
            answered_ = true;
        } else if (!search_.Running()) {
            LogError("MoveHint: no hint: %s", why.c_str());
            Forget();
        }
    }
    if (paying_) {
        // the turn driver has had a frame to take the hint (and its price)
        paying_ = false;
        // The counter noted before queueing tells whether the intent took effect; unchanged means
        // it was refused. This block must stay above the one that queues, or it would run in the
        // same pass, before the turn driver had seen the intent.
        if (map.Stats().hints == hintsBefore_) {
            LogError("MoveHint: the hint was refused by the rules.");
            Forget();
            return;
        }
        shown_ = previewing_ = true;
        previewSteps_ = 0;
        ++given_;
        // The price is measured from the seat's points, not taken from the constant: 50 before and
        // 45 after is reported as 5.
        const int paid = pointsBefore_ - map.GetPoints(hint_.seat);
        LogInfo("MoveHint: hint for player %d: the spare tile in at field %d with sides %d, a walk of %d "
                "fields%s; "
                "%d points paid",
                hint_.seat, hint_.insertField, hint_.spareBounds, static_cast<int>(hint_.path.size()),
                hint_.reachesGoal ? " to the goal" : "", paid);
        Say(FillIn(MENU_Text(kTextHintPaid), std::to_string(paid).c_str()), kLineMs);
    }
    // While the game is paused the answer just waits here. Clearing `answered_` makes sure the
    // hint is queued once, and both "before" values must be read ahead of `QueueIntent` to be
    // comparable later.
    if (answered_ && !shown_ && !m.data_->paused) {
        answered_ = false;
        hintsBefore_ = map.Stats().hints;
        pointsBefore_ = map.GetPoints(hint_.seat);
        paying_ = m.QueueIntent(corv::Intent::Of(corv::IntentKind::Hint, hint_.seat));
        if (!paying_) Forget();
    }
    if (previewing_ && !m.data_->paused && Preview()) previewing_ = false;
}

bool MoveHint::WalkMarked() const {
    const GAMEMAP& map = *screen_->map_;
    return shown_ && SameTurn() && map.turn.state == TURN_MOVE && !map.IsAnimationRunning() &&
           hint_.path.size() > 1 && corv::HintPathFits(hint_, map);
}

bool MoveHint::TakesInput(const IOEVE& e) {
    const MAINMAP& m = *screen_;
    if (m.state_ != SCREEN_STATE::GAME) return false;
    // The mask keeps the argument of `toupper` within 0 to 255, the range it is defined for. H is
    // used up even when no hint is asked for.
    if ((e.type & IOEVE_CHAR) && std::toupper(e.character & 0xFF) == 'H') {
        if (ButtonShown() || m.InRiddle()) Ask();
        return true;
    }
    // Windows sends a double-click message in place of the second button-down, so both count as a
    // press.
    const bool down =
        (e.type & IOEVE_MOUSE) && (e.message == IOMSG_LBUTTONDOWN || e.message == IOMSG_LBUTTONDBLCLK);
    const bool up = (e.type & IOEVE_MOUSE) && e.message == IOMSG_LBUTTONUP;
    if (!ButtonShown() || !(down || (up && pressed_))) return false;
    const bool on = Inside(e.x, e.y);
    if (down) {
        if (!on) return false;
        pressed_ = true;
        return true;
    }
    // A press only takes effect on release over the bulb. Sliding off before letting go cancels
    // it, though the release is still used up.
    pressed_ = false;
    if (on) Ask();
    return true;
}

void MoveHint::DrawOverBoard(OSGFX* target) {
    if (art_ == nullptr || !WalkMarked()) return;
    GAMEMAP& map = *screen_->map_;
    corv::CORVISOENGINE* iso = map.Iso();
    if (iso == nullptr || iso->GetZoom() != 0) return;
    const int figure = map.GetPlayerId(hint_.seat);
    if (figure < 0 || figure > 3) return;
    // Starts at 1, so the path's first field gets no mark. For figure 2 and a path of four fields,
    // the second and third get picture 14 and the last gets 18.
    for (size_t k = 1; k < hint_.path.size(); ++k) {
        int x = 0, y = 0;
        if (!FieldCentre(iso, hint_.path[k], &x, &y)) continue;
        const bool end = k + 1 == hint_.path.size();
        OSGFX* mark = art_->GetSurface((end ? kEndImage : kStepImage) + figure);
        if (mark != nullptr) DrawAt(mark, target, x - mark->width / 2, y - mark->height / 2);
    }
}

void MoveHint::DrawOver(OSGFX* target) {
    if (target == nullptr) return;
    const MAINMAP& m = *screen_;
    const bool button = ButtonShown();
    const bool over = Inside(m.mouseX_, m.mouseY_);
    if (button) {
        DrawAt(art_->GetSurface(kLampImage + (pressed_ || search_.Running() ? 2
                                              : over                        ? 1
                                                                            : 0)),
               target, kButtonX, kButtonY);
    }
    // One line at most is shown: the tip while pointing at the bulb, then a message whose time is
    // not up, then the standing text for a marked walk.
    std::string line;
    if (button && over && !pressed_)
        line = FillIn(MENU_Text(kTextHintTip), std::to_string(corv::kHintCost).c_str());
    else if (!TimeReached(Now(), lineUntil_) && m.state_ == SCREEN_STATE::GAME)
        line = line_;
    else if (WalkMarked())
        line = MENU_Text(kTextHintWalk);
    QUIFONT_BASE* font = MENU_Font(3);
    if (line.empty() || font == nullptr) return;
    font->DrawText(target, kLineX + 1, kLineY + 1, Rgb(1, 1, 1), 0, line.c_str(), 0);
    font->DrawText(target, kLineX - 1, kLineY - 1, Rgb(251, 248, 98), 0, line.c_str(), 0);
}

} // namespace flow
