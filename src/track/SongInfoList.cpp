/*
 * Turns the SongInfos JSON asset into song records and keeps one shared list per world. The first
 * of() call on an empty slot goes through load(), which parses with fromJson() and then completes
 * the links. setFor() writes the same slot, so a list set beforehand keeps the asset from being
 * read. Setting a null list empties the slot, and the next of() loads again.
 */
#include "track/SongInfoList.h"

#include "engine/Resources.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "track/AssetJson.h"

namespace {
struct WorldSongInfos {
    explicit WorldSongInfos(engine::World&) {}
    std::shared_ptr<SongInfoList> infos;
};
}  // namespace

std::shared_ptr<SongInfoList> SongInfoList::load(const engine::Settings& settings) {
    auto json = engine::resources::loadJson("SongInfos");
    // Shipped with the game: without it there are no levels to list, download or report on.
    if (!json)
        throw engine::ResourceError(engine::resources::assetPath("SongInfos") +
                                    ".json is missing: it lists the levels and their songs");
    auto infos = std::make_shared<SongInfoList>(fromJson(*json, "SongInfos.json"));
    infos->resolveLinks(settings.getString(kBaseUrlKey, kDefaultBaseUrl));
    return infos;
}

std::shared_ptr<SongInfoList> SongInfoList::of(engine::World& world) {
    auto& slot = world.service<WorldSongInfos>().infos;
    // A load that throws leaves the slot empty, so a later call tries again instead of handing out
    // a half-built list.
    if (!slot) slot = load(world.settings());
    return slot;
}

void SongInfoList::setFor(engine::World& world, std::shared_ptr<SongInfoList> infos) {
    world.service<WorldSongInfos>().infos = std::move(infos);
}

SongInfoList SongInfoList::fromJson(const nlohmann::json& json, const std::string& origin) {
    using namespace assetjson;
    SongInfoList out;
    const auto& list = array(object(json, origin, ""), "songInfos", origin, "");
    for (size_t i = 0; i < list.size(); ++i) {
        std::string where = index("", "songInfos", i);
        const auto& entry = object(list[i], origin, where);
        auto it = entry.find("songInfo");
        if (it == entry.end()) fail(origin, where + ".songInfo", "missing");
        std::string at = where + ".songInfo";
        const auto& info = object(*it, origin, at);
        SongInfoEntry record;
        record.songInfo.name = string(info, "name", origin, at, true);
        record.songInfo.author = string(info, "author", origin, at, true);
        record.songInfo.link = string(info, "link", origin, at, true);
        record.songInfo.musicDataName = string(info, "musicDataName", origin, at, false);
        out.songInfos.push_back(std::move(record));
    }
    return out;
}

void SongInfoList::resolveLinks(std::string_view baseUrl) {
    // Trailing slashes are dropped so the join below has exactly one: base "songs//" and link
    // "level3.mp3" give "songs/level3.mp3".
    std::string base(baseUrl);
    while (!base.empty() && base.back() == '/') base.pop_back();
    for (auto& record : songInfos) {
        std::string& link = record.songInfo.link;
        if (link.find("://") == std::string::npos) link = base + "/" + link;
    }
}

const SongInfo* SongInfoList::forLevel(int level) const {
    // The lower bound matters for level 0, which would pass the size test and then index before
    // the first record. The returned pointer leads into the vector, so it holds only while the
    // list lives and songInfos is not resized.
    if (level < 1 || static_cast<size_t>(level) > songInfos.size()) return nullptr;
    return &songInfos[static_cast<size_t>(level - 1)].songInfo;
}
