/*
 * Serves single song files over HTTP on loopback, from one thread around a poll loop. A connection
 * first collects its request head, then has its answer decided once, then is written out and
 * closed; there is no second request on it. run() drives this: readFrom gathers bytes, answer
 * picks the file and range, respond builds the head and switches the connection to sending, and
 * sendTo writes until the socket is full. The sockets do not block, and deadlines keep a slow
 * client from holding its place for good.
 */
#include "app/ServeSongsServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "engine/QuotedText.h"
#include "frontend/SongFileName.h"

namespace app {

using Clock = std::chrono::steady_clock;

// Owns its socket and, while a file is being sent, that file. fd < 0 means finished: run() then
// drops the connection from the list.
struct SongServer::Connection {
    int fd = -1;
    std::string in;         // the request head so far
    bool sending = false;   // the answer is decided; only writes from now on
    Clock::time_point deadline;  // for the whole head while reading, for the next write while sending
    std::string out;        // the answer's head (and a short body of our own)
    // The file's bytes follow once this reaches out.size().
    size_t outSent = 0;
    int file = -1;          // the body, when it is a file
    // The next byte to send and the one past the last: a range of 100-199 gives 100 and 200.
    // sendfile moves fileAt forward itself.
    off_t fileAt = 0, fileEnd = 0;

    ~Connection() { closeAll(); }
    // Can be called again at no cost, since both descriptors become -1; the destructor relies on
    // that after an earlier close.
    void closeAll() {
        if (file >= 0) ::close(file);
        file = -1;
        if (fd >= 0) {
            ::shutdown(fd, SHUT_WR);
            ::close(fd);
        }
        fd = -1;
    }
};

namespace {

// A head of exactly this size is accepted. readFrom takes at most one byte more, which is enough
// to know that a head is too long.
constexpr size_t kMaxHeadBytes = 8192;
constexpr size_t kMaxLoggedPath = 200;

// Goes through floating seconds so that fractions count: 0.5 becomes half a second in clock ticks,
// not 0.
Clock::duration secondsOf(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

// Covers the statuses that respond() is given here; a new one without a case would be sent as
// "Error".
const char* reasonOf(int status) {
    switch (status) {
        case 200: return "OK";
        case 206: return "Partial Content";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 416: return "Range Not Satisfiable";
        case 431: return "Request Header Fields Too Large";
        default: return "Error";
    }
}

std::string lowered(std::string_view s) {
    std::string out(s);
    // The cast matters: tolower is undefined for negative values, which a plain char above 127 can
    // have.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Returns a view into the caller's text, which must outlive it. Dropping '\r' at the end lets
// lines split at '\n' serve both CRLF and bare LF.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Goes by the ending of the name, in either case, and not by the file's contents.
std::string contentType(const std::string& name) {
    const std::string lower = lowered(name);
    auto ends = [&](std::string_view ext) {
        // The size test comes first, as the subtraction would wrap for a name shorter than the
        // ending.
        return lower.size() >= ext.size() && lower.compare(lower.size() - ext.size(), ext.size(), ext) == 0;
    };
    if (ends(".mp3")) return "audio/mpeg";
    if (ends(".ogg")) return "audio/ogg";
    if (ends(".wav")) return "audio/wav";
    if (ends(".flac")) return "audio/flac";
    return "application/octet-stream";
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path with its %XX escapes decoded; none when an escape is broken.
std::optional<std::string> percentDecoded(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // An escape cut off by the end of the text reads as -1 and fails like a wrong digit. "%41"
        // gives 4 and 1, so 65, the letter A.
        const int hi = i + 1 < s.size() ? hexValue(s[i + 1]) : -1;
        const int lo = i + 2 < s.size() ? hexValue(s[i + 2]) : -1;
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        // Skips the two digits; the loop's own step passes the '%'. Decoded text is not looked at
        // again, so "%2541" becomes "%41" and stays so.
        i += 2;
    }
    return out;
}

std::optional<uint64_t> decimal(std::string_view digits) {
    // Eighteen digits stay below 10^18, so the sum below cannot overflow and the result also fits
    // a signed 64-bit offset.
    if (digits.empty() || digits.size() > 18) return std::nullopt;
    uint64_t v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    return v;
}

// answer() turns these into 200, 206 and 416.
enum class RangeAsked { Whole, One, PastTheEnd };

// What the Range header values ask of a body of `size` bytes. Only one part is answered as a
// range; several parts, or a header that does not read as one range, get the whole body.
RangeAsked rangeOf(const std::vector<std::string>& values, uint64_t size, uint64_t& first, uint64_t& last) {
    // first and last are written for One alone; otherwise the caller's values stand. For 1000
    // bytes, "bytes=200-" gives 200 to 999, "bytes=-300" gives 700 to 999 and "bytes=0-4999" gives
    // 0 to 999.
    if (values.size() != 1) return RangeAsked::Whole;
    std::string_view v = trimmed(values[0]);
    if (v.size() < 6 || lowered(v.substr(0, 6)) != "bytes=") return RangeAsked::Whole;
    std::string_view byteRange = trimmed(v.substr(6));
    if (byteRange.find(',') != std::string_view::npos) return RangeAsked::Whole;
    const size_t dash = byteRange.find('-');
    if (dash == std::string_view::npos) return RangeAsked::Whole;
    const std::string_view a = trimmed(byteRange.substr(0, dash)), b = trimmed(byteRange.substr(dash + 1));
    if (a.empty()) {  // the last n bytes
        auto n = decimal(b);
        if (!n) return RangeAsked::Whole;
        // Also keeps size - 1 below from wrapping for an empty file.
        if (*n == 0 || size == 0) return RangeAsked::PastTheEnd;
        // Asking for more than the file has starts at 0 instead of wrapping.
        first = size - std::min(*n, size);
        last = size - 1;
        return RangeAsked::One;
    }
    auto from = decimal(a);
    // An open end becomes the largest number and is cut to the file's last byte below.
    auto to = b.empty() ? std::optional<uint64_t>(UINT64_MAX) : decimal(b);
    // A backward range such as 5-2 does not count as a range, so the whole file is sent.
    if (!from || !to || *to < *from) return RangeAsked::Whole;
    // Past this line size is at least 1, so size - 1 holds.
    if (*from >= size) return RangeAsked::PastTheEnd;
    first = *from;
    last = std::min(*to, size - 1);
    return RangeAsked::One;
}

// method and target are filled as far as they could be read even when whole is false, so that a
// refused request can still be logged.
struct RequestLine {
    std::string method, target;
    bool whole = false;  // three parts, the last an HTTP version
};

// Has to cope with unfinished text: the 408 and 431 answers pass whatever has arrived, perhaps
// nothing.
RequestLine requestLineOf(std::string_view head) {
    RequestLine r;
    const size_t end = head.find('\n');
    std::string_view line = trimmed(head.substr(0, end));
    const size_t sp1 = line.find(' ');
    r.method = std::string(line.substr(0, sp1));
    if (sp1 == std::string_view::npos) return r;
    const size_t sp2 = line.find(' ', sp1 + 1);
    r.target = std::string(line.substr(sp1 + 1, sp2 == std::string_view::npos ? std::string_view::npos : sp2 - sp1 - 1));
    // Exactly three parts with single spaces: "GET /a b HTTP/1.1" fails, because what follows the
    // second space is "b HTTP/1.1".
    r.whole = sp2 != std::string_view::npos && line.substr(sp2 + 1).rfind("HTTP/", 0) == 0 &&
              line.find(' ', sp2 + 1) == std::string_view::npos;
    return r;
}

// Where the head ends (past its blank line), or npos while it is not whole.
size_t headEnd(const std::string& in) {
    // Accepts CRLF and bare LF blank lines, and the earlier one ends the head. The result counts
    // the blank line in, hence + 4 and + 2.
    const size_t crlf = in.find("\r\n\r\n");
    const size_t lf = in.find("\n\n");
    if (crlf == std::string::npos && lf == std::string::npos) return std::string::npos;
    if (lf == std::string::npos || (crlf != std::string::npos && crlf < lf)) return crlf + 4;
    return lf + 2;
}

}  // namespace

// When it throws, the destructor does not run, so each failing path closes what was opened before
// it.
SongServer::SongServer(SongServerOptions options) : options_(std::move(options)) {
    // Held open for the server's life: answer() opens songs relative to this descriptor, so
    // renaming the folder does not change what is served.
    folderFd_ = ::open(options_.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0) throw std::runtime_error(options_.folder + " cannot be opened: " + std::strerror(errno));
    // Non-blocking because accept() calls accept4 until nobody is waiting; a blocking listener
    // would stall the whole loop there.
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(options_.port));
    socklen_t len = sizeof a;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 128) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        // Taken before the closes, which may change errno.
        const std::string why = std::strerror(errno);
        if (listener_ >= 0) ::close(listener_);
        ::close(folderFd_);
        if (options_.port == 0) throw std::runtime_error("cannot listen on 127.0.0.1: " + why);
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(options_.port) + " (is another server there?)");
    }
    // getsockname has filled in the real port, which matters when port 0 let the system choose.
    port_ = ntohs(a.sin_port);
}

SongServer::~SongServer() {
    connections_.clear();
    ::close(listener_);
    ::close(folderFd_);
}

// Does not return; it leaves by throwing when poll fails for a reason other than a signal.
void SongServer::run() {
    // A client gone mid-answer is an error of that write, not the end of the server.
    ::signal(SIGPIPE, SIG_IGN);
    std::vector<pollfd> fds;
    for (;;) {
        fds.clear();
        // With no room the listener is watched for nothing. Waiting clients stay in the system's
        // queue and do not wake poll over and over.
        const bool room = connections_.size() < options_.maxConnections;
        fds.push_back({listener_, static_cast<short>(room ? POLLIN : 0), 0});
        Clock::time_point soonest = Clock::time_point::max();
        // Puts connections_[i] at fds[i + 1]. That pairing must hold until the events are handled,
        // so finished connections are erased and new ones added after that loop.
        for (auto& c : connections_) {
            fds.push_back({c->fd, static_cast<short>(c->sending ? POLLOUT : POLLIN), 0});
            soonest = std::min(soonest, c->deadline);
        }
        // With no connections there is no deadline, and poll waits for a client without limit.
        int timeout = -1;
        if (soonest != Clock::time_point::max()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(soonest - Clock::now()).count();
            // The count was cut to whole milliseconds, so 0.4 ms left would read as 0 and spin;
            // one more makes poll wake just after the deadline.
            timeout = static_cast<int>(std::clamp<long long>(left + 1, 0, 60000));
        }
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) throw std::runtime_error(std::strerror(errno));
        const auto now = Clock::now();
        // Events come before deadlines, so a head completed in this pass is answered. Deadlines
        // renewed in the pass lie later than `now` and do not expire in it.
        for (size_t i = 0; i < connections_.size(); ++i) {
            Connection& c = *connections_[i];
            const short ev = fds[i + 1].revents;
            if (ev && !c.sending) readFrom(c);
            else if (ev && c.sending) sendTo(c);
            if (c.fd < 0 || now < c.deadline) continue;
            // A late head still gets an answer: respond() makes the connection a sending one with
            // a new deadline, and missing that one closes it.
            if (!c.sending) {
                const RequestLine line = requestLineOf(c.in);
                respond(c, 408, line.method, line.target);
            } else {
                c.closeAll();  // nobody reads the answer
            }
        }
        std::erase_if(connections_, [](const auto& c) { return c->fd < 0; });
        if (fds[0].revents & POLLIN) accept();
    }
}

void SongServer::accept() {
    // Stops when full or when accept4 has nobody left; a client still queued is reported again by
    // a later poll.
    while (connections_.size() < options_.maxConnections) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        // Set once and not extended by arriving bytes, so sending the head a byte at a time gains
        // no extra time.
        c->deadline = Clock::now() + secondsOf(options_.headerSeconds);
        connections_.push_back(std::move(c));
    }
}

void SongServer::readFrom(Connection& c) {
    char buf[4096];
    // While reading, c.in holds at most 8192 bytes, so room is at least 1; a room of 0 would make
    // recv return 0 and look like a client that left. With 8000 bytes held, room is 193.
    const size_t room = std::min(sizeof buf, kMaxHeadBytes + 1 - c.in.size());
    const ssize_t n = ::recv(c.fd, buf, room, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) {  // gone before its request was whole: nothing to answer
        c.closeAll();
        return;
    }
    c.in.append(buf, static_cast<size_t>(n));
    const size_t end = headEnd(c.in);
    if (end != std::string::npos && end <= kMaxHeadBytes) {
        // Anything after the head is dropped.
        answer(c, c.in.substr(0, end));
    } else if (c.in.size() > kMaxHeadBytes) {
        const RequestLine line = requestLineOf(c.in);
        respond(c, 431, line.method, line.target);
    }
}

// Checks go from form (400) over method (405) to name and file (404), then the range. An opened
// file is either handed to c.file or closed here on each way out.
void SongServer::answer(Connection& c, const std::string& head) {
    const RequestLine line = requestLineOf(head);
    std::vector<std::string> ranges;
    size_t at = head.find('\n');
    // Starts at the first line break, so the request line is skipped. Repeated Range fields are
    // all collected, and rangeOf answers more than one with the whole file.
    while (at != std::string::npos && at + 1 < head.size()) {
        const size_t next = head.find('\n', at + 1);
        std::string_view field(head.data() + at + 1, (next == std::string::npos ? head.size() : next) - at - 1);
        const size_t colon = field.find(':');
        if (colon != std::string_view::npos && lowered(trimmed(field.substr(0, colon))) == "range")
            ranges.emplace_back(trimmed(field.substr(colon + 1)));
        at = next;
    }
    // The query goes before decoding, so an escaped question mark (%3F) remains part of the name.
    const std::string target = line.target.substr(0, line.target.find('?'));
    const auto path = percentDecoded(target);
    if (!line.whole || !path || path->empty() || (*path)[0] != '/') return respond(c, 400, line.method, path.value_or(line.target));
    if (line.method != "GET" && line.method != "HEAD") return respond(c, 405, line.method, *path);
    const std::string name = path->substr(1);
    // One plain song file name directly in the folder; the file itself, never what a link names.
    if (name.find('/') != std::string::npos || !song_file_name::FromLink(name)) return respond(c, 404, line.method, *path);
    // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps a FIFO from halting the one thread
    // in open. fstat then judges the file actually opened, not whatever the name means later.
    const int file = ::openat(folderFd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (file < 0 || ::fstat(file, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (file >= 0) ::close(file);
        return respond(c, 404, line.method, *path);
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    uint64_t first = 0, last = size ? size - 1 : 0;
    const RangeAsked asked = rangeOf(ranges, size, first, last);
    if (asked == RangeAsked::PastTheEnd) {
        ::close(file);
        // respond() puts what c.out holds right after the status line, then replaces c.out with
        // the full answer.
        c.out = "Content-Range: bytes */" + std::to_string(size) + "\r\n";
        return respond(c, 416, line.method, *path);
    }
    const int status = asked == RangeAsked::One ? 206 : 200;
    // An empty file needs its own case, since 0 - 0 + 1 would promise one byte. A range of 200 to
    // 999 gives 800.
    const uint64_t length = size == 0 ? 0 : last - first + 1;
    std::string extra = "Content-Type: " + contentType(name) + "\r\nAccept-Ranges: bytes\r\n";
    if (status == 206)
        extra += "Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size) + "\r\n";
    c.out = std::move(extra);
    // HEAD needs the size alone, so its file is closed and sendTo finds no body.
    if (line.method == "GET") {
        c.file = file;
        c.fileAt = static_cast<off_t>(first);
        c.fileEnd = static_cast<off_t>(first + length);
    } else {
        ::close(file);
    }
    respond(c, status, line.method, *path, length);
}

// Starts the answer: c.out holds any header lines of the answer's own; the body is c's file range
// of `length` bytes or, for an error, one line of text. HEAD gets the same head and no body.
void SongServer::respond(Connection& c, int status, const std::string& method, const std::string& path,
                         uint64_t length) {
    std::string body;
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reasonOf(status) + "\r\n" + c.out;
    if (status >= 400) {
        body = std::to_string(status) + " " + reasonOf(status) + "\n";
        length = body.size();
        head += "Content-Type: text/plain\r\n";
    }
    // Cleared after length was taken, so HEAD announces the same length as GET.
    if (method == "HEAD") body.clear();
    if (status == 405) head += "Allow: GET, HEAD\r\n";
    head += "Content-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n";
    c.out = head + body;
    c.outSent = 0;
    c.sending = true;
    c.deadline = Clock::now() + secondsOf(options_.sendSeconds);
    // A method of 1 to 16 capital letters is logged bare; anything else the client sent goes
    // through quotedExcerpt, like the path.
    const bool plainMethod = !method.empty() && method.size() <= 16 &&
                             std::all_of(method.begin(), method.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; });
    std::cerr << (plainMethod ? method : method.empty() ? "-" : engine::quotedExcerpt(method, 16)) << " "
              << (path.empty() ? "-" : engine::quotedExcerpt(path, kMaxLoggedPath)) << " " << status << " " << length
              << " bytes" << std::endl;
}

void SongServer::sendTo(Connection& c) {
    // The deadline is renewed only if bytes were taken, so it limits the time without progress and
    // not the whole download.
    bool moved = false;
    while (c.outSent < c.out.size()) {
        const ssize_t n = ::send(c.fd, c.out.data() + c.outSent, c.out.size() - c.outSent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
        if (n <= 0) return c.closeAll();
        c.outSent += static_cast<size_t>(n);
        moved = true;
    }
    // The file waits until the head is out completely; otherwise its bytes would land in the
    // middle of it.
    if (c.outSent == c.out.size()) {
        while (c.file >= 0 && c.fileAt < c.fileEnd) {
            // Pieces of at most 1 MiB; the loop goes on until the socket takes no more or the
            // range is done.
            const size_t piece = static_cast<size_t>(std::min<off_t>(c.fileEnd - c.fileAt, 1 << 20));
            const ssize_t n = ::sendfile(c.fd, c.file, &c.fileAt, piece);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
            if (n <= 0) return c.closeAll();  // an error, or the file shrank under us
            moved = true;
        }
        // Everything is written. Errors, HEAD answers and empty files end here without a sendfile
        // call, and the close matches the announced "Connection: close".
        if (c.file < 0 || c.fileAt >= c.fileEnd) return c.closeAll();
    }
    if (moved) c.deadline = Clock::now() + secondsOf(options_.sendSeconds);
}

}  // namespace app
