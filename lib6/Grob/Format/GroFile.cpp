/*
 * Decodes graphic objects from raw bytes and encodes pictures back into them. Reading runs from
 * GRO_PeekHeader, which only decodes fields, through GRO_Parse, which hands out a filled view only
 * once its last check has passed, to the pixel accessors, which index the bytes unchecked and so
 * depend on that pass. Writing runs from a GRO_PICTURE, filled by the caller or a From function,
 * through GRO_Build to GRO_Save. Nothing is kept between calls, and a view stays usable only as
 * long as the caller's bytes.
 */
#include "Grob/Format/GroFile.h"

#include "Base/BlIO.h"
#include "Base/LogSys.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

// Works byte by byte, so neither the host's byte order nor the alignment of p matters. Each byte
// is widened before its shift, because p[3] << 24 as an int would run into the sign bit from 0x80
// on. Bytes 24 00 00 00 (hex) give 36.
uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
// The last cast brings back the sign: bytes FE FF form 0xFFFE, which becomes -2.
int16_t GetI16(const uint8_t* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}
void PutU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
// Keeps the low 16 bits only. Signed fields arrive as uint16_t, so -2 is stored as FE FF and
// GetI16 reads -2 again.
void PutU16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

const char* NameOf(const char* name) {
    return name ? name : "<memory>";
}

} // namespace

// Leaves view untouched on failure. paletteEntries stays 0, since only GRO_Parse works it out, and
// Row() or Palette() may point outside the bytes until GRO_Parse has accepted them. The stored
// object size and palette count are not read; the size argument is what counts.
int16_t GRO_PeekHeader(const void* data, uint32_t size, GRO_VIEW* view) {
    if (!data || !view || size < GRO_HEADER_SIZE) return -1;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    *view = GRO_VIEW{};
    view->base = p;
    view->size = size;
    view->dataOffset = GetU32(p + 0);
    view->bytesPerPixel = p[5];
    view->x = GetI16(p + 12);
    view->y = GetI16(p + 14);
    view->width = GetI16(p + 16);
    view->height = GetI16(p + 18);
    view->stride = GetI16(p + 20);
    view->paletteOffset = GetU32(p + 24);
    view->anchorX = GetI16(p + 30);
    view->anchorY = GetI16(p + 32);
    return 0;
}

// Fills a local view and copies it out at the end, so the caller gets either a fully checked view
// or an empty one. The order of the checks matters: the size sum needs a height of at least 1 and
// a positive stride, and the pixel scan needs rows known to lie inside the object.
int16_t GRO_Parse(const void* data, uint32_t size, GRO_VIEW* view, const char* name) {
    if (!view) return -1;
    *view = GRO_VIEW{};
    if (!data) {
        LogError("GROB::Parse: '%s': no data.", NameOf(name));
        return -1;
    }
    GRO_VIEW v;
    if (GRO_PeekHeader(data, size, &v) != 0) {
        LogError("GROB::Parse: '%s': %u bytes cannot hold the %u-byte header.", NameOf(name), size,
                 GRO_HEADER_SIZE);
        return -1;
    }
    const int32_t bpp = v.bytesPerPixel;
    if (bpp != 1 && bpp != 2 && bpp != 4) {
        LogError("GROB::Parse: '%s': unknown pixel size %d.", NameOf(name), bpp);
        return -1;
    }
    if (v.width < 1 || v.height < 1) {
        LogError("GROB::Parse: '%s': empty or negative size %d x %d.", NameOf(name), v.width, v.height);
        return -1;
    }
    const int32_t rowBytes = v.width * bpp;
    // Also refuses zero and negative strides, as rowBytes is at least 1 here. The product cannot
    // overflow: 32767 × 4 is 131068.
    if (v.stride < rowBytes) {
        LogError("GROB::Parse: '%s': stride %d is less than a row of %d bytes.", NameOf(name), v.stride,
                 rowBytes);
        return -1;
    }
    if (v.dataOffset < GRO_HEADER_SIZE) {
        LogError("GROB::Parse: '%s': data offset %u lies inside the header.", NameOf(name), v.dataOffset);
        return -1;
    }
    // The last row needs only its pixels, not its padding.
    const uint64_t end =
        static_cast<uint64_t>(v.dataOffset) + static_cast<uint64_t>(v.height - 1) * v.stride + rowBytes;
    // The sum is 64-bit because a data offset near 4 GiB would wrap in 32 bits and look small. For
    // 10 x 4 pixels of 2 bytes, stride 24 and offset 36, end is 36 + 3 × 24 + 20 = 128.
    if (end > size) {
        LogError("GROB::Parse: '%s': %d rows of stride %d from offset %u need %llu bytes, the object has %u.",
                 NameOf(name), v.height, v.stride, v.dataOffset, static_cast<unsigned long long>(end), size);
        return -1;
    }
    if (bpp == 1) {
        // The offset is compared with size before the subtraction, which is unsigned and would
        // otherwise wrap to a huge remainder.
        if (v.paletteOffset < GRO_HEADER_SIZE || v.paletteOffset >= size || size - v.paletteOffset < 3) {
            LogError("GROB::Parse: '%s': palette offset %u leaves no palette entry in %u bytes.",
                     NameOf(name), v.paletteOffset, size);
            return -1;
        }
        // The count comes from the bytes left after the offset, not from the header: 100 bytes
        // with the palette at 90 leave 10, so 3 entries and one spare byte.
        uint32_t entries = (size - v.paletteOffset) / 3;
        v.paletteEntries = static_cast<int32_t>(entries > GRO_MAX_PALETTE ? GRO_MAX_PALETTE : entries);
        // With 256 entries each possible byte is a valid index and the scan is skipped. Otherwise
        // the visible pixels are tested, without row padding: with 3 entries, index 2 passes and 3
        // is refused. PixelRGB and PixelIsBlack rely on this when they look up the palette.
        if (v.paletteEntries < GRO_MAX_PALETTE) {
            for (int32_t row = 0; row < v.height; ++row) {
                const uint8_t* r = v.Row(row);
                for (int32_t i = 0; i < v.width; ++i) {
                    if (r[i] >= v.paletteEntries) {
                        LogError("GROB::Parse: '%s': pixel (%d, %d) uses palette entry %d of %d.",
                                 NameOf(name), i, row, r[i], v.paletteEntries);
                        return -1;
                    }
                }
            }
        }
    }
    *view = v;
    return 0;
}

void GRO_VIEW::PixelRGB(int32_t px, int32_t py, uint8_t* r, uint8_t* g, uint8_t* b) const {
    const uint8_t* p = Row(py) + px * bytesPerPixel;
    switch (bytesPerPixel) {
    case 1: {
        const uint8_t* e = Palette() + p[0] * 3;
        *r = e[0];
        *g = e[1];
        *b = e[2];
        break;
    }
    case 2: {
        const uint32_t value = static_cast<uint32_t>(p[0] | p[1] << 8);
        // Maps 31 to 255, 1 to 15 and 0 to 0, so full intensity stays full and black stays exactly
        // black.
        auto widen = [](uint32_t c) { return static_cast<uint8_t>(c ? c * 8 + 7 : 0); };
        *r = widen(value >> 11 & 0x1F);
        *g = widen(value >> 6 & 0x1F);
        *b = widen(value & 0x1F);
        break;
    }
    default:
        *r = p[1];
        *g = p[2];
        *b = p[3];
        break;
    }
}

// Has to agree with PixelRGB for each pixel size, or the reported transparency would differ from
// the colours read.
bool GRO_VIEW::PixelIsBlack(int32_t px, int32_t py) const {
    const uint8_t* p = Row(py) + px * bytesPerPixel;
    switch (bytesPerPixel) {
    case 1: {
        const uint8_t* e = Palette() + p[0] * 3;
        return (e[0] | e[1] | e[2]) == 0;
    }
    case 2: // the lowest green bit is dropped when the value is widened
        // 0xFFDF masks out bit 5: 0x0020 counts as black, while 0x0040 does not, because PixelRGB
        // reads it as green 15.
        return ((p[0] | p[1] << 8) & 0xFFDF) == 0;
    default:
        // p[0] is left out, so FF 00 00 00 is black too.
        return (p[1] | p[2] | p[3]) == 0;
    }
}

// ---- writer -----------------------------------------------------------------------------------

uint16_t GRO_Pack565(uint8_t r, uint8_t g, uint8_t b) {
    // Loses low bits: (255, 128, 8) packs to 0xFC01, which PixelRGB reads back as (255, 135, 15).
    // A dark colour such as (7, 7, 7) packs to 0x0020 and so turns black, hence transparent.
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// A size below 1 or a null rgb gives a picture without pixels, which GRO_Build then refuses.
// Position, anchor and stride keep their default of 0 for the caller to set.
GRO_PICTURE GRO_PICTURE::FromRGB32(int32_t width, int32_t height, const uint32_t* rgb) {
    GRO_PICTURE p;
    p.bytesPerPixel = 4;
    p.width = width;
    p.height = height;
    if (width > 0 && height > 0 && rgb) {
        // Widened before multiplying, so the count is not formed in 32-bit int on a 64-bit build.
        const size_t n = static_cast<size_t>(width) * height;
        p.pixels.resize(n * 4);
        for (size_t i = 0; i < n; ++i) {
            p.pixels[i * 4 + 0] = 0;
            p.pixels[i * 4 + 1] = static_cast<uint8_t>(rgb[i] >> 16);
            p.pixels[i * 4 + 2] = static_cast<uint8_t>(rgb[i] >> 8);
            p.pixels[i * 4 + 3] = static_cast<uint8_t>(rgb[i]);
        }
    }
    return p;
}

// Handles empty input as FromRGB32 does; the colours lose their low bits in GRO_Pack565.
GRO_PICTURE GRO_PICTURE::FromRGB565(int32_t width, int32_t height, const uint32_t* rgb) {
    GRO_PICTURE p;
    p.bytesPerPixel = 2;
    p.width = width;
    p.height = height;
    if (width > 0 && height > 0 && rgb) {
        const size_t n = static_cast<size_t>(width) * height;
        p.pixels.resize(n * 2);
        for (size_t i = 0; i < n; ++i) {
            const uint16_t v = GRO_Pack565(static_cast<uint8_t>(rgb[i] >> 16),
                                           static_cast<uint8_t>(rgb[i] >> 8), static_cast<uint8_t>(rgb[i]));
            p.pixels[i * 2 + 0] = static_cast<uint8_t>(v);
            p.pixels[i * 2 + 1] = static_cast<uint8_t>(v >> 8);
        }
    }
    return p;
}

// Numbers colours in order of first appearance: red, blue, red gives pixels 0, 1, 0 and a palette
// of 6 bytes. *out is written only on success. Empty input succeeds with no palette, and GRO_Build
// refuses that picture later.
bool GRO_PICTURE::FromRGBPalette(int32_t width, int32_t height, const uint32_t* rgb, GRO_PICTURE* out) {
    GRO_PICTURE p;
    p.bytesPerPixel = 1;
    p.width = width;
    p.height = height;
    if (width > 0 && height > 0 && rgb) {
        const size_t n = static_cast<size_t>(width) * height;
        std::map<uint32_t, uint8_t> index;
        p.pixels.resize(n);
        for (size_t i = 0; i < n; ++i) {
            // Drops the top byte, so values that differ only there share one entry.
            const uint32_t c = rgb[i] & 0xFFFFFF;
            auto it = index.find(c);
            if (it == index.end()) {
                // Tested only for a colour not yet known, so a picture with exactly 256 colours
                // passes and the highest index, 255, still fits a byte.
                if (index.size() == GRO_MAX_PALETTE) {
                    LogError("GRO_PICTURE::FromRGBPalette: more than %d colours.", GRO_MAX_PALETTE);
                    return false;
                }
                // The argument is evaluated before the insertion, so the new index equals the
                // number of entries so far, which is where the next three palette bytes go. Map
                // and palette must grow together.
                it = index.emplace(c, static_cast<uint8_t>(index.size())).first;
                p.palette.push_back(static_cast<uint8_t>(c >> 16));
                p.palette.push_back(static_cast<uint8_t>(c >> 8));
                p.palette.push_back(static_cast<uint8_t>(c));
            }
            p.pixels[i] = it->second;
        }
    }
    *out = std::move(p);
    return true;
}

// Makes all its checks before touching *out, so a refused picture leaves the caller's bytes as
// they were.
bool GRO_Build(const GRO_PICTURE& pic, std::vector<uint8_t>* out) {
    const int32_t bpp = pic.bytesPerPixel;
    if (bpp != 1 && bpp != 2 && bpp != 4) {
        LogError("GRO_Build: unknown pixel size %d.", bpp);
        return false;
    }
    if (pic.width < 1 || pic.height < 1 || pic.width > 32767 || pic.height > 32767) {
        LogError("GRO_Build: size %d x %d outside 1 .. 32767.", pic.width, pic.height);
        return false;
    }
    const int64_t rowBytes = static_cast<int64_t>(pic.width) * bpp;
    const int64_t stride = pic.stride ? pic.stride : rowBytes;
    // The reader takes the stride as a signed 16-bit value, hence the limit. It also narrows the
    // width: at most 8191 pixels at 4 bytes each, 16383 at 2.
    if (stride < rowBytes || stride > 32767) {
        LogError("GRO_Build: stride %lld for rows of %lld bytes (at most 32767).",
                 static_cast<long long>(stride), static_cast<long long>(rowBytes));
        return false;
    }
    // Measured against packed rows, not the stride, because padding is added during the copy
    // below.
    if (static_cast<int64_t>(pic.pixels.size()) != rowBytes * pic.height) {
        LogError("GRO_Build: %zu pixel bytes for %d x %d at %d bytes per pixel.", pic.pixels.size(),
                 pic.width, pic.height, bpp);
        return false;
    }
    auto fits16 = [](int32_t v) { return v >= -32768 && v <= 32767; };
    if (!fits16(pic.x) || !fits16(pic.y) || !fits16(pic.anchorX) || !fits16(pic.anchorY)) {
        LogError("GRO_Build: position (%d, %d) or anchor (%d, %d) outside 16 bits.", pic.x, pic.y,
                 pic.anchorX, pic.anchorY);
        return false;
    }
    size_t entries = 0;
    if (bpp == 1) {
        if (pic.palette.empty() || pic.palette.size() % 3 != 0 || pic.palette.size() > 3u * GRO_MAX_PALETTE) {
            LogError("GRO_Build: palette of %zu bytes (1 .. 256 entries of 3 bytes).", pic.palette.size());
            return false;
        }
        entries = pic.palette.size() / 3;
        for (size_t i = 0; i < pic.pixels.size(); ++i) {
            if (pic.pixels[i] >= entries) {
                LogError("GRO_Build: pixel %zu uses palette entry %d of %zu.", i, pic.pixels[i], entries);
                return false;
            }
        }
    } else if (!pic.palette.empty()) {
        LogError("GRO_Build: a palette needs 1 byte per pixel.");
        return false;
    }
    const uint64_t dataBytes = static_cast<uint64_t>(stride) * pic.height;
    const uint64_t total = GRO_HEADER_SIZE + dataBytes + pic.palette.size();
    if (total > 0x7FFFFFFFu) {
        LogError("GRO_Build: object of %llu bytes is too large.", static_cast<unsigned long long>(total));
        return false;
    }
    // The zero fill supplies the row padding and the header fields not set below. h is taken
    // afterwards, since assign may move the buffer.
    out->assign(static_cast<size_t>(total), 0);
    uint8_t* h = out->data();
    PutU32(h + 0, GRO_HEADER_SIZE);
    h[4] = 1;
    h[5] = static_cast<uint8_t>(bpp);
    PutU16(h + 6, static_cast<uint32_t>(bpp * 8));
    PutU32(h + 8, static_cast<uint32_t>(total));
    PutU16(h + 12, static_cast<uint16_t>(pic.x));
    PutU16(h + 14, static_cast<uint16_t>(pic.y));
    PutU16(h + 16, static_cast<uint16_t>(pic.width));
    PutU16(h + 18, static_cast<uint16_t>(pic.height));
    PutU16(h + 20, static_cast<uint16_t>(stride));
    PutU16(h + 22, static_cast<uint32_t>(entries));
    // The palette follows the last row including its padding: 10 x 4 pixels of 1 byte with stride
    // 12 put it at 36 + 48 = 84.
    PutU32(h + 24, bpp == 1 ? static_cast<uint32_t>(GRO_HEADER_SIZE + dataBytes) : 0);
    PutU16(h + 30, static_cast<uint16_t>(pic.anchorX));
    PutU16(h + 32, static_cast<uint16_t>(pic.anchorY));
    // The source advances by rowBytes and the destination by stride, which leaves the zero padding
    // between rows.
    for (int32_t row = 0; row < pic.height; ++row) {
        const uint8_t* src = pic.pixels.data() + row * rowBytes;
        std::copy(src, src + rowBytes, h + GRO_HEADER_SIZE + row * stride);
    }
    if (bpp == 1) std::copy(pic.palette.begin(), pic.palette.end(), h + GRO_HEADER_SIZE + dataBytes);
    return true;
}

// Builds the bytes before opening the file, so a refused picture creates none.
bool GRO_Save(const GRO_PICTURE& picture, const char* path) {
    std::vector<uint8_t> bytes;
    if (!path || !GRO_Build(picture, &bytes)) return false;
    const int16_t f = OpenFile(path, BL_OPEN_NEW);
    if (f < 0) {
        LogError("GRO_Save: cannot create '%s'.", path);
        return false;
    }
    const bool ok = WriteFile(f, bytes.data(), static_cast<uint32_t>(bytes.size())) == 0;
    // Closes even after a failed write, so the handle is not leaked; a failing close also makes
    // the save fail.
    const bool closed = CloseFile(f) == 0;
    if (!ok || !closed) LogError("GRO_Save: cannot write '%s'.", path);
    return ok && closed;
}
