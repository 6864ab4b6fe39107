/*
 * Reads the installed pieces on every call, so nothing is cached here.
 */
#include "engine/Platform.h"

#include "engine/ProgramServices.h"

namespace engine {

Platform* currentPlatform() { return installedPieces().platform; }

}  // namespace engine
