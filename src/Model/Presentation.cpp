#include "Model/Presentation.h"

#include "Board/MapField.h"

namespace corv {

EFFECT* ScreenEffects::AddEffectAtField(const char* name, const ISOENGINE& engine, const ISOFIELD* field) {
    int c = 0, r = 0;
    if (!field || !engine.FindField(field, c, r)) return nullptr;
    const iso::Point p = engine.FieldToScreen(c, r);
    return AddEffect(name, p.x, p.y);
}

EFFECT* ScreenEffects::AddEffectAtSprite(const char* name, const ISOENGINE& engine,
                                         const SPRITEBASE* sprite) {
    const ISOOBJECT* o = engine.FindObject(sprite);
    int c = 0, r = 0;
    if (!o || !o->field || !engine.FindField(o->field, c, r)) return nullptr;
    const iso::Point p = engine.FieldToScreen(c, r);
    return AddEffect(name, p.x + o->offsetX + o->field->moveX, p.y + o->offsetY + o->field->moveY);
}

EFFECT* EffectRecorder::AddEffect(const char* name, int x, int y) {
    if (!name) return nullptr;
    auto e = std::make_unique<EFFECT>();
    e->name = name;
    e->x = x;
    e->y = y;
    // Each effect lives in its own allocation, so the returned pointer survives growth of the
    // vector. It dangles once UpdateEffects retires the effect or ClearEffects runs.
    effects_.push_back(std::move(e));
    ++added;
    lastName = name;
    return effects_.back().get();
}

void EffectRecorder::UpdateEffects() {
    const uint32_t now = PresentationNow();
    for (auto it = effects_.begin(); it != effects_.end();) {
        EFFECT& e = **it;
        // Testing this before the start below gives a started effect one full pass in the list.
        // With startTime 500 and passes at 490, 510 and 520 it waits, starts and is erased.
        if (e.started) {
            it = effects_.erase(it); // no frames: finished as soon as it has started
            continue;
        }
        if (e.startTime == 0 || !ClockBefore(now, e.startTime)) e.started = true;
        ++it;
    }
}

void Presentation::Connect() {
    if (sprites) {
        sprites->SetEngine(engine.get());
        sprites->SetSound(sound);
    }
    if (fields) fields->Connect(sprites.get(), engine.get(), effects.get());
    if (engine) engine->Connect(fields.get(), sprites.get(), sound, effects.get());
}

SilentSound& HeadlessSound() {
    // Created on first use and shared, so its counters add up over all headless sets in the
    // process.
    static SilentSound sound;
    return sound;
}

void AddStandInSprites(SPRITELIB& lib) {
    auto animation = [](int32_t frames, int32_t delay, bool loop) {
        SPRITEANIM a;
        a.start = 0;
        a.frames = frames;
        a.delay = delay;
        a.loop = loop;
        return a;
    };
    const iso::Point footprint[4] = {{0, -10}, {20, 0}, {0, 10}, {-20, 0}};
    const iso::Point zoomFootprint[4] = {{0, -58}, {116, 0}, {0, 58}, {-116, 0}};
    for (int figure = 0; figure < 4; ++figure) {
        auto def = std::make_unique<SPRITEDEF>();
        def->id = 50 + figure;
        def->name = "figure" + std::to_string(figure);
        def->type = 1;
        def->zoomOffset = 10;
        def->restOnBorder = true;
        // Each view adds ten animations in state order: 0 standing, 1 idle, 2 to 5 walking, 6 to 9
        // one-shot. The second view must therefore start at zoomOffset.
        for (int view = 0; view < 2; ++view) {
            def->animations.push_back(animation(1, 100, true));   // standing
            def->animations.push_back(animation(12, 100, false)); // idle
            for (int d = 0; d < 4; ++d)
                def->animations.push_back(animation(8, 80, true)); // walking
            for (int d = 0; d < 4; ++d)
                def->animations.push_back(animation(10, 80, false)); // the magic wand
        }
        def->sound[0] = static_cast<int16_t>(9 + figure);
        def->sound[8] = static_cast<int16_t>(14 + figure);
        std::copy(footprint, footprint + 4, def->polyClip);
        std::copy(zoomFootprint, zoomFootprint + 4, def->polyClipZoom);
        lib.AddDefinition(std::move(def));
    }
    for (int object = 0; object < GOAL_OBJECT_COUNT; ++object) {
        auto def = std::make_unique<SPRITEDEF>();
        def->id = GoalObjectSprite(object);
        def->name = "goal" + std::to_string(object);
        const bool mobile = object >= FIRST_MOBILE_OBJECT && object <= LAST_MOBILE_OBJECT;
        def->type = mobile ? 1 : 0;
        def->restOnBorder = true;
        // An object that gets only this one animation never idles, because SPRITEBASE::Update asks
        // for more than two.
        def->animations.push_back(animation(1, 100, true));
        if (mobile) {
            def->animations.push_back(animation(8, 100, false));
            for (int d = 0; d < 4; ++d)
                def->animations.push_back(animation(6, 100, true));
            def->sound[0] = 13;
            def->sound[8] = 24;
        } else {
            def->sound[8] = 23;
        }
        std::copy(footprint, footprint + 4, def->polyClip);
        std::copy(zoomFootprint, zoomFootprint + 4, def->polyClipZoom);
        lib.AddDefinition(std::move(def));
    }
}

Presentation MakeHeadlessPresentation() {
    Presentation p;
    p.sprites = std::make_unique<SPRITELIB>();
    p.engine = std::make_unique<CORVISOENGINE>();
    p.fields = std::make_unique<FieldManager>(p.sprites.get(), p.engine.get());
    p.effects = std::make_unique<EffectRecorder>();
    p.sound = &HeadlessSound();
    AddStandInSprites(*p.sprites);
    p.fields->AddStandInRawFields();
    p.Connect();
    // Moving the struct moves the owning pointers but not the objects, so the raw pointers handed
    // out while wiring stay valid.
    return p;
}

} // namespace corv
