// Reads a clip's samples as interleaved floats from any frame on: from memory, or decoded from its
// sound file as it goes (so a long song starts at once). A clip without samples reads as silence
// of its length. One reader per player: a file reader holds its own open file.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/AudioClip.h"

typedef struct sf_private_tag SNDFILE;

namespace engine {

class ClipReader {
public:
    explicit ClipReader(AudioClipPtr clip);
    ~ClipReader();
    ClipReader(const ClipReader&) = delete;
    ClipReader& operator=(const ClipReader&) = delete;

    bool ok() const { return ok_; }  // false when the clip's file would not open (logged)
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    int64_t frames() const { return frames_; }

    // Moves to `frame` (clamped into the clip).
    void seek(int64_t frame);
    int64_t position() const { return pos_; }
    // Reads up to `count` frames into `out` (count x channels floats); fewer at the clip's end.
    int64_t read(float* out, int64_t count);

private:
    AudioClipPtr clip_;
    SNDFILE* file_ = nullptr;
    bool ok_ = true;
    int channels_ = 1, frequency_ = 44100;
    int64_t frames_ = 0, pos_ = 0;
};

}  // namespace engine
