// HTTP(S) GET through libcurl's multi interface, polled once per frame on the game thread: no
// thread of its own, so progress and completion are plain calls from the frame loop.
//
// A transfer fails (never half-succeeds) on: a refused or timed-out connection, a status other
// than 2xx ("HTTP 404" in the error text), a body over its size cap, a body cut short, no byte
// received for `stallTimeoutSeconds` of unscaled frame time, more than `deadlineSeconds` of it in
// all, a redirect the client refuses, or a cancel. TLS peers are always verified. A body meant for
// a file is written to a temporary file in the same folder and renamed into place only when the
// whole body has arrived (and the request's check accepts it), so no partial file ever carries the
// name; a failure or a cancel removes the temporary file.
//
// Redirects are followed by the client itself, each target checked as the first URL is checked
// where it is set (redirectProblem): at most kMaxRedirects of them, to http or https only, plain
// http only to a loopback address and never from https.
//
// Besides http:// and https://, a file:// URL reads a local file through the same path (same
// cap, same sinks), which lets a host point a download at a folder.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/FrameService.h"

namespace engine {

class World;

struct HttpProgress {
    uint64_t received = 0;
    uint64_t total = 0;  // 0 while unknown (no Content-Length)
};

struct HttpResult {
    bool ok = false;
    long status = 0;     // the HTTP status, 0 when no answer came (or for file:// URLs)
    std::string error;   // empty when ok; names the URL and what went wrong
    std::string body;    // the body, for transfers kept in memory
    uint64_t bytes = 0;  // body bytes received
};

struct HttpRequest {
    HttpRequest() = default;
    explicit HttpRequest(std::string u, std::string dest = "") : url(std::move(u)), destination(std::move(dest)) {}

    std::string url;
    // Empty: the body is kept in memory (HttpResult::body). Otherwise the file it lands in.
    std::string destination;
    uint64_t maxBytes = 64ull << 20;
    double connectTimeoutSeconds = 15;
    double stallTimeoutSeconds = 30;
    // The whole transfer, redirects included, in unscaled frame time; 0: no limit.
    double deadlineSeconds = 0;
    // Named in the error past the deadline, so the reader knows what to change ("songs.timeoutSeconds").
    std::string deadlineSetting;
    // For a file sink: run on the complete temporary file before it takes its name; a non-empty
    // answer fails the transfer with that text and the file is removed.
    std::function<std::string(const std::string& file)> check;
    // Fixed addresses for host names, as "host:port:address" (curl's resolve override): a host
    // that pins a name, or a test that points a name at its loopback server.
    std::vector<std::string> resolve;
    std::function<void(const HttpProgress&)> onProgress;  // at most once a frame, when it moved
    std::function<void(const HttpResult&)> onDone;        // exactly once, unless cancelled
};

// A handle to one transfer; it reads as finished once the transfer is done, failed or cancelled,
// and stays safe to use after the client is gone (which cancels what was still running).
class HttpTransfer {
public:
    HttpTransfer() = default;
    bool valid() const { return state_ != nullptr; }
    bool done() const;
    HttpProgress progress() const;
    // The result once done (a cancelled transfer reads as failed with "cancelled").
    HttpResult result() const;
    // Stops the transfer; its temporary file is removed and onDone is not called.
    void cancel();

    struct State;

private:
    friend class HttpClient;
    explicit HttpTransfer(std::shared_ptr<State> s) : state_(std::move(s)) {}
    std::shared_ptr<State> state_;
};

class HttpClient : public FrameService {
public:
    // Unattached: the owner calls poll() itself.
    HttpClient();
    // Attached: the world's frame loop polls it (AfterUpdate). A World service: world.service<HttpClient>().
    explicit HttpClient(World& world);
    ~HttpClient() override;  // cancels whatever is still running
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpTransfer get(HttpRequest request);

    // Moves every transfer on without blocking, then reports progress and completions.
    void poll(float unscaledDt);
    void onFrame(float unscaledDt) override { poll(unscaledDt); }

    // Blocks until a transfer has something to do or `milliseconds` pass; for commands that
    // have no frame loop to pace them. Returns at once when no transfer is on the wire, so a
    // finished transfer is never waited on.
    void waitForActivity(int milliseconds);

    size_t activeCount() const { return active_.size(); }

    // True for an http:// URL whose host is a loopback address (127.0.0.0/8, ::1, localhost):
    // where plain HTTP is acceptable (tests, a local service).
    static bool isLoopbackHttp(const std::string& url);

    static constexpr int kMaxRedirects = 5;
    // Why a redirect from `from` to `to` is not followed, or empty when it is: only http and
    // https; plain http only to a loopback address (isLoopbackHttp) and never after https.
    static std::string redirectProblem(const std::string& from, const std::string& to);

private:
    void finish(const std::shared_ptr<HttpTransfer::State>& s, int curlCode);
    // Whether the finished answer was a redirect the transfer went on to follow.
    bool followRedirect(HttpTransfer::State& s);
    void drop(const std::shared_ptr<HttpTransfer::State>& s);

    World* world_ = nullptr;
    void* multi_ = nullptr;  // CURLM*
    std::vector<std::shared_ptr<HttpTransfer::State>> active_;
};

}  // namespace engine
