// The synthesised sound effects, read back from the build's assets as the game reads them: each
// has the length and loudness its recipe gives, does not clip, sounds at once (an effect marks a
// moment), and the looping one runs into its own start without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/ClipReader.h"
#include "sfx/EffectCatalogue.h"

namespace {

double db(double amplitude) { return 20 * std::log10(std::max(amplitude, 1e-12)); }

double rms(const std::vector<float>& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(std::max<size_t>(1, to - from)));
}

}  // namespace

TEST(SoundEffectsTest, EachDecodesToItsLengthAndLoudness) {
    for (const sfx::EffectRecipe& fx : sfx::kEffects) {
        std::string name(fx.name);
        SCOPED_TRACE(name);
        auto clip = engine::AudioClip::fromFile(std::string(BEATSLING_BINARY_DIR) + "/assets/Sounds/" + name + ".wav");
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->frames(), std::llround(fx.seconds * sfx::kRate));
        EXPECT_EQ(clip->frequency(), sfx::kRate);
        engine::ClipReader reader(clip);
        ASSERT_TRUE(reader.ok());
        std::vector<float> s(static_cast<size_t>(reader.frames()));
        ASSERT_EQ(reader.read(s.data(), reader.frames()), reader.frames());

        EXPECT_NEAR(db(rms(s, 0, s.size())), fx.rmsDb, 0.2);
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::abs(v));
        EXPECT_LT(peak, 0.99f);
        // Heard from its first 20 ms on, not after a lead-in of silence.
        EXPECT_GT(db(rms(s, 0, sfx::kRate / 50)), fx.rmsDb - 20);
        if (fx.loops) {
            // The step from the last sample to the first is no bigger than the steps inside it.
            double widest = 0;
            for (size_t i = 1; i < s.size(); ++i) widest = std::max(widest, std::abs(double(s[i]) - s[i - 1]));
            EXPECT_LE(std::abs(double(s.front()) - s.back()), widest);
        }
    }
}
