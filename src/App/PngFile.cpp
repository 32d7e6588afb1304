/*
 * Writes an RGB picture to a PNG file through libpng. Each way out after the file is opened closes
 * it, and the libpng structures are destroyed on success and failure alike.
 */
#include "App/PngFile.h"

#include "Platform/Base/PlatBase.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

bool WritePngRgb(const char* path, const uint8_t* rgb, int w, int h) {
    if (path == nullptr || rgb == nullptr || w <= 0 || h <= 0) return false;
    std::FILE* f = std::fopen(plat::ResolvePath(path).c_str(), "wb");
    if (f == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // Covers both failures: when png could not be made, info is null as well.
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(f);
        return false;
    }
    // libpng reports its errors by a long jump back here; nothing below owns memory of its own.
    if (setjmp(png_jmpbuf(png))) {
        // png, info and f are not changed after setjmp, so they still hold their values after a
        // long jump.
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 3); // quick: frame dumps are taken while the game runs
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The offset is computed as size_t; at width 800, row 2 starts at byte 2 * 800 * 3 = 4800.
    for (int y = 0; y < h; ++y)
        png_write_row(png, const_cast<png_bytep>(rgb + static_cast<size_t>(y) * w * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered bytes, so a write error may show only here.
    return std::fclose(f) == 0;
}
