/*
 * Builds a JSON document as one growing string, written strictly from left to right. Keys, values
 * and opening brackets first go through Separate, which decides about the comma from a stack with
 * one flag per open container and a mark left by the last key. Callers keep the structure right:
 * each Begin needs its matching End, and each key exactly one value after it.
 */
#include "Json.h"

#include <cmath>
#include <cstdio>

namespace corvtool {

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0.
size_t Utf8Length(std::string_view s, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    uint32_t cp = 0;
    // C0 and C1 could only begin overlong forms, and lead bytes above F4 only code points past
    // 10FFFF.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A9 starts with 3 and gives (3 << 6) | 29 hex =
        // E9.
        cp = (cp << 6) | (cc & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0; // overlong forms and surrogates
    return n;
}

} // namespace

std::string Json::Quote(std::string_view s) {
    std::string q;
    q.reserve(s.size() + 2);
    q += '"';
    char buf[8];
    for (size_t i = 0; i < s.size();) {
        // Where char is signed, bytes from 80 hex up would compare as negative and be taken for
        // ASCII.
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            switch (c) {
            case '"':
                q += "\\\"";
                break;
            case '\\':
                q += "\\\\";
                break;
            case '\b':
                q += "\\b";
                break;
            case '\f':
                q += "\\f";
                break;
            case '\n':
                q += "\\n";
                break;
            case '\r':
                q += "\\r";
                break;
            case '\t':
                q += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    std::snprintf(buf, sizeof(buf), "\\u%04x", c);
                    q += buf;
                } else {
                    q += static_cast<char>(c);
                }
            }
            ++i;
            continue;
        }
        const size_t n = Utf8Length(s, i);
        if (n == 0) {
            std::snprintf(buf, sizeof(buf), "\\u%04x", c);
            q += buf;
            ++i;
        } else {
            q.append(s.substr(i, n));
            i += n;
        }
    }
    q += '"';
    return q;
}

// In {"a":1,"b":2} the key a finds its container's flag set and clears it, the 1 sees afterKey and
// adds nothing, and the key b finds the flag cleared and writes the comma. At the top level the
// stack is empty and no comma is written.
void Json::Separate() {
    if (afterKey) {
        afterKey = false;
        return;
    }
    if (!first.empty()) {
        if (!first.back()) out += ',';
        first.back() = false;
    }
}

Json& Json::BeginObject() {
    Separate();
    out += '{';
    // Pushed after Separate, which must still see the parent's flag to count this object as the
    // parent's element.
    first.push_back(true);
    return *this;
}

Json& Json::EndObject() {
    out += '}';
    first.pop_back();
    return *this;
}

Json& Json::BeginArray() {
    Separate();
    out += '[';
    first.push_back(true);
    return *this;
}

Json& Json::EndArray() {
    out += ']';
    first.pop_back();
    return *this;
}

Json& Json::Key(std::string_view key) {
    Separate();
    out += Quote(key);
    out += ':';
    afterKey = true;
    return *this;
}

Json& Json::String(std::string_view s) {
    Separate();
    out += Quote(s);
    return *this;
}

Json& Json::Int(int64_t v) {
    Separate();
    out += std::to_string(v);
    return *this;
}

Json& Json::UInt(uint64_t v) {
    Separate();
    out += std::to_string(v);
    return *this;
}

Json& Json::Double(double v) {
    Separate();
    if (!std::isfinite(v)) {
        out += "null";
        return *this;
    }
    char buf[32];
    // 17 significant digits let any double be read back exactly, at the price of output such as
    // 0.10000000000000001 for 0.1.
    std::snprintf(buf, sizeof(buf), "%.17g", v);
    out += buf;
    return *this;
}

Json& Json::Bool(bool v) {
    Separate();
    out += v ? "true" : "false";
    return *this;
}

Json& Json::Null() {
    Separate();
    out += "null";
    return *this;
}

} // namespace corvtool
