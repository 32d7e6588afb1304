/*
 * Builds intents and converts them to and from a text line and a byte block. The text side uses
 * one word table for both directions; the binary side packs a fixed header, followed by the fields
 * of a path. ParseIntent and DecodeIntent both fill a local intent and hand it over only after the
 * last check, so a refused input leaves the caller's intent as it was. ParseIntent checks its
 * numbers while they are still plain ints, whereas DecodeIntent leaves the rules of each kind to
 * IntentWellFormed.
 */
#include "Game/Intent.h"

#include <charconv>
#include <cstring>
#include <vector>

namespace corv {

namespace {

// Nine rows of nine, so row 4, column 4 is field 40. The highest field, 80, still fits the int8_t
// entries of a path.
constexpr int kBoardFields = 81;

struct KIND_WORD {
    IntentKind kind;
    const char* word;
};

// Read in both directions, by IntentWord and by ParseIntent. A kind without an entry prints as "?"
// and cannot be read back, so a new kind needs its word here.
constexpr KIND_WORD kWords[] = {
    {IntentKind::BeginTurn, "begin"}, {IntentKind::ShowGoal, "goal"},    {IntentKind::HideGoal, "hide"},
    {IntentKind::MoveSpare, "move"},  {IntentKind::NextPlace, "next"},   {IntentKind::PrevPlace, "prev"},
    {IntentKind::Rotate, "rotate"},   {IntentKind::Push, "push"},        {IntentKind::Zoom, "zoom"},
    {IntentKind::Walk, "walk"},       {IntentKind::WalkPath, "path"},    {IntentKind::Wand, "wand"},
    {IntentKind::EndMove, "end"},     {IntentKind::BeginMove, "walkon"},
};

// Returns false so that a caller can give the reason and leave in one statement; why may be null.
bool Fail(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return false;
}

// Exactly one side: 0 and combinations such as 3 are refused.
bool IsSide(int v) {
    return v == 1 || v == 2 || v == 4 || v == 8;
}

bool OnBoard(int field) {
    return field >= 0 && field < kBoardFields;
}

// The words are views into text, which must outlive them. Runs of blanks give no empty words, but
// only space and tab separate: a carriage return stays part of its word, so "push" followed by one
// is an unknown intent.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> out;
    size_t k = 0;
    while (k < text.size()) {
        while (k < text.size() && (text[k] == ' ' || text[k] == '\t'))
            ++k;
        const size_t start = k;
        while (k < text.size() && text[k] != ' ' && text[k] != '\t')
            ++k;
        if (k > start) out.push_back(text.substr(start, k - start));
    }
    return out;
}

bool Number(std::string_view word, int& v) {
    const char* end = word.data() + word.size();
    // The whole word has to be used up, so "31x" fails, as does a number too large for an int. A
    // minus sign is accepted, and the range is left to the caller.
    auto [p, ec] = std::from_chars(word.data(), end, v);
    return ec == std::errc() && p == end;
}

} // namespace

// Everything but kind and seat keeps its default, so two intents built the same way compare equal
// even in the values their kind does not use.
Intent Intent::Of(IntentKind kind, int seat) {
    Intent i;
    i.kind = kind;
    i.seat = static_cast<int8_t>(seat);
    return i;
}

Intent Intent::MoveSpareTo(int seat, int field) {
    Intent i = Of(IntentKind::MoveSpare, seat);
    i.field = static_cast<int16_t>(field);
    return i;
}

Intent Intent::WalkTo(int seat, int field, uint8_t mode) {
    Intent i = Of(IntentKind::Walk, seat);
    i.field = static_cast<int16_t>(field);
    i.mode = mode;
    return i;
}

Intent Intent::WalkAlong(int seat, const int* fields, int count) {
    Intent i = Of(IntentKind::WalkPath, seat);
    // The count is clamped to the array: a negative one gives an empty path without touching
    // fields, and 100 keeps the first 81. An empty path can be built, but IntentWellFormed refuses
    // it.
    const int n = count < 0 ? 0 : (count > kMaxIntentPath ? kMaxIntentPath : count);
    for (int k = 0; k < n; ++k)
        i.path[static_cast<size_t>(k)] = static_cast<int8_t>(fields[k]);
    i.count = static_cast<uint8_t>(n);
    return i;
}

// The values are narrowed unchecked, so numbers from outside must be tested first, as ParseIntent
// does: a side of 260 would be stored as 4.
Intent Intent::UseWand(int seat, int field, int side, int shown) {
    Intent i = Of(IntentKind::Wand, seat);
    i.field = static_cast<int16_t>(field);
    i.side = static_cast<uint8_t>(side);
    i.shown = static_cast<uint8_t>(shown);
    return i;
}

Intent Intent::PushIn(int seat, bool hold) {
    Intent i = Of(IntentKind::Push, seat);
    i.mode = hold ? kPushHold : 0;
    return i;
}

Intent Intent::ZoomTo(int seat, bool closeUp) {
    Intent i = Of(IntentKind::Zoom, seat);
    i.mode = closeUp ? 1 : 0;
    return i;
}

bool operator==(const Intent& a, const Intent& b) {
    if (a.kind != b.kind || a.seat != b.seat || a.field != b.field || a.side != b.side ||
        a.shown != b.shown || a.mode != b.mode || a.count != b.count)
        return false;
    // Only the first count entries matter; whatever lies behind them in the array is ignored.
    // count must not exceed the array size.
    return std::memcmp(a.path.data(), b.path.data(), a.count) == 0;
}

const char* IntentWord(IntentKind kind) {
    for (const KIND_WORD& w : kWords)
        if (w.kind == kind) return w.word;
    return "?";
}

// The kind decides which values are written, and the seat is left out, so a reader has to supply
// it. The words "step" and "hold" appear only for the special mode; without them ParseIntent takes
// the ordinary one.
std::string IntentText(const Intent& intent) {
    std::string s = IntentWord(intent.kind);
    switch (intent.kind) {
    case IntentKind::MoveSpare:
        s += " " + std::to_string(intent.field);
        break;
    case IntentKind::Zoom:
        s += intent.mode ? " 1" : " 0";
        break;
    case IntentKind::Push:
        if (intent.mode == kPushHold) s += " hold";
        break;
    case IntentKind::BeginMove:
        s += " " + std::to_string(intent.mode);
        break;
    case IntentKind::Walk:
        s += " " + std::to_string(intent.field);
        if (intent.mode == kWalkOneStep) s += " step";
        break;
    case IntentKind::WalkPath:
        for (int k = 0; k < intent.count; ++k)
            s += " " + std::to_string(intent.path[static_cast<size_t>(k)]);
        break;
    case IntentKind::Wand:
        // Field, side, facing: ParseIntent takes the three values in this same order.
        s += " " + std::to_string(intent.field) + " " + std::to_string(intent.side) + " " +
             std::to_string(intent.shown);
        break;
    default:
        break;
    }
    return s;
}

// Looks only at the values the kind uses: a Push with a stray side passes. Seat is not checked
// here; DecodeIntent does that itself.
bool IntentWellFormed(const Intent& i, std::string* why) {
    switch (i.kind) {
    case IntentKind::None:
        return Fail(why, "no intent");
    case IntentKind::MoveSpare:
    case IntentKind::Walk:
        if (!OnBoard(i.field)) return Fail(why, "field " + std::to_string(i.field) + " is not on the board");
        if (i.kind == IntentKind::Walk && i.mode > kWalkOneStep)
            return Fail(why, "unknown walk mode " + std::to_string(i.mode));
        return true;
    case IntentKind::Zoom:
        if (i.mode > 1) return Fail(why, "zoom is 0 or 1");
        return true;
    case IntentKind::Push:
        if (i.mode > kPushHold) return Fail(why, "unknown push mode " + std::to_string(i.mode));
        return true;
    case IntentKind::BeginMove:
        // The two flags are 1 and 2, so 0 to 3 covers all their combinations.
        if (i.mode > (kBeginCloseUp | kBeginThroughWand)) return Fail(why, "walkon is 0 to 3");
        return true;
    case IntentKind::WalkPath:
        if (i.count < 1 || i.count > kMaxIntentPath) return Fail(why, "a path needs 1 to 81 fields");
        for (int k = 0; k < i.count; ++k)
            if (!OnBoard(i.path[static_cast<size_t>(k)]))
                return Fail(why, "path field " + std::to_string(i.path[static_cast<size_t>(k)]) +
                                     " is not on the board");
        return true;
    case IntentKind::Wand:
        if (!OnBoard(i.field)) return Fail(why, "field " + std::to_string(i.field) + " is not on the board");
        if (!IsSide(i.side))
            return Fail(why, "side " + std::to_string(i.side) + " is no wall (1, 2, 4 or 8)");
        // 0 is allowed here, unlike for side, because it means that the figure faces the wall
        // itself.
        if (i.shown != 0 && !IsSide(i.shown))
            return Fail(why, "facing " + std::to_string(i.shown) + " is no side");
        return true;
    default:
        // The kinds without values end up here, and so does any byte DecodeIntent cast to a kind,
        // such as 200. The test relies on BeginMove having the highest number, so a kind added
        // after it must move this bound.
        if (static_cast<uint8_t>(i.kind) > static_cast<uint8_t>(IntentKind::BeginMove))
            return Fail(why, "unknown intent kind " + std::to_string(static_cast<int>(i.kind)));
        return true;
    }
}

bool ParseIntent(std::string_view text, Intent& intent, std::string* why) {
    const std::vector<std::string_view> w = Words(text);
    if (w.empty()) return Fail(why, "empty intent");
    IntentKind kind = IntentKind::None;
    for (const KIND_WORD& k : kWords)
        if (w[0] == k.word) kind = k.kind;
    if (kind == IntentKind::None) return Fail(why, "unknown intent '" + std::string(w[0]) + "'");
    // The seat is taken over from the caller's intent, since the text does not name one.
    Intent out = Intent::Of(kind, intent.seat);
    std::vector<int> values;
    bool oneStep = false;
    bool hold = false;
    for (size_t k = 1; k < w.size(); ++k) {
        int v = 0;
        // "step" counts only as the word after the field. In "walk step 31" it reaches Number
        // instead and is refused as not a number.
        if (kind == IntentKind::Walk && k == 2 && w[k] == "step") {
            oneStep = true;
            continue;
        }
        if (kind == IntentKind::Push && k == 1 && w[k] == "hold") {
            hold = true;
            continue;
        }
        if (!Number(w[k], v)) return Fail(why, "'" + std::string(w[k]) + "' is not a number");
        values.push_back(v);
    }
    // Builds the message from the kind's own word: "wand 40 4" gives "'wand' takes 3 values, not
    // 2".
    auto expect = [&](size_t n) {
        if (values.size() == n) return true;
        return Fail(why, std::string("'") + IntentWord(kind) + "' takes " + std::to_string(n) + " value" +
                             (n == 1 ? "" : "s") + ", not " + std::to_string(values.size()));
    };
    switch (kind) {
    case IntentKind::MoveSpare:
    case IntentKind::Walk:
        if (!expect(1)) return false;
        // Tested before the cast to int16_t, because 65567 would otherwise turn into field 31.
        if (!OnBoard(values[0]))
            return Fail(why, "field " + std::to_string(values[0]) + " is not on the board");
        out.field = static_cast<int16_t>(values[0]);
        // MoveSpare passes here too. It never has oneStep set, and kWalkFull is 0, the default
        // mode.
        out.mode = oneStep ? kWalkOneStep : kWalkFull;
        break;
    case IntentKind::Zoom:
        if (!expect(1)) return false;
        if (values[0] != 0 && values[0] != 1) return Fail(why, "zoom is 0 or 1");
        out.mode = static_cast<uint8_t>(values[0]);
        break;
    case IntentKind::BeginMove:
        if (!expect(1)) return false;
        if (values[0] < 0 || values[0] > 3) return Fail(why, "walkon is 0 to 3");
        out.mode = static_cast<uint8_t>(values[0]);
        break;
    case IntentKind::WalkPath:
        if (values.empty() || values.size() > static_cast<size_t>(kMaxIntentPath))
            return Fail(why, "a path needs 1 to 81 fields");
        for (int v : values)
            if (!OnBoard(v)) return Fail(why, "path field " + std::to_string(v) + " is not on the board");
        // Replaces out completely, so the seat has to be passed again; the same holds for the wand
        // below.
        out = Intent::WalkAlong(intent.seat, values.data(), static_cast<int>(values.size()));
        break;
    case IntentKind::Wand:
        if (!expect(3)) return false;
        if (!OnBoard(values[0]))
            return Fail(why, "field " + std::to_string(values[0]) + " is not on the board");
        if (!IsSide(values[1]))
            return Fail(why, "side " + std::to_string(values[1]) + " is no wall (1, 2, 4 or 8)");
        if (values[2] != 0 && !IsSide(values[2]))
            return Fail(why, "facing " + std::to_string(values[2]) + " is no side");
        out = Intent::UseWand(intent.seat, values[0], values[1], values[2]);
        break;
    default:
        // "hold" was taken out in the loop and is not among the values, so "push hold" also has
        // zero of them.
        if (!expect(0)) return false;
        if (kind == IntentKind::Push) out.mode = hold ? kPushHold : 0;
        break;
    }
    intent = out;
    return true;
}

size_t EncodeIntent(const Intent& i, uint8_t* out, size_t cap) {
    // Only a path adds bytes to the header: "walk 31" takes 8, "path 30 31 40" takes 11. If the
    // buffer is too small nothing is written.
    const size_t n = kIntentHeaderBytes + (i.kind == IntentKind::WalkPath ? i.count : 0);
    if (!out || cap < n) return 0;
    out[0] = static_cast<uint8_t>(i.kind);
    out[1] = static_cast<uint8_t>(i.seat);
    // Low byte first, whatever the machine's own order. The unsigned cast turns an unset field of
    // -1 into FF FF, which DecodeIntent turns back into -1.
    out[2] = static_cast<uint8_t>(static_cast<uint16_t>(i.field) & 0xFF);
    out[3] = static_cast<uint8_t>(static_cast<uint16_t>(i.field) >> 8);
    out[4] = i.side;
    out[5] = i.shown;
    out[6] = i.mode;
    // Written as 0 for the other kinds because DecodeIntent refuses a count on anything but a
    // path.
    out[7] = i.kind == IntentKind::WalkPath ? i.count : 0;
    for (size_t k = kIntentHeaderBytes; k < n; ++k)
        out[k] = static_cast<uint8_t>(i.path[k - kIntentHeaderBytes]);
    return n;
}

bool DecodeIntent(const uint8_t* data, size_t size, Intent& intent, size_t* used, std::string* why) {
    if (!data || size < kIntentHeaderBytes)
        return Fail(why, "an intent needs " + std::to_string(kIntentHeaderBytes) + " bytes");
    Intent i;
    i.kind = static_cast<IntentKind>(data[0]);
    i.seat = static_cast<int8_t>(data[1]);
    i.field = static_cast<int16_t>(static_cast<uint16_t>(data[2] | (data[3] << 8)));
    i.side = data[4];
    i.shown = data[5];
    i.mode = data[6];
    i.count = data[7];
    // -1 is let through, as it stands for a seat not yet known.
    if (i.seat < -1 || i.seat > 3) return Fail(why, "seat " + std::to_string(i.seat) + " does not exist");
    if (i.kind != IntentKind::WalkPath && i.count != 0) return Fail(why, "only a path has fields");
    // This bound and the size test below must come before the copy: the first keeps it inside the
    // path array, the second inside the input.
    if (i.count > kMaxIntentPath) return Fail(why, "a path needs 1 to 81 fields");
    const size_t n = kIntentHeaderBytes + i.count;
    if (size < n) return Fail(why, "the path is cut short");
    for (size_t k = 0; k < i.count; ++k)
        i.path[k] = static_cast<int8_t>(data[kIntentHeaderBytes + k]);
    // A path byte above 127 has become negative in the copy, 200 for example -56, and is refused
    // here as off the board.
    if (!IntentWellFormed(i, why)) return false;
    intent = i;
    // Bytes after the first n are not looked at, so a caller can step on by used and read the next
    // intent from there.
    if (used) *used = n;
    return true;
}

} // namespace corv
