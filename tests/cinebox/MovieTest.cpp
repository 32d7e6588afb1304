// The movie player of the video layer: decoding, timing, pictures, pause, the end, bad input.
#include "Clips.h"

#include "Platform/Base/PlatBase.h"
#include "Platform/Video/PlatMovie.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The channels are plain signed ints from 0 to 255, so the colour tests compare them without
// unsigned conversions.
struct Rgb {
    int r, g, b;
};

// The width w doubles as the row stride in pixels, so this reads only buffers rendered with a
// pitch of w * 4 bytes. Nothing checks x and y. The top byte is ignored: 0xFFFF0000 gives r 255, g
// 0, b 0.
Rgb PixelXrgb(const std::vector<uint32_t>& px, int w, int x, int y) {
    const uint32_t v = px[static_cast<size_t>(y) * w + x];
    return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
            static_cast<int>(v & 0xFF)};
}

// The limits are loose because MPEG-1 compression and the colour conversion shift pure red a
// little.
bool IsRed(Rgb c) {
    return c.r > 180 && c.g < 80 && c.b < 80;
}
bool IsBlue(Rgb c) {
    return c.b > 180 && c.r < 80 && c.g < 80;
}
// Exact, unlike the two tests above: black here is filled in and never comes from decoded data.
// Buffers start as 0xFFFFFFFF, so a pixel that was never written fails this test.
bool IsBlack(Rgb c) {
    return c.r == 0 && c.g == 0 && c.b == 0;
}

// The extra parentheses around the first iterator keep the line from being parsed as a function
// declaration. A file that can't be opened gives an empty vector.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Replaces an existing file. The stream closes on return, so the bytes have reached the file
// before a movie opens it.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& b) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Pumps until the end or failure; at most limitMs of wall time.
plat::MovieEvent PumpToEnd(plat::Movie* m, uint32_t limitMs = 20000) {
    // Unsigned subtraction from this start value stays right even if the tick counter wraps around
    // during the wait.
    const uint32_t start = plat::Ticks();
    for (;;) {
        const plat::MovieEvent e = plat::MoviePump(m, 10);
        if (e == plat::MOVIE_COMPLETE || e == plat::MOVIE_FAILED) return e;
        // MOVIE_IDLE stands for a timeout here. Callers expect COMPLETE or FAILED, so a hanging
        // playback becomes a test failure instead of a stuck run.
        if (plat::Ticks() - start > limitMs) return plat::MOVIE_IDLE;
        if (e == plat::MOVIE_IDLE) plat::Sleep(2);
    }
}

class MovieTest : public ::testing::Test {
protected:
    // Runs once for the suite, so all tests share one clip and must leave it unchanged. Files that
    // a test makes go into the same directory under other names.
    static void SetUpTestSuite() {
        // Headless devices, whatever the runner set.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // An array and not a pointer to a literal, because mkdtemp writes the final name over the
        // X characters.
        char tmpl[] = "/tmp/corv_movie_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        clip_ = dir_ + "/Clip.mpg";
        ASSERT_TRUE(clips::Make(clip_)) << "ffmpeg could not make the test clip";
    }
    static void TearDownTestSuite() {
        const std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    // Static because the suite setup runs without a fixture object, while each test gets a new
    // one.
    static std::string dir_;
    static std::string clip_;
};
std::string MovieTest::dir_;
std::string MovieTest::clip_;

TEST_F(MovieTest, DecodesEveryPictureFromTheStreamStart) {
    plat::Movie* m = nullptr;
    std::string err;
    // Windows separators and another letter case reach the file as well.
    const std::string spelled = dir_ + "\\CLIP.MPG";
    ASSERT_EQ(plat::MovieOpen(spelled.c_str(), nullptr, &m, &err), 0) << err;
    const plat::MovieInfo info = plat::MovieGetInfo(m);
    EXPECT_TRUE(info.hasVideo);
    EXPECT_TRUE(info.hasAudio);
    EXPECT_EQ(info.width, 320);
    EXPECT_EQ(info.height, 240);
    // 25 pictures of 40 ms make 1000 ms. The tolerance leaves room for sound frames, which don't
    // end exactly on the second.
    EXPECT_NEAR(static_cast<double>(info.durationMs), 1000.0, 100.0);
    // Free run is what allows an exact count of 25 below; the real-time test has to accept fewer
    // pictures.
    plat::MovieSetFreeRun(m, true);
    plat::MovieRun(m);
    std::vector<int64_t> pts;
    plat::MovieEvent e;
    // Idle results just go round again. Failure ends the loop too, so a decoding error reaches the
    // assertion below with its text.
    while ((e = plat::MoviePump(m, 50)) != plat::MOVIE_COMPLETE && e != plat::MOVIE_FAILED)
        if (e == plat::MOVIE_FRAME) pts.push_back(plat::MovieFramePtsMs(m));
    ASSERT_EQ(e, plat::MOVIE_COMPLETE) << plat::MovieError(m);
    ASSERT_EQ(pts.size(), 25u);
    // The program stream starts at about 0.5 s; times count from there.
    EXPECT_GE(pts.front(), 0);
    EXPECT_LT(pts.front(), 50);
    // At 25 pictures a second the step is 1000 / 25 = 40 ms; 1 ms is left for rounding to whole
    // milliseconds.
    for (size_t i = 1; i < pts.size(); ++i)
        EXPECT_NEAR(static_cast<double>(pts[i] - pts[i - 1]), 40.0, 1.0);
    EXPECT_EQ(plat::MovieFramesShown(m), 25u);
    EXPECT_EQ(plat::MoviePump(m, 10), plat::MOVIE_COMPLETE); // stays at the end

    // Back to the start: the same pictures again.
    ASSERT_EQ(plat::MovieRewind(m), 0);
    EXPECT_EQ(plat::MovieFramesShown(m), 0u);
    plat::MovieRun(m);
    // Leaves on the first result that isn't idle, so an early end or a failure is caught by the
    // next assertion.
    while ((e = plat::MoviePump(m, 50)) == plat::MOVIE_IDLE) {
    }
    ASSERT_EQ(e, plat::MOVIE_FRAME);
    EXPECT_EQ(plat::MovieFramePtsMs(m), pts.front());
    plat::MovieClose(m);
}

TEST_F(MovieTest, RendersScaledWithAspectKept) {
    plat::Movie* m = nullptr;
    ASSERT_EQ(plat::MovieOpen(clip_.c_str(), nullptr, &m, nullptr), 0);
    plat::MovieSetFreeRun(m, true);
    // Before the first picture the buffer is black.
    std::vector<uint32_t> px(64 * 48, 0xFFFFFFFFu);
    // The pitch counts bytes and the width counts pixels: 64 pixels of 4 bytes make 256.
    ASSERT_TRUE(plat::MovieRender(m, px.data(), 64 * 4, 64, 48, plat::MOVIE_PIXEL_XRGB8888));
    EXPECT_TRUE(IsBlack(PixelXrgb(px, 64, 32, 24)));
    plat::MovieRun(m);
    while (plat::MoviePump(m, 50) != plat::MOVIE_FRAME) {
    }
    struct Case {
        int w, h;
        int barX, barY; // a point in a black bar, or -1
        int redX, blueX, y;
    };
    // The source is 320x240. In 400x120 it scales by 0.5 to 160x120, leaving (400 - 160) / 2 = 120
    // columns on each side; red and blue meet at x 200, so 160 and 240 fall in different halves.
    // In 160x400 the bars are (400 - 120) / 2 = 140 rows high, and y 200 is the middle of the
    // picture.
    const Case cases[] = {
        {160, 120, -1, -1, 40, 120, 60},   // same aspect, smaller
        {800, 600, -1, -1, 200, 600, 300}, // larger
        {400, 120, 10, 60, 160, 240, 60},  // wider: bars left and right, picture 160 wide
        {160, 400, 80, 20, 40, 120, 200},  // taller: bars above and below, picture 120 high
    };
    for (const Case& c : cases) {
        // Each case gets a fresh white buffer, so a bar that the renderer skips shows up as white.
        std::vector<uint32_t> buf(static_cast<size_t>(c.w) * c.h, 0xFFFFFFFFu);
        ASSERT_TRUE(plat::MovieRender(m, buf.data(), c.w * 4, c.w, c.h, plat::MOVIE_PIXEL_XRGB8888));
        if (c.barX >= 0) {
            EXPECT_TRUE(IsBlack(PixelXrgb(buf, c.w, c.barX, c.barY))) << c.w << "x" << c.h;
        }
        EXPECT_TRUE(IsRed(PixelXrgb(buf, c.w, c.redX, c.y))) << c.w << "x" << c.h;
        EXPECT_TRUE(IsBlue(PixelXrgb(buf, c.w, c.blueX, c.y))) << c.w << "x" << c.h;
    }
    // The other pixel formats, with a padded pitch.
    std::vector<uint8_t> b16(100 * 60, 0xAA);
    ASSERT_TRUE(plat::MovieRender(m, b16.data(), 100, 40, 30, plat::MOVIE_PIXEL_RGB565));
    // Row 15, pixel 10 of 40 lies in the red left half: 15 * 100 + 10 * 2 = byte 1520, low byte
    // first.
    const uint16_t red565 = static_cast<uint16_t>(b16[15 * 100 + 10 * 2] | (b16[15 * 100 + 10 * 2 + 1] << 8));
    EXPECT_GT(red565 >> 11, 24);
    EXPECT_LT(red565 & 0x1F, 6);
    // A row uses 40 * 2 = 80 of its 100 bytes, so this is the first padding byte and must keep the
    // 0xAA fill.
    EXPECT_EQ(b16[15 * 100 + 80], 0xAA); // beyond the row: untouched
    ASSERT_TRUE(plat::MovieRender(m, b16.data(), 100, 40, 30, plat::MOVIE_PIXEL_RGB555));
    const uint16_t blue555 =
        static_cast<uint16_t>(b16[15 * 100 + 30 * 2] | (b16[15 * 100 + 30 * 2 + 1] << 8));
    EXPECT_GT(blue555 & 0x1F, 24);
    // Red starts at bit 10 in this format. The shift keeps the unused top bit as well, so a stray
    // 1 there also fails the check.
    EXPECT_LT(blue555 >> 10, 6);
    ASSERT_TRUE(plat::MovieRender(m, b16.data(), 100, 32, 24, plat::MOVIE_PIXEL_RGB888));
    EXPECT_GT(b16[12 * 100 + 8 * 3 + 2], 180); // bytes B, G, R: red
    EXPECT_LT(b16[12 * 100 + 8 * 3 + 0], 80);
    // Unusable buffers are refused.
    EXPECT_FALSE(plat::MovieRender(m, px.data(), 10, 64, 48, plat::MOVIE_PIXEL_XRGB8888));
    EXPECT_FALSE(plat::MovieRender(m, nullptr, 256, 64, 48, plat::MOVIE_PIXEL_XRGB8888));
    EXPECT_FALSE(plat::MovieRender(m, px.data(), 256, 0, 48, plat::MOVIE_PIXEL_XRGB8888));
    plat::MovieClose(m);
}

// Plays in real time on the dummy audio device (the audio clock) and without a device (the wall
// clock); the end comes when the pictures and the sound have played out.
TEST_F(MovieTest, PlaysInRealTimeWithAndWithoutSound) {
    for (bool withDevice : {true, false}) {
        // The test keeps ownership: the movie gets a raw pointer, so the device has to live until
        // after MovieClose.
        std::unique_ptr<plat::MovieAudioOut> out;
        if (withDevice) {
            out = plat::MovieAudioOpenDevice();
            ASSERT_NE(out, nullptr) << "SDL_AUDIODRIVER=dummy gives a device";
            EXPECT_EQ(out->Rate(), 44100);
        }
        plat::Movie* m = nullptr;
        std::string err;
        ASSERT_EQ(plat::MovieOpen(clip_.c_str(), out.get(), &m, &err), 0) << err;
        plat::MovieRun(m);
        ASSERT_EQ(PumpToEnd(m), plat::MOVIE_COMPLETE) << plat::MovieError(m);
        EXPECT_GE(plat::MoviePositionMs(m), 950) << withDevice;
        // On a busy machine real-time playback may skip pictures, so a range is accepted. The last
        // of 25 pictures is due at 24 * 40 = 960 ms, which the 900 below allows for.
        EXPECT_GT(plat::MovieFramesShown(m), 5u);
        EXPECT_LE(plat::MovieFramesShown(m), 25u);
        EXPECT_GE(plat::MovieFramePtsMs(m), 900); // the last picture was shown
        if (out != nullptr) {
            EXPECT_EQ(out->Queued(), 0u);
        }
        plat::MovieClose(m);
    }
}

TEST_F(MovieTest, PauseStopsTheClockAndThePictures) {
    auto out = plat::MovieAudioOpenDevice();
    plat::Movie* m = nullptr;
    ASSERT_EQ(plat::MovieOpen(clip_.c_str(), out.get(), &m, nullptr), 0);
    plat::MovieRun(m);
    // Three pictures put the pause well inside the one-second clip, with plenty left to show after
    // resuming.
    while (plat::MovieFramesShown(m) < 3)
        ASSERT_NE(plat::MoviePump(m, 10), plat::MOVIE_FAILED);
    plat::MoviePause(m);
    EXPECT_FALSE(plat::MovieRunning(m));
    const uint64_t frames = plat::MovieFramesShown(m);
    const int64_t pos = plat::MoviePositionMs(m);
    const uint32_t pausedAt = plat::Ticks();
    // In 300 ms about seven pictures would come due if the clock ran on, so idle results all the
    // way prove that it stands still.
    while (plat::Ticks() - pausedAt < 300) {
        EXPECT_EQ(plat::MoviePump(m, 10), plat::MOVIE_IDLE);
        plat::Sleep(10);
    }
    EXPECT_EQ(plat::MovieFramesShown(m), frames);
    EXPECT_EQ(plat::MoviePositionMs(m), pos);
    // Paused for longer than the stall limit: no failure after resuming.
    plat::MovieSetStallLimit(m, 200);
    plat::MovieRun(m);
    ASSERT_EQ(PumpToEnd(m), plat::MOVIE_COMPLETE) << plat::MovieError(m);
    EXPECT_GT(plat::MovieFramesShown(m), frames);
    plat::MovieClose(m);
}

TEST_F(MovieTest, SoundOnlyAndPictureOnlyFiles) {
    struct Case {
        bool sound, picture;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        clips::Options o;
        o.seconds = 0.5;
        o.sound = c.sound;
        o.picture = c.picture;
        // Both rounds use the same path; ffmpeg gets -y and overwrites the first file.
        const std::string path = dir_ + "/part.mpg";
        ASSERT_TRUE(clips::Make(path, o));
        auto out = plat::MovieAudioOpenDevice();
        plat::Movie* m = nullptr;
        std::string err;
        ASSERT_EQ(plat::MovieOpen(path.c_str(), out.get(), &m, &err), 0) << err;
        EXPECT_EQ(plat::MovieGetInfo(m).hasAudio, c.sound);
        EXPECT_EQ(plat::MovieGetInfo(m).hasVideo, c.picture);
        plat::MovieRun(m);
        EXPECT_EQ(PumpToEnd(m), plat::MOVIE_COMPLETE) << plat::MovieError(m);
        EXPECT_GE(plat::MoviePositionMs(m), 450);
        plat::MovieClose(m);
    }
}

// Missing, empty, not a video, truncated and damaged files: a clear error at the open, or a
// playback that ends (completely or failed) without crashing or hanging.
TEST_F(MovieTest, BadFiles) {
    const std::vector<uint8_t> good = ReadBytes(clip_);
    // The damage below cuts at 2100 bytes and starts at offsets 2048 and 4096, so a shorter clip
    // has to stop the test here.
    ASSERT_GT(good.size(), 4096u);
    struct OpenCase {
        std::string path;
        std::string error;
    };
    WriteBytes(dir_ + "/empty.mpg", {});
    { std::ofstream(dir_ + "/text.mpg") << "This is not a video at all, only a line of text.\n"; }
    const OpenCase refused[] = {
        {dir_ + "/missing.mpg", "No such file or directory"},
        {dir_, "Is a directory"},
        {"", "no file name"},
        {dir_ + "/empty.mpg", ""},
        {dir_ + "/text.mpg", ""},
    };
    for (const OpenCase& c : refused) {
        // A non-null marker shows that a refused open itself sets the pointer to null. It must
        // never be used as a movie.
        plat::Movie* m = reinterpret_cast<plat::Movie*>(1);
        std::string err;
        EXPECT_LT(plat::MovieOpen(c.path.c_str(), nullptr, &m, &err), 0) << c.path;
        EXPECT_EQ(m, nullptr);
        EXPECT_FALSE(err.empty()) << c.path;
        if (!c.error.empty()) {
            EXPECT_EQ(err, c.error);
        }
    }

    std::vector<std::vector<uint8_t>> damaged;
    damaged.emplace_back(good.begin(), good.begin() + static_cast<long>(good.size() / 3)); // truncated
    damaged.emplace_back(good.begin(), good.begin() + 2100);                               // header and a bit
    std::vector<uint8_t> flipped = good;
    srand(7);
    // Touches about 2 % of the bytes and leaves the first 2048 alone. The XOR value runs from 1 to
    // 255 and never 0, so every hit changes its byte. The fixed seed repeats the same pattern for
    // the same clip and C library.
    for (size_t i = 0; i < flipped.size() / 50; ++i)
        flipped[2048 + static_cast<size_t>(rand()) % (flipped.size() - 2048)] ^=
            static_cast<uint8_t>(1 + rand() % 255);
    damaged.push_back(flipped);
    std::vector<uint8_t> zeroed = good;
    std::fill(zeroed.begin() + 4096, zeroed.begin() + static_cast<long>(good.size() * 2 / 3), 0);
    damaged.push_back(zeroed);
    std::vector<uint8_t> headOnly(good.begin(), good.begin() + 64);
    headOnly.resize(256 * 1024, 0x47); // a start code, then no data a decoder can use
    damaged.push_back(headOnly);
    for (size_t i = 0; i < damaged.size(); ++i) {
        const std::string path = dir_ + "/damaged" + std::to_string(i) + ".mpg";
        WriteBytes(path, damaged[i]);
        plat::Movie* m = nullptr;
        std::string err;
        // A refusal is as good as a playback here, provided it gives a reason; there is then no
        // movie to close.
        if (plat::MovieOpen(path.c_str(), nullptr, &m, &err) != 0) {
            EXPECT_FALSE(err.empty());
            continue;
        }
        plat::MovieRun(m);
        const plat::MovieEvent e = PumpToEnd(m);
        EXPECT_TRUE(e == plat::MOVIE_COMPLETE || e == plat::MOVIE_FAILED) << "case " << i;
        if (e == plat::MOVIE_FAILED) {
            EXPECT_FALSE(plat::MovieError(m).empty());
        }
        std::vector<uint32_t> px(32 * 24);
        // The result is ignored because no picture may have been decoded. The call only has to
        // survive a failed or finished movie.
        plat::MovieRender(m, px.data(), 32 * 4, 32, 24, plat::MOVIE_PIXEL_XRGB8888);
        plat::MovieClose(m);
    }
    // From memory: the same clip plays, and nothing in memory fails cleanly.
    plat::Movie* m = nullptr;
    ASSERT_EQ(plat::MovieOpenBuffer(good.data(), good.size(), nullptr, &m, nullptr), 0);
    plat::MovieSetFreeRun(m, true);
    plat::MovieRun(m);
    EXPECT_EQ(PumpToEnd(m), plat::MOVIE_COMPLETE);
    EXPECT_EQ(plat::MovieFramesShown(m), 25u);
    plat::MovieClose(m);
    // m still holds the closed movie's address, so the null check that follows proves that the
    // failed open overwrote it.
    EXPECT_LT(plat::MovieOpenBuffer(nullptr, 0, nullptr, &m, nullptr), 0);
    EXPECT_EQ(m, nullptr);
}

} // namespace
