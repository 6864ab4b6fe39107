/*
 * Turns MIDI enum values into their names for display. Both event lookups use the enumerator's
 * numeric value as an index into a table, so the tables must list names in the enumerators'
 * numeric order.
 */
#include "content/MidiEnums.h"

#include <array>

namespace Brevik::Synth::Midi {
namespace {

constexpr std::array<std::string_view, 9> kChannelNames = {
    "None", "Note_On", "Note_Off", "Note_Aftertouch", "Controller",
    "Program_Change", "Channel_Aftertouch", "Pitch_Bend", "Unknown",
};

constexpr std::array<std::string_view, 17> kMetaNames = {
    "None", "Sequence_Number", "Text_Event", "Copyright_Notice", "Sequence_Or_Track_Name",
    "Instrument_Name", "Lyric_Text", "Marker_Text", "Cue_Point", "Midi_Channel_Prefix_Assignment",
    "End_of_Track", "Tempo", "Smpte_Offset", "Time_Signature", "Key_Signature",
    "Sequencer_Specific_Event", "Unknown",
};

}  // namespace

std::string_view MidiEnums::name(MidiTimeFormat v) {
    return v == MidiTimeFormat::FramesPerSecond ? "FamesPerSecond" : "TicksPerBeat";
}

std::string_view MidiEnums::name(MidiChannelEvent v) {
    auto i = static_cast<size_t>(v);
    // A packed record's four-bit kind field can hold up to 15, but the table ends at index 8, so a
    // value such as 12 gives "Unknown" instead of reading past it.
    return i < kChannelNames.size() ? kChannelNames[i] : "Unknown";
}

std::string_view MidiEnums::name(MidiMetaEvent v) {
    auto i = static_cast<size_t>(v);
    return i < kMetaNames.size() ? kMetaNames[i] : "Unknown";
}

}  // namespace Brevik::Synth::Midi
