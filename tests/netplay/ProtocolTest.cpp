// The protocol's messages: each writes and reads back whole, every cut of a message is refused
// with a reason, values out of range are refused, and the texts a client sends are cleaned and
// bounded before the server keeps them.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Netplay/Protocol.h"
#include "Netplay/RoomCode.h"

namespace {

using namespace netplay;

// Covers open, computer and closed seats. The range test below patches this message by byte
// position, so a change here can move what it hits.
HostMsg SampleHost() {
    HostMsg h;
    h.seats = {SeatSpec{SeatKind::Open, 2}, SeatSpec{SeatKind::Computer, 4}, SeatSpec{SeatKind::Open, 0},
               SeatSpec{SeatKind::Closed, 1}};
    h.hostSeat = 2;
    h.timeLimit = 0;
    h.name = "Alice";
    return h;
}

StateMsg SampleState() {
    StateMsg s;
    s.seq = 77;
    s.turn = 12;
    s.turnState = 2;
    s.currentSeat = 1;
    s.stackSlot = 7;
    s.blockedSlot = 1;
    s.turnSeconds = 31;
    s.yourSeat = 1;
    s.yourGoal = 17;
    s.finishOrder = {2, -1, -1, -1};
    // Each ninth field keeps its default tile, so both set and untouched tiles are written. The
    // last value starts at 0 for field 1 and is back at -1 for field 28, which tests a negative
    // number too.
    for (int f = 0; f < BOARD_FIELDS; ++f)
        if (f % 9 != 0)
            s.tiles[static_cast<size_t>(f)] =
                TileView{static_cast<int16_t>(f), 1, 5, static_cast<int8_t>(f % 28 - 1)};
    // The -5 and the 400 would show a lost sign or a number cut to one byte.
    s.players = {PlayerView{0, "A", 10, 3, -5, 0, 0, 1}, PlayerView{1, "B", 70, 0, 400, 1, 1, 0}};
    return s;
}

// Each message as a writer and a reader that reads back and writes again.
struct Kind {
    const char* name;
    std::vector<uint8_t> bytes;
    // Hides the message's type behind one signature, so that a single loop can run over all kinds.
    std::function<bool(const std::vector<uint8_t>&, std::vector<uint8_t>*, std::string*)> readWrite;
};

// The lambda captures nothing and knows M only from the template. Bytes are compared instead of
// structs, so the messages need no equality operator.
template <typename M> Kind Make(const char* name, const M& m) {
    return Kind{name, Encode(m),
                [](const std::vector<uint8_t>& p, std::vector<uint8_t>* again, std::string* why) {
                    M back;
                    // On a refusal the reason is in why and again stays untouched.
                    if (!Decode(p, back, why)) return false;
                    *again = Encode(back);
                    return true;
                }};
}

// The two tests that follow cover just what is listed here, so a new message type needs an entry.
std::vector<Kind> AllKinds() {
    Token t{};
    // The bytes 0, 17, 34 and so on all differ, which makes a shifted or swapped byte visible.
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<uint8_t>(i * 17);
    // The three intents differ in shape: a target with a walking mode, a field with two
    // directions, and a place for the spare tile.
    IntentMsg walk;
    walk.turn = 9;
    walk.intent = corv::Intent::WalkTo(1, 31, corv::kWalkOneStep);
    IntentMsg wand;
    wand.turn = 3;
    wand.intent = corv::Intent::UseWand(0, 40, BOUND_S, BOUND_W);
    RoomMsg room;
    room.code = "ACDEFH";
    room.phase = RoomPhase::Playing;
    room.hostSeat = 0;
    room.seats[0] = SeatInfo{SeatKind::Person, 2, "Alice", 1, 0, 0};
    room.seats[1] = SeatInfo{SeatKind::Person, 3, "Bob", 0, 1, 1500};
    room.spectators = 3;
    EventMsg ev;
    ev.seat = 3;
    ev.turn = 8;
    ev.intent = corv::Intent::MoveSpareTo(3, 20);
    return {
        Make("hello", HelloMsg{1, "corvellan"}),
        Make("welcome", WelcomeMsg{1, "corvellan-server"}),
        Make("host", SampleHost()),
        Make("join", JoinMsg{"ACDEFH", kSpectator, "Carol"}),
        Make("rejoin", RejoinMsg{"XYWVUT", 3, t}),
        Make("set-seat", SetSeatMsg{1, SeatSpec{SeatKind::Computer, 3}}),
        Make("intent walk", walk),
        Make("intent wand", wand),
        Make("error", ErrorMsg{ErrorCode::NotYourTurn, "the seat is not on turn"}),
        Make("joined", JoinedMsg{"ACDEFH", 2, t}),
        Make("room", room),
        Make("state", SampleState()),
        Make("event", ev),
    };
}

TEST(ProtocolTest, EveryMessageReadsBackWhole) {
    for (const Kind& k : AllKinds()) {
        std::vector<uint8_t> again;
        std::string why;
        // ASSERT, since again holds nothing to compare when the reading failed.
        ASSERT_TRUE(k.readWrite(k.bytes, &again, &why)) << k.name << ": " << why;
        EXPECT_EQ(again, k.bytes) << k.name;
        MsgType t;
        EXPECT_TRUE(PeekType(k.bytes, t)) << k.name;
    }
    // A state goes from the server to a client and a host request the other way, so each is held
    // to the limit of its direction.
    EXPECT_LE(Encode(SampleState()).size(), kMaxServerPayload);
    EXPECT_LE(Encode(SampleHost()).size(), kMaxClientPayload);
}

TEST(ProtocolTest, EveryCutAndEveryExtraByteIsRefused) {
    for (const Kind& k : AllKinds()) {
        // Starts with the empty message and stops one byte short of the whole. This requires that
        // no message has an optional last field: a cut just before such a field would read as
        // complete.
        for (size_t n = 0; n < k.bytes.size(); ++n) {
            const std::vector<uint8_t> cut(k.bytes.begin(), k.bytes.begin() + static_cast<std::ptrdiff_t>(n));
            std::vector<uint8_t> again;
            std::string why;
            EXPECT_FALSE(k.readWrite(cut, &again, &why)) << k.name << " cut at " << n;
            EXPECT_FALSE(why.empty()) << k.name << " cut at " << n;
        }
        std::vector<uint8_t> longer = k.bytes;
        // Even a zero byte counts as excess, so a sender cannot append fields that an older reader
        // would silently skip.
        longer.push_back(0);
        std::vector<uint8_t> again;
        std::string why;
        EXPECT_FALSE(k.readWrite(longer, &again, &why)) << k.name;
        EXPECT_EQ(why, "bytes after the last field") << k.name;
    }
}

TEST(ProtocolTest, ValuesOutOfRangeAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::function<bool(const std::vector<uint8_t>&, std::string*)> read;
        // Looked for as a part of the message, so the wording around it may change.
        const char* reason;
    };
    auto host = [](const std::vector<uint8_t>& p, std::string* why) {
        HostMsg m;
        return Decode(p, m, why);
    };
    auto join = [](const std::vector<uint8_t>& p, std::string* why) {
        JoinMsg m;
        return Decode(p, m, why);
    };
    auto intent = [](const std::vector<uint8_t>& p, std::string* why) {
        IntentMsg m;
        return Decode(p, m, why);
    };
    // Takes the bytes by value, so the patched copy leaves the original intact for the next case.
    // The position is not checked and must lie inside the message.
    auto patch = [](std::vector<uint8_t> b, size_t at, uint8_t v) {
        b[at] = v;
        return b;
    };
    // Layout: byte 0 is the type, bytes 1 to 8 are kind and level of the four seats, byte 9 is the
    // host's seat and byte 10 the time limit. Position 4 is therefore the level of seat 1, the
    // computer.
    const std::vector<uint8_t> h = Encode(SampleHost());
    // Layout: type, the code's length, six letters at 2 to 7, the seat at 8, then the name with
    // its length. The seat is a signed byte, so 0xFD is -3.
    const std::vector<uint8_t> j = Encode(JoinMsg{"ACDEFH", 1, "Bob"});
    IntentMsg push;
    push.intent = corv::Intent::Of(corv::IntentKind::Push, 0);
    // Layout: type, four bytes of turn, the intent's length at 5 and its kind at 6.
    const std::vector<uint8_t> in = Encode(push);
    const std::vector<Case> cases = {
        {"seat kind 4", patch(h, 1, 4), host, "unknown seat kind"},
        {"a person's seat to host", patch(h, 1, 3), host, "closed, open or a computer"},
        {"computer level 5", patch(h, 4, 5), host, "level outside 0..4"},
        {"host seat 4", patch(h, 9, 4), host, "host seat outside"},
        {"time limit 2", patch(h, 10, 2), host, "time limit"},
        {"a code with O", patch(j, 2, 'O'), join, "not a room code"},
        {"a code too short", {3, 2, 'A', 'C', 1, 0}, join, "not a room code"},
        {"seat 4", patch(j, 8, 4), join, "seat outside"},
        {"seat -3", patch(j, 8, 0xFD), join, "seat outside"},
        {"name with a line break",
         {3, 6, 'A', 'C', 'D', 'E', 'F', 'H', 0, 2, 'a', '\n'},
         join,
         "control character"},
        {"intent of kind 99", patch(in, 6, 99), intent, "intent unreadable"},
        {"intent of no kind", patch(in, 6, 0), intent, "intent"},
        {"intent longer than its frame", patch(in, 5, 200), intent, "intent longer than allowed"},
        {"a message of another type", patch(in, 0, 3), intent, "not a message of this type"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(c.read(c.bytes, &why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
    // An empty payload has no type byte to look at; 0, 9 and 70 belong to no message.
    MsgType t;
    EXPECT_FALSE(PeekType({}, t));
    EXPECT_FALSE(PeekType({0}, t));
    EXPECT_FALSE(PeekType({9}, t));
    EXPECT_FALSE(PeekType({70}, t));
}

TEST(ProtocolTest, NamesAreCleanedBeforeTheServerKeepsThem) {
    // Outer spaces go and inner runs shrink to one. Bytes above 0x7F, which the field reader lets
    // through, are dropped here; a name with nothing left becomes Player, and a long one is cut.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Alice", "Alice"},
        {"  two   words  ", "two words"},
        {"quo\"te\\back#hash", "quotebackhash"}, // what would break the player configuration's text
        {"\x01\x7f\xc3\xa4", "Player"},
        {"", "Player"},
        {std::string(40, 'n'), std::string(kMaxNameLength, 'n')},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(CleanName(in), out) << in;
}

TEST(RoomCodeTest, CodesUseTheUnambiguousLettersAndTokensDiffer) {
    std::set<std::string> codes;
    std::set<char> letters;
    // Enough draws that a letter which never turns up points to the generator and not to chance.
    for (int i = 0; i < 2000; ++i) {
        const std::string c = NewRoomCode();
        ASSERT_EQ(c.size(), static_cast<size_t>(kRoomCodeLength));
        for (char ch : c) {
            ASSERT_NE(std::string(kRoomCodeLetters).find(ch), std::string::npos) << c;
            letters.insert(ch);
        }
        codes.insert(c);
    }
    EXPECT_EQ(letters.size(), std::string(kRoomCodeLetters).size()); // every letter turns up
    // Random codes may repeat, so up to nine repeats among the 2000 are tolerated.
    EXPECT_GT(codes.size(), 1990u);
    // The first two have the right length but use letters or digits outside the alphabet; the
    // others are one letter too short and one too long.
    for (const char* bad : {"ILOQBG", "SZ0125", "ACDEF", "ACDEFHJ"}) {
        std::string out;
        EXPECT_FALSE(NormalizeRoomCode(bad, &out)) << bad;
    }
    std::string out;
    // Lower case is accepted and comes back in capitals, so a player may type the code either way.
    EXPECT_TRUE(NormalizeRoomCode("acdefh", &out));
    EXPECT_EQ(out, "ACDEFH");

    Token a{}, b{};
    ASSERT_TRUE(NewToken(a));
    ASSERT_TRUE(NewToken(b));
    EXPECT_FALSE(SameToken(a, b));
    Token back{};
    ASSERT_TRUE(TokenFromHex(TokenHex(a), back));
    EXPECT_TRUE(SameToken(a, back));
    // One digit short is refused, and so are characters that are not hexadecimal.
    EXPECT_FALSE(TokenFromHex(TokenHex(a).substr(1), back));
    EXPECT_FALSE(TokenFromHex(std::string(32, 'g'), back));
}

} // namespace
