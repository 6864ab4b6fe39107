// One generated note of a song, and the difficulty levels that choose which notes a list holds.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace Brevik::Data {

enum class Difficulty : int32_t { SuperEasy = 0, Easy = 1, Normal = 2, Advanced = 3, SuperHard = 4, NUM_TYPE = 5 };

enum class NoteDataType : int32_t { Single = 0, Multi = 1, Slash = 2, Shake = 3 };

struct NoteData {
    float timeAppear = 0;  // seconds from the start of the song
    int32_t nodeID = 0;    // MIDI note number
    float duration = 0;    // seconds held; 0 for a tap
    int32_t stringIndex = 0;  // note number modulo 12
    int32_t noteOrder = 0;    // position in the generated list
    NoteDataType type = NoteDataType::Single;
    bool isSlash = false;
    bool isShake = false;
};

std::string_view difficultyName(Difficulty d);
// The member called `name` exactly, or nullopt.
std::optional<Difficulty> difficultyFromName(std::string_view name);
std::string_view noteDataTypeName(NoteDataType t);

}  // namespace Brevik::Data
