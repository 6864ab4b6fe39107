// `beatsling serve-songs [--port P] [--dir D]`: serves the song files of one folder on loopback,
// so the level list's downloads work on one machine (songs.baseUrl points here by default). Only
// plain file names directly in the folder are served; one line per request on stderr.
#include <httplib.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/Command.h"
#include "engine/Files.h"
#include "engine/Paths.h"
#include "frontend/SongFileName.h"

namespace {

struct ServeOptions {
    int port = 8765;
    std::string dir;
};

std::string contentType(const std::string& name) {
    auto ends = [&](const char* ext) {
        const std::string e(ext);
        return name.size() >= e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
    };
    if (ends(".mp3")) return "audio/mpeg";
    if (ends(".ogg")) return "audio/ogg";
    return "application/octet-stream";
}

int serve(const ServeOptions& o) {
    namespace fs = std::filesystem;
    std::string dir = o.dir;
    if (dir.empty()) dir = engine::paths::shippedFolder("songs");
    if (dir.empty()) throw app::CommandFailure(1, "beatsling serve-songs: the program ships no songs folder (give one with --dir)");
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        throw app::CommandFailure(1, "beatsling serve-songs: " + dir + " is not a folder (give one with --dir)");
    dir = fs::canonical(dir, ec).string();

    httplib::Server server;
    server.Get(R"(/(.*))", [&dir](const httplib::Request& req, httplib::Response& res) {
        const std::string target = req.matches[1];
        std::string why;
        // A plain file name directly in the folder, nothing else: no sub-folders, no hidden files.
        auto name = target.find('/') == std::string::npos ? song_file_name::FromLink(target, &why) : std::nullopt;
        std::optional<std::string> body;
        if (name && (*name)[0] != '.') {
            try {
                const fs::path file = fs::path(dir) / *name;
                if (fs::is_regular_file(file)) body = engine::files::readWhole(file.string());
            } catch (const std::exception& e) {
                why = e.what();
            }
        }
        if (body) {
            res.status = 200;
            res.set_content(*body, contentType(*name).c_str());
        } else {
            res.status = 404;
            res.set_content("not found\n", "text/plain");
        }
        std::cerr << req.method << " " << req.path << " " << res.status;
        if (body) std::cerr << " " << body->size() << " bytes";
        std::cerr << "\n";
    });
    int port = o.port;
    if (port == 0) {
        port = server.bind_to_any_port("127.0.0.1");
        if (port < 0) throw app::CommandFailure(1, "beatsling serve-songs: cannot listen on 127.0.0.1");
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        throw app::CommandFailure(1, "beatsling serve-songs: cannot listen on 127.0.0.1:" + std::to_string(port) +
                                         " (is another server there?)");
    }
    std::cerr << "serving " << dir << " on http://127.0.0.1:" << port << std::endl;
    server.listen_after_bind();
    return 0;
}

app::CommandRegistration registration([](CLI::App& root) {
    auto options = std::make_shared<ServeOptions>();
    CLI::App* cmd = root.add_subcommand("serve-songs", "Serve the song files on 127.0.0.1 for the song downloads");
    cmd->add_option("--port", options->port, "port (default 8765; 0 picks a free one and prints it)")
        ->check(CLI::Range(0, 65535));
    cmd->add_option("--dir", options->dir, "folder of the song files (default: the build's song copies)");
    cmd->callback([options] { app::commandStatus() = serve(*options); });
});

}  // namespace
