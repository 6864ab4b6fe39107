// Song clips by resource path ("Music/<name>"). A clip put here in memory wins (a click track made
// on the spot, a test's clip); otherwise the first of <assets>/<path>.ogg, .wav, .flac, .mp3 that
// exists is opened and its length read. Playback without a sound device needs only the length, so
// no samples are decoded here.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/AudioClip.h"

class SongClips {
public:
    // None when there is no such clip; a file that is there but unreadable logs an error and is none.
    static engine::AudioClipPtr load(std::string_view path);
    static void put(std::string path, engine::AudioClipPtr clip);
    static void remove(std::string_view path);
    static void clear();

    // A clip of the sound file's length, named after the file; none (with an error) when the file
    // cannot be read as sound.
    static engine::AudioClipPtr readFile(const std::string& file);
};
