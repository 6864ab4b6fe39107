// The music list: one beat list per level, entry N - 1 for level N. The track builder and the
// music player share one loaded copy, so the builder's cut of a level's list is what the on-time
// check sees too.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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
};

struct MusicDataSO {
    std::vector<MusicData> musicDatas;

    // The one shared copy of the asset "MusicData", loaded on first use; none when the asset is
    // missing. Throws engine::ResourceError when it is there but broken.
    static std::shared_ptr<MusicDataSO> shared();
    // Drops the shared copy so the next shared() reads the asset again (tests, asset reloads).
    static void resetShared();
    // Makes `data` the shared copy (a host that builds its music list in memory).
    static void setShared(std::shared_ptr<MusicDataSO> data);

    // Reads the record from its JSON form; `origin` names the source in errors, which name the
    // entry that is wrong. Carried fields may be left out. Throws engine::ResourceError.
    static MusicDataSO fromJson(const nlohmann::json& json, const std::string& origin);

    // Entry N - 1, or none when the list has no entry for level N.
    MusicData* forLevel(int level);
};
