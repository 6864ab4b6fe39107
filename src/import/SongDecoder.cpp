/*
 * Turns a sound file into one channel of float samples, or throws an ImportError at the first
 * check it fails. The file system is asked first, then the header's rate, channels and length,
 * then the damage check, and only then are samples decoded. Length is checked again during
 * decoding and after it, because a header may give no length or a wrong one.
 */
#include "import/SongDecoder.h"

#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

#include "engine/AudioClip.h"
#include "import/ImportError.h"
#include "import/ImportProgress.h"

namespace import {
namespace {

struct SndfileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};

// Whole minutes and seconds with the fraction dropped: 905.7 gives "15:05".
std::string minutes(double seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d", static_cast<int>(seconds) / 60, static_cast<int>(seconds) % 60);
    return buf;
}

}  // namespace

MonoSong decodeSong(const std::string& path, const SongLimits& limits, ImportProgress* progress, double from, double to) {
    auto fail = [&](const std::string& why) { return ImportError(path + ": " + why); };
    namespace fs = std::filesystem;
    // The overloads that take an error code do not throw for a failing path, so the failure leaves
    // here as an ImportError like the others.
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) throw fail("no such file");
    if (fs::is_directory(status)) throw fail("is a folder, not a sound file");
    if (!fs::is_regular_file(status)) throw fail("is not a regular file");
    const uintmax_t bytes = fs::file_size(path, ec);
    if (ec) throw fail("cannot be read: " + ec.message());
    if (bytes == 0) throw fail("is empty");
    if (bytes > limits.maxBytes)
        throw fail("is " + std::to_string(bytes) + " bytes, more than the " + std::to_string(limits.maxBytes) +
                   " a song may have (setting songs.maxBytes)");

    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) throw fail("is not a sound file this game reads (WAV, FLAC, OGG or MP3)");
    if (info.samplerate < 8000 || info.samplerate > 384000 || info.channels < 1 || info.channels > 16)
        throw fail("has " + std::to_string(info.channels) + " channels at " + std::to_string(info.samplerate) +
                   " Hz, which is not a song's sound");
    // Both length checks allow one second over this: at 44100 Hz and 900 seconds it is 39,690,000
    // frames, and 39,734,100 still pass.
    const double maxFrames = limits.maxSeconds * info.samplerate;
    // A length of zero or of the largest count is treated as unknown: the header check, the
    // reserve, the progress reports and the cut-short check are then skipped, and the check inside
    // the loop alone bounds the song.
    const bool knownLength = info.frames > 0 && info.frames != std::numeric_limits<sf_count_t>::max();
    if (knownLength && static_cast<double>(info.frames) > maxFrames + info.samplerate)
        throw fail("is " + minutes(static_cast<double>(info.frames) / info.samplerate) + " long, longer than the " +
                   minutes(limits.maxSeconds) + " a song may be");

    if (const std::string cut = engine::AudioClip::damageOf(path); !cut.empty()) throw fail("is cut short or damaged: " + cut);

    MonoSong song;
    song.rate = info.samplerate;
    song.channels = info.channels;
    if (knownLength) song.samples.reserve(static_cast<size_t>(info.frames));
    constexpr sf_count_t kBlock = 8192;
    // libsndfile counts in frames and interleaves the channels, so a block of 8192 stereo frames
    // needs 16384 floats.
    std::vector<float> block(static_cast<size_t>(kBlock) * static_cast<size_t>(info.channels));
    // Channels are averaged, not summed, so the mix stays within the range of its inputs: 0.5 and
    // 0.3 give 0.4.
    const float scale = 1.0f / static_cast<float>(info.channels);
    for (sf_count_t n; (n = sf_readf_float(file.get(), block.data(), kBlock)) > 0;) {
        for (sf_count_t i = 0; i < n; ++i) {
            float sum = 0;
            const float* frame = &block[static_cast<size_t>(i * info.channels)];
            for (int c = 0; c < info.channels; ++c) sum += frame[c];
            song.samples.push_back(sum * scale);
        }
        // Tested after each block, so a file of unknown length holds at most one block past the
        // limit before it is refused.
        if (static_cast<double>(song.samples.size()) > maxFrames + info.samplerate)
            throw fail("is longer than the " + minutes(limits.maxSeconds) + " a song may be");
        if (progress && knownLength)
            progress->report(from + (to - from) * static_cast<double>(song.samples.size()) / static_cast<double>(info.frames));
    }
    // The loop ends the same way at the end of the file and on a decoding error; only sf_error
    // tells them apart.
    if (sf_error(file.get()) != SF_ERR_NO_ERROR) throw fail("does not decode: " + std::string(sf_strerror(file.get())));
    if (song.samples.empty()) throw fail("holds no sound");
    // Decoders stop quietly at a cut; a header that promised more says the file was cut short.
    if (knownLength && static_cast<double>(song.samples.size()) < 0.98 * static_cast<double>(info.frames))
        throw fail("is cut short: it holds " + minutes(song.seconds()) + " of the " +
                   minutes(static_cast<double>(info.frames) / info.samplerate) + " its header promises");
    // Float files can carry NaN or infinity, and one such sample would spoil every sum it enters,
    // so it becomes silence.
    for (float& s : song.samples)
        if (!std::isfinite(s)) s = 0;
    return song;
}

}  // namespace import
