#include "import/ImportProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace import {
namespace {

constexpr size_t kMaxOutput = 4u << 20;  // a summary of a 15-minute song is far less

// Appends what the pipe holds now; false once it is closed.
bool drain(int fd, std::string& into) {
    char buf[4096];
    while (true) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            if (into.size() < kMaxOutput) into.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n == 0) return false;
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
}

}  // namespace

ImportProcess::ImportProcess(const std::string& program, const std::string& file, const std::string& dataFolder,
                             const std::string& title)
    : file_(file) {
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        state_ = State::refused, reason_ = std::string("cannot start the import: ") + std::strerror(errno);
        return;
    }
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]), close(out[1]);
        state_ = State::refused, reason_ = std::string("cannot start the import: ") + std::strerror(errno);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // The file goes as one argument after "--": no shell, so nothing in its name is run.
    std::vector<std::string> args{program, "import", "--json", "--progress"};
    if (!title.empty()) args.insert(args.end(), {"--title", title});
    args.insert(args.end(), {"--", file});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The game's data folder, whatever the environment said.
    const std::string folderVariable = "BEATSLING_DATA_FOLDER=" + dataFolder;
    std::vector<char*> env;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "BEATSLING_DATA_FOLDER=", 22) != 0) env.push_back(*e);
    env.push_back(const_cast<char*>(folderVariable.c_str()));
    env.push_back(nullptr);
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]), close(err[1]);
    outFd_ = out[0], errFd_ = err[0];
    fcntl(outFd_, F_SETFL, O_NONBLOCK);
    fcntl(errFd_, F_SETFL, O_NONBLOCK);
    if (rc != 0) {
        pid_ = -1;
        state_ = State::refused, reason_ = "cannot start " + program + ": " + std::strerror(rc);
        finish();
    }
}

ImportProcess::~ImportProcess() {
    if (state_ == State::running) cancel();
    finish();
}

ImportProcess::State ImportProcess::poll() {
    if (state_ != State::running) return state_;
    const bool outOpen = drain(outFd_, out_);
    const bool errOpen = drain(errFd_, err_);
    // Progress lines: "import: 37%".
    for (size_t at; (at = err_.find('\n')) != std::string::npos;) {
        const std::string line = err_.substr(0, at);
        err_.erase(0, at + 1);
        if (line.rfind("import: ", 0) == 0 && !line.empty() && line.back() == '%') {
            share_ = std::atof(line.c_str() + 8) / 100.0;
        } else if (!line.empty() && line.rfind("Note: ", 0) != 0) {
            reason_ = line;  // the command's one line of reason (a decoder's notes aside)
        }
    }
    if (outOpen || errOpen) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return state_;
        // Gone with its pipes still open (a child of its own holding them): take its word as it is.
        pid_ = -1;
        state_ = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? State::kept : State::refused;
        finish();
        return state_;
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    state_ = ok ? State::kept : State::refused;
    if (!ok && reason_.empty()) reason_ = "the import stopped (status " + std::to_string(status) + ")";
    // "beatsling import: FILE: why; nothing was kept" reads to the player without the program's name.
    if (reason_.rfind("beatsling import: ", 0) == 0) reason_.erase(0, 18);
    if (ok) share_ = 1;
    finish();
    return state_;
}

void ImportProcess::waitForOutput(int ms) const {
    if (state_ != State::running) return;
    pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    ::poll(fds, 2, ms);
}

void ImportProcess::cancel() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    if (state_ == State::running) state_ = State::cancelled;
    finish();
}

void ImportProcess::finish() {
    if (outFd_ >= 0) close(outFd_), outFd_ = -1;
    if (errFd_ >= 0) close(errFd_), errFd_ = -1;
}

}  // namespace import
