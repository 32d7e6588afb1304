// The board on the presentation the game draws with, over the generated data set: the sprite
// files, the tile descriptions and the effect containers. The wand's wall change on the clock, a
// shift carrying figures over, the markers and the screen effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "Base/BlIO.h"
#include "Base/Timer.h"
#include "Drawn/DrawnPresentation.h"
#include "Drawn/ScreenEffects.h"
#include "Gfx/GfxSys.h"
#include "Gfx/Osgfx.h"
#include "Drawn/GfxIsoEngine.h"
#include "Board/MapField.h"
#include "Platform/Base/PlatBase.h"
#include "Model/Presentation.h"
#include "support/DataSet.h"

namespace {

using namespace corv;

// Puts sprites, tiles and goal objects on a drawn board and checks where they end up after timed
// changes. SetUp builds the presentation over the data set on a manual clock, so a test decides to
// the millisecond when something falls due. A test places tiles and figures, moves time with
// Advance, then runs the engine, the fields, the sprites or the effects itself; nothing proceeds
// on the clock alone. The helpers then read the result back from the board's own objects and from
// the pixels. TearDown empties the board and releases the parts of the presentation while the
// graphics system still exists.
class DrawnBoard : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(corvtest::DataSetHas("data/field/ground11.txt"));
        InitBL();
        // The old directory is saved before the change. If SetUp stops earlier, cwd_ stays empty
        // and TearDown leaves the directory alone.
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
        // the data set's files are named from the game's directory
        ASSERT_EQ(chdir(corvtest::DataRoot().c_str()), 0);
        // Manual time is switched on before anything is built, and GameClock is updated at once so
        // that it starts from that time.
        plat::SetManualClock(true);
        GameClock().Update();
        gfx = std::make_unique<GFXSYS>();
        ASSERT_EQ(gfx->Startup(nullptr, 64, 64, GFX_TYPE_16, GFX_SCREENS_ONLY, false), 1);
        p = corv::MakeDrawnPresentation(nullptr, "data\\obj");
        ASSERT_TRUE(p.Complete());
        // The presentation holds a pointer to the fixture's sound, so the tests can count what was
        // played. It is set before Connect.
        p.sound = &sound;
        p.Connect();
        ASSERT_NE(p.fields->GetRawField(11), nullptr) << "the tile descriptions of the data set";
    }
    void TearDown() override {
        // SetUp can stop at a failed assertion before the presentation exists, hence the null
        // checks. Board objects point at sprites through user, so the board is cleared before the
        // sprites are deleted.
        if (p.engine) p.engine->ResetAll();
        if (p.sprites) p.sprites->DeleteAllInstances();
        p.effects.reset();
        p.fields.reset();
        p.engine.reset();
        p.sprites.reset();
        gfx.reset();
        if (cwd_[0]) {
            EXPECT_EQ(chdir(cwd_), 0);
        }
    }
    // Moves the platform clock and lets GameClock take over the new time. Engine, fields and
    // effects notice it when the test next calls their Process or Update methods.
    void Advance(uint32_t ms) {
        plat::AdvanceManualClock(ms);
        GameClock().Update();
    }
    CORVISOENGINE& E() { return *p.engine; }
    // Fields are numbered row by row on a board nine wide: column 2, row 3 gives 2 + 3 * 9 = 29.
    static int Index(int c, int r) { return c + r * 9; }
    // The raw field the picture shows on a field, -1 when none.
    int Shown(int c, int r) {
        // Goes from the field on the board by its id to the valid field and on to that one's raw
        // tile, so it reports what is laid there, not what a test asked for.
        const ISOFIELD* f = E().GetField(c, r);
        const VALIDFIELD* v = f && f->id != -1 ? p.fields->GetValidField(f->id) : nullptr;
        return v && v->raw ? v->raw->number : -1;
    }
    // A goal object's sprite on field (c, r), as the game map puts it there.
    SPRITEBASE* Goal(int c, int r, int object) {
        const SPRITEDEF* def = nullptr;
        // The check is an EXPECT because a fatal ASSERT cannot be used in a function that returns
        // a value; a failed lookup is recorded and null returned.
        SPRITEBASE* s = p.sprites->AddSpriteInstanceByID(GoalObjectSprite(object), &def);
        EXPECT_NE(s, nullptr) << "goal object " << object;
        if (!s) return nullptr;
        ISOOBJECT* o = E().AddObject(c, r);
        o->kind = ISOKIND_GOAL;
        o->layer = ISOLAYER_STANDING;
        // The user pointer ties the board object to its sprite; ObjectsOnBoard counts by it.
        o->user = s;
        std::copy(def->polyClip, def->polyClip + 4, o->polygon);
        return s;
    }
    const ISOFIELD* FieldOf(const SPRITEBASE* s) const {
        // Null when no board object belongs to the sprite, which then compares unequal to any real
        // field.
        const ISOOBJECT* o = p.engine->FindObject(s);
        return o ? o->field : nullptr;
    }
    int ObjectsOnBoard() const {
        // Objects without a sprite, such as the ground, are left out, so the sum can be compared
        // with the number of sprite instances.
        int n = 0;
        for (int i = 0; i < 81; ++i)
            for (const auto& o : (i == 0 ? p.engine->GetField(0, 0) : p.engine->GetFieldByIndex(i))->objects)
                n += o->user ? 1 : 0;
        return n;
    }
    // Non-black pixels of a surface in a rectangle.
    static int Lit(OSGFX& s, int x0, int y0, int w, int h) {
        // Pixels are read between Lock and Unlock. On a surface from Screen, which starts at 0,
        // each one counted was drawn since.
        int n = 0;
        s.Lock();
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                n += s.GetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)) != 0 ? 1 : 0;
        s.Unlock();
        return n;
    }
    std::unique_ptr<OSGFX> Screen() {
        std::unique_ptr<OSGFX> s(gfx->CreateOSGFX());
        EXPECT_EQ(s->Create(0, 0, 800, 600, 0), 0);
        s->Clear(0);
        return s;
    }

    char cwd_[1024] = {};
    std::unique_ptr<GFXSYS> gfx;
    Presentation p;
    SilentSound sound;
};

TEST_F(DrawnBoard, WandOpensTheWallAtExactly2500MsAndTheFiguresStay) {
    // The sides count from 0 to 3. E_ has its underscore because a plain E would hide the
    // fixture's E() in this test.
    enum { N, E_, S, W };
    struct Case {
        int raw, side, variant; // variant -1: no tile has that wall open, the change is refused
    };
    // Tile 0 opened to the north becomes tile 7, opened to the south tile 9. Tile 11 is refused on
    // all four sides, and the last entry asks for side 4, which lies outside the four.
    const Case cases[] = {
        {0, N, 7},  {0, S, 9},  {1, E_, 8},  {1, W, 6},    {2, N, 6},   {2, E_, 9},  {3, E_, 7},
        {3, S, 6},  {4, S, 8},  {4, W, 7},   {5, N, 8},    {5, W, 9},   {6, E_, 10}, {7, S, 10},
        {8, W, 10}, {9, N, 10}, {11, N, -1}, {11, E_, -1}, {11, S, -1}, {11, W, -1}, {0, 4, -1},
    };
    const int c = 2, r = 3, field = Index(c, r);
    for (const Case& k : cases) {
        SCOPED_TRACE("tile " + std::to_string(k.raw) + " side " + std::to_string(k.side));
        // Each case starts from an empty board; sprites left from the case before would upset the
        // counts below.
        E().ResetAll();
        p.sprites->DeleteAllInstances();
        ASSERT_EQ(p.fields->AddField(k.raw, c, r, 40), 40);
        ASSERT_TRUE(p.fields->AddFigure(1, c, r));
        // A figure's sprite definition is 50 plus its number, so figure 1 is found as 51.
        SPRITEBASE* figure = p.sprites->FindInstanceByDefID(51);
        SPRITEBASE* goal = Goal(c, r, 3);
        p.fields->SetCurrentFigure(0); // another player's figure: it takes a stand point
        E().SetZoom(1);
        E().Process();
        // A refused change runs through the same clock steps as an accepted one, to show that the
        // tile then stays as it was.
        const bool scheduled = p.fields->ScheduleWallChange(field, k.side, 2500);
        EXPECT_EQ(scheduled, k.variant >= 0);
        // One millisecond short of the 2500; the single one added below brings the time to exactly
        // the due moment.
        Advance(2499);
        p.fields->Update();
        EXPECT_EQ(Shown(c, r), k.raw) << "the old tile until the time has come";
        Advance(1);
        p.fields->Update();
        p.sprites->UpdateAll(); // the old tile's sprites go
        EXPECT_EQ(Shown(c, r), k.variant >= 0 ? k.variant : k.raw);
        EXPECT_FALSE(p.fields->WallChangePending());
        // The id names the tile on the board, the raw number its picture: in the first case the
        // picture goes from 0 to 7 while the id remains 40.
        EXPECT_EQ(E().GetFieldID(c, r), 40) << "the tile keeps its id";
        EXPECT_EQ(FieldOf(figure), E().GetField(c, r));
        EXPECT_EQ(FieldOf(goal), E().GetField(c, r));
        const RAWFIELD* shown = p.fields->GetRawField(Shown(c, r));
        ASSERT_NE(shown, nullptr);
        // With three decorations, for example, the sum is 1 + 3 + 2 = 6. A figure lost or added
        // twice in the change would show here.
        EXPECT_EQ(E().GetField(c, r)->objects.size(), 1 + shown->objIds.size() + 2)
            << "the ground, the new tile's decorations, the figure and the goal object";
        // Holds only after UpdateAll has removed the old tile's sprites; a sprite with no object
        // on the board would make the instance count the larger one.
        EXPECT_EQ(p.sprites->InstanceCount(), ObjectsOnBoard()) << "no sprite left behind";
        // In the close-up the figure and the goal object stand on stand points of the tile shown.
        for (const SPRITEBASE* s : {figure, goal}) {
            const ISOOBJECT* o = E().FindObject(s);
            // An object's offset is the stand point less the sprite's foot point, so the foot
            // lands on the stand. With a stand at x 40 and a foot at x 12 the offset is 28.
            bool onStand = false;
            for (const iso::Point& st : shown->stands)
                onStand = onStand || (o->offsetX == st.x - s->Definition().footX &&
                                      o->offsetY == st.y - s->Definition().footY);
            EXPECT_TRUE(onStand) << "sprite " << s->DefinitionId() << " at " << o->offsetX << ","
                                 << o->offsetY;
        }
    }
}

TEST_F(DrawnBoard, ATileWhoseWallCannotOpenAnyMoreWhenDueStaysWithItsObjects) {
    const int c = 4, r = 1, field = Index(c, r);
    ASSERT_EQ(p.fields->AddField(0, c, r, 12), 12);
    ASSERT_TRUE(p.fields->AddFigure(2, c, r));
    SPRITEBASE* figure = p.sprites->FindInstanceByDefID(52);
    SPRITEBASE* goal = Goal(c, r, FIRST_MOBILE_OBJECT);
    E().Process();
    // Accepted, since tile 0 does have a variant with side 0 open, number 7 in the table of the
    // test above.
    ASSERT_TRUE(p.fields->ScheduleWallChange(field, 0, 2500));
    // Before it is due the tile turns into one that has no variant with that wall open.
    ASSERT_TRUE(p.fields->SetFieldGraphic(c, r, 11, 12));
    Advance(2500);
    p.fields->Update();
    p.sprites->UpdateAll();
    // The change is dropped when it cannot be made, not kept for a later try.
    EXPECT_FALSE(p.fields->WallChangePending());
    EXPECT_EQ(Shown(c, r), 11);
    EXPECT_EQ(FieldOf(figure), E().GetField(c, r));
    EXPECT_EQ(FieldOf(goal), E().GetField(c, r));
    EXPECT_EQ(p.sprites->InstanceCount(), ObjectsOnBoard());
}

TEST_F(DrawnBoard, PushOutCarriesFiguresAndWalkersWithOneSoundAndTwoEffects) {
    struct Case {
        const char* what;
        bool figure;
        int object; // goal object on the pushed-out tile, -1 none
        bool objectCarried;
        uint32_t sounds;
        int effects;
    };
    const Case cases[] = {
        {"a figure and a walking object", true, FIRST_MOBILE_OBJECT + 2, true, 1, 2},
        {"a figure alone", true, -1, false, 1, 2},
        {"a goal object that does not walk", false, 0, false, 0, 0},
        {"nothing", false, -1, false, 0, 0},
    };
    // The cast gives access to the list's count; the presentation keeps ownership.
    auto* effects = dynamic_cast<ScreenEffectList*>(p.effects.get());
    ASSERT_NE(effects, nullptr);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        E().ResetAll();
        p.sprites->DeleteAllInstances();
        effects->ClearEffects();
        // Column 2 with the stack tile on its ring field (2, 8); (2, 1) is pushed out to (2, 0).
        for (int r = 1; r <= 8; ++r)
            ASSERT_EQ(p.fields->AddField(r % 2 ? 1 : 3, 2, r, 10 + r), 10 + r);
        SPRITEBASE* figure = nullptr;
        if (k.figure) {
            ASSERT_TRUE(p.fields->AddFigure(0, 2, 1));
            figure = p.sprites->FindInstanceByDefID(50);
        }
        SPRITEBASE* goal = k.object >= 0 ? Goal(2, 1, k.object) : nullptr;
        E().Process();
        // Assigning a fresh value clears the counters but keeps the address the presentation
        // holds.
        sound = SilentSound{};
        ASSERT_TRUE(E().ShiftColumn(2, true, 300));
        Advance(150);
        E().Process();
        EXPECT_EQ(sound.played, 0u) << "nothing before the shift ends";
        Advance(150);
        E().Process();
        EXPECT_FALSE(E().IsShifting());
        // Tiles carry id 10 plus their row. The shift moves each one row towards row 0, so 11 goes
        // from row 1 to row 0 and 18 from row 8 to row 7.
        EXPECT_EQ(E().GetFieldID(2, 0), 11) << "the pushed-out tile lies on the ring";
        EXPECT_EQ(E().GetFieldID(2, 7), 18) << "the stack tile came in";
        if (figure) {
            EXPECT_EQ(FieldOf(figure), E().GetField(2, 7)) << "back on the tile pushed in";
        }
        if (goal) {
            // A walking object changes over to the tile pushed in, like a figure; one that does
            // not walk leaves with its tile.
            EXPECT_EQ(FieldOf(goal), E().GetField(2, k.objectCarried ? 7 : 0));
        }
        // One sound for the whole shift, even when a figure and an object are both carried.
        EXPECT_EQ(sound.played, k.sounds);
        if (k.sounds) {
            EXPECT_EQ(sound.last, kSoundCarriedOver);
        }
        EXPECT_EQ(effects->Count(), k.effects) << "one at each end";
        // The push-out effect plays once and leaves the list.
        for (int pass = 0; pass < 200 && effects->Count() > 0; ++pass) {
            // At most 200 passes of 20 ms, 4 seconds of clock time, so an effect that never ended
            // would fail the check below instead of hanging the test.
            Advance(20);
            effects->UpdateEffects();
        }
        EXPECT_EQ(effects->Count(), 0);
    }
}

TEST_F(DrawnBoard, MarkersOnlyInTheOverviewAndZoomingInClearsThem) {
    ASSERT_EQ(p.fields->AddField(1, 3, 2, 7), 7);
    SPRITEBASE* goal = Goal(3, 2, 5);
    const int id = GoalObjectSprite(5);
    E().Process();
    E().SetZoom(1);
    E().Process();
    E().SetMarker(Index(3, 2), id, true);
    EXPECT_EQ(E().MarkedField(), -1) << "no marker in the close-up";
    EXPECT_TRUE(goal->visible);

    E().SetZoom(0);
    E().Process();
    // A picture without the marker, to be compared pixel by pixel with the one taken after it is
    // set.
    auto plain = Screen();
    static_cast<GFXISOENGINE&>(E()).DrawOn(*plain);
    E().SetMarker(Index(3, 2), id, true);
    EXPECT_EQ(E().MarkedField(), Index(3, 2));
    EXPECT_FALSE(goal->visible) << "on the board it is drawn only through the marker";
    auto marked = Screen();
    static_cast<GFXISOENGINE&>(E()).DrawOn(*marked);
    // Drawing through the marker must leave the sprite hidden afterwards.
    EXPECT_FALSE(goal->visible);
    // The marker shows the object a little larger, on its own field: what changed lies inside the
    // field's diamond and above it by no more than the object's height.
    int changed = 0, x0 = 800, y0 = 600, x1 = 0, y1 = 0;
    plain->Lock();
    marked->Lock();
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (plain->GetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)) !=
                marked->GetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y))) {
                ++changed;
                // The box starts inside out, its low corner at 800, 600 and its high corner at 0,
                // 0, so the first changed pixel sets all four edges: a change at (300, 200) gives
                // 300 to 300 and 200 to 200.
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    plain->Unlock();
    marked->Unlock();
    // Needed besides the box: with no changed pixel the box would stay inside out and could pass
    // the limits below.
    EXPECT_GT(changed, 50) << "the marker is drawn";
    const ISOFIELD* f = E().GetField(3, 2);
    EXPECT_GE(x0, f->screenX) << x0;
    EXPECT_LE(x1, f->screenX + 80) << x1;
    EXPECT_GE(y0, f->screenY - 30) << y0;
    EXPECT_LE(y1, f->screenY + 86) << y1;

    E().SetZoom(1);
    EXPECT_EQ(E().MarkedField(), -1) << "zooming in clears the marker";
    EXPECT_TRUE(goal->visible);
}

TEST_F(DrawnBoard, EffectsStartOnTheClockAndNeedAPlaceOnTheBoard) {
    std::vector<int> heard;
    EffectHooks hooks;
    // The list reports sounds through this hook, so the test sees which ids were played and how
    // often.
    hooks.playSound = [&](int id) { heard.push_back(id); };
    ScreenEffectList fx(hooks);
    EFFECT* e = fx.AddEffect(kEffectCarriedOver, 300, 200);
    ASSERT_NE(e, nullptr);
    // The updates in the loop run at 0, 100 and 200 ms. The third Advance brings the clock to 300,
    // but the effect starts only with the next UpdateEffects.
    e->startTime = ISOENGINE::Now() + 300;
    e->sound = kSoundCarriedOver;
    auto screen = Screen();
    for (int pass = 0; pass < 3; ++pass) {
        fx.UpdateEffects();
        fx.DrawEffects(0, screen.get());
        Advance(100);
    }
    EXPECT_FALSE(e->started);
    EXPECT_EQ(Lit(*screen, 0, 0, 800, 600), 0) << "an effect waiting for its time is not drawn";
    EXPECT_TRUE(heard.empty()) << "nor heard";
    fx.UpdateEffects();
    EXPECT_TRUE(e->started);
    EXPECT_EQ(heard, std::vector<int>{kSoundCarriedOver});
    fx.DrawEffects(0, screen.get());
    EXPECT_GT(Lit(*screen, 0, 0, 800, 600), 0);

    // At a sprite: only one that stands on a field; at a field: only one of the board.
    SPRITEBASE* loose = p.sprites->AddSpriteInstanceByID(GoalObjectSprite(1));
    ASSERT_NE(loose, nullptr);
    // The refused calls that follow must add nothing to the list.
    const int before = fx.Count();
    EXPECT_EQ(fx.AddEffectAtSprite(kEffectCarriedOver, E(), loose), nullptr);
    EXPECT_EQ(fx.AddEffectAtSprite(kEffectCarriedOver, E(), nullptr), nullptr);
    EXPECT_EQ(fx.AddEffectAtField(kEffectCarriedOver, E(), nullptr), nullptr);
    EXPECT_EQ(fx.AddEffect("data/gfx/no_such_effect.bcf", 0, 0), nullptr) << "a set that does not load";
    EXPECT_EQ(fx.Count(), before);
    ASSERT_EQ(p.fields->AddField(0, 5, 4, 3), 3);
    SPRITEBASE* placed = Goal(5, 4, 1);
    E().Process();
    const EFFECT* at = fx.AddEffectAtSprite(kEffectCarriedOver, E(), placed);
    ASSERT_NE(at, nullptr);
    const iso::Point anchor = E().FieldToScreen(5, 4);
    // The effect's x is the field's screen position plus the offset of the sprite's object on it.
    EXPECT_EQ(at->x, anchor.x + E().FindObject(placed)->offsetX);
    EXPECT_EQ(fx.Count(), before + 1);
    p.sprites->DeleteInstance(loose);
}

} // namespace
