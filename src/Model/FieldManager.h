// The tile graphics manager: turns the board's tiles into content of the isometric engine. It
// holds the tile descriptions (raw fields: the ground sprite, the decorations with their places,
// the four sides and the close-up stand points) and, for every field that shows a tile, a valid
// field that links the isometric field to its raw field. The valid field's id is the tile's unique
// id, given by the board: the board owns tile ids, the picture only shows them. It switches the
// view between overview and close-up and replaces a tile when the magic wand opens a wall.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <vector>

#include "Model/IsoProjection.h"

namespace corv {

class ISOENGINE;
class SPRITELIB;
class ScreenEffects;
struct ISOOBJECT;

struct RAWFIELD {
    int32_t number = -1;   // N of groundN.txt: the raw field id
    int32_t spriteId = -1; // ground sprite
    std::vector<int32_t> objIds;
    std::vector<iso::Point> objOffset;
    std::vector<iso::Point> objZoomOffset; // one per decoration when hasZoomOffsets
    bool hasZoomOffsets = false;           // without, the close-up puts figures at the anchor
    int16_t exits[4] = {};                 // N, E, S, W: 1 open
    iso::Point stands[5];
};

struct VALIDFIELD {
    const RAWFIELD* raw = nullptr;
    int32_t standOccupant[4] = {-1, -1, -1, -1};
};

// The raw field ids go up to this (ground0.txt .. ground11.txt, 12 refused above).
constexpr int kMaxRawFieldId = 12;

class FieldManager {
public:
    FieldManager(SPRITELIB* sprites, ISOENGINE* engine);
    virtual ~FieldManager();
    FieldManager(const FieldManager&) = delete;
    FieldManager& operator=(const FieldManager&) = delete;

    void Connect(SPRITELIB* sprites, ISOENGINE* engine, ScreenEffects* effects);
    // Loads directory/ground0.txt .. ground11.txt.
    bool LoadIniFiles(const char* directory);
    void AddRawField(const RAWFIELD& raw) { rawFields_.push_back(std::make_unique<RAWFIELD>(raw)); }
    // Raw fields 0..10 as the board's tile shapes give them: the ground sprite 200 + N, the sides
    // of the shape with graphic N, a wall sprite (10..13) per closed side and the corner posts
    // (22..25) where walls end, all at the field's anchor.
    void AddStandInRawFields();

    const RAWFIELD* GetRawField(int id) const;
    const VALIDFIELD* GetValidField(int id) const;
    // Shows raw field rawId at (column, row) under the tile's unique id: the ground and the
    // decorations as sprite instances. Returns the id, -1 when the field does not exist, the id
    // is taken, or the ground could not be made (the decorations are still added then).
    int AddField(int rawId, int column, int row, int id);
    void ReleaseValidField(int id);
    // The tile on (column, row) shown as raw field rawId under id; figures and goal objects on the
    // field stay. Nothing happens when the field already shows exactly that.
    bool SetFieldGraphic(int column, int row, int rawId, int id);
    static int TurnRawField(int rawId);
    bool AddFigure(int figure, int column, int row);
    void SetZoom(int zoom);
    // The close-up lays its ground under the board's fields and this many rings of fields around
    // them, as far as its view can scroll past the edges.
    static constexpr int kCloseUpGroundRings = 2;
    // The ground effects of the close-up of a board of width x height fields.
    static constexpr int CloseUpGroundEffects(int width, int height) {
        return (width + 2 * kCloseUpGroundRings) * (height + 2 * kCloseUpGroundRings);
    }
    int GetZoom() const { return zoom_; }
    // The figure of the current player keeps the centre of its field in the close-up.
    void SetCurrentFigure(int figure) { currentFigure_ = figure; }
    bool ChangeWall(int fieldIndex, int side, bool testOnly);
    bool ScheduleWallChange(int fieldIndex, int side, uint32_t delayMs);
    bool WallChangePending() const { return morphPending_; }
    void Update();
    bool MorphFieldToWall(int fieldIndex, const RAWFIELD* raw);
    // Counts tile replacements (the game flow redraws what depends on the board).
    uint32_t BoardChanges() const { return boardChanges_; }

private:
    bool Replace(int fieldIndex, const RAWFIELD* raw, int id, bool morph);
    void PlaceObject(ISOOBJECT& o, VALIDFIELD* valid);

    std::vector<std::unique_ptr<RAWFIELD>> rawFields_;
    std::map<int, VALIDFIELD> valid_;
    std::set<int> missingGrounds_; // ground sprites the library lacks (reported once each)
    int zoom_ = 0;
    int currentFigure_ = -1;
    SPRITELIB* sprites_ = nullptr;
    ISOENGINE* engine_ = nullptr;
    ScreenEffects* effects_ = nullptr;
    bool morphPending_ = false;
    int32_t morphFieldIndex_ = -1, morphSide_ = -1;
    uint32_t morphTime_ = 0;
    uint32_t boardChanges_ = 0;
};

} // namespace corv
