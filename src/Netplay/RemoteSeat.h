// The seat controller of a person playing over the network. The room queues the intents the
// person's connection sent (checked for seat, turn and phase); the turn driver takes each at the
// point of the frame where a person's intent of its kind is taken, once the board stands still,
// and tells the seat what became of it - the room passes that on (an event to everybody, or the
// rules' refusal to the sender). Unlike a person at the machine, whose input of one frame is
// dropped at the frame's end, what came over the network waits for its point.
//
// While the person is away and the room's wait is over, the seat plays the rest of the turn the
// shortest way itself: the goal box opened, the spare tile pushed where it waits (moved on first
// from the place it may not go back in), the move ended.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "Game/Seat.h"

namespace netplay {

class RemoteSeat : public corv::SeatController {
public:
    // What became of an intent: conn is the connection that sent it (-1: the seat's own, played
    // for an absent person).
    using Outcome = std::function<void(const corv::Intent&, bool accepted, const std::string& why, int conn)>;

    explicit RemoteSeat(Outcome outcome) : outcome_(std::move(outcome)) {}
    corv::SeatKind Kind() const override { return corv::SeatKind::Person; }
    bool Next(GAMEMAP& map, GAME_DATA& gd, corv::SeatPoint point, corv::Intent& out) override;
    void Result(GAMEMAP& map, const corv::Intent& intent, bool accepted, const std::string& why) override;

    void Queue(const corv::Intent& intent, int conn) { queue_.push_back(Item{intent, conn}); }
    size_t Queued() const { return queue_.size(); }
    // The intents that wait, dropped (the turn ended); each is passed to drop.
    void Clear(const std::function<void(int conn)>& drop);
    void SetAbsent(bool on) { absent_ = on; }
    bool Absent() const { return absent_; }

private:
    struct Item {
        corv::Intent intent;
        int conn;
    };
    bool PlayForAbsent(GAMEMAP& map, corv::SeatPoint point, corv::Intent& out);

    Outcome outcome_;
    std::deque<Item> queue_;
    bool absent_ = false;
    int handedOut_ = -2; // the connection of the intent handed out last (-1 the seat's own)
};

} // namespace netplay
