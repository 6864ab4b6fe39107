#include "engine/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/Files.h"
#include "engine/QuotedText.h"

namespace engine {

DataFolderLock& DataFolderLock::process() {
    static DataFolderLock lock;
    return lock;
}

void DataFolderLock::acquire(const std::string& folder) {
    if (holds(folder)) return;
    release();
    const std::string path = folder + "/" + kFileName;
    // Never truncated on open: the holder's pid in it is what a second copy reports.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) throw FileError("cannot open the lock file " + path + ": " + std::strerror(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        char buf[32] = {};
        const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
        ::close(fd);
        if (err != EWOULDBLOCK) throw FileError("cannot lock " + path + ": " + std::strerror(err));
        std::string holder = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
        while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
        throw DataFolderBusy("another copy of beatsling" +
                             (holder.empty() ? std::string() : " (process " + escapedControls(holder) + ")") +
                             " is using the data folder " + folder +
                             "; close it first, or give this one another folder with BEATSLING_DATA_FOLDER");
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        // Only the message a second copy prints is missing; the lock itself holds.
    }
    fd_ = fd;
    folder_ = folder;
    ::clock_gettime(CLOCK_REALTIME, &since_);
}

void DataFolderLock::release() {
    if (fd_ < 0) return;
    ::close(fd_);  // drops the lock; the file stays, so its name never changes hands mid-open
    fd_ = -1;
    folder_.clear();
}

}  // namespace engine
