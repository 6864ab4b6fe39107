#include "music/SongClips.h"

#include <filesystem>
#include <map>

#include "engine/Log.h"
#include "engine/Paths.h"

namespace {
std::map<std::string, engine::AudioClipPtr, std::less<>>& registry() {
    static std::map<std::string, engine::AudioClipPtr, std::less<>> clips;
    return clips;
}
}  // namespace

void SongClips::put(std::string path, engine::AudioClipPtr clip) { registry()[std::move(path)] = std::move(clip); }

void SongClips::remove(std::string_view path) {
    auto it = registry().find(path);
    if (it != registry().end()) registry().erase(it);
}

void SongClips::clear() { registry().clear(); }

engine::AudioClipPtr SongClips::load(std::string_view path) {
    auto it = registry().find(path);
    if (it != registry().end()) return it->second;
    std::string base;
    try {
        base = engine::paths::assetsFolder() + "/" + std::string(path);
    } catch (const engine::PathError& e) {
        engine::log::error(e.what());
        return nullptr;
    }
    for (const char* ext : {".ogg", ".wav", ".flac", ".mp3"}) {
        std::string file = base + ext;
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) return readFile(file);
    }
    return nullptr;
}

engine::AudioClipPtr SongClips::readFile(const std::string& file) { return engine::AudioClip::fromFile(file); }
