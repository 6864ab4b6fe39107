// Song clips by resource path ("Music/<name>"). A clip put in a world's registry wins there (a
// click track made on the spot, a test's clip); otherwise the first of <assets>/<path>.ogg, .wav,
// .flac, .mp3 that exists is opened and its length read. Playback without a sound device needs only
// the length, so no samples are decoded here. The registry is a service of the World: what a run
// puts goes with its world.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/AudioClip.h"

namespace engine {
class World;
}

class SongClips {
public:
    explicit SongClips(engine::World&) {}
    static SongClips& of(engine::World& world);

    // None when there is no such clip; a file that is there but unreadable logs an error and is none.
    engine::AudioClipPtr load(std::string_view path) const;
    void put(std::string path, engine::AudioClipPtr clip);
    void remove(std::string_view path);

    // A clip of the sound file's length, named after the file; none (with an error) when the file
    // cannot be read as sound.
    static engine::AudioClipPtr readFile(const std::string& file);

private:
    std::map<std::string, engine::AudioClipPtr, std::less<>> clips_;
};
