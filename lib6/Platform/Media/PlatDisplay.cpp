// Display, surfaces and flip: CPU pixel buffers in the display's format and the hand-over of
// finished frames to the window thread.
#include "Platform/Media/PlatDisplay.h"

#include "Base/LogSys.h"
#include "Platform/Base/PlatBase.h"
#include "Platform/Media/MediaInternal.h"

#include <SDL.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plat {

// Lifetime is counted in refs. DisplayOpen starts with the opener's hold, NewSurface adds one per
// surface and DisplayDrop deletes at zero, so a surface can outlive DisplayRelease and still reach
// its display. With a primary, a back buffer and one further surface the count is 4.
struct Display {
    std::atomic<int> refs{1}; // the opener's hold plus one per live surface
    std::mutex m;             // guards the fields below
    bool open = true;
    PixelFormat format;
    int width = 0, height = 0;
    bool exclusive = false;
    bool cooperativeSet = false;
    Surface* primary = nullptr;
    std::vector<Surface*> surfaces; // live surfaces, the chain's back buffer included
    // Null when the display was opened without a window or has been released; HandOver then wakes
    // nobody.
    Window* window = nullptr;
    // Shared ownership: HandOver takes its own reference, so the mailbox stays alive while it is
    // being filled even if the display is released meanwhile. Null for a display without a window.
    std::shared_ptr<media::Mailbox> box;
    // pacing (drawing thread only)
    std::chrono::steady_clock::time_point nextFrame{};
};

// One copy or fill recorded on a surface (SurfaceBeginRecord). Equal records of two frames draw the
// same pixels: a source is named with the generation of its pixels.
struct RecordedOp {
    enum Kind : uint8_t { kCopy, kFill } kind = kCopy;
    bool keyed = false;
    // Dereferenced only while the op is still to be carried out, and BeforeWrite flushes those
    // before a source is freed. In the previous frame's list the pointer is just compared and may
    // name a surface that is gone.
    Surface* src = nullptr;
    // Generations come from one counter for all surfaces, so a new surface at the address of a
    // freed one does not compare equal to it.
    uint64_t srcGen = 0;
    Rect srcRect{0, 0, 0, 0};
    Rect dst{0, 0, 0, 0}; // what it covers on the recording surface
    uint32_t pixel = 0;
    // Filled in by ChangedAreas when it pairs by hash; not part of Same, because it is unset in
    // ops that took the cheaper path.
    uint64_t hash = 0;
    // Any field added that influences the drawn pixels must be compared here and mixed into
    // HashOf, or a changed op would pass for an unchanged one and its area would not be redrawn.
    bool Same(const RecordedOp& o) const {
        return kind == o.kind && keyed == o.keyed && src == o.src && srcGen == o.srcGen && pixel == o.pixel &&
               srcRect.x == o.srcRect.x && srcRect.y == o.srcRect.y && srcRect.w == o.srcRect.w &&
               srcRect.h == o.srcRect.h && dst.x == o.dst.x && dst.y == o.dst.y && dst.w == o.dst.w &&
               dst.h == o.dst.h;
    }
};

// State of recorded drawing on one surface, kept between frames. While active and not direct,
// BltFast and ColorFill append to ops instead of drawing. SurfaceEndRecord compares ops with
// previous, draws the difference and swaps the two lists.
struct Recording {
    bool active = false;
    bool direct = false; // carried out already (something had to see the pixels): the rest goes straight on
    // Sources are stamped with this number in usedBy, which lets BeforeWrite tell by one
    // comparison whether the recording in progress needs them.
    uint64_t serial = 0;
    std::vector<RecordedOp> ops, previous;
    // True only when previous describes what the pixels hold now; otherwise the next frame is
    // drawn whole.
    bool havePrevious = false;
    uint64_t genAfter = 0; // the surface's generation when the last recording ended
    RecordStats stats;
};

// A pixel buffer with its own format, copied from the display at creation, so a later mode change
// leaves it as it is. Front and back buffer of a chain share one lifetime: AddRef and Release on
// the back act on the front's count.
struct Surface {
    Display* display = nullptr;
    std::atomic<uint32_t> refs{1};
    int width = 0, height = 0, pitch = 0;
    PixelFormat format;
    uint32_t caps = 0;
    uint8_t* pixels = nullptr; // owned
    // Set between SurfaceLock and SurfaceUnlock; copies, fills, text and flips that involve the
    // surface are refused with DDERR_SURFACEBUSY meanwhile.
    bool locked = false;
    bool lost = false;
    // Inclusive range of transparent pixel values for keyed copies from this surface. CopyRect
    // reduces both ends to the colour bits before it compares.
    uint32_t keyLow = 0, keyHigh = 0;
    Surface* back = nullptr;         // a flip chain's back buffer (owned by this front)
    Surface* front = nullptr;        // for a back buffer: its front
    std::atomic<uint64_t> gen{0};    // a new number whenever its pixels (or its key) may change
    std::atomic<uint64_t> usedBy{0}; // the serial of the recording that copies from it last
    std::unique_ptr<Recording> rec;  // recorded drawing (drawing thread only)
};

namespace {

std::mutex g_refuseMutex;
bool g_refuseLoaded = false;
std::vector<int> g_refused;

// Reads the environment list at the first query and keeps it. "24,32" refuses both depths: strtol
// stops at the comma, the inner loop skips it, and the next round reads 32. Parsing ends at the
// first text that is not a number.
bool DepthRefused(int bits) {
    std::lock_guard<std::mutex> lock(g_refuseMutex);
    if (!g_refuseLoaded) {
        g_refuseLoaded = true;
        if (const char* v = std::getenv("CORV_PLATFORM_REFUSE_DEPTHS")) {
            const char* p = v;
            while (*p != '\0') {
                char* end = nullptr;
                long d = std::strtol(p, &end, 10);
                if (end == p) break;
                g_refused.push_back(static_cast<int>(d));
                p = end;
                while (*p == ',' || *p == ' ')
                    ++p;
            }
        }
    }
    return std::find(g_refused.begin(), g_refused.end(), bits) != g_refused.end();
}

// Extra bytes per row, −1 until PitchPad has read the environment or SetSurfacePitchPad has set
// it.
std::atomic<int> g_pitchPad{-1};

int PitchPad() {
    int pad = g_pitchPad.load();
    if (pad < 0) {
        const char* v = std::getenv("CORV_SURFACE_PITCH_PAD");
        pad = std::clamp(v != nullptr ? std::atoi(v) : 0, 0, 4096);
        int expected = -1;
        // Stores only if the value is still −1, so a pad set by another thread in the meantime
        // wins; the reload then returns whichever value stands.
        g_pitchPad.compare_exchange_strong(expected, pad);
        pad = g_pitchPad.load();
    }
    return pad;
}

// Leaves out bits that carry no colour: the top byte of a 32-bit pixel and the top bit of a 5-5-5
// one. Keyed comparisons therefore ignore them.
uint32_t PixelMask(const PixelFormat& f) {
    return f.rMask | f.gMask | f.bMask;
}

bool RectInside(const Rect& r, int w, int h) {
    // Compares r.x with w - r.w instead of adding r.x + r.w, which could overflow for large input.
    // An empty rectangle on the far edge counts as inside: x 640, width 0 in a surface 640 wide.
    return r.w >= 0 && r.h >= 0 && r.x >= 0 && r.y >= 0 && r.x <= w - r.w && r.y <= h - r.h;
}

// ---- recorded drawing: what has to be carried out before pixels change --------------------------
std::atomic<uint64_t> g_gen{0};
// Together with g_recordSurface this names the one recording allowed at a time. Serials start at
// 1, which leaves 0 free to mean none.
std::atomic<uint64_t> g_recordSerial{0}; // the recording in progress (0: none)
std::atomic<Surface*> g_recordSurface{nullptr};
std::atomic<uint64_t> g_nextSerial{0};

void FlushRecording(Surface* s);
void CopyRect(Surface* dst, int x, int y, Surface* src, const Rect& r, bool keyed);
void FillRect(Surface* s, const Rect& r, uint32_t pixel);

// True while drawing is being collected. A recording that has gone direct is still active but no
// longer counts, so its writes reach the pixels at once.
bool IsRecording(const Surface* s) {
    return s->rec && s->rec->active && !s->rec->direct;
}

// Before the pixels of s are written or its memory goes: a recording on s, or one that copies from
// s, is carried out first (what it recorded must see the pixels as they were); then s gets a new
// generation.
void BeforeWrite(Surface* s) {
    if (IsRecording(s)) FlushRecording(s);
    const uint64_t serial = g_recordSerial.load(std::memory_order_relaxed);
    // Reached on every write, so the test is a single comparison: the surface recorded on is
    // looked up only if the current recording really copies from s.
    if (serial != 0 && s->usedBy.load(std::memory_order_relaxed) == serial) {
        Surface* r = g_recordSurface.load();
        if (r != nullptr && r != s && IsRecording(r)) FlushRecording(r);
    }
    // The added 1 keeps 0 out of use as a generation; SurfaceGeneration returns 0 for a null
    // surface.
    s->gen.store(g_gen.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void FreeSurfaceMemory(Surface* s) {
    std::free(s->pixels);
    s->pixels = nullptr;
}

void DisplayDrop(Display* d) {
    // fetch_sub returns the count before the subtraction, so 1 means this was the last hold.
    if (d->refs.fetch_sub(1) == 1) delete d;
}

// Removes s from its display's list and frees it (and a chain's back buffer with its front).
void DestroySurface(Surface* s) {
    Display* d = s->display;
    Surface* back = s->back;
    // Must come before the memory is freed: a recording that copies from either buffer still has
    // to read these pixels.
    BeforeWrite(s);
    if (back != nullptr) BeforeWrite(back);
    // The recording ends with its surface; left set, the globals would point to freed memory and
    // block SurfaceBeginRecord on every other surface.
    if (g_recordSurface.load() == s) {
        g_recordSerial.store(0);
        g_recordSurface.store(nullptr);
    }
    {
        std::lock_guard<std::mutex> lock(d->m);
        d->surfaces.erase(std::remove(d->surfaces.begin(), d->surfaces.end(), s), d->surfaces.end());
        if (back != nullptr)
            d->surfaces.erase(std::remove(d->surfaces.begin(), d->surfaces.end(), back), d->surfaces.end());
        if (d->primary == s) d->primary = nullptr;
    }
    if (back != nullptr) {
        FreeSurfaceMemory(back);
        delete back;
        // Gives back the hold that NewSurface took for the back buffer. The front's own hold keeps
        // d valid until the last line, after which d may be gone.
        DisplayDrop(d);
    }
    FreeSurfaceMemory(s);
    delete s;
    DisplayDrop(d);
}

// Returns a zeroed surface, or null when the pixel memory cannot be had. The display's count and
// list are touched only after the allocation succeeded, so the failure path has nothing to undo
// there. Takes d->m itself, so callers must not hold it.
Surface* NewSurface(Display* d, int w, int h, uint32_t caps) {
    auto* s = new Surface;
    s->display = d;
    s->width = w;
    s->height = h;
    {
        std::lock_guard<std::mutex> lock(d->m);
        s->format = d->format;
    }
    // rows start on 4-byte boundaries, as display memory rows do
    s->pitch = ((w * s->format.bytesPerPixel + 3) & ~3) + ((PitchPad() + 3) & ~3);
    s->caps = caps;
    s->pixels = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(s->pitch) * static_cast<size_t>(h), 1));
    s->gen.store(g_gen.fetch_add(1) + 1);
    if (s->pixels == nullptr) {
        delete s;
        return nullptr;
    }
    d->refs.fetch_add(1);
    std::lock_guard<std::mutex> lock(d->m);
    d->surfaces.push_back(s);
    return s;
}

// The value is assembled as the masks of PixelFormat expect it, lowest byte first. memcpy allows
// addresses that are not aligned for the wider type.
inline uint32_t ReadPixel(const uint8_t* p, int bpp) {
    switch (bpp) {
    case 2: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case 3:
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16);
    default: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

inline void WritePixel(uint8_t* p, int bpp, uint32_t v) {
    switch (bpp) {
    case 2: {
        uint16_t x = static_cast<uint16_t>(v);
        std::memcpy(p, &x, 2);
        break;
    }
    case 3:
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
        break;
    default:
        std::memcpy(p, &v, 4);
        break;
    }
}

// Keyed copy of one row: pixels within [lo, hi] (after masking to the colour bits) are skipped.
template <typename T>
void KeyedRowScalar(T* dst, const T* src, int n, uint32_t mask, uint32_t lo, uint32_t hi) {
    for (int i = 0; i < n; ++i) {
        // The masked value is used for the comparison only; the pixel is copied with all its bits.
        uint32_t v = static_cast<uint32_t>(src[i]) & mask;
        if (v < lo || v > hi) dst[i] = src[i];
    }
}

#if defined(__x86_64__)
// 32 bytes at a time where the processor has AVX2 (chosen once at run time).
template <typename T>
__attribute__((target("avx2"))) int KeyedRowAvx2(T* dst, const T* src, int n, uint32_t mask, uint32_t key) {
    // 16 pixels of two bytes or 8 of four in one step.
    constexpr int kStep = 32 / static_cast<int>(sizeof(T));
    const __m256i vm = sizeof(T) == 2 ? _mm256_set1_epi16(static_cast<short>(mask))
                                      : _mm256_set1_epi32(static_cast<int>(mask));
    const __m256i vk = sizeof(T) == 2 ? _mm256_set1_epi16(static_cast<short>(key))
                                      : _mm256_set1_epi32(static_cast<int>(key));
    int i = 0;
    // Handles full vectors only and returns how many pixels were done; KeyedRow passes the rest to
    // the scalar loop, so nothing beyond n is read or written.
    for (; i + kStep <= n; i += kStep) {
        __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        __m256i masked = _mm256_and_si256(sv, vm);
        __m256i transparent =
            sizeof(T) == 2 ? _mm256_cmpeq_epi16(masked, vk) : _mm256_cmpeq_epi32(masked, vk);
        // The comparison gives all ones for a transparent pixel, and the blend takes those bytes
        // from dv: the destination keeps its pixel there and gets the source pixel elsewhere.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_blendv_epi8(sv, dv, transparent));
    }
    return i;
}

// Eight (or four) pixels at a time with the base instruction set.
template <typename T> int KeyedRowSse2(T* dst, const T* src, int n, uint32_t mask, uint32_t key) {
    constexpr int kStep = 16 / static_cast<int>(sizeof(T));
    const __m128i vm =
        sizeof(T) == 2 ? _mm_set1_epi16(static_cast<short>(mask)) : _mm_set1_epi32(static_cast<int>(mask));
    const __m128i vk =
        sizeof(T) == 2 ? _mm_set1_epi16(static_cast<short>(key)) : _mm_set1_epi32(static_cast<int>(key));
    int i = 0;
    for (; i + kStep <= n; i += kStep) {
        __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        __m128i masked = _mm_and_si128(sv, vm);
        __m128i transparent = sizeof(T) == 2 ? _mm_cmpeq_epi16(masked, vk) : _mm_cmpeq_epi32(masked, vk);
        // SSE2 has no blend instruction, so it is put together from masks: destination where
        // transparent, source where not.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_or_si128(_mm_and_si128(transparent, dv), _mm_andnot_si128(transparent, sv)));
    }
    return i;
}

#endif

// 0 scalar, 1 SSE2, 2 AVX2: the best the processor has, lowered by tests.
std::atomic<int> g_vectorLevel{-1};

// Detects on first use and remembers the answer. Threads that race here compute the same value, so
// a relaxed store is enough.
int VectorLevel() {
    int level = g_vectorLevel.load(std::memory_order_relaxed);
    if (level < 0) {
#if defined(__x86_64__)
        level = __builtin_cpu_supports("avx2") ? 2 : 1;
#else
        level = 0;
#endif
        g_vectorLevel.store(level, std::memory_order_relaxed);
    }
    return level;
}

// The usual case, one key value: whole vectors of pixels blended by the comparison.
template <typename T> void KeyedRow(T* dst, const T* src, int n, uint32_t mask, uint32_t lo, uint32_t hi) {
    int i = 0;
    // The vector versions test for equality and so can serve only a single key value; a real range
    // goes entirely through the scalar loop.
    if (lo == hi) {
#if defined(__x86_64__)
        int level = VectorLevel();
        if (level == 2)
            i = KeyedRowAvx2(dst, src, n, mask, lo);
        else if (level == 1)
            i = KeyedRowSse2(dst, src, n, mask, lo);
#endif
    }
    // Finishes what the vectors left. A row of 21 two-byte pixels has 16 done by either vector
    // version and the last 5 here; without vectors i is 0 and this does the whole row.
    KeyedRowScalar(dst + i, src + i, n - i, mask, lo, hi);
}

void KeyedRow24(uint8_t* dst, const uint8_t* src, int n, uint32_t mask, uint32_t lo, uint32_t hi) {
    for (int i = 0; i < n; ++i) {
        // Three-byte pixels fit no vector lane, so they are compared one by one.
        uint32_t v = ReadPixel(src + i * 3, 3);
        uint32_t k = v & mask;
        if (k < lo || k > hi) WritePixel(dst + i * 3, 3, v);
    }
}

// The pixels [*x0, *x1) of two rows of n bytes between which they differ (the first to the last).
void DifferingPixels(const uint8_t* a, const uint8_t* b, size_t n, int bpp, int* x0, int* x1) {
    // Works in bytes, eight at a time and then singly, from both ends. The result is widened to
    // whole pixels: if only byte 5 differs with 2 bytes per pixel, first is 5 and last is 6, which
    // gives x0 = 2 and x1 = 3. Both rows must start on a pixel boundary.
    size_t first = 0;
    while (first + 8 <= n && std::memcmp(a + first, b + first, 8) == 0)
        first += 8;
    while (first < n && a[first] == b[first])
        ++first;
    size_t last = n;
    // Bounded by first, so the scan from the right cannot pass the one from the left.
    while (last >= first + 8 && std::memcmp(a + last - 8, b + last - 8, 8) == 0)
        last -= 8;
    while (last > first && a[last - 1] == b[last - 1])
        --last;
    *x0 = static_cast<int>(first / static_cast<size_t>(bpp));
    *x1 = static_cast<int>((last + static_cast<size_t>(bpp) - 1) / static_cast<size_t>(bpp));
}

bool SameFormat(const PixelFormat& a, const PixelFormat& b) {
    return a.bits == b.bits && a.bytesPerPixel == b.bytesPerPixel && a.rMask == b.rMask &&
           a.gMask == b.gMask && a.bMask == b.bMask;
}

// Hands the surface's pixels to the window thread: the rows that differ from the frame handed over
// before are copied into the mailbox and marked. A frame the same as the one on screen is shown as
// it is: counted as presented, without waking the window thread. Otherwise the window thread is
// woken once.
void HandOver(Display* d, Surface* s, const std::vector<Rect>* hint) {
    // The display's lock is held just long enough to copy these two and is released before the
    // mailbox is locked, so the two locks are not nested here.
    std::shared_ptr<media::Mailbox> box;
    Window* window = nullptr;
    {
        std::lock_guard<std::mutex> lock(d->m);
        box = d->box;
        window = d->window;
    }
    if (!box) return;
    bool wake = true;
    std::string dumpPath;
    std::vector<uint8_t> dump;
    {
        std::lock_guard<std::mutex> lock(box->m);
        // Rows in the mailbox are packed without the surface's pitch padding, hence the separate
        // row size.
        const size_t row = static_cast<size_t>(s->width) * static_cast<size_t>(s->format.bytesPerPixel);
        bool changed = false;
        // A first frame or a new size or format leaves nothing to compare with: everything is
        // copied and every row is marked dirty over its full width.
        if (box->w != s->width || box->h != s->height || !SameFormat(box->format, s->format) ||
            box->pixels.size() != row * static_cast<size_t>(s->height)) {
            box->pixels.resize(row * static_cast<size_t>(s->height));
            for (int y = 0; y < s->height; ++y)
                std::memcpy(box->pixels.data() + row * static_cast<size_t>(y),
                            s->pixels + static_cast<size_t>(y) * s->pitch, row);
            box->dirty.assign(static_cast<size_t>(s->height), 1);
            box->dirtyX0.assign(static_cast<size_t>(s->height), 0);
            box->dirtyX1.assign(static_cast<size_t>(s->height), s->width);
            box->w = s->width;
            box->h = s->height;
            box->format = s->format;
            changed = true;
        } else {
            // The caller may know the only areas that can differ from the frame handed over
            // before: then only those parts of the rows are compared.
            std::vector<int>& hx0 = box->hintX0;
            std::vector<int>& hx1 = box->hintX1;
            if (hint != nullptr) {
                // Each row starts with an empty span, from the width down to 0, which the min and
                // max below widen. Rows no rectangle touches keep hx0 >= hx1 and are skipped. Two
                // rectangles on one row give a single span that also covers the gap between them.
                hx0.assign(static_cast<size_t>(s->height), s->width);
                hx1.assign(static_cast<size_t>(s->height), 0);
                for (const Rect& r : *hint) {
                    const int x0 = std::max(r.x, 0), x1 = std::min(r.x + r.w, s->width);
                    if (x0 >= x1) continue;
                    for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, s->height); ++y) {
                        const size_t i = static_cast<size_t>(y);
                        hx0[i] = std::min(hx0[i], x0);
                        hx1[i] = std::max(hx1[i], x1);
                    }
                }
            }
            const size_t bpp = static_cast<size_t>(s->format.bytesPerPixel);
            for (int y = 0; y < s->height; ++y) {
                const size_t i = static_cast<size_t>(y);
                size_t from = 0, to = row;
                if (hint != nullptr) {
                    if (hx0[i] >= hx1[i]) continue;
                    from = static_cast<size_t>(hx0[i]) * bpp;
                    to = static_cast<size_t>(hx1[i]) * bpp;
                }
                uint8_t* dst = box->pixels.data() + row * i + from;
                const uint8_t* src = s->pixels + i * static_cast<size_t>(s->pitch) + from;
                // Most of the saving comes from here: equal rows are neither copied nor marked.
                if (std::memcmp(dst, src, to - from) == 0) continue;
                int x0 = 0, x1 = 0;
                // Has to run before the memcpy below, while the mailbox still holds the old row.
                // The result counts from the start of the compared span, so the offset is added
                // afterwards.
                DifferingPixels(dst, src, to - from, s->format.bytesPerPixel, &x0, &x1);
                x0 += static_cast<int>(from / bpp);
                x1 += static_cast<int>(from / bpp);
                std::memcpy(dst, src, to - from);
                // The row is still marked from an earlier frame, so the spans are joined: [10, 20)
                // and [50, 60) become [10, 60). Replacing the old span would lose its changes on
                // screen.
                if (box->dirty[i] != 0) {
                    x0 = std::min(x0, box->dirtyX0[i]);
                    x1 = std::max(x1, box->dirtyX1[i]);
                }
                box->dirty[i] = 1;
                box->dirtyX0[i] = x0;
                box->dirtyX1[i] = x1;
                changed = true;
            }
        }
        // Counts every hand-over, changed or not; the test below relies on it having been raised
        // already.
        box->handed++;
        // Skipping is right only when the frame just before this one is the one on screen. With
        // shownFrame 7 and handed now 8 that holds; with shownFrame 6, frame 7 is still waiting to
        // be drawn and the window thread must be woken.
        if (!changed && box->shownFrame + 1 == box->handed && box->shownW > 0) {
            // the picture on screen already: nothing to draw
            box->shownFrame = box->handed;
            dumpPath = media::DumpPathFor(box->presented.fetch_add(1) + 1);
            // Copied under the lock and written to disk after it is released, so file output does
            // not hold up the other user of the mailbox.
            if (!dumpPath.empty()) dump = box->shown;
            wake = false;
        }
    }
    if (!dumpPath.empty())
        WriteBitmap24(dumpPath.c_str(), dump.data(), s->width * s->format.bytesPerPixel, s->width, s->height,
                      s->format);
    // The exchange lets one wake-up stand for several frames: while one is pending no further
    // event is pushed. If the push fails the flag is cleared, or later frames would wait for an
    // event that never comes.
    if (wake && window != nullptr && !box->wakePending.exchange(true)) {
        if (!media::PushInternal(media::INTERNAL_FRAME)) box->wakePending.store(false);
    }
}

// Sleeps until the next frame is due. The due time advances by whole intervals, so a small delay
// is made up: with 40 ms, due at 100 and arriving at 120, there is no sleep and the next frame is
// due at 140. Arriving after 140 sets the due time to 40 ms from then.
void Pace(Display* d) {
    int ms = GetMediaSettings().frameMs;
    if (ms <= 0 || ManualClock()) return;
    using clock = std::chrono::steady_clock;
    auto interval = std::chrono::milliseconds(ms);
    auto now = clock::now();
    if (d->nextFrame == clock::time_point{} || now > d->nextFrame + interval) {
        d->nextFrame = now + interval; // first frame, or far behind: start the rhythm afresh
        return;
    }
    if (now < d->nextFrame) std::this_thread::sleep_until(d->nextFrame);
    d->nextFrame += interval;
}

} // namespace

// Any depth other than 24 or 32 gives a 16-bit format. The rgb555 choice affects that case alone,
// and bits stays 16 for it.
PixelFormat MakePixelFormat(int bits, bool rgb555) {
    PixelFormat f;
    switch (bits) {
    case 24:
        f = PixelFormat{24, 3, 0xFF0000, 0x00FF00, 0x0000FF};
        break;
    case 32:
        f = PixelFormat{32, 4, 0xFF0000, 0x00FF00, 0x0000FF};
        break;
    default:
        f = rgb555 ? PixelFormat{16, 2, 0x7C00, 0x03E0, 0x001F} : PixelFormat{16, 2, 0xF800, 0x07E0, 0x001F};
        break;
    }
    return f;
}

// Moves each channel down by its mask's lowest bit and scales it to 8 bits by shifting, without
// filling the low bits: a full 5-bit channel, 31, becomes 248, not 255. The final & 0xFF removes
// the bits of higher channels. A zero mask gives 0.
void PixelToRgb(const PixelFormat& f, uint32_t pixel, uint8_t* r, uint8_t* g, uint8_t* b) {
    auto channel = [pixel](uint32_t mask) -> uint8_t {
        if (mask == 0) return 0;
        int shift = __builtin_ctz(mask);
        int bits = __builtin_popcount(mask);
        uint32_t v = pixel >> shift;
        v = bits < 8 ? v << (8 - bits) : v >> (bits - 8);
        return static_cast<uint8_t>(v & 0xFF);
    };
    *r = channel(f.rMask);
    *g = channel(f.gMask);
    *b = channel(f.bMask);
}

// Resets the level so that it is detected again, then lowers it to the wish. A level above the
// processor's is cut down, so asking for 2 without AVX2 returns 1; tests should check the returned
// value.
int TestSetVectorLevel(int level) {
    g_vectorLevel.store(-1);
    int best = VectorLevel();
    g_vectorLevel.store(std::clamp(level, 0, best));
    return std::clamp(level, 0, best);
}

// Affects surfaces created from now on; existing ones keep their pitch.
void SetSurfacePitchPad(int bytes) {
    g_pitchPad.store(std::clamp(bytes, 0, 4096));
}

void SetRefusedDepths(const int* depths, int count) {
    std::lock_guard<std::mutex> lock(g_refuseMutex);
    // Marks the list as loaded so that DepthRefused does not add the environment's entries later.
    // A count of zero or less leaves no depth refused.
    g_refuseLoaded = true;
    g_refused.assign(depths, depths + std::max(count, 0));
}

bool DisplayAvailable() {
    if (FailPoint("ddraw.load") || FailPoint("ddraw.probe")) return false;
    if (VideoRunning()) return true;
    // Probe the driver as the window thread will use it.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

void DisplayDriver(const char** description, const char** name) {
    // SDL reports no current driver until video has been started; then the first driver it was
    // built with is named instead.
    const char* n = SDL_GetCurrentVideoDriver();
    if (n == nullptr) n = SDL_GetNumVideoDrivers() > 0 ? SDL_GetVideoDriver(0) : "none";
    if (description != nullptr) *description = "SDL video display";
    if (name != nullptr) *name = n != nullptr ? n : "none";
}

// Starts in 16 bits with the configured frame size. With a null window there is no mailbox:
// drawing works, frames are not shown and the frame counters return 0.
Result DisplayOpen(Window* window, Display** out) {
    if (out == nullptr) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (FailPoint("ddraw.create")) return DDERR_GENERIC;
    MediaSettings s = GetMediaSettings();
    auto* d = new Display;
    d->format = MakePixelFormat(16, s.pixelFormat == 555);
    d->width = s.frameWidth;
    d->height = s.frameHeight;
    if (window != nullptr) {
        d->box = std::make_shared<media::Mailbox>();
        // The display is handed out only once the window has accepted the mailbox; on refusal it
        // is deleted and *out stays null.
        if (!media::AttachMailbox(window, d->box)) {
            delete d;
            return DDERR_GENERIC;
        }
        d->window = window;
    }
    *out = d;
    return RESULT_OK;
}

Result DisplaySetCooperative(Display* d, bool exclusiveFullScreen) {
    if (d == nullptr) return DDERR_INVALIDOBJECT;
    if (FailPoint("ddraw.coop")) return DDERR_GENERIC;
    std::lock_guard<std::mutex> lock(d->m);
    d->exclusive = exclusiveFullScreen;
    d->cooperativeSet = true;
    return RESULT_OK;
}

// Changes the size of a primary created later and the format of all later surfaces. Existing
// surfaces keep theirs, and BltFast refuses to mix different pixel sizes.
Result DisplaySetMode(Display* d, int width, int height, int bits) {
    if (d == nullptr) return DDERR_INVALIDOBJECT;
    if (width < 1 || height < 1 || width > 16384 || height > 16384 ||
        (bits != 16 && bits != 24 && bits != 32))
        return DDERR_INVALIDMODE;
    if (DepthRefused(bits)) return DDERR_INVALIDMODE;
    bool rgb555 = GetMediaSettings().pixelFormat == 555;
    std::lock_guard<std::mutex> lock(d->m);
    d->width = width;
    d->height = height;
    d->format = MakePixelFormat(bits, rgb555);
    return RESULT_OK;
}

Result DisplayRestoreMode(Display* d) {
    return d == nullptr ? DDERR_INVALIDOBJECT : RESULT_OK;
}

PixelFormat DisplayFormat(Display* d) {
    if (d == nullptr) return PixelFormat{};
    std::lock_guard<std::mutex> lock(d->m);
    return d->format;
}

void DisplaySize(Display* d, int* w, int* h) {
    int dw = 0, dh = 0;
    if (d != nullptr) {
        std::lock_guard<std::mutex> lock(d->m);
        dw = d->width;
        dh = d->height;
    }
    if (w != nullptr) *w = dw;
    if (h != nullptr) *h = dh;
}

// Returns how many surfaces are still alive, a chain counted as one: primary, back buffer and two
// others make 3. Only the opener's hold is dropped, so the display stays in memory until the last
// of those surfaces is released.
int DisplayRelease(Display* d) {
    if (d == nullptr) return 0;
    int left = 0;
    Window* window = nullptr;
    std::shared_ptr<media::Mailbox> box;
    {
        std::lock_guard<std::mutex> lock(d->m);
        // A repeated call must not drop the opener's hold a second time.
        if (!d->open) return static_cast<int>(d->surfaces.size());
        d->open = false;
        left = static_cast<int>(d->surfaces.size());
        window = d->window;
        box = d->box;
        d->window = nullptr; // later flips are not shown
    }
    // The window keeps no pointer to a released display's frames (a new display may follow).
    if (window != nullptr && MainWindow() == window) media::DetachMailbox(window, box.get());
    // A chain's back buffer is counted with its front, as it is released with it.
    {
        std::lock_guard<std::mutex> lock(d->m);
        for (Surface* s : d->surfaces)
            if (s->front != nullptr) --left;
    }
    DisplayDrop(d);
    return left;
}

// The lock is released between the check and the registration because NewSurface locks the same
// non-recursive mutex.
Result DisplayCreatePrimary(Display* d, bool flipChain, uint32_t caps, Surface** front) {
    if (d == nullptr || front == nullptr) return DDERR_INVALIDPARAMS;
    *front = nullptr;
    int w = 0, h = 0;
    {
        std::lock_guard<std::mutex> lock(d->m);
        if (d->primary != nullptr) return DDERR_PRIMARYSURFACEALREADYEXISTS;
        w = d->width;
        h = d->height;
    }
    if (FailPoint("ddraw.primary")) return DDERR_OUTOFMEMORY;
    Surface* f = NewSurface(d, w, h, caps | CAPS_PRIMARY | (flipChain ? CAPS_FLIP : 0));
    if (f == nullptr) return DDERR_OUTOFMEMORY;
    if (flipChain) {
        Surface* b = NewSurface(d, w, h, (caps | CAPS_FLIP | CAPS_BACKBUFFER) & ~CAPS_PRIMARY);
        if (b == nullptr) {
            // The front is not yet linked to a back buffer or set as primary, so destroying it
            // alone undoes everything done so far.
            DestroySurface(f);
            return DDERR_OUTOFMEMORY;
        }
        f->back = b;
        b->front = f;
    }
    std::lock_guard<std::mutex> lock(d->m);
    d->primary = f;
    *front = f;
    return RESULT_OK;
}

Result SurfaceGetAttached(Surface* front, Surface** back) {
    if (front == nullptr || back == nullptr) return DDERR_INVALIDPARAMS;
    *back = front->back;
    return front->back != nullptr ? RESULT_OK : DDERR_NOTFOUND;
}

// Exchanges the pixel pointers of the chain, hands the new front to the window and keeps the frame
// rhythm. The Surface objects stay as they are, so callers keep their pointers; after the call the
// back buffer holds the picture that was in front before. A refused flip changes nothing.
Result Flip(Surface* front, bool, const std::vector<Rect>* changed) {
    if (front == nullptr) return DDERR_INVALIDPARAMS;
    if (front->back == nullptr) return DDERR_NOTFLIPPABLE;
    Surface* back = front->back;
    if (front->locked || back->locked) return DDERR_SURFACEBUSY;
    if (front->lost || back->lost) return DDERR_SURFACELOST;
    if (FailPoint("ddraw.flip")) return DDERR_GENERIC;
    // Both buffers get other pixels through the swap, so recordings that copy from either must be
    // carried out first, and both need new generations.
    BeforeWrite(front);
    BeforeWrite(back);
    std::swap(front->pixels, back->pixels);
    HandOver(front->display, front, changed);
    Pace(front->display);
    return RESULT_OK;
}

// Shows the primary without a swap, for displays that draw straight into it. A caller that passes
// changed areas must name every place that may differ from the last hand-over, since HandOver
// compares nothing else.
Result Present(Display* d, bool pace, const std::vector<Rect>* changed) {
    if (d == nullptr) return DDERR_INVALIDPARAMS;
    Surface* p = nullptr;
    {
        std::lock_guard<std::mutex> lock(d->m);
        p = d->primary;
    }
    if (p == nullptr) return DDERR_NOTFOUND;
    if (p->locked) return DDERR_SURFACEBUSY;
    HandOver(d, p, changed);
    if (pace) Pace(d);
    return RESULT_OK;
}

uint64_t FramesHandedOver(Display* d) {
    if (d == nullptr || !d->box) return 0;
    std::lock_guard<std::mutex> lock(d->box->m);
    return d->box->handed;
}

uint64_t ShownFrameNumber(Display* d) {
    if (d == nullptr || !d->box) return 0;
    std::lock_guard<std::mutex> lock(d->box->m);
    return d->box->shownFrame;
}

uint64_t FramesPresented(Display* d) {
    if (d == nullptr || !d->box) return 0;
    return d->box->presented.load();
}

uint64_t FramesDrawn(Display* d) {
    if (d == nullptr || !d->box) return 0;
    return d->box->drawn.load();
}

// The limit of 16384 keeps the int arithmetic of the row size small: at most 65536 bytes per row
// before the pad.
Result SurfaceCreate(Display* d, int w, int h, uint32_t caps, Surface** out) {
    if (d == nullptr || out == nullptr) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return DDERR_INVALIDPARAMS;
    if (FailPoint("ddraw.surface")) return DDERR_OUTOFMEMORY;
    Surface* s = NewSurface(d, w, h, caps);
    if (s == nullptr) return DDERR_OUTOFMEMORY;
    *out = s;
    return RESULT_OK;
}

uint32_t SurfaceAddRef(Surface* s) {
    if (s == nullptr) return 0;
    if (s->front != nullptr) return s->front->refs.fetch_add(1) + 1; // a back buffer lives with its chain
    return s->refs.fetch_add(1) + 1;
}

// For a back buffer this drops a hold on the front, and the last release frees both. Returns the
// holds that are left; at 0 the pointer must not be used again.
uint32_t SurfaceRelease(Surface* s) {
    if (s == nullptr) return 0;
    if (s->front != nullptr) s = s->front;
    uint32_t left = s->refs.fetch_sub(1) - 1;
    if (left == 0) DestroySurface(s);
    return left;
}

Result SurfaceGetDesc(Surface* s, SurfaceDesc* out) {
    if (s == nullptr || out == nullptr) return DDERR_INVALIDPARAMS;
    out->width = s->width;
    out->height = s->height;
    out->pitch = s->pitch;
    out->caps = s->caps;
    out->format = s->format;
    return RESULT_OK;
}

Result SurfaceLock(Surface* s, void** pixels, int* pitch) {
    if (s == nullptr || pixels == nullptr) return DDERR_INVALIDPARAMS;
    *pixels = nullptr;
    if (s->locked) return DDERR_SURFACEBUSY;
    if (s->lost) return DDERR_SURFACELOST;
    if (FailPoint("ddraw.lock")) return DDERR_GENERIC;
    // The new generation is given at lock time, before the caller writes. A recording on this
    // surface is carried out here too, so the caller sees the finished picture.
    BeforeWrite(s); // whoever locks may write
    s->locked = true;
    *pixels = s->pixels;
    if (pitch != nullptr) *pitch = s->pitch;
    return RESULT_OK;
}

Result SurfaceUnlock(Surface* s) {
    if (s == nullptr) return DDERR_INVALIDPARAMS;
    if (!s->locked) return DDERR_NOTLOCKED;
    s->locked = false;
    return RESULT_OK;
}

bool SurfaceLocked(Surface* s) {
    return s != nullptr && s->locked;
}

// Does not clip: a rectangle that reaches outside either surface is refused and nothing is drawn.
// A null srcRect means the whole source. Depending on the target, the copy is recorded or done at
// once.
Result BltFast(Surface* dst, int x, int y, Surface* src, const Rect* srcRect, bool keyed) {
    if (dst == nullptr || src == nullptr) return DDERR_INVALIDPARAMS;
    Rect r = srcRect != nullptr ? *srcRect : Rect{0, 0, src->width, src->height};
    if (!RectInside(r, src->width, src->height) || !RectInside(Rect{x, y, r.w, r.h}, dst->width, dst->height))
        return DDERR_INVALIDRECT;
    if (dst->locked || src->locked) return DDERR_SURFACEBUSY;
    if (dst->lost || src->lost) return DDERR_SURFACELOST;
    if (dst->format.bytesPerPixel != src->format.bytesPerPixel)
        return DDERR_GENERIC; // surfaces of two displays with different depths
    if (FailPoint("ddraw.blt")) return DDERR_GENERIC;
    if (r.w == 0 || r.h == 0) return RESULT_OK;
    // Also covers a surface copied onto itself during its own recording: the flush makes it
    // direct, so the copy below goes straight to the pixels.
    if (IsRecording(src)) FlushRecording(src); // the recorded picture is read
    if (IsRecording(dst)) {
        RecordedOp op;
        op.kind = RecordedOp::kCopy;
        op.keyed = keyed;
        op.src = src;
        // The generation pins down pixels and colour key at this moment. If the source changes
        // before the recording ends, BeforeWrite carries the recording out first.
        op.srcGen = src->gen.load(std::memory_order_relaxed);
        op.srcRect = r;
        op.dst = Rect{x, y, r.w, r.h};
        src->usedBy.store(dst->rec->serial, std::memory_order_relaxed);
        dst->rec->ops.push_back(op);
        return RESULT_OK;
    }
    // Reached when dst is not recording or has gone direct; anything that depends on its old
    // pixels is settled before they are overwritten.
    BeforeWrite(dst);
    CopyRect(dst, x, y, src, r, keyed);
    return RESULT_OK;
}

namespace {
// The copy itself: r of src (inside it) to (x, y) of dst (inside it).
void CopyRect(Surface* dst, int x, int y, Surface* src, const Rect& r, bool keyed) {
    const int bpp = src->format.bytesPerPixel;
    const size_t rowBytes = static_cast<size_t>(r.w) * static_cast<size_t>(bpp);
    const uint8_t* sp = src->pixels + static_cast<size_t>(r.y) * src->pitch + static_cast<size_t>(r.x) * bpp;
    uint8_t* dp = dst->pixels + static_cast<size_t>(y) * dst->pitch + static_cast<size_t>(x) * bpp;
    int sPitch = src->pitch, dPitch = dst->pitch;
    int rows = r.h;
    // Without this, moving an area down within one surface would overwrite source rows before they
    // are read. Negative pitches let the loops below serve both directions. An upward move is
    // right from the top down.
    if (src == dst && y > r.y) { // overlapping copy downwards: walk the rows bottom-up
        sp += static_cast<ptrdiff_t>(rows - 1) * sPitch;
        dp += static_cast<ptrdiff_t>(rows - 1) * dPitch;
        sPitch = -sPitch;
        dPitch = -dPitch;
    }
    if (!keyed) {
        // A single block is possible only if the row fills the pitch exactly on both sides;
        // otherwise the copy would write over pixels beside the rectangle.
        if (src != dst && sPitch == dPitch && static_cast<size_t>(sPitch) == rowBytes) {
            std::memcpy(dp, sp, rowBytes * static_cast<size_t>(rows)); // whole rows, no padding: one block
        } else if (src != dst) {
            for (int i = 0; i < rows; ++i, sp += sPitch, dp += dPitch)
                std::memcpy(dp, sp, rowBytes);
        } else {
            // Source and target may share a row here, which memmove allows and memcpy does not.
            for (int i = 0; i < rows; ++i, sp += sPitch, dp += dPitch)
                std::memmove(dp, sp, rowBytes);
        }
        return;
    }
    const uint32_t mask = PixelMask(src->format);
    // The key belongs to the source surface. It is masked like the pixels, so stray bits in it
    // cannot prevent a match.
    const uint32_t lo = src->keyLow & mask, hi = src->keyHigh & mask;
    // Going left to right, the target would overwrite source pixels further along the same row
    // before they are read. A move to the left has no such problem, and rows at different heights
    // do not overlap within one step.
    if (src == dst && y == r.y && x > r.x) { // overlapping in one row: go through a row buffer
        std::vector<uint8_t> tmp(rowBytes);
        for (int i = 0; i < rows; ++i, sp += sPitch, dp += dPitch) {
            std::memcpy(tmp.data(), sp, rowBytes);
            if (bpp == 2)
                KeyedRow(reinterpret_cast<uint16_t*>(dp), reinterpret_cast<const uint16_t*>(tmp.data()), r.w,
                         mask, lo, hi);
            else if (bpp == 4)
                KeyedRow(reinterpret_cast<uint32_t*>(dp), reinterpret_cast<const uint32_t*>(tmp.data()), r.w,
                         mask, lo, hi);
            else
                KeyedRow24(dp, tmp.data(), r.w, mask, lo, hi);
        }
        return;
    }
    for (int i = 0; i < rows; ++i, sp += sPitch, dp += dPitch) {
        if (bpp == 2)
            KeyedRow(reinterpret_cast<uint16_t*>(dp), reinterpret_cast<const uint16_t*>(sp), r.w, mask, lo,
                     hi);
        else if (bpp == 4)
            KeyedRow(reinterpret_cast<uint32_t*>(dp), reinterpret_cast<const uint32_t*>(sp), r.w, mask, lo,
                     hi);
        else
            KeyedRow24(dp, sp, r.w, mask, lo, hi);
    }
}
} // namespace

Result ColorFill(Surface* s, const Rect* rect, uint32_t pixel) {
    if (s == nullptr) return DDERR_INVALIDPARAMS;
    Rect r = rect != nullptr ? *rect : Rect{0, 0, s->width, s->height};
    if (!RectInside(r, s->width, s->height)) return DDERR_INVALIDRECT;
    if (s->locked) return DDERR_SURFACEBUSY;
    if (s->lost) return DDERR_SURFACELOST;
    if (FailPoint("ddraw.fill")) return DDERR_GENERIC;
    if (r.w == 0 || r.h == 0) return RESULT_OK;
    // Like BltFast, a fill during a recording is only noted; the pixels change when the recording
    // ends or is flushed.
    if (IsRecording(s)) {
        RecordedOp op;
        op.kind = RecordedOp::kFill;
        op.dst = r;
        op.pixel = pixel;
        s->rec->ops.push_back(op);
        return RESULT_OK;
    }
    BeforeWrite(s);
    FillRect(s, r, pixel);
    return RESULT_OK;
}

namespace {
// Expects r to lie inside the surface and the caller to have called BeforeWrite or to be carrying
// out a recording. The pixel value is in the surface's own format and is cut to its size.
void FillRect(Surface* s, const Rect& r, uint32_t pixel) {
    const int bpp = s->format.bytesPerPixel;
    for (int y = 0; y < r.h; ++y) {
        uint8_t* p = s->pixels + static_cast<size_t>(r.y + y) * s->pitch + static_cast<size_t>(r.x) * bpp;
        if (bpp == 2) {
            uint16_t v = static_cast<uint16_t>(pixel);
            for (int x = 0; x < r.w; ++x)
                std::memcpy(p + x * 2, &v, 2);
        } else {
            for (int x = 0; x < r.w; ++x)
                WritePixel(p + static_cast<size_t>(x) * bpp, bpp, pixel);
        }
    }
}
} // namespace

// ---- recorded drawing: the frame compared with the one before ---------------------------------
namespace {

Rect Intersect(const Rect& a, const Rect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Rectangles that merely share an edge have no common area and give an empty result, unlike in
    // Touches.
    return x1 > x0 && y1 > y0 ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{0, 0, 0, 0};
}

bool Touches(const Rect& a, const Rect& b) {
    // The comparisons include equality, so neighbours sharing an edge or a corner count too.
    // {0,0,10,10} and {10,0,5,5} touch, and Union makes {0,0,15,10} of them.
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

Rect Union(const Rect& a, const Rect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

// Folds a value into the hash so that order matters. Quality affects speed only, since
// ChangedAreas confirms each match with Same.
uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

// Covers the same fields as Same, so equal ops get equal hashes. The casts through uint32_t stop a
// negative coordinate from spilling its sign into the upper half.
uint64_t HashOf(const RecordedOp& o) {
    uint64_t h = Mix(o.kind, o.keyed);
    h = Mix(h, reinterpret_cast<uintptr_t>(o.src));
    h = Mix(h, o.srcGen);
    h = Mix(h, (static_cast<uint64_t>(static_cast<uint32_t>(o.srcRect.x)) << 32) |
                   static_cast<uint32_t>(o.srcRect.y));
    h = Mix(h, (static_cast<uint64_t>(static_cast<uint32_t>(o.srcRect.w)) << 32) |
                   static_cast<uint32_t>(o.srcRect.h));
    h = Mix(h,
            (static_cast<uint64_t>(static_cast<uint32_t>(o.dst.x)) << 32) | static_cast<uint32_t>(o.dst.y));
    h = Mix(h,
            (static_cast<uint64_t>(static_cast<uint32_t>(o.dst.w)) << 32) | static_cast<uint32_t>(o.dst.h));
    return Mix(h, o.pixel);
}

// Carries out op on s, only inside `within` (null: all of it).
void RunOp(Surface* s, const RecordedOp& op, const Rect* within) {
    Rect d = within != nullptr ? Intersect(op.dst, *within) : op.dst;
    if (d.w <= 0 || d.h <= 0) return;
    if (op.kind == RecordedOp::kFill) {
        FillRect(s, d, op.pixel);
        return;
    }
    // Shifts the source by as much as clipping moved the target. A target {100,50,40,40} clipped
    // to {110,60,10,10} with a source starting at (0,0) reads from {10,10,10,10}.
    const Rect from{op.srcRect.x + d.x - op.dst.x, op.srcRect.y + d.y - op.dst.y, d.w, d.h};
    CopyRect(s, d.x, d.y, op.src, from, op.keyed);
}

// Adds r to a list of rectangles that do not overlap: every one it touches is taken into it.
void AddDisjoint(std::vector<Rect>* list, Rect r) {
    // A union can reach rectangles that r did not touch before, so the scan starts again after
    // each merge. Every merge shortens the list, so the loop ends. The order of the list is not
    // kept.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < list->size(); ++i) {
            if (!Touches((*list)[i], r)) continue;
            r = Union((*list)[i], r);
            (*list)[i] = list->back();
            list->pop_back();
            merged = true;
            break;
        }
    }
    list->push_back(r);
}

// The areas in which the ops of this frame draw something else than those of the frame before:
// every op without an equal one in the other frame, in either frame, marks its area. The ops are
// paired in order (equal ones at the same place from the start and from the end, then the rest
// place by place when as many are left in both, else by equality wherever they are); when pairs
// come in another order in the two frames, the whole surface (false).
bool ChangedAreas(std::vector<RecordedOp>& before, std::vector<RecordedOp>& now, std::vector<Rect>* out,
                  int* changedOps) {
    const size_t m = before.size(), n = now.size();
    size_t pre = 0;
    while (pre < m && pre < n && before[pre].Same(now[pre]))
        ++pre;
    size_t suf = 0;
    // Limited to what the prefix left, so that no op is counted at both ends when one list is the
    // other with ops added or removed.
    while (suf < m - pre && suf < n - pre && before[m - 1 - suf].Same(now[n - 1 - suf]))
        ++suf;
    const size_t bm = m - pre - suf, nm = n - pre - suf; // the middles
    std::vector<int32_t> match(nm, -1);                  // op pre + i of `now` → op of `before`
    std::vector<uint8_t> matched(bm, 0);
    bool paired = false;
    if (bm == nm) {
        size_t misses = 0;
        for (size_t i = 0; i < nm; ++i)
            if (before[pre + i].Same(now[pre + i])) {
                match[i] = static_cast<int32_t>(pre + i);
                matched[i] = 1;
            } else {
                ++misses;
            }
        // Accepts pairing by place when few ops differ: up to 16, or up to a quarter. Of 100 ops,
        // 25 misses pass (25 * 4 = 100) and 26 do not. Sprites that only moved are handled this
        // way without hashing.
        paired = misses <= 16 || misses * 4 <= nm;
        if (!paired) {
            std::fill(match.begin(), match.end(), -1);
            std::fill(matched.begin(), matched.end(), 0);
        }
    }
    // Used when ops were inserted or removed in the middle, or too many differ in place. Sorting
    // both sides by hash and walking them together avoids comparing every op with every other.
    if (!paired) {
        std::vector<std::pair<uint64_t, uint32_t>> a, b;
        a.reserve(bm);
        b.reserve(nm);
        for (uint32_t i = 0; i < bm; ++i) {
            before[pre + i].hash = HashOf(before[pre + i]);
            a.emplace_back(before[pre + i].hash, i);
        }
        for (uint32_t i = 0; i < nm; ++i) {
            now[pre + i].hash = HashOf(now[pre + i]);
            b.emplace_back(now[pre + i].hash, i);
        }
        // The index is the second sort key, so ops with the same hash stay in drawing order and
        // repeated equal ops pair first with first.
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
            if (a[i].first < b[j].first) {
                ++i;
            } else if (b[j].first < a[i].first) {
                ++j;
            } else {
                // the runs of one hash, paired in order of place
                size_t i1 = i, j1 = j;
                while (i1 < a.size() && a[i1].first == a[i].first)
                    ++i1;
                while (j1 < b.size() && b[j1].first == b[j].first)
                    ++j1;
                for (size_t jj = j; jj < j1; ++jj)
                    for (size_t ii = i; ii < i1; ++ii) {
                        const uint32_t ai = a[ii].second, bj = b[jj].second;
                        // Equal hashes are only a hint; Same decides, and matched keeps one old op
                        // from serving two new ones.
                        if (!matched[ai] && before[pre + ai].Same(now[pre + bj])) {
                            matched[ai] = 1;
                            match[bj] = static_cast<int32_t>(pre + ai);
                            break;
                        }
                    }
                i = i1;
                j = j1;
            }
        }
        int32_t last = -1;
        for (int32_t k : match) {
            if (k < 0) continue;
            // Ops may overlap, so their order decides which is on top. If matched ops come as old
            // places 5, then 3, the picture may differ though no op is new, and the areas below
            // would miss that.
            if (k < last) return false;
            last = k;
        }
    }
    out->clear();
    *changedOps = 0;
    for (size_t i = 0; i < nm; ++i)
        if (match[i] < 0) {
            // A new op without a partner has to be drawn.
            AddDisjoint(out, now[pre + i].dst);
            ++*changedOps;
        }
    for (size_t i = 0; i < bm; ++i)
        if (!matched[i]) {
            // An old op that is gone leaves its picture behind, so its area has to be drawn again
            // from this frame's ops.
            AddDisjoint(out, before[pre + i].dst);
            ++*changedOps;
        }
    return true;
}

} // namespace

namespace {
// Draws everything recorded so far and switches the rest of the recording to direct drawing. The
// ops are dropped, so this frame cannot be compared with the next, and SurfaceEndRecord reports
// the whole surface as changed.
void FlushRecording(Surface* s) {
    Recording& rec = *s->rec;
    if (!rec.active || rec.direct) return;
    rec.direct = true; // before carrying out: the writes below must not flush again
    for (const RecordedOp& op : rec.ops)
        RunOp(s, op, nullptr);
    rec.ops.clear();
    rec.havePrevious = false;
}
} // namespace

// From here until SurfaceEndRecord, copies and fills on s are collected. One surface at a time may
// record, and members of a flip chain may not. Locking s or writing text on it ends the collecting
// early through BeforeWrite.
Result SurfaceBeginRecord(Surface* s) {
    if (s == nullptr) return DDERR_INVALIDPARAMS;
    if (s->locked) return DDERR_SURFACEBUSY;
    if (s->front != nullptr || s->back != nullptr) return DDERR_INVALIDPARAMS; // not a screen
    Surface* other = g_recordSurface.load();
    if (other != nullptr && other != s) return DDERR_SURFACEBUSY; // one recording at a time
    if (!s->rec) s->rec = std::make_unique<Recording>();
    Recording& rec = *s->rec;
    if (rec.active) return DDERR_SURFACEBUSY;
    // written since the last recording ended: the frame before is not what the pixels hold
    if (s->gen.load() != rec.genAfter) rec.havePrevious = false;
    rec.active = true;
    rec.direct = false;
    rec.ops.clear();
    rec.serial = g_nextSerial.fetch_add(1) + 1;
    g_recordSurface.store(s);
    g_recordSerial.store(rec.serial);
    return RESULT_OK;
}

uint64_t SurfaceGeneration(Surface* s) {
    return s != nullptr ? s->gen.load() : 0;
}

Result SurfaceEndRecord(Surface* s, std::vector<Rect>* changed, RecordStats* stats) {
    if (s == nullptr || !s->rec || !s->rec->active) return DDERR_INVALIDPARAMS;
    Recording& rec = *s->rec;
    // The recording is taken out of the globals before the ops run, and s can no longer be found
    // as the surface being recorded.
    g_recordSerial.store(0);
    g_recordSurface.store(nullptr);
    RecordStats st;
    st.ops = static_cast<int>(rec.ops.size());
    std::vector<Rect> areas;
    const Rect all{0, 0, s->width, s->height};
    // Without a valid previous frame there is nothing to compare with; after a flush the pixels
    // are already drawn and only the report remains.
    bool whole = rec.direct || !rec.havePrevious;
    if (!whole) whole = !ChangedAreas(rec.previous, rec.ops, &areas, &st.changedOps);
    if (!whole) {
        long area = 0;
        for (const Rect& r0 : areas) {
            const Rect r = Intersect(r0, all);
            area += static_cast<long>(r.w) * r.h;
        }
        // most of the surface: at once, without the bookkeeping
        whole = area * 10 > static_cast<long>(all.w) * all.h * 6;
    }
    rec.active = false;
    if (whole) {
        if (!rec.direct) {
            for (const RecordedOp& op : rec.ops)
                RunOp(s, op, nullptr);
        }
        st.whole = true;
        st.area = static_cast<long>(all.w) * all.h;
        // Replaces the count from ChangedAreas, which may be partial or unset when the whole
        // surface is drawn.
        st.changedOps = st.ops;
        if (changed != nullptr) changed->assign(1, all);
    } else {
        if (changed != nullptr) changed->clear();
        for (const Rect& r0 : areas) {
            const Rect r = Intersect(r0, all);
            if (r.w <= 0 || r.h <= 0) continue;
            // All ops run for each area, clipped to it and in their order, not just the changed
            // ones: unchanged ops below or above a changed one must be restored there as well.
            for (const RecordedOp& op : rec.ops)
                RunOp(s, op, &r);
            st.area += static_cast<long>(r.w) * r.h;
            if (changed != nullptr) changed->push_back(r);
        }
        st.rects = static_cast<int>(areas.size());
    }
    // An unchanged frame keeps its generation, so a copy from this surface recorded elsewhere
    // still counts as the same op.
    if (st.whole || !areas.empty()) s->gen.store(g_gen.fetch_add(1) + 1);
    rec.havePrevious = !rec.direct;
    rec.direct = false;
    // This frame becomes the one to compare with, and the old list's memory is used again for the
    // next frame.
    std::swap(rec.previous, rec.ops);
    rec.ops.clear();
    // Taken after the generation was renewed above. Any later write gives another number, by which
    // SurfaceBeginRecord sees that previous no longer fits the pixels.
    rec.genAfter = s->gen.load();
    rec.stats = st;
    if (stats != nullptr) *stats = st;
    return RESULT_OK;
}

Result SetColorKey(Surface* s, uint32_t low, uint32_t high) {
    if (s == nullptr) return DDERR_INVALIDPARAMS;
    if (FailPoint("ddraw.colorkey")) return DDERR_GENERIC;
    BeforeWrite(s); // keyed copies from it change
    s->keyLow = low;
    // A reversed range becomes the single value low, which also lets KeyedRow use its vector path.
    s->keyHigh = high < low ? low : high;
    return RESULT_OK;
}

Result SurfaceIsLost(Surface* s) {
    if (s == nullptr) return DDERR_INVALIDPARAMS;
    return s->lost ? DDERR_SURFACELOST : RESULT_OK;
}

Result SurfaceRestore(Surface* s) {
    if (s == nullptr) return DDERR_INVALIDPARAMS;
    if (!s->lost) return RESULT_OK;
    if (FailPoint("ddraw.restore")) return DDERR_GENERIC;
    // Restoring clears the lost mark but does not bring the picture back; the owner has to draw it
    // again. A front restores its back buffer too.
    BeforeWrite(s);
    s->lost = false;
    if (s->back != nullptr) s->back->lost = false;
    return RESULT_OK;
}

void TestLoseSurfaces(Display* d) {
    if (d == nullptr) return;
    std::lock_guard<std::mutex> lock(d->m);
    for (Surface* s : d->surfaces) {
        // May run under the display's lock because neither BeforeWrite nor the flush it can cause
        // takes that lock.
        BeforeWrite(s);
        s->lost = true;
        std::memset(s->pixels, 0, static_cast<size_t>(s->pitch) * static_cast<size_t>(s->height));
    }
}

// Returns false until a frame has been shown. The picture is copied under the mailbox lock and
// written afterwards, so the lock is not held during file output.
bool DumpPresentedFrame(Display* d, const char* path) {
    if (d == nullptr || !d->box || path == nullptr) return false;
    std::vector<uint8_t> copy;
    int w = 0, h = 0;
    PixelFormat f;
    {
        std::lock_guard<std::mutex> lock(d->box->m);
        if (d->box->shownFrame == 0 || d->box->shownW <= 0) return false;
        copy = d->box->shown;
        w = d->box->shownW;
        h = d->box->shownH;
        f = d->box->shownFormat;
    }
    return WriteBitmap24(path, copy.data(), w * f.bytesPerPixel, w, h, f);
}

bool CopyPresentedFrame(Display* d, std::vector<uint8_t>* rgb, int* w, int* h) {
    if (d == nullptr || !d->box || rgb == nullptr || w == nullptr || h == nullptr) return false;
    std::vector<uint8_t> copy;
    PixelFormat f;
    {
        std::lock_guard<std::mutex> lock(d->box->m);
        if (d->box->shownFrame == 0 || d->box->shownW <= 0) return false;
        copy = d->box->shown;
        *w = d->box->shownW;
        *h = d->box->shownH;
        f = d->box->shownFormat;
    }
    // The output is packed, three bytes per pixel in the order red, green, blue, top row first.
    rgb->resize(static_cast<size_t>(*w) * *h * 3);
    uint8_t* out = rgb->data();
    for (int y = 0; y < *h; ++y) {
        const uint8_t* row = copy.data() + static_cast<size_t>(y) * *w * f.bytesPerPixel;
        for (int x = 0; x < *w; ++x, out += 3) {
            const uint8_t* p = row + static_cast<size_t>(x) * f.bytesPerPixel;
            uint32_t v = 0;
            // Puts the bytes together lowest first, as ReadPixel does, for any pixel size.
            for (int b = 0; b < f.bytesPerPixel; ++b)
                v |= static_cast<uint32_t>(p[b]) << (8 * b);
            PixelToRgb(f, v, &out[0], &out[1], &out[2]);
        }
    }
    return true;
}

bool WriteBitmap24(const char* path, const void* pixels, int pitch, int w, int h, const PixelFormat& f) {
    if (path == nullptr || pixels == nullptr || w <= 0 || h <= 0 || f.bytesPerPixel < 2) return false;
    // BMP rows are padded to multiples of 4 bytes: 5 pixels take 15 bytes and get 16. The buffer
    // starts zeroed, so the padding is 0.
    const uint32_t rowSize = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
    const uint32_t imageSize = rowSize * static_cast<uint32_t>(h);
    // 54 bytes are the 14-byte file header plus the 40-byte info header; the pixels follow
    // directly.
    std::vector<uint8_t> file(54 + static_cast<size_t>(imageSize), 0);
    auto put16 = [&file](size_t at, uint32_t v) {
        file[at] = static_cast<uint8_t>(v);
        file[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    auto put32 = [&file](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    // File size, offset of the pixels, size of the info header, width and height, then one plane,
    // 24 bits per pixel, image size and the resolution in both directions. Fields not written stay
    // 0, which for the compression field means none.
    put32(2, 54 + imageSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    put32(22, static_cast<uint32_t>(h));
    put16(26, 1);
    put16(28, 24);
    put32(34, imageSize);
    put32(38, 2925);
    put32(42, 2925);
    const uint8_t* base = static_cast<const uint8_t*>(pixels);
    for (int y = 0; y < h; ++y) {
        // A positive height in the header means the bottom row comes first, so the source is read
        // from its last row up.
        const uint8_t* src = base + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(pitch);
        uint8_t* dst = file.data() + 54 + static_cast<size_t>(y) * rowSize;
        for (int x = 0; x < w; ++x) {
            uint8_t r, g, b;
            PixelToRgb(f, ReadPixel(src + static_cast<size_t>(x) * f.bytesPerPixel, f.bytesPerPixel), &r, &g,
                       &b);
            // BMP stores blue, green, red.
            dst[x * 3] = b;
            dst[x * 3 + 1] = g;
            dst[x * 3 + 2] = r;
        }
    }
    int fd = FileOpen(ResolvePath(path).c_str(), 8);
    if (fd < 0) return false;
    bool ok = FileWrite(fd, file.data(), file.size()) == static_cast<long>(file.size());
    // The file is closed even after a short write, and a failing close makes the result false as
    // well.
    ok = FileClose(fd) == 0 && ok;
    return ok;
}

// ---- text ----------------------------------------------------------------------------------------
namespace {
// The colour has red in its lowest byte. Each channel is shortened to its mask's width and moved
// into place: 0x0000FF gives red 255, 255 >> 3 = 31, and in 5-6-5 format 0xF800.
uint32_t PixelFromBgr(const PixelFormat& f, uint32_t bgr) {
    uint32_t r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
    auto put = [](uint32_t v, uint32_t mask) -> uint32_t {
        if (mask == 0) return 0;
        int shift = __builtin_ctz(mask);
        int bits = __builtin_popcount(mask);
        uint32_t c = bits < 8 ? v >> (8 - bits) : v << (bits - 8);
        return (c << shift) & mask;
    };
    return put(r, f.rMask) | put(g, f.gMask) | put(b, f.bMask);
}
} // namespace

// Draws fixed cells of 8 by 8 pixels, one per byte, in a single line; line breaks get no special
// treatment. Text may start or end outside the surface, since each pixel is clipped on its own.
Result TextOut(Surface* s, int x, int y, const char* text, uint32_t textBgr, uint32_t backBgr,
               bool transparent) {
    if (s == nullptr || text == nullptr) return DDERR_INVALIDPARAMS;
    if (s->locked) return DDERR_SURFACEBUSY;
    if (s->lost) return DDERR_SURFACELOST;
    // Text is not recorded: on a recording surface this carries out the ops so far, so the text
    // lands on top of them and later drawing goes straight to the pixels.
    BeforeWrite(s);
    const int bpp = s->format.bytesPerPixel;
    const uint32_t fg = PixelFromBgr(s->format, textBgr);
    const uint32_t bg = PixelFromBgr(s->format, backBgr);
    int cx = x;
    for (const char* p = text; *p != '\0'; ++p, cx += 8) {
        // The cast keeps bytes from 0x80 up positive where char is signed.
        const uint8_t* glyph = media::GlyphBits(static_cast<unsigned char>(*p));
        for (int row = 0; row < 8; ++row) {
            int py = y + row;
            if (py < 0 || py >= s->height) continue;
            for (int col = 0; col < 8; ++col) {
                int px = cx + col;
                if (px < 0 || px >= s->width) continue;
                // The highest bit of a glyph row is its leftmost pixel: column 0 tests 0x80,
                // column 7 tests 0x01.
                bool on = (glyph[row] & (0x80 >> col)) != 0;
                if (!on && transparent) continue;
                WritePixel(s->pixels + static_cast<size_t>(py) * s->pitch + static_cast<size_t>(px) * bpp,
                           bpp, on ? fg : bg);
            }
        }
    }
    return RESULT_OK;
}

} // namespace plat
