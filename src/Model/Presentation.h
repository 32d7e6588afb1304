// What the game map draws and plays through: the game's isometric engine (CORVISOENGINE over the
// ISOENGINE model), the tile graphics manager (FieldManager), the sprite library (SPRITELIB),
// the effect player (SoundEffects, the game's gsnd) and the screen effects (ScreenEffects). The
// engine, manager and library classes are the whole model of the board's picture; the drawing
// library derives from them and adds frames, surfaces and sound, never other logic. The headless
// set (MakeHeadlessPresentation) is that model with silent sound and effects that only count, as
// the tests, the command-line tool and self-play use it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Model/CorvIsoEngine.h"
#include "Model/FieldManager.h"
#include "Model/SpriteLib.h"

namespace corv {

// The effect player: sound effects by id (entries of the effect library) and one-shot sounds
// from other sound containers (figure voices, speech).
class SoundEffects {
public:
    virtual ~SoundEffects() = default;
    virtual void PlayFX(int id) = 0;
    virtual void PlayFXLooped(int id) = 0;
    virtual void StopFX(int id) = 0;
    // Once at a volume in hundredths of a decibel (0 full volume).
    virtual void PlayFXAtVolume(int id, int volume) = 0;
    virtual void PlayOneShotFX(const char* path, int entry, int volume, bool loop) = 0;
};

// Where the figures' voices are.
constexpr const char* kVoiceContainer = "data/snd/AVATARE.BCF";

// A sound player that plays nothing and remembers what it was asked.
class SilentSound : public SoundEffects {
public:
    void PlayFX(int id) override { Note(id); }
    void PlayFXLooped(int id) override {
        Note(id);
        ++looped;
    }
    void StopFX(int) override { ++stopped; }
    void PlayFXAtVolume(int id, int) override { Note(id); }
    void PlayOneShotFX(const char*, int entry, int, bool) override {
        ++oneShots;
        lastOneShot = entry;
    }
    uint32_t played = 0, looped = 0, stopped = 0, oneShots = 0;
    int last = -1, lastOneShot = -1;

private:
    void Note(int id) {
        ++played;
        last = id;
    }
};

// One running screen effect: an animation container played once at a board position. Whoever adds
// it may set its fields until it has started.
struct EFFECT {
    std::string name;
    int32_t x = 0, y = 0; // board position in world pixels (unscrolled)
    uint8_t layer = 0;    // 0 drawn after the board, 1 before it
    bool visible = true;
    uint32_t startTime = 0; // 0: at once
    int16_t sound = -1;
    bool started = false;
    bool reverse = false; // plays its frames backwards
    bool loop = false;    // stays until the effects are cleared (the close-up ground), else plays once
};

// The game screen's effect list.
class ScreenEffects {
public:
    virtual ~ScreenEffects() = default;
    virtual EFFECT* AddEffect(const char* name, int x, int y) = 0;
    virtual void ClearEffects() = 0;
    // Once per pass: starts due effects and retires finished ones.
    virtual void UpdateEffects() = 0;
    // At a field's effect anchor, null when the engine has no such field.
    EFFECT* AddEffectAtField(const char* name, const ISOENGINE& engine, const ISOFIELD* field);
    // At the effect anchor of the sprite's field plus the sprite's and field's offsets; null when
    // the sprite stands on no field.
    EFFECT* AddEffectAtSprite(const char* name, const ISOENGINE& engine, const SPRITEBASE* sprite);
};

// Effects without frames: they start on the game clock and are retired at the next update.
class EffectRecorder : public ScreenEffects {
public:
    EFFECT* AddEffect(const char* name, int x, int y) override;
    void ClearEffects() override { effects_.clear(); }
    void UpdateEffects() override;
    size_t Running() const { return effects_.size(); }
    uint32_t added = 0;
    std::string lastName;

private:
    std::vector<std::unique_ptr<EFFECT>> effects_;
};

// The presentation a game map drives; the game map owns all but the sound player (the program's
// one effect player, which outlives it).
struct Presentation {
    std::unique_ptr<SPRITELIB> sprites;
    std::unique_ptr<CORVISOENGINE> engine;
    std::unique_ptr<FieldManager> fields;
    std::unique_ptr<ScreenEffects> effects;
    SoundEffects* sound = nullptr;
    // Wires the parts to each other (engine, library, manager, sound and effects).
    void Connect();
    bool Complete() const { return sprites && engine && fields && effects && sound; }
};

// The model with silent sound, counted effects, the stand-in tile descriptions and the stand-in
// sprite descriptions of everything the game creates (no frames).
Presentation MakeHeadlessPresentation();
// The shared silent sound player of the headless sets.
SilentSound& HeadlessSound();
// The stand-in sprite descriptions: figures 50..53 (twenty animations, close-up ones from 10,
// their sound slots) and goal objects 60..87 (the twelve walking creatures type 1).
void AddStandInSprites(SPRITELIB& lib);

} // namespace corv
