// corvtool's and the programs' JSON answers in tests, read with nlohmann-json: a value that is
// missing or of another kind fails the test (and gives a stand-in), it is never taken for absent.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace corvtest {

// The document; a failure (and null) when the text is not JSON.
inline nlohmann::json ParseJson(const std::string& text) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        ADD_FAILURE() << "not JSON: " << text;
        return nullptr;
    }
    return j;
}

// The integer at a JSON pointer ("/walk/shortest"); a failure (and -1) when there is none.
inline int JsonInt(const std::string& text, const std::string& pointer) {
    const nlohmann::json j = ParseJson(text);
    const nlohmann::json::json_pointer at(pointer);
    if (!j.contains(at) || !j.at(at).is_number_integer()) {
        ADD_FAILURE() << "no integer at " << pointer << " in " << text;
        return -1;
    }
    return j.at(at).get<int>();
}

} // namespace corvtest
