/*
 * Turns a GameRecord into line-based text and back, and takes and compares the end states of
 * games. RecordText writes a header, settings, seats, random source, base64 position, intents and,
 * if present, the end state. ParseRecord reads these lines into a local record and hands it over
 * only once everything has passed. Seats, random source and position must stand before the first
 * intent, because intents are checked against them as they are read. EndStateOf and CompareEnds
 * work on the same end state that the text carries, so a game's result can be held against a
 * recorded one.
 */
#include "Game/GameRecord.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "Base/LogSys.h"
#include "Base/SafeFile.h"
#include "Game/GameMap.h"

namespace corv {

namespace {

constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Both caps apply in ParseRecord and bound the size of the decoded position and the number of
// intents it takes in.
constexpr size_t kMaxPositionBytes = 1u << 20;
constexpr size_t kMaxIntents = 1u << 20;

// Inverse of kB64: 'A' gives 0, 'a' 26, '0' 52. Anything else gives -1, including '=', which
// FromBase64 handles before it calls this.
int B64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// The words are views into text, not copies, so text must outlive them. Runs of spaces count as
// one separator and produce no empty words; other white space stays inside a word.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> out;
    size_t k = 0;
    while (k < text.size()) {
        while (k < text.size() && text[k] == ' ')
            ++k;
        const size_t start = k;
        while (k < text.size() && text[k] != ' ')
            ++k;
        if (k > start) out.push_back(text.substr(start, k - start));
    }
    return out;
}

// The whole word has to be a number: "12x", an empty word and a value too large for T all fail.
// Hex is read without a "0x" prefix.
template <typename T> bool Number(std::string_view w, T& v, int base = 10) {
    const char* end = w.data() + w.size();
    auto [p, ec] = std::from_chars(w.data(), end, v, base);
    return ec == std::errc() && p == end && !w.empty();
}

const char* KindWord(SeatKind k) {
    switch (k) {
    case SeatKind::Computer:
        return "computer";
    case SeatKind::Replay:
        return "replay";
    default:
        return "person";
    }
}

} // namespace

std::string Base64(const std::vector<uint8_t>& bytes) {
    std::string out;
    // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t b0 = bytes[i];
        const uint32_t b1 = i + 1 < bytes.size() ? bytes[i + 1] : 0;
        const uint32_t b2 = i + 2 < bytes.size() ? bytes[i + 2] : 0;
        // Missing bytes count as 0 and their characters become '='. Bytes 77 and 97 give 0x4D6100,
        // whose six-bit parts 19, 22 and 4 are 'T', 'W' and 'E', so the result is "TWE=".
        const uint32_t v = (b0 << 16) | (b1 << 8) | b2;
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kB64[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kB64[v & 63] : '=';
    }
    return out;
}

// Empty text succeeds with no bytes. On failure, bytes may hold the groups decoded so far, since
// it is cleared at the start and filled as the loop goes.
bool FromBase64(std::string_view text, std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (text.size() % 4 != 0) return false;
    for (size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + static_cast<size_t>(k)];
            // Padding counts only as the third or fourth character of the last group; elsewhere
            // '=' falls through and is refused.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                v[k] = 0;
                ++pad;
                continue;
            }
            // Once padding has begun nothing else may follow it, so "TW=E" fails.
            if (pad > 0) return false;
            v[k] = B64Value(c);
            if (v[k] < 0) return false;
        }
        const uint32_t w = (static_cast<uint32_t>(v[0]) << 18) | (static_cast<uint32_t>(v[1]) << 12) |
                           (static_cast<uint32_t>(v[2]) << 6) | static_cast<uint32_t>(v[3]);
        // A group yields three bytes less its padding: "TWE=" has pad 1 and gives back 77 and 97.
        bytes.push_back(static_cast<uint8_t>(w >> 16));
        if (pad < 2) bytes.push_back(static_cast<uint8_t>((w >> 8) & 0xFF));
        if (pad < 1) bytes.push_back(static_cast<uint8_t>(w & 0xFF));
    }
    return true;
}

// Takes a snapshot of the board and the players' standing in the form that RecordText writes and
// CompareEnds compares.
RecordEnd EndStateOf(const GAMEMAP& map) {
    RecordEnd e;
    e.present = true;
    static const char kHex[] = "0123456789abcdef";
    for (int f = 0; f < BOARD_FIELDS; ++f) {
        const MAP_FIELD* t = map.GetMapField(f);
        // One character per field, so the index in walls is the field number. The low four bits
        // become a hex digit, 10 giving 'a', and '.' marks a field that is not there.
        e.walls += t ? kHex[t->GetBounds() & 15] : '.';
    }
    for (int o = 0; o < GOAL_OBJECT_COUNT; ++o)
        e.objects[o] = map.goalObjects[o].position;
    e.players = map.GetPlayerCount();
    for (int i = 0; i < MAX_PLAYERS; ++i) {
        // Slots past the player count get fixed values instead of what the map holds, because
        // CompareEnds looks at all MAX_PLAYERS slots.
        const bool on = i < e.players;
        e.points[i] = on ? map.players[i].points : 0;
        e.positions[i] = on ? map.players[i].position : -1;
        e.goalsLeft[i] = on ? map.players[i].goalsLeft : 0;
        e.finish[i] = map.turn.finishOrder[i];
    }
    return e;
}

// Returns the first difference found, with a's value before b's, or an empty string when the two
// agree. Player counts are compared before the single players, so a differing count is reported as
// such.
std::string CompareEnds(const RecordEnd& a, const RecordEnd& b) {
    auto differs = [](const std::string& what, int x, int y) {
        return what + ": " + std::to_string(x) + " / " + std::to_string(y);
    };
    if (a.present != b.present) return "one of the two has no end state";
    if (a.players != b.players) return differs("players", a.players, b.players);
    for (int i = 0; i < MAX_PLAYERS; ++i) {
        const std::string p = " of player " + std::to_string(i);
        if (a.points[i] != b.points[i]) return differs("points" + p, a.points[i], b.points[i]);
        if (a.positions[i] != b.positions[i]) return differs("field" + p, a.positions[i], b.positions[i]);
        if (a.goalsLeft[i] != b.goalsLeft[i])
            return differs("goals left" + p, a.goalsLeft[i], b.goalsLeft[i]);
        if (a.finish[i] != b.finish[i])
            return differs("finish place " + std::to_string(i + 1), a.finish[i], b.finish[i]);
    }
    if (a.walls != b.walls) {
        // Names the first field that differs. If the common part is equal, only the lengths can
        // differ, which leads to the message below.
        for (size_t k = 0; k < a.walls.size() && k < b.walls.size(); ++k)
            if (a.walls[k] != b.walls[k]) return "walls of field " + std::to_string(k) + " differ";
        return "the boards differ in size";
    }
    for (int o = 0; o < GOAL_OBJECT_COUNT; ++o)
        if (a.objects[o] != b.objects[o])
            return differs("field of goal object " + std::to_string(o), a.objects[o], b.objects[o]);
    return "";
}

// The order of lines matters to ParseRecord: the header is first, seats count up from 0, and the
// intents follow the seats, random source and position.
std::string RecordText(const GameRecord& r) {
    std::string s;
    char line[160];
    s += std::string(kRecordMagic) + " " + std::to_string(r.version) + "\n";
    s += "seed " + std::to_string(r.seed) + "\n";
    s += "frame " + std::to_string(r.frameMs) + "\n";
    s += std::string("timepaused ") + (r.timePaused ? "1" : "0") + "\n";
    s += "stepdelay " + std::to_string(r.aiStepDelay) + "\n";
    s += "zoom " + std::to_string(r.zoomToggles) + " " + std::to_string(r.noPathYet) + "\n";
    for (size_t i = 0; i < r.seats.size(); ++i)
        s += "seat " + std::to_string(i) + " " + KindWord(r.seats[i].kind) + " " +
             std::to_string(r.seats[i].level) + "\n";
    // Ends in a space and no newline, so the ring's digits follow on the same line. They are
    // appended word by word because 257 words of 8 digits, 2056 characters, would not fit in the
    // line buffer.
    std::snprintf(line, sizeof line, "random %u %u %llu ", static_cast<unsigned>(r.random.pos),
                  static_cast<unsigned>(r.random.generator), static_cast<unsigned long long>(r.random.draws));
    s += line;
    for (uint32_t w : r.random.ring) {
        // The zero padding to 8 digits is required: the words are joined without separators and
        // ParseRecord cuts them apart by width alone.
        std::snprintf(line, sizeof line, "%08x", static_cast<unsigned>(w));
        s += line;
    }
    s += "\n";
    s += "position " + Base64(r.position) + "\n";
    for (const RecordedIntent& e : r.intents) {
        std::snprintf(line, sizeof line, "i %u %d %c %llu ", static_cast<unsigned>(e.time),
                      static_cast<int>(e.intent.seat), SeatPointLetter(e.point),
                      static_cast<unsigned long long>(e.draws));
        // The intent's own text goes last, so it may contain spaces; ParseRecord takes everything
        // from the sixth word to the end of the line.
        s += line + IntentText(e.intent) + "\n";
    }
    // A record without an end state simply has no end lines and can still be read. When there is
    // one, only the players in the game get a line, while the finish line lists all places.
    if (r.end.present) {
        s += "end walls " + r.end.walls + "\n";
        s += "end objects";
        for (int o : r.end.objects)
            s += " " + std::to_string(o);
        s += "\n";
        for (int i = 0; i < r.end.players; ++i)
            s += "end player " + std::to_string(i) + " " + std::to_string(r.end.points[i]) + " " +
                 std::to_string(r.end.positions[i]) + " " + std::to_string(r.end.goalsLeft[i]) + "\n";
        s += "end finish";
        for (int f : r.end.finish)
            s += " " + std::to_string(f);
        s += "\n";
    }
    return s;
}

// On failure out is left untouched and why, if given, says what went wrong. Random source,
// position and at least two seats are required; other settings keep their defaults when their
// lines are absent. A repeated setting replaces the earlier value, but a repeated seat or end
// player fails the order check.
bool ParseRecord(std::string_view text, GameRecord& out, std::string* why) {
    GameRecord r;
    size_t lineNo = 0;
    size_t at = 0;
    bool haveRandom = false, havePosition = false, haveWalls = false, haveObjects = false, haveFinish = false;
    uint32_t lastTime = 0;
    // Gives back false, so that a caller can report and leave in a single return statement.
    auto fail = [&](const std::string& reason) {
        if (why) *why = "line " + std::to_string(lineNo) + ": " + reason;
        return false;
    };
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        // Without a final newline this goes one past the end of the text, which ends the loop.
        at = end + 1;
        ++lineNo;
        // Lets files with CRLF line ends read the same as those with plain newlines.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Handled before blank and '#' lines are skipped, so the header has to be the very first
        // line.
        if (lineNo == 1) {
            const std::vector<std::string_view> w = Words(line);
            if (w.size() != 2 || w[0] != kRecordMagic)
                return fail("not a game record (no 'corvellan-record' header)");
            if (!Number(w[1], r.version) || r.version != kRecordVersion)
                return fail("version '" + std::string(w[1]) + "' is not one this game reads (" +
                            std::to_string(kRecordVersion) + ")");
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string_view> w = Words(line);
        const std::string_view key = w[0];
        // Reads word k into v and checks it against both limits, which are themselves allowed. It
        // fills in why on failure, so callers can just return false; words after k are not looked
        // at.
        auto value = [&](size_t k, auto& v, auto lo, auto hi) {
            if (w.size() <= k || !Number(w[k], v) || v < lo || v > hi)
                return fail("'" + std::string(key) + "' needs a number from " + std::to_string(lo) + " to " +
                            std::to_string(hi));
            return true;
        };
        if (key == "seed") {
            if (!value(1, r.seed, 0u, 0xFFFFFFFFu)) return false;
        } else if (key == "frame") {
            if (!value(1, r.frameMs, 0u, 1000u)) return false;
        } else if (key == "timepaused") {
            int v = 0;
            if (!value(1, v, 0, 1)) return false;
            r.timePaused = v != 0;
        } else if (key == "stepdelay") {
            if (!value(1, r.aiStepDelay, 0u, 60000u)) return false;
        } else if (key == "zoom") {
            // Read as int and range-checked first, so that narrowing to int16_t and uint8_t loses
            // nothing.
            int z = 0, n = 0;
            if (!value(1, z, 0, 1000) || !value(2, n, 0, 1)) return false;
            r.zoomToggles = static_cast<int16_t>(z);
            r.noPathYet = static_cast<uint8_t>(n);
        } else if (key == "seat") {
            int i = 0, level = 0;
            // When the index is bad, the message from value is replaced by this one, which shows
            // the whole form of the line.
            if (!value(1, i, 0, MAX_PLAYERS - 1) || w.size() != 4)
                return fail("'seat' needs: index kind level");
            // The index must equal the number of seats read so far, so gaps and duplicates both
            // fail: a second "seat 0" meets a size of 1.
            if (i != static_cast<int>(r.seats.size())) return fail("seats must come in order 0, 1, ...");
            RecordSeat seat;
            if (w[2] == "person")
                seat.kind = SeatKind::Person;
            else if (w[2] == "computer")
                seat.kind = SeatKind::Computer;
            else
                return fail("unknown seat kind '" + std::string(w[2]) + "'");
            if (!value(3, level, -1, 4)) return false;
            seat.level = level;
            r.seats.push_back(seat);
        } else if (key == "random") {
            unsigned pos = 0, gen = 0;
            unsigned long long draws = 0;
            if (w.size() != 5 || !Number(w[1], pos) || pos > 255 || !Number(w[2], gen) ||
                !Number(w[3], draws))
                return fail("'random' needs: position generator draws ring");
            // With exactly 2056 characters each slice below is a full 8 digits: k = 1 takes
            // characters 8 to 15.
            if (w[4].size() != 257 * 8) return fail("the random ring needs 257 words of 8 hex digits");
            for (int k = 0; k < 257; ++k)
                if (!Number(w[4].substr(static_cast<size_t>(k) * 8, 8), r.random.ring[k], 16))
                    return fail("the random ring is not hex");
            r.random.pos = static_cast<uint8_t>(pos);
            r.random.generator = gen;
            r.random.draws = draws;
            haveRandom = true;
        } else if (key == "position") {
            // The length is checked before decoding. Base64 needs four characters for three bytes,
            // so the cap of 1048576 bytes allows 1398105 characters.
            if (w.size() != 2 || w[1].size() > kMaxPositionBytes * 4 / 3 + 4 || !FromBase64(w[1], r.position))
                return fail("'position' needs the saved game in base64");
            havePosition = true;
        } else if (key == "i") {
            if (!havePosition || !haveRandom)
                return fail("an intent before the position and the random source");
            if (r.intents.size() >= kMaxIntents) return fail("too many intents");
            RecordedIntent e;
            int seat = 0;
            unsigned long long draws = 0;
            if (w.size() < 6 || !Number(w[1], e.time) || !Number(w[2], seat) || w[3].size() != 1 ||
                !Number(w[4], draws))
                return fail("an intent needs: time seat point draws intent");
            // Checked against the seats read so far, so an intent's seat line must come before it.
            if (seat < 0 || seat >= static_cast<int>(r.seats.size()))
                return fail("intent " + std::to_string(r.intents.size() + 1) + ": seat " +
                            std::to_string(seat) + " is not in the game");
            if (!SeatPointFromLetter(w[3][0], e.point))
                return fail("intent " + std::to_string(r.intents.size() + 1) + ": unknown point '" +
                            std::string(w[3]) + "'");
            // Equal times are allowed, as several intents can share one clock value; after 500,
            // another 500 passes and 499 fails. The order holds across all seats together.
            if (e.time < lastTime)
                return fail("intent " + std::to_string(r.intents.size() + 1) + ": time goes back");
            lastTime = e.time;
            e.draws = draws;
            // The words are views into line, so the pointer difference is an offset in it. In "i
            // 1200 0 X 7 ..." the intent text starts at 13.
            const size_t from = static_cast<size_t>(w[5].data() - line.data());
            std::string reason;
            e.intent.seat = static_cast<int8_t>(seat);
            if (!ParseIntent(line.substr(from), e.intent, &reason))
                return fail("intent " + std::to_string(r.intents.size() + 1) + ": " + reason);
            r.intents.push_back(e);
        } else if (key == "end") {
            if (w.size() < 2) return fail("'end' needs what it states");
            // A single end line is enough to make the final check demand the complete end state.
            r.end.present = true;
            if (w[1] == "walls") {
                if (w.size() != 3 || w[2].size() != static_cast<size_t>(BOARD_FIELDS))
                    return fail("'end walls' needs 81 characters");
                for (char c : w[2])
                    if (c != '.' && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
                        return fail("'end walls' holds hex digits and '.'");
                r.end.walls = std::string(w[2]);
                haveWalls = true;
            } else if (w[1] == "objects") {
                if (w.size() != 2 + GOAL_OBJECT_COUNT) return fail("'end objects' needs 28 fields");
                // The first object is at word 2, after "end" and "objects". A field of -1 is
                // accepted besides the board's own fields.
                for (int o = 0; o < GOAL_OBJECT_COUNT; ++o)
                    if (!value(static_cast<size_t>(2 + o), r.end.objects[o], -1, BOARD_FIELDS - 1))
                        return false;
                haveObjects = true;
            } else if (w[1] == "player") {
                int i = 0;
                if (w.size() != 6 || !value(2, i, 0, MAX_PLAYERS - 1))
                    return fail("'end player' needs: index points field goals");
                // The count of end players doubles as the next index expected, and the range check
                // above keeps it inside the arrays.
                if (i != r.end.players) return fail("end players must come in order 0, 1, ...");
                if (!value(3, r.end.points[i], 0, 1000000) ||
                    !value(4, r.end.positions[i], -1, BOARD_FIELDS - 1) ||
                    !value(5, r.end.goalsLeft[i], 0, 24))
                    return false;
                ++r.end.players;
            } else if (w[1] == "finish") {
                if (w.size() != 2 + MAX_PLAYERS) return fail("'end finish' needs 4 places");
                for (int k = 0; k < MAX_PLAYERS; ++k)
                    if (!value(static_cast<size_t>(2 + k), r.end.finish[k], -1, MAX_PLAYERS - 1))
                        return false;
                haveFinish = true;
            } else {
                return fail("unknown end line '" + std::string(w[1]) + "'");
            }
        } else {
            return fail("unknown line '" + std::string(key) + "'");
        }
    }
    // For faults of the record as a whole, where a line number would tell nothing.
    auto failWhole = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    if (lineNo == 0) return failWhole("empty record");
    if (!haveRandom) return failWhole("the record has no random source");
    if (!havePosition) return failWhole("the record has no position");
    if (r.seats.size() < 2) return failWhole("the record has fewer than two seats");
    // The end state must cover every seat: with three seats, two end player lines are not enough.
    if (r.end.present &&
        (!haveWalls || !haveObjects || !haveFinish || r.end.players != static_cast<int>(r.seats.size())))
        return failWhole("the end state is incomplete");
    // The only place where out changes, after all checks have passed.
    out = std::move(r);
    return true;
}

// The whole text is built in memory first and handed to WriteFileSafely in one call, whose result
// is returned.
bool WriteRecordFile(const char* path, const GameRecord& record) {
    const std::string text = RecordText(record);
    return WriteFileSafely("GAMEMAP::WriteRecord", path, text.data(), static_cast<uint32_t>(text.size()));
}

bool ReadRecordFile(const char* path, GameRecord& record, std::string* why) {
    // Opened as binary so the bytes arrive unchanged; ParseRecord deals with the line ends itself.
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (why) *why = std::string("cannot open ") + path;
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return ParseRecord(text, record, why);
}

} // namespace corv
