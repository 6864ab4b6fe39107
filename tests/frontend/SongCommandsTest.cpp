// `beatsling serve-songs` and `beatsling download` together, as a player on one machine runs them:
// the server on a free loopback port over a folder of the test's own, the download into a data
// folder of the test's own.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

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
    // The served files are written before the server starts. Starting it is a separate void method
    // because the ASSERT macros return from their function, which a constructor does not allow.
    SongCommands() {
        std::string pattern = (fs::temp_directory_path() / "beatsling-songs-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make " + pattern);
        dir_ = pattern;
        fs::create_directories(dir_ / "served");
        song_ = std::string(300000, '\0');
        // The pattern repeats every 253 bytes, which divides no power-of-two buffer size, so a
        // block that is lost or swapped changes the content.
        for (size_t i = 0; i < song_.size(); ++i) song_[i] = static_cast<char>(i * 7 % 253);
        std::ofstream(dir_ / "served" / "level2.mp3", std::ios::binary) << song_;
        // A file that really exists, so a 404 for it means refusal and not absence.
        std::ofstream(dir_ / "served" / ".hidden") << "secret";
        startServer();
    }
    // The check on server_ matters: kill() with -1 would signal every process the user may signal.
    // waitpid() then reaps the child, so the server has ended before its folder is removed.
    ~SongCommands() override {
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            ::waitpid(server_, nullptr, 0);
        }
        if (serverErr_) std::fclose(serverErr_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Starts the server on a port it picks; its first stderr line says where it listens.
    void startServer() {
        int pipeFd[2];
        ASSERT_EQ(::pipe(pipeFd), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's stderr becomes the pipe's write end, and the child drops the read end, which
        // belongs to the test.
        posix_spawn_file_actions_adddup2(&actions, pipeFd[1], 2);
        posix_spawn_file_actions_addclose(&actions, pipeFd[0]);
        const std::string served = (dir_ / "served").string();
        // Port 0 lets the system choose a free one, so tests running side by side do not collide.
        const char* argv[] = {BEATSLING_EXE, "serve-songs", "--port", "0", "--dir", served.c_str(), nullptr};
        ASSERT_EQ(posix_spawn(&server_, BEATSLING_EXE, &actions, nullptr, const_cast<char**>(argv), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFd[1]);
        // The parent has closed its write end, so a server that exits early gives end of file here
        // instead of an endless wait. The stream stays open until the destructor, since writing to
        // a pipe without a reader raises SIGPIPE.
        serverErr_ = ::fdopen(pipeFd[0], "r");
        char line[512] = {};
        ASSERT_NE(std::fgets(line, sizeof line, serverErr_), nullptr);
        const std::string text = line;
        const auto at = text.find("http://127.0.0.1:");
        ASSERT_NE(at, std::string::npos) << text;
        // Keeps the text from the scheme to the end of the line, port included and without the
        // line break, so a path can be appended directly.
        base_ = text.substr(at, text.find_first_of("\r\n", at) - at);
    }

    // A status of -1 stands for a command that did not exit normally, such as one ended by a
    // signal.
    struct Outcome {
        int status = -1;
        std::string out, err;
    };
    // Runs the program through the shell inside the test's folder, where each call overwrites
    // out.txt and err.txt. The variables apply to this one command only. Paths are put in single
    // quotes, so they must not contain one.
    Outcome download(int level) const {
        const std::string cmd = "cd '" + dir_.string() + "' && BEATSLING_DATA_FOLDER='" + (dir_ / "data").string() +
                                "' BEATSLING_SONGS_BASEURL='" + base_ + "' '" + BEATSLING_EXE +
                                "' download --level " + std::to_string(level) + " >out.txt 2>err.txt";
        const int raw = std::system(cmd.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir_ / "out.txt"), slurp(dir_ / "err.txt")};
    }
    // Temporary files count too, so a partly written download is noticed. The data folder may not
    // exist yet, which gives an empty list.
    std::vector<std::string> songsInData() const {
        std::vector<std::string> out;
        if (!fs::exists(dir_ / "data")) return out;
        for (auto& e : fs::directory_iterator(dir_ / "data"))
            if (e.path().extension() == ".mp3" || e.path().filename().string().find(".tmp") != std::string::npos)
                out.push_back(e.path().filename().string());
        return out;
    }

    fs::path dir_;
    std::string song_;
    std::string base_;
    pid_t server_ = -1;
    FILE* serverErr_ = nullptr;
};

TEST_F(SongCommands, DownloadFetchesALevelsSongFromTheLocalServer) {
    Outcome o = download(2);
    ASSERT_EQ(o.status, 0) << o.err;
    nlohmann::json result = nlohmann::json::parse(o.out);
    // The whole object is compared, so a missing or additional key fails as well.
    EXPECT_EQ(result, nlohmann::json({{"level", 2}, {"file", "level2.mp3"}, {"bytes", song_.size()}}));
    // Progress goes to stderr, which leaves stdout as pure JSON for the parse above.
    EXPECT_NE(o.err.find("download: 100%"), std::string::npos) << o.err;
    EXPECT_EQ(slurp(dir_ / "data" / "level2.mp3"), song_);
}

TEST_F(SongCommands, AFailedDownloadSaysWhyAndLeavesNothing) {
    Outcome o = download(5);  // not in the served folder
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.out.empty()) << o.out;
    EXPECT_NE(o.err.find("Download failed"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("404"), std::string::npos) << o.err;
    EXPECT_TRUE(songsInData().empty());
    // A level that does not exist ends with status 2, apart from the 1 of a transfer that failed.
    Outcome none = download(99);
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("no level 99"), std::string::npos) << none.err;
}

TEST_F(SongCommands, ServerAnswersPlainFileNamesOfItsFolderOnly) {
    engine::HttpClient client;
    // In the encoded case %2F stands for a slash: decoded, the path would lead out of the folder
    // and back to the real level2.mp3, so only a refusal gives 404.
    struct Case {
        std::string path;
        long status;
    } cases[] = {{"/level2.mp3", 200}, {"/sub/level2.mp3", 404}, {"/.hidden", 404},
                 {"/..%2Fserved%2Flevel2.mp3", 404}, {"/missing.mp3", 404}};
    for (const Case& c : cases) {
        engine::HttpTransfer t = client.get(engine::HttpRequest(base_ + c.path));
        // The transfer moves on only while the client is polled. 2000 rounds of at most 50 ms
        // limit the wait to about 100 seconds.
        for (int i = 0; i < 2000 && !t.done(); ++i) {
            client.waitForActivity(50);
            client.poll(0.016f);
        }
        ASSERT_TRUE(t.done()) << c.path;
        EXPECT_EQ(t.result().status, c.status) << c.path;
        if (c.status == 200) EXPECT_EQ(t.result().body, song_);
    }
}

}  // namespace
