/*
 * Extends the base engine with timed movement of the stack tile, the carry-over at the end of a
 * shift, hover markers and zoom. Process drives it: it advances the glide and then runs the base
 * pass, while Animate watches for the moment a shift finishes. The glide is a pixel offset on a
 * field that has already been swapped, so the board data is ahead of the picture. Markers change
 * the state of sprites and must be cleared before zooming or emptying the board.
 */
#include "Model/CorvIsoEngine.h"

#include <algorithm>

#include "Base/LogSys.h"
#include "Model/FieldManager.h"
#include "Model/Presentation.h"
#include "Model/SpriteLib.h"

namespace corv {

// Origin and pick polygon are set only by this constructor; the eight-argument one leaves them as
// the base class has them.
CORVISOENGINE::CORVISOENGINE()
    : CORVISOENGINE(9, 9, iso::kStepX, iso::kStepY, iso::kViewWidth, iso::kViewHeight, 0, 0) {
    SetOrigin(iso::kOriginX, iso::kOriginY);
    SetDefaultPickPolygon(iso::kPickPolygon);
}

CORVISOENGINE::CORVISOENGINE(int width, int height, int stepX, int stepY, int viewWidth, int viewHeight,
                             int viewX, int viewY)
    : ISOENGINE(width, height, stepX, stepY, viewWidth, viewHeight, viewX, viewY) {}

// Clearing markers looks their sprites up in the connected library, so that library has to outlive
// the engine.
CORVISOENGINE::~CORVISOENGINE() {
    ClearMarkers();
    LogInfo("CORVISOENGINE removed");
}

void CORVISOENGINE::Connect(FieldManager* fields, SPRITELIB* sprites, SoundEffects* sound,
                            ScreenEffects* effects) {
    fields_ = fields;
    sprites_ = sprites;
    sound_ = sound;
    effects_ = effects;
}

void CORVISOENGINE::Animate() {
    const bool wasActive = IsShifting();
    ISOENGINE::Animate();
    // Passes only in the one call where the shift was running before the base step and is over
    // after it, so figures are carried once per shift.
    if (!wasActive || IsShifting()) return;
    ISOFIELD* leave = GetFieldByIndex(LeaveFieldIndex());
    ISOFIELD* enter = GetFieldByIndex(EnterFieldIndex());
    if (!leave || !enter) return;
    // Figures and walking goal objects pushed off the board come back on the tile pushed in.
    std::vector<ISOOBJECT*> carried;
    // Gathered first, because MoveObject takes objects out of the list being walked.
    for (const auto& o : leave->objects)
        if (o->user && o->user->Definition().type == 1) carried.push_back(o.get());
    for (ISOOBJECT* o : carried)
        MoveObject(o, enter, leave);
    if (carried.empty()) return;
    if (sound_) sound_->PlayFX(kSoundCarriedOver);
    if (effects_) {
        effects_->AddEffectAtField(kEffectCarriedOver, *this, leave);
        if (EFFECT* e = effects_->AddEffectAtField(kEffectCarriedOver, *this, enter)) e->reverse = true;
    }
}

void CORVISOENGINE::Process() {
    UpdateGlide(Now());
    ISOENGINE::Process();
}

// The offset shrinks linearly to zero: with 90 pixels to go and 150 of 300 ms elapsed, moveX is
// 45. The clamp keeps a late call from overshooting, and a duration of 0 counts as arrived at
// once.
void CORVISOENGINE::UpdateGlide(uint32_t now) {
    if (!glideField_) return;
    const int32_t elapsed = static_cast<int32_t>(now - glideStart_);
    double t = glideDuration_ == 0 ? 1.0 : static_cast<double>(elapsed) / glideDuration_;
    t = std::clamp(t, 0.0, 1.0);
    glideField_->moveX = static_cast<int16_t>(glideX_ * (1.0 - t));
    glideField_->moveY = static_cast<int16_t>(glideY_ * (1.0 - t));
    if (t >= 1.0) glideField_ = nullptr;
    Invalidate();
}

bool CORVISOENGINE::MoveStackTile(int fromColumn, int fromRow, int toColumn, int toRow, uint32_t durationMs) {
    if (IsShifting() || !IsInside(fromColumn, fromRow) || !IsInside(toColumn, toRow)) return false;
    // An unfinished glide is ended at its target first; otherwise its offset would stay on the
    // field for good.
    if (glideField_) {
        glideField_->moveX = glideField_->moveY = 0;
        glideField_ = nullptr;
    }
    if (fromColumn == toColumn && fromRow == toRow) return true;
    if (!SwapFields(fromColumn, fromRow, toColumn, toRow)) return false;
    const iso::Point from = iso::FieldAnchor(Geometry(), fromColumn, fromRow);
    const iso::Point to = iso::FieldAnchor(Geometry(), toColumn, toRow);
    // Fetched after the swap, so this is the field now holding the tile. Starting from the offset
    // from - to draws it at its old place.
    glideField_ = GetField(toColumn, toRow);
    glideX_ = static_cast<int16_t>(from.x - to.x);
    glideY_ = static_cast<int16_t>(from.y - to.y);
    glideStart_ = Now();
    glideDuration_ = durationMs;
    // Applies the full offset immediately, so the tile is not seen at its target before the glide
    // starts.
    UpdateGlide(glideStart_);
    return true;
}

// Judged by the time passed in, so it can turn false before the next Process has dropped
// glideField_.
bool CORVISOENGINE::IsAnimating(uint32_t now) const {
    if (ShiftRunning(now)) return true;
    return glideField_ && static_cast<int32_t>(now - glideStart_) < static_cast<int32_t>(glideDuration_);
}

void CORVISOENGINE::SetZoom(int zoom) {
    // Must precede the field manager's zoom: ClearMarkers switches sprites to unzoomed, which
    // would undo the close-up state just given to them.
    ClearMarkers();
    zoom_ = zoom == 1 ? 1 : 0;
    if (fields_) fields_->SetZoom(zoom_);
    if (onZoomChanged) onZoomChanged();
    // Catches markers set by the callback.
    ClearMarkers();
    SetDefaultPickPolygon(zoom_ ? iso::kZoomPickPolygon : iso::kPickPolygon);
}

void CORVISOENGINE::ResetAll() {
    for (int i = 0; i < Width() * Height(); ++i) {
        ISOFIELD* f = i == 0 ? GetField(0, 0) : GetFieldByIndex(i);
        // The id is released while the field still holds it. An id left registered would be
        // refused as taken when the next board is dealt.
        if (f && f->id != -1 && fields_) fields_->ReleaseValidField(f->id);
        ClearFieldByIndex(i);
    }
    glideField_ = nullptr;
    ResetShift();
    ClearMarkers();
}

// Clearing first means at most one marker exists, and that a call with on false, or for a sprite
// not on the field, just removes the old one.
void CORVISOENGINE::SetMarker(int fieldIndex, int spriteId, bool on) {
    if (zoom_ == 1) return;
    ClearMarkers();
    const ISOFIELD* f = GetFieldByIndex(fieldIndex);
    if (!f) return;
    SPRITEBASE* s = nullptr;
    for (const auto& o : f->objects)
        if (!s && o->user && o->user->DefinitionId() == spriteId) s = o->user;
    if (!s || !on) return;
    // The instance id is stored, not the pointer, so ClearMarkers can skip a sprite that the
    // library no longer has.
    markers_.push_back({f->screenX, f->screenY, s->InstanceId(), fieldIndex});
    s->visible = false;
    s->SetDrawVariant(true);
    s->SetZoomed(true);
    s->PlaySlotSoundOnce(8);
}

void CORVISOENGINE::ClearMarkers() {
    for (const MARKER& m : markers_) {
        if (SPRITEBASE* s = sprites_ ? sprites_->GetInstance(m.instanceId) : nullptr) {
            s->visible = true;
            s->SetDrawVariant(false);
            s->SetZoomed(false);
        }
    }
    markers_.clear();
}

// On false, out is left untouched. That includes a valid tile that has no ground object.
bool CORVISOENGINE::GetGroundPolygon(int fieldIndex, iso::Point out[4]) const {
    const ISOFIELD* f = GetFieldByIndex(fieldIndex);
    if (!f || f->id == -1) return false;
    for (const auto& o : f->objects) {
        if (o->layer == ISOLAYER_GROUND) {
            std::copy(o->polygon, o->polygon + 4, out);
            return true;
        }
    }
    return false;
}

// Hides without restoring: making the figures visible again is up to the caller. Goal objects on
// the field stay as they are.
void CORVISOENGINE::HideOtherFigures(const SPRITEBASE* figure) {
    const ISOOBJECT* own = FindObject(figure);
    if (!own) return;
    for (const auto& o : own->field->objects)
        if (o.get() != own && o->kind == ISOKIND_FIGURE && o->user) o->user->visible = false;
}

} // namespace corv
