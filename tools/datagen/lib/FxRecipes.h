// The synthesised sound effects of data\snd\fx.bcf, by registry name (see
// data-src/sounds/registry.txt). Every effect is mono at kFxRate, starts and ends at silence
// (loops excepted: they repeat seamlessly as whole buffers) and is normalised to its loudness
// target.
#pragma once

#include <string>
#include <vector>

#include "Audio.h"

namespace datagen {

constexpr int kFxRate = 22050;

bool HasFxRecipe(const std::string& name);
// Walking loops: played looped by the game; their buffer repeats without a seam.
bool IsLoopFx(const std::string& name);
// Active-RMS loudness target of an effect, dBFS (speech sits at kSpeechTargetDb).
double FxTargetDb(const std::string& name);
constexpr double kSpeechTargetDb = -16.0;
constexpr double kCeilingDb = -1.0;
// Renders the effect (normalised). False for a name without a recipe.
bool SynthesizeFx(const std::string& name, Sound* out);
std::vector<std::string> FxRecipeNames();

} // namespace datagen
