// A sprite file's bytes: a file that loads has every animation inside its frames, at most the
// capped number of animations, and an instance of it plays, walks no further than its engine
// allows and draws every state without touching memory it does not own; one that fails leaves
// nothing behind.
#include "../grob/FuzzGfx.h"

#include "Base/Timer.h"
#include "Drawn/GfxIsoEngine.h"
#include "Drawn/GfxSpriteLib.h"
#include "Platform/Base/PlatBase.h"

#include <memory>

namespace {
OSGFX* gTarget = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GFXSYS* gfx = fuzzgfx::StartDisplay(GFX_TYPE_16);
    gTarget = gfx->CreateOSGFX();
    FUZZ_CHECK(gTarget && gTarget->Create(0, 0, 200, 150, 0) == 0);
    plat::SetManualClock(true);
    GameClock().Update();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFF) return 0;
    corv::SPRITEFILE file;
    std::string why;
    if (!corv::ReadSpriteFile(data, static_cast<int32_t>(size), true, file, &why)) {
        FUZZ_CHECK(!file.def);
        FUZZ_CHECK(!why.empty());
        return 0;
    }
    const corv::SPRITEDEF& def = *file.def;
    FUZZ_CHECK(def.animations.size() <= static_cast<size_t>(corv::kMaxSpriteAnimations));
    FUZZ_CHECK(corv::CheckSpriteAnimations(def, def.frames->Count(), nullptr));
    const int id = def.id;
    const int animations = static_cast<int>(def.animations.size());
    const uint8_t type = def.type;
    corv::GFXSPRITELIB lib;
    corv::GFXISOENGINE engine(3, 3, 45, 41, 200, 150, 0, 0);
    engine.SetSpriteLib(&lib);
    lib.SetEngine(&engine);
    lib.SetDrawTarget(gTarget);
    lib.AddDefinition(std::move(file.def));
    corv::SPRITEBASE* s = lib.AddSpriteInstanceByID(id);
    FUZZ_CHECK((s != nullptr) == (type <= 1));
    if (!s) return 0;
    engine.SetFieldID(1, 1, 1);
    engine.SetFieldID(2, 1, 2);
    engine.AddObject(1, 1)->user = s;
    for (int state = 0; state < animations + 2; ++state) {
        s->SetZoomed(state & 1);
        s->SetAnimState(state, 0);
        plat::AdvanceManualClock(37);
        GameClock().Update();
        lib.UpdateAll();
        engine.Process();
        engine.DrawOn(*gTarget);
    }
    s->StartWalk(2, 1, 50);
    for (int i = 0; i < 4; ++i) {
        plat::AdvanceManualClock(20);
        GameClock().Update();
        lib.UpdateAll();
        engine.Process();
        engine.DrawOn(*gTarget);
    }
    FUZZ_CHECK(!s->IsWalking());
    FUZZ_CHECK(engine.FindObject(s)->field == engine.GetField(2, 1));
    engine.ClearField(1, 1);
    engine.ClearField(2, 1);
    return 0;
}
