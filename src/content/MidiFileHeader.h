// The header chunk of a MIDI content file, as the reader keeps it.
#pragma once
#include <cstdint>

#include "content/MidiEnums.h"

namespace Brevik::Synth::Midi {

struct MidiFileHeader {
    int32_t deltaTicksPerQuarterNote = 0;  // low 15 bits of the division word
    MidiEnums::MidiFormat MidiFormat = MidiEnums::MidiFormat::SingleTrack;
    MidiEnums::MidiTimeFormat TimeFormat = MidiEnums::MidiTimeFormat::TicksPerBeat;

    // Formats other than 0, 1 and 2 leave the stored one as it was.
    void setMidiFormat(int format) {
        if (format >= 0 && format <= 2) MidiFormat = static_cast<MidiEnums::MidiFormat>(format);
    }
};

}  // namespace Brevik::Synth::Midi
