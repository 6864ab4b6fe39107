// Speed of the content library on generated songs:
//  - parse + combine of a 10 MB, 16-track file (MB/s of MIDI read);
//  - decrypt + parse + generate of the same file encrypted (the entry point, end to end);
//  - decryption alone against `openssl enc -d` on the same data;
//  - the whole `beatsling midi` command on an 8 MB, 32-track file of 2.5 million events (JSON to
//    /dev/null) against python3-mido parsing the same file; the ratio is printed as a counter;
//  - the peak memory of that command, as a multiple of the file's size;
//  - decryption against libcrypto's own EVP AES-256-CBC on the same buffer in this process.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "HeadlessBench.h"
#include "content/MidiReader.h"
#include "content/ContentJsonWriter.h"
#include "content/CryptoHelper.h"
#include "content/MidiFileWriter.h"
#include "content/NoteGeneration.h"
#include "engine/Log.h"

namespace {

using namespace Brevik::Synth::Midi;
using Brevik::Content::CryptoHelper;
using Bytes = std::vector<uint8_t>;

// A song of `tracks` tracks with about `events` events in all: note-ons and velocity-0 note-offs
// in running status (as song files store them), a controller or program change now and then,
// names and tempo in the first track. Deterministic.
Bytes makeSong(int tracks, size_t events) {
    MidiFileWriter w(1, 480);
    w.setRunningStatus(true);
    std::mt19937 rng(12345);
    size_t perTrack = events / static_cast<size_t>(tracks);
    for (int t = 0; t < tracks; ++t) {
        auto& tr = w.addTrack();
        tr.trackName(0, "track " + std::to_string(t));
        if (t == 0) tr.tempo(0, 500000);
        uint8_t channel = static_cast<uint8_t>(t % 16);
        tr.programChange(0, channel, static_cast<uint8_t>(t * 3));
        uint64_t tick = 0;
        for (size_t i = 0; i + 2 < perTrack; i += 2) {
            tick += rng() % 200;
            uint8_t note = static_cast<uint8_t>(48 + rng() % 80);
            uint64_t length = 1 + rng() % 180;
            tr.noteOn(tick, channel, note, static_cast<uint8_t>(1 + rng() % 126));
            tr.noteOff(tick + length, channel, note, 0, true);
            tick += length;
        }
    }
    return w.bytes();
}

struct TempFile {
    std::string path;
    explicit TempFile(const std::string& name, const Bytes& bytes) {
        path = (std::filesystem::temp_directory_path() / ("bs-bench-" + std::to_string(getpid()) + "-" + name)).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    ~TempFile() { std::filesystem::remove(path); }
};

const Bytes& song10() {
    static const Bytes bytes = makeSong(16, 3'000'000);
    return bytes;
}

const Bytes& song8() {
    static const Bytes bytes = makeSong(32, 2'500'000);
    return bytes;
}

const Bytes& sealed10() {
    static const Bytes bytes = CryptoHelper::EnCryptContentFile(song10());
    return bytes;
}

double runSeconds(const std::string& command) {
    auto start = std::chrono::steady_clock::now();
    int status = std::system(command.c_str());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return seconds;
}

std::string beatslingExe() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "beatsling").string();
}

void BM_ParseAndCombine(benchmark::State& state) {
    const Bytes& bytes = song10();
    size_t events = 0;
    for (auto _ : state) {
        MidiReader file(bytes);
        events = file.CombinedTrack()->midiEvents.size();
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["MB"] = bytes.size() / 1e6;
    state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_ParseAndCombine)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reader alone, without combining.
void BM_Parse(benchmark::State& state) {
    const Bytes& bytes = song10();
    for (auto _ : state) {
        MidiReader file(bytes);
        benchmark::DoNotOptimize(file.tracks.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond)->UseRealTime();

// The combine alone, on one parsed file (combining again gives the same result).
void BM_Combine(benchmark::State& state) {
    const Bytes& bytes = song10();
    MidiReader file(bytes);
    for (auto _ : state) {
        file.CombineTracks();
        benchmark::DoNotOptimize(file.combinedTrack->midiEvents.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Combine)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecryptParseGenerate(benchmark::State& state) {
    const Bytes& sealed = sealed10();
    size_t notes = 0;
    for (auto _ : state) {
        Brevik::Content::NoteGeneration::LoadFileContent(
            sealed, Brevik::Data::Difficulty::Easy, [&](const std::vector<Brevik::Data::NoteData>& n) { notes = n.size(); },
            nullptr);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sealed.size()));
    state.counters["notes"] = static_cast<double>(notes);
}
BENCHMARK(BM_DecryptParseGenerate)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Decrypt(benchmark::State& state) {
    const Bytes& sealed = sealed10();
    for (auto _ : state) benchmark::DoNotOptimize(CryptoHelper::DeCryptContentFile(sealed).size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sealed.size()));
}
BENCHMARK(BM_Decrypt)->Unit(benchmark::kMillisecond)->UseRealTime();

// libcrypto's EVP AES-256-CBC on the same ciphertext with the key and IV given (no derivation),
// into a fresh buffer each time, as any caller that keeps the plain text needs one.
void BM_EvpAes256CbcDecrypt(benchmark::State& state) {
    const Bytes& sealed = sealed10();
    static const uint8_t key[32] = {0xb6, 0xb5, 0xbd, 0x5f, 0xc7, 0x81, 0xa3, 0xc9, 0xe3, 0xf9, 0x76,
                                    0x24, 0xfa, 0x98, 0x1a, 0xb0, 0x2a, 0xd8, 0x47, 0xfe, 0x91, 0x8c,
                                    0x3e, 0x2b, 0x5d, 0x3f, 0xe0, 0xa0, 0xea, 0x6b, 0x44, 0x2f};
    static const uint8_t iv[16] = {0xb4, 0x84, 0x4d, 0x0b, 0xdc, 0xbe, 0x55, 0x9e,
                                   0x4b, 0xf7, 0xd3, 0xe2, 0x6a, 0x07, 0xad, 0x6c};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> out(new uint8_t[sealed.size() + 16]);
        int n = 0, last = 0;
        EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv);
        EVP_DecryptUpdate(ctx, out.get(), &n, sealed.data(), static_cast<int>(sealed.size()));
        if (EVP_DecryptFinal_ex(ctx, out.get() + n, &last) != 1) {
            state.SkipWithError("the bench's key does not open the content");
            break;
        }
        benchmark::DoNotOptimize(out.get());
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sealed.size()));
}
BENCHMARK(BM_EvpAes256CbcDecrypt)->Unit(benchmark::kMillisecond)->UseRealTime();

const std::string kOpensslKeyAndIv = "-K b6b5bd5fc781a3c9e3f97624fa981ab02ad847fe918c3e2b5d3fe0a0ea6b442f "
                                     "-iv b4844d0bdcbe559e4bf7d3e26a07ad6c";

// `openssl enc -d` on the same ciphertext, given the key and IV directly, reading the file and
// writing the plain file: its own throughput including its start (measured apart and reported).
void BM_OpensslEncDecrypt(benchmark::State& state) {
    TempFile file("sealed.bin", sealed10());
    // Written to a file beside the input, as `beatsling decrypt` writes its output.
    std::string cmd =
        "openssl enc -d -aes-256-cbc " + kOpensslKeyAndIv + " -in " + file.path + " -out " + file.path + ".out";
    // Its start alone: encrypting nothing.
    std::string empty = "openssl enc -aes-256-cbc " + kOpensslKeyAndIv + " -in /dev/null -out /dev/null";
    double startup = 0;
    for (auto _ : state) {
        double s = runSeconds(cmd);
        if (s < 0) {
            state.SkipWithError("openssl enc failed");
            break;
        }
        state.SetIterationTime(s);
        startup += std::max(0.0, runSeconds(empty));
    }
    std::filesystem::remove(file.path + ".out");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sealed10().size()));
    startup /= static_cast<double>(state.iterations());
    state.counters["startup_ms"] = startup * 1e3;
}
BENCHMARK(BM_OpensslEncDecrypt)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// `beatsling decrypt IN OUT` as a user runs it: read, derive, decrypt, and a whole-file write
// (flushed to disk before the rename), against the same data as the openssl run above. Each
// iteration also runs that openssl command right after, so a burst of load on a shared machine
// falls on both: `of_openssl` is this command's speed as a share of openssl's over the same
// iterations (1 = as fast), `openssl_ms` its time.
void BM_DecryptCommand(benchmark::State& state) {
    TempFile file("sealed-cmd.bin", sealed10());
    std::string out = file.path + ".out";
    std::string cmd = beatslingExe() + " decrypt " + file.path + " " + out;
    std::string openssl =
        "openssl enc -d -aes-256-cbc " + kOpensslKeyAndIv + " -in " + file.path + " -out " + file.path + ".openssl";
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        double s = runSeconds(cmd);
        double o = runSeconds(openssl);
        if (s < 0 || o < 0) {
            state.SkipWithError("beatsling decrypt or openssl enc failed (is ./build/beatsling built?)");
            break;
        }
        state.SetIterationTime(s);
        ours += s;
        theirs += o;
    }
    std::filesystem::remove(out);
    std::filesystem::remove(file.path + ".openssl");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sealed10().size()));
    if (ours > 0) state.counters["of_openssl"] = theirs / ours;
    state.counters["openssl_ms"] = theirs * 1e3 / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_DecryptCommand)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The streamed JSON of the 8 MB file, parsed and written in this process.
void BM_MidiJsonInProcess(benchmark::State& state) {
    const Bytes& bytes = song8();
    std::FILE* out = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        MidiReader file(bytes);
        benchmark::DoNotOptimize(Brevik::Content::writeMidiJson(file, out));
    }
    std::fclose(out);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_MidiJsonInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// The command as a user runs it, against python3-mido (Debian's) reading the same file.
void BM_MidiCommandVsMido(benchmark::State& state) {
    const Bytes& bytes = song8();
    TempFile file("song8.mid", bytes);
    std::string command = beatslingExe() + " midi " + file.path + " >/dev/null";
    std::string mido = "/usr/bin/python3 -c 'import sys, mido; mido.MidiFile(sys.argv[1])' " + file.path;
    double best = 1e9;
    for (auto _ : state) {
        double s = runSeconds(command);
        if (s < 0) {
            state.SkipWithError("beatsling midi failed (is ./build/beatsling built?)");
            return;
        }
        state.SetIterationTime(s);
        best = std::min(best, s);
    }
    double midoSeconds = runSeconds(mido);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["MB"] = bytes.size() / 1e6;
    if (midoSeconds < 0) {
        state.SetLabel("python3-mido not available: no ratio");
        return;
    }
    state.counters["mido_s"] = midoSeconds;
    state.counters["mido_MB_per_s"] = bytes.size() / 1e6 / midoSeconds;
    state.counters["command_s"] = best;
    state.counters["ratio"] = midoSeconds / best;
}
BENCHMARK(BM_MidiCommandVsMido)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The peak resident memory of `beatsling midi` on the 8 MB file (JSON to /dev/null), as a
// multiple of the file's size. GNU time reports it: a child forked from this process and then
// exec'd would count this process's own pages (its copy at the fork) in its peak, and this
// process holds the big blocks the benchmarks above freed for reuse.
void BM_MidiCommandPeakMemory(benchmark::State& state) {
    const Bytes& bytes = song8();
    TempFile file("song8-mem.mid", bytes);
    const std::string report = file.path + ".peak";
    const std::string command = "/usr/bin/time -f %M -o " + report + " " + beatslingExe() + " midi " + file.path +
                                " >/dev/null";
    long peakKiB = 0;
    for (auto _ : state) {
        if (runSeconds(command) < 0) {
            state.SkipWithError("beatsling midi or /usr/bin/time failed (is ./build/beatsling built, time installed?)");
            return;
        }
        long kib = 0;
        std::ifstream(report) >> kib;
        peakKiB = std::max(peakKiB, kib);
    }
    std::filesystem::remove(report);
    state.counters["peak_MiB"] = peakKiB / 1024.0;
    state.counters["file_MiB"] = bytes.size() / 1048576.0;
    state.counters["times_file"] = peakKiB * 1024.0 / static_cast<double>(bytes.size());
}
BENCHMARK(BM_MidiCommandPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
