/*
 * Carries GET transfers from request to result on the caller's thread, with one curl multi handle
 * driving them together. get() builds a shared state, opens a temporary file when the body goes to
 * disk, and gives curl an easy handle; the data moves during poll(). Each poll lets curl feed body
 * bytes to onBody, then follows redirects, applies the stall and deadline limits, and hands what
 * ended to finish(). finish() settles the cause, lands the file, detaches the transfer and only
 * then calls onDone. Cancelling just marks the shared state, and the next poll detaches it.
 */
#include "engine/HttpClient.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/QuotedText.h"
#include "engine/World.h"

namespace engine {

// Shared by the client's active list and the caller's handles, so it outlives whichever lets go
// first. The easy handle is not freed here but in HttpClient::drop, which needs the multi handle
// for it.
struct HttpTransfer::State {
    HttpRequest request;
    std::string url;  // where the transfer is now, after the redirects followed so far
    int redirects = 0;
    CURL* easy = nullptr;
    curl_slist* resolve = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    HttpProgress progress;
    uint64_t reported = 0;  // received bytes at the last progress report
    double stalledFor = 0;
    double elapsed = 0;
    bool done = false;
    bool cancelled = false;
    HttpResult result;
    std::string failure;  // set by the write callback when it aborts the transfer
    // File sink.
    std::string tempPath;
    int fd = -1;
    uint64_t writebackFrom = 0;  // the bytes up to here are on their way to the disk

    ~State() {
        removeTemp();
        curl_slist_free_all(resolve);
    }
    // Can be called repeatedly: the descriptor and the path are reset once dealt with. An empty
    // path means there is no file to delete, which is how a landed file survives the destructor.
    void removeTemp() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        if (!tempPath.empty()) ::unlink(tempPath.c_str());
        tempPath.clear();
    }
};

namespace {

// libcurl's global setup is wanted once per process, however many clients are made.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// "/data/a.json" gives "/data", "/a.json" gives "/", and a bare "a.json" gives ".", so the answer
// can always be opened as a folder.
std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool isSuccessStatus(long status) { return status == 0 || (status >= 200 && status < 300); }

std::string statusText(long status) { return "HTTP " + std::to_string(status); }

std::string overCapText(uint64_t cap) { return "body over the limit of " + std::to_string(cap) + " bytes"; }

constexpr uint64_t kWritebackStep = 256u << 10;

bool isRedirectStatus(long status) { return status >= 300 && status < 400; }

// "%g" drops trailing zeros: 30 reads "30" and 2.5 reads "2.5", where std::to_string would give
// six decimals.
std::string secondsText(double seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", seconds);
    return buf;
}

// Called by curl from inside curl_multi_perform. Returning anything other than the number of bytes
// offered makes curl abort the transfer, and the reason left in `failure` then takes precedence
// over curl's own message.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto& s = *static_cast<HttpTransfer::State*>(user);
    size_t n = size * count;
    if (s.cancelled) return 0;
    // The status is settled before the first body byte, so one check here keeps an error page out
    // of the file or the result.
    if (s.progress.received == 0) {
        long status = 0;
        curl_easy_getinfo(s.easy, CURLINFO_RESPONSE_CODE, &status);
        // A redirect's own body is never read: the transfer goes on at its target, or fails.
        if (!isSuccessStatus(status)) {
            s.failure = statusText(status);
            return 0;
        }
    }
    // A body of exactly the cap passes: with a cap of 10 and 8 received, 2 more bytes are taken,
    // while 3 more fail before any of them is stored.
    if (s.progress.received + n > s.request.maxBytes) {
        s.failure = overCapText(s.request.maxBytes);
        return 0;
    }
    if (s.fd >= 0) {
        size_t done = 0;
        // write() may take fewer bytes than asked or be interrupted by a signal, so the rest is
        // offered again until the whole chunk is down.
        while (done < n) {
            ssize_t w = ::write(s.fd, data + done, n - done);
            if (w < 0) {
                if (errno == EINTR) continue;
                s.failure = "cannot write " + s.tempPath + ": " + std::strerror(errno);
                return 0;
            }
            done += static_cast<size_t>(w);
        }
        // Starts the disk writes while the body still arrives, so the flush before the rename
        // has little left to wait for. Only a hint: a failure shows in that flush.
        const uint64_t written = s.progress.received + n;
        // The step is 262144 bytes: with writebackFrom at 0 and chunks of 100000, the third chunk
        // brings 300000 and starts the write of that whole range.
        if (written - s.writebackFrom >= kWritebackStep) {
            ::sync_file_range(s.fd, static_cast<off_t>(s.writebackFrom), static_cast<off_t>(written - s.writebackFrom),
                              SYNC_FILE_RANGE_WRITE);
            s.writebackFrom = written;
        }
    } else {
        s.result.body.append(data, n);
    }
    s.progress.received += n;
    return n;
}

// Lands the temporary file under its final name; an error text, or empty on success.
std::string landFile(HttpTransfer::State& s) {
    const std::string& path = s.request.destination;
    if (::fsync(s.fd) != 0 || ::close(s.fd) != 0) {
        std::string e = "cannot write " + s.tempPath + ": " + std::strerror(errno);
        s.fd = -1;
        return e;
    }
    s.fd = -1;
    // The check sees the file while it still has its temporary name, so a refusal leaves whatever
    // stood at the destination untouched.
    if (s.request.check) {
        if (std::string why = s.request.check(s.tempPath); !why.empty()) return why;
    }
    // Both names are in one folder, so the rename replaces an existing file in a single step and
    // readers see either the old file or the complete new one.
    if (::rename(s.tempPath.c_str(), path.c_str()) != 0) return "cannot rename into " + path + ": " + std::strerror(errno);
    // Nothing is left to remove under the temporary name from here on.
    s.tempPath.clear();
    // Flushing the folder makes the new name itself last through a crash. The file is already in
    // place, so a failure here is not reported.
    int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return "";
}

}  // namespace

bool HttpTransfer::done() const { return !state_ || state_->done; }

HttpProgress HttpTransfer::progress() const { return state_ ? state_->progress : HttpProgress{}; }

HttpResult HttpTransfer::result() const {
    if (!state_) return HttpResult{false, 0, "no transfer", {}, 0};
    return state_->result;
}

// Touches only the shared state, so it works from inside a callback and after the client is gone.
// The curl handle stays until the next poll or the client's destructor drops it; until then onBody
// refuses further bytes.
void HttpTransfer::cancel() {
    if (!state_ || state_->done) return;
    state_->cancelled = true;
    state_->done = true;
    state_->removeTemp();
    state_->result.ok = false;
    state_->result.error = "GET " + state_->request.url + ": cancelled";
}

HttpClient::HttpClient() {
    globalInit();
    multi_ = curl_multi_init();
}

HttpClient::HttpClient(World& world) : HttpClient() {
    world_ = &world;
    world.addFrameService(this);
}

// Loops over a copy because drop() erases from active_. The easy handles have to leave the multi
// handle before it is cleaned up.
HttpClient::~HttpClient() {
    if (world_) world_->removeFrameService(this);
    for (auto& s : std::vector(active_)) {
        HttpTransfer(s).cancel();
        drop(s);
    }
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpTransfer HttpClient::get(HttpRequest request) {
    auto s = std::make_shared<HttpTransfer::State>();
    s->request = std::move(request);
    s->url = s->request.url;
    s->result.error.clear();
    // Listed before anything can fail, since poll() finds early failures by walking this list.
    active_.push_back(s);
    auto failSoon = [&](std::string why) {
        // Reported from the next poll like every other outcome, never from inside get().
        s->failure = std::move(why);
        return HttpTransfer(s);
    };
    if (!s->request.destination.empty()) {
        const std::string& path = s->request.destination;
        if (path.back() == '/') return failSoon("\"" + path + "\" is not a file name");
        // mkostemp replaces the X's in this string with the unique name it picked, so tempPath
        // afterwards names the real file.
        s->tempPath = path + ".part-XXXXXX";
        s->fd = ::mkostemp(s->tempPath.data(), O_CLOEXEC);
        if (s->fd < 0) {
            s->tempPath.clear();
            return failSoon("cannot create a temporary file in " + folderOf(path) + ": " + std::strerror(errno));
        }
        ::fchmod(s->fd, 0644);
    }
    CURL* e = curl_easy_init();
    s->easy = e;
    curl_easy_setopt(e, CURLOPT_URL, s->url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Followed here, not by curl, so that each target passes redirectProblem first.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    for (const std::string& entry : s->request.resolve) s->resolve = curl_slist_append(s->resolve, entry.c_str());
    if (s->resolve) curl_easy_setopt(e, CURLOPT_RESOLVE, s->resolve);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s->request.connectTimeoutSeconds * 1000));
    // Lets curl refuse a body whose announced size is over the cap before it arrives; onBody
    // counts the bytes for bodies that announce none.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s->request.maxBytes));
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, s->errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    // curl keeps bare pointers to the state and its error buffer. The entry in active_ keeps them
    // valid until drop() has freed the easy handle.
    curl_easy_setopt(e, CURLOPT_WRITEDATA, s.get());
    curl_easy_setopt(e, CURLOPT_PRIVATE, s.get());
    curl_easy_setopt(e, CURLOPT_USERAGENT, "beatsling/" BEATSLING_VERSION);
    curl_multi_add_handle(static_cast<CURLM*>(multi_), e);
    return HttpTransfer(s);
}

// `s` must not refer to an element of active_ itself, as the erase shifts those; callers pass an
// entry of a copied list.
void HttpClient::drop(const std::shared_ptr<HttpTransfer::State>& s) {
    if (s->easy) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), s->easy);
        curl_easy_cleanup(s->easy);
        s->easy = nullptr;
    }
    active_.erase(std::remove(active_.begin(), active_.end(), s), active_.end());
}

// The first cause found wins: our own failure text, then curl's code, then the status. The file is
// landed last, so it gets its final name only when nothing else went wrong.
void HttpClient::finish(const std::shared_ptr<HttpTransfer::State>& s, int curlCode) {
    auto code = static_cast<CURLcode>(curlCode);
    HttpResult& r = s->result;
    if (s->easy) {
        curl_easy_getinfo(s->easy, CURLINFO_RESPONSE_CODE, &r.status);
        curl_off_t total = -1;
        curl_easy_getinfo(s->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
        if (total > 0) s->progress.total = static_cast<uint64_t>(total);
    }
    r.bytes = s->progress.received;
    std::string why = s->failure;
    if (why.empty() && code == CURLE_FILESIZE_EXCEEDED) why = overCapText(s->request.maxBytes);
    if (why.empty() && code != CURLE_OK) why = s->errorBuffer[0] ? s->errorBuffer : curl_easy_strerror(code);
    if (why.empty() && !isSuccessStatus(r.status)) why = statusText(r.status);
    if (why.empty() && s->fd >= 0) why = landFile(*s);
    // Detached and marked done before the callbacks run, so a callback may start another transfer,
    // and cancelling this one has no effect.
    drop(s);
    s->done = true;
    if (!why.empty()) {
        s->removeTemp();
        r.ok = false;
        r.error = "GET " + s->request.url + ": " + why;
        r.body.clear();
    } else {
        r.ok = true;
    }
    // A last progress report, so a listener sees the final count before the completion.
    if (r.ok && s->request.onProgress && s->reported != s->progress.received) s->request.onProgress(s->progress);
    if (s->request.onDone) s->request.onDone(r);
}

void HttpClient::poll(float unscaledDt) {
    auto* multi = static_cast<CURLM*>(multi_);
    // Dropped before curl runs, so a cancelled transfer gets no more network work.
    for (auto& s : std::vector(active_)) {
        if (s->cancelled) drop(s);
    }
    int running = 0;
    curl_multi_perform(multi, &running);
    // Collect first: completions may start or cancel other transfers.
    std::vector<std::pair<std::shared_ptr<HttpTransfer::State>, int>> finished;
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        auto it = std::find_if(active_.begin(), active_.end(), [&](auto& s) { return s->easy == m->easy_handle; });
        if (it == active_.end()) continue;
        const CURLcode code = m->data.result;  // m is gone once the handle leaves the multi
        // A followed redirect stays in active_ with its handle back in the multi, and goes on at
        // the next poll.
        if (!followRedirect(**it)) finished.emplace_back(*it, code);
    }
    // A copy again, because onProgress may call get() and grow active_.
    for (auto& s : std::vector(active_)) {
        bool isFinished = std::any_of(finished.begin(), finished.end(), [&](auto& f) { return f.first == s; });
        if (!s->easy && !s->done) {  // failed before it could start
            // The code is CURLE_OK because `failure` already holds the reason and finish() looks
            // at that first.
            finished.emplace_back(s, CURLE_OK);
            continue;
        }
        if (isFinished || s->cancelled) continue;
        // Not reset by a redirect, so the deadline covers the whole chain. A transfer that curl
        // finished in this same poll was skipped above and is not failed for being late.
        s->elapsed += unscaledDt;
        if (s->request.deadlineSeconds > 0 && s->elapsed >= s->request.deadlineSeconds) {
            s->failure = "not finished within " + secondsText(s->request.deadlineSeconds) + " s";
            if (!s->request.deadlineSetting.empty()) s->failure += " (setting " + s->request.deadlineSetting + ")";
            finished.emplace_back(s, CURLE_OK);
            continue;
        }
        if (s->easy) {
            curl_off_t total = -1;
            curl_easy_getinfo(s->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
            s->progress.total = total > 0 ? static_cast<uint64_t>(total) : 0;
        }
        if (s->progress.received != s->reported) {
            s->reported = s->progress.received;
            s->stalledFor = 0;
            if (s->request.onProgress) s->request.onProgress(s->progress);
            continue;
        }
        // Silence while connecting counts too. With the default 30 s and frames of 0.5 s, the 60th
        // frame in a row without a new byte ends the transfer.
        s->stalledFor += unscaledDt;
        if (s->stalledFor >= s->request.stallTimeoutSeconds) {
            s->failure = "no data for " + std::to_string(static_cast<int>(s->request.stallTimeoutSeconds)) + " s";
            finished.emplace_back(s, CURLE_OK);
        }
    }
    for (auto& [s, code] : finished) {
        // An onDone earlier in this loop may have cancelled a later entry, which must then get no
        // callback.
        if (!s->cancelled) finish(s, code);
    }
}

// False means the transfer is over and finish() should report it, with `failure` set when a
// redirect was refused. True means it was sent on to the new target.
bool HttpClient::followRedirect(HttpTransfer::State& s) {
    if (!s.easy || s.cancelled) return false;
    long status = 0;
    curl_easy_getinfo(s.easy, CURLINFO_RESPONSE_CODE, &status);
    char* location = nullptr;
    curl_easy_getinfo(s.easy, CURLINFO_REDIRECT_URL, &location);
    if (!isRedirectStatus(status) || !location || !*location) return false;
    // Copied because the text belongs to the easy handle, which is reused below.
    const std::string target = location;
    // The count is of redirects already followed: with a limit of 5, the fifth is still taken at a
    // count of 4 and the sixth is refused.
    std::string why = s.redirects >= kMaxRedirects ? "more than " + std::to_string(kMaxRedirects) + " redirects"
                                                   : redirectProblem(s.url, target);
    if (!why.empty()) {
        s.failure = "redirected to " + quotedExcerpt(target, 200) + ", not followed: " + why;
        return false;
    }
    auto* multi = static_cast<CURLM*>(multi_);
    // The handle has to leave the multi before it can be added again for the new URL.
    curl_multi_remove_handle(multi, s.easy);
    s.url = target;
    ++s.redirects;
    // onBody may have left "HTTP 302" here when it refused the redirect's body; kept, it would
    // fail the transfer at its target.
    s.failure.clear();
    s.errorBuffer[0] = '\0';
    s.progress = {};
    s.reported = 0;
    s.result.body.clear();
    s.writebackFrom = 0;
    if (s.fd >= 0 && (::ftruncate(s.fd, 0) != 0 || ::lseek(s.fd, 0, SEEK_SET) != 0)) {
        s.failure = "cannot write " + s.tempPath + ": " + std::strerror(errno);
        return false;
    }
    curl_easy_setopt(s.easy, CURLOPT_URL, s.url.c_str());
    curl_multi_add_handle(multi, s.easy);
    return true;
}

void HttpClient::waitForActivity(int milliseconds) {
    // A transfer that failed before it started has no handle to wait on, so the caller goes
    // straight to the poll that reports it.
    const bool onTheWire =
        std::any_of(active_.begin(), active_.end(), [](auto& s) { return s->easy && !s->cancelled && !s->done; });
    if (!onTheWire) return;
    int n = 0;
    curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, milliseconds, &n);
}

}  // namespace engine
