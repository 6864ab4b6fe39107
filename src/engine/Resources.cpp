#include "engine/Resources.h"

#include <algorithm>

#include "engine/Files.h"
#include "engine/Paths.h"

namespace engine::resources {

std::string assetPath(std::string_view relative) {
    std::string base = paths::assetsFolder();
    if (relative.empty()) return base;
    return base + "/" + std::string(relative);
}

std::optional<std::string> loadText(std::string_view path) {
    // Stays outside the try, so a missing assets folder surfaces as its own error, not as a
    // ResourceError.
    std::string file = assetPath(path) + ".txt";
    try {
        return files::readWhole(file);
    } catch (const FileError& e) {
        throw ResourceError(e.what());
    }
}

nlohmann::json parseJson(const std::string& text, const std::string& origin) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // e.byte counts from 1 and points at the offending character.
        size_t end = std::min(text.size(), e.byte > 0 ? static_cast<size_t>(e.byte - 1) : size_t{0});
        int line = 1;
        for (size_t i = 0; i < end; ++i)
            if (text[i] == '\n') ++line;
        throw ResourceError(origin + ": line " + std::to_string(line) + ": " + e.what());
    } catch (const nlohmann::json::exception& e) {
        // A number too large for a double (1e999) and the like: no position is given, so the
        // line is that of the text the message quotes, when it quotes one.
        const std::string what = e.what();
        std::string where;
        const size_t open = what.find('\''), close = open == std::string::npos ? open : what.find('\'', open + 1);
        if (close != std::string::npos && close > open + 1) {
            const size_t at = text.find(what.substr(open + 1, close - open - 1));
            if (at != std::string::npos)
                where = ": line " + std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
        }
        throw ResourceError(origin + where + ": " + what);
    }
}

std::optional<nlohmann::json> loadJson(std::string_view path) {
    std::string file = assetPath(path) + ".json";
    std::optional<std::string> text;
    try {
        text = files::readWhole(file);
    } catch (const FileError& e) {
        throw ResourceError(e.what());
    }
    if (!text) return std::nullopt;
    return parseJson(*text, file);
}

}  // namespace engine::resources
