// Little-endian byte buffers for the generator's own encoders (sample entries, graphic objects).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace datagen {

using Bytes = std::vector<uint8_t>;

// Keeps the low 8 bits of v: 0x1FF is stored as FF, with no range check.
inline void PutU8(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
}
// Low byte first, and bits above 15 are dropped: 0x12345 is stored as 45 23.
inline void PutU16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutU32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The conversion to unsigned is modulo 2^32, so the low half is the two's complement form: -2
// becomes 0xFFFFFFFE and is stored as FE FF.
inline void PutI16(Bytes& b, int32_t v) {
    PutU16(b, static_cast<uint32_t>(v));
}
inline void PutI32(Bytes& b, int32_t v) {
    PutU32(b, static_cast<uint32_t>(v));
}
// p must not point into b, as the insert may reallocate the storage it reads from.
inline void PutBytes(Bytes& b, const void* p, size_t n) {
    const auto* c = static_cast<const uint8_t*>(p);
    b.insert(b.end(), c, c + n);
}
inline void PutZeros(Bytes& b, size_t n) {
    b.insert(b.end(), n, 0);
}

inline uint16_t GetU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// Each byte is widened before its shift; a promoted int would overflow for a top byte of 0x80 or
// more. Four bytes must be readable at p.
inline uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline int16_t GetI16(const uint8_t* p) {
    return static_cast<int16_t>(GetU16(p));
}
inline int32_t GetI32(const uint8_t* p) {
    return static_cast<int32_t>(GetU32(p));
}

// 64-bit FNV-1a; stable across runs and builds (used for stamps and seeds).
inline uint64_t Hash64(const void* data, size_t n, uint64_t h = 1469598103934665603ULL) {
    const auto* c = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= c[i];
        h *= 1099511628211ULL;
    }
    return h;
}
// Passing an earlier result as h continues that hash, so hashing "a" and then "b" gives the value
// of "ab".
inline uint64_t Hash64(const std::string& s, uint64_t h = 1469598103934665603ULL) {
    return Hash64(s.data(), s.size(), h);
}

} // namespace datagen
