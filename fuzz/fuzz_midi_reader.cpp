// Feeds arbitrary bytes to the MIDI content reader, then combines and queries what it read.
#include <cstddef>
#include <cstdint>

#include "content/BinaryContentFile.h"

using namespace Brevik::Synth::BinaryContent;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        BinaryContentFile file(std::span<const uint8_t>(data, size));
        if (BinaryContentTrack* combined = file.CombinedTrack()) {
            size_t total = 0;
            for (const auto& t : file.tracks) total += t.midiEvents.size();
            if (combined->midiEvents.size() != total) __builtin_trap();
            for (BinaryContentEvent ev : combined->midiEvents)
                if (!file.locate(ev)) __builtin_trap();
        }
        auto notes = file.getAllMidiEventsofType(MidiChannelEvent::Note_On, MidiMetaEvent::None, false);
        auto tempos = file.getAllMidiEventsofType(MidiChannelEvent::None, MidiMetaEvent::Tempo, true);
        for (BinaryContentEvent ev : tempos)
            for (size_t i = 0; i < ev.Parameters().size(); ++i) (void)ev.Parameters()[i];
        (void)notes;
    } catch (const MidiLoadError&) {
    }
    return 0;
}
