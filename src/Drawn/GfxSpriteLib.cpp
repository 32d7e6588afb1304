#include "Drawn/GfxSpriteLib.h"

#include <algorithm>
#include <cstring>

#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Grob/Format/GroFile.h"
#include "Platform/Base/PlatBase.h"
#include "Res/Fcf.h"
#include "Res/FileLoad.h"

namespace corv {

bool ReadSpriteFile(const void* image, int32_t size, bool makeSurfaces, SPRITEFILE& out, std::string* why) {
    auto fail = [why](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    FCF_LIBRARY file;
    if (!image || size <= 0 || file.LoadFromMemory(image, size, FCF_BLOCKMEM) != 0)
        return fail("not a BCF container");
    if (file.EntryCount() < 3) return fail("holds " + std::to_string(file.EntryCount()) + " entries, not 3");
    const char* name = static_cast<const char*>(file.GetItem(0));
    const int32_t nameSize = file.GetEntrySize(0);
    out.name.assign(name ? name : "", name ? static_cast<size_t>(std::max(nameSize, 0)) : 0);
    out.name.erase(std::find(out.name.begin(), out.name.end(), '\0'), out.name.end());
    auto def = std::make_unique<SPRITEDEF>();
    std::string reason;
    if (!ParseSpriteDescription(static_cast<const char*>(file.GetItem(1)), file.GetEntrySize(1), *def,
                                &reason))
        return fail("description: " + reason);
    const void* framesImage = file.GetItem(2);
    const int32_t framesSize = file.GetEntrySize(2);
    FCF_LIBRARY frames;
    if (!framesImage || frames.LoadFromMemory(framesImage, framesSize, FCF_BLOCKMEM) != 0)
        return fail("the frame container (entry 2) cannot be read");
    auto gfx = std::make_unique<GfxFrames>();
    gfx->count = frames.EntryCount();
    for (int32_t i = 0; i < frames.EntryCount(); ++i) {
        GRO_VIEW v;
        const int32_t s = frames.GetEntrySize(i);
        if (s <= 0 || GRO_Parse(frames.GetItem(i), static_cast<uint32_t>(s), &v, "sprite frame") != 0)
            return fail("frame " + std::to_string(i) + " is no graphic object");
    }
    if (!CheckSpriteAnimations(*def, gfx->count, &reason)) return fail(reason);
    if (makeSurfaces) {
        gfx->surfaces = std::make_unique<FCFLIB_GFX>();
        if (gfx->surfaces->LoadFromMemory(framesImage, framesSize, FCF_LOAD_OWNED) != 0)
            return fail("the frames cannot be made into surfaces");
    }
    def->frames = std::move(gfx);
    out.def = std::move(def);
    return true;
}

bool GFXSPRITELIB::LoadSpriteFile(const char* path, std::string* why) {
    int32_t size = 0;
    void* data = FILE_Load(path, nullptr, &size);
    if (!data) {
        if (why) *why = "cannot be read";
        return false;
    }
    SPRITEFILE file;
    const bool ok = ReadSpriteFile(data, size, true, file, why);
    FreeMem(data);
    if (ok) AddDefinition(std::move(file.def));
    return ok;
}

bool GFXSPRITELIB::LoadSprites(const char* directory) {
    std::string dir = directory ? directory : "";
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    std::vector<std::string> names = plat::ListDir(dir.empty() ? "." : dir.c_str(), "*.bcf");
    bool ok = !names.empty();
    damaged_.clear();
    for (const std::string& n : names) {
        std::string why;
        const std::string path = dir + n;
        if (!LoadSpriteFile(path.c_str(), &why)) {
            LogError("SPRITELIB::LoadSprites: could not load <%s>! (%s)", path.c_str(), why.c_str());
            damaged_.push_back(n);
            ok = false;
        }
    }
    if (!ok) LogError("ERROR! SPRITELIB::SPRITELIB(): while loading sprite data!");
    valid_ = ok;
    return ok;
}

OSGFX* GFXSPRITELIB::GetFrame(int id, int index) const {
    const SPRITEDEF* def = FindDefinition(id);
    const auto* frames = def ? dynamic_cast<const GfxFrames*>(def->frames.get()) : nullptr;
    return frames ? frames->Frame(index) : nullptr;
}

std::unique_ptr<SpriteAnimation> GFXSPRITELIB::MakeAnimation(const SPRITEDEF& def) {
    return std::make_unique<FrameAnimation>(def, *this);
}

// ---- frame animation ---------------------------------------------------------------------------

FrameAnimation::FrameAnimation(const SPRITEDEF& def, const GFXSPRITELIB& lib) : lib_(lib) {
    const auto* frames = dynamic_cast<const GfxFrames*>(def.frames.get());
    FCFLIB_GFX* container = frames ? frames->Container() : nullptr;
    if (!container) return;
    if (def.animations.empty()) {
        ids_.push_back(anim_.AddSequence(container, -1, -1));
        return;
    }
    // The loader checked every range, so sequence i is animation i; a sequence that could not be
    // made still takes its number (-1) and is never selected.
    for (const SPRITEANIM& a : def.animations) {
        const int32_t id = anim_.AddSequence(container, a.start, a.frames);
        ids_.push_back(id);
        if (id < 0) continue;
        anim_.SetDelay(id, static_cast<uint32_t>(std::max(a.delay, 1)));
        anim_.SetLoop(id, a.loop);
        anim_.SetPingPong(id, a.pingPong);
    }
}

void FrameAnimation::SelectSequence(int sequence, uint32_t) {
    sequence_ = sequence;
    const int32_t id = sequence >= 0 && static_cast<size_t>(sequence) < ids_.size()
                           ? ids_[static_cast<size_t>(sequence)]
                           : -1;
    anim_.SelectSequence(id);
}

bool FrameAnimation::IsFinished(uint32_t) const {
    return anim_.Finished();
}

void FrameAnimation::Draw(int x, int y, uint32_t) {
    if (lib_.DrawTarget()) anim_.SetTarget(lib_.DrawTarget());
    anim_.SetPosition(static_cast<int16_t>(x), static_cast<int16_t>(y));
    anim_.Draw(true);
    // where the picture went (drawing placed the frame there)
    drawnFrame_ = anim_.GetCurrentFrame();
    if (drawnFrame_ != nullptr) {
        drawnX_ = drawnFrame_->x;
        drawnY_ = drawnFrame_->y;
    }
}

bool FrameAnimation::DrawnRect(int& x, int& y, int& width, int& height) const {
    if (drawnFrame_ == nullptr) return false;
    x = drawnX_;
    y = drawnY_;
    width = drawnFrame_->width;
    height = drawnFrame_->height;
    return true;
}

bool FrameAnimation::Covers(int x, int y, int slack) const {
    OSGFX* f = drawnFrame_;
    if (f == nullptr) return false;
    const int px = x - drawnX_, py = y - drawnY_;
    if (px < -slack || py < -slack || px >= f->width + slack || py >= f->height + slack) return false;
    if (f->Lock() != 0) return false;
    bool hit = false;
    for (int dy = -slack; dy <= slack && !hit; ++dy)
        for (int dx = -slack; dx <= slack && !hit; ++dx)
            hit = f->GetPixel(static_cast<int16_t>(px + dx), static_cast<int16_t>(py + dy)) != 0;
    f->Unlock();
    return hit;
}

} // namespace corv
