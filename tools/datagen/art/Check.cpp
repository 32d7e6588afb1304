/*
 * Scans a picture once, row by row, and counts the pixels that break the transparency rules. Two
 * small colour helpers judge single pixels, while the scan compares each one with its four direct
 * neighbours. The counts become text only after the scan, so a picture adds at most four lines to
 * the caller's list, however many pixels are wrong.
 */
#include "Check.h"

#include "Art.h"

namespace art {

namespace {
// The weights sum to 1000, so the result stays within 0..255; the shadow colour (57, 49, 41) gives
// 50 and so passes the fringe limit of 30.
int Luma(const uint8_t* p) {
    return (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000;
}
// The shadow colour as it is drawn and as it comes back from a 16-bit graphic object: equal in
// the five bits per channel that every 16-bit format keeps.
bool IsShadow(const uint8_t* p) {
    return (p[0] >> 3) == (kShadowColor[0] >> 3) && (p[1] >> 3) == (kShadowColor[1] >> 3) &&
           (p[2] >> 3) == (kShadowColor[2] >> 3);
}
} // namespace

void CheckPicture(const Image& img, const std::string& name, bool fullyOpaque,
                  std::vector<std::string>& problems) {
    int black16 = 0, fringe = 0, holes = 0, clear = 0;
    int fx = -1, fy = -1;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            const uint8_t* p = img.At(x, y);
            bool opaque = img.Opaque(x, y);
            // Positions outside the picture count as transparent, so opaque border pixels are
            // edges and a transparent border pixel is never a hole.
            auto op = [&](int i, int j) {
                return i >= 0 && j >= 0 && i < img.w && j < img.h && img.Opaque(i, j);
            };
            if (!opaque) {
                ++clear;
                if (op(x - 1, y) && op(x + 1, y) && op(x, y - 1) && op(x, y + 1)) {
                    bool shadow = IsShadow(img.At(x - 1, y)) || IsShadow(img.At(x + 1, y)) ||
                                  IsShadow(img.At(x, y - 1)) || IsShadow(img.At(x, y + 1));
                    if (!shadow) ++holes;
                }
                continue;
            }
            // 5-5-5 keeps the top five bits of each channel; 5-6-5 keeps even more.
            if ((p[0] >> 3) == 0 && (p[1] >> 3) == 0 && (p[2] >> 3) == 0) ++black16;
            bool edge = !op(x - 1, y) || !op(x + 1, y) || !op(x, y - 1) || !op(x, y + 1);
            if (edge && !fullyOpaque && Luma(p) < kFringeLuma) {
                // Remembers only the first position in scan order for the message.
                if (fringe++ == 0) fx = x, fy = y;
            }
        }
    auto add = [&](const std::string& s) { problems.push_back(name + ": " + s); };
    if (black16) add(std::to_string(black16) + " opaque pixel(s) turn black in 16-bit colour");
    if (fringe)
        add(std::to_string(fringe) + " dark fringe pixel(s) against transparency (first at " +
            std::to_string(fx) + "," + std::to_string(fy) + ")");
    if (holes) add(std::to_string(holes) + " transparent hole(s) inside the picture");
    if (fullyOpaque && clear)
        add(std::to_string(clear) + " transparent pixel(s) in a picture that must cover its area");
}

} // namespace art
