// Whole-file reads and writes. A write lands whole or not at all: it goes to a temporary file in
// the same folder, is flushed to disk and renamed over the target, so a crash mid-write leaves
// either the old file or the new one, never a half.
#pragma once
#include <cstdint>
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

// Nothing the program reads whole is anywhere near this; a bigger file is a mistake or an attack.
constexpr size_t kMaxReadBytes = 64u << 20;

// The whole file, or std::nullopt when there is no such file. A file that exists but cannot be
// read (a folder, a device, no permission, an I/O error) or holds more than `maxBytes` throws
// FileError naming it.
std::optional<std::string> readWhole(const std::string& path, size_t maxBytes = kMaxReadBytes);

bool exists(const std::string& path);

// A file that grows for as long as the game runs (a log) is kept near `limit`: once it holds more
// it becomes <path>.1, replacing the one before. Returns the bytes left in `path` (0 after a turn,
// or when there is no file).
uintmax_t rotateWhenOver(const std::string& path, uintmax_t limit);

}  // namespace files
}  // namespace engine
