#include "Flow/DrawnPresentation.h"

#include "Base/LogSys.h"
#include "Isoengine/GfxIsoEngine.h"
#include "Isoengine/GfxSpriteLib.h"
#include "Isoengine/QuiSndEffects.h"

#include <memory>

namespace flow {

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
    p.effects = std::make_unique<corv::EffectRecorder>();
    EffectPlayer() = std::make_unique<corv::QuiSndEffects>(player);
    p.sound = EffectPlayer().get();
    p.Connect();
    return p;
}

} // namespace flow
