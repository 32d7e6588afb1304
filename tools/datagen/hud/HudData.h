// Writing and checking the game screen's containers: graphic containers of frames, sprite files
// (entry 0 the name, entry 1 the description text, entry 2 the frame container) and single
// graphic objects, each checked by loading it back through the game's container and graphic
// object readers and the board art's transparency rules.
#pragma once

#include "Image.h"
#include "Module.h"

#include <string>
#include <vector>

namespace hudart {

struct Container {
    const char* path;      // as the game names it
    int minEntries;        // entries the game addresses
    std::vector<int> size; // optional: width, height every frame must keep (0: any)
};

bool WriteFrames(const datagen::Context& ctx, const std::string& path, const std::vector<art::Frame>& frames,
                 const std::string& label);
// A sprite definition without animations (an interface group read frame by frame).
bool WriteSpriteGroup(const datagen::Context& ctx, const std::string& path, int id, const std::string& name,
                      const std::vector<art::Frame>& frames);

// Loads path (a graphic container, a sprite file or a .gro) and checks it; problems are printed
// with the module's name. sizes[i] (when given) is the width and height entry i must have.
bool CheckContainer(const datagen::Context& ctx, const std::string& module, const std::string& path,
                    int expectedEntries, const std::vector<std::pair<int, int>>& sizes = {});
bool CheckSpriteGroup(const datagen::Context& ctx, const std::string& module, const std::string& path, int id,
                      int expectedFrames, const std::vector<std::pair<int, int>>& sizes = {});
bool CheckGro(const datagen::Context& ctx, const std::string& module, const std::string& path, int w, int h);

} // namespace hudart
