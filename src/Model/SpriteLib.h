// The sprite library: every sprite definition (read from the sprite files' descriptions) and
// every sprite instance made from them, by instance id. The library updates all instances once
// per frame. This class holds the whole model; the drawing library derives from it to load the
// frame containers and to hand its instances an animation player that draws.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Model/IsoProjection.h"
#include "Model/SpriteBase.h"

namespace corv {

class ISOENGINE;
class SoundEffects;

struct SPRITEANIM {
    int32_t start = 0;  // first frame in the frame container
    int32_t frames = 0; // frame count
    int32_t delay = 100;
    bool loop = false, pingPong = false;
};

// The frames of a definition; the drawing library's frame container derives from it.
class SpriteFrames {
public:
    virtual ~SpriteFrames() = default;
    virtual int Count() const = 0;
};

struct SPRITEDEF {
    std::unique_ptr<SpriteFrames> frames;
    iso::Point polyClip[4];     // footprint, overview: top, right, bottom, left vertex
    iso::Point polyClipZoom[4]; // footprint, close-up
    int16_t offsetX = 0, offsetY = 0;
    int16_t footX = 0, footY = 0; // the close-up graphic's foot point
    int32_t id = -1;
    std::string name;
    uint8_t type = 0; // 0 plain sprite, 1 figure or walking goal object
    int16_t speed = 0;
    std::vector<SPRITEANIM> animations;
    int32_t additionalIdle[2] = {-1, -1};
    int16_t zoomOffset = -1;
    int16_t sound[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    bool restOnBorder = false;
};

// The most animations a description may count.
constexpr int kMaxSpriteAnimations = 64;

// Reads a sprite description (key/value text) into def (frames untouched). False, with the reason,
// when the text cannot be read, has no ID, counts more than kMaxSpriteAnimations animations or
// misses a key of a counted animation.
bool ParseSpriteDescription(const char* text, int32_t size, SPRITEDEF& def, std::string* why);
// Whether every animation lies inside a frame container of frameCount frames and shows at least
// one frame. False with the reason otherwise.
bool CheckSpriteAnimations(const SPRITEDEF& def, int frameCount, std::string* why);

class SPRITELIB {
public:
    SPRITELIB();
    virtual ~SPRITELIB();
    SPRITELIB(const SPRITELIB&) = delete;
    SPRITELIB& operator=(const SPRITELIB&) = delete;

    bool IsValid() const {
        FinishPending();
        return valid_;
    }
    // The sprite files that could not be read (their names, in loading order).
    const std::vector<std::string>& DamagedFiles() const {
        FinishPending();
        return damaged_;
    }
    // Whether sprite files are still being read elsewhere (asking DamagedFiles would wait).
    virtual bool StillLoading() const { return false; }
    // Appends a definition; lookups by id take the first one added.
    void AddDefinition(std::unique_ptr<SPRITEDEF> def);
    const SPRITEDEF* FindDefinition(int id) const;
    size_t DefinitionCount() const {
        FinishPending();
        return definitions_.size();
    }
    const SPRITEDEF& Definition(size_t i) const {
        FinishPending();
        return *definitions_[i];
    }

    // A new instance of the first definition with that id; null (logged) when there is none or
    // its type is neither 0 nor 1. def receives the definition when given.
    SPRITEBASE* AddSpriteInstanceByID(int id, const SPRITEDEF** def = nullptr);
    void DeleteInstance(SPRITEBASE* instance);
    void DeleteAllInstances();
    // Deletes the instances marked for removal and updates the others, in id order.
    void UpdateAll();
    SPRITEBASE* FindInstanceByDefID(int id) const;
    SPRITEBASE* GetInstance(int instanceId) const;
    int InstanceCount() const;
    void SetBlink(int instanceId, bool on, int32_t duration, uint32_t onTime, uint32_t offTime);
    void SetBlinkByDefID(int id, bool on, int32_t duration, uint32_t onTime, uint32_t offTime);

    // What the instances use: the engine they stand on, the sound player, the clock and the
    // presentation's own random source (idle moments and alternative idles are drawn here, not
    // from the game's source, so what is shown never changes how a game plays).
    void SetEngine(ISOENGINE* engine) { engine_ = engine; }
    ISOENGINE* Engine() const { return engine_; }
    void SetSound(SoundEffects* sound) { sound_ = sound; }
    SoundEffects* Sound() const { return sound_; }
    uint32_t Now() const;
    int32_t RandomRange(int32_t a, int32_t b);
    void Reseed(uint32_t seed) { random_ = seed ? seed : 0x9E3779B9u; }

protected:
    // The animation player of a new instance; the drawing library's plays its frames.
    virtual std::unique_ptr<SpriteAnimation> MakeAnimation(const SPRITEDEF& def);
    // Definitions still being read elsewhere (the drawing library's loader): finish runs once,
    // before the first call that reads or adds definitions or makes an instance.
    void SetPending(std::function<void()> finish) { pending_ = std::move(finish); }
    void FinishPending() const {
        if (!pending_) return;
        const std::function<void()> finish = std::move(pending_);
        pending_ = nullptr;
        finish();
    }
    bool valid_ = true;
    std::vector<std::string> damaged_;

private:
    mutable std::function<void()> pending_;
    std::vector<std::unique_ptr<SPRITEDEF>> definitions_;
    std::vector<std::unique_ptr<SPRITEBASE>> instances_;
    ISOENGINE* engine_ = nullptr;
    SoundEffects* sound_ = nullptr;
    uint32_t random_ = 0x9E3779B9u;
};

// The animation player without frames: keeps the sequence and its timing on the game clock, so a
// one-shot animation finishes after its frames' time.
class TimedAnimation : public SpriteAnimation {
public:
    explicit TimedAnimation(const SPRITEDEF& def) : def_(def) {}
    void SelectSequence(int sequence, uint32_t now) override;
    int CurrentSequence() const override { return sequence_; }
    void SetVariant(bool on) override { variant_ = on; }
    bool IsFinished(uint32_t now) const override;

private:
    const SPRITEDEF& def_;
    int sequence_ = -1;
    uint32_t started_ = 0;
    bool variant_ = false;
};

} // namespace corv
