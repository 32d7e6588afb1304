/*
 * Turns the two line-based speech sources into lists of voices and script entries. Both parsers
 * split the text into lines, skip blank and ';' lines, cut each remaining line into words, check
 * the words and append one record per line. The voice list is the one to parse first, since the
 * entry parser can check voice names against it. Parsing stops at the first bad line with a
 * message that holds its 1-based number; the records before it stay in *out, so callers must look
 * at the result.
 */
#include "SpeechScript.h"

#include <cstdlib>
#include <sstream>

#include "Instruments.h"
#include "Text.h"

namespace datagen {

// Accepts plain digits only, so a sign, a decimal point or an empty word fails. The limit of six
// characters keeps the value at 999999 or less, which std::atoi can hold. *out is written only on
// success, so a default already stored there survives a refusal.
static bool ToInt(const std::string& s, int lo, int hi, int* out) {
    if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    int v = std::atoi(s.c_str());
    if (v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Fails when no voice is left after skipping comments, unlike ParseVoiceEntries, which accepts an
// empty script.
bool ParseVoices(const std::string& text, std::vector<VoiceSpec>* out, std::string* why) {
    out->clear();
    std::vector<std::string> lines = SplitLines(text);
    for (size_t ln = 0; ln < lines.size(); ++ln) {
        std::string line = Trim(lines[ln]);
        if (line.empty() || line[0] == ';') continue;
        auto fail = [&](const std::string& w) {
            if (why) *why = "line " + std::to_string(ln + 1) + ": " + w;
            return false;
        };
        std::stringstream ss(line);
        std::vector<std::string> w;
        std::string x;
        while (ss >> x)
            w.push_back(x);
        if (w.size() < 4 || w.size() > 6)
            return fail("expected: name espeak-voice pitch speed [amplitude] [word-gap]");
        VoiceSpec v;
        v.name = w[0];
        v.espeak = w[1];
        if (v.espeak.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-+_") !=
            std::string::npos)
            return fail("bad espeak voice name");
        if (!ToInt(w[2], 0, 99, &v.pitch)) return fail("pitch must be 0..99");
        if (!ToInt(w[3], 80, 400, &v.speed)) return fail("speed must be 80..400 words per minute");
        // The size test comes first, so a missing optional word is not read and the field keeps
        // the default from VoiceSpec. The word gap can be given only together with an amplitude,
        // because the words are told apart by position.
        if (w.size() > 4 && !ToInt(w[4], 0, 200, &v.amplitude)) return fail("amplitude must be 0..200");
        if (w.size() > 5 && !ToInt(w[5], 0, 100, &v.wordGap)) return fail("word gap must be 0..100");
        for (const auto& o : *out)
            if (o.name == v.name) return fail("voice " + v.name + " defined twice");
        out->push_back(v);
    }
    if (out->empty()) {
        if (why) *why = "no voices";
        return false;
    }
    return true;
}

bool ParseVoiceEntries(const std::string& text, int maxEntry, const std::vector<VoiceSpec>* voices,
                       std::vector<VoiceEntry>* out, std::string* why) {
    out->clear();
    std::vector<std::string> lines = SplitLines(text);
    // With maxEntry 0 or less this is empty, and it is never indexed then: the range 0..maxEntry-1
    // holds no number, so ToInt refuses each entry first.
    std::vector<bool> seen(static_cast<size_t>(std::max(0, maxEntry)), false);
    for (size_t ln = 0; ln < lines.size(); ++ln) {
        std::string line = Trim(lines[ln]);
        if (line.empty() || line[0] == ';') continue;
        auto fail = [&](const std::string& w) {
            if (why) *why = "line " + std::to_string(ln + 1) + ": " + w;
            return false;
        };
        std::stringstream ss(line);
        std::vector<std::string> w;
        std::string x;
        while (ss >> x)
            w.push_back(x);
        VoiceEntry e;
        e.line = static_cast<int>(ln + 1);
        if (w.size() < 3 || !ToInt(w[0], 0, maxEntry - 1, &e.entry))
            return fail("expected an entry number 0.." + std::to_string(maxEntry - 1) + " and its content");
        if (seen[static_cast<size_t>(e.entry)]) return fail("entry " + w[0] + " appears twice");
        seen[static_cast<size_t>(e.entry)] = true;
        // This test precedes the voice lookup, so "fx" is reserved: a voice of that name could not
        // be used in a script.
        if (w[1] == "fx") {
            if (w.size() != 3) return fail("expected: <entry> fx <sound-name>");
            e.fx = w[2];
            out->push_back(e);
            continue;
        }
        e.voice = w[1];
        if (voices) {
            bool found = false;
            for (const auto& v : *voices)
                found |= v.name == e.voice;
            if (!found) return fail("unknown voice '" + e.voice + "'");
        }
        size_t i = 2;
        if (w[i] == "play") {
            // With i at 2 this asks for six words: entry, voice, play, instrument, tempo and at
            // least one event.
            if (w.size() < i + 4) return fail("expected: play <instrument> <bpm> <events...>");
            e.instrument = w[i + 1];
            if (!IsInstrument(e.instrument)) return fail("unknown instrument '" + e.instrument + "'");
            int bpm = 0;
            if (!ToInt(w[i + 2], 20, 400, &bpm)) return fail("tempo must be 20..400");
            e.bpm = bpm;
            // Events start at word 5 and run up to the first "say", so that word cannot be an
            // event. i is left on "say" or at the end of the words, which the next step relies on.
            for (i += 3; i < w.size() && w[i] != "say"; ++i)
                e.events.push_back(w[i]);
            if (e.events.empty()) return fail("a motif needs events");
        }
        if (i < w.size()) {
            if (w[i] != "say") return fail("expected 'say' or 'play' after the voice");
            // The text is the rest of the line after the word "say", as written.
            size_t pos = 0;
            // The words cannot simply be joined again, since that would lose the spacing. Each
            // search starts where the previous word ended, so a repeated word is not found too
            // early. For "3 anna say Hi  you" pos goes 1, 6, 10, and the trimmed rest is "Hi  you"
            // with both blanks.
            std::string rest = line;
            for (size_t k = 0; k <= i; ++k) {
                pos = rest.find(w[k], pos);
                pos += w[k].size();
            }
            e.say = Trim(rest.substr(pos));
            if (e.say.empty()) return fail("'say' needs a text");
        }
        if (e.say.empty() && e.instrument.empty()) return fail("an entry needs 'say' or 'play'");
        out->push_back(e);
    }
    return true;
}

} // namespace datagen
