/*
 * Turns raw pixels into a complete PNG image in memory and, if asked, puts that image on disk in
 * one write. libpng pushes its output through a callback into the caller's vector, so encoding
 * needs no file. WriteFile opens its target only after encoding has succeeded, so a picture that
 * cannot be encoded leaves an existing file as it was.
 */
#include "Png/PngWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace png {

namespace {

void Append(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

void Flush(png_structp) {}

} // namespace

bool Encode(const uint8_t* pixels, int width, int height, Channels channels, std::vector<uint8_t>* out,
            int compression) {
    if (pixels == nullptr || out == nullptr || width <= 0 || height <= 0) return false;
    out->clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        // Reached when either create call failed; libpng accepts a null png here, so one exit
        // serves both cases.
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports its errors by a long jump back here; nothing below owns memory of its own.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out->clear();
        return false;
    }
    png_set_write_fn(png, out, Append, Flush);
    png_set_compression_level(png, compression);
    const int type = channels == Channels::kRgba ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // A Channels value is also the byte count of a pixel: an RGBA row 100 pixels wide is 400
    // bytes.
    const size_t row = static_cast<size_t>(width) * static_cast<size_t>(channels);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels + row * static_cast<size_t>(y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool WriteFile(const std::string& path, const uint8_t* pixels, int width, int height, Channels channels,
               int compression) {
    std::vector<uint8_t> bytes;
    if (!Encode(pixels, width, height, channels, &bytes, compression)) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and a failing close counts as failure because
    // buffered bytes may reach the disk only then.
    return std::fclose(f) == 0 && written;
}

} // namespace png
