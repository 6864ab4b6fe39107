#include "engine/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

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

void writeWhole(const std::string& path, std::string_view bytes) {
    if (path.empty() || path.back() == '/') throw FileError("cannot write \"" + path + "\": not a file name");
    std::string temp = path + ".tmp-XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) fail(path, "cannot create a temporary file in " + folderOf(path), errno);
    auto abandon = [&](const std::string& what) {
        int err = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        fail(path, what, err);
    };
    ::fchmod(fd, 0644);  // mkstemp makes 0600; saved game files are ordinary files
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            abandon("write failed");
        }
        done += static_cast<size_t>(n);
    }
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

bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace engine::files
