// The header chunk of a MIDI content file, as the reader keeps it.
#pragma once
#include <cstdint>

#include "content/BinaryContentHelper.h"

namespace Brevik::Synth::BinaryContent {

struct BinaryContentHeader {
    int32_t deltaTicksPerQuarterNote = 0;  // low 15 bits of the division word
    BinaryContentHelper::MidiFormat MidiFormat = BinaryContentHelper::MidiFormat::SingleTrack;
    BinaryContentHelper::MidiTimeFormat TimeFormat = BinaryContentHelper::MidiTimeFormat::TicksPerBeat;

    // Formats other than 0, 1 and 2 leave the stored one as it was.
    void setMidiFormat(int format) {
        if (format >= 0 && format <= 2) MidiFormat = static_cast<BinaryContentHelper::MidiFormat>(format);
    }
};

}  // namespace Brevik::Synth::BinaryContent
