// Sprite instances on the manual clock: idle, close-up sequences, walking with its sounds,
// blinking, the instance table, descriptions and their ranges, and the clock's wrap.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Base/Timer.h"
#include "Platform/Base/PlatBase.h"
#include "Model/Presentation.h"

namespace {

using namespace corv;

// Builds a definition without reading a description. Animation i starts at frame i and has one
// frame of 100 ms; animations 1 and 6 to 9 play once, the others loop.
std::unique_ptr<SPRITEDEF> Def(int id, int animations, uint8_t type = 0, int16_t zoomOffset = -1) {
    auto d = std::make_unique<SPRITEDEF>();
    d->id = id;
    d->type = type;
    d->zoomOffset = zoomOffset;
    for (int i = 0; i < animations; ++i)
        d->animations.push_back({i, 1, 100, i != 1 && (i < 6 || i > 9), false});
    // Slots 0 and 8 get different sounds, so the walk test can tell the walking loop from the
    // arrival.
    d->sound[0] = 9;
    d->sound[8] = 14;
    return d;
}

// Each TEST_P runs once per clock offset, so its expectations must hold both far from the wrap of
// the 32-bit time and across it.
class SpriteInstanceTest : public ::testing::TestWithParam<uint32_t> {
protected:
    // The parts are put together by hand, with no definitions loaded, so each test adds just the
    // ones it needs. Connect comes last, when the parts it joins exist.
    void SetUp() override {
        plat::SetManualClock(true);
        GameClock().Update();
        SetPresentationClockOffset(GetParam());
        pres.sprites = std::make_unique<SPRITELIB>();
        pres.engine = std::make_unique<CORVISOENGINE>();
        pres.fields = std::make_unique<FieldManager>(nullptr, nullptr);
        pres.effects = std::make_unique<EffectRecorder>();
        pres.sound = &sound;
        pres.fields->AddStandInRawFields();
        pres.Connect();
    }
    // The offset is set through a free function and would outlast the fixture, so it goes back to
    // 0 for the tests that follow.
    void TearDown() override { SetPresentationClockOffset(0); }
    // Steps the platform's clock and then lets the game clock take over the new time. Sprites
    // react only at the next UpdateAll, which the tests call themselves.
    void Advance(uint32_t ms) {
        plat::AdvanceManualClock(ms);
        GameClock().Update();
    }
    SPRITELIB& L() { return *pres.sprites; }
    // Declared before pres, which keeps a pointer to it, so it is destroyed after pres.
    SilentSound sound;
    Presentation pres;
};

// Offsets 0 and just below the 32-bit wrap, which every time comparison must survive.
INSTANTIATE_TEST_SUITE_P(Clock, SpriteInstanceTest, ::testing::Values(0u, 0xFFFFFFFFu - 1500u));

TEST_P(SpriteInstanceTest, IdleStartsAtOnceOnlyWithMoreThanTwoAnimations) {
    L().AddDefinition(Def(1, 2));
    L().AddDefinition(Def(2, 3));
    SPRITEBASE* two = L().AddSpriteInstanceByID(1);
    SPRITEBASE* three = L().AddSpriteInstanceByID(2);
    L().UpdateAll();
    EXPECT_EQ(two->AnimState(), 0);
    EXPECT_EQ(three->AnimState(), 1) << "the first update starts idling";
    // The idle is a one-shot of one frame: back to standing, and idle again within 1.5..10 s.
    Advance(150);
    L().UpdateAll();
    EXPECT_EQ(three->AnimState(), 0);
    int idles = 0;
    // 1100 steps of 10 ms make 11 s, longer than the longest pause of 10 s, so at least one idle
    // must begin. A step is much shorter than the 100 ms idle, so none slips through between two
    // looks.
    for (int i = 0; i < 1100; ++i) {
        Advance(10);
        L().UpdateAll();
        idles += three->AnimState() == 1 ? 1 : 0;
        EXPECT_EQ(two->AnimState(), 0);
    }
    EXPECT_GT(idles, 0);
}

TEST_P(SpriteInstanceTest, CloseUpSequencesAndPendingStates) {
    L().AddDefinition(Def(50, 20, 1, 10));
    SPRITEBASE* s = L().AddSpriteInstanceByID(50);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->IsFigure());
    L().UpdateAll(); // idles at once; the next idle is at least 1.5 s away
    s->SetZoomed(true);
    s->SetAnimState(3, 0);
    // State 3 plus the definition's close-up offset of 10. The state itself stays 3, and leaving
    // the close-up gives sequence 3 again.
    EXPECT_EQ(s->Sequence(), 13);
    s->SetZoomed(false);
    EXPECT_EQ(s->Sequence(), 3);
    s->SetAnimState(0, 100);
    EXPECT_EQ(s->AnimState(), 3) << "a delayed change waits";
    Advance(101);
    L().UpdateAll();
    EXPECT_EQ(s->AnimState(), 0);
}

TEST_P(SpriteInstanceTest, WalkArrivesWithItsSoundsAndRefusesASecondWalk) {
    L().AddDefinition(Def(50, 20, 1, 10));
    SPRITEBASE* s = L().AddSpriteInstanceByID(50);
    pres.engine->SetFieldID(3, 3, 5);
    pres.engine->SetFieldID(4, 3, 6);
    ISOOBJECT* o = pres.engine->AddObject(3, 3);
    // The user pointer ties the board object to the sprite; the walk moves this object.
    o->user = s;
    pres.engine->SetZoom(1);
    s->SetZoomed(true);
    ASSERT_TRUE(s->StartWalk(4, 3, 1000));
    EXPECT_EQ(sound.looped, 1u) << "slot 0 loops while walking";
    EXPECT_FALSE(s->StartWalk(4, 3, 1000));
    EXPECT_FALSE(s->StartWalk(3, 5, 1000)) << "not a neighbour";
    Advance(500);
    L().UpdateAll();
    EXPECT_TRUE(s->IsWalking());
    // Half of the 1000 ms has passed, so the object is half a step to the side while it still
    // belongs to its old field.
    EXPECT_EQ(o->moveX, pres.engine->StepX() / 2);
    Advance(500);
    // IsWalking goes by the clock and turns false before any update. Changing the field, clearing
    // the offset and stopping the loop are left to the next UpdateAll.
    EXPECT_FALSE(s->IsWalking()) << "the walk's time is over on the game clock";
    L().UpdateAll();
    EXPECT_EQ(o->field, pres.engine->GetField(4, 3));
    EXPECT_EQ(o->moveX, 0);
    EXPECT_EQ(sound.stopped, 1u);
    EXPECT_EQ(sound.last, 14) << "arrival in the close-up plays slot 8";
    EXPECT_EQ(s->AnimState(), 3) << "standing follows after 100 ms";
    Advance(101);
    L().UpdateAll();
    // Only state 3 is ruled out, not 0 demanded: with 20 animations the sprite may already be
    // idling.
    EXPECT_NE(s->AnimState(), 3);
    // A walk of no duration arrives at the next update.
    ASSERT_TRUE(s->StartWalk(3, 3, 0));
    L().UpdateAll();
    EXPECT_EQ(o->field, pres.engine->GetField(3, 3));
}

TEST_P(SpriteInstanceTest, BlinkingHidesAndStops) {
    L().AddDefinition(Def(50, 2, 1));
    SPRITEBASE* s = L().AddSpriteInstanceByID(50);
    // The blink lasts 3000 ms in all, with the sprite shown for 500 ms and hidden for 100 ms in
    // turn.
    L().SetBlinkByDefID(50, true, 3000, 500, 100);
    const uint32_t start = s->Data().blinkStart;
    Advance(100);
    L().SetBlinkByDefID(50, true, 3000, 500, 100);
    EXPECT_EQ(s->Data().blinkStart, start) << "a second start keeps the first start time";
    // Now 550 ms after the start: the 500 ms shown are over and the sprite is hidden. Another 101
    // ms outlast the hidden part.
    Advance(450);
    L().UpdateAll();
    EXPECT_FALSE(s->visible);
    Advance(101);
    L().UpdateAll();
    EXPECT_TRUE(s->visible);
    // This makes 3151 ms since the start, past the total of 3000, so the blink ends and must leave
    // the sprite visible.
    Advance(2500);
    L().UpdateAll();
    EXPECT_TRUE(s->visible);
    EXPECT_FALSE(s->Data().blinkActive);
    // A total of 0 does not end the blink at once: 600 ms later it still hides the sprite.
    L().SetBlinkByDefID(50, true, 0, 500, 100);
    Advance(600);
    L().UpdateAll();
    EXPECT_FALSE(s->visible);
    // Switched off while the sprite is hidden, so it has to show it again itself, without waiting
    // for an update.
    L().SetBlinkByDefID(50, false, -1, 500, 100);
    EXPECT_TRUE(s->visible);
}

TEST_P(SpriteInstanceTest, InstanceTableIdsAndLookups) {
    L().AddDefinition(Def(7, 1));
    // Same id as the definition before it but five animations instead of one, so the count tells
    // which of the two an instance uses.
    auto dup = Def(7, 5);
    dup->name = "second";
    L().AddDefinition(std::move(dup));
    L().AddDefinition(Def(8, 1, 3));
    SPRITEBASE* a = L().AddSpriteInstanceByID(7);
    SPRITEBASE* b = L().AddSpriteInstanceByID(7);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Definition().animations.size(), 1u) << "the first loaded definition wins";
    EXPECT_EQ(L().AddSpriteInstanceByID(99), nullptr);
    EXPECT_EQ(L().AddSpriteInstanceByID(8), nullptr) << "unknown type";
    EXPECT_EQ(L().FindInstanceByDefID(7), a);
    // The id is read before the removal, because a is deleted by UpdateAll and must not be used
    // after it. removeMe is only a mark until then.
    const int idA = a->InstanceId();
    a->removeMe = true;
    L().UpdateAll();
    EXPECT_EQ(L().GetInstance(idA), nullptr);
    SPRITEBASE* c = L().AddSpriteInstanceByID(7);
    EXPECT_EQ(c->InstanceId(), idA) << "a freed id is taken again";
    // c is found before the older b, now that it holds the id a had.
    EXPECT_EQ(L().FindInstanceByDefID(7), c);
    // Unlike removeMe this takes effect without an update, and c alone is left.
    L().DeleteInstance(b);
    EXPECT_EQ(L().InstanceCount(), 1);
}

TEST(SpriteDescription, ParsesKeysAndRefusesBadRanges) {
    const std::string text = "#ID = \"51\"\r\n#Name = \"Brenk\"\r\n#Type = \"1\"\r\n#ZoomOffset = \"10\"\r\n"
                             "#PolyClip01 = \"20,0\"\r\n#Sound = \"10,-1,3\"\r\n#Animations = \"2\"\r\n"
                             "#Animation00Start = \"0\"\r\n#Animation00Frames = \"2\"\r\n"
                             "#Animation00DelayBetweenFrames = \"100\"\r\n#Animation00Loop = \"true\"\r\n"
                             "#Animation00PingPong = \"false\"\r\n#Animation01Start = \"2\"\r\n"
                             "#Animation01Frames = \"3\"\r\n#Animation01DelayBetweenFrames = \"80\"\r\n"
                             "#Animation01Loop = \"false\"\r\n#Animation01PingPong = \"true\"\r\n";
    SPRITEDEF d;
    std::string why;
    ASSERT_TRUE(ParseSpriteDescription(text.data(), static_cast<int32_t>(text.size()), d, &why)) << why;
    EXPECT_EQ(d.id, 51);
    EXPECT_EQ(d.name, "Brenk");
    EXPECT_EQ(d.type, 1);
    EXPECT_EQ(d.zoomOffset, 10);
    EXPECT_EQ(d.polyClip[1], (iso::Point{20, 0}));
    EXPECT_EQ(d.sound[0], 10);
    EXPECT_EQ(d.sound[2], 3);
    // The text lists three sounds; slots it does not reach stay at -1.
    EXPECT_EQ(d.sound[3], -1);
    ASSERT_EQ(d.animations.size(), 2u);
    EXPECT_TRUE(d.animations[0].loop);
    EXPECT_TRUE(d.animations[1].pingPong);
    EXPECT_EQ(d.animations[1].delay, 80);
    // Animation 1 starts at frame 2 and has 3 frames, so it needs 2 + 3 = 5. With 4 frames the
    // check fails and names that animation.
    EXPECT_TRUE(CheckSpriteAnimations(d, 5, &why));
    EXPECT_FALSE(CheckSpriteAnimations(d, 4, &why));
    EXPECT_NE(why.find("animation 1"), std::string::npos) << why;

    struct Bad {
        const char* text;
        // Only a part of the expected explanation, searched for in why. As why is shared by the
        // cases and the parts differ, a text left from the case before would not pass.
        const char* reason;
    } bad[] = {
        {"#Name = \"x\"\r\n", "no ID"},
        {"#ID = \"1\"\r\n#Animations = \"100000\"\r\n", "counts"},
        {"#ID = \"1\"\r\n#Animations = \"1\"\r\n#Animation00Start = \"0\"\r\n", "no Animation00Frames"}};
    for (const Bad& b : bad) {
        SPRITEDEF e;
        EXPECT_FALSE(ParseSpriteDescription(b.text, static_cast<int32_t>(std::strlen(b.text)), e, &why))
            << b.text;
        EXPECT_NE(why.find(b.reason), std::string::npos) << why;
    }
}

} // namespace
