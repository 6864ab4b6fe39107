// `beatsling serve-songs [--port P] [--dir D] [--header-timeout S]`: serves the song files of one
// folder on loopback, so the level list's downloads work on one machine (songs.baseUrl points here
// by default). What is served, and how, is SongServer's; one line per request on stderr.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/Command.h"
#include "app/ServeSongsServer.h"
#include "engine/Paths.h"

namespace {

int serve(app::SongServerOptions o) {
    namespace fs = std::filesystem;
    if (o.folder.empty()) o.folder = engine::paths::shippedFolder("songs");
    if (o.folder.empty())
        throw app::CommandFailure(1, "beatsling serve-songs: the program ships no songs folder (give one with --dir)");
    std::error_code ec;
    if (!fs::is_directory(o.folder, ec))
        throw app::CommandFailure(1, "beatsling serve-songs: " + o.folder + " is not a folder (give one with --dir)");
    o.folder = fs::canonical(o.folder, ec).string();
    std::unique_ptr<app::SongServer> server;
    try {
        server = std::make_unique<app::SongServer>(o);
    } catch (const std::runtime_error& e) {
        throw app::CommandFailure(1, std::string("beatsling serve-songs: ") + e.what());
    }
    std::cerr << "serving " << server->folder() << " on http://127.0.0.1:" << server->port() << std::endl;
    server->run();
}

app::CommandRegistration registration([](CLI::App& root) {
    auto options = std::make_shared<app::SongServerOptions>();
    CLI::App* cmd = root.add_subcommand("serve-songs", "Serve the song files on 127.0.0.1 for the song downloads");
    cmd->add_option("--port", options->port, "port (default 8765; 0 picks a free one and prints it)")
        ->check(CLI::Range(0, 65535));
    cmd->add_option("--dir", options->folder, "folder of the song files (default: the build's song copies)");
    cmd->add_option("--header-timeout", options->headerSeconds,
                    "seconds a client has to send its whole request head (default 10)")
        ->check(CLI::Range(0.1, 3600.0));
    cmd->callback([options] { app::commandStatus() = serve(*options); });
});

}  // namespace
