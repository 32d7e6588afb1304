// Speech rendering at build time through the espeak-ng program: one process per line, run a few
// at a time, each writing a WAV file that is read back as a float buffer. espeak-ng's output is
// deterministic for the same text, voice and settings.
#pragma once

#include <string>
#include <vector>

#include "Audio.h"

namespace datagen {

struct VoiceSpec {
    std::string name;    // our name ("narrator", "ilsene", ...)
    std::string espeak;  // espeak-ng voice and variant, e.g. "en-gb+f2"
    int pitch = 50;      // 0..99
    int speed = 160;     // words per minute
    int amplitude = 100; // 0..200
    int wordGap = 0;     // extra pause between words, in 10 ms units
};

struct SpeechJob {
    const VoiceSpec* voice = nullptr;
    std::string text; // UTF-8
    Sound result;
    std::string error;
};

// True when the espeak-ng program can be found.
bool SpeechAvailable(std::string* why);
// Renders every job (results at espeak-ng's own rate, mono), `parallel` at a time. False when
// any job failed; each failed job carries its reason.
bool SpeakAll(std::vector<SpeechJob>& jobs, int parallel);

} // namespace datagen
