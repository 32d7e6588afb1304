// The isometric engine model: a grid of isometric fields, each with an identifier and the
// drawable objects standing on it; where every field lies on the screen; the draw list sorted back
// to front; picking; scrolling; swapping two fields; and shifting a whole row or column by one
// field on the game clock, with the field contents moved when the animation ends. Drawing is the
// virtual Draw, which the drawing engine supplies; this class is the whole logic it draws.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Model/IsoProjection.h"
#include "Model/IsoDrawOrder.h"

namespace corv {

class SPRITEBASE;
struct ISOFIELD;

// The presentation's clock: the game clock's milliseconds as a 32-bit value that wraps. Tests add
// an offset to reach the wrap.
uint32_t PresentationNow();
void SetPresentationClockOffset(uint32_t offset);

// Kinds of objects on a field.
constexpr int32_t ISOKIND_GROUND = 100;
constexpr int32_t ISOKIND_FIGURE = 101;
constexpr int32_t ISOKIND_GOAL = 102;
// Layers: grounds first, everything standing on a tile after.
constexpr int8_t ISOLAYER_GROUND = 0;
constexpr int8_t ISOLAYER_STANDING = 2;

struct ISOOBJECT {
    int32_t kind = -1; // 0..99 decoration index, 100 ground, 101 figure, 102 goal object
    int16_t offsetX = 0, offsetY = 0;
    int16_t moveX = 0, moveY = 0; // while walking to a neighbour field
    int8_t layer = 0;
    iso::Point polygon[4];      // footprint relative to the object's position
    SPRITEBASE* user = nullptr; // not owned
    ISOFIELD* field = nullptr;  // the field whose list holds it
};

struct ISOFIELD {
    int32_t id = -1; // the tile's unique id; -1: empty
    int16_t screenX = 0, screenY = 0;
    int16_t moveX = 0, moveY = 0; // while a shift is animated
    std::vector<std::unique_ptr<ISOOBJECT>> objects;
};

class ISOENGINE {
public:
    ISOENGINE(int width, int height, int stepX, int stepY, int viewWidth, int viewHeight, int viewX,
              int viewY);
    virtual ~ISOENGINE();
    ISOENGINE(const ISOENGINE&) = delete;
    ISOENGINE& operator=(const ISOENGINE&) = delete;

    // ---- the grid ----
    int Width() const { return geo_.width; }
    int Height() const { return geo_.height; }
    bool IsInside(int column, int row) const;
    ISOFIELD* GetField(int column, int row) const;
    int32_t GetFieldID(int column, int row) const;
    // Null unless 0 < index < width x height (field 0 is the ring corner, never a tile).
    ISOFIELD* GetFieldByIndex(int index) const;
    bool FindField(const ISOFIELD* field, int& column, int& row) const;
    ISOFIELD* FindFieldByID(int32_t id, int* index = nullptr) const;
    int FindFieldIndexByID(int32_t id) const;
    // Gives an empty field an id (a tile now lies there).
    bool SetFieldID(int column, int row, int32_t id);

    // ---- objects ----
    ISOOBJECT* AddObject(int column, int row);
    ISOOBJECT* FindObject(const SPRITEBASE* user) const;
    // Unlinks and frees the first object showing an instance of that definition; returns the
    // instance (the caller is responsible for it), null when none.
    SPRITEBASE* RemoveObjectBySpriteID(int32_t spriteId);
    // Unlinks and frees the object showing this instance; false when none does.
    bool RemoveObject(const SPRITEBASE* user);
    bool MoveObject(ISOOBJECT* object, ISOFIELD* destination, ISOFIELD* source);
    bool MoveUserObject(const SPRITEBASE* user, int column, int row);
    void SetObjectMove(const SPRITEBASE* user, int x, int y);
    void ResetObjectMove(const SPRITEBASE* user);
    void ClearField(int column, int row);
    void ClearFieldByPtr(ISOFIELD* field);
    void ClearFieldByIndex(int index);

    // ---- swapping and shifting ----
    bool SwapFields(int column1, int row1, int column2, int row2);
    // Starts moving a column (rightwards: towards row 0) or a row (rightwards: towards the last
    // column) by one field over durationMs; the contents move when it ends. False while one runs.
    bool ShiftColumn(int column, bool rightwards, uint32_t durationMs);
    bool ShiftRow(int row, bool rightwards, uint32_t durationMs);
    bool IsShifting() const { return shiftActive_; }
    // A shift runs and its time has not run out on the game clock (Process may not have seen its
    // end yet; the contents move at the first Process after it).
    bool ShiftRunning(uint32_t now) const;
    // Completes a shift whose time has run out (what the next Process would do), so that what
    // stands where is read as the game clock says.
    void Settle();
    bool MoveFieldContent(int toColumn, int toRow, int fromColumn, int fromRow);

    // ---- per frame ----
    virtual void Process();
    virtual void Draw() {}
    const std::vector<ISOOBJECT*>& DrawList() const { return drawList_; }
    // The objects of the non-empty fields in collection order (board diagonal by diagonal from the
    // back, each from the left, every field's objects in list order) with their footprints: what
    // the draw list is ordered from.
    void CollectDrawItems(std::vector<ISOOBJECT*>& objects, std::vector<iso::DrawItem>& items) const;

    // ---- picking ----
    ISOFIELD* PickField(int x, int y);
    int PickFieldIndex(int x, int y);
    ISOFIELD* Pick(iso::Point p, int layerFilter, bool useDefaultPolygon, int* column = nullptr,
                   int* row = nullptr, ISOOBJECT** object = nullptr);
    void SetDefaultPickPolygon(const iso::Point polygon[4]);

    // ---- view ----
    void SetOrigin(int x, int y);
    void SetScrollU(int32_t value);
    void SetScrollV(int32_t value);
    void SetStepX(int value);
    void SetStepY(int value);
    void CenterOn(int x, int y);
    iso::Point FieldToScreen(int column, int row) const { return iso::EffectAnchor(geo_, column, row); }
    iso::Point ApplyScroll(iso::Point p) const { return iso::ApplyScroll(geo_, p); }
    void Invalidate() { positionsDirty_ = drawListDirty_ = true; }
    const iso::Geometry& Geometry() const { return geo_; }
    int StepX() const { return geo_.stepX; }
    int StepY() const { return geo_.stepY; }
    int ViewX() const { return viewX_; }
    int ViewY() const { return viewY_; }

    static uint32_t Now() { return PresentationNow(); }

protected:
    // One step of the running shift; the game's engine extends it.
    virtual void Animate();
    // Ends the shift state (between games).
    void ResetShift();
    int32_t EnterFieldIndex() const { return enterFieldIndex_; }
    int32_t LeaveFieldIndex() const { return leaveFieldIndex_; }

private:
    void ComputePositions();
    void RebuildDrawList();
    void Rotate();
    bool ParkInSpare(int column, int row);
    void RestoreSpare(int column, int row);
    static void Relink(ISOFIELD& field);

    iso::Geometry geo_;
    int16_t viewX_ = 0, viewY_ = 0;
    std::vector<std::unique_ptr<ISOFIELD>> fields_;
    bool shiftActive_ = false;
    bool movesForbidden_ = false;
    std::vector<ISOFIELD*> movingFields_;
    int16_t dirX_ = 0, dirY_ = 0;
    uint32_t shiftStart_ = 0, shiftDuration_ = 0;
    int16_t shiftColumn_ = -1, shiftRow_ = -1;
    bool shiftRightwards_ = false;
    int32_t enterFieldIndex_ = -1, leaveFieldIndex_ = -1;
    ISOFIELD spare_;
    std::vector<ISOOBJECT*> drawList_;
    // the input of the last order and scratch space for the next
    std::vector<ISOOBJECT*> lastObjects_, collected_;
    std::vector<iso::DrawItem> lastItems_, items_;
    std::vector<int> order_;
    iso::Point defaultPolygon_[4];
    bool positionsDirty_ = false, drawListDirty_ = true;
};

} // namespace corv
