// Bounded reading and writing of the fields of a message: integers in network byte order (big
// endian) and strings with a one- or two-byte length. A reader never reads past its buffer: a
// field that does not fit, or a string longer than the caller allows, marks the reader as failed
// with the reason, every later field reads as zero, and the caller checks Ok() once at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace net {

class ByteWriter {
public:
    void U8(uint32_t v) { bytes_.push_back(static_cast<uint8_t>(v)); }
    void U16(uint32_t v);
    void U32(uint32_t v);
    void I8(int32_t v) { U8(static_cast<uint32_t>(v) & 0xFF); }
    void I16(int32_t v) { U16(static_cast<uint32_t>(v) & 0xFFFF); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    // A string of at most 255 bytes (longer ones are cut) with a one-byte length.
    void Str8(const std::string& s);
    // Raw bytes, no length.
    void Bytes(const void* data, size_t n);
    const std::vector<uint8_t>& Data() const { return bytes_; }
    std::vector<uint8_t>& Data() { return bytes_; }
    size_t Size() const { return bytes_.size(); }

private:
    std::vector<uint8_t> bytes_;
};

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint32_t U8();
    uint32_t U16();
    uint32_t U32();
    int32_t I8() { return static_cast<int8_t>(U8()); }
    int32_t I16() { return static_cast<int16_t>(U16()); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    // A one-byte-length string; fails when it is longer than maxLength or holds a control
    // character (below 0x20, or 0x7F).
    std::string Str8(size_t maxLength);
    // n raw bytes into out; fails when fewer are left.
    bool Bytes(void* out, size_t n);
    // A value that must lie in lo..hi; fails (with what as the reason) otherwise.
    int32_t Range(int32_t value, int32_t lo, int32_t hi, const char* what);
    // Fails with reason unless every byte was read.
    bool End();
    void Fail(const char* reason);
    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    size_t Left() const { return ok() ? size_ - pos_ : 0; }

private:
    bool ok() const { return error_.empty(); }
    bool Need(size_t n);
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    std::string error_;
};

} // namespace net
