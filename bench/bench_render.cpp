// The song step's parts for one song (level 1, 86 s): synthesis, loudness, and each encoder.
// The whole step for all songs is timed on the build itself (see the song notes); these show
// where a song's time goes.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "Loudness.h"
#include "SongMidi.h"
#include "SongRenderer.h"
#include "SoundFiles.h"

namespace {

const std::string kSong = std::string(BEATSLING_SOURCE_ASSETS) + "/songs/level1.mid";
const std::string kSoundFont = BEATSLING_SOUNDFONT;

void BM_Synthesis(benchmark::State& state) {
    auto song = songs::readSongMidi(kSong);
    for (auto _ : state) benchmark::DoNotOptimize(songs::renderSong(song, kSoundFont, 2.0, BEATSLING_DRUM_SOUNDFONT).frames());
}
BENCHMARK(BM_Synthesis)->Unit(benchmark::kMillisecond);

void BM_Loudness(benchmark::State& state) {
    auto sound = songs::renderSong(songs::readSongMidi(kSong), kSoundFont, 2.0, BEATSLING_DRUM_SOUNDFONT);
    for (auto _ : state) {
        auto copy = sound;
        benchmark::DoNotOptimize(songs::normaliseLoudness(copy).gain);
    }
}
BENCHMARK(BM_Loudness)->Unit(benchmark::kMillisecond);

void BM_Encode(benchmark::State& state) {
    auto sound = songs::renderSong(songs::readSongMidi(kSong), kSoundFont, 2.0, BEATSLING_DRUM_SOUNDFONT);
    auto format = state.range(0) ? songs::SoundFormat::mp3 : songs::SoundFormat::oggVorbis;
    const std::string out = (std::filesystem::temp_directory_path() / (state.range(0) ? "bench.mp3" : "bench.ogg")).string();
    for (auto _ : state) songs::writeSound(out, sound, format);
    std::filesystem::remove(out);
    state.SetLabel(state.range(0) ? "mp3" : "ogg");
}
BENCHMARK(BM_Encode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
