// Media layer: the frame scaled onto the window's own pixels, for windows without an accelerated
// renderer. The software renderer would scale the whole frame on every present; this scaler
// works row by row, so that a frame in which a band of rows changed costs what that band costs.
//
// Mapping. Destination pixel d of D covers source position s = (d + 0.5) × S / D − 0.5 (pixel
// centres meet). Nearest: the source pixel under the centre, floor((d + 0.5) × S / D). Smooth: the
// two source pixels around s, weighted in 1/256ths; at the edges the outermost pixel alone. Both
// directions the same way (rows first horizontally, then the two rows blended).
//
// Exactness. A destination row depends only on the source rows its mapping names, so scaling the
// rows that DestRows names for a changed band gives the same pixels as scaling the whole frame
// again; the tests hold both to that.
//
// Output is 0x00RRGGBB in 32-bit words (channels widened as the window's texture path widens
// them: the top bits repeated, full intensity stays 255).
#pragma once

#include "Platform/Media/PlatDisplay.h"

#include <cstdint>
#include <vector>

namespace plat::media {

class FrameScaler {
public:
    // Sets the sizes, the filter and the frame's pixel format (tables are made again only when
    // something changed).
    void Setup(int srcW, int srcH, int dstW, int dstH, bool nearest, const PixelFormat& format);
    // The destination rows [*d0, *d1) whose pixels depend on source rows [y0, y1); empty (d0 ==
    // d1) when none do. DestCols the same for columns.
    void DestRows(int y0, int y1, int* d0, int* d1) const;
    void DestCols(int x0, int x1, int* d0, int* d1) const;
    // Writes destination rows [d0, d1), columns [c0, c1) from the frame (rows of srcW pixels,
    // srcPitch bytes apart) to dst (the pixel of row d0, column c0), rows dstPitch bytes apart.
    void Scale(const uint8_t* src, int srcPitch, int d0, int d1, int c0, int c1, uint32_t* dst, int dstPitch);
    // All columns.
    void Scale(const uint8_t* src, int srcPitch, int d0, int d1, uint32_t* dst, int dstPitch) {
        Scale(src, srcPitch, d0, d1, 0, dstW_, dst, dstPitch);
    }

    int SrcWidth() const { return srcW_; }
    int SrcHeight() const { return srcH_; }
    int DstWidth() const { return dstW_; }
    int DstHeight() const { return dstH_; }
    bool Nearest() const { return nearest_; }

private:
    struct Tap {
        int i0 = 0, i1 = 0; // source pixels
        uint32_t f = 0;     // weight of i1, 0 … 255
    };
    static std::vector<Tap> Taps(int src, int dst, bool nearest);
    static void Affected(const std::vector<Tap>& taps, int a, int b, int* d0, int* d1);
    // Source row y as 0x00RRGGBB words (in wide_), pixels [x0, x1) of it.
    const uint32_t* WideRow(const uint8_t* src, int srcPitch, int y, int x0, int x1);
    // Source row y scaled horizontally (smooth filter), kept in one of two slots: the rows a
    // destination row blends only ever move down.
    const uint32_t* HorizontalRow(const uint8_t* src, int srcPitch, int y, int keep, int c0, int c1);

    int srcW_ = 0, srcH_ = 0, dstW_ = 0, dstH_ = 0;
    bool nearest_ = false;
    PixelFormat format_;
    std::vector<Tap> cols_, rows_;
    std::vector<uint16_t> colF_, colG_; // each column's two weights, four times (one per channel lane)
    std::vector<uint32_t> lut_;         // 16-bit pixel → 0x00RRGGBB
    std::vector<uint32_t> wide_;
    std::vector<uint32_t> slot_[2];
    int slotRow_[2] = {-1, -1};
};

} // namespace plat::media
