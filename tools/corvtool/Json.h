// A small JSON writer for corvtool's output: compact, with commas and escaping handled. Strings
// are taken as UTF-8; bytes that are not valid UTF-8 are written as the Latin-1 character of the
// same number (\u00XX), so that any name or text from a data file gives valid JSON.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvtool {

class Json {
public:
    Json& BeginObject();
    Json& EndObject();
    Json& BeginArray();
    Json& EndArray();
    Json& Key(std::string_view key); // inside an object, before its value
    Json& String(std::string_view s);
    Json& Int(int64_t v);
    Json& UInt(uint64_t v);
    Json& Double(double v); // non-finite numbers are written as null
    Json& Bool(bool v);
    Json& Null();
    // Key and value in one step.
    Json& Field(std::string_view key, std::string_view s) { return Key(key).String(s); }
    Json& Field(std::string_view key, int64_t v) { return Key(key).Int(v); }

    const std::string& Str() const { return out; }
    // The quoted, escaped form of s.
    static std::string Quote(std::string_view s);

private:
    void Separate();

    std::string out;
    std::vector<bool> first; // per open container: no element written yet
    bool afterKey = false;
};

} // namespace corvtool
