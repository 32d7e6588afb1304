// Tune note lists (data-src/music/*.txt): the parser and the data it yields.
//
// Syntax (one statement per line, ';' starts a comment to the end of the line):
//   tempo 80            beats per minute
//   meter 4             beats per bar
//   bars 24             length of the piece in bars; every voice must fill it exactly
//   loop on|off         on: notes sounding past the end wrap round to the start (seamless loop)
//   tail 4              off: seconds of release/reverb kept after the last bar
//   reverb 0.25 0.8     send level and room size (0..1)
//   voice NAME INSTRUMENT [gain=-6] [pan=-0.3] [seed=N]
//       events...        following lines belong to the voice until the next statement
// Events: PITCHES:DURATION[@VELOCITY] where PITCHES is a note (C4, F#3, Bb2), a chord of notes
// joined with '+', or 'r' for a rest; DURATION is in beats (1, 0.5, 3/2); VELOCITY 0..1 (0.8
// when omitted). '|' is a bar line: it must fall on a bar boundary. '[' ... ']xN' repeats the
// enclosed events N times (nesting allowed).
#pragma once

#include <string>
#include <vector>

namespace datagen {

struct NoteEvent {
    double startBeat = 0;
    double beats = 0;
    int midi = 60;
    double velocity = 0.8;
};

struct TuneVoice {
    std::string name;
    std::string instrument;
    double gainDb = 0;
    double pan = 0;
    unsigned seed = 0;
    std::vector<NoteEvent> notes;
};

struct Tune {
    double tempo = 80;
    int meter = 4;
    int bars = 0;
    bool loop = false;
    double tail = 3.0;
    double reverbSend = 0.2;
    double reverbSize = 0.7;
    std::vector<TuneVoice> voices;

    double beats() const { return static_cast<double>(bars) * meter; }
    double seconds() const { return beats() * 60.0 / tempo; }
};

// Parses a note list; false with "line N: reason" in *why.
bool ParseTune(const std::string& src, Tune* out, std::string* why);
// "C4" -> 60, "A4" -> 69, "Bb2" -> 46; -1 for anything else.
int ParseNoteName(const std::string& s);

} // namespace datagen
