/*
 * Encodes each frame as a graphic object and packs them in order into one container, giving an
 * empty result as soon as an encoding, an entry or the final build fails.
 */
#include "Gro.h"

#include "Res/BcfWriter.h"

namespace art {

std::vector<uint8_t> FramesBcf(const std::vector<Frame>& frames, const std::string& label) {
    BCF_WRITER w;
    for (size_t i = 0; i < frames.size(); ++i) {
        BCF_WRITER_ENTRY e;
        // The cut to 23 characters can remove the index from a long label.
        e.name = (label + std::to_string(i)).substr(0, 23);
        e.attr1 = frames[i].img.w, e.attr2 = frames[i].img.h, e.attr3 = 2, e.attr4 = 0;
        e.data = EncodeGro(frames[i], frames[i].img.w / 2, frames[i].img.h / 2);
        if (e.data.empty() || !w.Add(e)) return {};
    }
    std::vector<uint8_t> out;
    if (!w.Build(&out)) out.clear();
    return out;
}

} // namespace art
