// An engine invariant. Broken, it is a fault of the engine or of its caller: a debug build stops
// at once; a release build logs it as an error and the caller goes on with its fail-soft path
// (under test the error fails the test, as any error the test did not look for).
// Use: if (!ENGINE_ASSERT(slot < size, "stale drawing slot")) return;
#pragma once
#include <string_view>

namespace engine {
// Logs the broken invariant; aborts in a debug build. Returns false.
bool invariantBroken(const char* condition, const char* file, int line, std::string_view what);
}  // namespace engine

#define ENGINE_ASSERT(condition, what) \
    (static_cast<bool>(condition) ? true : ::engine::invariantBroken(#condition, __FILE__, __LINE__, (what)))
