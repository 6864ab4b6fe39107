// An import run as its own process (`beatsling import FILE --json --progress`), so the window's
// frames never wait for it and its autopilot check has a program of its own: the game polls it
// once a frame for its progress and its end, and cancelling stops the process. Whatever it keeps
// lands whole (MySongs), so a stopped import leaves nothing.
#pragma once
#include <sys/types.h>

#include <string>

namespace import {

class ImportProcess {
public:
    enum class State { running, kept, refused, cancelled };

    // `program`: the beatsling executable; `dataFolder`: where the song is kept (the game's own).
    // The process is started at once; a start that fails is a refusal with its reason.
    ImportProcess(const std::string& program, const std::string& file, const std::string& dataFolder,
                  const std::string& title = "");
    ~ImportProcess();  // a process still running is stopped
    ImportProcess(const ImportProcess&) = delete;
    ImportProcess& operator=(const ImportProcess&) = delete;

    // Reads what the process said since the last poll, without waiting; returns the state.
    State poll();
    void cancel();
    // Waits up to `ms` for the process to say something (or end), as a frame loop that has
    // nothing else to do may.
    void waitForOutput(int ms) const;

    State state() const { return state_; }
    double share() const { return share_; }         // 0..1
    const std::string& reason() const { return reason_; }  // why it was refused
    const std::string& summary() const { return out_; }    // its JSON summary once done
    const std::string& file() const { return file_; }

private:
    void finish();

    std::string file_;
    pid_t pid_ = -1;
    int outFd_ = -1, errFd_ = -1;
    std::string out_, err_;
    State state_ = State::running;
    double share_ = 0;
    std::string reason_;
};

}  // namespace import
