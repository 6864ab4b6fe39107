// A song download from a loopback server, as `beatsling download` runs it (the menu's routine
// headless: the transfer into the song folder, the sound check, the flushed rename, the store's
// note of it), against libcurl's own blocking transfer of the same file into a file, and that
// transfer flushed and renamed as the download lands its file. Goal: the download within 1.5x of
// curl. All read the same real song served whole by a server thread of the bench, over 127.0.0.1.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchDataFolder.h"
#include "LoopbackHttpServer.h"
#include "engine/Files.h"
#include "engine/World.h"
#include "frontend/SongDownloadHeadless.h"

namespace {

const std::string& song() {
    static const std::string bytes = *engine::files::readWhole(std::string(BEATSLING_SONG_COPIES) + "/level3.mp3");
    return bytes;
}

struct Served {
    LoopbackHttpServer server;
    Served() { server.route("/level3.mp3", {200, song()}); }
};

void BM_SongDownload(benchmark::State& state) {
    bench::TempDataFolder data;
    Served served;
    for (auto _ : state) {
        engine::World world;
        const SongDownloadResult r = RunSongDownloadHeadless(world, served.server.url("/level3.mp3"), 3, 64u << 20);
        if (!r.ok) state.SkipWithError(r.error.c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * song().size()));
    state.counters["bytes"] = static_cast<double>(song().size());
}
BENCHMARK(BM_SongDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

size_t toFile(char* data, size_t size, size_t count, void* file) {
    return std::fwrite(data, size, count, static_cast<FILE*>(file)) * size;
}

// curl's plain transfer of `url` into an open file.
CURLcode curlInto(const std::string& url, FILE* f) {
    CURL* e = curl_easy_init();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, toFile);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, f);
    const CURLcode code = curl_easy_perform(e);
    curl_easy_cleanup(e);
    return code;
}

void BM_CurlSameFile(benchmark::State& state) {
    bench::TempDataFolder data;
    Served served;
    const std::string url = served.server.url("/level3.mp3");
    const std::string out = (data.folder / "curl.mp3").string();
    for (auto _ : state) {
        FILE* f = std::fopen(out.c_str(), "wb");
        const CURLcode code = curlInto(url, f);
        std::fclose(f);
        if (code != CURLE_OK) state.SkipWithError(curl_easy_strerror(code));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * song().size()));
}
BENCHMARK(BM_CurlSameFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// curl's transfer, then what the download does besides to keep a song whole through a power cut
// (the flush of the file, the rename, the flush of its folder): where the two above differ.
void BM_CurlSameFileFlushedAndRenamed(benchmark::State& state) {
    bench::TempDataFolder data;
    Served served;
    const std::string url = served.server.url("/level3.mp3");
    const std::string temp = (data.folder / "curl.mp3.part").string(), out = (data.folder / "curl.mp3").string();
    for (auto _ : state) {
        FILE* f = std::fopen(temp.c_str(), "wb");
        const CURLcode code = curlInto(url, f);
        std::fflush(f);
        ::fsync(fileno(f));
        std::fclose(f);
        std::rename(temp.c_str(), out.c_str());
        const int dir = ::open(data.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(dir);
        ::close(dir);
        if (code != CURLE_OK) state.SkipWithError(curl_easy_strerror(code));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * song().size()));
}
BENCHMARK(BM_CurlSameFileFlushedAndRenamed)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
