/*
 * Parses the two speech sources, the voice list and the entry script, line by line into plain
 * structs. Both parsers clear the output first and stop at the first fault, so after a failure the
 * list still holds the entries accepted before it. The voice list is parsed first when the
 * script's voice names are to be checked against it.
 */
#include "SpeechScript.h"

#include <cstdlib>

#include "Instruments.h"
#include "Text.h"

namespace datagen {

// Takes digits only, so a sign or a fraction fails, and at most six of them, which keeps atoi
// within int. *out changes only on success.
static bool ToInt(const std::string& s, int lo, int hi, int* out) {
    if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    int v = std::atoi(s.c_str());
    if (v < lo || v > hi) return false;
    *out = v;
    return true;
}

bool ParseVoices(const std::string& text, std::vector<VoiceSpec>* out, std::string* why) {
    out->clear();
    for (const SourceLine& line : SourceLines(text)) {
        auto fail = [&](const std::string& why_) {
            if (why) *why = line.Fault(why_);
            return false;
        };
        const std::vector<std::string>& w = line.words;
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
        // The last two columns are optional; when absent, the defaults of VoiceSpec (100 and 0)
        // stay.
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
    // max stops a negative maxEntry from becoming a huge size. With maxEntry 0 the range below is
    // 0..-1, which no number meets, so the empty vector is not indexed.
    std::vector<bool> seen(static_cast<size_t>(std::max(0, maxEntry)), false);
    for (const SourceLine& line : SourceLines(text)) {
        auto fail = [&](const std::string& why_) {
            if (why) *why = line.Fault(why_);
            return false;
        };
        const std::vector<std::string>& w = line.words;
        VoiceEntry e;
        e.line = line.number;
        if (w.size() < 3 || !ToInt(w[0], 0, maxEntry - 1, &e.entry))
            return fail("expected an entry number 0.." + std::to_string(maxEntry - 1) + " and its content");
        if (seen[static_cast<size_t>(e.entry)]) return fail("entry " + w[0] + " appears twice");
        seen[static_cast<size_t>(e.entry)] = true;
        // Tested before the voice lookup, so "fx" in the second column is not looked up as a
        // voice.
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
        // i is the word being read. In "7 narrator play X 90 C4:1 say Hello" it starts at 2, jumps
        // to 5 for the events and stops at 6, so After(7) yields "Hello".
        size_t i = 2;
        if (w[i] == "play") {
            if (w.size() < i + 4) return fail("expected: play <instrument> <bpm> <events...>");
            e.instrument = w[i + 1];
            if (!IsInstrument(e.instrument)) return fail("unknown instrument '" + e.instrument + "'");
            int bpm = 0;
            if (!ToInt(w[i + 2], 20, 400, &bpm)) return fail("tempo must be 20..400");
            e.bpm = bpm;
            for (i += 3; i < w.size() && w[i] != "say"; ++i)
                e.events.push_back(w[i]);
            // "play X 90 say Hello" has enough words to pass the count above, but its motif is
            // empty.
            if (e.events.empty()) return fail("a motif needs events");
        }
        if (i < w.size()) {
            if (w[i] != "say") return fail("expected 'say' or 'play' after the voice");
            // The text is the rest of the line after the word "say", as written.
            e.say = line.After(i + 1);
            if (e.say.empty()) return fail("'say' needs a text");
        }
        if (e.say.empty() && e.instrument.empty()) return fail("an entry needs 'say' or 'play'");
        out->push_back(e);
    }
    return true;
}

} // namespace datagen
