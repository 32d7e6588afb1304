/*
 * Makes room codes and seat tokens from the system's random generator, and checks and converts
 * their text forms. Codes go out as letters and come back through NormalizeRoomCode; tokens are
 * kept as bytes, compared with SameToken and written as hex. Nothing is shared between calls, and
 * failure shows as an empty string or false.
 */
#include "Netplay/RoomCode.h"

#include <cctype>
#include <cstring>

#include "Platform/Base/PlatNet.h"

namespace netplay {

std::string NewRoomCode() {
    const size_t letters = std::strlen(kRoomCodeLetters);
    std::string code;
    while (static_cast<int>(code.size()) < kRoomCodeLength) {
        uint8_t b[16];
        if (!plat::SecureRandom(b, sizeof b)) return {};
        // Rejection sampling keeps every letter equally likely.
        const unsigned limit = 256 - 256 % letters;
        // The 18 letters give a limit of 256 - 4 = 252, so bytes 252 to 255 are skipped; 37 gives
        // 37 % 18 = 1, the letter C.
        for (uint8_t v : b)
            if (v < limit && static_cast<int>(code.size()) < kRoomCodeLength)
                code += kRoomCodeLetters[v % letters];
    }
    return code;
}

bool NormalizeRoomCode(const std::string& typed, std::string* out) {
    if (static_cast<int>(typed.size()) != kRoomCodeLength) return false;
    std::string code;
    for (char c : typed) {
        const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // strchr also finds the terminating null, so a null character needs its own test.
        if (!std::strchr(kRoomCodeLetters, u) || u == 0) return false;
        code += u;
    }
    if (out) *out = code;
    return true;
}

bool NewToken(Token& token) {
    return plat::SecureRandom(token.data(), token.size());
}

bool SameToken(const Token& a, const Token& b) {
    uint8_t diff = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<uint8_t>(a[i] ^ b[i]);
    return diff == 0;
}

std::string TokenHex(const Token& t) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (uint8_t b : t) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

bool TokenFromHex(const std::string& hex, Token& t) {
    if (hex.size() != t.size() * 2) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // Bytes are written as they are read, so after false t may be partly overwritten.
    for (size_t i = 0; i < t.size(); ++i) {
        const int hi = nibble(hex[2 * i]), lo = nibble(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        t[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return true;
}

} // namespace netplay
