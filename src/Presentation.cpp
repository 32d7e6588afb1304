// Headless presentation: keeps the field ids, the view and the running animations against the game
// clock so that the rules see the same answers as with the drawing classes.
#include "Presentation.h"

#include <cmath>
#include <cstdlib>

#include "Base/Timer.h"
#include "MapField.h"

namespace {

uint32_t ClockNow() {
    return static_cast<uint32_t>(GameClock().Now());
}

// True while a stamp set by StampAfter lies ahead (wrap-around safe).
bool Running(uint32_t end) {
    // Zero means no stamp. The signed difference keeps the order across the 32-bit wrap while the
    // end lies less than 2^31 ms ahead: end 5 seen at 4294967291 gives 10, still running.
    return end != 0 && static_cast<int32_t>(end - ClockNow()) > 0;
}

uint32_t StampAfter(uint32_t ms) {
    const uint32_t t = ClockNow() + ms;
    // Running reads 0 as nothing running, so a sum that wraps to exactly 0 is moved on by one.
    return t == 0 ? 1 : t;
}

QUISND gHeadlessSound;
QUISND* gSound = &gHeadlessSound;

} // namespace

// ---- ISOENGINE ---------------------------------------------------------------------------------

ISOENGINE::ISOENGINE(int cols, int rows, int fieldW, int fieldH, int screenW, int screenH, int x0, int y0)
    : cols_(cols < 1 ? 1 : (cols > 16 ? 16 : cols)), rows_(rows < 1 ? 1 : (rows > 16 ? 16 : rows)),
      fieldW_(fieldW), fieldH_(fieldH), screenW_(screenW), screenH_(screenH), x0_(x0), y0_(y0) {
    // Clears all 256 entries, not just the cols by rows in use, with -1 meaning no field. Clamping
    // both sizes to 1..16 above keeps row * cols_ + col inside the array for any place on the
    // grid.
    for (int& id : ids_)
        id = -1;
}

void ISOENGINE::RemoveAllFields() {
    for (int& id : ids_)
        id = -1;
    highlighted_ = -1;
}

bool ISOENGINE::CreateField(int col, int row, int preferredId) {
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return false;
    int& slot = ids_[row * cols_ + col];
    if (slot >= 0) return true;
    const int n = cols_ * rows_;
    auto taken = [&](int id) {
        for (int i = 0; i < n; ++i)
            if (ids_[i] == id) return true;
        return false;
    };
    int id = preferredId >= 0 ? preferredId : 0;
    // Ids stay unique because FindField stops at the first match. With 7 and 8 in use, a preferred
    // 7 ends as 9.
    while (taken(id))
        ++id;
    slot = id;
    return true;
}

int ISOENGINE::GetFieldId(int col, int row) const {
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return -1;
    return ids_[row * cols_ + col];
}

bool ISOENGINE::FindField(int id, int& col, int& row) const {
    if (id < 0) return false;
    for (int i = 0; i < cols_ * rows_; ++i) {
        if (ids_[i] == id) {
            col = i % cols_;
            row = i / cols_;
            return true;
        }
    }
    return false;
}

int ISOENGINE::FieldAtScreen(int x, int y) const {
    // Diamond projection: the field (col, row) is centred at
    // (screenW/2 + x0 + (col - row) * fieldW/2, 100 + y0 + (col + row) * fieldH/2).
    const double hw = fieldW_ / 2.0, hh = fieldH_ / 2.0;
    // Adding and subtracting the two undoes the projection. With 64 by 32 fields, a 640 wide
    // screen and origin 0, the point (352, 148) gives u = 1 and v = 3, hence column 2, row 1.
    const double u = (x - (screenW_ / 2.0 + x0_)) / hw; // col - row
    const double v = (y - (100.0 + y0_)) / hh;          // col + row
    // Rounds to the nearest centre; a cast alone would pull -0.6 up to 0 and let points outside
    // the grid hit its edge fields.
    const int col = static_cast<int>(std::lround((u + v) / 2.0));
    const int row = static_cast<int>(std::lround((v - u) / 2.0));
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return -1;
    return row * cols_ + col;
}

bool ISOENGINE::AddObject(int col, int row, const ISOOBJECT&) {
    return GetFieldId(col, row) >= 0;
}

void ISOENGINE::RemoveObject(int) {}

void ISOENGINE::HighlightField(int col, int row, bool on) {
    // One field at most is highlighted, so switching one on replaces the last, and switching off a
    // field that is no longer the highlighted one changes nothing.
    const int f = row * cols_ + col;
    if (on)
        highlighted_ = f;
    else if (highlighted_ == f)
        highlighted_ = -1;
}

void ISOENGINE::ClearHighlights() {
    highlighted_ = -1;
}

// ---- CORVISOENGINE -----------------------------------------------------------------------------

bool CORVISOENGINE::AnimateStackTile(int fromCol, int fromRow, int toCol, int toRow, uint32_t ms) {
    if (fromCol < 0 || fromRow < 0 || fromCol >= cols_ || fromRow >= rows_) return false;
    if (toCol < 0 || toRow < 0 || toCol >= cols_ || toRow >= rows_) return false;
    int& from = ids_[fromRow * cols_ + fromCol];
    int& to = ids_[toRow * cols_ + toCol];
    // With both positions equal the move is skipped, as it would erase the tile's id, yet the
    // animation time still runs.
    if (&from != &to) {
        if (to >= 0) return false;
        to = from;
        from = -1;
    }
    // The ids have already moved; only this stamp stands for the animation, and 0 ms leaves none
    // running.
    stackEnd_ = ms ? StampAfter(ms) : 0;
    return true;
}

bool CORVISOENGINE::AnimateShift(int col, int row, int dCol, int dRow, uint32_t ms) {
    if ((dCol == 0) == (dRow == 0) || dCol < -1 || dCol > 1 || dRow < -1 || dRow > 1) return false;
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return false;
    // Every field of the line moves one step; the last one lands on the opposite ring field,
    // where it becomes the new stack tile.
    int carry = ids_[row * cols_ + col];
    // The start empties and each field takes its predecessor's id. On 9 columns, a push from
    // column 0 with dCol 1 puts the stack tile in column 1 and the tile of column 7 in column 8.
    ids_[row * cols_ + col] = -1;
    int c = col, r = row;
    for (;;) {
        c += dCol;
        r += dRow;
        if (c < 0 || r < 0 || c >= cols_ || r >= rows_) return false;
        int& slot = ids_[r * cols_ + c];
        const int next = slot;
        slot = carry;
        carry = next;
        // Tested after the store, so the ring field receives the pushed out tile; the id it held
        // before stays in carry and is discarded.
        if (c == 0 || r == 0 || c == cols_ - 1 || r == rows_ - 1) break;
    }
    shiftEnd_ = ms ? StampAfter(ms) : 0;
    return true;
}

bool CORVISOENGINE::IsShiftRunning() const {
    return Running(shiftEnd_);
}

bool CORVISOENGINE::IsStackAnimRunning() const {
    return Running(stackEnd_);
}

// ---- FieldManager ------------------------------------------------------------------------------

bool FieldManager::LoadTileInfo(const char*) {
    return true;
}

bool FieldManager::SetFieldGraphic(int col, int row, int graphic) {
    if (col < 0 || row < 0 || col >= 16 || row >= 16) return false;
    // Rows are 16 apart here whatever the engine's column count, so this index differs from the
    // engine's on narrower grids.
    graphic_[row * 16 + col] = graphic;
    return true;
}

bool FieldManager::PlaceFigure(int figureId, int col, int row) {
    return figureId >= 0 && figureId < 4 && col >= 0 && row >= 0 && col < 16 && row < 16;
}

bool FieldManager::OpenWall(int col, int row, int wallIndex, uint32_t) {
    return col >= 0 && row >= 0 && col < 16 && row < 16 && wallIndex >= 0 && wallIndex <= 3;
}

int FieldManager::GraphicAt(int col, int row) const {
    if (col < 0 || row < 0 || col >= 16 || row >= 16) return -1;
    return graphic_[row * 16 + col];
}

// ---- SPRITELIB ---------------------------------------------------------------------------------

int SPRITELIB::NewInstance(int spriteId) {
    if (spriteId < 0) return -1;
    for (int i = 0; i < SPRITE_INSTANCES; ++i) {
        // A negative sprite marks a free place. The lowest one is reused, so a handle kept after
        // DeleteInstance may later name another sprite.
        if (inst_[i].sprite < 0) {
            inst_[i].sprite = spriteId;
            inst_[i].walkEnd = 0;
            return i;
        }
    }
    return -1;
}

void SPRITELIB::DeleteInstance(int handle) {
    if (handle >= 0 && handle < SPRITE_INSTANCES) inst_[handle] = Instance{};
}

void SPRITELIB::DeleteAll() {
    for (Instance& i : inst_)
        i = Instance{};
    // Figure walks are held apart from the instances and would otherwise run on after the clear.
    for (uint32_t& w : figureWalkEnd_)
        w = 0;
}

int SPRITELIB::FrameWidth(int spriteId) const {
    return spriteId >= 0 ? 45 : 0;
}

int SPRITELIB::FrameHeight(int spriteId) const {
    return spriteId >= 0 ? 41 : 0;
}

bool SPRITELIB::WalkFigure(int figureId, int direction, uint32_t ms) {
    // A figure still walking refuses a second walk, so its end time stands; WalkInstance instead
    // restarts the time.
    if (figureId < 0 || figureId >= 4 || IsFigureWalking(figureId)) return false;
    if (direction != BOUND_N && direction != BOUND_E && direction != BOUND_S && direction != BOUND_W)
        return false;
    figureWalkEnd_[figureId] = StampAfter(ms);
    return true;
}

bool SPRITELIB::IsFigureWalking(int figureId) const {
    return figureId >= 0 && figureId < 4 && Running(figureWalkEnd_[figureId]);
}

bool SPRITELIB::PlayFigureAnimation(int figureId, int animation) {
    return figureId >= 0 && figureId < 4 && animation >= 0;
}

bool SPRITELIB::WalkInstance(int handle, int direction, uint32_t ms) {
    if (handle < 0 || handle >= SPRITE_INSTANCES || inst_[handle].sprite < 0) return false;
    if (direction != BOUND_N && direction != BOUND_E && direction != BOUND_S && direction != BOUND_W)
        return false;
    inst_[handle].walkEnd = StampAfter(ms);
    return true;
}

bool SPRITELIB::IsInstanceWalking(int handle) const {
    return handle >= 0 && handle < SPRITE_INSTANCES && Running(inst_[handle].walkEnd);
}

void SPRITELIB::SetEffect(int, int, int, int) {}

int SPRITELIB::LiveInstances() const {
    int n = 0;
    for (const Instance& i : inst_)
        if (i.sprite >= 0) ++n;
    return n;
}

// ---- sounds and effects ------------------------------------------------------------------------

bool QUISND::Play(int bank, int soundId, int) {
    ++played_;
    lastBank_ = bank;
    lastSound_ = soundId;
    return true;
}

bool EFFECTS::Spawn(const char* container, int, int, int) {
    if (!container) return false;
    ++spawned_;
    return true;
}

QUISND* GetSoundPlayer() {
    return gSound;
}

void SetSoundPlayer(QUISND* player) {
    // Null brings back the built-in player, so GetSoundPlayer never returns null. The pointer is
    // only borrowed: a player must be replaced here before it is destroyed.
    gSound = player ? player : &gHeadlessSound;
}
