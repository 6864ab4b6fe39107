// Synthesises the game's sound effects (tools/sfx/EffectCatalogue.h) from sines, noise, envelopes
// and filters, and writes each as a 16-bit mono WAV into the given folder. Run by the build; the
// same input always gives the same files.
//   sfx OUT_DIR
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "EffectCatalogue.h"

namespace {

using Buffer = std::vector<double>;
constexpr double kPi = 3.14159265358979323846;
// A double copy of the catalogue's int rate keeps time and filter arithmetic in floating point;
// the WAV header takes the int.
constexpr double kRate = sfx::kRate;

// Rounds, so that a product a hair below a whole number does not lose a frame: 0.25 s gives 11025.
// Seconds must not be negative, as the result is unsigned.
size_t framesOf(double seconds) { return static_cast<size_t>(std::llround(seconds * kRate)); }

// Noise from a fixed seed, so a build gives the same files every time.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed) {}
    double next() {
        // A linear congruential step; the unsigned arithmetic wraps modulo 2^32 by definition, so
        // the sequence is the same on each platform.
        state = state * 1664525u + 1013904223u;
        // Drops the low 8 bits, which repeat soonest in such a generator. The 24 left span 0 to
        // 2^24 - 1, and dividing by 2^23 and taking 1 away maps them to -1 up to just below 1.
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
    }
};

// The filters of the RBJ cookbook, one biquad at a time.
struct Biquad {
    // The defaults pass the input through unchanged. x1, x2 and y1, y2 hold the last two inputs
    // and outputs, so one Biquad serves one signal, fed in sample order.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    static Biquad bandPass(double hz, double q) {
        Biquad f;
        f.setBandPass(hz, q);
        return f;
    }
    // The coefficients are already divided by a0, so run needs no division. A constant input
    // passes at gain 1. hz must lie below half the sample rate and q above 0.
    static Biquad lowPass(double hz, double q) {
        double w = 2 * kPi * hz / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
        Biquad f;
        f.b0 = (1 - c) / 2 / a0;
        f.b1 = (1 - c) / a0;
        f.b2 = (1 - c) / 2 / a0;
        f.a1 = -2 * c / a0;
        f.a2 = (1 - alpha) / a0;
        return f;
    }
    // Sets only the coefficients and keeps the history, so speedUp can retune a running filter at
    // each sample without a break in the signal. The gain is 1 at hz, and a higher q narrows the
    // band.
    void setBandPass(double hz, double q) {
        double w = 2 * kPi * hz / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
        b0 = alpha / a0;
        b1 = 0;
        b2 = -alpha / a0;
        a1 = -2 * c / a0;
        a2 = (1 - alpha) / a0;
    }
    double run(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value moves on before the newer one overwrites it; swapped, both slots would
        // hold the same sample.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Attack to 1 in `attack` seconds, then an exponential fall with time constant `decay`.
double hit(double t, double attack, double decay) {
    // Zero before the start lets a caller delay the envelope by passing t minus the delay, as buy
    // does.
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// A note: a sine and two quieter harmonics under a percussive envelope, added into `out`.
void note(Buffer& out, double start, double hz, double length, double level, double bright = 0.3) {
    size_t from = framesOf(start), n = framesOf(length);
    // Stops at the end of the buffer, so a note that is too long is cut. Samples are added, not
    // stored, so notes may overlap.
    for (size_t i = 0; i < n && from + i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // With a time constant of a quarter of the length, about 2 percent of the level is left at
        // the end. The last 10 ms ramp that to zero to avoid a click; a 0.07 s note starts its
        // ramp at 0.06 s.
        double env = hit(t, 0.004, length / 4) * std::min(1.0, (length - t) / 0.01);
        double ph = 2 * kPi * hz * t;
        out[from + i] += level * env * (std::sin(ph) + bright * std::sin(2 * ph) + bright * 0.4 * std::sin(3 * ph));
    }
}

// Note 69 is 440 Hz and 12 steps double the frequency, so 81 gives 880 Hz.
double midiHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12); }

Buffer drift(size_t n) {
    // Made longer by a crossfade's worth, whose end is folded over the start so the loop is seamless.
    size_t fade = framesOf(0.1);
    // n must be at least fade, since the loop below writes the first fade samples of an n-sample
    // result. Here that is 4410 of 44100.
    Buffer x(n + fade);
    Noise noise(7);
    Biquad band = Biquad::bandPass(3200, 4), body = Biquad::bandPass(1900, 8);
    for (size_t i = 0; i < x.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double wobble = 1 + 0.015 * std::sin(2 * kPi * 7 * t);  // whole cycles in the loop's length
        double tone = std::sin(2 * kPi * 2100 * wobble * t) + 0.5 * std::sin(2 * kPi * 2630 * wobble * t);
        double hiss = noise.next();
        x[i] = 0.35 * tone + 2.5 * band.run(hiss) + 1.5 * body.run(hiss);
    }
    Buffer out(x.begin(), x.begin() + static_cast<long>(n));
    for (size_t i = 0; i < fade; ++i) {
        double k = static_cast<double>(i) / static_cast<double>(fade);
        // At i = 0 the result is x[n], the very sample that follows the clip's last one, x[n - 1],
        // so the jump back is continuous. The weights then shift to x[i], and the clip runs on
        // unblended after the fade.
        out[i] = x[i] * k + x[n + i] * (1 - k);
    }
    return out;
}

Buffer crash(size_t n) {
    Buffer out(n);
    Noise noise(11);
    Biquad low = Biquad::lowPass(1800, 0.7), crunch = Biquad::bandPass(450, 1.5);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        double hiss = noise.next();
        // The pitch is the derivative of the phase, 70 - 60t Hz, so it falls twice as fast as the
        // factor suggests: at 0.25 s it is 55 Hz.
        double thump = std::sin(2 * kPi * (70 - 30 * t) * t) * hit(t, 0.003, 0.12);
        // The crunch dies away with a time constant of 0.08 s, while the low-passed noise lingers
        // with 0.25 s.
        double debris = low.run(hiss) * hit(t, 0.002, 0.25) + 2 * crunch.run(hiss) * hit(t, 0.002, 0.08);
        out[i] = 1.2 * thump + debris;
    }
    return out;
}

Buffer coin(size_t n) {
    Buffer out(n);
    note(out, 0, midiHz(83), 0.07, 0.6, 0.2);   // B5
    // Note times are fixed seconds, not derived from n. This one ends at 0.06 + 0.19 = 0.25 s, the
    // catalogue's length for the coin, so a change there needs one here too.
    note(out, 0.06, midiHz(88), 0.19, 0.7, 0.2);  // E6
    return out;
}

Buffer star(size_t n) {
    Buffer out(n);
    const double notes[] = {84, 88, 91, 96};  // C6 E6 G6 C7
    // Each note starts 0.07 s later and is 0.07 s shorter, so all four end together at 0.7 s.
    for (int k = 0; k < 4; ++k) note(out, k * 0.07, midiHz(notes[k]), 0.7 - k * 0.07, 0.5, 0.25);
    Noise noise(3);
    Biquad sparkle = Biquad::bandPass(7000, 3);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        // The noise swells for 0.2 s and so peaks about when the last note enters at 0.21 s.
        out[i] += 0.5 * sparkle.run(noise.next()) * hit(t, 0.2, 0.15);
    }
    return out;
}

Buffer speedUp(size_t n) {
    Buffer out(n);
    Noise noise(5);
    Biquad sweep;
    const double length = static_cast<double>(n) / kRate;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate, u = t / length;
        // The exponential sweep covers equal musical intervals in equal times: halfway it is near
        // 949 Hz, not 1650.
        sweep.setBandPass(300 * std::pow(10.0, u), 2.5);  // 300 Hz to 3 kHz
        // Up at once (it marks the moment the car enters the run), swelling, then away.
        double env = std::min(1.0, t / 0.02) * std::sin(kPi * (0.25 + 0.75 * u));
        // The sine part of env starts at 0.71, peaks a third of the way through and reaches zero
        // at the end, so no closing ramp is needed.
        out[i] = sweep.run(noise.next()) * env;
    }
    return out;
}

Buffer checkpoint(size_t n) {
    Buffer out(n);
    note(out, 0, midiHz(79), 0.25, 0.5, 0.35);    // G5
    note(out, 0.12, midiHz(86), 0.48, 0.5, 0.35);  // D6
    return out;
}

Buffer click(size_t n) {
    Buffer out(n);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        // The clip lasts more than seven time constants of the decay, so the tone is inaudible by
        // its end without a ramp.
        out[i] = std::sin(2 * kPi * 1800 * t) * hit(t, 0.0005, 0.008);
    }
    return out;
}

Buffer select(size_t n) {
    Buffer out(n);
    note(out, 0, midiHz(81), 0.06, 0.5, 0.1);
    note(out, 0.05, midiHz(85), 0.1, 0.5, 0.1);
    return out;
}

Buffer buy(size_t n) {
    Buffer out(n);
    note(out, 0, midiHz(88), 0.1, 0.5, 0.4);
    note(out, 0.08, midiHz(93), 0.37, 0.6, 0.4);
    Noise noise(9);
    Biquad ring = Biquad::bandPass(5200, 6);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        // The ring starts with the second note, at 0.08 s. The filter runs from the first sample,
        // so it has settled by then.
        out[i] += 0.8 * ring.run(noise.next()) * hit(t - 0.08, 0.002, 0.06);
    }
    return out;
}

// A short tune: (start, midi note, length) each, on a soft square-ish voice.
Buffer tune(size_t n, const std::vector<std::array<double, 3>>& notes, double vibrato) {
    Buffer out(n);
    for (const auto& [start, midi, length] : notes) {
        size_t from = framesOf(start), m = framesOf(length);
        double hz = midiHz(midi);
        for (size_t i = 0; i < m && from + i < n; ++i) {
            double t = static_cast<double>(i) / kRate;
            double f = hz * (1 + vibrato * std::sin(2 * kPi * 5.5 * t));
            double ph = 2 * kPi * f * t;
            // Only odd harmonics, as in a square wave, but weaker than its 1/3 and 1/5, which
            // softens the voice.
            double voice = std::sin(ph) + std::sin(3 * ph) / 6 + std::sin(5 * ph) / 15;
            // The decay alone would leave about 29 percent of the level at the note's end, so the
            // 20 ms ramp is what prevents a click.
            double env = std::min(1.0, t / 0.01) * std::exp(-t / (length * 0.8)) * std::min(1.0, (length - t) / 0.02);
            out[from + i] += 0.4 * voice * env;
        }
    }
    return out;
}

Buffer win(size_t n) {
    // Two notes share the start 1.1 and sound as a closing chord, which ends at the catalogue's
    // 1.8 s.
    return tune(n, {{0.0, 72, 0.18}, {0.15, 76, 0.18}, {0.30, 79, 0.18}, {0.45, 84, 0.5},
                    {0.95, 79, 0.15}, {1.1, 84, 0.7}, {1.1, 88, 0.7}},
                0.0);
}

Buffer lose(size_t n) {
    return tune(n, {{0.0, 67, 0.32}, {0.33, 66, 0.32}, {0.66, 65, 0.32}, {0.99, 64, 0.6}}, 0.008);
}

// Each name in kEffects needs an entry here: main looks it up with at, which throws for a missing
// key.
const std::map<std::string_view, std::function<Buffer(size_t)>> kMakers = {
    {"drift", drift}, {"crash", crash}, {"coin", coin}, {"star", star}, {"speedUp", speedUp},
    {"checkpoint", checkpoint}, {"click", click}, {"select", select}, {"buy", buy}, {"win", win},
    {"lose", lose},
};

bool write(const std::filesystem::path& file, const std::vector<short>& pcm) {
    SF_INFO info{};
    info.samplerate = sfx::kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // The sound is written under a temporary name and renamed once complete, so a failed write
    // does not damage an existing file.
    std::filesystem::path part = file;
    part += ".part";
    SNDFILE* sf = sf_open(part.c_str(), SFM_WRITE, &info);
    if (!sf) {
        std::fprintf(stderr, "sfx: cannot write %s: %s\n", part.c_str(), sf_strerror(nullptr));
        return false;
    }
    sf_count_t wrote = sf_write_short(sf, pcm.data(), static_cast<sf_count_t>(pcm.size()));
    sf_close(sf);
    // With one channel a frame is one sample, so the item count can be compared with the buffer's
    // size.
    if (wrote != static_cast<sf_count_t>(pcm.size())) {
        std::fprintf(stderr, "sfx: short write to %s\n", part.c_str());
        return false;
    }
    std::error_code ec;
    // The error_code form reports failure without throwing; main has no try block.
    std::filesystem::rename(part, file, ec);
    if (ec) {
        std::fprintf(stderr, "sfx: cannot move %s into place: %s\n", part.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sfx OUT_DIR\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "sfx: cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    for (const sfx::EffectRecipe& fx : sfx::kEffects) {
        Buffer x = kMakers.at(fx.name)(framesOf(fx.seconds));
        double sum = 0;
        for (double v : x) sum += v * v;
        double rms = std::sqrt(sum / static_cast<double>(x.size()));
        // Scales the clip to its target RMS, so a maker's overall level does not matter, only the
        // balance within it. At -20 dB the target is 0.1, and a clip with RMS 0.25 gets gain 0.4.
        double gain = std::pow(10.0, fx.rmsDb / 20) / rms;
        double peak = 0;
        for (double v : x) peak = std::max(peak, std::abs(v * gain));
        if (peak > 0.98) {
            // Brought to its loudness it would clip: the recipe needs changing, not the file.
            std::fprintf(stderr, "sfx: %s would peak at %.2f of full scale at %.1f dB RMS\n",
                         std::string(fx.name).c_str(), peak, fx.rmsDb);
            return 1;
        }
        std::vector<short> pcm(x.size());
        // The peak test above keeps this in range: 0.98 * 32767 rounds to 32112, which fits a
        // short.
        for (size_t i = 0; i < x.size(); ++i) pcm[i] = static_cast<short>(std::lround(x[i] * gain * 32767));
        if (!write(dir / (std::string(fx.name) + ".wav"), pcm)) return 1;
    }
    return 0;
}
