// A tiny HTTP/1.1 server on 127.0.0.1 for tests, run on its own thread: each route answers with a
// fixed status and body, and may misbehave on purpose (cut the body short, or stall after a
// number of body bytes until the server stops, or trickle it a byte at a time). One request per
// connection. It records the request targets it saw, so a test can check what a client asked for.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// A loopback port that is bound but not listening: connections to it are refused while this lives.
class RefusingLoopbackPort {
public:
    // Leaves the port number zero, so the system picks a free one, and getsockname reads back
    // which. As listen is never called, the port stays reserved while connection attempts are
    // turned away.
    RefusingLoopbackPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("loopback: cannot bind a port");
        port_ = ntohs(a.sin_port);
    }
    ~RefusingLoopbackPort() { ::close(fd_); }
    RefusingLoopbackPort(const RefusingLoopbackPort&) = delete;
    RefusingLoopbackPort& operator=(const RefusingLoopbackPort&) = delete;
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    int fd_ = -1;
    int port_ = 0;
};

class LoopbackHttpServer {
public:
    struct Route {
        Route(int s = 200, std::string b = "") : status(s), body(std::move(b)) {}
        int status = 200;
        std::string body;
        std::string contentType = "text/plain";
        bool sendLength = true;  // false: no Content-Length, the body ends with the connection
        // Body bytes to send before misbehaving; -1 sends the whole body.
        long cutAfter = -1;
        bool stall = false;  // at the cut: hold the connection open (else close it)
        int trickleMs = 0;   // > 0: the body one byte at a time, this long apart
        std::string headers;  // further header lines, each ending in "\r\n"

        static Route redirect(const std::string& location, int status = 302) {
            Route r(status, "");
            r.headers = "Location: " + location + "\r\n";
            return r;
        }
    };

    // The socket is listening and the port known before the thread starts, so a client may connect
    // as soon as the constructor returns; the backlog holds it until serve() accepts. The pipe
    // must also exist first, because the thread polls it from its first wait.
    LoopbackHttpServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("loopback server: cannot listen");
        port_ = ntohs(a.sin_port);
        if (::pipe(wake_) != 0) throw std::runtime_error("loopback server: no pipe");
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackHttpServer() {
        // The flag is set before the byte is written, so a thread woken by the pipe already sees
        // it. The byte is never read, which keeps the pipe readable for every later poll, and the
        // descriptors are closed only after the join because the thread uses them until then.
        stopping_ = true;
        char c = 0;
        (void)!::write(wake_[1], &c, 1);
        thread_.join();
        ::close(listener_);
        ::close(wake_[0]);
        ::close(wake_[1]);
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    void route(const std::string& path, Route r) {
        std::lock_guard lock(mutex_);
        routes_[path] = std::move(r);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int port() const { return port_; }
    // The same server under another host name, and the curl resolve entry that points it here.
    std::string urlAs(const std::string& host, const std::string& path) const {
        return "http://" + host + ":" + std::to_string(port_) + path;
    }
    std::string resolveEntry(const std::string& host) const { return host + ":" + std::to_string(port_) + ":127.0.0.1"; }
    std::vector<std::string> targets() const {
        std::lock_guard lock(mutex_);
        return targets_;
    }

private:
    bool waitReadable(int fd) {
        pollfd p[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        while (!stopping_) {
            if (::poll(p, 2, -1) < 0) continue;
            if (p[1].revents) return false;
            if (p[0].revents) return true;
        }
        return false;
    }
    void sendAll(int fd, const std::string& s) {
        size_t done = 0;
        while (done < s.size()) {
            ssize_t n = ::send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
    }
    void serve() {
        while (waitReadable(listener_)) {
            int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            answer(fd);
            ::close(fd);
        }
    }
    void answer(int fd) {
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            if (!waitReadable(fd)) return;
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return;
            request.append(buf, static_cast<size_t>(n));
        }
        auto sp1 = request.find(' ');
        auto sp2 = request.find(' ', sp1 + 1);
        std::string target = request.substr(sp1 + 1, sp2 - sp1 - 1);
        std::string path = target.substr(0, target.find('?'));
        Route r;
        {
            std::lock_guard lock(mutex_);
            targets_.push_back(target);
            auto it = routes_.find(path);
            if (it == routes_.end()) {
                r.status = 404;
                r.body = "not found";
            } else {
                r = it->second;
            }
        }
        std::string head = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Type: " + r.contentType +
                           "\r\nConnection: close\r\n";
        if (r.sendLength) head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
        sendAll(fd, head + r.headers + "\r\n");
        if (r.trickleMs > 0) {
            pollfd p{wake_[0], POLLIN, 0};
            for (char c : r.body) {
                if (stopping_ || ::poll(&p, 1, r.trickleMs) != 0) return;
                if (::send(fd, &c, 1, MSG_NOSIGNAL) != 1) return;
            }
            return;
        }
        if (r.cutAfter < 0) {
            sendAll(fd, r.body);
            return;
        }
        sendAll(fd, r.body.substr(0, static_cast<size_t>(r.cutAfter)));
        if (r.stall) {
            pollfd p{wake_[0], POLLIN, 0};
            while (!stopping_) ::poll(&p, 1, -1);
        }
    }

    int listener_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    // Guards routes_ and targets_; mutable so the const targets() can lock it.
    mutable std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::vector<std::string> targets_;
};
