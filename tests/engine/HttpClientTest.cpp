/*
 * Drives the polled HTTP client against servers started inside the test and checks what reaches
 * the result, the callbacks and the disk. The transfer tests start a request with get, then
 * alternate waitForActivity with poll or world.step until the transfer ends, and only then look at
 * the outcome. Frame time is passed in by hand, so stall and deadline limits are reached through
 * the dt values and not by real waiting. The two tests of the URL rules call static functions and
 * need neither a server nor polling. Callbacks capture locals by reference, so those locals have
 * to outlive the polling.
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
    // The cap turns a transfer that never ends into a failed assertion instead of a hang. At the
    // default dt, 4000 polls add up to 64 s of frame time.
    for (int i = 0; i < 4000 && !t.done(); ++i) {
        client.waitForActivity(50);
        client.poll(dt);
    }
    // A fatal assertion can stand only in a function returning void, and it leaves just this
    // helper: the calling test still runs its next lines.
    ASSERT_TRUE(t.done());
}

// Bare names, not paths, of one level of the folder and in no fixed order, so callers count them
// or search each name. A folder that does not exist throws.
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    return out;
}

// Repeats the alphabet, so index 25 is 'z' and index 26 is 'a' again. A lost or swapped piece then
// usually shows up in a comparison, which a body of one repeated letter would hide.
std::string bigBody(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
    return s;
}

}  // namespace

// A whole answer, polled by the world's frame loop: progress climbs to the total, the file
// carries its name only once complete, and the memory sink holds the same bytes.
TEST(HttpClient, FetchesWithProgressIntoFileAndMemory) {
    TestDataFolder data;
    LoopbackHttpServer server;
    // 3 << 20 is 3,145,728 bytes, large enough for progress to be seen on its way up.
    const std::string body = bigBody(3 << 20);
    server.route("/song.ogg", {200, body});
    engine::World world;
    auto& client = world.service<HttpClient>();
    const std::string dest = data.file("song.ogg");

    std::vector<engine::HttpProgress> seen;
    bool existedEarly = false;
    int doneCalls = 0;
    HttpResult fileResult;
    HttpRequest req(server.url("/song.ogg"), dest);
    // The report that carries the full size is left out of the existence check, because the file
    // may rightly have its name by then. An earlier report that finds the name taken sets the flag
    // for good.
    req.onProgress = [&](const engine::HttpProgress& p) {
        seen.push_back(p);
        if (p.received < body.size() && fs::exists(dest)) existedEarly = true;
    };
    req.onDone = [&](const HttpResult& r) {
        ++doneCalls;
        fileResult = r;
    };
    HttpTransfer t = client.get(req);
    for (int i = 0; i < 4000 && !t.done(); ++i) {
        client.waitForActivity(50);
        // The client is never polled directly here: the step alone has to move the service
        // forward.
        world.step(0.016f);
    }
    ASSERT_TRUE(t.done());
    EXPECT_TRUE(fileResult.ok) << fileResult.error;
    EXPECT_EQ(doneCalls, 1);
    EXPECT_EQ(fileResult.status, 200);
    EXPECT_EQ(fileResult.bytes, body.size());
    EXPECT_FALSE(existedEarly);
    // Fatal, because back() on an empty vector below would be undefined.
    ASSERT_FALSE(seen.empty());
    // Strictly greater: a second report with an unchanged byte count fails the test too.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i].received, seen[i - 1].received);
    EXPECT_EQ(seen.back().received, body.size());
    EXPECT_EQ(seen.back().total, body.size());
    // readWhole gives an optional, so a missing file compares unequal to the body and fails here
    // without a separate check.
    EXPECT_EQ(engine::files::readWhole(dest), body);
    // The data folder holds the song, its store, nothing half-written.
    for (auto& name : entries(data.path())) EXPECT_EQ(name.find(".part"), std::string::npos) << name;

    // Without a destination path the body is collected in the result instead of in a file.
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
    // With no length sent up front, going over the limit can only be noticed by counting bytes as
    // they arrive. The route before it covers the same limit with a length given.
    LoopbackHttpServer::Route unsized{200, bigBody(5000)};
    unsized.sendLength = false;
    server.route("/big-unsized", unsized);
    LoopbackHttpServer::Route cut{200, bigBody(1000)};
    // 500 of 1000 bytes arrive, which is where the expected "500 bytes remaining" comes from.
    cut.cutAfter = 500;
    server.route("/cut", cut);
    server.route("/error", {500, "oops"});

    RefusingLoopbackPort closed;
    const std::string refusedUrl = closed.url("/x");

    struct Case {
        std::string url;
        // A piece of the error text, not the whole. "onnect" leaves off the first letter so that
        // either case of it matches.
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
        // A new folder and client for each case, so nothing left by one failure can hide or cause
        // another.
        TestDataFolder data;
        HttpClient client;
        int doneCalls = 0;
        HttpResult got;
        HttpRequest req(c.url, data.file("out.bin"));
        // Applies to all cases, but only the 5000-byte bodies exceed it. The cut body declares
        // 1000, so its failure comes from the cut and not from the limit.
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
        // Searching for part of the name also catches a temporary file whose name is built from
        // out.bin.
        for (auto& name : entries(data.path())) EXPECT_EQ(name.find("out.bin"), std::string::npos) << name;
    }
}

// A server that goes quiet mid-body: the stall limit counts frame time without a byte, so a
// long frame trips it; a cancel instead removes the partial file and calls nobody.
TEST(HttpClient, StallTimesOutAndCancelLeavesNothing) {
    LoopbackHttpServer server;
    LoopbackHttpServer::Route quiet{200, bigBody(1000)};
    quiet.cutAfter = 100;
    quiet.stall = true;
    server.route("/quiet", quiet);
    TestDataFolder data;
    // A folder of its own, so that it can be expected to be completely empty whatever else the
    // data folder holds.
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
    // Loops on the byte count and not on done, since this answer never completes. The small dt
    // keeps the stall count near zero until the silence begins.
    for (int i = 0; i < 4000 && t.progress().received < 100; ++i) {
        client.waitForActivity(50);
        client.poll(0.016f);
    }
    ASSERT_EQ(t.progress().received, 100u);
    // Nine seconds of silence stay under the limit of 10; the next poll adds the one second that
    // reaches it.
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
    // The first transfer left the folder empty, so the single entry belongs to this one, and the
    // next check shows that it does not yet have the final name.
    ASSERT_EQ(entries(songs).size(), 1u) << "the temporary file while receiving";
    EXPECT_FALSE(fs::exists(songs / "b.bin"));
    t2.cancel();
    // Checked before the next poll: cancel itself has to remove the file. The poll after it gives
    // a late completion the chance to show up in called.
    EXPECT_TRUE(entries(songs).empty());
    client.poll(0.016f);
    EXPECT_TRUE(t2.done());
    EXPECT_FALSE(called);
    EXPECT_EQ(client.activeCount(), 0u);
}

// A file URL goes through the same get and poll path as HTTP. A missing file has to end as a
// failed result, not as a transfer that never finishes.
TEST(HttpClient, ReadsLocalFileByUrl) {
    TestDataFolder data;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the client reads it.
    std::ofstream(data.file("local.txt")) << "hello";
    HttpClient client;
    HttpTransfer t = client.get(HttpRequest("file://" + data.file("local.txt")));
    pump(client, t);
    EXPECT_TRUE(t.result().ok) << t.result().error;
    EXPECT_EQ(t.result().body, "hello");
    HttpTransfer missing = client.get(HttpRequest("file://" + data.file("none.txt")));
    pump(client, missing);
    EXPECT_FALSE(missing.result().ok);
}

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
    for (auto& c : cases) EXPECT_EQ(HttpClient::isLoopbackHttp(c.url), c.loopback) << c.url;
}

// A redirect goes where the first URL may go, and no further: a host name off loopback (pointed at
// a loopback server of the test, so nothing leaves the machine) is refused before it is asked, as
// are other schemes and a sixth hop; loopback targets, relative ones and five hops are followed.
TEST(HttpClient, RedirectTargetsPassTheCheckOfTheFirstUrl) {
    LoopbackHttpServer origin, elsewhere;
    const std::string offLoopback = "songs.example.test";
    elsewhere.route("/x", {200, "the position"});
    origin.route("/final", {200, "the song"});
    // The host name is off loopback but the port is that of elsewhere, so a redirect followed by
    // mistake would land there and be counted.
    origin.route("/to-other-host", LoopbackHttpServer::Route::redirect(elsewhere.urlAs(offLoopback, "/x")));
    origin.route("/to-loopback", LoopbackHttpServer::Route::redirect(elsewhere.url("/x"), 307));
    origin.route("/relative", LoopbackHttpServer::Route::redirect("/final", 301));
    // A file URL is accepted as a first URL, but not as a redirect target: otherwise a server's
    // answer could choose what is read from the local disk.
    origin.route("/to-file", LoopbackHttpServer::Route::redirect("file:///etc/passwd"));
    origin.route("/to-ftp", LoopbackHttpServer::Route::redirect("ftp://127.0.0.1/x"));
    // Everything before the @ is user information, so the real host is songs.example.test although
    // the text begins with a loopback address.
    origin.route("/to-userinfo", LoopbackHttpServer::Route::redirect("http://127.0.0.1@" + offLoopback + ":" +
                                                                     std::to_string(elsewhere.port()) + "/x"));
    // Each hop points to the next, up to /hop7. Starting at /hop1 takes six redirects to get
    // there, one more than allowed.
    for (int i = 1; i <= 6; ++i) origin.route("/hop" + std::to_string(i), LoopbackHttpServer::Route::redirect("/hop" + std::to_string(i + 1)));
    origin.route("/hop7", {200, "the end of the chain"});
    // Exactly at the limit: /five to /hop3, then to /hop4, /hop5, /hop6 and /hop7 makes five
    // redirects.
    origin.route("/five", LoopbackHttpServer::Route::redirect("/hop3"));

    struct Case {
        std::string path;
        std::string body;    // empty: refused
        std::string expect;  // part of the error
    } cases[] = {
        {"/to-other-host", "", "plain http is followed only to a loopback address"},
        {"/to-userinfo", "", "plain http is followed only to a loopback address"},
        {"/to-file", "", "only http and https"},
        {"/to-ftp", "", "only http and https"},
        {"/hop1", "", "more than 5 redirects"},
        {"/five", "the end of the chain", ""},
        {"/to-loopback", "the position", ""},
        {"/relative", "the song", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The server is shared by all the cases, so a refusal is proved by an unchanged count and
        // not by a count of zero.
        const size_t askedElsewhere = elsewhere.targets().size();
        TestDataFolder data;
        HttpClient client;
        HttpRequest req(origin.url(c.path), data.file("out.bin"));
        // Maps the made-up name to the test's own server without a name lookup. The refusal
        // therefore has to come from the redirect rule, not from a name that fails to resolve.
        req.resolve = {elsewhere.resolveEntry(offLoopback)};
        HttpTransfer t = client.get(req);
        pump(client, t);
        const HttpResult r = t.result();
        if (c.body.empty()) {
            EXPECT_FALSE(r.ok);
            EXPECT_NE(r.error.find(c.expect), std::string::npos) << r.error;
            EXPECT_EQ(elsewhere.targets().size(), askedElsewhere) << "the refused host was never asked";
            for (auto& name : entries(data.path())) EXPECT_EQ(name.find("out.bin"), std::string::npos) << name;
        } else {
            EXPECT_TRUE(r.ok) << r.error;
            EXPECT_EQ(engine::files::readWhole(data.file("out.bin")), c.body);
        }
    }
}

TEST(HttpClient, RedirectRule) {
    struct Case {
        const char* from;
        const char* to;
        bool followed;
    } cases[] = {
        {"https://a.test/x", "https://b.test/y", true},   {"http://127.0.0.1/x", "https://b.test/y", true},
        {"http://127.0.0.1/x", "http://localhost:8/y", true}, {"https://a.test/x", "http://127.0.0.1/y", false},
        {"https://a.test/x", "http://b.test/y", false},   {"http://127.0.0.1/x", "http://b.test/y", false},
        {"http://127.0.0.1/x", "file:///etc/passwd", false}, {"https://a.test/x", "gopher://a.test/", false},
        {"https://a.test/x", "HTTPS://b.test/", true},     {"https://a.test/x", "HTTP://127.0.0.1/", false},
        {"http://127.0.0.1/x", "no scheme", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HttpClient::redirectProblem(c.from, c.to).empty(), c.followed) << c.from << " -> " << c.to;
}

// The whole transfer has a deadline in frame time, whatever trickles in: past it the transfer
// fails naming the limit and its setting, and leaves no file. Without a deadline a trickle that
// never stalls goes on.
TEST(HttpClient, DeadlineEndsATrickleAndLeavesNothing) {
    LoopbackHttpServer server;
    LoopbackHttpServer::Route trickle{200, bigBody(200)};
    // Slow enough that the body is still arriving when the frames below have used up the deadline;
    // a quick answer could finish first.
    trickle.trickleMs = 20;
    server.route("/slow", trickle);
    TestDataFolder data;
    HttpClient client;
    HttpRequest req(server.url("/slow"), data.file("slow.bin"));
    req.deadlineSeconds = 3;
    // The name is quoted in the error, so that the reader knows which setting to raise.
    req.deadlineSetting = "songs.timeoutSeconds";
    HttpTransfer t = client.get(req);
    // Frames of a second each: a byte a frame keeps the stall limit away, the deadline does not.
    for (int i = 0; i < 2000 && t.progress().received == 0; ++i) {
        client.waitForActivity(50);
        // A dt of zero lets the first byte arrive without using up any of the deadline.
        client.poll(0);
    }
    ASSERT_GT(t.progress().received, 0u);
    // The three frames bring the count to 1, 2 and 3 s: still running after the second, ended by
    // the third.
    client.waitForActivity(50);
    client.poll(1.0f);
    client.waitForActivity(50);
    client.poll(1.0f);
    EXPECT_FALSE(t.done());
    client.waitForActivity(50);
    client.poll(1.0f);
    ASSERT_TRUE(t.done());
    EXPECT_FALSE(t.result().ok);
    EXPECT_NE(t.result().error.find("not finished within 3 s (setting songs.timeoutSeconds)"), std::string::npos)
        << t.result().error;
    for (auto& name : entries(data.path())) EXPECT_EQ(name.find("slow.bin"), std::string::npos) << name;
}

// A file sink's check sees the whole body before it takes the name; a refusal keeps what was
// there, says why, and leaves no temporary file.
TEST(HttpClient, CheckRefusesABodyBeforeItReplacesTheFile) {
    LoopbackHttpServer server;
    server.route("/bad", {200, "not what was asked for"});
    server.route("/good", {200, "the real thing"});
    TestDataFolder data;
    const std::string kept = data.file("kept.bin");
    // Puts an older file under the destination name, so that a refusal can be told apart from a
    // replacement.
    engine::files::writeWhole(kept, "the old one");
    HttpClient client;
    struct Case {
        const char* path;
        bool ok;
        const char* after;
    } cases[] = {{"/bad", false, "the old one"}, {"/good", true, "the real thing"}};
    // The order matters: /bad has to run while the old content is still in place, because /good
    // replaces it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HttpRequest req(server.url(c.path), kept);
        std::string seen;
        // Gets the path of the received body. Returning an empty string accepts it; other text
        // refuses it and becomes part of the transfer's error.
        req.check = [&](const std::string& file) -> std::string {
            // A file that cannot be read leaves seen empty, which the later check on seen reports.
            seen = engine::files::readWhole(file).value_or("");
            return seen == "the real thing" ? "" : "not the real thing";
        };
        HttpTransfer t = client.get(req);
        pump(client, t);
        EXPECT_EQ(t.result().ok, c.ok) << t.result().error;
        if (!c.ok) {
            EXPECT_NE(t.result().error.find("not the real thing"), std::string::npos) << t.result().error;
        }
        EXPECT_FALSE(seen.empty()) << "the check saw the body";
        EXPECT_EQ(engine::files::readWhole(kept), c.after);
        for (auto& name : entries(data.path())) EXPECT_EQ(name.find(".part"), std::string::npos) << name;
    }
}
