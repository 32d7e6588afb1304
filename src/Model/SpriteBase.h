// Sprite instances: one drawable, animated thing on the board (a tile's ground, a wall, a figure,
// a goal object). An instance picks its animation from a small state number, returns from
// one-shot animations to standing, starts idle animations at random moments, walks from one field
// to a neighbour on the game clock, plays its definition's slot sounds and can blink. How the
// frames are drawn is the animation player's (SpriteAnimation): the drawing library hands in one
// over its frame container, the headless model one that only keeps time.
#pragma once

#include <cstdint>
#include <memory>

namespace corv {

class SPRITELIB;
struct SPRITEDEF;

// The frames of one instance: the sequences are the definition's animations, in order.
class SpriteAnimation {
public:
    virtual ~SpriteAnimation() = default;
    // Selects a sequence and restarts it.
    virtual void SelectSequence(int sequence, uint32_t now) = 0;
    virtual int CurrentSequence() const = 0;
    // The variant flag of the current sequence (the close-up marker draws variant 1).
    virtual void SetVariant(bool on) = 0;
    // A sequence that does not loop has shown its last frame.
    virtual bool IsFinished(uint32_t now) const = 0;
    // Draws the current frame at (x, y) and advances it; only the drawing library draws.
    virtual void Draw(int /*x*/, int /*y*/, uint32_t /*now*/) {}
};

// Per-instance data the library and the instance share.
struct SPRITEDATA {
    const SPRITEDEF* def = nullptr;
    int32_t instanceId = -1;
    std::unique_ptr<SpriteAnimation> anim;
    int16_t moveX = 0, moveY = 0; // displacement while walking
    bool blinkActive = false;
    uint32_t blinkDuration = 0, blinkOn = 0, blinkOff = 0;
    uint32_t blinkStart = 0, lastToggle = 0;
};

class SPRITEBASE {
public:
    SPRITEBASE(SPRITELIB& lib, std::unique_ptr<SPRITEDATA> data);
    virtual ~SPRITEBASE();
    SPRITEBASE(const SPRITEBASE&) = delete;
    SPRITEBASE& operator=(const SPRITEBASE&) = delete;

    // Once per frame (the library calls it): pending state, idle, one-shot return, walk, blink.
    virtual void Update();
    // Draws the current frame at (x, y) when visible.
    virtual void Draw(int x, int y);

    // Changes the animation now (delay 0) or after delayMs.
    void SetAnimState(int state, uint32_t delayMs);
    void SetZoomed(bool on);
    void SetDrawVariant(bool on);
    // Starts a walk to the neighbour field; false while a walk is running.
    bool WalkAlongRow(bool towardsHigherColumn, uint32_t durationMs);
    bool WalkAlongColumn(bool towardsLowerRow, uint32_t durationMs);
    // Walks to the neighbour field (column, row) of the field the instance stands on: sets the
    // target and picks the direction as the field indices differ. A walk whose time has run out
    // but that the per-frame update has not finished yet is finished first. False when the target
    // is not a neighbour, the instance stands on no field, or a walk is still running.
    bool StartWalk(int column, int row, uint32_t durationMs);
    // A walk started and its time has not run out on the game clock.
    bool IsWalking() const;
    void PlaySlotSound(int slot, bool looped);
    void StopSlotSound(int slot);
    // Plays the slot's sound once (not looping, not marked).
    void PlaySlotSoundOnce(int slot);

    int DefinitionId() const;
    int InstanceId() const { return data_->instanceId; }
    const SPRITEDEF& Definition() const { return *data_->def; }
    SPRITEDATA& Data() { return *data_; }
    const SPRITEDATA& Data() const { return *data_; }
    bool IsFigure() const { return isFigure_ != 0; }
    int AnimState() const { return animState_; }
    int Sequence() const { return data_->anim ? data_->anim->CurrentSequence() : -1; }
    bool Zoomed() const { return zoomed_; }

    bool visible = true;
    bool removeMe = false;
    int16_t targetColumn = -1, targetRow = -1;

protected:
    int32_t isFigure_ = 0;

private:
    void FinishWalk(uint32_t now);
    void UpdateWalk(uint32_t now);
    void UpdateBlink(uint32_t now);

    SPRITELIB& lib_;
    std::unique_ptr<SPRITEDATA> data_;
    bool walking_ = false;
    int16_t walkDirX_ = 0, walkDirY_ = 0;
    uint32_t walkStart_ = 0, walkDuration_ = 0;
    bool zoomed_ = false;
    bool drawVariant_ = false;
    int32_t animState_ = 0;
    uint32_t nextIdleTime_ = 0;
    bool idleScheduled_ = false; // the first update starts the idle clock
    bool statePending_ = false;
    int32_t pendingState_ = 0;
    uint32_t pendingTime_ = 0;
    bool slotPlaying_[10] = {};
};

// A figure or a walking goal object (definition type 1).
class SPRITE_FIGURE : public SPRITEBASE {
public:
    SPRITE_FIGURE(SPRITELIB& lib, std::unique_ptr<SPRITEDATA> data);
};

// "a is earlier than b" on the 32-bit millisecond clock, safe across its wrap.
inline bool ClockBefore(uint32_t a, uint32_t b) {
    return static_cast<int32_t>(a - b) < 0;
}

} // namespace corv
