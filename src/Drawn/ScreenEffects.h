// The game screen's effects: one-shot animations played at a board position, drawn in two layers
// around the board (layer 1 before it, layer 0 after it). An effect set is a graphic container
// loaded once per file name and shared by every effect of that name; an effect plays all its
// frames once from frame 0, starting at its start time on the game clock (with its sound), and
// is removed when it has finished. An effect asked to loop (the close-up ground under the tiles)
// stays until the effects are cleared. Only started effects are drawn or heard.
//
// The effect list is the game map's (corv::ScreenEffects): the record the game map adds and
// adjusts is the drawn effect itself. The screen is reached through EffectHooks, a small adapter:
// how board pixels map to the screen (the view's scroll) and how a sound effect is played. The
// drawn presentation fills it in from the isometric engine and the effect player.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Model/Presentation.h"

class OSGFX;
class OSGFX_ANIM;
class FCFLIB_GFX;

struct EffectHooks {
    // Board position to screen pixels; unset: the same.
    std::function<void(int32_t& x, int32_t& y)> boardToScreen;
    // Plays a sound effect by id; unset: silent.
    std::function<void(int sound)> playSound;
};

// The game map's effect record with its animation and the place it is drawn at.
struct SCREEN_EFFECT : corv::EFFECT {
    int32_t screenX = 0; // where it is drawn (set by UpdateEffects)
    int32_t screenY = 0; //
    std::unique_ptr<OSGFX_ANIM> anim;
    SCREEN_EFFECT();
    ~SCREEN_EFFECT();
};

class ScreenEffectList : public corv::ScreenEffects {
public:
    explicit ScreenEffectList(EffectHooks hooks = {});
    ~ScreenEffectList() override;
    ScreenEffectList(const ScreenEffectList&) = delete;
    ScreenEffectList& operator=(const ScreenEffectList&) = delete;

    void SetHooks(EffectHooks hooks) { hooks_ = std::move(hooks); }
    // A new effect of the container at a board position, appended to the running effects; the
    // caller may set layer, start time, sound, direction and looping until it has started. Null
    // (logged) when the container does not load: a failed set gives nothing, and the name is not
    // tried again until ClearEffects.
    SCREEN_EFFECT* AddEffect(const char* name, int x, int y) override;
    // Once per pass: starts the effects that are due (frame 0, their sound), removes the finished
    // ones, moves the others on and places them on the screen.
    void UpdateEffects() override;
    // Draws the started, visible effects of a layer onto the target.
    void DrawEffects(int layer, OSGFX* target);
    // Removes every effect and every loaded set.
    void ClearEffects() override;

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
