/*
 * Decrypts the content bytes first and hands the plain result to a generator that lives only for
 * this call. Exceptions from either step pass straight to the caller.
 */
#include "content/NoteGeneration.h"

#include "content/ContentNoteGenerator.h"
#include "content/CryptoHelper.h"

namespace Brevik::Content {

void NoteGeneration::LoadFileContent(std::span<const uint8_t> data, Data::Difficulty difficulty,
                                     const NoteDataCallback& callbackNoteData, const ErrorLog& errorLog) {
    CryptoHelper::Bytes plain = CryptoHelper::DeCryptContentFile(data);
    ContentNoteGenerator generator;
    // Invoking an empty std::function throws, so the wrappers below test the caller's callbacks
    // first.
    generator.GenerateNotes(
        plain, difficulty, [](float, const std::vector<Data::NoteData>&) {},
        [&](const std::vector<Data::NoteData>& notes) {
            if (callbackNoteData) callbackNoteData(notes);
        },
        [&](const std::string& message) {
            if (errorLog) errorLog(message);
        });
}

}  // namespace Brevik::Content
