// The game's isometric engine model: on top of ISOENGINE it carries a figure or walking goal
// object pushed off the board over to the tile pushed in (with sound and effect), moves the stack
// tile around the ring with a short glide, switches between overview and close-up through the
// tile graphics manager, shows a goal object enlarged while the pointer rests on its field
// (markers), and empties the whole board between games. The drawing engine derives from it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Model/IsoEngine.h"

namespace corv {

class FieldManager;
class SPRITELIB;
class SoundEffects;
class ScreenEffects;

// The sound and the effect of a figure carried over by a shift.
constexpr int kSoundCarriedOver = 39;
constexpr const char* kEffectCarriedOver = "data/gfx/SPFX12.BCF";

class CORVISOENGINE : public ISOENGINE {
public:
    // The game's engine: 9 x 9 fields, steps 45 / 41, the 800 x 600 view at (0, 0), origin 15, 5.
    CORVISOENGINE();
    CORVISOENGINE(int width, int height, int stepX, int stepY, int viewWidth, int viewHeight, int viewX,
                  int viewY);
    ~CORVISOENGINE() override;

    void Connect(FieldManager* fields, SPRITELIB* sprites, SoundEffects* sound, ScreenEffects* effects);

    void Process() override;
    void SetZoom(int zoom);
    int GetZoom() const { return zoom_; }
    // Called after a zoom change (the game screen centres the view on the current figure).
    std::function<void()> onZoomChanged;
    void ResetAll();

    // Moves the stack tile from one ring field to another: the fields swap at once and the tile
    // glides to its new place over durationMs. False during a shift.
    bool MoveStackTile(int fromColumn, int fromRow, int toColumn, int toRow, uint32_t durationMs);
    // A shift or the stack tile's glide runs on the game clock.
    bool IsAnimating(uint32_t now) const;

    void SetMarker(int fieldIndex, int spriteId, bool on);
    void ClearMarkers();
    // The field index of the marker shown, -1 when none.
    int MarkedField() const { return markers_.empty() ? -1 : markers_.front().fieldIndex; }
    bool GetGroundPolygon(int fieldIndex, iso::Point out[4]) const;
    void HideOtherFigures(const SPRITEBASE* figure);

protected:
    void Animate() override;
    struct MARKER {
        int16_t x = 0, y = 0;
        int32_t instanceId = -1;
        int32_t fieldIndex = -1;
    };
    const std::vector<MARKER>& Markers() const { return markers_; }
    SPRITELIB* Sprites() const { return sprites_; }

private:
    void UpdateGlide(uint32_t now);

    std::vector<MARKER> markers_;
    int zoom_ = 0;
    FieldManager* fields_ = nullptr;
    SPRITELIB* sprites_ = nullptr;
    SoundEffects* sound_ = nullptr;
    ScreenEffects* effects_ = nullptr;
    ISOFIELD* glideField_ = nullptr;
    int16_t glideX_ = 0, glideY_ = 0; // the way still to go at the start
    uint32_t glideStart_ = 0, glideDuration_ = 0;
};

} // namespace corv
