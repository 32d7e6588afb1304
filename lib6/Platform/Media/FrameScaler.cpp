// The frame scaled row by row onto 32-bit window pixels (see FrameScaler.h).
#include "Platform/Media/FrameScaler.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>

namespace plat::media {

namespace {

// Widens a channel of `bits` bits to 8 by repeating its top bits.
uint32_t Widen(uint32_t v, int bits) {
    // Shifting alone would leave full intensity short of 255. With the repeat, a 5-bit 31 gives
    // 248 | 7 = 255, 16 gives 128 | 4 = 132, and 0 stays 0.
    uint32_t x = v << (8 - bits);
    return x | (x >> bits);
}

// a × (256 − f) + b × f, over 256, for the three channels of two 0x00RRGGBB words at once.
inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t f) {
    const uint32_t g = 256 - f;
    // Red and blue sit 16 bits apart and each weighted sum is at most 255 × 256 = 65280, so blue
    // cannot carry into red and red still fits the word. Green is summed on its own because its
    // product would run into red's bits.
    const uint32_t rb = ((a & 0xFF00FF) * g + (b & 0xFF00FF) * f) >> 8;
    const uint32_t gg = ((a & 0x00FF00) * g + (b & 0x00FF00) * f) >> 8;
    // The masks drop the fractions, which the shift has moved into the neighbouring channel's
    // byte.
    return (rb & 0xFF00FF) | (gg & 0x00FF00);
}

// out[i] = Blend(a[i], b[i], f) for n pixels (four at a time where SSE2 is there: the same sums
// in 16-bit lanes, so the result is the same to the bit).
void BlendRows(const uint32_t* a, const uint32_t* b, uint32_t f, uint32_t* out, int n) {
    int i = 0;
#if defined(__x86_64__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i wf = _mm_set1_epi16(static_cast<int16_t>(f));
    const __m128i wg = _mm_set1_epi16(static_cast<int16_t>(256 - f));
    for (; i + 4 <= n; i += 4) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        // A lane's sum can reach 65280, which fits 16 bits only as an unsigned number, so the
        // shift has to be the logical one. Afterwards no lane exceeds 255 and the pack below never
        // saturates.
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), wg),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), wf)),
                                          8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), wg),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), wf)),
                                          8);
        // the top byte of every word is 0 in both inputs and stays 0
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    // Takes the last pixels that do not fill a group of four, or the whole row where SSE2 is
    // absent.
    for (; i < n; ++i)
        out[i] = Blend(a[i], b[i], f);
}

bool SameFormat(const PixelFormat& a, const PixelFormat& b) {
    return a.bits == b.bits && a.bytesPerPixel == b.bytesPerPixel && a.rMask == b.rMask &&
           a.gMask == b.gMask && a.bMask == b.bMask;
}

} // namespace

// Gives each destination pixel its two source positions and the weight f (of 256) of the second.
// Pixel centres are matched, so scaling 2 to 4 linearly gives positions −0.25, 0.25, 0.75 and
// 1.25; the outer two are clamped to the edge pixels and the inner two get f = 64 and 192.
std::vector<FrameScaler::Tap> FrameScaler::Taps(int src, int dst, bool nearest) {
    std::vector<Tap> taps(static_cast<size_t>(std::max(dst, 0)));
    // 64-bit, so that the products below do not overflow int.
    const int64_t s = src, d = dst;
    for (int64_t i = 0; i < d; ++i) {
        Tap& t = taps[static_cast<size_t>(i)];
        if (nearest) {
            // floor((i + 0.5) × S / D)
            t.i0 = static_cast<int>(std::min<int64_t>((2 * i + 1) * s / (2 * d), s - 1));
            t.i1 = t.i0;
            continue;
        }
        // (i + 0.5) × S / D − 0.5 in units of 1 / (2D)
        const int64_t num = (2 * i + 1) * s - d;
        if (num <= 0) {
            t.i0 = t.i1 = 0;
            continue;
        }
        const int64_t whole = num / (2 * d);
        // At or past the last source pixel there is no right-hand neighbour to blend with. The
        // check also keeps i0 + 1 inside the source further down.
        if (whole >= s - 1) {
            t.i0 = t.i1 = static_cast<int>(s - 1);
            continue;
        }
        t.i0 = static_cast<int>(whole);
        // The remainder is below 2D, so f stays within 0..255. For S = 2, D = 4, i = 1: num = 2,
        // whole = 0, f = 2 × 256 / 8 = 64.
        t.f = static_cast<uint32_t>((num - whole * 2 * d) * 256 / (2 * d));
        t.i1 = t.f != 0 ? t.i0 + 1 : t.i0;
    }
    return taps;
}

// Rebuilds the tables and buffers the other methods work from, and returns at once when nothing
// has changed, so it is cheap to call repeatedly.
void FrameScaler::Setup(int srcW, int srcH, int dstW, int dstH, bool nearest, const PixelFormat& format) {
    if (srcW == srcW_ && srcH == srcH_ && dstW == dstW_ && dstH == dstH_ && nearest == nearest_ &&
        SameFormat(format, format_))
        return;
    // The table depends only on the green mask, and this test needs the previous format, so it
    // must come before format_ is overwritten.
    if (format.bytesPerPixel == 2 && (lut_.empty() || format.gMask != format_.gMask)) {
        lut_.resize(65536);
        // A green mask of 0x03E0 means five green bits and red from bit 10; other masks are read
        // as 5-6-5. So 0x7C00 in the first layout and 0xF800 in the second both become 0xFF0000.
        const bool r555 = format.gMask == 0x03E0;
        for (uint32_t p = 0; p < 65536; ++p) {
            const uint32_t r = r555 ? (p >> 10) & 31 : (p >> 11) & 31;
            const uint32_t g = r555 ? (p >> 5) & 31 : (p >> 5) & 63;
            const uint32_t b = p & 31;
            lut_[p] = (Widen(r, 5) << 16) | (Widen(g, r555 ? 5 : 6) << 8) | Widen(b, 5);
        }
    }
    srcW_ = srcW;
    srcH_ = srcH;
    dstW_ = dstW;
    dstH_ = dstH;
    nearest_ = nearest;
    format_ = format;
    cols_ = Taps(srcW, dstW, nearest);
    colF_.resize(cols_.size() * 4);
    colG_.resize(cols_.size() * 4);
    // Each weight is stored four times, once per channel lane, so that HorizontalRow can load the
    // weights of two pixels with one 128-bit read.
    for (size_t i = 0; i < cols_.size(); ++i)
        for (size_t k = 0; k < 4; ++k) {
            colF_[i * 4 + k] = static_cast<uint16_t>(cols_[i].f);
            colG_[i * 4 + k] = static_cast<uint16_t>(256 - cols_[i].f);
        }
    rows_ = Taps(srcH, dstH, nearest);
    for (auto& s : slot_)
        s.assign(static_cast<size_t>(std::max(dstW, 0)), 0);
    wide_.assign(static_cast<size_t>(std::max(srcW, 0)), 0);
    // −1 marks a slot as empty; source rows count from 0.
    slotRow_[0] = slotRow_[1] = -1;
}

void FrameScaler::Affected(const std::vector<Tap>& taps, int a, int b, int* d0, int* d1) {
    // The lower tap and the upper tap (the lower one where it has no weight) never go down from
    // one destination pixel to the next: the pixels that use one of [a, b) are those from the
    // first whose upper tap reaches a to the last whose lower tap lies below b.
    const auto first = std::partition_point(taps.begin(), taps.end(),
                                            [a](const Tap& t) { return (t.f != 0 ? t.i1 : t.i0) < a; });
    const auto end = std::partition_point(first, taps.end(), [b](const Tap& t) { return t.i0 < b; });
    *d0 = static_cast<int>(first - taps.begin());
    *d1 = static_cast<int>(end - taps.begin());
    // The a >= b test is needed as well: with the 2 to 4 taps, a = b = 1 would otherwise yield
    // pixels 1 to 2, which straddle that position, although no source pixel was named.
    if (*d0 >= *d1 || a >= b) *d0 = *d1 = 0;
}

// Maps source rows [y0, y1) to the half-open range of destination rows that draw on them, using
// the taps of the last Setup.
void FrameScaler::DestRows(int y0, int y1, int* d0, int* d1) const {
    Affected(rows_, y0, y1, d0, d1);
}

void FrameScaler::DestCols(int x0, int x1, int* d0, int* d1) const {
    Affected(cols_, x0, x1, d0, d1);
}

// Converts source columns [x0, x1) of row y to 0x00RRGGBB. They are stored at their own column
// index in the shared buffer wide_, so the result lasts only until the next call.
const uint32_t* FrameScaler::WideRow(const uint8_t* src, int srcPitch, int y, int x0, int x1) {
    const uint8_t* row = src + static_cast<size_t>(y) * static_cast<size_t>(srcPitch);
    uint32_t* out = wide_.data();
    switch (format_.bytesPerPixel) {
    case 2: {
        const uint32_t* lut = lut_.data();
        for (int x = x0; x < x1; ++x) {
            uint16_t v;
            std::memcpy(&v, row + static_cast<size_t>(x) * 2, 2);
            out[x] = lut[v];
        }
        break;
    }
    case 3:
        for (int x = x0; x < x1; ++x)
            out[x] = static_cast<uint32_t>(row[x * 3]) | (static_cast<uint32_t>(row[x * 3 + 1]) << 8) |
                     (static_cast<uint32_t>(row[x * 3 + 2]) << 16);
        break;
    default:
        for (int x = x0; x < x1; ++x) {
            uint32_t v;
            std::memcpy(&v, row + static_cast<size_t>(x) * 4, 4);
            // Clears the unused top byte, which BlendRows expects to be 0.
            out[x] = v & 0xFFFFFF;
        }
        break;
    }
    return out;
}

// Returns source row y scaled to the destination width, from a slot if one already holds it. keep
// names the source row whose slot must survive, −1 for none.
const uint32_t* FrameScaler::HorizontalRow(const uint8_t* src, int srcPitch, int y, int keep, int c0,
                                           int c1) {
    for (int i = 0; i < 2; ++i)
        if (slotRow_[i] == y) return slot_[i].data();
    const int i = slotRow_[0] == keep ? 1 : 0;
    // Taps never decrease, so the first column's lower tap and the last column's upper tap bound
    // the source pixels needed. This requires c0 < c1, which Scale checks.
    const uint32_t* row = WideRow(src, srcPitch, y, cols_[static_cast<size_t>(c0)].i0,
                                  cols_[static_cast<size_t>(c1 - 1)].i1 + 1);
    uint32_t* out = slot_[i].data();
    const Tap* t = cols_.data();
    int x = c0;
#if defined(__x86_64__)
    // four pixels at a time, the weights of each pixel in its four 16-bit lanes (as BlendRows)
    const __m128i zero = _mm_setzero_si128();
    const uint16_t* wf = colF_.data();
    const uint16_t* wg = colG_.data();
    for (; x + 4 <= dstW_; x += 4) {
        // The arguments run from the highest lane down, so pixel x lands in the lowest lane and is
        // stored first.
        const __m128i va =
            _mm_set_epi32(static_cast<int>(row[t[x + 3].i0]), static_cast<int>(row[t[x + 2].i0]),
                          static_cast<int>(row[t[x + 1].i0]), static_cast<int>(row[t[x].i0]));
        const __m128i vb =
            _mm_set_epi32(static_cast<int>(row[t[x + 3].i1]), static_cast<int>(row[t[x + 2].i1]),
                          static_cast<int>(row[t[x + 1].i1]), static_cast<int>(row[t[x].i1]));
        // f0 and g0 belong to pixels x and x + 1, matching the low unpack; f1 and g1 belong to the
        // next two, matching the high one.
        const __m128i f0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(wf + x * 4));
        const __m128i f1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(wf + x * 4 + 8));
        const __m128i g0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(wg + x * 4));
        const __m128i g1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(wg + x * 4 + 8));
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), g0),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), f0)),
                                          8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), g1),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), f1)),
                                          8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < c1; ++x)
        out[x] = Blend(row[t[x].i0], row[t[x].i1], t[x].f);
    slotRow_[i] = y;
    return out;
}

// Draws destination rows [d0, d1) and columns [c0, c1), both clamped to the size given to Setup.
// dst receives the first pixel of the clamped area, and dstPitch is in bytes.
void FrameScaler::Scale(const uint8_t* src, int srcPitch, int d0, int d1, int c0, int c1, uint32_t* dst,
                        int dstPitch) {
    d0 = std::max(d0, 0);
    d1 = std::min(d1, dstH_);
    c0 = std::max(c0, 0);
    c1 = std::min(c1, dstW_);
    if (c0 >= c1) return;
    const size_t n = static_cast<size_t>(c1 - c0);
    // the slots hold rows of the frame and columns of this call only
    slotRow_[0] = slotRow_[1] = -1;
    const uint32_t* previous = nullptr;
    int previousRow = -1;
    for (int d = d0; d < d1;
         ++d, dst = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + dstPitch)) {
        const Tap& t = rows_[static_cast<size_t>(d)];
        if (nearest_) {
            // When enlarging, neighbouring rows often share a source row; 2 to 4 uses rows 0, 0,
            // 1, 1. The repeat is copied from the output row just written.
            if (t.i0 == previousRow && previous != nullptr) {
                std::memcpy(dst, previous, n * 4);
                continue;
            }
            const uint32_t* row = WideRow(src, srcPitch, t.i0, cols_[static_cast<size_t>(c0)].i0,
                                          cols_[static_cast<size_t>(c1 - 1)].i0 + 1);
            const Tap* c = cols_.data();
            for (int x = c0; x < c1; ++x)
                dst[x - c0] = row[c[x].i0];
            previous = dst;
            previousRow = t.i0;
            continue;
        }
        const uint32_t* a = HorizontalRow(src, srcPitch, t.i0, -1, c0, c1);
        // No weight on the second row, as at the clamped edges, so one scaled row is enough.
        if (t.f == 0) {
            std::memcpy(dst, a + c0, n * 4);
            continue;
        }
        // Passing t.i0 as keep stops this call from overwriting the slot that a points to.
        const uint32_t* b = HorizontalRow(src, srcPitch, t.i1, t.i0, c0, c1);
        BlendRows(a + c0, b + c0, t.f, dst, static_cast<int>(n));
    }
}

} // namespace plat::media
