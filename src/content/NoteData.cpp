/*
 * Maps the difficulty and note type enums to their names through tables indexed by the enum's
 * value, so the order of each table must follow its enumerators.
 */
#include "content/NoteData.h"

#include <array>

namespace Brevik::Data {
namespace {
constexpr std::array<std::string_view, 6> kDifficultyNames = {"SuperEasy", "Easy",      "Normal",
                                                              "Advanced",  "SuperHard", "NUM_TYPE"};
constexpr std::array<std::string_view, 4> kTypeNames = {"Single", "Multi", "Slash", "Shake"};
}  // namespace

std::string_view difficultyName(Difficulty d) {
    auto i = static_cast<size_t>(d);
    // The cast makes a negative value huge, so this one test rejects both ends: -1 and 6 both give
    // an empty name.
    return i < kDifficultyNames.size() ? kDifficultyNames[i] : "";
}

std::optional<Difficulty> difficultyFromName(std::string_view name) {
    for (size_t i = 0; i < kDifficultyNames.size(); ++i)
        if (kDifficultyNames[i] == name) return static_cast<Difficulty>(i);
    return std::nullopt;
}

std::string_view noteDataTypeName(NoteDataType t) {
    auto i = static_cast<size_t>(t);
    return i < kTypeNames.size() ? kTypeNames[i] : "";
}

}  // namespace Brevik::Data
