// Writing rendered songs: OGG Vorbis for the game's clips, MP3 for the download copies. Each file is
// written beside its target and renamed into place, so a failed write leaves no half file.
#pragma once
#include <string>

#include "SongRenderer.h"

namespace songs {

enum class SoundFormat { oggVorbis, mp3, wav, flac };

// Throws std::runtime_error naming the file on failure.
void writeSound(const std::string& path, const StereoSamples& s, SoundFormat format);

// Whether an MP3 file's first frame carries a Xing/Info header with a LAME tag (encoder delay and
// padding), which is what lets a decoder give back the exact length.
bool hasLameHeader(const std::string& path);

// A 48 kHz stereo sound file read back (a mono file in both channels). Throws std::runtime_error
// naming the file when it cannot be read or has another rate or layout.
StereoSamples readStereo(const std::string& path);

}  // namespace songs
