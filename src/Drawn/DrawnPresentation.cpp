#include "Drawn/DrawnPresentation.h"

#include "Base/LogSys.h"
#include "Gfx/Osgfx.h"
#include "Model/IsoProjection.h"
#include "Drawn/GfxIsoEngine.h"
#include "Drawn/GfxSpriteLib.h"
#include "Drawn/QuiSndEffects.h"
#include "Drawn/ScreenEffects.h"

#include <memory>
#include <string>

namespace corv {

namespace {
// The effect player lives as long as the program: the game map keeps a plain pointer to it.
std::unique_ptr<QuiSndEffects>& EffectPlayer() {
    static std::unique_ptr<QuiSndEffects> player;
    return player;
}
} // namespace

Presentation MakeDrawnPresentation(QUISND* player, const char* spriteDirectory) {
    Presentation p;
    auto sprites = std::make_unique<GFXSPRITELIB>();
    // read on a worker: the main menu comes up meanwhile, the first game waits for the rest
    sprites->LoadSpritesInBackground(spriteDirectory,
                                     std::string("MakeDrawnPresentation: some sprite files of ") +
                                         spriteDirectory + " could not be read.");
    auto engine = std::make_unique<GFXISOENGINE>();
    engine->SetSpriteLib(sprites.get());
    p.fields = std::make_unique<FieldManager>(sprites.get(), engine.get());
    // The tile descriptions of the data set; without them the tiles' shapes still give walls and
    // posts (no close-up stand points).
    if (!p.fields->LoadIniFiles("data\\field\\")) p.fields->AddStandInRawFields();
    p.sprites = std::move(sprites);
    p.engine = std::move(engine);
    EffectPlayer() = std::make_unique<QuiSndEffects>(player);
    p.sound = EffectPlayer().get();
    GFXISOENGINE* iso = static_cast<GFXISOENGINE*>(p.engine.get());
    SoundEffects* sound = p.sound;
    EffectHooks hooks;
    hooks.boardToScreen = [iso](int32_t& x, int32_t& y) {
        const iso::Point s = iso->ApplyScroll({static_cast<int16_t>(x), static_cast<int16_t>(y)});
        x = s.x;
        y = s.y;
    };
    hooks.playSound = [sound](int id) { sound->PlayFX(id); };
    p.effects = std::make_unique<ScreenEffectList>(std::move(hooks));
    p.Connect();
    return p;
}

} // namespace corv

namespace corv {

bool CloseUpViewPoint(const ISOENGINE& iso, const SPRITELIB& lib, const SPRITEBASE& s, int& x, int& y) {
    const ISOOBJECT* o = iso.FindObject(&s);
    int column = 0, row = 0;
    if (o == nullptr || o->field == nullptr || !iso.FindField(o->field, column, row)) return false;
    const iso::Point at = iso::FieldAnchor(iso.Geometry(), column, row);
    x = at.x + o->field->moveX + o->offsetX + o->moveX;
    y = at.y + o->field->moveY + o->offsetY + o->moveY;
    // the standing picture does not change with the animations, so the view stays steady
    const auto* drawn = dynamic_cast<const GFXSPRITELIB*>(&lib);
    const SPRITEDEF& def = s.Definition();
    size_t standing = 0;
    if (s.Zoomed() && def.zoomOffset > 0) standing = static_cast<size_t>(def.zoomOffset);
    if (drawn != nullptr && standing < def.animations.size()) {
        if (const OSGFX* picture = drawn->GetFrame(def.id, def.animations[standing].start)) {
            x += picture->offsetX + picture->width / 2;
            y += picture->offsetY + picture->height / 2;
        }
    }
    return true;
}

} // namespace corv
