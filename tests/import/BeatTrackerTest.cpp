// Beats of songs whose beats we know: every style found on its true beats (precision) and nearly
// all of them found (recall), through a drifting tempo, swing and human timing; an opening and an
// ending without a beat get none; each attack is found to a fraction of a millisecond.
#include <gtest/gtest.h>

#include <cmath>

#include "BeatSongFixture.h"
#include "import/AttackFinder.h"
#include "import/BeatTracker.h"
#include "import/SongDecoder.h"

namespace {

using beatsongs::Style;

TEST(BeatTracker, FindsTheTrueBeatsOfEveryStyle) {
    TempFolder dir;
    for (Style style : {Style::fourOnTheFloor, Style::rock, Style::shuffle, Style::ballad, Style::drumAndBass}) {
        beatsongs::BeatSongRecipe recipe = beatsongs::typicalRecipe(style);
        recipe.seconds = 24;
        recipe.driftPeriodSeconds = 24;  // a live band's drift: 2% up and back within the song
        recipe.seed = 7;
        const std::string path = dir.file(std::string("song") + std::to_string(static_cast<int>(style)) + ".wav");
        const std::vector<double> truth = renderBeatSong(recipe, path);
        const import::TrackedBeats found = import::trackBeats(import::decodeSong(path, {}));
        SCOPED_TRACE(beatsongs::styleName(style));
        EXPECT_GE(shareNear(found.beats, truth), 0.95);
        EXPECT_GE(shareNear(truth, found.beats), 0.8);
        EXPECT_NEAR(found.bpm, recipe.bpm, 0.05 * recipe.bpm);
        // An opening and an ending without a beat: nothing there is taken for one.
        EXPECT_GT(found.beats.front(), truth.front() - 0.03);
        EXPECT_LT(found.beats.back(), truth.back() + 0.03);
    }
}

TEST(BeatTracker, SilenceAndAHeldToneHaveNoBeat) {
    import::MonoSong silence{std::vector<float>(44100 * 10, 0.0f), 44100, 1};
    EXPECT_TRUE(import::trackBeats(silence).beats.empty());
    import::MonoSong tone{std::vector<float>(44100 * 10), 44100, 1};
    for (size_t i = 0; i < tone.samples.size(); ++i) tone.samples[i] = 0.3f * std::sin(2 * 3.14159265f * 220 * i / 44100.0f);
    EXPECT_TRUE(import::trackBeats(tone).beats.empty());
}

TEST(AttackFinder, FindsEachAttackWithinHalfAMillisecond) {
    // Clicks (a decaying noise burst) over a quiet hum, at times that fall between samples and
    // between the finder's steps.
    const int rate = 48000;
    std::vector<float> s(static_cast<size_t>(rate * 4));
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.01f * std::sin(2 * 3.14159265f * 110 * i / rate);
    const std::vector<double> hits{0.5003, 1.2371, 2.00049, 3.3333};
    uint32_t noise = 12345;
    for (double h : hits) {
        const size_t at = static_cast<size_t>(std::ceil(h * rate));
        for (size_t k = 0; k < 2400; ++k) {
            noise = noise * 1664525u + 1013904223u;
            s[at + k] += 0.6f * std::exp(-static_cast<float>(k) / 300.0f) * (static_cast<float>(noise >> 8) / 8388608.0f - 1.0f);
        }
    }
    import::AttackFinder finder(s, rate);
    for (double h : hits) {
        SCOPED_TRACE(h);
        // Looked for from up to 25 ms away either side, the attack is the same one.
        for (double from : {h - 0.025, h, h + 0.025}) {
            auto a = finder.nearest(from, 0.030);
            ASSERT_TRUE(a);
            EXPECT_NEAR(a->seconds, h, 0.0005);
        }
    }
    // Between the clicks there is only the hum: no attack.
    EXPECT_FALSE(finder.nearest(0.9, 0.030));
    EXPECT_FALSE(finder.nearest(2.7, 0.030));
}

}  // namespace
