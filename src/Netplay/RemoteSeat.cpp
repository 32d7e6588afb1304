#include "Netplay/RemoteSeat.h"

#include "Game/GameMap.h"

namespace netplay {

namespace {

// The board stands still and the figure does not walk: a person's next intent may come.
bool Settled(const GAMEMAP& map) {
    const int cp = map.GetCurrentPlayer();
    if (map.IsAnimationRunning() || map.Iso()->IsShifting()) return false;
    return !(cp >= 0 && cp < MAX_PLAYERS && map.movingData[cp].movingState == 1);
}

} // namespace

bool RemoteSeat::PlayForAbsent(GAMEMAP& map, corv::SeatPoint point, corv::Intent& out) {
    using corv::IntentKind;
    using corv::SeatPoint;
    if (!Settled(map)) return false;
    switch (point) {
    case SeatPoint::Start:
        out = corv::Intent::Of(IntentKind::BeginTurn);
        return true;
    case SeatPoint::Shift:
        out = corv::Intent::Of(map.GetStackSlot() == map.GetBlockedSlot() ? IntentKind::NextPlace
                                                                          : IntentKind::Push);
        return true;
    case SeatPoint::MoveBegin:
        if (map.turn.turnOver) return false;
        out = corv::Intent::Of(IntentKind::EndMove);
        return true;
    default:
        return false;
    }
}

bool RemoteSeat::Next(GAMEMAP& map, GAME_DATA&, corv::SeatPoint point, corv::Intent& out) {
    if (absent_ && queue_.empty()) {
        handedOut_ = -1;
        return PlayForAbsent(map, point, out);
    }
    if (queue_.empty() || corv::PersonSeat::PointOf(queue_.front().intent.kind) != point) return false;
    // the input of the view (zoom, the goal box) is taken at once; the rest when the board is still
    if (point != corv::SeatPoint::Input && !Settled(map)) return false;
    out = queue_.front().intent;
    handedOut_ = queue_.front().conn;
    queue_.pop_front();
    return true;
}

void RemoteSeat::Result(GAMEMAP&, const corv::Intent& intent, bool accepted, const std::string& why) {
    if (outcome_) outcome_(intent, accepted, why, handedOut_);
    handedOut_ = -2;
}

void RemoteSeat::Clear(const std::function<void(int conn)>& drop) {
    for (const Item& item : queue_)
        if (drop) drop(item.conn);
    queue_.clear();
}

} // namespace netplay
