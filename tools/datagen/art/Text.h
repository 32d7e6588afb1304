// Text for previews and title art, rasterised with FreeType from the DejaVu faces.
#pragma once

#include "Image.h"
#include "Vec.h"

#include <string>
#include <vector>

namespace art {

// A coverage mask (0..1) of a text line: `px` is the pixel size, the baseline at `baseline`.
struct TextMask {
    int w = 0, h = 0, baseline = 0;
    std::vector<float> a;
    float At(int x, int y) const { return x < 0 || y < 0 || x >= w || y >= h ? 0.f : a[size_t(y) * w + x]; }
};

// text: UTF-8. face: "sans", "sans-bold", "serif-bold", "serif-bold-italic", "mono"; false when
// no font.
bool RenderTextMask(const std::string& text, const std::string& face, int px, TextMask& out);
// Draws text onto an image (anti-aliased against the pixels under it).
void DrawText(Image& img, int x, int y, const std::string& text, int px, Vec3 color,
              const std::string& face = "sans");

} // namespace art
