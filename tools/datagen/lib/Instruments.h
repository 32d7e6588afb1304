// The generator's small orchestra: each instrument renders one note into a mono buffer. Used by
// the music tracks, the figures' motifs and fanfares, and the jingles among the effects.
#pragma once

#include <string>
#include <vector>

#include "Audio.h"

namespace datagen {

// Instrument names: pluck, harp, bell, celesta, marimba, flute, pad, strings, bass, horn.
bool IsInstrument(const std::string& name);
std::vector<std::string> InstrumentNames();
// Adds one note (midi pitch, velocity 0..1) starting at t0 and held for dur seconds; the sound
// may ring on after dur (release, resonance). The buffer grows as needed; false for an unknown
// instrument.
bool RenderNote(Sound& mono, const std::string& instrument, double t0, double dur, int midi, double velocity,
                Rng& rng);

// A short phrase: events "PITCH:BEATS" (chords with '+', 'r' rests) at a tempo, rendered with one
// instrument into a new mono buffer at rate. False with the reason for a bad event.
bool RenderPhrase(const std::string& instrument, double bpm, const std::vector<std::string>& events, int rate,
                  uint64_t seed, Sound* out, std::string* why);

} // namespace datagen
