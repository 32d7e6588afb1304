// The game screen's effects: one-shot animations played at a board position, drawn in two layers
// around the board (layer 1 before it, layer 0 after it). An effect set is a graphic container
// loaded once per file name and shared by every effect of that name; an effect plays all its
// frames once from frame 0, starting at its start time on the game clock (with its sound), and
// is removed when it has finished. An effect asked to loop (the close-up ground under the tiles)
// stays until the effects are cleared. Only started effects are drawn or heard.
//
// The board is reached through EffectHooks, a small adapter: where a field's and a sprite's effect
// anchor lie in board pixels, how board pixels map to the screen (the view's scroll), and how a
// sound effect is played. The owner of the game map fills it in from the isometric engine and the
// effect player.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class OSGFX;
class OSGFX_ANIM;
class FCFLIB_GFX;

struct EffectHooks {
    // Board position of a field's effect anchor; false when there is no such field.
    std::function<bool(int field, int32_t& x, int32_t& y)> fieldPosition;
    // Board position of a sprite's field plus the sprite's and the field's offsets; false when the
    // sprite stands on no field.
    std::function<bool(int sprite, int32_t& x, int32_t& y)> spritePosition;
    // Board position to screen pixels; unset: the same.
    std::function<void(int32_t& x, int32_t& y)> boardToScreen;
    // Plays a sound effect by id; unset: silent.
    std::function<void(int sound)> playSound;
};

struct SCREEN_EFFECT {
    std::string name;       // the container's file name
    int32_t x = 0, y = 0;   // board position
    uint8_t layer = 0;      // 0 drawn after the board, 1 before it
    bool visible = true;    //
    uint32_t startTime = 0; // game-clock time to start at; 0: at once
    int16_t sound = -1;     // sound effect played at the start; -1: none
    bool backwards = false; // plays the frames from the last to the first
    bool loop = false;      // stays until cleared (the close-up ground), else plays once
    bool started = false;   //
    int32_t screenX = 0;    // where it is drawn (set by UpdateEffects)
    int32_t screenY = 0;    //
    std::unique_ptr<OSGFX_ANIM> anim;
    SCREEN_EFFECT();
    ~SCREEN_EFFECT();
};

class ScreenEffectList {
public:
    explicit ScreenEffectList(EffectHooks hooks = {});
    ~ScreenEffectList();
    ScreenEffectList(const ScreenEffectList&) = delete;
    ScreenEffectList& operator=(const ScreenEffectList&) = delete;

    void SetHooks(EffectHooks hooks) { hooks_ = std::move(hooks); }
    // A new effect of the container at a board position, appended to the running effects; the
    // caller may set layer, start time, sound and direction. Null (logged) when the container does
    // not load: a failed set gives nothing, and the name is not tried again until ClearEffects.
    SCREEN_EFFECT* AddEffect(const char* name, int32_t x, int32_t y);
    // At a field's or a sprite's effect anchor; null when the board has no such place.
    SCREEN_EFFECT* AddEffectAtField(const char* name, int field);
    SCREEN_EFFECT* AddEffectAtSprite(const char* name, int sprite);
    // Once per pass: starts the effects that are due (frame 0, their sound), removes the finished
    // ones, moves the others on and places them on the screen.
    void UpdateEffects();
    // Draws the started, visible effects of a layer onto the target.
    void DrawEffects(int layer, OSGFX* target);
    // Removes every effect and every loaded set.
    void ClearEffects();

    int Count() const { return static_cast<int>(effects_.size()); }
    const SCREEN_EFFECT* Effect(int i) const;
    int SetCount() const { return static_cast<int>(sets_.size()); }
    // Containers read from disk since construction (for tests and statistics).
    uint32_t Loads() const { return loads_; }

private:
    struct Set {
        std::string name;
        std::unique_ptr<FCFLIB_GFX> container; // null: the name failed to load
    };
    FCFLIB_GFX* FindOrLoad(const char* name);

    EffectHooks hooks_;
    std::vector<Set> sets_;
    std::vector<std::unique_ptr<SCREEN_EFFECT>> effects_;
    uint32_t loads_ = 0;
};
