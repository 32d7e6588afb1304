// Checks shared by the BCF fuzz targets: what a successful load must hold.
#pragma once

#include "FuzzCommon.h"
#include "Res/BcfWriter.h"
#include "Res/Fcf.h"

#include <cstring>
#include <vector>

namespace fuzzfmt {

// Every item lies inside the library's own memory and matches the entry's bytes in the image.
inline void CheckAgainstImage(const FCF_LIBRARY& lib, const uint8_t* image, size_t size, int32_t first = 0,
                              int32_t count = -1) {
    FUZZ_CHECK(size >= 4);
    const uint32_t d = FILE_GetU32(image);
    FUZZ_CHECK(d <= size);
    FUZZ_CHECK(lib.Count() == lib.EntryCount());
    FUZZ_CHECK(static_cast<uint64_t>(lib.EntryCount()) == (size - d) / 4);
    if (count < 0) count = lib.EntryCount() - first;
    for (int32_t i = first; i < first + count; ++i) {
        const uint32_t off = FILE_GetU32(image + d + 4 * static_cast<size_t>(i));
        const int32_t n = lib.GetEntrySize(i);
        FUZZ_CHECK(n >= 0 && off + static_cast<uint64_t>(n) <= d);
        const void* item = lib.GetItem(i);
        FUZZ_CHECK(item != nullptr);
        FUZZ_CHECK(std::memcmp(item, image + off, static_cast<size_t>(n)) == 0);
    }
}

// Writes the loaded entries again (when the writer accepts them all) and reads them back.
inline void CheckRewrite(const FCF_LIBRARY& lib) {
    BCF_WRITER w;
    for (int32_t i = 0; i < lib.EntryCount(); ++i) {
        const BCF_ENTRY* e = lib.GetEntryInfo(i);
        BCF_WRITER_ENTRY we;
        we.name.assign(e->name, strnlen(e->name, BCF_NAME_SIZE));
        we.attr1 = e->attr1;
        we.attr2 = e->attr2;
        we.attr3 = e->attr3;
        we.attr4 = e->attr4;
        we.attr5 = e->attr5;
        const auto* p = static_cast<const uint8_t*>(lib.GetItem(i));
        we.data.assign(p, p + e->size);
        if (!w.Add(std::move(we))) return; // zero-size entries or full-length names: nothing to compare
    }
    std::vector<uint8_t> image;
    FUZZ_CHECK(w.Build(&image));
    FCF_LIBRARY back;
    FUZZ_CHECK(back.LoadFromMemory(image.data(), static_cast<int32_t>(image.size()), FCF_BLOCKMEM) == 0);
    FUZZ_CHECK(back.EntryCount() == lib.EntryCount());
    for (int32_t i = 0; i < lib.EntryCount(); ++i) {
        const BCF_ENTRY* a = lib.GetEntryInfo(i);
        const BCF_ENTRY* b = back.GetEntryInfo(i);
        FUZZ_CHECK(a->size == b->size && a->attr1 == b->attr1 && a->attr2 == b->attr2 &&
                   a->attr3 == b->attr3 && a->attr4 == b->attr4 && a->attr5 == b->attr5);
        // Names are text: what follows a zero byte in the file is not part of them.
        const size_t len = strnlen(a->name, BCF_NAME_SIZE);
        FUZZ_CHECK(strnlen(b->name, BCF_NAME_SIZE) == len && std::memcmp(a->name, b->name, len) == 0);
        FUZZ_CHECK(std::memcmp(lib.GetItem(i), back.GetItem(i), static_cast<size_t>(a->size)) == 0);
    }
}

} // namespace fuzzfmt
