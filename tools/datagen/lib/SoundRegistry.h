// The registry of effect sound ids (data-src/sounds/registry.txt): which entry of
// data\snd\fx.bcf plays what. Other generators (sprite definitions, effects) look ids up by name
// here instead of repeating numbers.
#pragma once

#include <string>
#include <vector>

namespace datagen {

constexpr int kFxCount = 47; // sound ids 0..46

struct SoundIdEntry {
    int id = 0;
    std::string name;
    std::string description;
};

// Parses the registry text: "<id> <name> <description>" per line, ';' comments; ids 0..46 each
// exactly once, names unique ([a-z0-9_]). False with "line N: reason".
bool ParseSoundRegistry(const std::string& text, std::vector<SoundIdEntry>* out, std::string* why);
// Loads srcDir/sounds/registry.txt.
bool LoadSoundRegistry(const std::string& srcDir, std::vector<SoundIdEntry>* out, std::string* why);
// The id of a name in the registry below srcDir, or -1 (with the reason printed to stderr).
int FxId(const std::string& srcDir, const std::string& name);

} // namespace datagen
