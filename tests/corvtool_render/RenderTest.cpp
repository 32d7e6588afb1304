// corvtool render and self-play on the drawn presentation: the built program run over the data
// set of this build, its pictures read back and probed.
#include <gtest/gtest.h>

#include <png.h>

#include "support/CorvtoolScratch.h"
#include "support/DataSet.h"

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> px; // RGBA
    uint32_t At(int x, int y) const {
        const uint8_t* p = px.data() + (static_cast<size_t>(y) * w + x) * 4;
        return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    }
};

bool ReadPng(const std::string& path, Picture* out) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    img.format = PNG_FORMAT_RGBA;
    out->w = static_cast<int>(img.width);
    out->h = static_cast<int>(img.height);
    out->px.resize(PNG_IMAGE_SIZE(img));
    const bool ok = png_image_finish_read(&img, nullptr, out->px.data(), 0, nullptr) != 0;
    png_image_free(&img);
    return ok;
}

class RenderTest : public CorvtoolScratch {
protected:
    void SetUp() override {
        ASSERT_TRUE(corvtest::DataSetHas("data/gfx/back.gro"));
        data = corvtest::DataRoot();
        CorvtoolScratch::SetUp();
    }
    Picture Render(const std::string& save, const std::string& options) {
        Picture p;
        EXPECT_EQ(Run("render " + save + " pic.png --data '" + data + "' " + options), 0) << err;
        EXPECT_TRUE(ReadPng(dir + "/pic.png", &p));
        return p;
    }
    std::string data;
};

// Field (c, r) of the overview is anchored at (355 + 45 (c - r), 41 (c + r) - 76); its diamond's
// middle lies 39, 48 further.
int MidX(int c, int r) {
    return 355 + 45 * (c - r) + 39;
}
int MidY(int c, int r) {
    return 41 * (c + r) - 76 + 48;
}

TEST_F(RenderTest, DealtGameOverviewAndCloseUp) {
    ASSERT_EQ(Run("deal --players 4 --seed 11 a.sav"), 0) << err;
    ASSERT_EQ(Run("deal --players 2 --seed 12 b.sav"), 0) << err;
    const Picture a = Render("a.sav", "");
    EXPECT_NE(out.find("\"zoom\":0"), std::string::npos) << out;
    EXPECT_NE(out.find("\"tiles\":50"), std::string::npos) << "49 board tiles and the stack tile: " << out;
    EXPECT_NE(out.find("\"mismatches\":0"), std::string::npos) << out;
    ASSERT_EQ(a.w, 800);
    ASSERT_EQ(a.h, 600);
    const Picture b = Render("b.sav", "");
    // The background is the same picture, the board on it differs from deal to deal.
    for (auto [x, y] : {std::pair{2, 2}, {797, 2}, {2, 597}, {797, 597}, {20, 300}})
        EXPECT_EQ(a.At(x, y), b.At(x, y)) << x << "," << y;
    int differ = 0, tiles = 0;
    for (int r = 1; r <= 7; ++r)
        for (int c = 1; c <= 7; ++c) {
            if ((c & 1) && (r & 1)) continue; // the fixed tiles are the same in every deal
            ++tiles;
            differ += a.At(MidX(c, r), MidY(c, r)) != b.At(MidX(c, r), MidY(c, r)) ||
                      a.At(MidX(c, r) + 20, MidY(c, r)) != b.At(MidX(c, r) + 20, MidY(c, r));
        }
    EXPECT_GT(differ, tiles / 3) << "the movable tiles are drawn where the board diamond lies";

    // The close-up: no background picture, the view centred on the current player's figure.
    const Picture z = Render("a.sav", "--zoom");
    EXPECT_NE(out.find("\"zoom\":1"), std::string::npos) << out;
    ASSERT_EQ(z.w, 800);
    int lit = 0, differsFromOverview = 0;
    for (int y = 200; y < 400; y += 10)
        for (int x = 300; x < 500; x += 10) {
            lit += z.At(x, y) != 0;
            differsFromOverview += z.At(x, y) != a.At(x, y);
        }
    EXPECT_GT(lit, 300) << "the figure's tile fills the middle";
    EXPECT_GT(differsFromOverview, 300);

    // At the board's top corner (this deal's first player starts on field 1, 1) the close-up
    // ground reaches beyond the edge rows: not one pixel is left undrawn.
    ASSERT_EQ(Run("deal --players 4 --seed 4 top.sav"), 0) << err;
    ASSERT_NE(out.find("\"current_player\":2"), std::string::npos) << out;
    const Picture top = Render("top.sav", "--zoom");
    int gaps = 0;
    for (int y = 0; y < top.h; ++y)
        for (int x = 0; x < top.w; ++x)
            gaps += top.At(x, y) == 0;
    EXPECT_EQ(gaps, 0);
}

TEST_F(RenderTest, TheGameRunsOnForAt) {
    // A computer player on turn moves within the first seconds: the picture after it differs.
    ASSERT_EQ(Run("deal --players 2 --levels 1,1 --seed 5 c.sav"), 0) << err;
    const Picture before = Render("c.sav", "");
    const Picture after = Render("c.sav", "--at 12000");
    EXPECT_NE(out.find("\"at\":12000"), std::string::npos) << out;
    EXPECT_NE(out.find("\"mismatches\":0"), std::string::npos) << out;
    EXPECT_NE(before.px, after.px);
}

TEST_F(RenderTest, RefusesWhatItCannotDraw) {
    Write("bad.sav", "this is no saved game");
    EXPECT_EQ(Run("render bad.sav out.png --data '" + data + "'"), 1);
    EXPECT_NE(err.find("corvtool: bad.sav: "), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.png"));
    EXPECT_EQ(Run("render missing.sav out.png --data '" + data + "'"), 1);
    EXPECT_NE(err.find("corvtool: missing.sav: "), std::string::npos) << err;
    ASSERT_EQ(Run("deal --seed 3 a.sav"), 0) << err;
    EXPECT_EQ(Run("render a.sav out.png"), 1) << "the scratch directory holds no data set";
    EXPECT_NE(err.find("no data set"), std::string::npos) << err;
    EXPECT_EQ(Run("render a.sav out.png --data '" + data + "' --at -5"), 2);
    EXPECT_EQ(Run("render a.sav"), 2);
    EXPECT_EQ(Run("render a.sav out.png --fast"), 2);
    EXPECT_EQ(Run("render a.sav out.png extra.png"), 2);
}

TEST_F(RenderTest, SelfPlayOnTheDrawnPresentationFindsNoAnomaly) {
    ASSERT_EQ(Run("selfplay --players 2 --levels 2,2 --games 2 --seed 21 --frame-ms 100 --real-presentation "
                  "--data '" +
                  data + "'"),
              0)
        << err;
    EXPECT_NE(out.find("\"anomalies\":[]"), std::string::npos) << out;
    EXPECT_NE(out.find("\"real_presentation\":{\"settled_frames\":"), std::string::npos) << out;
    EXPECT_EQ(Run("selfplay --players 2 --levels 2,2 --games 1 --seed 1 --data '" + data + "'"), 2)
        << "--data only with the drawn presentation";
}

} // namespace
