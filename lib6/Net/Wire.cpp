/*
 * Writes and reads the fields of a message as big-endian bytes. The writer only appends to its
 * buffer. Each read goes through Need, which checks the room left before pos_ moves; the first
 * failure sets error_, and from then on reads give zero or empty values. A caller can so read a
 * whole message in order and look at the result once, after End.
 */
#include "Net/Wire.h"

#include <cstring>

namespace net {

void ByteWriter::U16(uint32_t v) {
    U8(v >> 8);
    U8(v);
}

void ByteWriter::U32(uint32_t v) {
    U8(v >> 24);
    U8(v >> 16);
    U8(v >> 8);
    U8(v);
}

void ByteWriter::Str8(const std::string& s) {
    const size_t n = s.size() > 255 ? 255 : s.size();
    U8(static_cast<uint32_t>(n));
    Bytes(s.data(), n);
}

void ByteWriter::Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + n);
}

bool ByteReader::Need(size_t n) {
    if (!ok()) return false;
    // pos_ never passes size_, so this difference cannot wrap, whereas pos_ + n could for a huge
    // n.
    if (size_ - pos_ < n) {
        Fail("message ends inside a field");
        return false;
    }
    return true;
}

uint32_t ByteReader::U8() {
    if (!Need(1)) return 0;
    return data_[pos_++];
}

uint32_t ByteReader::U16() {
    if (!Need(2)) return 0;
    const uint32_t v = static_cast<uint32_t>(data_[pos_]) << 8 | data_[pos_ + 1];
    pos_ += 2;
    return v;
}

uint32_t ByteReader::U32() {
    if (!Need(4)) return 0;
    const uint32_t v = static_cast<uint32_t>(data_[pos_]) << 24 |
                       static_cast<uint32_t>(data_[pos_ + 1]) << 16 |
                       static_cast<uint32_t>(data_[pos_ + 2]) << 8 | data_[pos_ + 3];
    pos_ += 4;
    return v;
}

std::string ByteReader::Str8(size_t maxLength) {
    const size_t n = U8();
    if (!ok()) return {};
    if (n > maxLength) {
        Fail("text longer than allowed");
        return {};
    }
    if (!Need(n)) return {};
    std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) {
            Fail("control character in a text");
            return {};
        }
    return s;
}

bool ByteReader::Bytes(void* out, size_t n) {
    if (!Need(n)) return false;
    std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
}

// A failed reader gives lo, so the caller still gets a value within the bounds: with 1..8, a U8
// that failed and returned 0 yields 1.
int32_t ByteReader::Range(int32_t value, int32_t lo, int32_t hi, const char* what) {
    if (ok() && (value < lo || value > hi)) Fail(what);
    return ok() ? value : lo;
}

bool ByteReader::End() {
    if (ok() && pos_ != size_) Fail("bytes after the last field");
    return ok();
}

// Keeps the first reason, as later ones merely follow from it. The reason must not be empty,
// because an empty error_ means no failure.
void ByteReader::Fail(const char* reason) {
    if (ok()) error_ = reason;
}

} // namespace net
