// Renders a tune (Notes.h) to stereo: every voice with its instrument, pan and gain, a reverb
// send, and loudness normalisation. A looping tune comes out exactly its length long and
// repeats without a seam (notes and reverb that run past the end continue at the start); any
// other tune keeps its tail and fades out at the end of it.
#pragma once

#include <string>

#include "Audio.h"
#include "Notes.h"

namespace datagen {

bool RenderTune(const Tune& tune, int rate, double targetRmsDb, Sound* out, std::string* why);

} // namespace datagen
