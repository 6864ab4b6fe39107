// The content entry point under arbitrary input. An odd first byte decrypts the rest as it stands
// (almost always a decryption error); an even one encrypts the rest first, so valid ciphertext of
// arbitrary plain content reaches the reader and the note generator, and must round-trip exactly.
// Either way the piecewise decryption (pieces of 1 to 16 blocks and a byte, from the first byte's
// top bits) must give the same bytes, or fail where the whole-buffer one fails.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "content/MidiReader.h"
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

namespace {

// `sealed` through the stream in pieces of `piece` bytes; std::nullopt where it throws.
std::optional<CryptoHelper::Bytes> inPieces(const CryptoHelper::Bytes& sealed, size_t piece) {
    try {
        ContentDecryptStream stream;
        CryptoHelper::Bytes out, buffer(piece + CryptoHelper::kBlockSize);
        for (size_t at = 0; at < sealed.size(); at += piece) {
            size_t got = stream.update({sealed.data() + at, std::min(piece, sealed.size() - at)}, buffer.data());
            out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
        }
        size_t last = stream.finish(buffer.data());
        out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(last));
        return out;
    } catch (const ContentDecryptionError&) {
        return std::nullopt;
    }
}

std::optional<CryptoHelper::Bytes> whole(const CryptoHelper::Bytes& sealed) {
    try {
        return CryptoHelper::DeCryptContentFile(sealed);
    } catch (const ContentDecryptionError&) {
        return std::nullopt;
    }
}

}  // namespace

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
    if (inPieces(sealed, CryptoHelper::kBlockSize * ((data[0] >> 4) + 1) + 1) != whole(sealed)) __builtin_trap();
    try {
        NoteGeneration::LoadFileContent(sealed, difficulty, [](const std::vector<NoteData>&) {},
                                        [](const std::string&) {});
    } catch (const ContentDecryptionError&) {
    } catch (const Brevik::Synth::Midi::MidiLoadError&) {
    } catch (const NoteGenerationError&) {
    }
    return 0;
}
