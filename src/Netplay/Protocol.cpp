/*
 * Converts each message struct to a payload and back. An encoder begins with Start, which writes
 * the type byte, then appends its fields; the matching decoder begins with Open, reads the same
 * fields in the same order and ends with Finish. Nothing on the wire names a field, so the order
 * of the calls is the format, and both halves of a pair have to change together. Decoders read
 * straight through and leave the verdict to Finish, so a message struct may be partly filled when
 * false comes back and is only to be used after true.
 */
#include "Netplay/Protocol.h"

#include "Net/Wire.h"
#include "Netplay/RoomCode.h"

namespace netplay {

namespace {

// Every encoder gets its writer here, so the type byte that PeekType looks at is in place before
// the first field.
net::ByteWriter Start(MsgType t) {
    net::ByteWriter w;
    w.U8(static_cast<uint32_t>(t));
    return w;
}

// A reader positioned after the type byte, failed when the type is not the expected one.
net::ByteReader Open(const std::vector<uint8_t>& p, MsgType t) {
    net::ByteReader r(p.data(), p.size());
    // Ok is tested as well so that a failed read, as with an empty payload, is not reported as a
    // wrong type.
    if (r.U8() != static_cast<uint32_t>(t) && r.Ok()) r.Fail("not a message of this type");
    return r;
}

// End runs before Ok is read, so a failure it records also rejects the message. A null why is
// accepted and just loses the reason.
bool Finish(net::ByteReader& r, std::string* why) {
    r.End();
    if (!r.Ok() && why) *why = r.Error();
    return r.Ok();
}

// Written without a length, since a Token has a fixed size; the decoders read exactly token.size()
// bytes back.
void PutToken(net::ByteWriter& w, const Token& t) {
    w.Bytes(t.data(), t.size());
}

// The encoded size varies, so a length byte goes first and tells GetIntent how much belongs to the
// intent and where the next field begins.
void PutIntent(net::ByteWriter& w, const corv::Intent& intent) {
    uint8_t buf[corv::kMaxIntentBytes];
    const size_t n = corv::EncodeIntent(intent, buf, sizeof buf);
    w.U8(static_cast<uint32_t>(n));
    w.Bytes(buf, n);
}

void GetIntent(net::ByteReader& r, corv::Intent& intent) {
    const size_t n = r.U8();
    if (!r.Ok()) return;
    // The length comes from the sender and buf has a fixed size, so it has to be checked before
    // the bytes are copied.
    if (n > corv::kMaxIntentBytes) {
        r.Fail("intent longer than allowed");
        return;
    }
    uint8_t buf[corv::kMaxIntentBytes];
    if (!r.Bytes(buf, n)) return;
    size_t used = 0;
    std::string why;
    // The intent must fill its announced length exactly: if the length says 5 and decoding uses 4,
    // the message is refused rather than the odd byte skipped.
    if (!corv::DecodeIntent(buf, n, intent, &used, &why) || used != n) {
        r.Fail("intent unreadable");
        return;
    }
    // Decoding shows only that the bytes can be read; this second check covers the values. Whether
    // the move is legal in the game is not decided here.
    if (!corv::IntentWellFormed(intent, &why)) r.Fail("intent out of range");
}

// Callers receive the code as NormalizeRoomCode writes it, not as it was typed, so they can look
// it up without tidying it again.
void GetCode(net::ByteReader& r, std::string& code) {
    const std::string typed = r.Str8(kRoomCodeLength);
    if (r.Ok() && !NormalizeRoomCode(typed, &code)) r.Fail("not a room code");
}

// Accepts all four seat kinds, Person included, because a Room message reports taken seats through
// the same reader. Host and SetSeat have to refuse Person themselves.
SeatSpec GetSpec(net::ByteReader& r) {
    SeatSpec s;
    s.kind = static_cast<SeatKind>(r.Range(static_cast<int32_t>(r.U8()), 0, 3, "unknown seat kind"));
    s.level =
        static_cast<uint8_t>(r.Range(static_cast<int32_t>(r.U8()), 0, 4, "computer level outside 0..4"));
    return s;
}

} // namespace

bool PeekType(const std::vector<uint8_t>& payload, MsgType& type) {
    if (payload.empty()) return false;
    const uint8_t t = payload[0];
    // These two ranges mirror MsgType: 1 to 8 from clients, 64 to 69 from the server. A new
    // message type needs its range widened here, or its payloads are turned away before any
    // decoder sees them. On false, type keeps its old value.
    if ((t >= 1 && t <= 8) || (t >= 64 && t <= 69)) {
        type = static_cast<MsgType>(t);
        return true;
    }
    return false;
}

// The switch has no default, which lets a compiler warn when an enumerator is added without a
// name; a value outside the enum falls through to the question mark.
const char* MsgTypeName(MsgType type) {
    switch (type) {
    case MsgType::Hello:
        return "hello";
    case MsgType::Host:
        return "host";
    case MsgType::Join:
        return "join";
    case MsgType::Rejoin:
        return "rejoin";
    case MsgType::SetSeat:
        return "set-seat";
    case MsgType::Start:
        return "start";
    case MsgType::Intent:
        return "intent";
    case MsgType::Leave:
        return "leave";
    case MsgType::Welcome:
        return "welcome";
    case MsgType::Error:
        return "error";
    case MsgType::Joined:
        return "joined";
    case MsgType::Room:
        return "room";
    case MsgType::State:
        return "state";
    case MsgType::Event:
        return "event";
    }
    return "?";
}

std::vector<uint8_t> Encode(const HelloMsg& m) {
    auto w = Start(MsgType::Hello);
    w.U16(m.version);
    // Cut to the same limit the decoder passes to its reader, so an overlong name is shortened
    // here instead of making the message unreadable there.
    w.Str8(m.client.substr(0, kMaxNameLength));
    return w.Data();
}

bool Decode(const std::vector<uint8_t>& p, HelloMsg& m, std::string* why) {
    auto r = Open(p, MsgType::Hello);
    m.version = static_cast<uint16_t>(r.U16());
    m.client = r.Str8(kMaxNameLength);
    return Finish(r, why);
}

std::vector<uint8_t> Encode(const WelcomeMsg& m) {
    auto w = Start(MsgType::Welcome);
    w.U16(m.version);
    w.Str8(m.server.substr(0, kMaxNameLength));
    return w.Data();
}

bool Decode(const std::vector<uint8_t>& p, WelcomeMsg& m, std::string* why) {
    auto r = Open(p, MsgType::Welcome);
    m.version = static_cast<uint16_t>(r.U16());
    m.server = r.Str8(kMaxNameLength);
    return Finish(r, why);
}

std::vector<uint8_t> Encode(const HostMsg& m) {
    auto w = Start(MsgType::Host);
    // The seats carry no count, as both sides use the fixed array of kSeats entries.
    for (const SeatSpec& s : m.seats) {
        w.U8(static_cast<uint32_t>(s.kind));
        w.U8(s.level);
    }
    w.I8(m.hostSeat);
    w.U8(m.timeLimit);
    w.Str8(m.name.substr(0, kMaxNameLength));
    return w.Data();
}

bool Decode(const std::vector<uint8_t>& p, HostMsg& m, std::string* why) {
    auto r = Open(p, MsgType::Host);
    for (SeatSpec& s : m.seats) {
        s = GetSpec(r);
        // Person is a kind the server reports once somebody sits down; a host may only ask for the
        // other three. The Ok test keeps an earlier failure from being followed by this one.
        if (r.Ok() && s.kind == SeatKind::Person) r.Fail("a seat to host is closed, open or a computer");
    }
    // Only the range is checked: -1 means the host watches, and that a chosen seat is one of the
    // Open ones is not tested here.
    m.hostSeat = static_cast<int8_t>(r.Range(r.I8(), -1, kSeats - 1, "host seat outside -1..3"));
    m.timeLimit = static_cast<uint8_t>(r.Range(static_cast<int32_t>(r.U8()), 0, 1, "time limit is 0 or 1"));
    m.name = r.Str8(kMaxNameLength);
    return Finish(r, why);
}

std::vector<uint8_t> Encode(const JoinMsg& m) {
    auto w = Start(MsgType::Join);
    w.Str8(m.code);
    w.I8(m.seat);
    w.Str8(m.name.substr(0, kMaxNameLength));
    return w.Data();
}

bool Decode(const std::vector<uint8_t>& p, JoinMsg& m, std::string* why) {
    auto r = Open(p, MsgType::Join);
    GetCode(r, m.code);
    // The two negative values are requests, not seats: -2 asks to watch and -1 asks for any open
    // seat, while 0 to 3 name one.
    m.seat = static_cast<int8_t>(r.Range(r.I8(), kSpectator, kSeats - 1, "seat outside -2..3"));
    m.name = r.Str8(kMaxNameLength);
    return Finish(r, why);
}

std::vector<uint8_t> Encode(const RejoinMsg& m) {
    auto w = Start(MsgType::Rejoin);
    w.Str8(m.code);
    w.I8(m.seat);
    PutToken(w, m.token);
    return w.Data();
}

bool Decode(const std::vector<uint8_t>& p, RejoinMsg& m, std::string* why) {
    auto r = Open(p, MsgType::Rejoin);
    GetCode(r, m.code);
    // Unlike in Join, the range starts at 0, because a token belongs to one particular seat and
    // there is no "any seat" to return to.
    m.seat = static_cast<int8_t>(r.Range(r.I8(), 0, kSeats - 1, "seat outside 0..3"));
    r.Bytes(m.token.data(), m.token.size());
    return Finish(r, why);
}

std::vector<uint8_t> Encode(const SetSeatMsg& m) {
    auto w = Start(MsgType::SetSeat);
    w.I8(m.seat);
    w.U8(static_cast<uint32_t>(m.spec.kind));
    w.U8(m.spec.level);
    return w.Data();
}

bool Decode(const std::vector<uint8_t>& p, SetSeatMsg& m, std::string* why) {
    auto r = Open(p, MsgType::SetSeat);
    m.seat = static_cast<int8_t>(r.Range(r.I8(), 0, kSeats - 1, "seat outside 0..3"));
    m.spec = GetSpec(r);
    if (r.Ok() && m.spec.kind == SeatKind::Person) r.Fail("a seat is set closed, open or to a computer");
    return Finish(r, why);
}

// The type byte is the whole payload, one byte long; DecodeEmpty is the reader for it and for
// Leave.
std::vector<uint8_t> EncodeStart() {
    return Start(MsgType::Start).Data();
}

std::vector<uint8_t> EncodeLeave() {
    return Start(MsgType::Leave).Data();
}

// Messages without fields have no struct to tell them apart by overload, so the caller names the
// expected type.
bool DecodeEmpty(const std::vector<uint8_t>& p, MsgType type, std::string* why) {
    auto r = Open(p, type);
    return Finish(r, why);
}

std::vector<uint8_t> Encode(const IntentMsg& m) {
    auto w = Start(MsgType::Intent);
    w.U32(m.turn);
    PutIntent(w, m.intent);
    return w.Data();
}

bool Decode(const std::vector<uint8_t>& p, IntentMsg& m, std::string* why) {
    auto r = Open(p, MsgType::Intent);
    m.turn = r.U32();
    GetIntent(r, m.intent);
    // The None kind can pass GetIntent, yet a client has nothing to ask with it, so it is refused
    // here. The Event decoder has no such test.
    if (r.Ok() && m.intent.kind == corv::IntentKind::None) r.Fail("an intent of no kind");
    return Finish(r, why);
}

std::vector<uint8_t> Encode(const ErrorMsg& m) {
    auto w = Start(MsgType::Error);
    w.U8(static_cast<uint32_t>(m.code));
    w.Str8(m.text.substr(0, kMaxErrorText));
    return w.Data();
}

bool Decode(const std::vector<uint8_t>& p, ErrorMsg& m, std::string* why) {
    auto r = Open(p, MsgType::Error);
    // The bounds are the first and last values of ErrorCode; adding a code means raising the 14,
    // or clients will reject the whole message.
    m.code = static_cast<ErrorCode>(r.Range(static_cast<int32_t>(r.U8()), 1, 14, "unknown error code"));
    m.text = r.Str8(kMaxErrorText);
    return Finish(r, why);
}

std::vector<uint8_t> Encode(const JoinedMsg& m) {
    auto w = Start(MsgType::Joined);
    w.Str8(m.code);
    w.I8(m.seat);
    PutToken(w, m.token);
    return w.Data();
}

bool Decode(const std::vector<uint8_t>& p, JoinedMsg& m, std::string* why) {
    auto r = Open(p, MsgType::Joined);
    GetCode(r, m.code);
    // The token follows for every seat value, spectators included, so the layout does not depend
    // on the seat.
    m.seat = static_cast<int8_t>(r.Range(r.I8(), kSpectator, kSeats - 1, "seat outside -2..3"));
    r.Bytes(m.token.data(), m.token.size());
    return Finish(r, why);
}

std::vector<uint8_t> Encode(const RoomMsg& m) {
    auto w = Start(MsgType::Room);
    w.Str8(m.code);
    w.U8(static_cast<uint32_t>(m.phase));
    w.I8(m.hostSeat);
    w.U8(m.timeLimit);
    for (const SeatInfo& s : m.seats) {
        w.U8(static_cast<uint32_t>(s.kind));
        w.U8(s.level);
        w.Str8(s.name.substr(0, kMaxNameLength));
        w.U8(s.connected);
        w.U8(s.standIn);
        w.U32(s.waitLeftMs);
    }
    w.U16(m.spectators);
    return w.Data();
}

bool Decode(const std::vector<uint8_t>& p, RoomMsg& m, std::string* why) {
    auto r = Open(p, MsgType::Room);
    GetCode(r, m.code);
    m.phase = static_cast<RoomPhase>(r.Range(static_cast<int32_t>(r.U8()), 0, 2, "unknown room phase"));
    m.hostSeat = static_cast<int8_t>(r.Range(r.I8(), -1, kSeats - 1, "host seat outside -1..3"));
    m.timeLimit = static_cast<uint8_t>(r.U8());
    for (SeatInfo& s : m.seats) {
        // Reads kind and level in the order the encoder wrote them; here Person is a valid answer
        // and is let through.
        const SeatSpec spec = GetSpec(r);
        s.kind = spec.kind;
        s.level = spec.level;
        s.name = r.Str8(kMaxNameLength);
        s.connected = static_cast<uint8_t>(r.U8());
        s.standIn = static_cast<uint8_t>(r.U8());
        s.waitLeftMs = r.U32();
    }
    m.spectators = static_cast<uint16_t>(r.U16());
    return Finish(r, why);
}

// Most fields are fixed in number, and only the players carry a count. A tile takes 5 bytes (2 for
// the id, 1 each for type, bounds and object), so the 81 fields of the board need 405 bytes.
std::vector<uint8_t> Encode(const StateMsg& m) {
    auto w = Start(MsgType::State);
    w.U32(m.seq);
    w.U32(m.turn);
    w.U8(m.turnState);
    w.I8(m.currentSeat);
    w.I8(m.stackSlot);
    w.I8(m.blockedSlot);
    w.U8(m.zoom);
    w.U8(m.turnOver);
    w.U8(m.walking);
    w.U16(m.turnSeconds);
    w.U8(m.timeLimit);
    w.I8(m.yourSeat);
    w.I8(m.yourGoal);
    for (int8_t f : m.finishOrder)
        w.I8(f);
    for (const TileView& t : m.tiles) {
        w.I16(t.id);
        w.U8(t.type);
        w.U8(t.bounds);
        w.I8(t.object);
    }
    // One byte is enough for the count, as the decoder accepts at most kSeats players.
    w.U8(static_cast<uint32_t>(m.players.size()));
    for (const PlayerView& pv : m.players) {
        w.I8(pv.seat);
        w.Str8(pv.name.substr(0, kMaxNameLength));
        w.U8(pv.position);
        w.U8(pv.goalsLeft);
        w.I32(pv.points);
        w.U8(pv.computer);
        w.U8(pv.finished);
        w.U8(pv.wandUsed);
    }
    return w.Data();
}

bool Decode(const std::vector<uint8_t>& p, StateMsg& m, std::string* why) {
    auto r = Open(p, MsgType::State);
    m.seq = r.U32();
    m.turn = r.U32();
    // Values that will serve as an index or an enum are range-checked as they are read, with -1
    // allowed where it means none; plain flags such as zoom or walking are taken as any byte.
    m.turnState = static_cast<uint8_t>(r.Range(static_cast<int32_t>(r.U8()), 0, 5, "unknown turn state"));
    m.currentSeat = static_cast<int8_t>(r.Range(r.I8(), -1, kSeats - 1, "seat outside -1..3"));
    m.stackSlot = static_cast<int8_t>(r.Range(r.I8(), -1, 11, "insert place outside -1..11"));
    m.blockedSlot = static_cast<int8_t>(r.Range(r.I8(), -1, 11, "insert place outside -1..11"));
    m.zoom = static_cast<uint8_t>(r.U8());
    m.turnOver = static_cast<uint8_t>(r.U8());
    m.walking = static_cast<uint8_t>(r.U8());
    m.turnSeconds = static_cast<uint16_t>(r.U16());
    m.timeLimit = static_cast<uint8_t>(r.U8());
    m.yourSeat = static_cast<int8_t>(r.Range(r.I8(), kSpectator, kSeats - 1, "seat outside -2..3"));
    m.yourGoal = static_cast<int8_t>(r.Range(r.I8(), -1, GOAL_OBJECT_COUNT - 1, "goal outside -1..27"));
    for (int8_t& f : m.finishOrder)
        f = static_cast<int8_t>(r.Range(r.I8(), -1, kSeats - 1, "seat outside -1..3"));
    for (TileView& t : m.tiles) {
        t.id = static_cast<int16_t>(r.Range(r.I16(), -1, BOARD_FIELDS - 1, "tile id outside -1..80"));
        t.type = static_cast<uint8_t>(
            r.Range(static_cast<int32_t>(r.U8()), 0, TILE_TYPE_COUNT - 1, "unknown tile"));
        t.bounds =
            static_cast<uint8_t>(r.Range(static_cast<int32_t>(r.U8()), 0, BOUND_ALL, "walls outside 0..15"));
        t.object = static_cast<int8_t>(r.Range(r.I8(), -1, GOAL_OBJECT_COUNT - 1, "object outside -1..27"));
    }
    const int n = r.Range(static_cast<int32_t>(r.U8()), 0, kSeats, "more than four players");
    // The count is used only while the reader is still good; after a failure the list becomes
    // empty and the loop below does nothing. With a count of 3, assign also replaces whatever
    // players m held before with three default ones to fill.
    m.players.assign(r.Ok() ? static_cast<size_t>(n) : 0, PlayerView{});
    for (PlayerView& pv : m.players) {
        pv.seat = static_cast<int8_t>(r.Range(r.I8(), 0, kSeats - 1, "seat outside 0..3"));
        pv.name = r.Str8(kMaxNameLength);
        pv.position = static_cast<uint8_t>(
            r.Range(static_cast<int32_t>(r.U8()), 0, BOARD_FIELDS - 1, "field outside 0..80"));
        pv.goalsLeft =
            static_cast<uint8_t>(r.Range(static_cast<int32_t>(r.U8()), 0, 13, "goals outside 0..13"));
        pv.points = r.I32();
        pv.computer = static_cast<uint8_t>(r.U8());
        pv.finished = static_cast<uint8_t>(r.U8());
        pv.wandUsed = static_cast<uint8_t>(r.U8());
    }
    return Finish(r, why);
}

// The same turn and intent as in an Intent message, with the seat in front, since the receiver
// cannot otherwise tell whose move it was.
std::vector<uint8_t> Encode(const EventMsg& m) {
    auto w = Start(MsgType::Event);
    w.I8(m.seat);
    w.U32(m.turn);
    PutIntent(w, m.intent);
    return w.Data();
}

bool Decode(const std::vector<uint8_t>& p, EventMsg& m, std::string* why) {
    auto r = Open(p, MsgType::Event);
    m.seat = static_cast<int8_t>(r.Range(r.I8(), 0, kSeats - 1, "seat outside 0..3"));
    m.turn = r.U32();
    GetIntent(r, m.intent);
    return Finish(r, why);
}

// Walks the name once and holds a run of blanks back as a single pending blank, which is written
// only when another accepted character follows. So "  Al   B# " becomes "Al B": the leading blanks
// find out empty, the three in the middle shrink to one, '#' is skipped and the last blank is
// never written.
std::string CleanName(const std::string& name) {
    std::string out;
    bool blank = false;
    // Taking each char as unsigned makes bytes from 0x80 up compare as large values, so the parts
    // of a multi-byte UTF-8 character are dropped by the 0x7F test.
    for (unsigned char c : name) {
        // A skipped character leaves the pending blank as it is, so "A # B" still gives a single
        // blank between the letters.
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\' || c == '#') continue;
        if (c == ' ') {
            blank = !out.empty();
            continue;
        }
        if (blank && out.size() < kMaxNameLength) out += ' ';
        blank = false;
        if (out.size() < kMaxNameLength) out += static_cast<char>(c);
    }
    return out.empty() ? "Player" : out;
}

} // namespace netplay
