// The content library's entry point: decrypts a song content file, reads it and generates the
// notes of one difficulty, all before it returns.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "content/NoteData.h"

namespace Brevik::Content {

class NoteGeneration {
public:
    using NoteDataCallback = std::function<void(const std::vector<Data::NoteData>& notes)>;
    using ErrorLog = std::function<void(const std::string& message)>;

    // Throws ContentDecryptionError, MidiLoadError or NoteGenerationError; empty content goes to
    // `errorLog`. Either callback may be empty.
    static void LoadFileContent(std::span<const uint8_t> data, Data::Difficulty difficulty,
                                const NoteDataCallback& callbackNoteData, const ErrorLog& errorLog);
};

}  // namespace Brevik::Content
