// `beatsling download --level N`: the song download of level N, headless, through the same routine
// and view the menu uses. Progress on stderr ("download: 37%"), the result as JSON on stdout;
// on failure the notice's text and the cause on stderr, exit status 1, nothing left behind.
#include <iostream>
#include <memory>
#include <string>

#include <rapidjson/ostreamwrapper.h>
#include <rapidjson/writer.h>

#include "app/Command.h"
#include "engine/Settings.h"
#include "engine/Log.h"
#include "engine/Startup.h"
#include "engine/World.h"
#include "frontend/MenuScene.h"
#include "frontend/SongDownloadHeadless.h"
#include "scenes/MenuLayout.h"
#include "track/SongInfoList.h"

namespace {

int download(int level) {
    engine::startup();
    engine::log::setStderrEnabled(false);  // stderr carries the progress lines
    auto songs = SongInfoList::load(engine::Settings::get());
    const SongInfo* song = songs ? songs->forLevel(level) : nullptr;
    if (!song)
        throw app::CommandFailure(2, "beatsling download: no level " + std::to_string(level) + " (the song list has " +
                                         std::to_string(songs ? songs->songInfos.size() : 0) + ")");
    engine::World world;
    const SongDownloadResult result =
        RunSongDownloadHeadless(world, song->link, level, MenuScene::SongMaxBytes(engine::Settings::get()),
                                [](const std::string& shown) { std::cerr << "download: " << shown << "\n"; });
    if (!result.ok) {
        throw app::CommandFailure(1, std::string(scenes::menu_values::kDownloadFailText) + "\n" +
                                         (result.error.empty() ? "the download stopped" : result.error));
    }
    rapidjson::OStreamWrapper out(std::cout);
    rapidjson::Writer<rapidjson::OStreamWrapper> w(out);
    w.StartObject();
    w.Key("level");
    w.Int(level);
    w.Key("file");
    w.String(result.fileName.c_str(), static_cast<rapidjson::SizeType>(result.fileName.size()));
    w.Key("bytes");
    w.Uint64(result.bytes);
    w.EndObject();
    std::cout << std::endl;
    return 0;
}

app::CommandRegistration registration([](CLI::App& root) {
    auto level = std::make_shared<int>(1);
    CLI::App* cmd = root.add_subcommand("download", "Download the song of a level into the data folder");
    cmd->add_option("--level", *level, "level number")->required()->check(CLI::Range(1, 1000000));
    cmd->callback([level] { app::commandStatus() = download(*level); });
});

}  // namespace
