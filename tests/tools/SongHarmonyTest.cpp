// The songs are in key: bar by bar the bass's root is a note of the chord sounding over it, and on
// the strong beats the lead mostly sings chord notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "SongFigures.h"
#include "SongMidi.h"

namespace {

std::string midiPath(int level) { return std::string(BEATSLING_SOURCE_ASSETS) + "/songs/level" + std::to_string(level) + ".mid"; }

std::string listed(const std::vector<int>& bars) {
    std::string s;
    for (int b : bars) s += (s.empty() ? "" : ", ") + std::to_string(b);
    return s;
}

}  // namespace

TEST(SongHarmony, BassRootsAreChordTonesAndTheLeadMostlySingsThem) {
    for (int level = 1; level <= 12; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const auto figures = songs::harmonyOf(songs::readSongMidi(midiPath(level)));
        ASSERT_GT(figures.bars, 8) << "too few bars with bass and chords to judge";
        EXPECT_TRUE(figures.clashBars.empty()) << figures.clashBars.size() << " of " << figures.bars
                                               << " bars have a bass root outside the chord: bars " << listed(figures.clashBars);
        ASSERT_GT(figures.strongLeadNotes, 16);
        EXPECT_GE(figures.leadShare(), 0.6) << figures.strongLeadChordTones << " of " << figures.strongLeadNotes
                                            << " lead notes on beats 1 and 3 are chord tones";
    }
}

TEST(SongHarmony, AClashingBassAndAWanderingLeadAreSeen) {
    // Two bars of C major chords at 120 BPM (2 s a bar): the bass plays C then D, the lead E, F, G, A
    // on beats 1 and 3.
    songs::SongMidi song;
    song.secondsPerBeat = 0.5;
    auto note = [&](double at, double len, uint8_t channel, uint8_t pitch) {
        song.events.push_back({at, 0x90, channel, pitch, 100});
        song.events.push_back({at + len, 0x80, channel, pitch, 0});
    };
    for (double bar : {0.0, 2.0}) {
        for (uint8_t p : {60, 64, 67}) note(bar, 1.9, 1, p);
        note(bar + 1, 0.5, 0, 43);  // a later, higher note: not the root
    }
    note(0, 0.9, 0, 36);
    note(2, 0.9, 0, 38);
    note(2, 0.9, 0, 50);
    int lead = 0;
    for (uint8_t p : {64, 65, 67, 69}) note(lead++ * 1.0, 0.4, 2, p);
    note(0.25, 0.2, 2, 61);  // off the beat: not judged
    std::stable_sort(song.events.begin(), song.events.end(), [](auto& a, auto& b) { return a.seconds < b.seconds; });
    song.lastEventSeconds = song.events.back().seconds;
    const auto f = songs::harmonyOf(song);
    EXPECT_EQ(f.bars, 2);
    EXPECT_EQ(f.clashBars, std::vector<int>{2});
    EXPECT_EQ(f.strongLeadNotes, 4);
    EXPECT_EQ(f.strongLeadChordTones, 2);
}

TEST(SongHarmony, LeadFiguresCountDifferentBarsAndWholeScales) {
    songs::SongMidi song;
    song.secondsPerBeat = 0.5;  // 2 s a bar, 0.125 s a step
    auto note = [&](double at, uint8_t pitch) {
        song.events.push_back({at, 0x90, 2, pitch, 100});
        song.events.push_back({at + 0.25, 0x80, 2, pitch, 0});
    };
    // Bars 1 and 2 alike (C, E), bar 3 the same pitches later in the bar, bar 4 the rest of C major.
    for (double bar : {0.0, 2.0}) note(bar, 60), note(bar + 1, 64);
    note(4.125, 60), note(5, 64);
    int i = 0;
    for (uint8_t p : {62, 65, 67, 69, 71}) note(6 + 0.25 * i++, p);
    std::stable_sort(song.events.begin(), song.events.end(), [](auto& a, auto& b) { return a.seconds < b.seconds; });
    song.lastEventSeconds = song.events.back().seconds;
    auto f = songs::leadOf(song);
    EXPECT_EQ(f.bars, 4);
    EXPECT_EQ(f.distinctBars, 3);
    EXPECT_EQ(f.pitchClasses, 7);
    EXPECT_TRUE(f.fullScale);
    song.events.resize(song.events.size() - 2);  // without the B: six pitch classes, no whole scale
    f = songs::leadOf(song);
    EXPECT_EQ(f.pitchClasses, 6);
    EXPECT_FALSE(f.fullScale);
}
