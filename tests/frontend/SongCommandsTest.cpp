// `beatsling serve-songs` and `beatsling download` together, as a player on one machine runs them:
// the server on a free loopback port over a folder of the test's own, the download into a data
// folder of the test's own.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "LoopbackHttpServer.h"
#include "engine/HttpClient.h"

// POSIX leaves this declaration to the program; it hands the test's own environment on to the
// spawned server.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Binary mode keeps every byte as it is. A file that cannot be opened gives an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class SongCommands : public ::testing::Test {
protected:
    SongCommands() {
        std::string pattern = (fs::temp_directory_path() / "beatsling-songs-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make " + pattern);
        dir_ = pattern;
        fs::create_directories(dir_ / "served");
        song_ = std::string(300000, '\0');
        for (size_t i = 0; i < song_.size(); ++i) song_[i] = static_cast<char>(i * 7 % 253);
        std::ofstream(dir_ / "served" / "level2.mp3", std::ios::binary) << song_;
        std::ofstream(dir_ / "served" / ".hidden") << "secret";
        realSong_ = slurp(fs::path(BEATSLING_SONG_COPIES) / "level3.mp3");
        std::ofstream(dir_ / "served" / "level3.mp3", std::ios::binary) << realSong_;
        startServer();
    }
    ~SongCommands() override {
        stopServer();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    void stopServer() {
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            ::waitpid(server_, nullptr, 0);
        }
        server_ = -1;
        if (serverErr_ >= 0) ::close(serverErr_);
        serverErr_ = -1;
        logBuffer_.clear();
    }

    // Starts the server on a port it picks; its first stderr line says where it listens.
    void startServer(std::vector<std::string> extra = {}) {
        stopServer();
        int pipeFd[2];
        ASSERT_EQ(::pipe(pipeFd), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFd[1], 2);
        posix_spawn_file_actions_addclose(&actions, pipeFd[0]);
        std::vector<std::string> args = {BEATSLING_EXE, "serve-songs", "--port", "0", "--dir", (dir_ / "served").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&server_, BEATSLING_EXE, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFd[1]);
        serverErr_ = pipeFd[0];
        const auto text = nextLogLine();
        ASSERT_TRUE(text) << "the server said where it listens";
        const auto at = text->find("http://127.0.0.1:");
        ASSERT_NE(at, std::string::npos) << *text;
        base_ = text->substr(at);
        port_ = std::stoi(base_.substr(base_.rfind(':') + 1));
    }

    // The server's next stderr line, waiting at most `seconds` for it.
    std::optional<std::string> nextLogLine(double seconds = 10) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            const auto nl = logBuffer_.find('\n');
            if (nl != std::string::npos) {
                std::string line = logBuffer_.substr(0, nl);
                logBuffer_.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd p{serverErr_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
            char buf[4096];
            const ssize_t n = ::read(serverErr_, buf, sizeof buf);
            if (n <= 0) return std::nullopt;
            logBuffer_.append(buf, static_cast<size_t>(n));
        }
    }

    int connectToServer() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port_));
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("cannot connect");
        return fd;
    }

    struct RawAnswer {
        int status = 0;
        std::string head, body;
        bool whole = false;  // the server closed the connection before the test gave up
    };
    // Sends `request` as it stands and reads the answer until the server closes, at most `cap`
    // bytes of it and for at most `seconds`.
    RawAnswer rawRequest(const std::string& request, size_t cap = 4u << 20, double seconds = 10) const {
        const int fd = connectToServer();
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        RawAnswer r;
        std::string all;
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (all.size() < cap) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd p{fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char buf[65536];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) {
                r.whole = n == 0;
                break;
            }
            all.append(buf, static_cast<size_t>(n));
        }
        ::close(fd);
        const size_t end = all.find("\r\n\r\n");
        r.head = all.substr(0, end);
        if (end != std::string::npos) r.body = all.substr(end + 4);
        if (all.rfind("HTTP/1.", 0) == 0 && all.size() > 12) r.status = std::atoi(all.c_str() + 9);
        return r;
    }
    std::string get(const std::string& path, const std::string& headers = "") const {
        return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
    }
    // The most memory the server has held so far, in KiB.
    long serverPeakKiB() const {
        std::ifstream status("/proc/" + std::to_string(server_) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
        return -1;
    }

    struct Outcome {
        int status = -1;
        std::string out, err;
    };
    // `environment`: further VAR=value words before the command.
    Outcome download(int level, const std::string& base = "", const std::string& environment = "") const {
        const std::string cmd = "cd '" + dir_.string() + "' && BEATSLING_DATA_FOLDER='" + (dir_ / "data").string() +
                                "' BEATSLING_SONGS_BASEURL='" + (base.empty() ? base_ : base) + "' " + environment + " '" +
                                BEATSLING_EXE +
                                "' download --level " + std::to_string(level) + " >out.txt 2>err.txt";
        const int raw = std::system(cmd.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir_ / "out.txt"), slurp(dir_ / "err.txt")};
    }
    std::vector<std::string> songsInData() const {
        std::vector<std::string> out;
        if (!fs::exists(dir_ / "data")) return out;
        for (auto& e : fs::recursive_directory_iterator(dir_ / "data"))
            if (e.path().extension() == ".mp3" || e.path().filename().string().find(".tmp") != std::string::npos)
                out.push_back(e.path().filename().string());
        return out;
    }

    fs::path dir_;
    std::string song_;
    std::string realSong_;
    std::string base_;
    int port_ = 0;
    pid_t server_ = -1;
    int serverErr_ = -1;
    std::string logBuffer_;
};

TEST_F(SongCommands, DownloadFetchesALevelsSongFromTheLocalServer) {
    Outcome o = download(3);
    ASSERT_EQ(o.status, 0) << o.err;
    nlohmann::json result = nlohmann::json::parse(o.out);
    EXPECT_EQ(result, nlohmann::json({{"level", 3}, {"file", "level3.mp3"}, {"bytes", realSong_.size()}}));
    EXPECT_NE(o.err.find("download: 100%"), std::string::npos) << o.err;
    EXPECT_EQ(slurp(dir_ / "data" / "songs" / "level3.mp3"), realSong_);
    EXPECT_FALSE(fs::exists(dir_ / "data" / "level3.mp3"));
}

TEST_F(SongCommands, AFailedDownloadSaysWhyAndLeavesNothing) {
    Outcome bad = download(2);  // served, but no sound
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.out.empty()) << bad.out;
    EXPECT_NE(bad.err.find("does not decode as sound"), std::string::npos) << bad.err;
    EXPECT_TRUE(songsInData().empty());
    Outcome o = download(5);  // not in the served folder
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.out.empty()) << o.out;
    EXPECT_NE(o.err.find("Download failed"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("404"), std::string::npos) << o.err;
    EXPECT_TRUE(songsInData().empty());
    Outcome none = download(99);
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("no level 99"), std::string::npos) << none.err;
}

// A server that trickles its answer keeps the download no longer than songs.timeoutSeconds: then
// the command fails saying so and keeps nothing (a loopback server of the test's own, which
// sends a byte every 5 ms; real time, half a second).
TEST_F(SongCommands, ADownloadPastItsDeadlineSaysSoAndKeepsNothing) {
    LoopbackHttpServer trickler;
    LoopbackHttpServer::Route slow{200, std::string(20000, 'x')};
    slow.trickleMs = 5;
    trickler.route("/level3.mp3", slow);
    Outcome o = download(3, trickler.url(""), "BEATSLING_SONGS_TIMEOUTSECONDS=0.5");
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.out.empty()) << o.out;
    EXPECT_NE(o.err.find("Download failed"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("not finished within 0.5 s (setting songs.timeoutSeconds)"), std::string::npos) << o.err;
    EXPECT_TRUE(songsInData().empty());
}

TEST_F(SongCommands, ServerAnswersPlainFileNamesOfItsFolderOnly) {
    // Links out of the folder, a link within it, and files that are not regular files: none is
    // served, the file is only ever opened without following a link.
    std::ofstream(dir_ / "outside.mp3") << "outside the served folder";
    fs::create_symlink("/etc/passwd", dir_ / "served" / "passwd.mp3");
    fs::create_symlink("../outside.mp3", dir_ / "served" / "escape.mp3");
    fs::create_symlink(dir_ / "outside.mp3", dir_ / "served" / "absolute.mp3");
    fs::create_symlink("level2.mp3", dir_ / "served" / "alias.mp3");
    fs::create_directory_symlink(dir_, dir_ / "served" / "up");
    fs::create_directory(dir_ / "served" / "folder.mp3");
    ASSERT_EQ(::mkfifo((dir_ / "served" / "pipe.mp3").c_str(), 0600), 0);
    engine::HttpClient client;
    struct Case {
        std::string path;
        long status;
    } cases[] = {{"/level2.mp3", 200}, {"/sub/level2.mp3", 404}, {"/.hidden", 404},
                 {"/..%2Fserved%2Flevel2.mp3", 404}, {"/missing.mp3", 404},
                 {"/passwd.mp3", 404}, {"/escape.mp3", 404}, {"/absolute.mp3", 404}, {"/alias.mp3", 404},
                 {"/up/outside.mp3", 404}, {"/up%2Foutside.mp3", 404}, {"/folder.mp3", 404}, {"/pipe.mp3", 404}};
    for (const Case& c : cases) {
        engine::HttpTransfer t = client.get(engine::HttpRequest(base_ + c.path));
        for (int i = 0; i < 2000 && !t.done(); ++i) {
            client.waitForActivity(50);
            client.poll(0.016f);
        }
        ASSERT_TRUE(t.done()) << c.path;
        EXPECT_EQ(t.result().status, c.status) << c.path;
        if (c.status == 200) {
            EXPECT_EQ(t.result().body, song_);
        }
        EXPECT_EQ(t.result().body.find("outside the served folder"), std::string::npos);
        EXPECT_EQ(t.result().body.find("root:"), std::string::npos);
    }
}

// One range per request, answered 206 with where it lies; past the end 416; a Range of many parts
// gets the whole file once, and the server's memory stays small whatever is asked.
TEST_F(SongCommands, ServerAnswersOneRangeAndNeverMany) {
    std::string manyParts = "bytes=0-";
    while (manyParts.size() < 1200) manyParts += ",0-";
    const std::string size = std::to_string(song_.size());
    struct Case {
        std::string range;
        int status;
        std::string contentRange;  // empty: none expected
        std::string body;
    } cases[] = {
        {"bytes=10-19", 206, "bytes 10-19/" + size, song_.substr(10, 10)},
        {"bytes=0-", 206, "bytes 0-" + std::to_string(song_.size() - 1) + "/" + size, song_},
        {"bytes=-5", 206, "bytes " + std::to_string(song_.size() - 5) + "-" + std::to_string(song_.size() - 1) + "/" + size,
         song_.substr(song_.size() - 5)},
        {"bytes=299990-999999", 206, "bytes 299990-299999/" + size, song_.substr(299990)},
        {"bytes=300000-", 416, "bytes */" + size, "416 Range Not Satisfiable\n"},
        {manyParts, 200, "", song_},
        {"bytes=0-1,5-6", 200, "", song_},
        {"lines=1-2", 200, "", song_},
    };
    ASSERT_EQ(rawRequest(get("/level2.mp3")).status, 200);
    const long warm = serverPeakKiB();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range.substr(0, 40));
        // Capped at twice the file: an answer of many copies is cut off, not read whole.
        RawAnswer r = rawRequest(get("/level2.mp3", "Range: " + c.range + "\r\n"), 2 * song_.size() + 4096);
        EXPECT_TRUE(r.whole);
        EXPECT_EQ(r.status, c.status) << r.head;
        const size_t at = r.head.find("Content-Range: ");
        const std::string contentRange =
            at == std::string::npos ? "" : r.head.substr(at + 15, r.head.find('\r', at) - at - 15);
        EXPECT_EQ(contentRange, c.contentRange) << r.head;
        EXPECT_EQ(r.body, c.body);
    }
    // What the answers added to the most the server has held (the file is 0.3 MB).
    EXPECT_GT(warm, 0);
    EXPECT_LT(serverPeakKiB() - warm, 16 * 1024) << "KiB more at most, after every answer";
}

// Slow clients hold nobody up: with 20 connections that never finish their request, another
// client is answered at once (real time on loopback: the bound is loose for a loaded machine).
// A request head not whole in time is answered 408 and its connection closed.
TEST_F(SongCommands, SlowClientsDoNotHoldUpTheServer) {
    std::vector<int> slow;
    for (int i = 0; i < 20; ++i) {
        slow.push_back(connectToServer());
        const std::string part = "GET /level2.mp3 HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
        ::send(slow.back(), part.data(), part.size(), MSG_NOSIGNAL);
    }
    const auto start = std::chrono::steady_clock::now();
    RawAnswer probe = rawRequest("HEAD /level2.mp3 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 4096, 5);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(probe.status, 200) << probe.head;
    EXPECT_LT(took, 1.0) << "seconds for the probe beside 20 slow clients";
    for (int fd : slow) ::close(fd);

    startServer({"--header-timeout", "1"});
    const int late = connectToServer();
    const std::string part = "GET /level2.mp3 HTTP/1.1\r\n";
    ::send(late, part.data(), part.size(), MSG_NOSIGNAL);
    std::string answer;
    pollfd p{late, POLLIN, 0};
    char buf[1024];
    bool closed = false;
    while (!closed && ::poll(&p, 1, 10000) > 0) {
        const ssize_t n = ::recv(late, buf, sizeof buf, 0);
        closed = n <= 0;
        if (n > 0) answer.append(buf, static_cast<size_t>(n));
    }
    ::close(late);
    EXPECT_TRUE(closed) << "the server closed the slow connection";
    EXPECT_EQ(answer.rfind("HTTP/1.1 408", 0), 0u) << answer;
    const auto line = nextLogLine();
    ASSERT_TRUE(line);
    EXPECT_NE(line->find("408"), std::string::npos) << *line;
}

// One log line for every request, matched or not, with the method, the path with its control
// bytes escaped, and the status.
TEST_F(SongCommands, ServerLogNamesEveryRequestWithControlBytesEscaped) {
    struct Case {
        std::string request;
        int status;
        std::string logged;  // part of its log line
    } cases[] = {
        {get("/level2.mp3"), 200, "GET \"/level2.mp3\" 200"},
        {get("/%1b%5b2J%00x%0a.mp3"), 404, "\"/\\x1b[2J\\x00x\\x0a.mp3\" 404"},
        {"POST /level2.mp3 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n", 405, "POST \"/level2.mp3\" 405"},
        {"DELETE /sub/x HTTP/1.1\r\n\r\n", 405, "DELETE \"/sub/x\" 405"},
        {get("/sub/level2.mp3"), 404, "GET \"/sub/level2.mp3\" 404"},
        {"BREW\r\n\r\n", 400, " 400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        RawAnswer r = rawRequest(c.request);
        EXPECT_EQ(r.status, c.status) << r.head;
        const auto line = nextLogLine();
        ASSERT_TRUE(line) << "a line for the request";
        EXPECT_NE(line->find(c.logged), std::string::npos) << *line;
        for (unsigned char ch : *line) EXPECT_TRUE(ch >= 0x20 && ch != 0x7f) << "a raw control byte in " << *line;
    }
}

}  // namespace
