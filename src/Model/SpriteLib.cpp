/*
 * Reads sprite descriptions into definitions and owns both these and the sprites created from
 * them. A description is parsed, its animations can then be checked against the real frame count,
 * and AddDefinition makes it available by id. AddSpriteInstanceByID builds a sprite that points
 * into its definition and whose instance id is its slot in the list. UpdateAll drives the sprites
 * and frees those marked for removal. TimedAnimation answers from the clock alone when a sequence
 * has ended.
 */
#include "Model/SpriteLib.h"

#include <cstdio>

#include "Base/LogSys.h"
#include "Model/IsoEngine.h"
#include "Res/TextInfoLoader.h"

namespace corv {

namespace {

iso::Point Pair(TextInfoLoader& t, const char* key) {
    return {static_cast<int16_t>(t.GetInt(key, 0)), static_cast<int16_t>(t.GetInt(key, 1))};
}

} // namespace

// Name, Type, Speed and RestOnBorder get a default when their key is absent, while the other
// optional values keep what def already held. On failure def may be partly filled, so callers
// should use it only after true.
bool ParseSpriteDescription(const char* text, int32_t size, SPRITEDEF& def, std::string* why) {
    auto fail = [why](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    if (!text || size < 0) return fail("no description");
    TextInfoLoader t;
    if (!t.useData(text, size)) return fail("the description text cannot be read");
    if (!t.Exists("ID")) return fail("the description has no ID");
    def.id = t.GetInt("ID", 0);
    def.name = t.Exists("Name") ? t.GetString("Name", 0) : "";
    if (def.name.size() > 254) def.name.resize(254);
    def.type = static_cast<uint8_t>(t.Exists("Type") ? t.GetInt("Type", 0) : 0);
    def.speed = static_cast<int16_t>(t.Exists("Speed") ? t.GetInt("Speed", 0) : 0);
    def.restOnBorder = t.Exists("RestOnBorder") && t.GetBool("RestOnBorder", 0);
    if (t.Exists("FootPointZoom")) {
        const iso::Point p = Pair(t, "FootPointZoom");
        def.footX = p.x;
        def.footY = p.y;
    }
    if (t.Exists("Offset")) {
        const iso::Point p = Pair(t, "Offset");
        def.offsetX = p.x;
        def.offsetY = p.y;
    }
    char key[64];
    for (int k = 0; k < 4; ++k) {
        // Each corner has its own key, such as PolyClip02 and PolyClipZoom02, and may be left out
        // on its own.
        std::snprintf(key, sizeof key, "PolyClip%02d", k);
        if (t.Exists(key)) def.polyClip[k] = Pair(t, key);
        std::snprintf(key, sizeof key, "PolyClipZoom%02d", k);
        if (t.Exists(key)) def.polyClipZoom[k] = Pair(t, key);
    }
    if (t.Exists("ZoomOffset")) def.zoomOffset = static_cast<int16_t>(t.GetInt("ZoomOffset", 0));
    if (t.Exists("AdditionalIdle")) {
        def.additionalIdle[0] = t.GetInt("AdditionalIdle", 0);
        def.additionalIdle[1] = t.GetInt("AdditionalIdle", 1);
    }
    if (t.Exists("Sound")) {
        const int n = t.GetCount("Sound");
        // Reads at most the ten slots a sprite has; a shorter list leaves the remaining slots as
        // they were.
        for (int i = 0; i < 10 && i < n; ++i)
            def.sound[i] = static_cast<int16_t>(t.GetInt("Sound", i));
    }
    const int count = t.Exists("Animations") ? t.GetInt("Animations", 0) : 0;
    // Checked before the list is sized, since a negative count would become a huge size_t and an
    // excessive one would allocate needlessly.
    if (count < 0 || count > kMaxSpriteAnimations)
        return fail("the description counts " + std::to_string(count) + " animations");
    def.animations.assign(static_cast<size_t>(count), SPRITEANIM{});
    for (int i = 0; i < count; ++i) {
        SPRITEANIM& a = def.animations[static_cast<size_t>(i)];
        // Every part is required for every animation, so a gap is reported by its full key, for
        // instance Animation03Loop, instead of being read as a default.
        const char* parts[5] = {"Start", "Frames", "DelayBetweenFrames", "Loop", "PingPong"};
        for (const char* part : parts) {
            std::snprintf(key, sizeof key, "Animation%02d%s", i, part);
            if (!t.Exists(key)) return fail(std::string("the description has no ") + key);
        }
        std::snprintf(key, sizeof key, "Animation%02dStart", i);
        a.start = t.GetInt(key, 0);
        std::snprintf(key, sizeof key, "Animation%02dFrames", i);
        a.frames = t.GetInt(key, 0);
        std::snprintf(key, sizeof key, "Animation%02dDelayBetweenFrames", i);
        a.delay = t.GetInt(key, 0);
        std::snprintf(key, sizeof key, "Animation%02dLoop", i);
        a.loop = t.GetBool(key, 0);
        std::snprintf(key, sizeof key, "Animation%02dPingPong", i);
        a.pingPong = t.GetBool(key, 0);
    }
    return true;
}

bool CheckSpriteAnimations(const SPRITEDEF& def, int frameCount, std::string* why) {
    for (size_t i = 0; i < def.animations.size(); ++i) {
        const SPRITEANIM& a = def.animations[i];
        // Subtracting start from frameCount avoids the overflow that start + frames could cause.
        // With 20 frames in the container and start 15, a length of 5 passes and 6 fails.
        if (a.frames < 1 || a.start < 0 || a.start >= frameCount || a.frames > frameCount - a.start) {
            if (why)
                *why = "animation " + std::to_string(i) + " (frames " + std::to_string(a.start) + " + " +
                       std::to_string(a.frames) + ") lies outside the " + std::to_string(frameCount) +
                       " frames of its container";
            return false;
        }
        if (a.delay < 0) {
            if (why) *why = "animation " + std::to_string(i) + " has a negative delay";
            return false;
        }
    }
    return true;
}

// ---- timed animation ---------------------------------------------------------------------------

void TimedAnimation::SelectSequence(int sequence, uint32_t now) {
    sequence_ = sequence;
    started_ = now;
}

bool TimedAnimation::IsFinished(uint32_t now) const {
    // An unknown sequence counts as finished, so a sprite in an idle or one-shot state returns to
    // standing instead of waiting forever.
    if (sequence_ < 0 || static_cast<size_t>(sequence_) >= def_.animations.size()) return true;
    const SPRITEANIM& a = def_.animations[static_cast<size_t>(sequence_)];
    if (a.loop) return false;
    // Ping-pong shows the last frame once and the others twice: 8 frames make 15 steps, which at
    // 80 ms last 1200 ms. The 64-bit type keeps large products from overflowing.
    const int64_t shown = a.pingPong ? 2 * static_cast<int64_t>(a.frames) - 1 : a.frames;
    const int64_t length = shown * (a.delay > 0 ? a.delay : 0);
    // The 32-bit difference is taken before widening, so the elapsed time stays right when the
    // clock wraps in between.
    return static_cast<int64_t>(static_cast<int32_t>(now - started_)) >= length;
}

// ---- library -----------------------------------------------------------------------------------

SPRITELIB::SPRITELIB() = default;

SPRITELIB::~SPRITELIB() {
    // Sprites go first because their destructors look up sound ids in the definitions to stop
    // loops. Clearing here also means the library's members still exist while they do so.
    instances_.clear();
    definitions_.clear();
    LogInfo("SPRITELIB::~SPRITELIB removed.");
}

uint32_t SPRITELIB::Now() const {
    return PresentationNow();
}

int32_t SPRITELIB::RandomRange(int32_t a, int32_t b) {
    if (b < a) std::swap(a, b);
    // xorshift32: the presentation's own sequence
    random_ ^= random_ << 13;
    // These steps keep a zero state at zero for good, so random_ must never be seeded with 0.
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    // Both ends are included, so 0 to 100 spans 101 values. In 64 bits even the full int32_t range
    // gives 2^32 and not a zero divisor.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a) + 1;
    return static_cast<int32_t>(a + static_cast<int64_t>(random_ % span));
}

void SPRITELIB::AddDefinition(std::unique_ptr<SPRITEDEF> def) {
    FinishPending();
    // Sprites hold plain pointers to definitions; separate allocations keep these valid as the
    // list grows. Ids are not compared here, and a search returns the earliest match, so a later
    // duplicate is not found.
    if (def) definitions_.push_back(std::move(def));
}

const SPRITEDEF* SPRITELIB::FindDefinition(int id) const {
    FinishPending();
    for (const auto& d : definitions_)
        if (d->id == id) return d.get();
    return nullptr;
}

std::unique_ptr<SpriteAnimation> SPRITELIB::MakeAnimation(const SPRITEDEF& def) {
    return std::make_unique<TimedAnimation>(def);
}

SPRITEBASE* SPRITELIB::AddSpriteInstanceByID(int id, const SPRITEDEF** defOut) {
    const SPRITEDEF* def = FindDefinition(id);
    // Set before the checks below, so it is null for an unknown id but filled for an unknown type.
    // Only the return value tells whether a sprite was made.
    if (defOut) *defOut = def;
    if (!def) {
        LogError("SPRITELIB:AddSpriteInstanceByID, failed to add sprite of id %d", id);
        return nullptr;
    }
    if (def->type > 1) {
        LogError("SPRITELIB:AddSpriteInstanceByID, sprite %d has the unknown type %d", id, def->type);
        return nullptr;
    }
    auto data = std::make_unique<SPRITEDATA>();
    data->def = def;
    data->anim = MakeAnimation(*def);
    // Takes the lowest free slot: with 0 and 2 in use the new sprite becomes 1. An instance id may
    // thus name a different sprite after its first owner is deleted.
    size_t slot = 0;
    while (slot < instances_.size() && instances_[slot])
        ++slot;
    if (slot == instances_.size()) instances_.emplace_back();
    data->instanceId = static_cast<int32_t>(slot);
    if (def->type == 1)
        instances_[slot] = std::make_unique<SPRITE_FIGURE>(*this, std::move(data));
    else
        instances_[slot] = std::make_unique<SPRITEBASE>(*this, std::move(data));
    return instances_[slot].get();
}

void SPRITELIB::DeleteInstance(SPRITEBASE* instance) {
    if (!instance) return;
    const int id = instance->InstanceId();
    // The slot must still hold this very sprite, so one that is not the library's own is left
    // alone. The pointer itself must be live, as its id has just been read.
    if (id >= 0 && static_cast<size_t>(id) < instances_.size() &&
        instances_[static_cast<size_t>(id)].get() == instance)
        instances_[static_cast<size_t>(id)].reset();
}

void SPRITELIB::DeleteAllInstances() {
    // The slots go too, so numbering starts again at 0.
    instances_.clear();
}

void SPRITELIB::UpdateAll() {
    // Using an index and rereading the size keeps the loop valid if an update adds sprites. A
    // freed slot stays in place, so the other instance ids do not shift.
    for (size_t i = 0; i < instances_.size(); ++i) {
        if (!instances_[i]) continue;
        if (instances_[i]->removeMe)
            instances_[i].reset();
        else
            instances_[i]->Update();
    }
}

SPRITEBASE* SPRITELIB::FindInstanceByDefID(int id) const {
    // When several sprites share a definition, the one in the lowest slot is returned.
    for (const auto& s : instances_)
        if (s && s->DefinitionId() == id) return s.get();
    return nullptr;
}

SPRITEBASE* SPRITELIB::GetInstance(int instanceId) const {
    if (instanceId < 0 || static_cast<size_t>(instanceId) >= instances_.size()) return nullptr;
    return instances_[static_cast<size_t>(instanceId)].get();
}

int SPRITELIB::InstanceCount() const {
    int n = 0;
    for (const auto& s : instances_)
        n += s ? 1 : 0;
    return n;
}

void SPRITELIB::SetBlink(int instanceId, bool on, int32_t duration, uint32_t onTime, uint32_t offTime) {
    SPRITEBASE* s = GetInstance(instanceId);
    if (!s) return;
    SPRITEDATA& d = s->Data();
    if (on) {
        d.blinkDuration = duration > 0 ? static_cast<uint32_t>(duration) : 0;
        d.blinkOn = onTime;
        d.blinkOff = offTime;
        // A repeated call changes the times but not the start: a 1000 ms blink renewed after 600
        // ms with the same duration still ends 1000 ms after it began.
        if (!d.blinkActive) {
            d.blinkStart = d.lastToggle = Now();
            d.blinkActive = true;
        }
    } else {
        d.blinkActive = false;
        // The blink may have been in its hidden phase, and nothing else would show the sprite
        // again.
        s->visible = true;
    }
}

void SPRITELIB::SetBlinkByDefID(int id, bool on, int32_t duration, uint32_t onTime, uint32_t offTime) {
    if (SPRITEBASE* s = FindInstanceByDefID(id)) SetBlink(s->InstanceId(), on, duration, onTime, offTime);
}

} // namespace corv
