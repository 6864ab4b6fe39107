/*
 * Reads a clip as interleaved floats from a sound file, from samples in memory or, with neither,
 * as silence. The constructor picks the source and the length; seek() and read() then keep pos_
 * and the file's own position in step.
 */
#include "engine/ClipReader.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "engine/Log.h"

namespace engine {

ClipReader::ClipReader(AudioClipPtr clip) : clip_(std::move(clip)) {
    if (!clip_) {
        ok_ = false;
        return;
    }
    channels_ = clip_->channels();
    frequency_ = clip_->frequency();
    frames_ = clip_->frames();
    if (clip_->file().empty()) return;
    SF_INFO info{};
    file_ = sf_open(clip_->file().c_str(), SFM_READ, &info);
    // The channel count must match the clip's, because read() sizes its output by channels_.
    if (!file_ || info.channels != channels_) {
        log::error("cannot decode sound file " + clip_->file() + ": " +
                   (file_ ? std::string("its format changed since it was opened") : std::string(sf_strerror(nullptr))));
        if (file_) sf_close(file_);
        file_ = nullptr;
        ok_ = false;
        return;
    }
    // Vorbis and MP3 decode to floats in -1..1 already; ints are scaled to the same range.
    sf_command(file_, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    // The shorter length wins, so reading stops where the file says it ends.
    frames_ = std::min<int64_t>(frames_, info.frames);
}

ClipReader::~ClipReader() {
    if (file_) sf_close(file_);
}

void ClipReader::seek(int64_t frame) {
    pos_ = std::clamp<int64_t>(frame, 0, frames_);
    if (file_ && sf_seek(file_, pos_, SEEK_SET) < 0) {
        log::error("cannot seek in sound file " + clip_->file() + " to frame " + std::to_string(pos_));
        // After a failed seek the reader stands at its end, so the next read returns 0 frames.
        pos_ = frames_;
    }
}

int64_t ClipReader::read(float* out, int64_t count) {
    // With 1000 frames and pos_ at 900, a request for 256 becomes 100. `out` needs room for count
    // x channels_ floats.
    count = std::clamp<int64_t>(count, 0, frames_ - pos_);
    if (count == 0) return 0;
    const size_t n = static_cast<size_t>(count) * static_cast<size_t>(channels_);
    if (file_) {
        sf_count_t got = sf_readf_float(file_, out, count);
        if (got < count) {
            // A file shorter than its header said: silence to the promised length, not a hang.
            std::memset(out + got * channels_, 0, static_cast<size_t>(count - got) * channels_ * sizeof(float));
        }
    } else if (!clip_->samples().empty()) {
        std::memcpy(out, clip_->samples().data() + static_cast<size_t>(pos_) * channels_, n * sizeof(float));
    } else {
        std::memset(out, 0, n * sizeof(float));
    }
    // Padded frames count as read, so pos_ still reaches the end of a short file.
    pos_ += count;
    return count;
}

}  // namespace engine
