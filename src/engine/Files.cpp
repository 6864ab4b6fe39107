#include "engine/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>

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

void writeWhole(const std::string& given, std::string_view bytes) {
    if (given.empty() || given.back() == '/') throw FileError("cannot write \"" + given + "\": not a file name");
    const std::string path = throughLinks(given);
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) throw FileError("cannot write " + given + ": it is a folder");
    if (exists && !S_ISREG(existing.st_mode)) return writeInPlace(path, bytes);

    // The temporary name does not grow with the target's, so a name near the longest a folder
    // allows still works.
    std::string temp = folderOf(path) + "/.beatsling-tmp-XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) fail(path, "cannot create a temporary file in " + folderOf(path), errno);
    auto abandon = [&](const std::string& what) {
        int err = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        fail(path, what, err);
    };
    // mkstemp makes 0600; a replaced file keeps its mode, a new one is an ordinary 0644 file.
    ::fchmod(fd, exists ? (existing.st_mode & 07777) : 0644);
    writeAll(fd, bytes, abandon);
    if (::fsync(fd) != 0) abandon("fsync failed");
    if (::close(fd) != 0) {
        fd = -1;
        abandon("close failed");
    }
    fd = -1;
    if (::rename(temp.c_str(), path.c_str()) != 0) abandon("rename failed");
    // The rename itself must reach the disk too, or a crash could bring back the old file.
    int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

std::optional<std::string> readWhole(const std::string& path, size_t maxBytes) {
    // Non-blocking, or opening a FIFO would wait for a writer before the checks below refuse it.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        throw FileError("cannot read " + path + ": " + std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw FileError("cannot read " + path + (S_ISDIR(st.st_mode) ? ": a folder, not a file" : ": not a regular file"));
    }
    auto tooBig = [&] {
        ::close(fd);
        throw FileError("cannot read " + path + ": larger than " + std::to_string(maxBytes) + " bytes");
    };
    if (static_cast<uint64_t>(st.st_size) > maxBytes) tooBig();
    std::string out;
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            throw FileError("cannot read " + path + ": " + std::strerror(err));
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
        if (out.size() > maxBytes) tooBig();  // a file that grows while read
    }
    ::close(fd);
    return out;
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

}  // namespace engine::files
