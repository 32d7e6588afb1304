// The presentation the game map drives: the isometric engine (ISOENGINE / CORVISOENGINE), the tile
// graphics manager (FieldManager), the sprite library (SPRITELIB), the effect player (QUISND,
// reached as gsnd) and the screen effects (EFFECTS). Each is an interface with the operations the
// game map calls; the classes here are the headless versions: they keep the state the rules read
// back (the isometric field ids, which animations and walks are running, the view) against the
// game clock, and draw and play nothing. The drawing classes derive from them and replace them
// without changing the game map.
#pragma once

#include <cstdint>

// ---- isometric engine ---------------------------------------------------------------------------
// Kinds and layers of isometric objects.
constexpr int ISOOBJ_KIND_SPRITE = 102;
constexpr int ISOOBJ_LAYER_OBJECTS = 2;

struct ISOOBJECT {
    int kind = ISOOBJ_KIND_SPRITE;
    int layer = ISOOBJ_LAYER_OBJECTS;
    int width = 0;
    int height = 0;
    int sprite = -1; // sprite instance handle
};

class ISOENGINE {
public:
    // Grid size in fields, field picture size, screen size and origin.
    ISOENGINE(int cols, int rows, int fieldW, int fieldH, int screenW, int screenH, int x0, int y0);
    virtual ~ISOENGINE() = default;
    ISOENGINE(const ISOENGINE&) = delete;
    ISOENGINE& operator=(const ISOENGINE&) = delete;

    int Cols() const { return cols_; }
    int Rows() const { return rows_; }
    // Removes every isometric field (with its objects).
    virtual void RemoveAllFields();
    // Makes the field at (col, row) when there is none; it takes preferredId when no other field
    // has it, else the next free id. False outside the grid.
    virtual bool CreateField(int col, int row, int preferredId);
    // The identifier of the field at (col, row); -1 when there is none.
    virtual int GetFieldId(int col, int row) const;
    // Where the field with that id is; false when no field has it.
    virtual bool FindField(int id, int& col, int& row) const;
    // The field index (row x cols + col) under a screen point, -1 when none.
    virtual int FieldAtScreen(int x, int y) const;
    // Adds an object to the field at (col, row); false when there is no field there.
    virtual bool AddObject(int col, int row, const ISOOBJECT& object);
    // Removes the objects showing this sprite instance.
    virtual void RemoveObject(int sprite);
    // Highlights (or not) the objects of the field at (col, row); ClearHighlights removes all.
    virtual void HighlightField(int col, int row, bool on);
    virtual void ClearHighlights();
    virtual int HighlightedField() const { return highlighted_; }
    // 0 overview, 1 close-up.
    virtual void SetZoom(int zoom) { zoom_ = zoom; }
    virtual int GetZoom() const { return zoom_; }
    // One frame of the engine's own animations.
    virtual void Update() {}

protected:
    int cols_, rows_, fieldW_, fieldH_, screenW_, screenH_, x0_, y0_;
    int ids_[16 * 16];
    int highlighted_ = -1;
    int zoom_ = 0;
};

// The game's engine: shifting a line of fields with the stack tile and moving the stack tile.
class CORVISOENGINE : public ISOENGINE {
public:
    using ISOENGINE::ISOENGINE;
    // Moves the stack tile's field from one ring position to another.
    virtual bool AnimateStackTile(int fromCol, int fromRow, int toCol, int toRow, uint32_t ms);
    // Pushes the field at (col, row) (the stack tile) into the grid along its line: the line moves
    // by one field (dCol, dRow) and the field pushed out ends on the other side of the ring.
    virtual bool AnimateShift(int col, int row, int dCol, int dRow, uint32_t ms);
    virtual bool IsShiftRunning() const;
    virtual bool IsStackAnimRunning() const;
    bool IsAnimating() const { return IsShiftRunning() || IsStackAnimRunning(); }

protected:
    uint32_t shiftEnd_ = 0;
    uint32_t stackEnd_ = 0;
};

// ---- tile graphics manager ---------------------------------------------------------------------
class FieldManager {
public:
    virtual ~FieldManager() = default;
    // Loads the tile descriptions ("data\field\"); the headless version has nothing to load.
    virtual bool LoadTileInfo(const char* directory);
    // Shows a tile graphic (0..10) at (col, row).
    virtual bool SetFieldGraphic(int col, int row, int graphic);
    // Places a figure's sprite at (col, row).
    virtual bool PlaceFigure(int figureId, int col, int row);
    // Turns a wall (0..3) of the field into an open side over ms.
    virtual bool OpenWall(int col, int row, int wallIndex, uint32_t ms);
    int GraphicAt(int col, int row) const;

protected:
    int graphic_[16 * 16] = {};
};

// ---- sprite library ----------------------------------------------------------------------------
constexpr int SPRITE_FIGURE_BASE = 50; // the figure sprites are 50 + figure id
constexpr int SPRITE_INSTANCES = 128;

class SPRITELIB {
public:
    virtual ~SPRITELIB() = default;
    // A new instance of a sprite: a handle >= 0, -1 when none can be made.
    virtual int NewInstance(int spriteId);
    virtual void DeleteInstance(int handle);
    virtual void DeleteAll();
    virtual int FrameWidth(int spriteId) const;
    virtual int FrameHeight(int spriteId) const;
    // The figure's sprite walks one field in a direction (BOUND_*) over ms.
    virtual bool WalkFigure(int figureId, int direction, uint32_t ms);
    virtual bool IsFigureWalking(int figureId) const;
    // The figure plays one of its animations (6..9: wand towards N, E, S, W).
    virtual bool PlayFigureAnimation(int figureId, int animation);
    // An instance walks one field over ms.
    virtual bool WalkInstance(int handle, int direction, uint32_t ms);
    virtual bool IsInstanceWalking(int handle) const;
    // The glow effect on a sprite (duration, fade in, fade out); duration -1 switches it off.
    virtual void SetEffect(int spriteId, int duration, int fadeIn, int fadeOut);
    int LiveInstances() const;

protected:
    struct Instance {
        int sprite = -1;
        uint32_t walkEnd = 0;
    };
    Instance inst_[SPRITE_INSTANCES];
    uint32_t figureWalkEnd_[4] = {};
};

// ---- sounds and effects ------------------------------------------------------------------------
enum SOUND_BANK : int {
    SND_BANK_FX = 0,      // data\snd\FX.BCF
    SND_BANK_AVATARE = 1, // data\snd\AVATARE.BCF
};

class QUISND {
public:
    virtual ~QUISND() = default;
    virtual bool Play(int bank, int soundId, int volume = 0);
    uint32_t Played() const { return played_; }
    int LastBank() const { return lastBank_; }
    int LastSound() const { return lastSound_; }

protected:
    uint32_t played_ = 0;
    int lastBank_ = -1;
    int lastSound_ = -1;
};

class EFFECTS {
public:
    virtual ~EFFECTS() = default;
    // An effect of an animation container at a field (with a pixel offset).
    virtual bool Spawn(const char* container, int field, int dx, int dy);
    uint32_t Spawned() const { return spawned_; }

protected:
    uint32_t spawned_ = 0;
};

// The process-wide effect player (the headless one unless the program sets another).
QUISND* GetSoundPlayer();
void SetSoundPlayer(QUISND* player);
