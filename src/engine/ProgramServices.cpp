#include "engine/ProgramServices.h"

#include "engine/Platform.h"
#include "engine/PreferenceStore.h"
#include "engine/Settings.h"

namespace engine {

ProgramServices installedProgram() { return {currentPlatform(), &Settings::get(), &PreferenceStore::get()}; }

}  // namespace engine
