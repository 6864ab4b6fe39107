// `beatsling import FILE [--title T] [--artist A] [--json]`: makes a sound file of the player's own
// into a level kept in the data folder ("My songs" in the level list). `--json` prints what was
// found; a song that is refused exits 1 with the reason on stderr and keeps nothing.
#include <signal.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>

#include <rapidjson/ostreamwrapper.h>
#include <rapidjson/writer.h>

#include "app/Command.h"
#include "app/ImportCheck.h"
#include "content/Utf8Text.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Settings.h"
#include "engine/Startup.h"
#include "import/ImportError.h"
#include "import/ImportProgress.h"
#include "import/SongImport.h"

namespace {

struct ImportOptions {
    std::string file, title, artist;
    bool json = false;
    bool progress = false;
};

using Writer = rapidjson::Writer<rapidjson::OStreamWrapper>;

void number(Writer& w, double v) {
    if (!std::isfinite(v)) return w.Null(), void();
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%.9g", v + 0.0);
    w.RawValue(buf, static_cast<size_t>(n), rapidjson::kNumberType);
}
void text(Writer& w, const std::string& s) { w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size())); }

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void writeSummary(const import::ImportResult& r, const std::string& title, double cpu, const std::vector<std::string>& problems) {
    rapidjson::OStreamWrapper out(std::cout);
    Writer w(out);
    w.StartObject();
    w.Key("ok"), w.Bool(problems.empty());
    w.Key("id"), text(w, r.song.id);
    w.Key("title"), text(w, title);
    w.Key("seconds"), number(w, r.seconds);
    w.Key("bpm"), number(w, r.beats.bpm);
    w.Key("beatsTracked"), w.Int(static_cast<int>(r.beats.beats.size()));
    w.Key("coins"), w.Int(static_cast<int>(r.plan.coins.size()));
    w.Key("coinShare"), number(w, r.plan.coinShare);
    w.Key("coinTimes"), w.StartArray();
    for (double t : r.plan.coins) number(w, t);
    w.EndArray();
    w.Key("autopilot"), w.StartObject();
    w.Key("result"), text(w, r.verdict.result);
    w.Key("stars"), w.Int(r.verdict.stars);
    w.Key("coins"), w.Int(r.verdict.coins);
    w.Key("timing"), w.StartObject();
    w.Key("within22"), w.Int(r.verdict.within22);
    w.Key("within45"), w.Int(r.verdict.within45);
    w.Key("within90"), w.Int(r.verdict.within90);
    w.Key("early"), w.Int(r.verdict.early);
    w.Key("late"), w.Int(r.verdict.late);
    w.EndObject();
    w.EndObject();
    w.Key("road"), w.StartObject();
    w.Key("bends"), w.Int(r.plan.bends);
    w.Key("aimed"), w.Bool(r.plan.aimed);
    w.Key("bendsOnGrid"), w.Int(r.plan.bendsOnGrid);
    w.Key("unaimedBends"), w.Int(r.plan.unaimedBends);
    // null when nothing was released
    w.Key("releasesOnGrid"), number(w, r.releasesOnGrid.value_or(NAN));
    w.Key("releasesOnSongEighths"), number(w, r.releasesOnSongEighths.value_or(NAN));
    w.EndObject();
    w.Key("cpuMs"), number(w, cpu);
    w.Key("problems"), w.StartArray();
    for (const auto& p : problems) text(w, p);
    w.EndArray();
    w.EndObject();
    std::cout << std::endl;
}

// The window cancels an import with SIGTERM (a terminal with Ctrl-C): the import stops at its
// next step and takes away what it had begun, rather than dying with half a song in the folder.
std::atomic<import::ImportProgress*> cancelOnSignal{nullptr};

void cancelImport(int) {
    if (import::ImportProgress* p = cancelOnSignal.load()) p->cancel();
}

struct CancelOnSignals {
    explicit CancelOnSignals(import::ImportProgress& progress) {
        cancelOnSignal.store(&progress);
        struct sigaction a {};
        a.sa_handler = cancelImport;
        a.sa_flags = SA_RESTART;
        sigemptyset(&a.sa_mask);
        sigaction(SIGTERM, &a, &term_);
        sigaction(SIGINT, &a, &interrupt_);
    }
    ~CancelOnSignals() {
        sigaction(SIGTERM, &term_, nullptr);
        sigaction(SIGINT, &interrupt_, nullptr);
        cancelOnSignal.store(nullptr);
    }
    CancelOnSignals(const CancelOnSignals&) = delete;
    CancelOnSignals& operator=(const CancelOnSignals&) = delete;
    struct sigaction term_ {}, interrupt_ {};
};

int runImport(const ImportOptions& o) {
    // A name is shown on a level card and kept in the song's record: a few lines' worth at most.
    constexpr size_t kMostNameBytes = 200;
    for (const auto& [option, value] : {std::pair<const char*, const std::string&>{"--title", o.title}, {"--artist", o.artist}})
        if (value.size() > kMostNameBytes)
            throw app::CommandFailure(2, std::string("beatsling import: ") + option + " is " + std::to_string(value.size()) +
                                             " bytes long; a name may have at most " + std::to_string(kMostNameBytes));
    // Beside a game on the same data folder (the window runs its imports as this command): the
    // import never writes the store, and its song lands whole by one rename.
    engine::startup(engine::StartupMode::ReadOnly);
    // The autopilot's run talks in the log; the terminal gets the summary and the reason alone.
    engine::log::setStderrEnabled(false);
    const double cpu0 = cpuMs();
    import::ImportRequest request;
    request.file = o.file;
    request.title = o.title;
    request.artist = o.artist;
    request.dataFolder = engine::paths::dataFolder();
    request.limits.maxBytes = static_cast<uint64_t>(engine::Settings::get().getInt("songs.maxBytes"));
    import::ImportResult result;
    std::vector<std::string> problems;
    import::ImportProgress progress;
    int shown = -1;
    if (o.progress)
        progress.onReport([&shown](double share) {
            const int percent = static_cast<int>(share * 100);
            if (percent == shown) return;
            shown = percent;
            std::cerr << "import: " << percent << "%" << std::endl;
        });
    try {
        CancelOnSignals cancelling(progress);
        result = import::importSong(request, app::importRoadCheck(&progress.stopFlag()), &progress);
        problems = result.problems;
    } catch (const import::ImportError& e) {
        problems.push_back(e.what());
    }
    const std::string title = !result.song.title.empty() ? result.song.title : Brevik::Content::decodeUtf8(o.title);
    if (o.json) writeSummary(result, title, cpuMs() - cpu0, problems);
    if (!problems.empty()) {
        std::string why = problems.front();
        // A refused road's problems do not name the file; the reason must.
        if (why.rfind(o.file, 0) != 0) why = o.file + ": refused: " + why;
        for (size_t i = 1; i < problems.size(); ++i) why += "; " + problems[i];
        throw app::CommandFailure(1, "beatsling import: " + why + "; nothing was kept");
    }
    if (!o.json)
        std::cout << "kept \"" << result.song.title << "\" as " << result.song.id << ": " << result.plan.coins.size()
                  << " coins on " << result.beats.beats.size() << " beats at " << std::lround(result.beats.bpm)
                  << " BPM; the autopilot " << result.verdict.result << " it\n";
    return 0;
}

app::CommandRegistration registration([](CLI::App& root) {
    auto options = std::make_shared<ImportOptions>();
    CLI::App* cmd = root.add_subcommand("import", "Make a sound file of your own into a level (My songs)");
    cmd->add_option("FILE", options->file, "the sound file: WAV, FLAC, OGG or MP3")->required();
    cmd->add_option("--title", options->title, "the song's title (default: the file's name)");
    cmd->add_option("--artist", options->artist, "who made it");
    cmd->add_flag("--json", options->json, "print what was found as JSON");
    cmd->add_flag("--progress", options->progress, "a line on stderr per whole percent done (import: 37%)");
    cmd->callback([options] { app::commandStatus() = runImport(*options); });
});

}  // namespace
