// The game's shipped data, by path under the assets folder: "WayData/level7" is the text asset
// <assets>/WayData/level7.txt, "MusicData" the data asset <assets>/MusicData.json. A missing asset
// is none (the caller stops what it was doing); a data asset that is there but broken is an error.
#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// A present asset that cannot be used; the message names the file (and the line for JSON).
class ResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace resources {

// <assets folder>/relative. Throws PathError when there is no assets folder.
std::string assetPath(std::string_view relative);

// Contents of <assets>/path.txt, or std::nullopt when there is no such file.
std::optional<std::string> loadText(std::string_view path);

// <assets>/path.json parsed, or std::nullopt when there is no such file; throws ResourceError
// naming the file and line when it does not parse.
std::optional<nlohmann::json> loadJson(std::string_view path);

// Parses JSON text; `origin` names it in the error (a file path). Shared with other readers of
// JSON files so every parse error reads the same.
nlohmann::json parseJson(const std::string& text, const std::string& origin);

}  // namespace resources
}  // namespace engine
