/*
 * Logs before it can abort, so a debug build leaves the reason behind; the constant false sends
 * ENGINE_ASSERT's caller down its failure branch.
 */
#include "engine/Assert.h"

#include <cstdlib>
#include <string>

#include "engine/Log.h"

namespace engine {

bool invariantBroken(const char* condition, const char* file, int line, std::string_view what) {
    log::error("Engine invariant broken: " + std::string(what) + " (" + condition + " at " + file + ":" +
               std::to_string(line) + ")");
#ifndef NDEBUG
    std::abort();
#endif
    return false;
}

}  // namespace engine
