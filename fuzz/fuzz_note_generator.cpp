// Runs the note generator on arbitrary plain content, for one difficulty chosen by the first byte.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "content/MidiReader.h"
#include "content/ContentNoteGenerator.h"
#include "engine/Log.h"

using namespace Brevik::Content;
using Brevik::Data::Difficulty;
using Brevik::Data::NoteData;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::log::setStderrEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An empty input has no byte to choose a difficulty with, and size - 1 below would wrap to a
    // huge span length.
    if (size == 0) return 0;
    // The remainder keeps the difficulty within 0 to 5: a first byte of 200 gives 2, since 200 =
    // 33 * 6 + 2.
    auto difficulty = static_cast<Difficulty>(data[0] % 6);
    size_t completed = 0;
    try {
        ContentNoteGenerator().GenerateNotes(
            std::span<const uint8_t>(data + 1, size - 1), difficulty, nullptr,
            [&](const std::vector<NoteData>& notes) {
                completed = notes.size() + 1;
                // Each note must carry its own position as its order and a string index from 0 to
                // 11. The duration test is negated so that a NaN, which fails every comparison,
                // traps as well as a negative value.
                for (size_t i = 0; i < notes.size(); ++i)
                    if (notes[i].noteOrder != static_cast<int32_t>(i) || notes[i].stringIndex < 0 ||
                        notes[i].stringIndex > 11 || !(notes[i].duration >= 0))
                        __builtin_trap();
            },
            nullptr);
    } catch (const Brevik::Synth::Midi::MidiLoadError&) {
    } catch (const NoteGenerationError&) {
    }
    (void)completed;
    return 0;
}
