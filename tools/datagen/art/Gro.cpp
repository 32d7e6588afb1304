#include "Gro.h"

#include "Grob/Format/GroFile.h"
#include "Res/BcfWriter.h"

namespace art {

std::vector<uint8_t> FrameGro(const Frame& f, int anchorX, int anchorY) {
    GRO_PICTURE p;
    p.bytesPerPixel = 2;
    p.width = f.img.w, p.height = f.img.h;
    p.x = f.x, p.y = f.y;
    p.anchorX = anchorX, p.anchorY = anchorY;
    p.pixels.resize(size_t(f.img.w) * f.img.h * 2);
    for (int y = 0; y < f.img.h; ++y)
        for (int x = 0; x < f.img.w; ++x) {
            const uint8_t* c = f.img.At(x, y);
            uint16_t v = To565(c[0], c[1], c[2]);
            size_t i = (size_t(y) * f.img.w + x) * 2;
            p.pixels[i] = uint8_t(v), p.pixels[i + 1] = uint8_t(v >> 8);
        }
    std::vector<uint8_t> out;
    if (!GRO_Build(p, &out)) out.clear();
    return out;
}

std::vector<uint8_t> FramesBcf(const std::vector<Frame>& frames, const std::string& label) {
    BCF_WRITER w;
    for (size_t i = 0; i < frames.size(); ++i) {
        BCF_WRITER_ENTRY e;
        e.name = (label + std::to_string(i)).substr(0, 23);
        e.attr1 = frames[i].img.w, e.attr2 = frames[i].img.h, e.attr3 = 2, e.attr4 = 0;
        e.data = FrameGro(frames[i], frames[i].img.w / 2, frames[i].img.h / 2);
        if (e.data.empty() || !w.Add(e)) return {};
    }
    std::vector<uint8_t> out;
    if (!w.Build(&out)) out.clear();
    return out;
}

} // namespace art
