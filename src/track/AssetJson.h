// Field readers for the track's JSON data assets. Each names the file and the entry that is wrong
// ("MusicData.json: musicDatas[2].musicTimeLines[5].timeline: expected a number"), so a bad
// authored asset is found at once instead of turning into a silent zero.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Resources.h"

namespace assetjson {

// Does not return, which is why the readers below can use their iterator right after a check.
[[noreturn]] inline void fail(const std::string& origin, const std::string& where, const std::string& what) {
    throw engine::ResourceError(origin + ": " + where + ": " + what);
}

// Hands back the same value once it is known to be an object. Call it before the keyed readers: on
// anything else the key lookup finds nothing and they would report a missing key.
inline const nlohmann::json& object(const nlohmann::json& j, const std::string& origin, const std::string& where) {
    if (!j.is_object()) fail(origin, where.empty() ? "top level" : where, "expected an object");
    return j;
}

// An empty list passes, while null is rejected as not a list. The result refers into parent and
// must not outlive it.
inline const nlohmann::json& array(const nlohmann::json& parent, const char* key, const std::string& origin,
                                   const std::string& where) {
    auto it = parent.find(key);
    std::string at = where.empty() ? key : where + "." + key;
    if (it == parent.end()) fail(origin, at, "missing");
    if (!it->is_array()) fail(origin, at, "expected a list");
    return *it;
}

// Null counts as absent: an error when required, otherwise an empty string.
inline std::string string(const nlohmann::json& parent, const char* key, const std::string& origin,
                          const std::string& where, bool required) {
    auto it = parent.find(key);
    std::string at = where + "." + key;
    if (it == parent.end() || it->is_null()) {
        if (required) fail(origin, at, "missing");
        return {};
    }
    if (!it->is_string()) fail(origin, at, "expected a string");
    return it->get<std::string>();
}

// Has no default, and null fails as not a number. Integers and fractions both pass; the range is
// left to the caller.
inline double number(const nlohmann::json& parent, const char* key, const std::string& origin,
                     const std::string& where) {
    auto it = parent.find(key);
    std::string at = where.empty() ? key : where + "." + key;
    if (it == parent.end()) fail(origin, at, "missing");
    if (!it->is_number()) fail(origin, at, "expected a number");
    return it->get<double>();
}

// Absent or null reads as false, but 0, 1 or "true" in quotes is an error.
inline bool boolean(const nlohmann::json& parent, const char* key, const std::string& origin,
                    const std::string& where) {
    auto it = parent.find(key);
    if (it == parent.end() || it->is_null()) return false;
    if (!it->is_boolean()) fail(origin, where + "." + key, "expected true or false");
    return it->get<bool>();
}

// Counts from zero and nests: "musicDatas[2]" with key musicTimeLines and 5 gives
// "musicDatas[2].musicTimeLines[5]".
inline std::string index(const std::string& where, const char* key, size_t i) {
    return (where.empty() ? std::string(key) : where + "." + key) + "[" + std::to_string(i) + "]";
}

}  // namespace assetjson
