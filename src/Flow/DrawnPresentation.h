// The presentation the game draws through: the sprite library over the sprite files, the drawing
// isometric engine, the tile graphics manager and the effect player over the program's sound
// player. The program (main) chooses it; tests and tools use the headless set instead.
#pragma once

#include "Presentation.h"
#include "Screen/ScreenEffects.h"

#include <memory>
#include <vector>

class OSGFX;
class QUISND;
namespace corv {
class ISOENGINE;
class SPRITEBASE;
class SPRITELIB;
} // namespace corv

namespace flow {

// The game map's effect list over the screen's drawn effects: every effect the game map adds is
// a record it may still adjust (layer, start time, sound, direction) until the next update hands
// those values to the drawn effect.
class DrawnEffects : public corv::ScreenEffects {
public:
    explicit DrawnEffects(EffectHooks hooks) : list_(std::move(hooks)) {}
    corv::EFFECT* AddEffect(const char* name, int x, int y) override;
    void ClearEffects() override;
    void UpdateEffects() override;
    // Draws layer 1 (before the board) or 0 (after it) onto target.
    void Draw(OSGFX* target, int layer) { list_.DrawEffects(layer, target); }
    int Running() const { return list_.Count(); }

private:
    struct Pair {
        std::unique_ptr<corv::EFFECT> record;
        SCREEN_EFFECT* drawn;
    };
    ScreenEffectList list_;
    std::vector<Pair> pairs_;
};

// Loads the sprite files of spriteDirectory ("data\obj"); a file that cannot be read is logged
// and left out (the board then lacks what it showed). player may be null (silence).
corv::Presentation MakeDrawnPresentation(QUISND* player, const char* spriteDirectory);

// The screen point (scroll applied) the close-up brings to the middle of the view to show an
// instance: the middle of its standing picture in the current view, where the instance is drawn
// now (its walk and its tile's slide included; the field's place from the view's geometry, so it
// is right at once after a switch of the view). Without pictures, the point it is drawn at. False
// when the instance stands on no field.
bool CloseUpViewPoint(const corv::ISOENGINE& iso, const corv::SPRITELIB& lib, const corv::SPRITEBASE& s,
                      int& x, int& y);

} // namespace flow
