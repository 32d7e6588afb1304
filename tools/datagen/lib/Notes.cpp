/*
 * Parses the text of a tune into a Tune with timed notes. ParseTune reads it line by line, stores
 * header statements at once and collects the events of a voice as tokens. When the next voice, a
 * header statement or the end of the text closes that voice, FinishVoice lets Expand unroll its
 * repeat groups and then turns the flat tokens into notes with start beats. The header has to come
 * first, because each voice is checked against the metre and the length of the piece. A Parser
 * carries the tune, the error text and its line through these steps.
 */
#include "Notes.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "Text.h"

namespace datagen {

// Returns the MIDI number, or -1 for anything malformed or outside 0..127. C4 is (4 + 1) * 12 + 0
// = 60, Bb3 is 4 * 12 + 10 = 58 and C-1 is 0.
int ParseNoteName(const std::string& s) {
    if (s.size() < 2 || s.size() > 4) return -1;
    static const int base[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    char l = s[0];
    if (l >= 'a' && l <= 'g') l = static_cast<char>(l - 'a' + 'A');
    if (l < 'A' || l > 'G') return -1;
    int pc = base[l - 'A'];
    size_t p = 1;
    // Only the second character can be a flat sign, so "bb3" reads as B flat.
    if (s[p] == '#')
        ++pc, ++p;
    else if (s[p] == 'b')
        --pc, ++p;
    if (p >= s.size()) return -1;
    bool neg = false;
    if (s[p] == '-') neg = true, ++p;
    // Exactly one digit must remain. The length test comes first, so a name ending in '-' fails
    // before s[p] is compared.
    if (p + 1 != s.size() || s[p] < '0' || s[p] > '9') return -1;
    int oct = (s[p] - '0') * (neg ? -1 : 1);
    // pc may be -1 or 12 after an accidental; the sum carries it into the neighbouring octave, so
    // B#4 gives 72, the same as C5.
    int midi = (oct + 1) * 12 + pc;
    return midi >= 0 && midi <= 127 ? midi : -1;
}

// Accepts a decimal or one fraction: "3/4" gives 0.75, while "1/2/3" fails on the characters left
// after the 2. *out may be overwritten even when the result is false.
static bool ParseNumber(const std::string& s, double* out) {
    if (s.empty()) return false;
    size_t slash = s.find('/');
    char* end = nullptr;
    if (slash != std::string::npos) {
        std::string a = s.substr(0, slash), b = s.substr(slash + 1);
        double x = std::strtod(a.c_str(), &end);
        if (a.empty() || *end) return false;
        double y = std::strtod(b.c_str(), &end);
        if (b.empty() || *end || y == 0) return false;
        *out = x / y;
    } else {
        *out = std::strtod(s.c_str(), &end);
        if (*end) return false;
    }
    // strtod also accepts "inf" and "nan" and returns infinity on overflow; this keeps them out of
    // the range checks of the callers.
    return std::isfinite(*out);
}

namespace {

struct Parser {
    Tune* tune;
    std::string* why;
    // Fail prints this number, so it has to be set before the call. Events are examined only after
    // their whole voice was read, which is why each token remembers its own line.
    int line = 0;

    bool Fail(const std::string& w) {
        if (why) *why = "line " + std::to_string(line) + ": " + w;
        return false;
    }
};

// Repeat groups are expanded on the token level before timing, up to this many events.
constexpr size_t kMaxEvents = 200000;
struct Tok {
    std::string text;
    int line;
};

// Copies tokens to out and unrolls groups by recursion. i is shared by all levels: a nested call
// returns with i on the closing token, or at the end of toks if there is none. "[ C4:1 [ D4:1 ]x2
// ]x3" first yields D D, then C D D, and finally nine events.
bool Expand(Parser& P, const std::vector<Tok>& toks, size_t& i, std::vector<Tok>& out, int depth) {
    // Depth 0 is the voice itself, so eight levels of groups are allowed.
    if (depth > 8) {
        // the group may open on the last token of the voice
        P.line = i < toks.size() ? toks[i].line : toks.back().line;
        return P.Fail("repeat groups nested too deeply");
    }
    while (i < toks.size()) {
        const Tok& t = toks[i];
        if (t.text == "[") {
            ++i;
            std::vector<Tok> inner;
            if (!Expand(P, toks, i, inner, depth + 1)) return false;
            // The nested call also succeeds when the tokens run out, so the missing end is
            // detected here and reported at the opening bracket.
            if (i >= toks.size()) {
                P.line = t.line;
                return P.Fail("'[' without matching ']xN'");
            }
            const Tok& close = toks[i];
            int n = 0;
            if (close.text.size() < 3 || close.text[1] != 'x' ||
                (n = std::atoi(close.text.c_str() + 2)) < 1 || n > 256) {
                P.line = close.line;
                return P.Fail("a repeat group ends with ']xN' (N from 1 to 256)");
            }
            // Checked before copying, so nested repeats cannot multiply into a huge list first.
            // inner obeys the same limit, which keeps the product small.
            if (out.size() + inner.size() * static_cast<size_t>(n) > kMaxEvents) {
                P.line = close.line;
                return P.Fail("too many events");
            }
            for (int k = 0; k < n; ++k)
                out.insert(out.end(), inner.begin(), inner.end());
            ++i;
        } else if (!t.text.empty() && t.text[0] == ']') {
            if (depth == 0) {
                P.line = t.line;
                return P.Fail("']' without '['");
            }
            // i stays on the ']' token, because the level that opened the group reads the count
            // from it.
            return true;
        } else {
            out.push_back(t);
            ++i;
        }
        // Bar lines are tokens too and count towards the limit.
        if (out.size() > kMaxEvents) {
            P.line = t.line;
            return P.Fail("too many events");
        }
    }
    return true;
}

bool FinishVoice(Parser& P, TuneVoice& v, const std::vector<Tok>& toks) {
    size_t i = 0;
    std::vector<Tok> flat;
    if (!Expand(P, toks, i, flat, 0)) return false;
    double beat = 0;
    const Tune& T = *P.tune;
    for (const Tok& t : flat) {
        P.line = t.line;
        // A bar line takes no time and only checks the count: with metre 4 it is right at beat 8
        // and an error at beat 7.5.
        if (t.text == "|") {
            double bar = beat / T.meter;
            // The tolerance is needed because durations such as 1/3 do not add up exactly in
            // floating point.
            if (std::fabs(bar - std::round(bar)) > 1e-6)
                return P.Fail("bar line at beat " + std::to_string(beat) + " of voice " + v.name +
                              " is not on a bar boundary");
            continue;
        }
        size_t colon = t.text.find(':');
        if (colon == std::string::npos) return P.Fail("event '" + t.text + "' lacks ':duration'");
        std::string pitches = t.text.substr(0, colon);
        std::string rest = t.text.substr(colon + 1);
        double vel = 0.8;
        size_t at = rest.find('@');
        if (at != std::string::npos) {
            if (!ParseNumber(rest.substr(at + 1), &vel) || vel < 0 || vel > 1)
                return P.Fail("bad velocity in '" + t.text + "'");
            rest = rest.substr(0, at);
        }
        double dur = 0;
        if (!ParseNumber(rest, &dur) || dur <= 0 || dur > 1024)
            return P.Fail("bad duration in '" + t.text + "'");
        // A rest adds no note and only moves beat on.
        if (pitches != "r") {
            std::stringstream ss(pitches);
            std::string n;
            // The notes of a chord share start, duration and velocity, so beat advances once,
            // after the loop.
            while (std::getline(ss, n, '+')) {
                int m = ParseNoteName(n);
                if (m < 0) return P.Fail("bad note '" + n + "'");
                v.notes.push_back({beat, dur, m, vel});
            }
        }
        beat += dur;
    }
    // Every voice must fill the piece exactly, with rests where it is silent.
    if (std::fabs(beat - T.beats()) > 1e-6)
        return P.Fail("voice " + v.name + " lasts " + std::to_string(beat) + " beats, the piece " +
                      std::to_string(T.beats()));
    return true;
}

} // namespace

// *out is reset first and filled along the way, so after a failure it holds a partial tune.
bool ParseTune(const std::string& src, Tune* out, std::string* why) {
    *out = Tune();
    Parser P{out, why};
    std::vector<std::string> lines = SplitLines(src);
    // Points into out->voices, where a push_back may move the elements; flush sets it to null
    // before the next voice is added.
    TuneVoice* cur = nullptr;
    std::vector<Tok> curToks;
    // Closes the open voice, if there is one. Events wait until then because a repeat group may
    // span several lines.
    auto flush = [&]() -> bool {
        if (!cur) return true;
        bool ok = FinishVoice(P, *cur, curToks);
        curToks.clear();
        cur = nullptr;
        return ok;
    };
    bool headerDone = false;
    for (size_t ln = 0; ln < lines.size(); ++ln) {
        P.line = static_cast<int>(ln + 1);
        std::string line = lines[ln];
        size_t sc = line.find(';');
        if (sc != std::string::npos) line = line.substr(0, sc);
        std::stringstream ss(line);
        std::vector<std::string> words;
        std::string w;
        while (ss >> w)
            words.push_back(w);
        if (words.empty()) continue;
        const std::string& kw = words[0];
        auto arg = [&](double* v) { return words.size() == 2 && ParseNumber(words[1], v); };
        double v = 0;
        if (kw == "tempo" || kw == "meter" || kw == "bars" || kw == "loop" || kw == "tail" ||
            kw == "reverb") {
            if (!flush()) return false;
            // Finished voices were already checked against metre and bars, so the header cannot
            // change any more.
            if (headerDone) return P.Fail("'" + kw + "' after the first voice");
            if (kw == "tempo") {
                if (!arg(&v) || v < 20 || v > 300) return P.Fail("tempo wants beats per minute (20..300)");
                out->tempo = v;
            } else if (kw == "meter") {
                // The comparison with floor refuses fractions, so 3.5 beats per bar is an error,
                // not 3.
                if (!arg(&v) || v < 1 || v > 16 || v != std::floor(v))
                    return P.Fail("meter wants beats per bar (1..16)");
                out->meter = static_cast<int>(v);
            } else if (kw == "bars") {
                if (!arg(&v) || v < 1 || v > 1000 || v != std::floor(v))
                    return P.Fail("bars wants a count (1..1000)");
                out->bars = static_cast<int>(v);
            } else if (kw == "loop") {
                if (words.size() != 2 || (words[1] != "on" && words[1] != "off"))
                    return P.Fail("loop wants on or off");
                out->loop = words[1] == "on";
            } else if (kw == "tail") {
                if (!arg(&v) || v < 0 || v > 30) return P.Fail("tail wants seconds (0..30)");
                out->tail = v;
            } else {
                double a = 0, b = 0;
                if (words.size() != 3 || !ParseNumber(words[1], &a) || !ParseNumber(words[2], &b) || a < 0 ||
                    a > 1 || b < 0 || b > 1)
                    return P.Fail("reverb wants a send level and a room size (0..1 each)");
                out->reverbSend = a;
                out->reverbSize = b;
            }
        } else if (kw == "voice") {
            if (!flush()) return false;
            headerDone = true;
            // The bars statement accepts only 1 or more, so 0 means that it has not appeared.
            if (out->bars == 0) return P.Fail("'bars' must come before the first voice");
            if (words.size() < 3) return P.Fail("voice wants a name and an instrument");
            if (out->voices.size() >= 64) return P.Fail("too many voices");
            TuneVoice tv;
            tv.name = words[1];
            tv.instrument = words[2];
            // The default seed is the position of the voice, counted from 1, so voices differ
            // without an explicit seed.
            tv.seed = static_cast<unsigned>(out->voices.size() + 1);
            for (size_t k = 3; k < words.size(); ++k) {
                size_t eq = words[k].find('=');
                std::string key = words[k].substr(0, eq),
                            val = eq == std::string::npos ? "" : words[k].substr(eq + 1);
                double x = 0;
                if (eq == std::string::npos || !ParseNumber(val, &x))
                    return P.Fail("bad voice option '" + words[k] + "'");
                // A known key with a value out of range falls through to the last else and gets
                // the same message as an unknown key.
                if (key == "gain" && x >= -60 && x <= 12)
                    tv.gainDb = x;
                else if (key == "pan" && x >= -1 && x <= 1)
                    tv.pan = x;
                else if (key == "seed" && x >= 0 && x < 4294967296.0)
                    tv.seed = static_cast<unsigned>(x);
                else
                    return P.Fail("bad voice option '" + words[k] + "'");
            }
            out->voices.push_back(tv);
            cur = &out->voices.back();
        } else {
            // Inside a voice any other first word counts as an event, so a misspelt keyword is
            // reported later by FinishVoice, for lacking a duration.
            if (!cur) return P.Fail("events before the first voice, or unknown statement '" + kw + "'");
            // '[' and ']xN' may stick to neighbouring events and to each other: split them off.
            for (const std::string& word : words) {
                std::string rest = word;
                // Each pass cuts one token off the front: "[C4:1" becomes "[" and "C4:1", and
                // "]x2]x3" becomes "]x2" and "]x3". take is at least 1, so the loop ends.
                while (!rest.empty()) {
                    size_t take;
                    if (rest[0] == '[') {
                        take = 1;
                    } else if (rest[0] == ']') {
                        take = 1;
                        if (take < rest.size() && rest[take] == 'x') ++take;
                        while (take < rest.size() && rest[take] >= '0' && rest[take] <= '9')
                            ++take;
                    } else {
                        take = rest.find_first_of("[]");
                        if (take == std::string::npos) take = rest.size();
                    }
                    curToks.push_back({rest.substr(0, take), P.line});
                    rest = rest.substr(take);
                }
            }
        }
    }
    // The last voice has no statement after it that would close it.
    if (!flush()) return false;
    if (out->voices.empty()) return P.Fail("no voices");
    return true;
}

} // namespace datagen
