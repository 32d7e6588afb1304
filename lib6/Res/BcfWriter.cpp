/*
 * Collects named entries in memory and lays them out as one container image. Add checks an entry
 * and keeps a running byte total, Build turns the list and that total into the image, and Save
 * writes a built image to disk. Build changes nothing in the writer, so entries can be added
 * afterwards and the image built again.
 */
#include "Res/BcfWriter.h"

#include "Base/LogSys.h"
#include "Res/Fcf.h"
#include "Res/FileLoad.h"

#include <cstring>

bool BCF_WRITER::Add(BCF_WRITER_ENTRY entry) {
    if (entry.data.empty()) {
        LogError("BCF_WRITER::Add, entry %zu ('%s') has no bytes.", entries.size(), entry.name.c_str());
        return false;
    }
    // The name field holds BCF_NAME_SIZE bytes including a terminating zero, so a zero byte inside
    // a name would cut it short on reading.
    if (entry.name.size() >= static_cast<size_t>(BCF_NAME_SIZE) ||
        entry.name.find('\0') != std::string::npos) {
        LogError("BCF_WRITER::Add, entry %zu: name '%s' longer than %d characters or with a zero byte.",
                 entries.size(), entry.name.c_str(), BCF_NAME_SIZE - 1);
        return false;
    }
    // The size is taken before the move, because the entry's vector can no longer be relied on
    // afterwards.
    total += entry.data.size();
    entries.push_back(std::move(entry));
    return true;
}

bool BCF_WRITER::Add(const std::string& name, const void* data, size_t size) {
    BCF_WRITER_ENTRY e;
    e.name = name;
    // Null data or a size of 0 leaves the vector empty, and the other Add then logs and refuses
    // the entry.
    if (data != nullptr && size > 0)
        e.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return Add(std::move(e));
}

bool BCF_WRITER::Build(std::vector<uint8_t>* image) const {
    if (image == nullptr) return false;
    const uint64_t n = entries.size();
    // All positions follow from the entry count and total. Two entries of 5 and 3 bytes start at
    // dataStart and dataStart + 5, the offset table starts at d = dataStart + 8, and the image
    // ends 8 bytes later. The sums are 64-bit so that the limit is tested before anything is
    // narrowed.
    const uint64_t dataStart = BCF_FILE_HEADER_SIZE + BCF_ENTRY_HEADER_SIZE * n;
    const uint64_t d = dataStart + total;
    const uint64_t length = d + 4 * n;
    if (length > 0x7FFFFFFFu) {
        LogError("BCF_WRITER::Build, %llu bytes exceed the largest container.",
                 static_cast<unsigned long long>(length));
        return false;
    }
    // The zero fill also pads each name field, so the memcpy of a short name needs no terminator
    // of its own.
    image->assign(static_cast<size_t>(length), 0);
    uint8_t* p = image->data();
    FILE_PutU32(p, static_cast<uint32_t>(d));
    std::memcpy(p + 4, "QUI-BCF", 8);
    p[12] = 0;
    p[13] = 1;
    uint64_t offset = dataStart;
    for (size_t i = 0; i < entries.size(); ++i) {
        const BCF_WRITER_ENTRY& e = entries[i];
        uint8_t* h = p + BCF_FILE_HEADER_SIZE + static_cast<size_t>(BCF_ENTRY_HEADER_SIZE) * i;
        std::memcpy(h, e.name.data(), e.name.size());
        FILE_PutU32(h + 24, static_cast<uint32_t>(e.attr1));
        FILE_PutU32(h + 28, static_cast<uint32_t>(e.attr2));
        FILE_PutU32(h + 32, static_cast<uint32_t>(e.attr3));
        FILE_PutU16(h + 36, static_cast<uint16_t>(e.attr4));
        h[38] = e.attr5;
        std::memcpy(p + offset, e.data.data(), e.data.size());
        FILE_PutU32(p + d + 4 * i, static_cast<uint32_t>(offset));
        offset += e.data.size();
    }
    return true;
}

bool BCF_WRITER::Save(const char* path) const {
    std::vector<uint8_t> image;
    if (!Build(&image)) return false;
    // The cast cannot overflow, since Build refuses images above 0x7FFFFFFF bytes.
    return FILE_Save(path, image.data(), static_cast<int32_t>(image.size())) >= 0;
}
