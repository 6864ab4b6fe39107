/*
 * Drives a FluidSynth synthesiser block by block to turn a song's timed MIDI events into two float
 * channels, and cuts loops out of the result. renderSong loads the SoundFonts, hands each event to
 * apply just before the block it is due in, and drops the frames before the first sound.
 * blockFrameOf rounds times to blocks as that loop does, so the cuts loopClip makes fall where
 * events begin to sound.
 */
#include "SongRenderer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace songs {
namespace {

struct SynthDeleter {
    void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
};
struct SettingsDeleter {
    void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
};

constexpr int kDrumChannel = 9, kDrumBank = 128;

// `drumFont`: the SoundFont id the drum channel's kits come from, or -1 for the usual search.
void apply(fluid_synth_t* synth, const SongEvent& e, int drumFont) {
    // Selecting by font id keeps the kit in the drum font; a plain program change searches the
    // loaded fonts and could take the main one's kit.
    if (e.kind == 0xC0 && e.channel == kDrumChannel && drumFont >= 0) {
        fluid_synth_program_select(synth, kDrumChannel, drumFont, kDrumBank, e.p1);
        return;
    }
    switch (e.kind) {
        case 0x90: fluid_synth_noteon(synth, e.channel, e.p1, e.p2); break;
        case 0x80: fluid_synth_noteoff(synth, e.channel, e.p1); break;
        case 0xB0: fluid_synth_cc(synth, e.channel, e.p1, e.p2); break;
        case 0xC0: fluid_synth_program_change(synth, e.channel, e.p1); break;
        // The bend arrives as two 7-bit halves, low one first: p1 = 0 and p2 = 64 give 8192, the
        // centre.
        case 0xE0: fluid_synth_pitch_bend(synth, e.channel, e.p1 | (e.p2 << 7)); break;
        default: break;
    }
}

}  // namespace

StereoSamples renderSong(const SongMidi& song, const std::string& soundFont, double tailSeconds,
                         const std::string& drumFont) {
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    // Declared before the synth so that it is destroyed after it, since the synth relies on its
    // settings while it lives.
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings(new_fluid_settings());
    fluid_settings_setnum(settings.get(), "synth.sample-rate", kRenderRate);
    // The default gain is quiet; loudness is set afterwards, this only keeps the mix well above noise.
    fluid_settings_setnum(settings.get(), "synth.gain", 0.5);
    fluid_settings_setint(settings.get(), "synth.cpu-cores", 1);
    fluid_settings_setint(settings.get(), "synth.chorus.active", 0);
    fluid_settings_setint(settings.get(), "synth.reverb.active", 1);
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth(new_fluid_synth(settings.get()));
    if (!synth) throw std::runtime_error("cannot start the synthesiser");
    // The last SoundFont loaded is searched first, so the drums' one goes in before.
    int drums = -1;
    if (!drumFont.empty() && (drums = fluid_synth_sfload(synth.get(), drumFont.c_str(), 0)) == FLUID_FAILED)
        throw std::runtime_error("cannot load the SoundFont " + drumFont);
    if (fluid_synth_sfload(synth.get(), soundFont.c_str(), 1) == FLUID_FAILED)
        throw std::runtime_error("cannot load the SoundFont " + soundFont);
    // Has to follow the load above, whose final 1 makes FluidSynth reassign the channels' presets.
    if (drums >= 0) fluid_synth_program_select(synth.get(), kDrumChannel, drums, kDrumBank, 0);

    // The lag is added here because it is cut off again at the end. With a last event at 10 s and
    // a 2 s tail, total is 576003, which takes 9001 blocks (576064 frames), and 576000 frames are
    // returned.
    const size_t total = static_cast<size_t>(std::ceil((song.lastEventSeconds + tailSeconds) * kRenderRate)) + kSynthLagFrames;
    const size_t blocks = (total + kSynthBlock - 1) / kSynthBlock;
    StereoSamples raw;
    raw.left.assign(blocks * kSynthBlock, 0.0f);
    raw.right.assign(blocks * kSynthBlock, 0.0f);
    // Index of the first event not yet sent; it only moves forward, so events must be in time
    // order.
    size_t next = 0;
    for (size_t b = 0; b < blocks; ++b) {
        const double blockStart = static_cast<double>(b * kSynthBlock);
        // Events whose nearest block start is this one go in before it is rendered.
        while (next < song.events.size() &&
               std::llround(song.events[next].seconds * kRenderRate / kSynthBlock) <= static_cast<long long>(b))
            apply(synth.get(), song.events[next++], drums);
        fluid_synth_write_float(synth.get(), kSynthBlock, raw.left.data(), static_cast<int>(blockStart), 1,
                                raw.right.data(), static_cast<int>(blockStart), 1);
    }
    StereoSamples out;
    out.left.assign(raw.left.begin() + kSynthLagFrames, raw.left.begin() + static_cast<long>(total));
    out.right.assign(raw.right.begin() + kSynthLagFrames, raw.right.begin() + static_cast<long>(total));
    return out;
}

// A time of 0.01 s is 7.5 blocks, which rounds to 8 and gives frame 512; negative times give 0.
size_t blockFrameOf(double seconds) {
    return static_cast<size_t>(std::max(0LL, std::llround(seconds * kRenderRate / kSynthBlock))) * kSynthBlock;
}

// Ends past the samples are clamped to their length; loop.first must not come after loop.second.
StereoSamples loopClip(const StereoSamples& s, const std::pair<double, double>& loop) {
    const size_t from = std::min(s.frames(), blockFrameOf(loop.first)), to = std::min(s.frames(), blockFrameOf(loop.second));
    StereoSamples out;
    out.left.assign(s.left.begin() + static_cast<long>(from), s.left.begin() + static_cast<long>(to));
    out.right.assign(s.right.begin() + static_cast<long>(from), s.right.begin() + static_cast<long>(to));
    return out;
}

}  // namespace songs
