#include "Game/ScreenInput.h"

#include "Base/Timer.h"
#include "Game/GameMap.h"
#include "Game/Seat.h"

namespace corv {

namespace {

uint32_t Now() {
    return static_cast<uint32_t>(GameClock().Now());
}

int FieldUnderPointer(const GAMEMAP& map, const GAME_DATA& gd) {
    return map.Iso() ? map.Iso()->PickFieldIndex(gd.mouse_x, gd.mouse_y) : -1;
}

} // namespace

void ScreenInput::Reset() {
    hoverField_ = -1;
    hoverStart_ = 0;
    hoverShown_ = false;
}

void ScreenInput::Feed(GAMEMAP& map, GAME_DATA& gd) {
    if (!map.IsOk() || map.GetPlayerCount() < 1) {
        gd.ClearInputFlags();
        return;
    }
    {
        if (gd.left_click && kScorePanelArea.Contains(gd.mouse_x, gd.mouse_y)) {
            gd.score_panel_open = gd.score_panel_open ? 0 : 1;
            if (map.Sound())
                map.Sound()->PlayFXAtVolume(gd.score_panel_open ? 7 : 8, gd.score_panel_open ? -1000 : 0);
        }
        Hover(map, gd);
        const int cp = map.GetCurrentPlayer();
        if (cp >= 0 && cp < map.GetPlayerCount()) {
            SeatController& seat = map.Seat(cp);
            if (seat.Kind() == SeatKind::Person) Translate(map, gd, static_cast<PersonSeat&>(seat));
        }
    }
    // The flags of the pass are used up; the click stays until the screen's next pass clears it.
    gd.return_pressed = gd.push_pressed = gd.rotate_pressed = gd.rotate_right = 0;
    gd.left_double = gd.right_click = 0;
    gd.wheel_up = gd.wheel_down = 0;
    gd.cursor_moved = gd.cursor_forced = gd.cursor_extra = 0;
    gd.continue_pressed = 0;
    gd.cursor_field = -1;
}

// The field under the pointer shows its goal object's marker after a second.
void ScreenInput::Hover(GAMEMAP& map, const GAME_DATA& gd) {
    CORVISOENGINE* iso = map.Iso();
    if (!iso) return;
    const int field = FieldUnderPointer(map, gd);
    if (field < 0) {
        iso->ClearMarkers();
        hoverField_ = -1;
        hoverShown_ = false;
    } else if (field != hoverField_) {
        if (hoverShown_ && hoverField_ >= 0) {
            const MAP_FIELD* t = map.GetMapField(hoverField_);
            if (t && t->objectId >= 0 && t->objectId <= LAST_MOBILE_OBJECT)
                iso->SetMarker(hoverField_, map.GetObjectSprite(t->objectId), false);
        }
        hoverField_ = field;
        hoverStart_ = Now();
        hoverShown_ = false;
    } else if (!hoverShown_ && static_cast<int32_t>(Now() - hoverStart_) > 1000) {
        const MAP_FIELD* t = map.GetMapField(field);
        if (t && t->objectId >= 0 && t->objectId <= LAST_MOBILE_OBJECT)
            iso->SetMarker(field, map.GetObjectSprite(t->objectId), true);
        hoverShown_ = true;
    }
}

// The flags of one pass, read as the person on turn meant them in the state the turn is in.
void ScreenInput::Translate(GAMEMAP& map, GAME_DATA& gd, PersonSeat& seat) {
    const int cp = map.GetCurrentPlayer();
    const int state = map.turn.state;
    const bool inBox = kGoalBoxArea.Contains(gd.mouse_x, gd.mouse_y);
    // the goal box is held open with the primary button
    if (state == TURN_SHIFT || (state == TURN_MOVE && !map.turn.turnOver)) {
        bool open = gd.goal_box_open != 0;
        if (open && gd.left_down && !inBox) {
            seat.Queue(Intent::Of(IntentKind::HideGoal, cp));
            open = false;
        }
        if (!open && gd.left_down && inBox)
            seat.Queue(Intent::Of(IntentKind::ShowGoal, cp));
        else if (open && !gd.left_down && inBox)
            seat.Queue(Intent::Of(IntentKind::HideGoal, cp));
    }
    if (state == TURN_START && !gd.goal_box_open && gd.left_down && inBox)
        seat.Queue(Intent::Of(IntentKind::BeginTurn, cp));
    if (state == TURN_SHIFT) {
        // the pointer first (a double click on the spare tile pushes it, a click moves it to the
        // place under the pointer, a right click on it turns it, the wheel moves it place by
        // place), then the keys the screen and the tutorial set directly
        const int field = FieldUnderPointer(map, gd);
        const bool overStack = field >= 0 && field == map.GetStackField();
        bool push = gd.return_pressed != 0, rotate = gd.push_pressed != 0, place = gd.rotate_pressed != 0;
        bool next = gd.rotate_right != 0;
        if (gd.left_double) {
            if (overStack) push = true;
        } else if (gd.left_click) {
            if (field >= 0) seat.Queue(Intent::MoveSpareTo(cp, field));
            place = false;
        } else if (gd.right_click) {
            if (overStack) rotate = true;
        } else if (gd.wheel_down) {
            place = true;
            next = true;
        } else if (gd.wheel_up) {
            place = true;
            next = false;
        }
        if (push)
            seat.Queue(Intent::PushIn(cp, false));
        else if (rotate)
            seat.Queue(Intent::Of(IntentKind::Rotate, cp));
        else if (place)
            seat.Queue(Intent::Of(next ? IntentKind::NextPlace : IntentKind::PrevPlace, cp));
    }
    if (state == TURN_MOVE) {
        if (gd.continue_pressed) seat.Queue(Intent::Of(IntentKind::EndMove, cp));
        if (gd.left_click || gd.cursor_moved) {
            // a click chooses the field under the pointer (in the close-up view only a
            // neighbour), the keys a field next to the figure, the tutorial's forced cursor the
            // whole way
            const bool closeUpClick = gd.left_click && map.Iso() && map.Iso()->GetZoom() == 1;
            const int target = gd.left_click ? FieldUnderPointer(map, gd) : gd.cursor_field;
            const bool oneStep = (closeUpClick || gd.cursor_moved) && !gd.cursor_forced;
            if (target >= 0 && target < kMaxIntentPath)
                seat.Queue(Intent::WalkTo(cp, target, oneStep ? kWalkOneStep : kWalkFull));
        }
    }
}

} // namespace corv
