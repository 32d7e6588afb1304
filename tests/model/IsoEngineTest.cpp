// The isometric engine model on the manual clock: geometry, picking, the draw order, swapping and
// shifting with the contents moved when the shift ends, and the carried-over figure.
#include <gtest/gtest.h>

#include "Base/Timer.h"
#include "Platform/Base/PlatBase.h"
#include "Model/Presentation.h"

namespace {

using namespace corv;

class IsoEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetManualClock(true);
        GameClock().Update();
        pres = MakeHeadlessPresentation();
        HeadlessSound() = SilentSound{};
    }
    void Advance(uint32_t ms) {
        plat::AdvanceManualClock(ms);
        GameClock().Update();
    }
    CORVISOENGINE& E() { return *pres.engine; }
    // Gives field (c, r) an id and one object on a layer with a small diamond footprint.
    ISOOBJECT* Put(int c, int r, int id, int8_t layer, SPRITEBASE* user = nullptr) {
        E().SetFieldID(c, r, id);
        ISOOBJECT* o = E().AddObject(c, r);
        o->layer = layer;
        o->user = user;
        const iso::Point poly[4] = {{39, 11}, {79, 48}, {39, 86}, {0, 49}};
        std::copy(poly, poly + 4, o->polygon);
        return o;
    }
    Presentation pres;
};

TEST_F(IsoEngineTest, GeometryScrollAndFieldLookups) {
    E().Process();
    const ISOFIELD* f = E().GetField(4, 4);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->screenX, 355);
    EXPECT_EQ(f->screenY, 252);
    E().SetScrollU(1000);
    EXPECT_EQ(E().Geometry().scrollU, 45);
    E().SetScrollV(-5);
    EXPECT_EQ(E().Geometry().scrollV, 0);
    E().Process();
    EXPECT_EQ(E().GetField(4, 4)->screenX, 310);
    // A smaller step shrinks the bound and re-clamps the stored scroll.
    E().SetStepX(10);
    EXPECT_EQ(E().Geometry().scrollU, 10);
    EXPECT_EQ(E().GetFieldByIndex(0), nullptr);
    EXPECT_NE(E().GetFieldByIndex(1), nullptr);
    EXPECT_EQ(E().GetFieldByIndex(81), nullptr);
    EXPECT_EQ(E().GetField(9, 0), nullptr);
    EXPECT_EQ(E().GetFieldID(-1, 0), -1);
    EXPECT_EQ(E().AddObject(0, 9), nullptr);
}

TEST_F(IsoEngineTest, CentringOnAFieldInTheCloseUp) {
    E().SetStepX(iso::kZoomStepX);
    E().SetStepY(iso::kZoomStepY);
    const iso::Point a = iso::FieldAnchor(E().Geometry(), 4, 4);
    E().CenterOn(a.x, a.y);
    E().Process();
    EXPECT_NEAR(E().GetField(4, 4)->screenX, 400, 1);
    EXPECT_NEAR(E().GetField(4, 4)->screenY, 300, 1);
}

TEST_F(IsoEngineTest, PickingFallsThroughEdgesAndMissedObjects) {
    E().Process();
    Put(4, 4, 7, 0);
    E().Process();
    const ISOFIELD* f = E().GetField(4, 4);
    EXPECT_EQ(E().PickFieldIndex(f->screenX + 39, f->screenY + 48), 40);
    // The top vertex of the footprint is on its edge: outside.
    EXPECT_NE(E().PickFieldIndex(f->screenX + 39, f->screenY + 11), 40);
    // A field whose ground does not hold the point is passed over even where its default polygon
    // would: the object moved away leaves the field to its neighbours.
    f->objects.front()->offsetX = 300;
    EXPECT_NE(E().PickFieldIndex(f->screenX + 39, f->screenY + 48), 40);
    // Only standing objects: still found by the default polygon.
    f->objects.front()->layer = 2;
    EXPECT_EQ(E().PickFieldIndex(f->screenX + 39, f->screenY + 48), 40);
    // The wand's pick: layer 2, no default polygon.
    int c = -1, r = -1;
    ISOOBJECT* hit = nullptr;
    EXPECT_EQ(E().Pick({static_cast<int16_t>(f->screenX + 339), static_cast<int16_t>(f->screenY + 48)}, 2,
                       false, &c, &r, &hit),
              f);
    EXPECT_EQ(hit, f->objects.front().get());
    EXPECT_EQ(E().Pick({-900, -900}, -1, true), nullptr);
}

TEST_F(IsoEngineTest, DrawOrderBackToFrontAndByLayer) {
    E().Process();
    ISOOBJECT* front = Put(5, 5, 1, 2);
    ISOOBJECT* back = Put(4, 4, 2, 2);
    ISOOBJECT* ground = Put(1, 0, 3, 0); // collected first: no exchange moves the twins
    ISOOBJECT* twinA = Put(2, 2, 4, 2);
    ISOOBJECT* twinB = E().AddObject(2, 2);
    twinB->layer = 2;
    std::copy(twinA->polygon, twinA->polygon + 4, twinB->polygon);
    E().SetFieldID(7, 7, -1); // an empty field is not drawn
    E().AddObject(7, 7)->layer = 0;
    E().Process();
    const auto& list = E().DrawList();
    ASSERT_EQ(list.size(), 5u);
    auto at = [&](const ISOOBJECT* o) { return std::find(list.begin(), list.end(), o) - list.begin(); };
    EXPECT_EQ(at(ground), 0) << "the ground layer first";
    EXPECT_LT(at(back), at(front));
    EXPECT_LT(at(twinA), at(twinB)) << "identical footprints keep their order";
}

TEST_F(IsoEngineTest, ShiftRefusesOthersAndRotatesTheContentsWhenItEnds) {
    E().Process();
    for (int r = 0; r < 9; ++r) {
        E().SetFieldID(3, r, r == 0 ? -1 : 100 + r);
        if (r) E().AddObject(3, r)->kind = r;
    }
    E().SetFieldID(3, 8, 108);
    const int16_t y0 = E().GetField(3, 0)->screenY;
    ASSERT_TRUE(E().ShiftColumn(3, true, 500));
    EXPECT_FALSE(E().ShiftColumn(2, true, 500));
    EXPECT_FALSE(E().ShiftRow(2, false, 500));
    EXPECT_FALSE(E().SwapFields(0, 2, 0, 4));
    Advance(250);
    E().Process();
    EXPECT_TRUE(E().IsShifting());
    EXPECT_EQ(E().GetField(3, 4)->moveX, 22);
    EXPECT_EQ(E().GetField(3, 4)->moveY, -20);
    EXPECT_EQ(E().GetFieldID(3, 1), 101) << "nothing moves before the end";
    Advance(250);
    EXPECT_FALSE(E().ShiftRunning(ISOENGINE::Now()));
    E().Process();
    EXPECT_FALSE(E().IsShifting());
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(E().GetFieldID(3, r), 101 + r) << r;
        const ISOFIELD* f = E().GetField(3, r);
        ASSERT_EQ(f->objects.size(), 1u);
        EXPECT_EQ(f->objects.front()->kind, r + 1);
        EXPECT_EQ(f->objects.front()->field, f);
        EXPECT_EQ(f->moveX, 0);
    }
    EXPECT_EQ(E().GetFieldID(3, 8), -1) << "the empty ring field went round";
    EXPECT_EQ(E().GetField(3, 0)->screenY, y0) << "fields keep their places";
    EXPECT_TRUE(E().SwapFields(0, 2, 0, 4));
    // A shift of no duration ends at the next step without dividing by zero.
    ASSERT_TRUE(E().ShiftRow(2, false, 0));
    E().Process();
    EXPECT_FALSE(E().IsShifting());
}

TEST_F(IsoEngineTest, ShiftCarriesAFigureOverWithSoundAndEffect) {
    SPRITEBASE* figure = pres.sprites->AddSpriteInstanceByID(50);
    SPRITEBASE* fixedGoal = pres.sprites->AddSpriteInstanceByID(82); // goal object 0, fixed (type 0)
    ASSERT_NE(figure, nullptr);
    ASSERT_NE(fixedGoal, nullptr);
    for (int c = 0; c < 8; ++c)
        E().SetFieldID(c, 2, 10 + c);
    Put(7, 2, 17, 2, figure);
    E().AddObject(7, 2)->user = fixedGoal;
    auto& effects = static_cast<EffectRecorder&>(*pres.effects);
    ASSERT_TRUE(E().ShiftRow(2, true, 100));
    Advance(100);
    E().Process();
    // Row 2 moved right: (7, 2) went to (8, 2); the figure re-enters on (1, 2).
    EXPECT_EQ(E().FindObject(figure)->field, E().GetField(1, 2));
    EXPECT_EQ(E().FindObject(fixedGoal)->field, E().GetField(8, 2));
    EXPECT_EQ(HeadlessSound().last, kSoundCarriedOver);
    EXPECT_EQ(effects.added, 2u);
    EXPECT_EQ(effects.lastName, kEffectCarriedOver);
    // Nothing carried: no sound.
    HeadlessSound() = SilentSound{};
    ASSERT_TRUE(E().ShiftRow(4, true, 100));
    Advance(100);
    E().Process();
    EXPECT_EQ(HeadlessSound().played, 0u);
}

TEST_F(IsoEngineTest, StackTileGlidesOnTheGameClock) {
    E().SetFieldID(2, 0, 33);
    ASSERT_TRUE(E().MoveStackTile(2, 0, 4, 0, 300));
    EXPECT_EQ(E().GetFieldID(4, 0), 33);
    EXPECT_EQ(E().GetFieldID(2, 0), -1);
    EXPECT_TRUE(E().IsAnimating(ISOENGINE::Now()));
    E().Process();
    EXPECT_NE(E().GetField(4, 0)->moveX, 0);
    Advance(300);
    EXPECT_FALSE(E().IsAnimating(ISOENGINE::Now()));
    E().Process();
    EXPECT_EQ(E().GetField(4, 0)->moveX, 0);
}

} // namespace
