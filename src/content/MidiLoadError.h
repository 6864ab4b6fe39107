// Errors of the MIDI content reader. A failed load is a MidiLoadError ("Midi Failed to Load!")
// that carries the underlying MidiFormatError as its nested exception and as its cause text.
#pragma once
#include <exception>
#include <stdexcept>
#include <string>

namespace Brevik::Synth::Midi {

// What was wrong with the bytes: "Not a valid midi file!", "Invalid track!", "Invalid Var Int",
// a read beyond the end, and the other format faults.
class MidiFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class MidiLoadError : public std::runtime_error {
public:
    explicit MidiLoadError(std::string cause) : std::runtime_error("Midi Failed to Load!"), cause_(std::move(cause)) {}
    const std::string& cause() const { return cause_; }
    // "Midi Failed to Load!: <cause>", as the commands print it.
    std::string fullMessage() const { return std::string(what()) + ": " + cause_; }

private:
    std::string cause_;
};

}  // namespace Brevik::Synth::Midi
