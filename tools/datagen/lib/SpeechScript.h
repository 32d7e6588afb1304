// Sources of the voice containers: the voice list (data-src/speech/voices.txt) and the entry
// scripts of data\snd\AVATARE.BCF (data-src/speech/avatare.txt).
//
// voices.txt: "<name> <espeak-voice> <pitch 0..99> <speed 80..400> [amplitude 0..200] [word-gap]"
// avatare.txt, one entry per line:
//   <entry> <voice> say <text>                                  spoken text
//   <entry> <voice> play <instrument> <bpm> <events...>          a motif (note events as in tunes)
//   <entry> <voice> play <instrument> <bpm> <events...> say <text>   motif, then the text
//   <entry> fx <sound-name>                                      a copy of that effect of fx.bcf
#pragma once

#include <string>
#include <vector>

#include "Speech.h"

namespace datagen {

bool ParseVoices(const std::string& text, std::vector<VoiceSpec>* out, std::string* why);

struct VoiceEntry {
    int entry = 0;
    std::string voice;      // empty for fx copies
    std::string fx;         // fx copy: the sound name
    std::string instrument; // motif (may be empty)
    double bpm = 0;
    std::vector<std::string> events;
    std::string say; // may be empty
    int line = 0;
};

// Entries must lie in 0..maxEntry-1 and appear once; voices must exist in `voices` (if given).
bool ParseVoiceEntries(const std::string& text, int maxEntry, const std::vector<VoiceSpec>* voices,
                       std::vector<VoiceEntry>* out, std::string* why);

} // namespace datagen
