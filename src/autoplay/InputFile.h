// The input file of a run (`play --record-input`, `play --input`): what the run was (level,
// endless or an author's road, and what else it depended on) and its pointer moves by song time.
// The reader is strict: a line that breaks the format is refused with its number, and so are
// moves out of time order and a file past kMaxInputLines lines; nothing half-read is handed on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct InputMove {
    enum class Kind { Press, Release };
    Kind kind = Kind::Press;
    double songTime = 0;  // seconds, as the run's song clock read at the frame the move reached
    bool operator==(const InputMove&) const = default;
};

// Where the car was at a song time: a replay's path, what a ghost of the run drives along.
struct PathPoint {
    double songTime = 0;
    float x = 0, y = 0;
    float rotation = 0;  // degrees, [0, 360)
    bool operator==(const PathPoint&) const = default;
};

struct InputFile {
    std::optional<int> level;  // `level N`
    bool endless = false;      // `endless`
    std::string layoutFile;    // `layout FILE` with `beats FILE`
    std::string beatsFile;
    std::optional<uint64_t> seed;
    // `my-song ID` lines: an endless run's songs of the player's own, in list order.
    std::vector<std::string> mySongs;
    std::optional<double> speed;    // practice
    std::optional<int> fromFlag;    // practice
    std::string version;
    // A replay's header besides: the settings that change play as the run had them (`setting KEY
    // VALUE`, in order), when it was played (`date YYYY-MM-DDTHH:MM:SS`) and the summary it
    // printed (`summary {...}`, one line of JSON).
    std::vector<std::pair<std::string, std::string>> settings;
    std::string date;
    std::string summary;
    // `path T X Y R` lines: the car's place by song time, in time order.
    std::vector<PathPoint> path;
    std::vector<InputMove> moves;
};

constexpr size_t kMaxInputLines = 100000;
constexpr const char* kInputFileMagic = "beatsling-input 1";

class InputFileError : public std::runtime_error {
public:
    InputFileError(size_t line, const std::string& what)
        : std::runtime_error("line " + std::to_string(line) + ": " + what), line_(line) {}
    size_t line() const { return line_; }

private:
    size_t line_;
};

// Throws InputFileError naming the line.
InputFile parseInputFile(std::string_view text);
void writeInputFile(std::ostream& out, const InputFile& file);
