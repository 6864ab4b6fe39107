// An input file as `play --input` reads it: it reads or is refused with an InputFileError naming
// a line within the file; what reads writes back to a text that reads to the same moves.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "autoplay/InputFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    InputFile file;
    try {
        file = parseInputFile(text);
    } catch (const InputFileError& e) {
        if (e.line() == 0 || e.line() > kMaxInputLines + 1) std::abort();
        return 0;
    }
    std::ostringstream out;
    writeInputFile(out, file);
    InputFile again = parseInputFile(out.str());
    if (again.moves.size() != file.moves.size() || again.level != file.level || again.endless != file.endless)
        std::abort();
    for (size_t i = 0; i < file.moves.size(); ++i)
        if (again.moves[i].kind != file.moves[i].kind) std::abort();
    return 0;
}
