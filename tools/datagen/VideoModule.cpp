// Module "videos": the two videos the game plays through the video player when it ends,
// data\video\Extro.mpg (an end picture: the title over the drifting maze, with a closing
// cadence) and data\video\Credits.mpg (the credits of this project scrolling by, over the game
// music). Frames are rendered here and encoded by the ffmpeg program as MPEG-1 video with MPEG
// audio layer II in an MPEG program stream, 640 x 480 at 25 frames per second.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "FontRaster.h"
#include "Files.h"
#include "Module.h"
#include "Music.h"
#include "Process.h"
#include "Text.h"

namespace datagen {
namespace {

// Drawing, the ffmpeg arguments and the audio length share these values. 44100 / 25 gives exactly
// 1764 stereo sample pairs per video frame, so sound and picture can end together without
// rounding. Check spells out 640 and 480 itself and has to change along with kW and kH.
constexpr int kW = 640, kH = 480, kFps = 25, kAudioRate = 44100;

// Returns nothing, so callers write "return Fail(...), false": the comma operator reports first
// and then yields false.
void Fail(const std::string& what) {
    std::fprintf(stderr, "datagen: videos: %s\n", what.c_str());
}

// Components run from 0 to 1; Frame::Blend scales them to bytes.
struct Rgb {
    float r, g, b;
};

// A periodic maze pattern (tiles with paths from their centre to some of their edges), drawn
// once and scrolled for every frame.
class MazeBackdrop {
public:
    // The pattern is 768 x 576 pixels, larger than the 640 x 480 frame in both directions, so one
    // frame never shows the same part of it twice.
    static constexpr int kCell = 48, kCols = 16, kRows = 12;
    static constexpr int kPW = kCell * kCols, kPH = kCell * kRows;

    explicit MazeBackdrop(uint64_t seed) : pix_(static_cast<size_t>(kPW * kPH)) {
        Rng rng(seed);
        std::vector<int> open(static_cast<size_t>(kCols * kRows));
        // Tiles as in the game: corners, straights and junctions (bits N, E, S, W).
        const int kinds[] = {3, 6, 12, 9, 5, 10, 7, 14, 13, 11};
        // The modulus must equal the number of entries in kinds. Neighbouring tiles are drawn
        // independently, so a path may stop at a tile border.
        for (auto& o : open)
            o = kinds[rng.Next() % 10];
        for (int y = 0; y < kPH; ++y)
            for (int x = 0; x < kPW; ++x) {
                int cx = x / kCell, cy = y / kCell;
                int o = open[static_cast<size_t>(cy * kCols + cx)];
                // Position of the pixel's centre relative to the tile's centre: column 0 gives
                // -23.5 and column 47 gives 23.5. The half-pixel shift keeps the tile symmetric,
                // and neither value is ever 0.
                double lx = x % kCell - kCell / 2.0 + 0.5, ly = y % kCell - kCell / 2.0 + 0.5;
                // Distance to the path strokes from the centre towards the open edges.
                double d = std::hypot(lx, ly);
                // Each open edge adds a stroke on its own side of the centre only, while the
                // starting distance to the centre point rounds off the closed sides. For kind 3 (N
                // and E) at lx 5, ly -20 the centre is about 20.6 away, but the N stroke lowers d
                // to 5, which is inside the path.
                if (o & 1 && ly < 0) d = std::min(d, std::fabs(lx));
                if (o & 2 && lx > 0) d = std::min(d, std::fabs(ly));
                if (o & 4 && ly > 0) d = std::min(d, std::fabs(lx));
                if (o & 8 && lx < 0) d = std::min(d, std::fabs(ly));
                // Full strength up to 6.5 pixels from the stroke's middle, falling to nothing at
                // 7.5, which gives the path a soft edge one pixel wide.
                double path = std::clamp(7.5 - d, 0.0, 1.0);
                // Marks the two outermost pixel rings of the tile. At 23.5 and at 22.5 from the
                // centre the result is 1, and at 21.5 it is already 0. Adjoining tiles therefore
                // show a seam four pixels wide.
                double edge = std::clamp(
                    1.5 - std::fabs(std::max(std::fabs(lx), std::fabs(ly)) - kCell / 2.0 + 1), 0.0, 1.0);
                // The highest possible value is 0.67, where a path crosses the tile border.
                // Backdrop's byte sums rely on this staying small.
                pix_[static_cast<size_t>(y * kPW + x)] = static_cast<float>(0.55 * path + 0.12 * edge);
            }
    }
    // Wraps in both directions. The second modulus is needed because % keeps the sign in C++: x =
    // -1 gives -1, then 767.
    float At(int x, int y) const {
        x = ((x % kPW) + kPW) % kPW;
        y = ((y % kPH) + kPH) % kPH;
        return pix_[static_cast<size_t>(y * kPW + x)];
    }

private:
    std::vector<float> pix_;
};

// Packed rows of R, G, B bytes, top row first, in the rgb24 layout that ffmpeg is told to expect.
// Encode uses one Frame for the whole video, so a renderer has to overwrite every pixel before it
// blends anything; Backdrop::Draw does that.
struct Frame {
    std::vector<uint8_t> rgb = std::vector<uint8_t>(static_cast<size_t>(kW * kH * 3));
    // Mixes colour c into the pixel with weight a, which must not exceed 1. Going from 100 towards
    // 255 with a = 0.5 gives 178 after rounding. Pixels outside the frame are dropped, so text may
    // hang over any edge.
    void Blend(int x, int y, const Rgb& c, float a) {
        if (x < 0 || y < 0 || x >= kW || y >= kH || a <= 0) return;
        uint8_t* p = &rgb[static_cast<size_t>((y * kW + x) * 3)];
        p[0] = static_cast<uint8_t>(p[0] + (c.r * 255.0f - p[0]) * a + 0.5f);
        p[1] = static_cast<uint8_t>(p[1] + (c.g * 255.0f - p[1]) * a + 0.5f);
        p[2] = static_cast<uint8_t>(p[2] + (c.b * 255.0f - p[2]) * a + 0.5f);
    }
    // Darkens the finished picture in place, in 8-bit fixed point: fade 0.5 becomes 128, and a
    // value of 200 becomes 200 * 128 >> 8 = 100. It must run after all drawing, or later pixels
    // would keep their full brightness.
    void Fade(float fade) {
        if (fade >= 1.0f) return;
        int f = static_cast<int>(std::clamp(fade, 0.0f, 1.0f) * 256.0f);
        for (auto& v : rgb)
            v = static_cast<uint8_t>((v * f) >> 8);
    }
};

// The backdrop: a vertical gradient with the maze pattern drifting over it, built from tables
// so that a frame costs a few additions per pixel.
class Backdrop {
public:
    // Does all the floating-point work once: a colour for each screen row and a scaled RGB triple
    // for each pattern pixel. Draw then only adds bytes and no longer reads maze_.
    Backdrop(uint64_t seed, float strength) : maze_(seed) {
        for (int y = 0; y < kH; ++y) {
            float g = static_cast<float>(y) / kH;
            grad_[y][0] = static_cast<uint8_t>((0.04f + 0.06f * g) * 255.0f);
            grad_[y][1] = static_cast<uint8_t>((0.05f + 0.08f * g) * 255.0f);
            grad_[y][2] = static_cast<uint8_t>((0.11f + 0.13f * g) * 255.0f);
        }
        level_.resize(static_cast<size_t>(MazeBackdrop::kPW * MazeBackdrop::kPH));
        for (int y = 0; y < MazeBackdrop::kPH; ++y)
            for (int x = 0; x < MazeBackdrop::kPW; ++x) {
                float m = maze_.At(x, y) * strength;
                auto& l = level_[static_cast<size_t>(y * MazeBackdrop::kPW + x)];
                l[0] = static_cast<uint8_t>(m * 0.20f * 255.0f);
                l[1] = static_cast<uint8_t>(m * 0.22f * 255.0f);
                l[2] = static_cast<uint8_t>(m * 0.30f * 255.0f);
            }
    }
    // Covers the whole frame, moving the window over the pattern by 9 pixels a second across and 5
    // down; at t = 10 the offsets are 90 and 50. The time must not be negative, since the offsets
    // index the table directly.
    void Draw(Frame& f, double t) const {
        int ox = static_cast<int>(t * 9.0) % MazeBackdrop::kPW,
            oy = static_cast<int>(t * 5.0) % MazeBackdrop::kPH;
        for (int y = 0; y < kH; ++y) {
            const uint8_t* g = grad_[y];
            const auto* row =
                &level_[static_cast<size_t>(((y + oy) % MazeBackdrop::kPH) * MazeBackdrop::kPW)];
            uint8_t* p = &f.rgb[static_cast<size_t>(y * kW * 3)];
            // The column wraps by comparison, which avoids a division for every pixel.
            int mx = ox;
            for (int x = 0; x < kW; ++x, p += 3) {
                const auto& l = row[mx];
                // The sum is not clamped. With strength 0.8 the brightest blue is 61 from the
                // gradient plus 41 from the pattern, well below 255. Raising the strength or the
                // colour factors has to keep each sum within a byte.
                p[0] = static_cast<uint8_t>(g[0] + l[0]);
                p[1] = static_cast<uint8_t>(g[1] + l[1]);
                p[2] = static_cast<uint8_t>(g[2] + l[2]);
                if (++mx == MazeBackdrop::kPW) mx = 0;
            }
        }
    }

private:
    MazeBackdrop maze_;
    uint8_t grad_[kH][3];
    std::vector<std::array<uint8_t, 3>> level_;
};

// Text as a coverage image, drawn with a soft dark shadow.
struct TextImage {
    // cover holds w * h bytes, row by row, from 0 (empty) to 255 (fully covered). It carries no
    // colour, so DrawText can tint and fade the same image in every frame.
    int w = 0, h = 0, baseline = 0;
    std::vector<uint8_t> cover;
};

// Renders the text once, before encoding starts. A border of 2 pixels surrounds it: a measured
// width of 100 gives w = 104 with the pen starting at x = 2. The text must be expressible in
// Windows-1252; on failure the result is false and why comes from the step that failed.
bool MakeText(const std::string& face, int size, const std::string& utf8, TextImage* out, std::string* why) {
    TextRenderer r;
    if (!r.Open(face, size, why)) return false;
    auto cp = Utf8ToCp1252(utf8, why);
    if (!cp) return false;
    out->w = std::max(1, r.Measure(*cp) + 4);
    out->h = r.LineHeight() + 4;
    out->baseline = r.Ascender() + 2;
    out->cover.assign(static_cast<size_t>(out->w * out->h), 0);
    r.Draw(*cp, 2, out->baseline, out->cover.data(), out->w, out->h);
    return true;
}

// cx is the horizontal centre and top the first row of the image. The whole shadow is drawn before
// any letter, because in a single pass the shadow of one pixel would darken letter pixels already
// drawn to its lower right.
void DrawText(Frame& f, const TextImage& t, int cx, int top, const Rgb& c, float alpha) {
    int x0 = cx - t.w / 2;
    for (int y = 0; y < t.h; ++y)
        for (int x = 0; x < t.w; ++x) {
            float a = t.cover[static_cast<size_t>(y * t.w + x)] / 255.0f * alpha;
            if (a <= 0) continue;
            f.Blend(x0 + x + 2, top + y + 2, {0, 0, 0}, a * 0.6f);
        }
    for (int y = 0; y < t.h; ++y)
        for (int x = 0; x < t.w; ++x)
            f.Blend(x0 + x, top + y, c, t.cover[static_cast<size_t>(y * t.w + x)] / 255.0f * alpha);
}

// Linear rise from 0 at time a to 1 at time b, held at both ends; a and b must differ. Ramp(1.9,
// 0.8, 3.0) is 0.5. One minus a ramp gives a fade-out.
double Ramp(double t, double a, double b) {
    return std::clamp((t - a) / (b - a), 0.0, 1.0);
}

// Encodes frames (from `render`, called for every frame index) and the audio into path.
bool Encode(const std::string& path, int frames, const Sound& audio,
            const std::function<void(int, Frame&, float&)>& render) {
    TempDir tmp;
    if (!tmp.ok()) return Fail("no temporary directory"), false;
    std::string wav = JoinPath(tmp.path(), "audio.wav"), mpg = JoinPath(tmp.path(), "out.mpg");
    std::string err = JoinPath(tmp.path(), "ffmpeg.log");
    // The sound has to be a complete file before ffmpeg starts, since standard input is taken by
    // the raw frames.
    if (!WriteWholeFile(wav, EncodeWav(audio))) return false;
    // Order matters here: options before an -i describe that input, and those after the last -i
    // describe the output. The raw stream has no header, so pixel format, size and rate must match
    // what Frame delivers. One thread, the bitexact flags and dropped metadata help repeated runs
    // produce the same bytes.
    std::vector<std::string> argv = {"ffmpeg",
                                     "-nostdin",
                                     "-hide_banner",
                                     "-loglevel",
                                     "error",
                                     "-y",
                                     "-f",
                                     "rawvideo",
                                     "-pix_fmt",
                                     "rgb24",
                                     "-s",
                                     std::to_string(kW) + "x" + std::to_string(kH),
                                     "-r",
                                     std::to_string(kFps),
                                     "-i",
                                     "-",
                                     "-i",
                                     wav,
                                     "-map",
                                     "0:v",
                                     "-map",
                                     "1:a",
                                     "-c:v",
                                     "mpeg1video",
                                     "-q:v",
                                     "3",
                                     "-g",
                                     "12",
                                     "-pix_fmt",
                                     "yuv420p",
                                     "-c:a",
                                     "mp2",
                                     "-b:a",
                                     "192k",
                                     "-ar",
                                     std::to_string(kAudioRate),
                                     "-threads",
                                     "1",
                                     "-fflags",
                                     "+bitexact",
                                     "-flags:v",
                                     "+bitexact",
                                     "-flags:a",
                                     "+bitexact",
                                     "-map_metadata",
                                     "-1",
                                     "-f",
                                     "mpeg",
                                     mpg};
    int next = 0;
    Frame frame;
    ProcessResult r = RunProcess(
        argv,
        [&](const WriteFn& write) {
            // Returning false ends the input once all frames are delivered.
            if (next >= frames) return false;
            // Reset for each frame, so a renderer that leaves fade alone gets full brightness.
            float fade = 1.0f;
            render(next++, frame, fade);
            frame.Fade(fade);
            return write(frame.rgb.data(), frame.rgb.size());
        },
        "", err);
    if (!r.started)
        return Fail(r.error + " (install the Debian package ffmpeg, listed in scripts/packages.txt)"), false;
    // The frame count is tested too, because ffmpeg can end with code 0 after a shortened input.
    if (r.exitCode != 0 || next < frames)
        return Fail("ffmpeg failed (exit " + std::to_string(r.exitCode) + "): " + r.error), false;
    // The video is encoded in the temporary directory and copied to path only after these tests,
    // so a failed run does not leave a partial file there.
    auto out = ReadWholeFile(mpg);
    if (!out || out->empty()) return Fail("ffmpeg wrote no video"), false;
    return WriteWholeFile(path, *out);
}

// Cuts the sound or pads it with silence to the exact length of the video: 100 frames need 176400
// sample pairs, or 352800 floats. It relies on interleaved stereo at kAudioRate. The fade comes
// after the resize so that it acts on the final ending.
Sound FitAudio(Sound s, int frames) {
    size_t want = static_cast<size_t>(frames) * kAudioRate / kFps;
    s.data.resize(want * 2, 0.0f);
    FadeEdges(s, 0.0, 1.5);
    return s;
}

bool LoadTune(const Context& ctx, const std::string& rel, Tune* tune) {
    auto src = ReadTextFile(ctx.Src(rel));
    std::string why;
    if (!src) return Fail("cannot read data-src/" + rel), false;
    if (!ParseTune(*src, tune, &why)) return Fail(rel + ": " + why), false;
    return true;
}

bool MakeExtro(const Context& ctx, const std::string& serif, const std::string& sans,
               const std::string& tmpOut) {
    Tune tune;
    if (!LoadTune(ctx, "video/extro.txt", &tune)) return false;
    Sound music;
    std::string why;
    if (!RenderTune(tune, kAudioRate, -19.0, &music, &why)) return Fail("extro.txt: " + why), false;
    // The tune sets the length of this video. Rounding up keeps its last moment: 10.01 seconds
    // become 251 frames.
    int frames = static_cast<int>(std::ceil(music.seconds() * kFps));
    Sound audio = FitAudio(music, frames);
    TextImage title, sub;
    if (!MakeText(serif, 76, "CORVELLAN", &title, &why) ||
        !MakeText(sans, 22, "the game of the moving maze", &sub, &why))
        return Fail(why), false;
    Backdrop back(Hash64("extro"), 0.8f);
    double len = static_cast<double>(frames) / kFps;
    return Encode(tmpOut, frames, audio, [&](int i, Frame& f, float& fade) {
        double t = static_cast<double>(i) / kFps;
        back.Draw(f, t);
        DrawText(f, title, kW / 2, 150, {0.98f, 0.84f, 0.45f}, static_cast<float>(Ramp(t, 0.8, 3.0)));
        DrawText(f, sub, kW / 2, 250, {0.92f, 0.93f, 0.97f}, static_cast<float>(Ramp(t, 2.2, 4.0)));
        // The smaller ramp wins, so opening and closing fades share one expression. For a 20
        // second video the picture dims from 17.5 and is black from 19.8 seconds.
        fade = static_cast<float>(std::min(Ramp(t, 0.0, 1.0), 1.0 - Ramp(t, len - 2.5, len - 0.2)));
    });
}

bool MakeCredits(const Context& ctx, const std::string& serif, const std::string& sans,
                 const std::string& tmpOut) {
    auto text = ReadTextFile(ctx.Src("video/credits.txt"));
    if (!text) return Fail("cannot read data-src/video/credits.txt"), false;
    struct Line {
        TextImage img;
        Rgb colour;
        int top;
    };
    std::vector<Line> lines;
    int y = 0;
    std::string why;
    for (const std::string& raw : SplitLines(*text)) {
        std::string l = Trim(raw);
        // Comment lines are skipped before the blank-line test and take no room in the roll,
        // whereas a blank line adds a gap of 22 pixels.
        if (!l.empty() && l[0] == ';') continue;
        if (l.empty()) {
            y += 22;
            continue;
        }
        Line line;
        bool ok;
        // The first character picks the style: '*' a large title, '=' a heading, anything else
        // body text. The marker is removed before drawing.
        if (l[0] == '*') {
            ok = MakeText(serif, 56, Trim(l.substr(1)), &line.img, &why);
            line.colour = {0.98f, 0.84f, 0.45f};
        } else if (l[0] == '=') {
            ok = MakeText(serif, 26, Trim(l.substr(1)), &line.img, &why);
            line.colour = {0.95f, 0.78f, 0.42f};
        } else {
            ok = MakeText(sans, 20, l, &line.img, &why);
            line.colour = {0.92f, 0.93f, 0.97f};
        }
        if (!ok) return Fail("credits.txt: " + why), false;
        // Measured from the top of the roll, not of the screen; after the loop y is the height of
        // the whole roll.
        line.top = y;
        y += line.img.h + 4;
        lines.push_back(std::move(line));
    }
    // The roll starts below the screen and ends with the last line in the middle.
    const double speed = 42.0; // pixels per second
    // With y = 1000 the roll travels 1240 pixels, which leaves its lower end at row 240.
    const int travel = kH + y - kH / 2;
    // The extra 3 seconds hold the last line still, and the closing fade uses the second half of
    // them. A travel of 1240 gives 814 frames. Check rejects clips over 60 seconds, which limits y
    // to about 2150 at this speed.
    int frames = static_cast<int>(std::ceil((travel / speed + 3.0) * kFps));
    // The game music under the roll: the music module's track when it is there (it runs
    // first), else rendered here from its note list.
    Sound music;
    auto wav = ReadWholeFile(ctx.Out("data\\music\\track02.wav"));
    auto decoded = wav ? DecodeWav(wav->data(), wav->size()) : std::nullopt;
    // FitAudio depends on this rate and on two channels, so a track in another format is passed
    // over and the tune is rendered instead.
    if (decoded && decoded->rate == kAudioRate && decoded->channels == 2) {
        music = std::move(*decoded);
    } else {
        Tune tune;
        if (!LoadTune(ctx, "music/track02.txt", &tune)) return false;
        if (!RenderTune(tune, kAudioRate, -20.0, &music, &why)) return Fail("track02.txt: " + why), false;
        // The same 16-bit samples as the music module's file, so the video comes out the same.
        Bytes pcm = EncodeWav(music);
        music = *DecodeWav(pcm.data(), pcm.size());
    }
    Sound audio = FitAudio(music, frames);
    Backdrop back(Hash64("credits"), 0.45f);
    double len = static_cast<double>(frames) / kFps;
    return Encode(tmpOut, frames, audio, [&](int i, Frame& f, float& fade) {
        double t = static_cast<double>(i) / kFps;
        back.Draw(f, t);
        // Stops the roll at its final position for the remaining frames.
        int scroll = static_cast<int>(std::min(t * speed, static_cast<double>(travel)));
        for (const Line& l : lines) {
            // At t = 0 the first line sits at row 480, just below the visible area.
            int top = kH - scroll + l.top;
            // Blend would clip these lines anyway; skipping them saves walking through their
            // pixels in every frame.
            if (top + l.img.h < 0 || top >= kH) continue;
            DrawText(f, l.img, kW / 2, top, l.colour, 1.0f);
        }
        fade = static_cast<float>(std::min(Ramp(t, 0.0, 1.0), 1.0 - Ramp(t, len - 1.5, len)));
    });
}

bool Generate(const Context& ctx) {
    std::string serif = FindFontFile("LinLibertine_RB.otf"), sans = FindFontFile("DejaVuSans.ttf");
    if (serif.empty() || sans.empty())
        return Fail("the font faces are not installed (fonts-linuxlibertine, fonts-dejavu-core)"), false;
    TempDir tmp;
    if (!tmp.ok()) return Fail("no temporary directory"), false;
    // Both makers share one signature so that the loop can treat them alike. A video added here
    // also needs its path in Check's list.
    struct V {
        const char* out;
        bool (*make)(const Context&, const std::string&, const std::string&, const std::string&);
    } videos[] = {{"data\\video\\Extro.mpg", MakeExtro}, {"data\\video\\Credits.mpg", MakeCredits}};
    for (const V& v : videos) {
        // Both videos use this same temporary name, so each one has to be read back and stored
        // before the next is made.
        std::string file = JoinPath(tmp.path(), "video.mpg");
        if (!v.make(ctx, serif, sans, file)) return false;
        auto bytes = ReadWholeFile(file);
        if (!bytes || !ctx.Write(v.out, *bytes)) return false;
        Report(std::string(v.out) + ": " + std::to_string(bytes->size() / 1024) + " KiB");
    }
    return true;
}

// Each video must be an MPEG program stream with one MPEG-1 video stream of 640 x 480 and one
// audio stream, as ffprobe reads it.
bool Check(const Context& ctx) {
    bool ok = true;
    for (const char* rel : {"data\\video\\Extro.mpg", "data\\video\\Credits.mpg"}) {
        std::string path = ctx.Out(rel);
        auto fail = [&](const std::string& w) {
            std::fprintf(stderr, "datagen: check %s: %s\n", path.c_str(), w.c_str());
            ok = false;
        };
        auto bytes = ReadWholeFile(path);
        // The size is tested first so that the comparison cannot read past a short file. The bytes
        // are the pack start code that opens a program stream; memcmp is needed because they
        // include zeros, which would end a C string.
        if (!bytes || bytes->size() < 4 || std::memcmp(bytes->data(), "\x00\x00\x01\xBA", 4) != 0) {
            fail("missing or not an MPEG program stream");
            // Moves on to the other video, so one run reports the problems of both.
            continue;
        }
        TempDir tmp;
        std::string out = JoinPath(tmp.path(), "probe.txt");
        ProcessResult r = RunProcess({"ffprobe", "-v", "error", "-show_entries",
                                      "stream=codec_type,codec_name,width,height:format=duration", "-of",
                                      "default=noprint_wrappers=1", path},
                                     nullptr, out, JoinPath(tmp.path(), "err.txt"));
        auto probe = ReadTextFile(out);
        if (!r.started || r.exitCode != 0 || !probe) {
            fail("ffprobe cannot read it: " + r.error);
            continue;
        }
        for (const char* want : {"codec_name=mpeg1video", "width=640", "height=480", "codec_type=audio"})
            if (probe->find(want) == std::string::npos) fail(std::string("ffprobe does not report ") + want);
        size_t d = probe->find("duration=");
        // The 9 skips "duration=". A missing or non-numeric value counts as 0 and so fails the
        // range test below.
        double dur = d == std::string::npos ? 0 : std::atof(probe->c_str() + d + 9);
        if (dur < 3 || dur > 60) fail("duration " + std::to_string(dur) + " s is not a short clip");
    }
    return ok;
}

// The track's note list is named next to the video sources because MakeCredits reads it when the
// finished track cannot be used.
DatagenRegistrar reg({"videos", 60, Generate, Check, nullptr, {"video", "music/track02.txt"}});

} // namespace
} // namespace datagen
