/*
 * Keeps a grid of heap-allocated fields in row-major order (column + row * width) and turns it
 * into screen positions and a sorted draw list. Changes set two dirty flags; Process advances a
 * running shift, recomputes the positions and then rebuilds the list, so both can lag behind a
 * change until it runs. Shifts run on the presentation clock: fields slide visually first, and
 * their ids and objects rotate by one cell when the time is up. Objects belong to their field's
 * list and point back to that field, so code that moves objects between fields must keep this link
 * correct.
 */
#include "Model/IsoEngine.h"

#include <algorithm>

#include "Base/LogSys.h"
#include "Base/Timer.h"
#include "Model/SpriteBase.h"

namespace corv {

namespace {

// Keeps the low 16 bits, so a value outside -32768..32767 wraps: 40000 becomes -25536.
int16_t I16(int32_t v) {
    return static_cast<int16_t>(v);
}

// The object's footprint on the screen (field anchor + offset + walk displacement + vertex).
iso::DrawItem Footprint(const ISOOBJECT& o) {
    iso::DrawItem item;
    item.layer = o.layer;
    // Sums in int and narrows once per vertex. The field's own moveX and moveY are left out, so a
    // sliding shift leaves the footprint, and with it the draw order, unchanged.
    const int bx = o.field->screenX + o.offsetX + o.moveX;
    const int by = o.field->screenY + o.offsetY + o.moveY;
    for (int k = 0; k < 4; ++k)
        item.poly[k] = {I16(bx + o.polygon[k].x), I16(by + o.polygon[k].y)};
    return item;
}

} // namespace

namespace {
uint32_t gClockOffset = 0;
} // namespace

uint32_t PresentationNow() {
    // Unsigned addition wraps at 2^32, so callers compare times by their difference and not by
    // size.
    return static_cast<uint32_t>(GameClock().Now()) + gClockOffset;
}

void SetPresentationClockOffset(uint32_t offset) {
    gClockOffset = offset;
}

ISOENGINE::ISOENGINE(int width, int height, int stepX, int stepY, int viewWidth, int viewHeight, int viewX,
                     int viewY) {
    LogInfo("ISOENGINE::ISOENGINE: initialize...");
    // Both sides are held to 1..64, so the grid has at least one field and the index arithmetic
    // stays small.
    geo_.width = I16(std::clamp(width, 1, 64));
    geo_.height = I16(std::clamp(height, 1, 64));
    geo_.stepX = I16(stepX);
    geo_.stepY = I16(stepY);
    geo_.viewWidth = I16(viewWidth);
    geo_.viewHeight = I16(viewHeight);
    geo_.originX = geo_.originY = 0;
    viewX_ = I16(viewX);
    viewY_ = I16(viewY);
    // Every cell gets its own field here, and later code swaps or refills fields but does not
    // remove them, which is why they are dereferenced without a null check.
    fields_.resize(static_cast<size_t>(geo_.width) * geo_.height);
    for (auto& f : fields_)
        f = std::make_unique<ISOFIELD>();
    ComputePositions();
    drawListDirty_ = true;
}

ISOENGINE::~ISOENGINE() {
    LogInfo("ISOENGINE::~ISOENGINE: removed.");
}

bool ISOENGINE::IsInside(int column, int row) const {
    return column >= 0 && row >= 0 && column < geo_.width && row < geo_.height;
}

ISOFIELD* ISOENGINE::GetField(int column, int row) const {
    if (!IsInside(column, row)) {
        LogError("ERROR! ISOENGINE::GetField: field %d,%d out of bounds! (gamefield is %d x %d)", column, row,
                 geo_.width, geo_.height);
        return nullptr;
    }
    return fields_[static_cast<size_t>(column + row * geo_.width)].get();
}

// Returns -1 both for an empty field and for a position outside the grid; only the latter is
// logged.
int32_t ISOENGINE::GetFieldID(int column, int row) const {
    if (!IsInside(column, row)) {
        LogError("ERROR! ISOENGINE::GetFieldID: field %d,%d out of bounds! (gamefield is %d x %d)", column,
                 row, geo_.width, geo_.height);
        return -1;
    }
    return fields_[static_cast<size_t>(column + row * geo_.width)]->id;
}

ISOFIELD* ISOENGINE::GetFieldByIndex(int index) const {
    if (index <= 0 || index >= geo_.width * geo_.height) return nullptr;
    return fields_[static_cast<size_t>(index)].get();
}

// Inverts the row-major index: with a width of 9, index 20 gives column 2 and row 2. On a miss
// column and row keep their old values.
bool ISOENGINE::FindField(const ISOFIELD* field, int& column, int& row) const {
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].get() == field) {
            column = static_cast<int>(i) % geo_.width;
            row = static_cast<int>(i) / geo_.width;
            return true;
        }
    }
    return false;
}

// Scans in index order and returns the first match, so searching for -1 yields the first empty
// field.
ISOFIELD* ISOENGINE::FindFieldByID(int32_t id, int* index) const {
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i]->id == id) {
            if (index) *index = static_cast<int>(i);
            return fields_[i].get();
        }
    }
    if (index) *index = -1;
    return nullptr;
}

int ISOENGINE::FindFieldIndexByID(int32_t id) const {
    int index = -1;
    FindFieldByID(id, &index);
    return index;
}

bool ISOENGINE::SetFieldID(int column, int row, int32_t id) {
    if (!IsInside(column, row)) return false;
    fields_[static_cast<size_t>(column + row * geo_.width)]->id = id;
    // CollectDrawItems skips fields with id -1, so a new id can make objects already on the field
    // appear in the draw list.
    Invalidate();
    return true;
}

// ---- objects -----------------------------------------------------------------------------------

ISOOBJECT* ISOENGINE::AddObject(int column, int row) {
    if (!IsInside(column, row)) {
        LogError("ERROR! ISOENGINE::AddObject: fieldpos %d,%d out of bounds!", column, row);
        return nullptr;
    }
    ISOFIELD& f = *fields_[static_cast<size_t>(column + row * geo_.width)];
    // The object lives on the heap, so the returned pointer stays valid when the list grows or the
    // object changes fields. It ends when the object is removed or its field is cleared.
    f.objects.push_back(std::make_unique<ISOOBJECT>());
    ISOOBJECT* o = f.objects.back().get();
    o->field = &f;
    drawListDirty_ = true;
    return o;
}

ISOOBJECT* ISOENGINE::FindObject(const SPRITEBASE* user) const {
    // A freshly added object has a null user, so without this test a null argument would match it.
    if (!user) return nullptr;
    for (const auto& f : fields_)
        for (const auto& o : f->objects)
            if (o->user == user) return o.get();
    return nullptr;
}

SPRITEBASE* ISOENGINE::RemoveObjectBySpriteID(int32_t spriteId) {
    for (const auto& f : fields_) {
        for (auto it = f->objects.begin(); it != f->objects.end(); ++it) {
            // The user is read before the erase, because erasing frees the object that holds the
            // pointer. The sprite itself is not freed.
            SPRITEBASE* user = (*it)->user;
            if (user && user->DefinitionId() == spriteId) {
                f->objects.erase(it);
                drawListDirty_ = true;
                return user;
            }
        }
    }
    return nullptr;
}

bool ISOENGINE::RemoveObject(const SPRITEBASE* user) {
    ISOOBJECT* o = FindObject(user);
    if (!o) return false;
    auto& list = o->field->objects;
    // The search relies on o->field naming the list that really holds o; Relink and MoveObject
    // keep that true. The draw list still holds the raw pointer until the next Process.
    list.erase(std::find_if(list.begin(), list.end(), [o](const auto& p) { return p.get() == o; }));
    drawListDirty_ = true;
    return true;
}

bool ISOENGINE::MoveObject(ISOOBJECT* object, ISOFIELD* destination, ISOFIELD* source) {
    drawListDirty_ = true;
    if (!destination || !source) {
        LogError("ERROR! ISOENGINE::MoveObject: could not move object. source field is: (%p)  destination "
                 "field is: (%p)",
                 static_cast<void*>(source), static_cast<void*>(destination));
        return false;
    }
    auto it = std::find_if(source->objects.begin(), source->objects.end(),
                           [object](const auto& p) { return p.get() == object; });
    if (it == source->objects.end()) return false;
    // Ownership is taken out before the erase, which would otherwise destroy the object. It is
    // then appended, so it comes last in the destination's list, even when source and destination
    // are the same field.
    std::unique_ptr<ISOOBJECT> held = std::move(*it);
    source->objects.erase(it);
    held->field = destination;
    destination->objects.push_back(std::move(held));
    return true;
}

bool ISOENGINE::MoveUserObject(const SPRITEBASE* user, int column, int row) {
    ISOOBJECT* o = FindObject(user);
    if (!o || !IsInside(column, row)) return false;
    // The object's walk displacement is kept, so a caller ending a walk clears it separately with
    // ResetObjectMove.
    const bool moved = MoveObject(o, fields_[static_cast<size_t>(column + row * geo_.width)].get(), o->field);
    Invalidate();
    return moved;
}

void ISOENGINE::SetObjectMove(const SPRITEBASE* user, int x, int y) {
    if (ISOOBJECT* o = FindObject(user)) {
        o->moveX = I16(x);
        o->moveY = I16(y);
    }
    // A walk changes only the object's footprint, not any field position, so re-sorting is enough.
    drawListDirty_ = true;
}

void ISOENGINE::ResetObjectMove(const SPRITEBASE* user) {
    if (ISOOBJECT* o = FindObject(user)) o->moveX = o->moveY = 0;
    // Process turns this flag into a draw list rebuild as well, so the cleared walk also reaches
    // the order.
    positionsDirty_ = true;
}

void ISOENGINE::ClearField(int column, int row) {
    if (IsInside(column, row)) ClearFieldByPtr(fields_[static_cast<size_t>(column + row * geo_.width)].get());
}

void ISOENGINE::ClearFieldByPtr(ISOFIELD* field) {
    if (!field) return;
    // A field with id -1 is left as it is, including any objects added to it before it received an
    // id.
    if (field->id != -1) {
        field->id = -1;
        field->screenX = field->screenY = 0;
        field->objects.clear();
    }
    positionsDirty_ = true;
    drawListDirty_ = true;
}

void ISOENGINE::ClearFieldByIndex(int index) {
    if (index >= 0 && index < geo_.width * geo_.height)
        ClearFieldByPtr(fields_[static_cast<size_t>(index)].get());
}

// ---- swapping and shifting ---------------------------------------------------------------------

bool ISOENGINE::SwapFields(int column1, int row1, int column2, int row2) {
    if (shiftActive_ || !IsInside(column1, row1) || !IsInside(column2, row2)) return false;
    // Swaps the field objects themselves, so ids and contents travel along and the back pointers
    // stay valid without Relink. This is refused during a shift because movingFields_ holds the
    // fields captured at its start, and a swap could carry one out of the line.
    std::swap(fields_[static_cast<size_t>(column1 + row1 * geo_.width)],
              fields_[static_cast<size_t>(column2 + row2 * geo_.width)]);
    Invalidate();
    // The swapped fields still carry each other's coordinates, so they are corrected at once and
    // picking works before the next Process.
    ComputePositions();
    return true;
}

bool ISOENGINE::ShiftColumn(int column, bool rightwards, uint32_t durationMs) {
    if (shiftActive_ || column < 0 || column >= geo_.width) return false;
    shiftDuration_ = durationMs;
    shiftActive_ = true;
    shiftRightwards_ = rightwards;
    shiftColumn_ = I16(column);
    shiftRow_ = -1;
    const int h = geo_.height, w = geo_.width;
    if (rightwards) {
        // One row less raises column - row and lowers column + row, so on the screen the content
        // goes one stepX right and one stepY up.
        dirX_ = 1;
        dirY_ = -1;
        // Marks where the content of the last row ends up, and the next line where the content of
        // row 1 does. On a 9 x 9 board with column 3 these are index 66 (row 7) and index 3 (row
        // 0).
        enterFieldIndex_ = column + (h - 2) * w;
        leaveFieldIndex_ = column;
    } else {
        dirX_ = -1;
        dirY_ = 1;
        enterFieldIndex_ = column + w;
        leaveFieldIndex_ = column + (h - 1) * w;
    }
    movingFields_.clear();
    for (int r = 0; r < h; ++r)
        movingFields_.push_back(fields_[static_cast<size_t>(column + r * w)].get());
    shiftStart_ = Now();
    return true;
}

bool ISOENGINE::ShiftRow(int row, bool rightwards, uint32_t durationMs) {
    if (shiftActive_ || row < 0 || row >= geo_.height) return false;
    shiftDuration_ = durationMs;
    shiftActive_ = true;
    shiftRightwards_ = rightwards;
    shiftRow_ = I16(row);
    shiftColumn_ = -1;
    const int w = geo_.width;
    if (rightwards) {
        dirX_ = 1;
        dirY_ = 1;
        // On a width of 9 with row 2, the content of column 0 ends at index 19 and that of column
        // 7 at index 26.
        enterFieldIndex_ = 1 + row * w;
        leaveFieldIndex_ = (w - 1) + row * w;
    } else {
        dirX_ = -1;
        dirY_ = -1;
        enterFieldIndex_ = (w - 2) + row * w;
        leaveFieldIndex_ = row * w;
    }
    movingFields_.clear();
    for (int c = 0; c < w; ++c)
        movingFields_.push_back(fields_[static_cast<size_t>(c + row * w)].get());
    shiftStart_ = Now();
    return true;
}

bool ISOENGINE::ShiftRunning(uint32_t now) const {
    // The signed difference survives the clock's wrap: from start 0xFFFFFF00 to now 0x00000100 is
    // 512 ms, so a 600 ms shift still runs. This holds for spans below 2^31 ms.
    return shiftActive_ && static_cast<int32_t>(now - shiftStart_) < static_cast<int32_t>(shiftDuration_);
}

void ISOENGINE::Settle() {
    // Animate reads the clock again, finds the full time elapsed and so goes straight to Rotate.
    // Being virtual, it also runs the derived engine's extension.
    if (shiftActive_ && !ShiftRunning(Now())) Animate();
}

void ISOENGINE::Animate() {
    Invalidate();
    // Blocks MoveFieldContent while the fields slide.
    movesForbidden_ = true;
    const int32_t elapsed = static_cast<int32_t>(Now() - shiftStart_);
    // A zero duration counts as finished and avoids the division. A clock behind the start gives a
    // negative value, which the clamp turns into 0.
    double t = shiftDuration_ == 0 ? 1.0 : static_cast<double>(elapsed) / shiftDuration_;
    t = std::clamp(t, 0.0, 1.0);
    for (ISOFIELD* f : movingFields_) {
        // Halfway through with stepX 40 and dirX_ -1 the slide is -20 pixels; fractions are cut
        // towards zero.
        f->moveX = I16(static_cast<int>(t * geo_.stepX * dirX_));
        f->moveY = I16(static_cast<int>(t * geo_.stepY * dirY_));
    }
    if (t < 1.0) return;
    for (ISOFIELD* f : movingFields_)
        f->moveX = f->moveY = 0;
    // Has to be lifted before Rotate, whose MoveFieldContent calls would otherwise all be refused.
    // The slide is already zeroed, so the contents do not appear displaced twice.
    movesForbidden_ = false;
    Rotate();
    movingFields_.clear();
    shiftActive_ = false;
}

// Drops a running shift without rotating, so the contents stay in their starting cells. Anything
// parked in the spare field is freed.
void ISOENGINE::ResetShift() {
    for (ISOFIELD* f : movingFields_)
        f->moveX = f->moveY = 0;
    movingFields_.clear();
    shiftActive_ = false;
    movesForbidden_ = false;
    dirX_ = dirY_ = 0;
    shiftStart_ = shiftDuration_ = 0;
    shiftColumn_ = shiftRow_ = -1;
    enterFieldIndex_ = -1;
    spare_.id = -1;
    spare_.objects.clear();
    Invalidate();
}

void ISOENGINE::Relink(ISOFIELD& field) {
    // The lists are swapped between fields, which does not touch the objects, so their back
    // pointers must be set afterwards.
    for (auto& o : field.objects)
        o->field = &field;
}

bool ISOENGINE::ParkInSpare(int column, int row) {
    ISOFIELD* f = GetField(column, row);
    // An id of -1 marks the spare as free, so only one field's content can be parked at a time.
    if (!f || spare_.id != -1) return false;
    spare_.id = f->id;
    spare_.screenX = f->screenX;
    spare_.screenY = f->screenY;
    spare_.moveX = f->moveX;
    spare_.moveY = f->moveY;
    std::swap(spare_.objects, f->objects);
    Relink(spare_);
    Relink(*f);
    // Marks the field as empty, which MoveFieldContent demands of its target.
    f->id = -1;
    return true;
}

void ISOENGINE::RestoreSpare(int column, int row) {
    ISOFIELD* f = GetField(column, row);
    // The target must have been emptied by the last move of the rotation, or its content would be
    // overwritten.
    if (!f || f->id != -1) return;
    f->id = spare_.id;
    std::swap(f->objects, spare_.objects);
    Relink(*f);
    Relink(spare_);
    spare_.id = -1;
}

bool ISOENGINE::MoveFieldContent(int toColumn, int toRow, int fromColumn, int fromRow) {
    if (movesForbidden_ || !IsInside(toColumn, toRow) || !IsInside(fromColumn, fromRow)) return false;
    ISOFIELD& to = *fields_[static_cast<size_t>(toColumn + toRow * geo_.width)];
    ISOFIELD& from = *fields_[static_cast<size_t>(fromColumn + fromRow * geo_.width)];
    if (to.id != -1) return false;
    // Only the id and the objects change cells; position and slide stay with the field. Moving an
    // empty field's content is allowed and leaves the target empty.
    to.id = from.id;
    from.id = -1;
    std::swap(to.objects, from.objects);
    Relink(to);
    Relink(from);
    Invalidate();
    return true;
}

void ISOENGINE::Rotate() {
    const int w = geo_.width, h = geo_.height;
    if (shiftColumn_ >= 0) {
        const int c = shiftColumn_;
        if (shiftRightwards_) {
            // Parks the end that falls off, then works away from it, so each move fills the cell
            // emptied by the one before. Rows A, B, C, D become B, C, D, A; the other direction
            // gives D, A, B, C.
            if (!ParkInSpare(c, 0)) return;
            for (int i = 1; i < h; ++i)
                MoveFieldContent(c, i - 1, c, i);
            RestoreSpare(c, h - 1);
        } else {
            if (!ParkInSpare(c, h - 1)) return;
            for (int i = h - 2; i >= 0; --i)
                MoveFieldContent(c, i + 1, c, i);
            RestoreSpare(c, 0);
        }
    } else if (shiftRow_ >= 0) {
        const int r = shiftRow_;
        if (shiftRightwards_) {
            if (!ParkInSpare(w - 1, r)) return;
            for (int i = w - 2; i >= 0; --i)
                MoveFieldContent(i + 1, r, i, r);
            RestoreSpare(0, r);
        } else {
            if (!ParkInSpare(0, r)) return;
            for (int i = 1; i < w; ++i)
                MoveFieldContent(i - 1, r, i, r);
            RestoreSpare(w - 1, r);
        }
    }
}

// ---- per frame ---------------------------------------------------------------------------------

void ISOENGINE::Process() {
    // The order matters: Animate may rotate contents and sets the dirty flags, and the footprints
    // read the positions computed next.
    if (shiftActive_) Animate();
    if (positionsDirty_) {
        positionsDirty_ = false;
        ComputePositions();
        drawListDirty_ = true;
    }
    if (drawListDirty_) {
        drawListDirty_ = false;
        RebuildDrawList();
    }
}

void ISOENGINE::ComputePositions() {
    for (int r = 0; r < geo_.height; ++r) {
        for (int c = 0; c < geo_.width; ++c) {
            ISOFIELD& f = *fields_[static_cast<size_t>(c + r * geo_.width)];
            // With origin and scroll at 0 and steps of 40 and 20, column 2, row 1 lies at x = 40 +
            // 340 = 380 and y = 2 * 20 - 40 = 0.
            const iso::Point p = iso::FieldAnchor(geo_, c, r);
            f.screenX = p.x;
            f.screenY = p.y;
        }
    }
}

void ISOENGINE::CollectDrawItems(std::vector<ISOOBJECT*>& objects, std::vector<iso::DrawItem>& items) const {
    objects.clear();
    items.clear();
    const int w = geo_.width, h = geo_.height;
    // Fields with the same column + row share a diagonal. A 9 x 9 board ends at diagonal 16,
    // within the bound of 17.
    for (int d = 0; d < 2 * h; ++d) {
        for (int j = 0; j < w; ++j) {
            const int r = d - j;
            if (r < 0 || r >= h) continue;
            const ISOFIELD& f = *fields_[static_cast<size_t>(j + r * w)];
            if (f.id == -1) continue;
            for (const auto& o : f.objects) {
                // Both vectors grow together, so one index names the same object in each;
                // RebuildDrawList relies on this to turn order_ into pointers.
                objects.push_back(o.get());
                items.push_back(Footprint(*o));
            }
        }
    }
}

void ISOENGINE::RebuildDrawList() {
    CollectDrawItems(collected_, items_);
    // The order depends on the footprints alone: while a shift slides whole fields (their slide is
    // not part of the footprint) and nothing walks, the order of the last rebuild still holds.
    if (collected_ != lastObjects_ || items_ != lastItems_) {
        iso::DrawOrder(items_, order_);
        // The swap keeps this input for the next comparison without copying, so the sorted
        // pointers are read from lastObjects_ below.
        lastObjects_.swap(collected_);
        lastItems_.swap(items_);
        drawList_.clear();
        for (int i : order_)
            drawList_.push_back(lastObjects_[static_cast<size_t>(i)]);
    }
}

// ---- picking -----------------------------------------------------------------------------------

ISOFIELD* ISOENGINE::Pick(iso::Point p, int layerFilter, bool useDefaultPolygon, int* column, int* row,
                          ISOOBJECT** object) {
    // Returns the first hit in row-major order, not the frontmost object. Walks and shift slides
    // are not added, and points exactly on an edge miss.
    if (object) *object = nullptr;
    for (int r = 0; r < geo_.height; ++r) {
        for (int c = 0; c < geo_.width; ++c) {
            ISOFIELD& f = *fields_[static_cast<size_t>(c + r * geo_.width)];
            bool matching = false;
            for (const auto& o : f.objects) {
                if (layerFilter != -1 && o->layer != layerFilter) continue;
                matching = true;
                iso::Point poly[4];
                for (int k = 0; k < 4; ++k)
                    poly[k] = {I16(f.screenX + o->offsetX + o->polygon[k].x),
                               I16(f.screenY + o->offsetY + o->polygon[k].y)};
                if (iso::PointInPolygon(poly, 4, p)) {
                    if (column) *column = c;
                    if (row) *row = r;
                    if (object) *object = o.get();
                    return &f;
                }
            }
            // The default polygon stands in only for a field with no object on the wanted layer. A
            // hit through it leaves object null.
            if (matching || !useDefaultPolygon) continue;
            iso::Point poly[4];
            for (int k = 0; k < 4; ++k)
                poly[k] = {I16(f.screenX + defaultPolygon_[k].x), I16(f.screenY + defaultPolygon_[k].y)};
            if (iso::PointInPolygon(poly, 4, p)) {
                if (column) *column = c;
                if (row) *row = r;
                return &f;
            }
        }
    }
    return nullptr;
}

ISOFIELD* ISOENGINE::PickField(int x, int y) {
    return Pick({I16(x), I16(y)}, 0, true);
}

int ISOENGINE::PickFieldIndex(int x, int y) {
    int c = -1, r = -1;
    // The condition is evaluated first, so c and r are read only after Pick has set them.
    return Pick({I16(x), I16(y)}, 0, true, &c, &r) ? c + r * geo_.width : -1;
}

void ISOENGINE::SetDefaultPickPolygon(const iso::Point polygon[4]) {
    std::copy(polygon, polygon + 4, defaultPolygon_);
}

// ---- view --------------------------------------------------------------------------------------

void ISOENGINE::SetOrigin(int x, int y) {
    geo_.originX = I16(x);
    geo_.originY = I16(y);
    Invalidate();
}

void ISOENGINE::SetScrollU(int32_t value) {
    geo_.scrollU = iso::ClampScroll(geo_, value);
    // Setting this flag alone is enough, because Process rebuilds the draw list after recomputing
    // positions.
    positionsDirty_ = true;
}

void ISOENGINE::SetScrollV(int32_t value) {
    geo_.scrollV = iso::ClampScroll(geo_, value);
    positionsDirty_ = true;
}

void ISOENGINE::SetStepX(int value) {
    geo_.stepX = I16(value);
    // The scroll limits depend on the steps, so both values are clamped again. With width 9, view
    // 800 x 600 and stepY 40, lowering stepX from 80 to 40 cuts the limit from 640 - 560 = 80 to
    // 320 - 280 = 40.
    SetScrollU(geo_.scrollU);
    SetScrollV(geo_.scrollV);
}

void ISOENGINE::SetStepY(int value) {
    geo_.stepY = I16(value);
    SetScrollU(geo_.scrollU);
    SetScrollV(geo_.scrollV);
}

void ISOENGINE::CenterOn(int x, int y) {
    int32_t u = 0, v = 0;
    // Takes unscrolled coordinates. In an 800 x 600 view the point 500,360 gives u = 80 and v =
    // -20 before clamping, which puts it at 500 - 80 - 20 = 400 and 360 - 80 + 20 = 300, the
    // middle. Near the board's limits the clamp leaves it off centre.
    iso::CenterScroll(geo_, x, y, u, v);
    SetScrollU(u);
    SetScrollV(v);
}

} // namespace corv
