// Sprite files through the drawn sprite library, instances on real animation objects, the drawing
// engine's pixels, and the game map beside the real sound player.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Base/BlIO.h"
#include "Base/Timer.h"
#include "Game/GameMap.h"
#include "Gfx/GfxSys.h"
#include "Grob/Format/GroFile.h"
#include "Drawn/GfxIsoEngine.h"
#include "Drawn/GfxSpriteLib.h"
#include "Drawn/QuiSndEffects.h"
#include "Platform/Base/PlatBase.h"
#include "Res/BcfWriter.h"
#include "Res/TextInfoLoader.h"
#include "Sound/QuiSnd.h"
#include "SelfPlay/TurnDriverHarness.h"

namespace {

using namespace corv;

// A frame of w x h pixels of one colour, drawn from the point by (x, y).
std::vector<uint8_t> Frame(int w, int h, uint32_t rgb, int x = 0, int y = 0) {
    // One value for each pixel, all alike, so a test can tell which frame it sees by colour alone.
    std::vector<uint32_t> px(static_cast<size_t>(w * h), rgb);
    GRO_PICTURE p = GRO_PICTURE::FromRGB565(w, h, px.data());
    p.x = x;
    p.y = y;
    std::vector<uint8_t> out;
    // A failed build is reported without ending the test, since a helper that returns a value
    // cannot use ASSERT.
    EXPECT_TRUE(GRO_Build(p, &out));
    return out;
}

// A sprite file: id, animations as (start, frames, loop), frames of distinct colours.
std::vector<uint8_t> SpriteFile(int id, int frames, const std::vector<std::tuple<int, int, bool>>& anims,
                                int type = 0) {
    BCF_WRITER fr;
    // Frame i has a red byte of 0x20 * (i + 1) over fixed green 0x40 and blue 0x80: frame 0 is
    // 0x204080, frame 2 is 0x604080. None is zero, which lets the pixel tests tell a drawn pixel
    // from a cleared one.
    for (int i = 0; i < frames; ++i)
        EXPECT_TRUE(fr.Add(BCF_WRITER_ENTRY{"f" + std::to_string(i), 4, 4, 2, 0, 0,
                                            Frame(4, 4, 0x200000u * static_cast<uint32_t>(i + 1) | 0x4080)}));
    std::vector<uint8_t> framesImage;
    EXPECT_TRUE(fr.Build(&framesImage));
    std::string d = "#ID = \"" + std::to_string(id) + "\"\r\n#Type = \"" + std::to_string(type) +
                    "\"\r\n#Animations = \"" + std::to_string(anims.size()) + "\"\r\n";
    // Each animation's keys share a two-digit prefix counted from 0, such as #Animation01Start.
    // The range is written as given and not checked against the frame count, so a test can
    // describe an animation that runs past the frames.
    for (size_t i = 0; i < anims.size(); ++i) {
        char k[32];
        std::snprintf(k, sizeof k, "#Animation%02zu", i);
        const auto [start, count, loop] = anims[i];
        d += std::string(k) + "Start = \"" + std::to_string(start) + "\"\r\n" + k + "Frames = \"" +
             std::to_string(count) + "\"\r\n" + k + "DelayBetweenFrames = \"50\"\r\n" + k + "Loop = \"" +
             (loop ? "true" : "false") + "\"\r\n" + k + "PingPong = \"false\"\r\n";
    }
    // The frames go in as a finished container of their own, nested as one entry beside the name
    // and the description text.
    BCF_WRITER file;
    EXPECT_TRUE(file.Add("name", "s", 1));
    EXPECT_TRUE(file.Add("description", d.data(), d.size()));
    EXPECT_TRUE(file.Add("frames", framesImage.data(), framesImage.size()));
    std::vector<uint8_t> image;
    EXPECT_TRUE(file.Build(&image));
    return image;
}

// Gives each test a manual clock, a graphics system without a window and an empty scratch
// directory. Surfaces and sprite libraries are locals of the test bodies, so they are gone before
// TearDown releases the graphics system.
class GfxSpriteLibTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitBL();
        plat::SetManualClock(true);
        GameClock().Update();
        gfx = std::make_unique<GFXSYS>();
        ASSERT_EQ(gfx->Startup(nullptr, 64, 64, GFX_TYPE_16, GFX_SCREENS_ONLY, false), 1);
        // A writable array, because mkdtemp puts the final name in place of the X characters.
        char tmpl[] = "/tmp/corv_sprites_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        gfx.reset();
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Both steps belong together: the first moves the platform's time, the second lets the game
    // clock take it over.
    void Advance(uint32_t ms) {
        plat::AdvanceManualClock(ms);
        GameClock().Update();
    }
    std::unique_ptr<GFXSYS> gfx;
    std::string dir;
};

TEST_F(GfxSpriteLibTest, LoadsFilesInNameOrderAndRefusesBadOnes) {
    // Frame 0, then frames 1 and 2: the ranges use up the three frames exactly and are accepted.
    Write("a_first.bcf", SpriteFile(7, 3, {{0, 1, true}, {1, 2, false}}));
    Write("b_second.bcf", SpriteFile(7, 1, {{0, 1, true}}));
    // Animation 1 would need frames 1 and 2, but two frames end at index 1.
    Write("c_outside.bcf", SpriteFile(8, 2, {{0, 1, true}, {1, 2, false}, {0, 1, true}}));
    Write("d_garbage.bcf", {1, 2, 3});
    Write("e_fine.bcf", SpriteFile(9, 2, {{0, 1, true}, {1, 1, true}}));
    GFXSPRITELIB lib;
    EXPECT_FALSE(lib.LoadSprites(dir.c_str())) << "two files are refused";
    EXPECT_FALSE(lib.IsValid());
    // The files a, b and e. The second file with ID 7 counts as a definition although a lookup by
    // ID finds the first.
    EXPECT_EQ(lib.DefinitionCount(), 3u);
    EXPECT_EQ(lib.FindDefinition(8), nullptr) << "the animation beyond the frames refuses the definition";
    ASSERT_NE(lib.FindDefinition(9), nullptr) << "files after a bad one still load";
    EXPECT_EQ(lib.FindDefinition(7)->frames->Count(), 3) << "the first of two files with one ID wins";
    // Index 2 is the last of three frames; one further, or an unknown ID, gives null.
    EXPECT_NE(lib.GetFrame(7, 2), nullptr);
    EXPECT_EQ(lib.GetFrame(7, 3), nullptr);
    EXPECT_EQ(lib.GetFrame(99, 0), nullptr);
    std::string why;
    SPRITEFILE f;
    // The same bad range read directly, to see that the reason given names the animation by its
    // index.
    const auto bad = SpriteFile(8, 2, {{0, 1, true}, {1, 2, false}});
    EXPECT_FALSE(ReadSpriteFile(bad.data(), static_cast<int32_t>(bad.size()), false, f, &why));
    EXPECT_NE(why.find("animation 1"), std::string::npos) << why;
}

TEST_F(GfxSpriteLibTest, OneShotOnTheAnimationObjectReturnsToStandingOnlyWhileDrawn) {
    Write("a.bcf", SpriteFile(5, 4, {{0, 1, true}, {1, 3, false}, {3, 1, true}}));
    GFXSPRITELIB lib;
    ASSERT_TRUE(lib.LoadSprites(dir.c_str()));
    std::unique_ptr<OSGFX> target(gfx->CreateOSGFX());
    ASSERT_EQ(target->Create(0, 0, 32, 32, 0), 0);
    // Draw gets a position but no surface, so the target has to be set beforehand.
    lib.SetDrawTarget(target.get());
    SPRITEBASE* s = lib.AddSpriteInstanceByID(5);
    ASSERT_NE(s, nullptr);
    lib.UpdateAll(); // more than two animations: idles at once
    ASSERT_EQ(s->AnimState(), 1);
    // Reaches through the instance to the real animation object to read its frame counter.
    auto& anim = static_cast<FrameAnimation&>(*s->Data().anim).Anim();
    s->visible = false;
    // Each step of 60 ms is longer than the file's 50 ms frame delay, so a visible instance would
    // have moved on.
    for (int i = 0; i < 2; ++i) {
        Advance(60);
        s->Draw(0, 0);
    }
    EXPECT_EQ(anim.frame, 0) << "an invisible instance does not advance its frames";
    s->Draw(0, 0); // still hidden
    EXPECT_EQ(anim.frame, 0);
    s->visible = true;
    // Ten passes make 600 ms, ample for three frames of 50 ms, and the limit keeps a stuck
    // animation from hanging the test. The loop ends as soon as the state leaves 1, because a
    // further UpdateAll could start idling again.
    for (int i = 0; i < 10 && s->AnimState() == 1; ++i) {
        Advance(60);
        s->Draw(0, 0);
        lib.UpdateAll();
    }
    EXPECT_EQ(s->AnimState(), 0);
    EXPECT_EQ(s->Sequence(), 0);
}

TEST_F(GfxSpriteLibTest, EngineDrawsAtTheFieldAnchorAndClipsToTheView) {
    Write("a.bcf", SpriteFile(5, 1, {{0, 1, true}}));
    GFXSPRITELIB lib;
    ASSERT_TRUE(lib.LoadSprites(dir.c_str()));
    GFXISOENGINE engine;
    engine.SetSpriteLib(&lib);
    lib.SetEngine(&engine);
    std::unique_ptr<OSGFX> screen(gfx->CreateOSGFX());
    ASSERT_EQ(screen->Create(0, 0, 800, 600, 0), 0);
    // Cleared to 0, so any other value read later was drawn.
    screen->DirectFill(0u);
    engine.SetFieldID(4, 4, 1);
    ISOOBJECT* o = engine.AddObject(4, 4);
    o->user = lib.AddSpriteInstanceByID(5);
    // Moves the picture from the anchor's x of 355 to 365. At 4 x 4 pixels it covers x 365 to 368
    // and y 252 to 255; the checks below take two opposite corners and points just outside.
    o->offsetX = 10;
    engine.Process();
    engine.DrawOn(*screen);
    auto pixel = [&](int x, int y) {
        screen->Lock();
        const uint32_t v = screen->GetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y));
        screen->Unlock();
        return v;
    };
    EXPECT_NE(pixel(365, 252), 0u) << "field (4, 4) is anchored at (355, 252)";
    EXPECT_NE(pixel(368, 255), 0u);
    EXPECT_EQ(pixel(364, 252), 0u);
    EXPECT_EQ(pixel(369, 256), 0u);
}

// A marker picture: a close-up frame brought down about its foot point, its cast shadow (a
// half-covered dither) dropped, lighter, with a rim of light around what is left.
TEST_F(GfxSpriteLibTest, AMarkerPictureIsTheFrameReducedAboutItsFootWithARimAndNoShadow) {
    std::unique_ptr<OSGFX> frame(gfx->CreateOSGFX());
    ASSERT_EQ(frame->CreatePlain(40, 40), 0);
    frame->SetClipRect(0, 0, 40, 40);
    ASSERT_EQ(frame->Lock(), 0);
    frame->FillRect(0, 0, 40, 40, 0);
    // Columns and rows 8 to 27. Halved they become 4 to 13, and the rim's extra pixel shifts them
    // to 5 to 14 in the marker.
    frame->FillRect(8, 8, 20, 20, gfx->ColorRGB(200, 100, 40)); // the object
    // Every 2 x 2 block that shrinks to one marker pixel has two of its four pixels set.
    for (int y = 30; y < 40; ++y)                               // its shadow, every other pixel
        for (int x = 0; x < 40; ++x)
            if ((x + y) % 2 == 0) frame->SetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), 1, false);
    frame->Unlock();
    frame->offsetX = -20, frame->offsetY = -40; // drawn with its bottom middle on the point
    // half the size, about a foot point 2 pixels above the drawing point
    std::unique_ptr<OSGFX> m = MakeMarkerPicture(*frame, 0.5f, 0, -2);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->width, 22); // 20 and one pixel of rim on each side
    EXPECT_EQ(m->height, 22);
    // The foot's x is 0, so the frame's -20 is simply halved, then moved one pixel left for the
    // rim.
    EXPECT_EQ(m->offsetX, -10 - 1);
    EXPECT_EQ(m->offsetY, -21 - 1); // -2 + (-40 + 2) / 2, and the rim
    ASSERT_EQ(m->Lock(), 0);
    uint8_t r = 0, g = 0, b = 0;
    // Well inside the object, away from the rim.
    gfx->PixelRGB(m->GetPixel(10, 10), r, g, b);
    EXPECT_GT(r, 200) << "the object, a little lighter";
    EXPECT_GT(g, 100);
    // Converted to the display's pixel format, so that it can be compared with GetPixel directly.
    const uint32_t rim = gfx->ColorRGB(255, 226, 120);
    EXPECT_EQ(m->GetPixel(4, 10), rim) << "left of the object";
    EXPECT_EQ(m->GetPixel(10, 4), rim) << "above it";
    EXPECT_EQ(m->GetPixel(15, 10), rim) << "right of it";
    // One pixel further out is empty: the rim is one pixel thick.
    EXPECT_EQ(m->GetPixel(3, 10), 0u);
    int shadow = 0;
    // The shadow's rows 30 to 39 would land on rows 16 to 20; starting at 17 keeps clear of the
    // rim under the object.
    for (int y = 17; y < 22; ++y)
        for (int x = 0; x < 22; ++x)
            shadow += m->GetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)) != 0;
    EXPECT_EQ(shadow, 0) << "the shadow's dither is dropped";
    m->Unlock();
}

TEST(GameMapWithQuiSnd, RealSoundPlayerBesideThePresentation) {
    InitBL();
    plat::SetManualClock(true);
    // A fixed seed together with the manual clock keeps the run repeatable.
    GameClock().Reseed(3);
    GameClock().Update();
    QUISND player; // never started: silent, but the real class with its own virtual functions
    // The player, this adapter and the map are linked by plain pointers. Declared in this order,
    // they are destroyed in reverse, so the map goes first.
    QuiSndEffects sound(&player);
    Presentation p = MakeHeadlessPresentation();
    // Has to be set before the presentation is moved into the map.
    p.sound = &sound;
    GAMEMAP map(std::move(p));
    ASSERT_TRUE(map.IsOk());
    GAME_DATA gd;
    gd.InitLevel();
    char tmpl[] = "/tmp/corv_quisnd_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    // Points the game's saves at the scratch directory.
    std::snprintf(gd.save_dir, sizeof gd.save_dir, "%s", tmpl);
    TextInfoLoader cfg;
    const int levels[MAX_PLAYERS] = {1, 1, 1, 1};
    ASSERT_TRUE(HarnessConfig(cfg, 2, levels, false));
    ASSERT_TRUE(map.NewGame(1, gd, &cfg));
    // At least 400 frames, then on until no animation is running, so the comparison below is made
    // at rest.
    for (int i = 0; i < 400 || map.IsAnimationRunning(); ++i)
        HarnessFrame(map, gd, 20);
    EXPECT_EQ(map.PresentationMismatches(), 0);
    std::filesystem::remove_all(tmpl);
}

} // namespace
