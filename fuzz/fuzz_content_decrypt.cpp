// The content entry point under arbitrary input. An odd first byte decrypts the rest as it stands
// (almost always a decryption error); an even one encrypts the rest first, so valid ciphertext of
// arbitrary plain content reaches the reader and the note generator, and must round-trip exactly.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "content/BinaryContentFile.h"
#include "content/ContentNoteGenerator.h"
#include "content/CryptoHelper.h"
#include "content/NoteGeneration.h"
#include "engine/Log.h"

using namespace Brevik::Content;
using Brevik::Data::Difficulty;
using Brevik::Data::NoteData;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::log::setStderrEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::span<const uint8_t> rest(data + 1, size - 1);
    auto difficulty = static_cast<Difficulty>((data[0] >> 1) % 6);
    CryptoHelper::Bytes sealed;
    if (data[0] & 1) {
        sealed.assign(rest.begin(), rest.end());
    } else {
        sealed = CryptoHelper::EnCryptContentFile(rest);
        CryptoHelper::Bytes back = CryptoHelper::DeCryptContentFile(sealed);
        if (back.size() != rest.size() || !std::equal(back.begin(), back.end(), rest.begin())) __builtin_trap();
    }
    try {
        NoteGeneration::LoadFileContent(sealed, difficulty, [](const std::vector<NoteData>&) {},
                                        [](const std::string&) {});
    } catch (const ContentDecryptionError&) {
    } catch (const Brevik::Synth::BinaryContent::MidiLoadError&) {
    } catch (const NoteGenerationError&) {
    }
    return 0;
}
