#include "Flow/DrawnPresentation.h"

#include "Base/LogSys.h"
#include "Gfx/Osgfx.h"
#include "IsoProjection.h"
#include "Isoengine/GfxIsoEngine.h"
#include "Isoengine/GfxSpriteLib.h"
#include "Isoengine/QuiSndEffects.h"

#include <algorithm>
#include <memory>
#include <string>

namespace flow {

corv::EFFECT* DrawnEffects::AddEffect(const char* name, int x, int y) {
    SCREEN_EFFECT* drawn = list_.AddEffect(name, x, y);
    if (drawn == nullptr) return nullptr; // a set that does not load gives nothing
    auto record = std::make_unique<corv::EFFECT>();
    record->name = name;
    record->x = x;
    record->y = y;
    corv::EFFECT* result = record.get();
    pairs_.push_back({std::move(record), drawn});
    return result;
}

void DrawnEffects::ClearEffects() {
    pairs_.clear();
    list_.ClearEffects();
}

void DrawnEffects::UpdateEffects() {
    for (Pair& p : pairs_) {
        if (p.drawn->started) continue;
        p.drawn->layer = p.record->layer;
        p.drawn->visible = p.record->visible;
        p.drawn->startTime = p.record->startTime;
        p.drawn->sound = p.record->sound;
        p.drawn->backwards = p.record->reverse;
        // The close-up ground under the tiles is a one-frame picture that stays until cleared.
        p.drawn->loop = p.record->layer == 1 && p.record->name.find("groundz") != std::string::npos;
    }
    list_.UpdateEffects();
    // Forget the records whose effect has finished and left the list.
    std::vector<const SCREEN_EFFECT*> alive;
    for (int i = 0; i < list_.Count(); ++i)
        alive.push_back(list_.Effect(i));
    std::erase_if(
        pairs_, [&](const Pair& p) { return std::find(alive.begin(), alive.end(), p.drawn) == alive.end(); });
    for (Pair& p : pairs_)
        p.record->started = p.drawn->started;
}

namespace {
// The effect player lives as long as the program: the game map keeps a plain pointer to it.
std::unique_ptr<corv::QuiSndEffects>& EffectPlayer() {
    static std::unique_ptr<corv::QuiSndEffects> player;
    return player;
}
} // namespace

corv::Presentation MakeDrawnPresentation(QUISND* player, const char* spriteDirectory) {
    corv::Presentation p;
    auto sprites = std::make_unique<corv::GFXSPRITELIB>();
    if (!sprites->LoadSprites(spriteDirectory))
        LogError("MakeDrawnPresentation: some sprite files of %s could not be read.", spriteDirectory);
    auto engine = std::make_unique<corv::GFXISOENGINE>();
    engine->SetSpriteLib(sprites.get());
    p.fields = std::make_unique<corv::FieldManager>(sprites.get(), engine.get());
    // The tile descriptions of the data set; without them the tiles' shapes still give walls and
    // posts (no close-up stand points).
    if (!p.fields->LoadIniFiles("data\\field\\")) p.fields->AddStandInRawFields();
    p.sprites = std::move(sprites);
    p.engine = std::move(engine);
    EffectPlayer() = std::make_unique<corv::QuiSndEffects>(player);
    p.sound = EffectPlayer().get();
    corv::GFXISOENGINE* iso = static_cast<corv::GFXISOENGINE*>(p.engine.get());
    corv::SoundEffects* sound = p.sound;
    EffectHooks hooks;
    hooks.boardToScreen = [iso](int32_t& x, int32_t& y) {
        const corv::iso::Point s = iso->ApplyScroll({static_cast<int16_t>(x), static_cast<int16_t>(y)});
        x = s.x;
        y = s.y;
    };
    hooks.playSound = [sound](int id) { sound->PlayFX(id); };
    p.effects = std::make_unique<DrawnEffects>(std::move(hooks));
    p.Connect();
    return p;
}

} // namespace flow

namespace flow {

bool CloseUpViewPoint(const corv::ISOENGINE& iso, const corv::SPRITELIB& lib, const corv::SPRITEBASE& s,
                      int& x, int& y) {
    const corv::ISOOBJECT* o = iso.FindObject(&s);
    int column = 0, row = 0;
    if (o == nullptr || o->field == nullptr || !iso.FindField(o->field, column, row)) return false;
    const corv::iso::Point at = corv::iso::FieldAnchor(iso.Geometry(), column, row);
    x = at.x + o->field->moveX + o->offsetX + o->moveX;
    y = at.y + o->field->moveY + o->offsetY + o->moveY;
    // the standing picture does not change with the animations, so the view stays steady
    const auto* drawn = dynamic_cast<const corv::GFXSPRITELIB*>(&lib);
    const corv::SPRITEDEF& def = s.Definition();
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

} // namespace flow
