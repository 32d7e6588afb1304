#include "Music.h"

#include <algorithm>
#include <cmath>

#include "Instruments.h"
#include "Synth.h"

namespace datagen {

bool RenderTune(const Tune& tune, int rate, double targetRmsDb, Sound* out, std::string* why) {
    const double spb = 60.0 / tune.tempo;
    const double length = tune.seconds();
    const size_t loopFrames = static_cast<size_t>(std::llround(length * rate));
    // Room for the piece and the longest ring-out, so the buffers never grow note by note.
    const double room = length + std::max(tune.tail, 4.0);
    Sound dry = Sound::Silence(rate, 2, room);
    for (const auto& v : tune.voices) {
        Sound mono = Sound::Silence(rate, 1, room);
        Rng rng(Hash64(v.name) ^ v.seed);
        for (const auto& n : v.notes)
            if (!RenderNote(mono, v.instrument, n.startBeat * spb, n.beats * spb, n.midi, n.velocity, rng)) {
                if (why) *why = "unknown instrument '" + v.instrument + "' in voice " + v.name;
                return false;
            }
        MixInto(dry, Pan(mono, v.pan), 0, DbToGain(v.gainDb));
    }
    const double wetGain = tune.reverbSend * 3.0;
    if (tune.loop) {
        // Fold everything past the end onto the start, then let the reverb run over two cycles
        // and keep the second, whose reverb tail comes from the first.
        Sound loop = Sound::Silence(rate, 2, 0);
        loop.data.assign(loopFrames * 2, 0.0f);
        MixWrapped(loop, dry, 0);
        Sound twice = loop;
        twice.data.insert(twice.data.end(), loop.data.begin(), loop.data.end());
        Sound wet = Reverb(twice, tune.reverbSize, 0.5, 0);
        for (size_t i = 0; i < loop.data.size(); ++i)
            loop.data[i] += static_cast<float>(wet.data[loop.data.size() + i] * wetGain);
        *out = std::move(loop);
        // A DC filter would start from rest at the seam: the synthesised voices have no DC.
    } else {
        size_t total = static_cast<size_t>((length + tune.tail) * rate);
        dry.data.resize(total * 2, 0.0f);
        Sound wet = Reverb(dry, tune.reverbSize, 0.5, 0);
        for (size_t i = 0; i < dry.data.size(); ++i)
            dry.data[i] += static_cast<float>(wet.data[i] * wetGain);
        RemoveDc(dry);
        FadeEdges(dry, 0.0, std::min(2.0, std::max(0.05, tune.tail)));
        *out = std::move(dry);
    }
    Normalise(*out, targetRmsDb, -1.0);
    return true;
}

} // namespace datagen
