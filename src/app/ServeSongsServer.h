// The song server behind `beatsling serve-songs`: plain HTTP/1.1 on 127.0.0.1, one thread that
// polls every connection, so a client that is slow to send its request (or to read the answer)
// holds nobody else up. Each connection carries one request and is closed after its answer.
//
// What it serves: GET or HEAD of a plain song file name (song_file_name) directly in its folder,
// opened without following a link, and only when it is a regular file; anything else is 404.
// One byte range per request ("bytes=a-b", "a-" or "-n") is answered 206 with Content-Range, or
// 416 when it lies past the end; a Range of several parts, or one it cannot read, is ignored and
// the whole file sent. Bodies go from the file to the socket a piece at a time, so memory stays
// small whatever is asked. A request whose head is not whole within `headerSeconds` gets 408, an
// answer nobody reads for `sendSeconds` is dropped. One line per request on stderr: method, path
// (control bytes escaped), status and the bytes of the body.
#pragma once
#include <chrono>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

namespace app {

struct SongServerOptions {
    std::string folder;  // an existing folder
    int port = 8765;     // 0: any free port
    double headerSeconds = 10;
    double sendSeconds = 30;
    size_t maxConnections = 256;  // more wait in the listen queue
};

class SongServer {
public:
    // Opens the folder and listens; throws std::runtime_error naming what failed.
    explicit SongServer(SongServerOptions options);
    ~SongServer();
    SongServer(const SongServer&) = delete;
    SongServer& operator=(const SongServer&) = delete;

    int port() const { return port_; }
    const std::string& folder() const { return options_.folder; }

    // Serves until the process ends.
    [[noreturn]] void run();

    struct Connection;

private:
    void accept();
    void readFrom(Connection& c);
    void answer(Connection& c, const std::string& head);
    void respond(Connection& c, int status, const std::string& method, const std::string& path, uint64_t length = 0);
    void sendTo(Connection& c);

    SongServerOptions options_;
    int folderFd_ = -1;
    int listener_ = -1;
    int port_ = 0;
    std::vector<std::unique_ptr<Connection>> connections_;
};

}  // namespace app
