// The music list: one beat list per level, entry N - 1 for level N. The track builder and the
// music player of a world share its one loaded copy, so the builder's cut of a level's list is
// what the on-time check sees too.
#pragma once
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class World;
}

struct MusicTimeLine {
    float timeline = 0;  // song time of the beat, seconds from the start of the clip
    bool meta = false;   // carried, not read
    std::string TrkName;
    std::string nPartGuitar;
    std::string vPartGuitar;
};

struct MusicData {
    std::string fileName;  // "Music/" + fileName in the resources, or fileName + ".mp3" downloaded
    std::vector<MusicTimeLine> musicTimeLines;  // ascending by timeline
    // The song's tempo in quarter notes a minute, whose eighth-note grid (through the first beat)
    // the road's bends are timed to; 0 when not known.
    double bpm = 0;

    // An entry of bare beats, as an author's road or a test gives them.
    static MusicData ofBeats(std::string fileName, std::span<const float> beats);
};

// No song is played faster; a larger tempo is a mistake.
constexpr double kMaxBpm = 1000;

struct MusicDataList {
    std::vector<MusicData> entries;

    // The asset "MusicData" read into a list of its own; none when the asset is missing. Throws
    // engine::ResourceError when it is there but broken.
    static std::shared_ptr<MusicDataList> load();
    // The world's list: the one set for it, else the asset's, loaded on the world's first use.
    // It goes with the world. Throws as load() does.
    static std::shared_ptr<MusicDataList> of(engine::World& world);
    // Makes `data` the world's list (a host that builds its music list in memory); none lets the
    // next of() load the asset.
    static void setFor(engine::World& world, std::shared_ptr<MusicDataList> data);

    // Reads the record from its JSON form; `origin` names the source in errors, which name the
    // entry that is wrong. Carried fields may be left out. Throws engine::ResourceError.
    static MusicDataList fromJson(const nlohmann::json& json, const std::string& origin);

    // Entry N - 1, or none when the list has no entry for level N.
    MusicData* forLevel(int level);
};
