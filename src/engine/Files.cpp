#include "engine/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <utility>

namespace engine::files {
namespace {

std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

[[noreturn]] void fail(const std::string& path, const std::string& what, int err) {
    throw FileError("cannot write " + path + ": " + what + ": " + std::strerror(err));
}

}  // namespace

namespace {

// Where a write to `path` lands: through any symlinks (a link to a file writes the file, as a
// shell's redirect does). Throws FileError for a loop of links.
std::string throughLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::error_code ec;
        auto target = std::filesystem::read_symlink(path, ec);
        if (ec) fail(path, "cannot read the link", ec.value());
        path = target.is_absolute() ? target.string() : folderOf(path) + "/" + target.string();
    }
    fail(path, "too many levels of links", ELOOP);
}

void writeAll(int fd, std::string_view bytes, const std::function<void(const std::string&)>& abandon) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            abandon("write failed");
        }
        done += static_cast<size_t>(n);
    }
}

// A device or a FIFO is written where it is: renaming over it would replace the device node.
void writeInPlace(const std::string& path, std::string_view bytes) {
    // Non-blocking open: a FIFO nobody reads fails at once instead of waiting for ever.
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) fail(path, errno == ENXIO ? "nothing reads from it" : "cannot open it", errno);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    writeAll(fd, bytes, [&](const std::string& what) {
        int err = errno;
        ::close(fd);
        fail(path, what, err);
    });
    if (::close(fd) != 0) fail(path, "close failed", errno);
}

}  // namespace

void writeWhole(const std::string& path, std::string_view bytes) {
    // The caller holds the bytes already, so holding them once more for a device is no new bound.
    WholeFileWriter writer(path, std::max(bytes.size(), WholeFileWriter::kMaxHeldBytes));
    writer.write(bytes);
    writer.commit();
}

namespace {

// How far the written bytes may run ahead of the disk: the kernel is asked to start writing each
// such stretch at once, so the flush at commit waits for the last one rather than all of them.
constexpr uint64_t kWritebackStep = 1u << 20;

}  // namespace

WholeFileWriter::WholeFileWriter(const std::string& given, size_t maxHeld) : maxHeld_(maxHeld) {
    if (given.empty() || given.back() == '/') throw FileError("cannot write \"" + given + "\": not a file name");
    path_ = throughLinks(given);
    struct stat existing {};
    const bool exists = ::stat(path_.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) throw FileError("cannot write " + given + ": it is a folder");
    if (exists && !S_ISREG(existing.st_mode)) {
        inPlace_ = true;
        return;
    }
    // The temporary name does not grow with the target's, so a name near the longest a folder
    // allows still works.
    temp_ = folderOf(path_) + "/" + kTemporaryPrefix + "XXXXXX";
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) fail(path_, "cannot create a temporary file in " + folderOf(path_), errno);
    // mkstemp makes 0600; a replaced file keeps its mode, a new one is an ordinary 0644 file.
    ::fchmod(fd_, exists ? (existing.st_mode & 07777) : 0644);
}

WholeFileWriter::~WholeFileWriter() {
    if (done_ || inPlace_) return;
    if (fd_ >= 0) ::close(fd_);
    ::unlink(temp_.c_str());
}

void WholeFileWriter::abandon(const std::string& what) {
    int err = errno;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::unlink(temp_.c_str());
    done_ = true;
    fail(path_, what, err);
}

void WholeFileWriter::write(std::string_view bytes) {
    if (inPlace_) {
        if (bytes.size() > maxHeld_ - held_.size()) {
            held_.clear();
            held_.shrink_to_fit();
            done_ = true;
            throw FileError("cannot write " + path_ + ": more than " + std::to_string(maxHeld_) +
                            " bytes for a device or FIFO, which gets its bytes only when they are whole; write to a file");
        }
        held_.append(bytes);
        return;
    }
    writeAll(fd_, bytes, [this](const std::string& what) { abandon(what); });
    written_ += bytes.size();
    if (written_ - writebackFrom_ >= kWritebackStep) {
        // Only a hint: a failure to start early shows in the flush at commit.
        ::sync_file_range(fd_, static_cast<off_t>(writebackFrom_), static_cast<off_t>(written_ - writebackFrom_),
                          SYNC_FILE_RANGE_WRITE);
        writebackFrom_ = written_;
    }
}

void WholeFileWriter::commit() {
    if (inPlace_) {
        done_ = true;
        writeInPlace(path_, held_);
        return;
    }
    if (::fsync(fd_) != 0) abandon("fsync failed");
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) abandon("close failed");
    if (::rename(temp_.c_str(), path_.c_str()) != 0) abandon("rename failed");
    done_ = true;
    // The rename itself must reach the disk too, or a crash after a reported success could bring
    // back the old file. (Without it a crash still leaves one whole file, old or new: the data was
    // flushed before the rename.)
    int dir = ::open(folderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

namespace {

// `path` opened for reading if it is a regular file; -1 when there is no such file.
int openRegular(const std::string& path, struct stat& st) {
    // Non-blocking, or opening a FIFO would wait for a writer before the checks below refuse it.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return -1;
        throw FileError("cannot read " + path + ": " + std::strerror(errno));
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw FileError("cannot read " + path + (S_ISDIR(st.st_mode) ? ": a folder, not a file" : ": not a regular file"));
    }
    return fd;
}

}  // namespace

std::optional<std::string> readWhole(const std::string& path, size_t maxBytes) {
    auto reader = FileReader::open(path);
    if (!reader) return std::nullopt;
    auto tooBig = [&] {
        throw FileError("cannot read " + path + ": larger than " + std::to_string(maxBytes) + " bytes");
    };
    if (reader->size() > maxBytes) tooBig();
    std::string out;
    out.reserve(static_cast<size_t>(reader->size()));
    char buf[65536];
    while (size_t n = reader->read(buf, sizeof buf)) {
        out.append(buf, n);
        if (out.size() > maxBytes) tooBig();  // a file that grows while read
    }
    return out;
}

std::optional<FileReader> FileReader::open(const std::string& path) {
    struct stat st {};
    int fd = openRegular(path, st);
    if (fd < 0) return std::nullopt;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return FileReader(path, fd, static_cast<uint64_t>(st.st_size));
}

FileReader::FileReader(FileReader&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

FileReader::~FileReader() {
    if (fd_ >= 0) ::close(fd_);
}

size_t FileReader::read(char* into, size_t capacity) {
    size_t got = 0;
    while (got < capacity) {
        ssize_t n = ::read(fd_, into + got, capacity - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError("cannot read " + path_ + ": " + std::strerror(errno));
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return got;
}

uintmax_t rotateWhenOver(const std::string& path, uintmax_t limit) {
    std::error_code ec;
    uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return 0;
    if (size <= limit) return size;
    std::filesystem::rename(path, path + ".1", ec);
    return ec ? size : 0;
}

bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

namespace {

bool earlier(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

size_t removeStaleIn(const std::string& folder, const timespec& before, bool descend) {
    size_t removed = 0;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::string path = it->path().string();
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (descend) removed += removeStaleIn(path, before, false);
            continue;
        }
        if (!S_ISREG(st.st_mode) || name.rfind(kTemporaryPrefix, 0) != 0) continue;
        if (earlier(st.st_mtim, before) && ::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

}  // namespace

size_t removeStaleTemporaries(const std::string& folder, const timespec& before) {
    return removeStaleIn(folder, before, true);
}

}  // namespace engine::files
