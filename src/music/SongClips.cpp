/*
 * Looks a clip up in the registry first and only then among the asset files, trying the extensions
 * in a fixed order. Putting a clip under a path already taken replaces the old one.
 */
#include "music/SongClips.h"

#include <filesystem>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/World.h"

SongClips& SongClips::of(engine::World& world) { return world.service<SongClips>(); }

void SongClips::put(std::string path, engine::AudioClipPtr clip) { clips_[std::move(path)] = std::move(clip); }

void SongClips::remove(std::string_view path) {
    auto it = clips_.find(path);
    if (it != clips_.end()) clips_.erase(it);
}

engine::AudioClipPtr SongClips::load(std::string_view path) const {
    auto it = clips_.find(path);
    // An entry holding a null clip also ends the search here, without a look at the files.
    if (it != clips_.end()) return it->second;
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
        // The first existing file decides: if it cannot be read, later extensions are not tried.
        if (std::filesystem::is_regular_file(file, ec)) return readFile(file);
    }
    return nullptr;
}

engine::AudioClipPtr SongClips::readFile(const std::string& file) { return engine::AudioClip::fromFile(file); }
