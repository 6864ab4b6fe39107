// The songs: each committed MIDI file is what its recipe composes, the beat lists are the MIDI's
// coin track, and in the rendered clip and download copy every coin beat is heard on its time.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "ScopedSetting.h"
#include "Onsets.h"
#include "SongComposer.h"
#include "SongMidi.h"
#include "SongRenderer.h"
#include "SoundFiles.h"
#include "engine/Settings.h"
#include "track/MusicDataList.h"
#include "track/SongInfoList.h"

namespace {

const std::string kSource = BEATSLING_SOURCE_ASSETS;
const std::string kBuild = BEATSLING_BINARY_DIR;
constexpr int kLevels = 12;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
std::string recipePath(int level) {
    return kSource + "/../tools/compose/recipes/level" + std::to_string(level) + ".txt";
}
std::string midiPath(int level) { return kSource + "/songs/level" + std::to_string(level) + ".mid"; }

}  // namespace

TEST(SongPipeline, EachMidiIsWhatItsRecipeComposesAndItsCoinsAreTheBeatList) {
    auto music = MusicDataList::load();
    ASSERT_TRUE(music);
    ASSERT_EQ(music->entries.size(), static_cast<size_t>(kLevels));
    // The build writes the beat lists from the MIDI; the source tree's copy must be the same file.
    EXPECT_EQ(readAll(kSource + "/MusicData.json"), readAll(kBuild + "/generated/MusicData.json"))
        << "assets/MusicData.json is stale: copy build/generated/MusicData.json (scripts/compose-songs)";
    for (int level = 1; level <= kLevels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        auto recipe = songs::parseRecipe(readAll(recipePath(level)), recipePath(level));
        auto bytes = songs::composeSong(recipe);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), readAll(midiPath(level)))
            << "the MIDI is stale: run scripts/compose-songs";
        auto song = songs::readSongMidi(midiPath(level));
        const auto& beats = music->forLevel(level)->musicTimeLines;
        ASSERT_EQ(beats.size(), song.coinBeats.size());
        EXPECT_EQ(static_cast<int>(beats.size()), recipe.coins);
        for (size_t i = 0; i < beats.size(); ++i) EXPECT_NEAR(beats[i].timeline, song.coinBeats[i], 1e-5);
        EXPECT_GE(song.coinBeats.front(), songs::kEarliestCoinSeconds);
        // The song ends a little after its last coin, not long after.
        EXPECT_GT(song.lastEventSeconds, song.coinBeats.back());
        EXPECT_LT(song.lastEventSeconds, song.coinBeats.back() + 12);
        EXPECT_GE(recipe.tempo, 96);
        EXPECT_LE(recipe.tempo, 170);
    }
}

// The menu's loops: each MIDI is what its calm recipe composes, and its clip is one time round of
// the form, audible, ending where it starts.
TEST(SongPipeline, MenuLoopsAreCalmWholeTimesRoundOfTheirForm) {
    for (int n = 1; n <= 3; ++n) {
        const std::string name = "menu" + std::to_string(n);
        SCOPED_TRACE(name);
        const std::string recipePath = kSource + "/../tools/compose/recipes/" + name + ".txt";
        const std::string midi = kSource + "/songs/" + name + ".mid";
        auto recipe = songs::parseRecipe(readAll(recipePath), recipePath);
        EXPECT_TRUE(recipe.loop);
        EXPECT_GE(recipe.tempo, 80);
        EXPECT_LE(recipe.tempo, 100);
        auto bytes = songs::composeSong(recipe);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), readAll(midi)) << "the MIDI is stale: run scripts/compose-songs";
        auto song = songs::readSongMidi(midi);
        ASSERT_TRUE(song.loop);
        int bars = 0;
        for (const auto& section : recipe.form) bars += recipe.sections.at(section).bars;
        const double once = bars * 4 * 60.0 / recipe.tempo;
        EXPECT_NEAR(song.loop->second - song.loop->first, once, 1e-4);  // the tempo in whole microseconds
        EXPECT_NEAR(song.loop->first, once, 1e-4) << "the clip is the second time round";
        auto clip = songs::readMono(kBuild + "/assets/Music/" + name + ".ogg");
        EXPECT_NEAR(static_cast<double>(clip.samples.size()) / clip.rate, once, 64.0 / clip.rate);
        double sum = 0;
        for (float v : clip.samples) sum += double(v) * v;
        EXPECT_GT(10 * std::log10(sum / static_cast<double>(clip.samples.size())), -30.0) << "its RMS in dBFS";
        // Its end runs on into its start: in the whole rendering, what sounds around the clip's
        // end (the third time round beginning) is what sounds around its start (the second).
        auto whole = songs::renderSong(song, BEATSLING_SOUNDFONT, 2.0, BEATSLING_DRUM_SOUNDFONT);
        const long from = static_cast<long>(songs::blockFrameOf(song.loop->first)),
                   to = static_cast<long>(songs::blockFrameOf(song.loop->second)), span = songs::kRenderRate / 20;
        ASSERT_LT(to + span, static_cast<long>(whole.frames()));
        double differs = 0, sounds = 0;
        for (long k = -span; k < span; ++k) {
            const double a = whole.left[static_cast<size_t>(from + k)], b = whole.left[static_cast<size_t>(to + k)];
            differs += (a - b) * (a - b);
            sounds += a * a;
        }
        EXPECT_LT(10 * std::log10(differs / sounds), -30.0) << "dB of difference around the loop point";
    }
}

TEST(SongPipeline, RecipeFaultsNameTheirLine) {
    const std::string head = "title T\nauthor A\nfile f\ntempo 120\ncoins 1\n";
    struct Case {
        std::string text, message;
    };
    const Case cases[] = {
        {head + "tempo fast\n", "t.txt:6: 'fast' is not a number"},
        {head + "drums d\n  kick x.x\nend\n", "t.txt:7: a pattern line needs whole bars of 16 steps, this one has 3"},
        {head + "drums d\n  cowbell x...............\nend\n", "t.txt:7: unknown drum lane 'cowbell'"},
        {head + "bass b\n  r...\n", "needs whole bars"},
        {head + "section s 1 drums=none prog=C\nform s\n", "names the unknown drums pattern 'none'"},
        {head + "wobble 3\n", "t.txt:6: unknown line 'wobble'"},
        {"title T\nauthor A\nfile f\nform x\n", "needs 'coins'"},
        {head + "loop\nsection s 1 prog=C\nform s\n", "a loop has no coins and no ending"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            songs::parseRecipe(c.text, "t.txt");
            ADD_FAILURE() << "no error";
        } catch (const songs::RecipeError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(SongPipeline, ACoinWithNothingToHearIsRefused) {
    const std::string text =
        "title T\nauthor A\nfile f\ntempo 120\ncoins 2\n"
        "drums d\n  kick x.......x.......\n  hat ....x...........\n  coin x...x...........\nend\n"
        "drums quiet\n  hat x...............\nend\n"
        "section intro 2 drums=quiet prog=C\nsection s 4 drums=d prog=C\nform intro s\n";
    try {
        songs::composeSong(songs::parseRecipe(text, "t.txt"));
        ADD_FAILURE() << "no error";
    } catch (const songs::RecipeError& e) {
        // The kicked coin of bar 3 is heard; the one over a lone hat is the fault.
        EXPECT_NE(std::string(e.what()).find("bar 3 step 5: a coin beat needs a kick, snare or clap"), std::string::npos)
            << e.what();
    }
}

// Every coin beat sounds where its coin lies: the attack under each beat starts within 3 ms of
// the beat's time, in the game's clip and in the decoded download copy.
TEST(SongPipeline, EveryCoinBeatIsHeardOnItsTime) {
    auto music = MusicDataList::load();
    ASSERT_TRUE(music);
    for (int level = 1; level <= kLevels; ++level) {
        const auto& entry = *music->forLevel(level);
        const std::string ogg = kBuild + "/assets/Music/" + entry.fileName + ".ogg";
        const std::string mp3 = std::string(BEATSLING_SONG_COPIES) + "/" + entry.fileName + ".mp3";
        EXPECT_TRUE(songs::hasLameHeader(mp3)) << mp3;
        auto clip = songs::readMono(ogg);
        auto copy = songs::readMono(mp3);
        EXPECT_EQ(clip.rate, 48000);
        // The LAME header's delay and padding give the download copy the clip's exact length.
        EXPECT_EQ(copy.samples.size(), clip.samples.size()) << mp3;
        for (const auto* sound : {&clip, &copy}) {
            double worst = 0;
            int missing = 0;
            for (const auto& beat : entry.musicTimeLines) {
                auto onset = songs::findOnset(*sound, beat.timeline);
                if (!onset) {
                    ++missing;
                    continue;
                }
                worst = std::max(worst, std::fabs(*onset - beat.timeline));
            }
            EXPECT_EQ(missing, 0) << "level " << level << (sound == &clip ? " ogg" : " mp3");
            EXPECT_LT(worst, 0.003) << "level " << level << (sound == &clip ? " ogg" : " mp3");
        }
    }
}

TEST(SongPipeline, SongLinksAreTheBaseAddressAndTheFileName) {
    struct Case {
        const char *link, *base, *want;
    };
    const Case cases[] = {
        {"level3.mp3", "http://127.0.0.1:8765", "http://127.0.0.1:8765/level3.mp3"},
        {"level3.mp3", "http://127.0.0.1:8765/songs/", "http://127.0.0.1:8765/songs/level3.mp3"},
        {"https://elsewhere.test/x.mp3", "http://127.0.0.1:8765", "https://elsewhere.test/x.mp3"},
    };
    for (const auto& c : cases) {
        SongInfoList s;
        s.songInfos.push_back({SongInfo{"n", "a", c.link, ""}});
        s.resolveLinks(c.base);
        EXPECT_EQ(s.songInfos[0].songInfo.link, c.want);
    }
    // The shipped records: one per level, ours, each pointing at its own song's copy.
    ScopedSetting shippedBase(SongInfoList::kBaseUrlKey, std::nullopt);
    auto shipped = SongInfoList::load(engine::Settings::get());
    auto music = MusicDataList::load();
    ASSERT_TRUE(shipped && music);
    ASSERT_EQ(shipped->songInfos.size(), static_cast<size_t>(kLevels));
    for (int level = 1; level <= kLevels; ++level) {
        const auto& info = *shipped->forLevel(level);
        EXPECT_EQ(info.link, std::string(SongInfoList::kDefaultBaseUrl) + "/" + music->forLevel(level)->fileName + ".mp3");
        EXPECT_EQ(info.name, songs::readSongMidi(midiPath(level)).title);
        EXPECT_FALSE(info.author.empty());
    }
}

TEST(SongPipeline, OnsetsAreFoundAtAttacksNotInHeldSound) {
    songs::MonoSound s;
    s.rate = 48000;
    s.samples.assign(48000, 0.0f);
    // A held 220 Hz tone throughout, and a burst starting at 0.5 s.
    for (size_t i = 0; i < s.samples.size(); ++i) s.samples[i] = 0.2f * std::sin(2 * 3.14159265f * 220 * i / 48000.0f);
    uint32_t noise = 1;
    for (size_t i = 24000; i < 26400; ++i) {
        noise = noise * 1664525u + 1013904223u;
        s.samples[i] += 0.5f * (static_cast<float>(noise >> 8) / 8388608.0f - 1.0f);
    }
    auto at = songs::findOnset(s, 0.5);
    ASSERT_TRUE(at);
    EXPECT_NEAR(*at, 0.5, 0.0005);
    // Looked for 10 ms early, the same attack is found 10 ms late of the guess, not at the guess.
    auto early = songs::findOnset(s, 0.49);
    ASSERT_TRUE(early);
    EXPECT_NEAR(*early - 0.49, 0.010, 0.0005);
    EXPECT_FALSE(songs::findOnset(s, 0.25)) << "the held tone has no attack";
}

TEST(SongPipeline, RenderedNotesStartOnTheirTimeBetweenSynthBlocks) {
    // Times that fall at different places inside the synthesiser's 64-frame blocks.
    for (double t : {0.5, 0.50066, 0.7013, 0.90121}) {
        songs::SongMidi song;
        song.events = {{t, 0x90, 9, 38, 127}, {t + 0.1, 0x80, 9, 38, 0}};
        song.lastEventSeconds = t + 0.1;
        auto sound = songs::renderSong(song, BEATSLING_SOUNDFONT, 0.1, BEATSLING_DRUM_SOUNDFONT);
        size_t first = 0;
        while (first < sound.frames() && std::fabs(sound.left[first]) < 1e-6f && std::fabs(sound.right[first]) < 1e-6f) ++first;
        EXPECT_NEAR(static_cast<double>(first) / songs::kRenderRate, t, 0.0007) << t;
    }
}
