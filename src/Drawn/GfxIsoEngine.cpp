/*
 * Draws the board's objects and then the markers through their sprite instances, which paint onto
 * the target the library holds at that moment. That target and the surface's clip rectangle are
 * borrowed for the pass and put back afterwards.
 */
#include "Drawn/GfxIsoEngine.h"

#include "Gfx/Osgfx.h"
#include "Drawn/GfxSpriteLib.h"

namespace corv {

void GFXISOENGINE::DrawOn(OSGFX& target) {
    OSGFX* previous = lib_ ? lib_->DrawTarget() : nullptr;
    if (lib_) lib_->SetDrawTarget(&target);
    const int16_t cx = target.clipX, cy = target.clipY, cw = target.clipWidth, ch = target.clipHeight;
    const iso::Geometry& g = Geometry();
    target.SetClipRect(static_cast<int16_t>(ViewX()), static_cast<int16_t>(ViewY()), g.viewWidth,
                       g.viewHeight);
    for (const ISOOBJECT* o : DrawList()) {
        if (!o->field || !o->user) continue;
        const int x = static_cast<int16_t>(o->field->screenX + o->field->moveX + o->offsetX + o->moveX);
        const int y = static_cast<int16_t>(o->field->screenY + o->field->moveY + o->offsetY + o->moveY);
        o->user->Draw(x, y);
    }
    target.SetClipRect(cx, cy, cw, ch);
    // The caller's clip is back in force here. Each marker's instance is made visible just for its
    // own draw and left hidden after it.
    if (GetZoom() == 0 && lib_) {
        for (const auto& m : Markers()) {
            SPRITEBASE* s = lib_->GetInstance(m.instanceId);
            if (!s) continue;
            s->visible = true;
            s->Draw(StepX() + m.x, StepY() + m.y);
            s->visible = false;
        }
    }
    if (lib_) lib_->SetDrawTarget(previous);
}

} // namespace corv
