// Streams the reader's and the generator's results as JSON to a C stream, event by event, without
// building a document: files of millions of events must print in well under a second.
#pragma once
#include <cstdio>
#include <vector>

#include "content/MidiReader.h"
#include "content/NoteData.h"

namespace Brevik::Content {

// The whole file: header, tracks with their events, and the combined track of a file with two
// tracks or more (walked in its order without being stored, when the file has not combined its
// tracks yet). False when writing to `out` failed.
bool writeMidiJson(const Synth::Midi::MidiReader& file, std::FILE* out);

bool writeNotesJson(const std::vector<Data::NoteData>& notes, std::FILE* out);

}  // namespace Brevik::Content
