/*
 * Moves stereo samples to and from sound files through libsndfile, 4096 interleaved frames at a
 * time. writeSound encodes into a temporary neighbour and renames it only after it has closed
 * without error, while readStereo splits a file back into two channels and accepts only the
 * renderer's sample rate. hasLameHeader stands apart: it searches a file's raw bytes and decodes
 * nothing.
 */
#include "SoundFiles.h"

#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace songs {

void writeSound(const std::string& path, const StereoSamples& s, SoundFormat format) {
    SF_INFO info{};
    info.samplerate = kRenderRate;
    info.channels = 2;
    switch (format) {
        case SoundFormat::oggVorbis: info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS; break;
        case SoundFormat::mp3: info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III; break;
        case SoundFormat::wav: info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16; break;
        case SoundFormat::flac: info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16; break;
    }
    const std::string part = path + ".part";
    SNDFILE* f = sf_open(part.c_str(), SFM_WRITE, &info);
    // With no handle to ask, a null argument fetches the error of the failed open.
    if (!f) throw std::runtime_error("cannot write " + part + ": " + sf_strerror(nullptr));
    if (format == SoundFormat::oggVorbis) {
        double quality = 0.5;
        sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    } else if (format == SoundFormat::mp3) {
        int mode = SF_BITRATE_MODE_CONSTANT;
        sf_command(f, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
        double level = 0.35;  // 192 kbit/s or so
        sf_command(f, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    }
    std::vector<float> frames(4096 * 2);
    bool ok = true;
    // For 10000 frames the chunks are 4096, 4096 and 1808; a short write ends the loop. Only the
    // left channel's length is counted, so the right must be at least as long.
    for (size_t at = 0; at < s.frames() && ok; at += 4096) {
        size_t n = std::min<size_t>(4096, s.frames() - at);
        for (size_t i = 0; i < n; ++i) frames[2 * i] = s.left[at + i], frames[2 * i + 1] = s.right[at + i];
        ok = sf_writef_float(f, frames.data(), static_cast<sf_count_t>(n)) == static_cast<sf_count_t>(n);
    }
    // The message is read before sf_close, which frees the handle.
    std::string error = ok ? "" : sf_strerror(f);
    // The close comes first in the condition so that it runs even after a failed write, whose
    // error is then kept.
    if (sf_close(f) != 0 && ok) ok = false, error = "closing failed";
    std::error_code ec;
    if (!ok) {
        // Passing ec keeps a failed removal from throwing in place of the real error.
        std::filesystem::remove(part, ec);
        throw std::runtime_error("cannot write " + path + ": " + error);
    }
    std::filesystem::rename(part, path, ec);
    if (ec) throw std::runtime_error("cannot move " + part + " to " + path + ": " + ec.message());
}

bool hasLameHeader(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> head(8192);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A missing or short file leaves fewer bytes, perhaps none, and then the searches simply find
    // nothing.
    head.resize(static_cast<size_t>(in.gcount()));
    std::string text(head.begin(), head.end());
    auto xing = text.find("Xing"), info = text.find("Info");
    // npos is the largest size_t, so min picks whichever marker was found, or the earlier of two.
    auto tag = std::min(xing, info);
    return tag != std::string::npos && text.find("LAME", tag) != std::string::npos;
}

StereoSamples readStereo(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) throw std::runtime_error("cannot read " + path + ": " + sf_strerror(nullptr));
    if (info.samplerate != kRenderRate || info.channels < 1 || info.channels > 2) {
        sf_close(f);
        throw std::runtime_error(path + " is not 48 kHz mono or stereo");
    }
    StereoSamples out;
    std::vector<float> frames(4096 * static_cast<size_t>(info.channels));
    for (sf_count_t n; (n = sf_readf_float(f, frames.data(), 4096)) > 0;)
        for (sf_count_t i = 0; i < n; ++i) {
            const float* frame = &frames[static_cast<size_t>(i * info.channels)];
            out.left.push_back(frame[0]);
            // Index 0 for mono, which repeats the left sample, and 1 for stereo.
            out.right.push_back(frame[info.channels - 1]);
        }
    sf_close(f);
    return out;
}

}  // namespace songs
