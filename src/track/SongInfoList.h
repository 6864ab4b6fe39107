// The songs' display records for the level list and the song download: entry N - 1 for level N;
// the number of entries is the number of levels offered.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class Settings;
class World;
}

struct SongInfo {
    std::string name;    // song title
    std::string author;  // artist
    std::string link;    // download address; the file keeps its last path segment as its name
    std::string musicDataName;  // not read
};

struct SongInfoEntry {
    SongInfo songInfo;
};

struct SongInfoList {
    std::vector<SongInfoEntry> songInfos;

    // The asset "SongInfos" read into records of their own, links resolved against the base
    // address in `settings`. Throws engine::ResourceError naming the file when it is missing or
    // broken.
    static std::shared_ptr<SongInfoList> load(const engine::Settings& settings);
    // The world's records: the ones set for it, else the asset's, loaded on the world's first use.
    // They go with the world. Throws as load() does.
    static std::shared_ptr<SongInfoList> of(engine::World& world);
    static void setFor(engine::World& world, std::shared_ptr<SongInfoList> infos);

    static SongInfoList fromJson(const nlohmann::json& json, const std::string& origin);

    // The records name their song file ("level3.mp3"); the download address is the setting
    // songs.baseUrl + "/" + that name. A link that is already a full address stays as it is.
    static constexpr const char* kBaseUrlKey = "songs.baseUrl";
    static constexpr const char* kDefaultBaseUrl = "http://127.0.0.1:8765";
    void resolveLinks(std::string_view baseUrl);

    // songInfos[N - 1].songInfo, or none beyond the list.
    const SongInfo* forLevel(int level) const;
};
