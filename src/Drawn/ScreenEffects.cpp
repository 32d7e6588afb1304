/*
 * Runs timed animations from the moment they are added until they are finished. AddEffect gets a
 * shared set from FindOrLoad and appends an effect that has not started; UpdateEffects starts it
 * when it is due, places it, advances it and erases it at the end. DrawEffects reads what the last
 * update left, so an update has to come before an effect can be seen.
 */
#include "Drawn/ScreenEffects.h"

#include <strings.h>

#include "Base/LogSys.h"
#include "Base/Timer.h"
#include "Grob/Anim.h"
#include "Grob/Grob.h"
#include "Res/Fcf.h"

SCREEN_EFFECT::SCREEN_EFFECT() = default;
SCREEN_EFFECT::~SCREEN_EFFECT() = default;

ScreenEffectList::ScreenEffectList(EffectHooks hooks) : hooks_(std::move(hooks)) {}

ScreenEffectList::~ScreenEffectList() {
    ClearEffects();
}

// Names match without regard to case. A failed load is stored with a null container, so the next
// call for that name returns null without reading the disk.
FCFLIB_GFX* ScreenEffectList::FindOrLoad(const char* name) {
    for (const Set& s : sets_)
        if (strcasecmp(s.name.c_str(), name) == 0) return s.container.get();
    Set s;
    s.name = name;
    s.container = std::make_unique<FCFLIB_GFX>();
    ++loads_;
    if (s.container->Load(name, FCF_LOAD_OWNED) != 0 || s.container->EntryCount() < 1) {
        LogError("ScreenEffects::AddEffect: can't load %s", name);
        s.container.reset();
    }
    sets_.push_back(std::move(s));
    return sets_.back().container.get();
}

SCREEN_EFFECT* ScreenEffectList::AddEffect(const char* name, int x, int y) {
    if (!name) return nullptr;
    FCFLIB_GFX* set = FindOrLoad(name);
    if (!set) return nullptr;
    auto e = std::make_unique<SCREEN_EFFECT>();
    e->anim = std::make_unique<OSGFX_ANIM>();
    const int32_t id = e->anim->AddSequence(set, -1, -1);
    if (id < 0) {
        LogError("ScreenEffects::AddEffect: %s has no frames", name);
        return nullptr;
    }
    // an effect plays once: a looping sequence would never finish and never leave the list
    e->anim->SetLoop(id, false);
    e->name = name;
    e->x = x;
    e->y = y;
    // The effect lives on the heap, so the returned pointer survives growth of the vector; it
    // dangles once UpdateEffects erases the effect or ClearEffects runs.
    effects_.push_back(std::move(e));
    return effects_.back().get();
}

void ScreenEffectList::UpdateEffects() {
    const uint32_t now = static_cast<uint32_t>(GameClock().Now());
    for (size_t i = 0; i < effects_.size();) {
        SCREEN_EFFECT& e = *effects_[i];
        if (!e.started) {
            // compared by signed difference, so that the clock's wrap-around does not start it early
            if (e.startTime != 0 && static_cast<int32_t>(now - e.startTime) < 0) {
                // With now 100 and start time 150 the difference is -50 and the effect waits; a
                // start time of 0 means at once.
                ++i;
                continue;
            }
            e.started = true;
            // Read here and not in AddEffect, because the caller sets direction and looping after
            // the add.
            e.anim->SetBackwards(0, e.reverse);
            e.anim->SetLoop(0, e.loop);
            e.anim->current = -1;
            e.anim->SelectSequence(0); // frame 0 (the last when backwards), the next one due a delay on
            if (e.sound != -1 && hooks_.playSound) hooks_.playSound(e.sound);
        }
        // Tested before Advance, so an effect that ends in this pass stays drawable until the next
        // one.
        if (e.anim->Finished()) {
            effects_.erase(effects_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Restarted from the board position each pass, since the hook converts in place.
        e.screenX = e.x;
        e.screenY = e.y;
        if (hooks_.boardToScreen) hooks_.boardToScreen(e.screenX, e.screenY);
        e.anim->Advance();
        ++i;
    }
}

void ScreenEffectList::DrawEffects(int layer, OSGFX* target) {
    if (!target) return;
    for (const auto& e : effects_) {
        if (!e->started || !e->visible || e->layer != layer) continue;
        e->anim->SetTarget(target);
        e->anim->SetPosition(static_cast<int16_t>(e->screenX), static_cast<int16_t>(e->screenY));
        e->anim->Draw(false);
    }
}

void ScreenEffectList::ClearEffects() {
    effects_.clear(); // the animations use the sets' surfaces: they go first
    sets_.clear();
}

const SCREEN_EFFECT* ScreenEffectList::Effect(int i) const {
    if (i < 0 || i >= Count()) return nullptr;
    return effects_[static_cast<size_t>(i)].get();
}
