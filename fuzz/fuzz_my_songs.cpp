// A song.json of the player's own songs as the level list reads it: the song, or left out with a
// warning, never a throw; and a song that reads never names a sound file outside its own folder.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Log.h"
#include "import/MySongs.h"

namespace {

const std::string& dataFolder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-my-songs-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::filesystem::create_directories(std::filesystem::path(pattern) / "mysongs" / "song");
        engine::log::setStderrEnabled(false);
        return pattern;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const import::MySongs songs(dataFolder());
    {
        std::ofstream out(std::filesystem::path(songs.folder()) / "song" / "song.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    for (const import::MySong& s : songs.list()) {
        if (s.id != "song") std::abort();
        if (s.soundFile.find('/') != std::string::npos || s.soundFile.find('\0') != std::string::npos) std::abort();
        const std::string sound = songs.filesOf(s).sound;
        if (std::filesystem::path(sound).parent_path() != std::filesystem::path(songs.folder()) / "song") std::abort();
    }
    return 0;
}
