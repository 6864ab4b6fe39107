/*
 * Gives the importer a callback that tries out a planned road and returns a verdict. Each call
 * makes a temporary folder with its own store, lets reportAuthorRoad build and play the road
 * there, and copies out the figures. Faults of the road come back in the verdict's problems; a
 * missing folder or a cancel is thrown.
 */
#include "app/ImportCheck.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/LevelReport.h"
#include "engine/PreferenceStore.h"
#include "import/ImportError.h"

namespace app {

import::RoadCheck importRoadCheck(const std::atomic<bool>* stop) {
    return [stop](const import::LevelPlan& plan) {
        std::error_code ec;
        const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
        if (ec) throw import::ImportError("no temporary folder for the autopilot's run: " + ec.message());
        std::string pattern = (temp / "beatsling-import-XXXXXX").string();
        // mkdtemp replaces the X's in place, so from here on `pattern` is the real folder's path.
        if (!mkdtemp(pattern.data()))
            throw import::ImportError("cannot make a folder for the autopilot's run in " + temp.string() + ": " + std::strerror(errno));
        // Declared before the store, so on any exit, a throw included, the store is destroyed
        // before its folder is removed.
        struct Cleanup {
            std::string path;
            ~Cleanup() {
                std::error_code e;
                std::filesystem::remove_all(path, e);
            }
        } cleanup{pattern};
        engine::PreferenceStore store;
        store.open((std::filesystem::path(pattern) / engine::PreferenceStore::kFileName).string());

        AuthorRoad road;
        road.layoutText = plan.layoutText;
        for (double t : plan.coins) road.beats.push_back(static_cast<float>(t));
        road.stop = stop;
        const LevelReport report = reportAuthorRoad(road, store);
        store.close();
        // A stopped run still yields a report; testing here keeps a cancel from passing as a
        // refused road.
        if (stop && stop->load()) throw import::ImportCancelled();

        import::RoadVerdict v;
        const RunResult& run = report.autopilot;
        v.result = outcomeName(run.outcome);
        v.stars = run.stars;
        v.coins = run.coins;
        v.within22 = run.timing.within22, v.within45 = run.timing.within45, v.within90 = run.timing.within90;
        v.early = run.timing.early, v.late = run.timing.late;
        v.idealReleases = run.idealReleases;
        v.problems = report.problems;
        return v;
    };
}

}  // namespace app
