/*
 * Keeps the installed services in one function-local static, built on first use, which each
 * install replaces whole.
 */
#include "engine/ProgramServices.h"

#include "engine/Platform.h"
#include "engine/PreferenceStore.h"
#include "engine/Settings.h"

namespace engine {
namespace {
ProgramServices& slot() {
    static ProgramServices installed;
    return installed;
}
}  // namespace

const ProgramServices& installedPieces() { return slot(); }

ProgramServices installedProgram() { return {currentPlatform(), &Settings::get(), &PreferenceStore::get()}; }

// A null piece overwrites too, so it clears that service instead of keeping the earlier one.
ProgramServices installProgram(const ProgramServices& services) {
    ProgramServices before = slot();
    slot() = services;
    return before;
}

}  // namespace engine
