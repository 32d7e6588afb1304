/*
 * Encodes RGB pixels as a PNG in memory: the rows are gathered with their filter bytes, compressed
 * by zlib as one block and wrapped in three chunks after the signature. WritePng passes the result
 * on to a file.
 */
#include "Png.h"

#include <zlib.h>

#include "Files.h"

namespace datagen {

static void PutBE32(Bytes& b, uint32_t v) {
    for (int i = 3; i >= 0; --i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The checksum covers the type and the body but not the length, so start is taken after the length
// is written.
static void Chunk(Bytes& out, const char* type, const Bytes& body) {
    PutBE32(out, static_cast<uint32_t>(body.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    PutBE32(out, static_cast<uint32_t>(crc));
}

Bytes EncodePng(const uint8_t* rgb, int width, int height) {
    Bytes raw;
    size_t row = static_cast<size_t>(width) * 3;
    raw.reserve((row + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // PNG puts a filter byte before each row, 0 for unfiltered; a 2 by 2 image thus has 2 * (1
        // + 6) = 14 raw bytes.
        raw.push_back(0);
        raw.insert(raw.end(), rgb + row * static_cast<size_t>(y), rgb + row * static_cast<size_t>(y + 1));
    }
    // The buffer has the worst-case size; compress2 puts the real length into zlen, and the resize
    // drops the rest.
    uLongf zlen = compressBound(static_cast<uLong>(raw.size()));
    Bytes z(zlen);
    compress2(z.data(), &zlen, raw.data(), static_cast<uLong>(raw.size()), 6);
    z.resize(zlen);
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    PutBE32(ihdr, static_cast<uint32_t>(width));
    PutBE32(ihdr, static_cast<uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return out;
}

bool WritePng(const std::string& path, const uint8_t* rgb, int width, int height) {
    return WriteWholeFile(path, EncodePng(rgb, width, height));
}

} // namespace datagen
