// Recorded drawing: a surface whose copies and fills are recorded and carried out only where the
// frame changed holds, frame after frame, the pixels of the same drawing done at once; the areas
// it reports cover every pixel that changed; whatever must see the pixels meanwhile gets them.
#include "Platform/Media/PlatDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kW = 200, kH = 150;

// The pixels of s, read from a copy: a lock counts as a write (the next recording would change
// everywhere).
std::vector<uint8_t> Pixels(plat::Surface* from) {
    plat::SurfaceDesc d;
    EXPECT_EQ(plat::SurfaceGetDesc(from, &d), plat::RESULT_OK);
    plat::Display* display = nullptr;
    EXPECT_EQ(plat::DisplayOpen(nullptr, &display), plat::RESULT_OK);
    EXPECT_EQ(plat::DisplaySetMode(display, d.width, d.height, 16), plat::RESULT_OK);
    plat::Surface* s = nullptr;
    EXPECT_EQ(plat::SurfaceCreate(display, d.width, d.height, 0, &s), plat::RESULT_OK);
    EXPECT_EQ(plat::BltFast(s, 0, 0, from, nullptr, false), plat::RESULT_OK);
    void* p = nullptr;
    int pitch = 0;
    EXPECT_EQ(plat::SurfaceLock(s, &p, &pitch), plat::RESULT_OK);
    std::vector<uint8_t> out(static_cast<size_t>(d.width) * d.height * 2);
    for (int y = 0; y < d.height; ++y)
        std::memcpy(&out[static_cast<size_t>(y) * d.width * 2],
                    static_cast<uint8_t*>(p) + static_cast<size_t>(y) * pitch,
                    static_cast<size_t>(d.width) * 2);
    EXPECT_EQ(plat::SurfaceUnlock(s), plat::RESULT_OK);
    plat::SurfaceRelease(s);
    plat::DisplayRelease(display);
    return out;
}

void Scribble(plat::Surface* s, std::mt19937* rng, bool holes) {
    plat::SurfaceDesc d;
    ASSERT_EQ(plat::SurfaceGetDesc(s, &d), plat::RESULT_OK);
    void* p = nullptr;
    int pitch = 0;
    ASSERT_EQ(plat::SurfaceLock(s, &p, &pitch), plat::RESULT_OK);
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            uint16_t v = static_cast<uint16_t>((*rng)() | 1);
            if (holes && (*rng)() % 3 == 0) v = 0; // transparent for keyed copies
            std::memcpy(static_cast<uint8_t*>(p) + static_cast<size_t>(y) * pitch + x * 2, &v, 2);
        }
    ASSERT_EQ(plat::SurfaceUnlock(s), plat::RESULT_OK);
}

// One drawing operation of a scene, carried out on any surface.
struct Op {
    bool fill = false;
    int src = 0; // sprite index
    plat::Rect from{0, 0, 0, 0};
    int x = 0, y = 0;
    bool keyed = true;
    uint32_t pixel = 0;
};

class RecordedDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(plat::DisplayOpen(nullptr, &display), plat::RESULT_OK);
        ASSERT_EQ(plat::DisplaySetMode(display, kW, kH, 16), plat::RESULT_OK);
        ASSERT_EQ(plat::SurfaceCreate(display, kW, kH, 0, &recorded), plat::RESULT_OK);
        ASSERT_EQ(plat::SurfaceCreate(display, kW, kH, 0, &direct), plat::RESULT_OK);
        ASSERT_EQ(plat::SurfaceCreate(display, kW, kH, 0, &back), plat::RESULT_OK);
        Scribble(back, &rng, false);
        for (int i = 0; i < 6; ++i) {
            plat::Surface* s = nullptr;
            ASSERT_EQ(plat::SurfaceCreate(display, 12 + 9 * i, 10 + 7 * i, 0, &s), plat::RESULT_OK);
            Scribble(s, &rng, true);
            sprites.push_back(s);
        }
    }
    void TearDown() override {
        for (plat::Surface* s : sprites)
            plat::SurfaceRelease(s);
        plat::SurfaceRelease(back);
        plat::SurfaceRelease(direct);
        plat::SurfaceRelease(recorded);
        EXPECT_EQ(plat::DisplayRelease(display), 0);
    }
    plat::Surface* Source(const Op& op) { return op.src < 0 ? back : sprites[static_cast<size_t>(op.src)]; }
    void Run(plat::Surface* on, const std::vector<Op>& ops) {
        for (const Op& op : ops) {
            if (op.fill) {
                ASSERT_EQ(plat::ColorFill(on, &op.from, op.pixel), plat::RESULT_OK);
            } else {
                ASSERT_EQ(plat::BltFast(on, op.x, op.y, Source(op), &op.from, op.keyed), plat::RESULT_OK);
            }
        }
    }
    // A sprite copy at (x, y), cut to the surface as the callers above the layer cut them.
    Op Sprite(int index, int x, int y) {
        plat::SurfaceDesc d;
        plat::SurfaceGetDesc(sprites[static_cast<size_t>(index)], &d);
        Op op;
        op.src = index;
        const int x0 = std::max(x, 0), y0 = std::max(y, 0);
        const int x1 = std::min(x + d.width, kW), y1 = std::min(y + d.height, kH);
        op.from = plat::Rect{x0 - x, y0 - y, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
        op.x = x0;
        op.y = y0;
        return op;
    }
    // Draws a frame both ways and checks the recorded surface against the direct one, and that the
    // changed areas cover every pixel that differs from the frame before.
    void Frame(const std::vector<Op>& ops, const std::function<void()>& during = nullptr,
               plat::RecordStats* stats = nullptr) {
        const std::vector<uint8_t> before = Pixels(direct);
        ASSERT_EQ(plat::SurfaceBeginRecord(recorded), plat::RESULT_OK);
        Run(recorded, std::vector<Op>(ops.begin(), ops.begin() + static_cast<ptrdiff_t>(ops.size() / 2)));
        if (during) during();
        Run(recorded, std::vector<Op>(ops.begin() + static_cast<ptrdiff_t>(ops.size() / 2), ops.end()));
        std::vector<plat::Rect> changed;
        plat::RecordStats st;
        ASSERT_EQ(plat::SurfaceEndRecord(recorded, &changed, &st), plat::RESULT_OK);
        if (stats != nullptr) *stats = st;
        Run(direct, ops);
        const std::vector<uint8_t> want = Pixels(direct);
        ASSERT_EQ(Pixels(recorded), want) << "frame " << frame;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const size_t i = (static_cast<size_t>(y) * kW + x) * 2;
                if (before[i] == want[i] && before[i + 1] == want[i + 1]) continue;
                const bool covered = std::any_of(changed.begin(), changed.end(), [&](const plat::Rect& r) {
                    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
                });
                ASSERT_TRUE(covered) << "frame " << frame << ": pixel " << x << "," << y
                                     << " changed outside";
            }
        for (size_t a = 0; a < changed.size(); ++a)
            for (size_t b = a + 1; b < changed.size(); ++b) {
                const plat::Rect &p = changed[a], &q = changed[b];
                ASSERT_FALSE(p.x < q.x + q.w && q.x < p.x + p.w && p.y < q.y + q.h && q.y < p.y + p.h)
                    << "changed areas overlap";
            }
        ++frame;
    }

    plat::Display* display = nullptr;
    plat::Surface* recorded = nullptr;
    plat::Surface* direct = nullptr;
    plat::Surface* back = nullptr;
    std::vector<plat::Surface*> sprites;
    std::mt19937 rng{2027};
    int frame = 0;
};

// A scene of a picture and sprites that changes a little from frame to frame as a game's does:
// sprites move, change their picture, come and go, swap places in the order, fills change colour,
// a sprite's pixels or its colour key change, or nothing changes at all; with the picture under it
// all and without (sprites over what the frame before left).
TEST_F(RecordedDrawing, FrameAfterFrameThePixelsAreThoseOfTheDrawingDoneAtOnce) {
    for (bool withBackground : {true, false}) {
        SCOPED_TRACE(withBackground ? "over a picture" : "over the frame before");
        struct Thing {
            int sprite, x, y;
        };
        std::vector<Thing> things;
        for (int i = 0; i < 40; ++i)
            things.push_back({static_cast<int>(rng() % 6), static_cast<int>(rng() % (kW + 20)) - 20,
                              static_cast<int>(rng() % (kH + 20)) - 20});
        uint32_t fillColour = 0x1234;
        int changedWhole = 0, changedPart = 0, unchanged = 0;
        for (int f = 0; f < 250; ++f) {
            switch (rng() % 10) {
            case 0: // one moves
                things[rng() % things.size()].x += static_cast<int>(rng() % 7) - 3;
                break;
            case 1: // one shows another picture
                things[rng() % things.size()].sprite = static_cast<int>(rng() % 6);
                break;
            case 2: // one comes, one goes
                if (rng() % 2 != 0 || things.size() < 5)
                    things.insert(things.begin() + static_cast<ptrdiff_t>(rng() % things.size()),
                                  Thing{static_cast<int>(rng() % 6), static_cast<int>(rng() % kW),
                                        static_cast<int>(rng() % kH)});
                else
                    things.erase(things.begin() + static_cast<ptrdiff_t>(rng() % things.size()));
                break;
            case 3: // two swap places in the order
                std::swap(things[rng() % things.size()], things[rng() % things.size()]);
                break;
            case 4:
                fillColour = rng() & 0xFFFF;
                break;
            case 5: // a sprite's pixels change between frames
                Scribble(sprites[rng() % sprites.size()], &rng, true);
                break;
            case 6: // or its colour key
                ASSERT_EQ(plat::SetColorKey(sprites[rng() % sprites.size()], 0, rng() % 2 != 0 ? 0x0800 : 0),
                          plat::RESULT_OK);
                break;
            case 7: // several move at once
                for (int k = 0; k < 5; ++k)
                    things[rng() % things.size()].y += static_cast<int>(rng() % 5) - 2;
                break;
            default: // nothing changes
                break;
            }
            std::vector<Op> ops;
            if (withBackground) {
                Op bg;
                bg.src = -1;
                bg.from = plat::Rect{0, 0, kW, kH};
                bg.keyed = false;
                ops.push_back(bg);
            }
            for (size_t i = 0; i < things.size(); ++i) {
                const Op op = Sprite(things[i].sprite, things[i].x, things[i].y);
                if (op.from.w > 0 && op.from.h > 0) ops.push_back(op); // off the surface: not drawn
                if (i == things.size() / 2) {
                    Op fill;
                    fill.fill = true;
                    fill.from = plat::Rect{30, 40, 25, 12};
                    fill.pixel = fillColour;
                    ops.push_back(fill);
                }
            }
            plat::RecordStats st;
            Frame(ops, nullptr, &st);
            if (HasFatalFailure()) return;
            (st.whole ? changedWhole : st.area == 0 ? unchanged : changedPart)++;
        }
        // most frames were drawn in part or not at all
        EXPECT_GT(changedPart, 100);
        EXPECT_GT(unchanged, 20);
        EXPECT_LT(changedWhole, 60);
    }
}

// Whatever must see the pixels while a frame is recorded gets them as the drawing done at once
// would have left them, and the frame then counts as changed everywhere.
TEST_F(RecordedDrawing, WhatMustSeeThePixelsMeanwhileEndsTheRecordingEarly) {
    std::vector<Op> ops;
    Op bg;
    bg.src = -1;
    bg.from = plat::Rect{0, 0, kW, kH};
    bg.keyed = false;
    ops.push_back(bg);
    for (int i = 0; i < 12; ++i)
        ops.push_back(Sprite(i % 6, 10 + 13 * i, 5 + 9 * i));
    const std::vector<Op> first(ops.begin(), ops.begin() + 6), second(ops.begin() + 6, ops.end());
    Frame(ops);
    Frame(ops); // a frame before to compare with
    plat::Surface* aside = nullptr;
    ASSERT_EQ(plat::SurfaceCreate(display, kW, kH, 0, &aside), plat::RESULT_OK);
    plat::Surface* doomed = nullptr; // a sprite that goes while the frame that copied it is recorded
    const struct {
        const char* what;
        std::function<void(plat::Surface*)> during; // on the recorded surface, then on the direct one
    } cases[] = {
        {"a lock of the surface",
         [&](plat::Surface* on) {
             void* p = nullptr;
             ASSERT_EQ(plat::SurfaceLock(on, &p, nullptr), plat::RESULT_OK);
             ASSERT_EQ(plat::SurfaceUnlock(on), plat::RESULT_OK);
         }},
        {"a copy from the surface",
         [&](plat::Surface* on) {
             ASSERT_EQ(plat::BltFast(aside, 0, 0, on, nullptr, false), plat::RESULT_OK);
             if (on == direct) return;
             // what was drawn so far, as the drawing at once has it
             Run(direct, first);
             EXPECT_EQ(Pixels(aside), Pixels(direct));
         }},
        {"text onto the surface",
         [&](plat::Surface* on) {
             ASSERT_EQ(plat::TextOut(on, 3, 3, "x", 0xFFFFFF, 0, true), plat::RESULT_OK);
         }},
        {"a new picture in a sprite it copied",
         [&](plat::Surface* on) {
             if (on == recorded) Scribble(sprites[0], &rng, true);
         }},
        {"another colour key of a sprite it copied",
         [&](plat::Surface* on) {
             if (on == recorded) {
                 ASSERT_EQ(plat::SetColorKey(sprites[1], 0, 0x4000), plat::RESULT_OK);
             }
         }},
        {"the end of a sprite it copied",
         [&](plat::Surface* on) {
             if (on == recorded) plat::SurfaceRelease(doomed);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Op> copyDoomed;
        if (std::string(c.what) == "the end of a sprite it copied") {
            ASSERT_EQ(plat::SurfaceCreate(display, 30, 20, 0, &doomed), plat::RESULT_OK);
            Scribble(doomed, &rng, true);
        }
        ASSERT_EQ(plat::SurfaceBeginRecord(recorded), plat::RESULT_OK);
        Run(recorded, first);
        if (doomed != nullptr) {
            ASSERT_EQ(plat::BltFast(recorded, 50, 50, doomed, nullptr, true), plat::RESULT_OK);
        }
        // (the copy from the surface compares with the direct drawing's first half itself)
        const bool copyCase = std::string(c.what) == "a copy from the surface";
        if (!copyCase) Run(direct, first);
        if (doomed != nullptr) {
            ASSERT_EQ(plat::BltFast(direct, 50, 50, doomed, nullptr, true), plat::RESULT_OK);
        }
        c.during(recorded);
        if (!copyCase) c.during(direct);
        Run(recorded, second);
        Run(direct, second);
        std::vector<plat::Rect> changed;
        plat::RecordStats st;
        ASSERT_EQ(plat::SurfaceEndRecord(recorded, &changed, &st), plat::RESULT_OK);
        EXPECT_TRUE(st.whole);
        ASSERT_EQ(changed.size(), 1u);
        EXPECT_EQ(changed[0].w * changed[0].h, kW * kH);
        EXPECT_EQ(Pixels(recorded), Pixels(direct));
        doomed = nullptr;
    }
    plat::SurfaceRelease(aside);
}

// A frame the same as the one before changes nothing; a write to the surface between two
// recordings makes the next frame change everywhere; one recording at a time, not on screens.
TEST_F(RecordedDrawing, SameFramesChangeNothingAndTheRulesOfUseHold) {
    std::vector<Op> ops;
    for (int i = 0; i < 8; ++i)
        ops.push_back(Sprite(i % 6, 20 * i, 10 * i));
    plat::RecordStats st;
    Frame(ops, nullptr, &st);
    EXPECT_TRUE(st.whole); // nothing to compare with yet
    Frame(ops, nullptr, &st);
    EXPECT_FALSE(st.whole);
    EXPECT_EQ(st.area, 0);
    EXPECT_EQ(st.ops, 8);
    // written between two recordings (on both, as the drawing at once would see it)
    for (plat::Surface* s : {recorded, direct})
        ASSERT_EQ(plat::ColorFill(s, nullptr, 0x1111), plat::RESULT_OK);
    Frame(ops, nullptr, &st);
    EXPECT_TRUE(st.whole);
    // one sprite moves: its old and its new place
    ops[3].x += 2;
    Frame(ops, nullptr, &st);
    EXPECT_FALSE(st.whole);
    EXPECT_EQ(st.changedOps, 2);

    EXPECT_EQ(plat::SurfaceEndRecord(recorded, nullptr), plat::DDERR_INVALIDPARAMS);
    ASSERT_EQ(plat::SurfaceBeginRecord(recorded), plat::RESULT_OK);
    EXPECT_EQ(plat::SurfaceBeginRecord(recorded), plat::DDERR_SURFACEBUSY);
    EXPECT_EQ(plat::SurfaceBeginRecord(direct), plat::DDERR_SURFACEBUSY);
    ASSERT_EQ(plat::SurfaceEndRecord(recorded, nullptr), plat::RESULT_OK);
    plat::Display* screenDisplay = nullptr;
    ASSERT_EQ(plat::DisplayOpen(nullptr, &screenDisplay), plat::RESULT_OK);
    plat::Surface* front = nullptr;
    ASSERT_EQ(plat::DisplayCreatePrimary(screenDisplay, true, 0, &front), plat::RESULT_OK);
    EXPECT_EQ(plat::SurfaceBeginRecord(front), plat::DDERR_INVALIDPARAMS);
    plat::SurfaceRelease(front);
    EXPECT_EQ(plat::DisplayRelease(screenDisplay), 0);
}

} // namespace
