/*
 * Runs one sprite on the library's clock, turning a state number into an animation sequence and a
 * walk into a growing pixel displacement. Update applies a due delayed state first, then idle, the
 * return to standing, the walk and the blink. StartWalk records the target field and a direction,
 * UpdateWalk shifts the object on the board, and FinishWalk puts it on the target. The library
 * supplies clock, random numbers, sound and engine, so it must outlive the sprite.
 */
#include "Model/SpriteBase.h"

#include <algorithm>

#include "Model/IsoEngine.h"
#include "Model/Presentation.h"
#include "Model/SpriteLib.h"

namespace corv {

SPRITEBASE::SPRITEBASE(SPRITELIB& lib, std::unique_ptr<SPRITEDATA> data) : lib_(lib), data_(std::move(data)) {
    if (data_->anim) data_->anim->SelectSequence(0, lib_.Now());
}

SPRITEBASE::~SPRITEBASE() {
    // Only looped sounds are marked as playing, so this silences loops and lets one-shot sounds
    // run out. It reads the definition, which must still exist.
    for (int slot = 0; slot < 10; ++slot)
        StopSlotSound(slot);
}

SPRITE_FIGURE::SPRITE_FIGURE(SPRITELIB& lib, std::unique_ptr<SPRITEDATA> data)
    : SPRITEBASE(lib, std::move(data)) {
    isFigure_ = 1;
}

int SPRITEBASE::DefinitionId() const {
    return data_->def ? data_->def->id : -1;
}

void SPRITEBASE::SetAnimState(int state, uint32_t delayMs) {
    const uint32_t now = lib_.Now();
    // There is room for one delayed state: a later delayed call replaces it and an immediate call
    // cancels it.
    if (delayMs > 0) {
        statePending_ = true;
        pendingState_ = state;
        pendingTime_ = now + delayMs;
        return;
    }
    statePending_ = false;
    animState_ = state;
    const SPRITEDEF& def = *data_->def;
    int sequence = state;
    if (zoomed_ && def.zoomOffset > 0) sequence = state + def.zoomOffset;
    // The range includes both ends, so 50 of 101 values choose the alternative idle. Its entries
    // are complete sequence numbers, to which zoomOffset is not added.
    if (state == 1 && def.additionalIdle[0] != -1 && lib_.RandomRange(0, 100) < 50)
        sequence = zoomed_ ? def.additionalIdle[1] : def.additionalIdle[0];
    if (!data_->anim) return;
    // A sequence that is already selected is not restarted, so reapplying the same state does not
    // make the animation jump.
    if (data_->anim->CurrentSequence() != sequence) data_->anim->SelectSequence(sequence, now);
    data_->anim->SetVariant(drawVariant_);
}

void SPRITEBASE::SetZoomed(bool on) {
    zoomed_ = on;
    SetAnimState(animState_, 0);
}

void SPRITEBASE::SetDrawVariant(bool on) {
    drawVariant_ = on;
    SetAnimState(animState_, 0);
}

bool SPRITEBASE::WalkAlongRow(bool towardsHigherColumn, uint32_t durationMs) {
    if (walking_) return false;
    SetAnimState(towardsHigherColumn ? 3 : 5, 0);
    // A row walk changes x and y with the same sign, a column walk with opposite signs. These
    // signs scale the engine's step sizes in UpdateWalk.
    walkDirX_ = walkDirY_ = towardsHigherColumn ? 1 : -1;
    walking_ = true;
    walkDuration_ = durationMs;
    walkStart_ = lib_.Now();
    PlaySlotSound(0, true);
    return true;
}

bool SPRITEBASE::WalkAlongColumn(bool towardsLowerRow, uint32_t durationMs) {
    if (walking_) return false;
    SetAnimState(towardsLowerRow ? 2 : 4, 0);
    walkDirX_ = towardsLowerRow ? 1 : -1;
    walkDirY_ = towardsLowerRow ? -1 : 1;
    walking_ = true;
    walkDuration_ = durationMs;
    walkStart_ = lib_.Now();
    PlaySlotSound(0, true);
    return true;
}

bool SPRITEBASE::IsWalking() const {
    // This turns false when the time is up, while walking_ stays set until FinishWalk has moved
    // the object. StartWalk relies on that gap.
    return walking_ && static_cast<int32_t>(lib_.Now() - walkStart_) < static_cast<int32_t>(walkDuration_);
}

bool SPRITEBASE::StartWalk(int column, int row, uint32_t durationMs) {
    ISOENGINE* engine = lib_.Engine();
    if (!engine) return false;
    if (walking_) {
        if (IsWalking()) return false;
        // Finishing first puts the sprite on its old target, so the lookup below starts from the
        // field it has reached.
        FinishWalk(lib_.Now());
    }
    engine->Settle();
    const ISOOBJECT* o = engine->FindObject(this);
    int c = 0, r = 0;
    if (!o || !engine->FindField(o->field, c, r) || !engine->IsInside(column, row)) return false;
    const int w = engine->Width();
    // With width 9, field (2, 1) has index 11. Target (3, 1) is 12 and starts a row walk; target
    // (2, 0) is 2 and starts a column walk towards the lower row.
    const int current = c + r * w, target = column + row * w;
    targetColumn = static_cast<int16_t>(column);
    targetRow = static_cast<int16_t>(row);
    if (target == current + 1) return WalkAlongRow(true, durationMs);
    if (target == current - 1) return WalkAlongRow(false, durationMs);
    if (target == current + w) return WalkAlongColumn(false, durationMs);
    if (target == current - w) return WalkAlongColumn(true, durationMs);
    targetColumn = targetRow = -1;
    return false;
}

void SPRITEBASE::PlaySlotSound(int slot, bool looped) {
    if (slot < 0 || slot > 9 || slotPlaying_[slot]) return;
    const int id = data_->def->sound[slot];
    SoundEffects* sound = lib_.Sound();
    if (id < 0 || !sound) return;
    if (looped) {
        sound->PlayFXLooped(id);
        slotPlaying_[slot] = true;
    } else {
        sound->PlayFX(id);
    }
}

void SPRITEBASE::StopSlotSound(int slot) {
    if (slot < 0 || slot > 9 || !slotPlaying_[slot]) return;
    if (SoundEffects* sound = lib_.Sound()) sound->StopFX(data_->def->sound[slot]);
    slotPlaying_[slot] = false;
}

void SPRITEBASE::Update() {
    const uint32_t now = lib_.Now();
    if (statePending_ && ClockBefore(pendingTime_, now)) {
        statePending_ = false;
        SetAnimState(pendingState_, 0);
    }
    // The first update enters at once, so a standing sprite with enough animations idles
    // immediately; later tries follow after 1.5 to 10 seconds. A sprite in another state only gets
    // a new time.
    if (!idleScheduled_ || ClockBefore(nextIdleTime_, now)) {
        idleScheduled_ = true;
        nextIdleTime_ = now + static_cast<uint32_t>(lib_.RandomRange(1500, 10000));
        if ((animState_ == 0 || animState_ == 1) && data_->def->animations.size() > 2) SetAnimState(1, 0);
    }
    if ((animState_ == 1 || (animState_ >= 6 && animState_ <= 9)) && data_->anim &&
        data_->anim->IsFinished(now))
        SetAnimState(0, 0);
    if (walking_) UpdateWalk(now);
    if (data_->blinkActive) UpdateBlink(now);
}

void SPRITEBASE::UpdateWalk(uint32_t now) {
    ISOENGINE* engine = lib_.Engine();
    const int32_t elapsed = static_cast<int32_t>(now - walkStart_);
    // A zero duration counts as complete, which avoids the division and finishes the walk on its
    // first update.
    double t = walkDuration_ == 0 ? 1.0 : static_cast<double>(elapsed) / walkDuration_;
    t = std::clamp(t, 0.0, 1.0);
    if (t >= 1.0) {
        FinishWalk(now);
        return;
    }
    const int stepX = engine ? engine->StepX() : 0, stepY = engine ? engine->StepY() : 0;
    // The cast cuts off fractions: with steps 45 and 41, half of a walk to the higher column gives
    // (22, 20).
    data_->moveX = static_cast<int16_t>(stepX * walkDirX_ * t);
    data_->moveY = static_cast<int16_t>(stepY * walkDirY_ * t);
    if (engine) engine->SetObjectMove(this, data_->moveX, data_->moveY);
}

void SPRITEBASE::FinishWalk(uint32_t) {
    ISOENGINE* engine = lib_.Engine();
    StopSlotSound(0);
    data_->moveX = data_->moveY = 0;
    // Kept as copies because the members are cleared before the arrival field is visited below.
    const int column = targetColumn, row = targetRow;
    if (engine) {
        // The displacement has to go before the move, or the sprite would be shown up to a step
        // beyond its target.
        engine->ResetObjectMove(this);
        engine->MoveUserObject(this, column, row);
    }
    targetColumn = targetRow = -1;
    walking_ = false;
    // A walk started within this delay cancels the return to standing, and in the same direction
    // its animation runs on.
    SetAnimState(0, 100);
    // In the close-up everything on the arrival field greets the walker.
    const auto* corv = dynamic_cast<const CORVISOENGINE*>(engine);
    // A null engine makes the cast yield null, so this test also guards the uses of engine after
    // it.
    if (!corv || corv->GetZoom() != 1 || !engine->IsInside(column, row)) return;
    for (const auto& o : engine->GetField(column, row)->objects) {
        SPRITEBASE* s = o->user;
        if (!s) continue;
        s->PlaySlotSoundOnce(8);
        if (s->animState_ == 0) s->SetAnimState(1, 0);
    }
}

void SPRITEBASE::PlaySlotSoundOnce(int slot) {
    if (slot < 0 || slot > 9) return;
    const int id = data_->def->sound[slot];
    if (id >= 0 && lib_.Sound()) lib_.Sound()->PlayFX(id);
}

void SPRITEBASE::UpdateBlink(uint32_t now) {
    SPRITEDATA& d = *data_;
    if (visible && now - d.lastToggle > d.blinkOn) {
        visible = false;
        d.lastToggle = now;
    } else if (!visible && now - d.lastToggle > d.blinkOff) {
        visible = true;
        d.lastToggle = now;
    }
    // A duration of 0 blinks until switched off. The end forces the sprite visible because the
    // last toggle may have hidden it.
    if (d.blinkDuration > 0 && now - d.blinkStart > d.blinkDuration) {
        visible = true;
        d.blinkActive = false;
    }
}

void SPRITEBASE::Draw(int x, int y) {
    if (visible && data_->anim) data_->anim->Draw(x, y, lib_.Now());
}

} // namespace corv
