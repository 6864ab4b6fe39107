// One copy of the game at a time on a data folder: each reads the coin balance once and writes its
// own total, so two copies sharing a folder lose what the other earned. The first to start holds
// an advisory lock (flock) on <data folder>/beatsling.lock for as long as it runs; the kernel drops
// it when the process ends, however it ends, so a killed copy never leaves the folder locked.
// Commands that only read (progress, without --reset) take no lock and run beside a game.
#pragma once
#include <ctime>
#include <stdexcept>
#include <string>

namespace engine {

// Another process holds the folder; the message is one line naming the folder and the holder.
class DataFolderBusy : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DataFolderLock {
public:
    static constexpr const char* kFileName = "beatsling.lock";

    // The process's lock (a lock belongs to the process, not to a World).
    static DataFolderLock& process();

    // Holds `folder` from now on, letting go of any other folder held before; taking the folder
    // already held does nothing. Throws DataFolderBusy when another process holds it, FileError
    // when the lock file cannot be made (a read-only folder: see mayWrite).
    void acquire(const std::string& folder);
    void release();
    bool holds(const std::string& folder) const { return fd_ >= 0 && folder == folder_; }
    // When the lock was taken: anything of ours older than this was left by an earlier run.
    const timespec& since() const { return since_; }

    DataFolderLock() = default;
    ~DataFolderLock() { release(); }
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    int fd_ = -1;
    std::string folder_;
    timespec since_{};
};

}  // namespace engine
