// What the composer makes of a recipe's form: sections at their energy with a swell and a fill
// into a louder one, and a lead that develops its motif over a phrase instead of repeating it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "SongComposer.h"
#include "SongFigures.h"
#include "SongMidi.h"

namespace {

// Intro (2 bars, energy 1), verse (2, energy 2), chorus (2, energy 4) at 120 BPM: 2 s a bar.
const std::string kRecipe =
    "title T\nauthor A\nfile f\ntempo 120\nkey C major\ncoins 8\n"
    "drums quiet\n  hat x.x.x.x.x.x.x.x.\nend\n"
    "drums d\n  kick x.......x.......\n  snare ....x.......x...\n  coin x.......x.......\nend\n"
    "bass b\n  r-------r-------\nend\n"
    "lead l\n  rhythm x---x---x-------\n  degrees 3 2 1\nend\n"
    "section intro 2 drums=quiet energy=1 prog=C\n"
    "section verse 2 drums=d bass=b energy=2 prog=C,G\n"
    "section chorus 2 drums=d bass=b energy=4 prog=F,G\n"
    "section tune 4 bass=b lead=l prog=C,F,G,C\n"
    "form intro verse chorus\n";

songs::SongMidi composed(const std::string& recipe) {
    const auto bytes = songs::composeSong(songs::parseRecipe(recipe, "t.txt"));
    const std::string path = testing::TempDir() + "/composed.mid";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    auto song = songs::readSongMidi(path);
    std::remove(path.c_str());
    return song;
}

// The drum channel's expression in effect at a time.
int expressionAt(const songs::SongMidi& song, double t) {
    int value = 127;
    for (const auto& e : song.events)
        if (e.seconds <= t + 1e-9 && e.kind == 0xB0 && e.channel == songs::kDrumChannel && e.p1 == 11) value = e.p2;
    return value;
}

}  // namespace

TEST(SongComposer, SectionsPlayAtTheirEnergyAndSwellAndFillIntoALouderOne) {
    const auto song = composed(kRecipe);
    ASSERT_EQ(song.coinBeats.size(), 8u);
    EXPECT_DOUBLE_EQ(song.coinBeats.front(), 4.0);
    // The intro fades in, the verse plays under the chorus.
    EXPECT_LT(expressionAt(song, 0.0), expressionAt(song, 2.0));
    EXPECT_LT(expressionAt(song, 2.0), expressionAt(song, 4.0));
    EXPECT_LT(expressionAt(song, 4.0), expressionAt(song, 8.0));
    // The verse's last bar (6 s to 8 s) swells towards the chorus.
    EXPECT_LT(expressionAt(song, 6.0), expressionAt(song, 7.5));
    EXPECT_LE(expressionAt(song, 7.5), expressionAt(song, 8.0));
    // A snare build over its second half; none in the verse's first bar beyond the backbeats.
    auto snaresIn = [&](double from, double to) {
        int n = 0;
        for (const auto& e : song.events)
            if (e.kind == 0x90 && e.channel == songs::kDrumChannel && e.p1 == 38 && e.seconds >= from && e.seconds < to) ++n;
        return n;
    };
    EXPECT_EQ(snaresIn(4.0, 6.0), 2);
    EXPECT_GE(snaresIn(6.75, 8.0), 3);
    // Every coin is struck at full strength.
    for (double beat : song.coinBeats) {
        bool full = false;
        for (const auto& e : song.events)
            full = full || (e.kind == 0x90 && e.channel == songs::kDrumChannel && e.p1 == 36 && e.p2 == 127 &&
                            std::abs(e.seconds - beat) < 1e-6);
        EXPECT_TRUE(full) << beat;
    }
}

TEST(SongComposer, TheLeadDevelopsItsMotifOverAPhraseAndComesHome) {
    auto recipe = kRecipe;
    recipe.replace(recipe.find("form intro verse chorus"), 23, "form intro verse tune chorus");
    const auto song = composed(recipe);
    const auto lead = songs::notesOf(song, songs::kLeadChannel);
    std::vector<std::vector<int>> bars(4);
    for (const auto& n : lead) {
        const int bar = static_cast<int>((n.start + 1e-6) / 2.0) - 4;  // the tune starts at 8 s
        ASSERT_GE(bar, 0);
        ASSERT_LT(bar, 4);
        bars[static_cast<size_t>(bar)].push_back(n.pitch);
    }
    std::set<std::vector<int>> different(bars.begin(), bars.end());
    EXPECT_EQ(different.size(), 4u) << "statement, sequence, passing notes and answer all differ";
    // The phrase opens on the motif as written, E D C (in whichever octave this telling sings it).
    ASSERT_EQ(bars[0].size(), 3u);
    EXPECT_EQ(bars[0][0] % 12, 4);
    EXPECT_EQ((std::vector<int>{bars[0][1] - bars[0][0], bars[0][2] - bars[0][0]}), (std::vector<int>{-2, -4}));
    EXPECT_EQ(bars[3].back() % 12, 0) << "the answer ends on the key's root";
}
