// Numbers in debug log lines, written the shortest way that reads back as the same value
// ("0.3", "12.083", "7"), so the lines stay short and tests can match them exactly.
#pragma once
#include <charconv>
#include <string>

inline std::string logNumber(float value) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}
