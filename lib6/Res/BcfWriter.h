// BCF_WRITER: builds container files that FCF_LIBRARY reads back entry for entry: the header
// with the magic and version, one 39-byte descriptive header per entry, the entry data in order
// and the offset table. It refuses what the reader cannot read back: an entry without bytes
// (its item could not be made), a name of 24 characters or more or with a zero byte, and an
// image beyond 2 GiB - 1 (file lengths are 32-bit signed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BCF_WRITER_ENTRY {
    std::string name; // at most 23 characters
    int32_t attr1 = 0;
    int32_t attr2 = 0;
    int32_t attr3 = 0;
    int16_t attr4 = 0;
    uint8_t attr5 = 0;
    std::vector<uint8_t> data;
};

class BCF_WRITER {
public:
    // False (logged) when the entry cannot be written.
    bool Add(BCF_WRITER_ENTRY entry);
    bool Add(const std::string& name, const void* data, size_t size);
    // The file image; false (logged) when it would be too large.
    bool Build(std::vector<uint8_t>* image) const;
    bool Save(const char* path) const;
    size_t Count() const { return entries.size(); }
    void Clear() {
        entries.clear();
        total = 0;
    }

private:
    std::vector<BCF_WRITER_ENTRY> entries;
    uint64_t total = 0; // bytes of entry data
};
