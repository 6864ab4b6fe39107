/*
 * Runs real transfers against small servers on the loopback interface and checks what reaches the
 * callbacks, the result and the disk. A transfer moves on when its client is polled, either
 * directly or through the step of the world that owns the client, and the loops wait for socket
 * activity between polls. The stall test passes its own frame times to the poll, so it needs no
 * real waiting to reach the limit. Callbacks write into locals captured by reference, so those
 * locals must live until the transfer has ended or been cancelled.
 */
#include "engine/HttpClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "LoopbackHttpServer.h"
#include "TestDataFolder.h"
#include "engine/Files.h"
#include "engine/World.h"

namespace fs = std::filesystem;
using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResult;
using engine::HttpTransfer;

namespace {

// Polls until the transfer ends, waiting on its sockets between polls (never on a clock).
void pump(HttpClient& client, const HttpTransfer& t, float dt = 0.016f) {
    // The bound turns a transfer that never ends into a failure instead of a hang.
    for (int i = 0; i < 4000 && !t.done(); ++i) {
        client.waitForActivity(50);
        client.poll(dt);
    }
    // Fatal checks need a function returning void, and a failure here leaves only this helper; the
    // calling test carries on with its own checks.
    ASSERT_TRUE(t.done());
}

// Gives bare names, without going into subfolders and in no particular order, so callers may count
// or search them but not rely on positions.
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    return out;
}

std::string bigBody(size_t n) {
    std::string s(n, '\0');
    // The letters repeat every 26 bytes, so a piece that is lost or written at the wrong place
    // shows up unless it is off by a multiple of 26.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
    return s;
}

}  // namespace

// A whole answer, polled by the world's frame loop: progress climbs to the total, the file
// carries its name only once complete, and the memory sink holds the same bytes.
TEST(HttpClient, FetchesWithProgressIntoFileAndMemory) {
    TestDataFolder data;
    LoopbackHttpServer server;
    const std::string body = bigBody(3 << 20);
    server.route("/song.ogg", {200, body});
    engine::World world;
    // Taken from the world, so the steps below poll it and this loop needs no poll of its own.
    auto& client = world.service<HttpClient>();
    const std::string dest = data.file("song.ogg");

    std::vector<engine::HttpProgress> seen;
    bool existedEarly = false;
    int doneCalls = 0;
    HttpResult fileResult;
    HttpRequest req(server.url("/song.ogg"), dest);
    req.onProgress = [&](const engine::HttpProgress& p) {
        seen.push_back(p);
        // The last report is left out, since by then the file may already have its final name.
        if (p.received < body.size() && fs::exists(dest)) existedEarly = true;
    };
    req.onDone = [&](const HttpResult& r) {
        ++doneCalls;
        fileResult = r;
    };
    HttpTransfer t = client.get(req);
    for (int i = 0; i < 4000 && !t.done(); ++i) {
        client.waitForActivity(50);
        world.step(0.016f);
    }
    ASSERT_TRUE(t.done());
    EXPECT_TRUE(fileResult.ok) << fileResult.error;
    EXPECT_EQ(doneCalls, 1);
    EXPECT_EQ(fileResult.status, 200);
    EXPECT_EQ(fileResult.bytes, body.size());
    EXPECT_FALSE(existedEarly);
    ASSERT_FALSE(seen.empty());
    // Strictly rising also means that a poll which brought no new bytes must not report progress.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i].received, seen[i - 1].received);
    EXPECT_EQ(seen.back().received, body.size());
    EXPECT_EQ(seen.back().total, body.size());
    EXPECT_EQ(engine::files::readWhole(dest), body);
    // The data folder holds the song, its store, nothing half-written.
    for (auto& name : entries(data.path())) EXPECT_EQ(name.find(".part"), std::string::npos) << name;

    // With no destination path the bytes are collected in the result's body.
    HttpTransfer m = client.get(HttpRequest(server.url("/song.ogg")));
    pump(client, m);
    EXPECT_TRUE(m.result().ok);
    EXPECT_EQ(m.result().body, body);
    EXPECT_EQ(client.activeCount(), 0u);
}

// Every way an answer can go wrong ends in one failed completion naming the cause, and leaves
// no file at all.
TEST(HttpClient, FailuresReportOnceAndLeaveNoFile) {
    LoopbackHttpServer server;
    server.route("/big", {200, bigBody(5000)});
    LoopbackHttpServer::Route unsized{200, bigBody(5000)};
    // Without a length sent ahead the client can only notice the limit by counting what arrives,
    // whereas "/big" announces its 5000 bytes.
    unsized.sendLength = false;
    server.route("/big-unsized", unsized);
    LoopbackHttpServer::Route cut{200, bigBody(1000)};
    // Half of the announced 1000 bytes are sent, hence the 500 remaining in the expected message.
    // The body is below the 4096 limit, so that cannot be the cause.
    cut.cutAfter = 500;
    server.route("/cut", cut);
    server.route("/error", {500, "oops"});

    // Stays in scope for the whole test, so the port goes on refusing until its case has run.
    RefusingLoopbackPort closed;
    const std::string refusedUrl = closed.url("/x");

    struct Case {
        std::string url;
        // A part of the message that must appear; "onnect" leaves out the first letter so that
        // either case matches.
        std::string expect;
    } cases[] = {
        {server.url("/missing"), "HTTP 404"},
        {server.url("/error"), "HTTP 500"},
        {refusedUrl, "onnect"},
        {server.url("/big"), "body over the limit of 4096 bytes"},
        {server.url("/big-unsized"), "body over the limit of 4096 bytes"},
        {server.url("/cut"), "500 bytes remaining"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.url);
        // A new folder and client for every case, so leftovers and completions can only belong to
        // that case.
        TestDataFolder data;
        HttpClient client;
        int doneCalls = 0;
        HttpResult got;
        HttpRequest req(c.url, data.file("out.bin"));
        req.maxBytes = 4096;
        req.onDone = [&](const HttpResult& r) {
            ++doneCalls;
            got = r;
        };
        HttpTransfer t = client.get(req);
        pump(client, t);
        EXPECT_EQ(doneCalls, 1);
        EXPECT_FALSE(got.ok);
        EXPECT_NE(got.error.find(c.url), std::string::npos) << got.error;
        EXPECT_NE(got.error.find(c.expect), std::string::npos) << got.error;
        EXPECT_FALSE(fs::exists(data.file("out.bin")));
        // Searching for the name anywhere also catches a temporary file whose name is built from
        // the target's.
        for (auto& name : entries(data.path())) EXPECT_EQ(name.find("out.bin"), std::string::npos) << name;
    }
}

// A server that goes quiet mid-body: the stall limit counts frame time without a byte, so a
// long frame trips it; a cancel instead removes the partial file and calls nobody.
TEST(HttpClient, StallTimesOutAndCancelLeavesNothing) {
    LoopbackHttpServer server;
    LoopbackHttpServer::Route quiet{200, bigBody(1000)};
    quiet.cutAfter = 100;
    // After 100 of the 1000 bytes the server sends nothing more but keeps the connection, so only
    // the stall limit can end the transfer.
    quiet.stall = true;
    server.route("/quiet", quiet);
    TestDataFolder data;
    const fs::path songs = data.path() / "songs";
    fs::create_directory(songs);
    HttpClient client;

    HttpRequest req(server.url("/quiet"), (songs / "a.bin").string());
    req.stallTimeoutSeconds = 10;
    int doneCalls = 0;
    std::string error;
    req.onDone = [&](const HttpResult& r) {
        ++doneCalls;
        error = r.error;
    };
    HttpTransfer t = client.get(req);
    // The frame times below count from the last byte, so all 100 bytes must have arrived first.
    for (int i = 0; i < 4000 && t.progress().received < 100; ++i) {
        client.waitForActivity(50);
        client.poll(0.016f);
    }
    ASSERT_EQ(t.progress().received, 100u);
    // 9 s without a byte is below the limit of 10; the further 1 s reaches it, and reaching it is
    // enough to fail.
    client.poll(9.0f);
    EXPECT_FALSE(t.done());
    client.poll(1.0f);
    ASSERT_TRUE(t.done());
    EXPECT_EQ(doneCalls, 1);
    EXPECT_NE(error.find("no data for 10 s"), std::string::npos) << error;
    EXPECT_TRUE(entries(songs).empty());

    LoopbackHttpServer server2;
    server2.route("/quiet", quiet);
    HttpRequest req2(server2.url("/quiet"), (songs / "b.bin").string());
    bool called = false;
    req2.onDone = [&](const HttpResult&) { called = true; };
    HttpTransfer t2 = client.get(req2);
    for (int i = 0; i < 4000 && t2.progress().received < 100; ++i) {
        client.waitForActivity(50);
        client.poll(0.016f);
    }
    // The single entry is the partial file, under another name, as the next check shows.
    ASSERT_EQ(entries(songs).size(), 1u) << "the temporary file while receiving";
    EXPECT_FALSE(fs::exists(songs / "b.bin"));
    // The file must be gone as soon as the cancel returns. The poll afterwards gives a late
    // completion its chance to appear, and the transfer counts as done although nobody was called.
    t2.cancel();
    EXPECT_TRUE(entries(songs).empty());
    client.poll(0.016f);
    EXPECT_TRUE(t2.done());
    EXPECT_FALSE(called);
    EXPECT_EQ(client.activeCount(), 0u);
}

TEST(HttpClient, ReadsLocalFileByUrl) {
    TestDataFolder data;
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the client reads it.
    std::ofstream(data.file("local.txt")) << "hello";
    HttpClient client;
    HttpTransfer t = client.get(HttpRequest("file://" + data.file("local.txt")));
    pump(client, t);
    EXPECT_TRUE(t.result().ok) << t.result().error;
    EXPECT_EQ(t.result().body, "hello");
    // A missing file ends like any failed transfer, with a result that is not ok, and does not
    // throw.
    HttpTransfer missing = client.get(HttpRequest("file://" + data.file("none.txt")));
    pump(client, missing);
    EXPECT_FALSE(missing.result().ok);
}

// Only plain http counts, with the scheme in either case, and the host has to be localhost, [::1]
// or an address starting with 127. The host ends at a slash, question mark or hash, so
// 127.0.0.1.test is a different name. Text before an @ is user information, which makes
// example.test the host there. A port must be all digits, not empty and at most 65535, so 99999 is
// refused.
TEST(HttpClient, LoopbackHttpRecognised) {
    struct Case {
        const char* url;
        bool loopback;
    } cases[] = {
        {"http://127.0.0.1:8080/x", true}, {"http://127.4.5.6/", true},      {"http://localhost/a", true},
        {"http://[::1]:99/", true},        {"https://127.0.0.1/", false},    {"http://10.0.0.1/", false},
        {"http://example.test/", false},   {"http://127.0.0.1.test/", false}, {"not a url", false},
        {"HTTP://127.0.0.1/", true},       {"http://127.0.0.1?q", true},      {"http://127.0.0.1#f", true},
        // Whatever a parser could read as another host is not loopback.
        {"http://127.0.0.1@example.test/", false}, {"http://127.0.0.1:80@example.test/", false},
        {"http://127.0.0.1\\@example.test/", false}, {"http://127.0.0.1%2f@example.test/", false},
        {"http://127.0.0.1 .example.test/", false},   {"http://[::1]example.test/", false},
        {"http://[::1%25eth0]/", false},  {"http://127.0.0.1:99999/", false}, {"http://127.0.0.1:/", false},
        {"http://[::1/", false},           {"http://:80/", false},            {"http://127.0.0.1:8x/", false},
    };
    // Needs no client object, and text that is no URL at all gives false.
    for (auto& c : cases) EXPECT_EQ(HttpClient::isLoopbackHttp(c.url), c.loopback) << c.url;
}
