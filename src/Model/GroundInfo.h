// Tile descriptions: "data\field\ground0.txt" ... "ground11.txt", one per tile shape (raw field).
// Each is key/value text: the ground sprite (`id`), the decoration objects (`obj_cnt`, `obj_id`,
// the optional `obj_offset` and `obj_offset_zoom`), the four sides (`exits`, N E S W, 1 = open)
// and the five close-up stand points (`stands`). This reader is shared by the headless model and
// the tile graphics manager; it knows nothing of sprites or surfaces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corv {

// Tile descriptions are numbered 0 .. kGroundFiles - 1; ids up to kGroundMaxId are looked up
// without complaint (an id without a file simply has no description).
constexpr int kGroundFiles = 12;
constexpr int kGroundMaxId = 12;
// Decoration objects are numbered by their index 0 .. 99 on the field: 100 and above are the
// kinds of the ground, the figures and the goal objects.
constexpr int kGroundMaxObjects = 100;

struct GroundPoint {
    int16_t x = 0, y = 0;
};

struct GROUND_INFO {
    int32_t number = -1;   // N of groundN.txt: the raw field id
    int32_t spriteId = -1; // sprite of the ground graphic
    std::vector<int32_t> objIds;
    std::vector<GroundPoint> objOffset;     // one per object (0, 0 without `obj_offset`)
    std::vector<GroundPoint> objZoomOffset; // one per object when hasZoomOffsets
    // `obj_offset_zoom` holds two values per object: the close-up places the decorations by it
    // and the figures on the stand points (also on a tile without decorations).
    bool hasZoomOffsets = false;
    int16_t exits[4] = {}; // N, E, S, W
    GroundPoint stands[5];
};

enum class GroundParse {
    Ok,
    NoId,       // unreadable or without `id`: the load as a whole counts as failed
    Incomplete, // `id` but one of `obj_cnt`, `obj_id`, `exits`, `stands` missing: skipped
    BadCount,   // an object count below 0 or above kGroundMaxObjects: skipped
};

// Parses one description from size bytes of text (file number `number`).
GroundParse ParseGroundInfo(const char* text, int32_t size, int number, GROUND_INFO* out);

// The descriptions of a directory, in file order.
class GroundInfoSet {
public:
    // Reads directory + "ground" N ".txt" for N = 0 .. 11 (directory ends in a separator). A file
    // that cannot be read or lacks `id` makes the running result false, a complete one true, an
    // incomplete one or one with a refused object count leaves it; the last file's word counts.
    bool Load(const char* directory);
    // The same over texts in memory (texts[N] is file N; an empty text counts as unreadable).
    bool LoadTexts(const std::vector<std::string>& texts);
    // The first description with that number; null for an id without a file. Ids below 0 or
    // above kGroundMaxId are refused with the bound message.
    const GROUND_INFO* Get(int id) const;
    // The first description whose four sides equal exits, or null.
    const GROUND_INFO* FindByExits(const int16_t exits[4]) const;
    const std::vector<GROUND_INFO>& All() const { return infos_; }

private:
    bool Add(GroundParse parse, const GROUND_INFO& info, bool running, int number);
    std::vector<GROUND_INFO> infos_;
};

} // namespace corv
