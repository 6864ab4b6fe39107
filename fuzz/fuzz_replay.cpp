// A kept replay as `replays` lists it and the shelf ranks it: its text reads or is refused naming a
// line, a replay that reads gives its figures or a reason (its summary line is outside input too),
// and ranking never fails: no run beats itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "autoplay/InputFile.h"
#include "replay/ReplayShelf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    InputFile file;
    try {
        file = parseInputFile(text);
    } catch (const InputFileError& e) {
        if (e.line() == 0) std::abort();
        return 0;
    }
    ReplayFigures figures;
    try {
        figures = replayFigures(file);
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (betterRun(figures, figures)) std::abort();
    (void)ReplayShelf::bestName(figures.level);
    return 0;
}
