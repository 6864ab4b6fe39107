#include "music/SongClips.h"

#include <sndfile.h>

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

engine::AudioClipPtr SongClips::readFile(const std::string& file) {
    SF_INFO info{};
    SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
    if (!sf) {
        engine::log::error("cannot read sound file " + file + ": " + sf_strerror(nullptr));
        return nullptr;
    }
    sf_close(sf);
    if (info.samplerate <= 0 || info.frames < 0) {
        engine::log::error("sound file " + file + " has no sample rate or length");
        return nullptr;
    }
    const float length = static_cast<float>(static_cast<double>(info.frames) / info.samplerate);
    auto clip = std::make_shared<engine::AudioClip>(std::filesystem::path(file).stem().string(), length,
                                                    info.samplerate, info.channels);
    return clip;
}
