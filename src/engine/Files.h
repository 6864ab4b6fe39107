// Whole-file reads and writes. A write lands whole or not at all: it goes to a temporary file in
// the same folder, is flushed to disk and renamed over the target, so a crash mid-write leaves
// either the old file or the new one, never a half.
#pragma once
#include <cstdint>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace files {

// Replaces (or creates) `path` with `bytes`. Throws FileError naming the file; the temporary file
// is removed on every failure. A symlink is followed and its target written; a device or FIFO
// already there is written in place (a FIFO must have a reader); a folder is refused.
void writeWhole(const std::string& path, std::string_view bytes);

// writeWhole in pieces, for output not held whole: the target is only replaced by `commit`, and
// a writer dropped without it (an error part way) leaves the target as it was and no temporary.
// A device or FIFO target is held in memory until `commit`, so it too gets all or nothing.
class WholeFileWriter {
public:
    // Throws FileError as writeWhole does for a path it cannot write. A device or FIFO gets the
    // bytes only at commit, so they are held until then, at most `maxHeld` of them.
    static constexpr size_t kMaxHeldBytes = 64u << 20;
    explicit WholeFileWriter(const std::string& path, size_t maxHeld = kMaxHeldBytes);
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    void write(std::string_view bytes);
    void commit();

private:
    [[noreturn]] void abandon(const std::string& what);

    std::string path_;  // through any links
    std::string temp_;
    int fd_ = -1;
    bool inPlace_ = false;
    bool done_ = false;
    std::string held_;  // what an in-place target gets at commit
    size_t maxHeld_;
    uint64_t written_ = 0;
    uint64_t writebackFrom_ = 0;
};

// A regular file read a piece at a time, opened with the checks readWhole makes (no size cap:
// nothing is held whole).
class FileReader {
public:
    // std::nullopt when there is no such file; FileError for one that is not a readable regular file.
    static std::optional<FileReader> open(const std::string& path);
    ~FileReader();
    FileReader(FileReader&& other) noexcept;
    FileReader& operator=(FileReader&&) = delete;

    // Its size when opened.
    uint64_t size() const { return size_; }
    // Fills up to `capacity` bytes at `into`; fewer only at the end, 0 at the end.
    size_t read(char* into, size_t capacity);

private:
    FileReader(std::string path, int fd, uint64_t size) : path_(std::move(path)), fd_(fd), size_(size) {}
    std::string path_;
    int fd_;
    uint64_t size_;
};

// Nothing the program reads whole is anywhere near this; a bigger file is a mistake or an attack.
constexpr size_t kMaxReadBytes = 64u << 20;

// The whole file, or std::nullopt when there is no such file. A file that exists but cannot be
// read (a folder, a device, no permission, an I/O error) or holds more than `maxBytes` throws
// FileError naming it.
std::optional<std::string> readWhole(const std::string& path, size_t maxBytes = kMaxReadBytes);

bool exists(const std::string& path);

// The start of every temporary file name a whole-file write makes (hidden, in the target's folder).
constexpr const char* kTemporaryPrefix = ".beatsling-tmp-";

// Removes the temporary files of whole-file writes that a killed run left in `folder` and in the
// folders directly inside it: regular files named with kTemporaryPrefix last changed before
// `before` (links and anything else are left alone). Returns how many were removed; a file that
// cannot be removed is skipped.
size_t removeStaleTemporaries(const std::string& folder, const timespec& before);

// A file that grows for as long as the game runs (a log) is kept near `limit`: once it holds more
// it becomes <path>.1, replacing the one before. Returns the bytes left in `path` (0 after a turn,
// or when there is no file).
uintmax_t rotateWhenOver(const std::string& path, uintmax_t limit);

}  // namespace files
}  // namespace engine
