/*
 * Reads music lists from JSON and keeps one list for each world. of() fills the world's slot from
 * the asset when it is empty, and setFor() replaces what the slot holds. Lists are handed out as
 * shared pointers, so a holder of the earlier list keeps it after a replacement.
 */
#include "track/MusicDataList.h"

#include "engine/Resources.h"
#include "engine/World.h"
#include "track/AssetJson.h"

namespace {
struct WorldMusicList {
    explicit WorldMusicList(engine::World&) {}
    std::shared_ptr<MusicDataList> list;
};
}  // namespace

// Keeps the beats in the order given and leaves bpm at 0, so the tempo counts as not known.
MusicData MusicData::ofBeats(std::string fileName, std::span<const float> beats) {
    MusicData data;
    data.fileName = std::move(fileName);
    data.musicTimeLines.reserve(beats.size());
    for (float t : beats) {
        MusicTimeLine beat;
        beat.timeline = t;
        data.musicTimeLines.push_back(std::move(beat));
    }
    return data;
}

std::shared_ptr<MusicDataList> MusicDataList::load() {
    auto json = engine::resources::loadJson("MusicData");
    if (!json) return nullptr;
    return std::make_shared<MusicDataList>(fromJson(*json, "MusicData.json"));
}

std::shared_ptr<MusicDataList> MusicDataList::of(engine::World& world) {
    // A reference, so that the loaded list stays in the world's slot. When the asset is missing
    // the slot stays empty and the next call tries to load again.
    auto& slot = world.service<WorldMusicList>().list;
    if (!slot) slot = load();
    return slot;
}

void MusicDataList::setFor(engine::World& world, std::shared_ptr<MusicDataList> data) {
    world.service<WorldMusicList>().list = std::move(data);
}

MusicDataList MusicDataList::fromJson(const nlohmann::json& json, const std::string& origin) {
    using namespace assetjson;
    MusicDataList out;
    const auto& list = array(object(json, origin, ""), "musicDatas", origin, "");
    for (size_t i = 0; i < list.size(); ++i) {
        std::string where = index("", "musicDatas", i);
        const auto& entry = object(list[i], origin, where);
        MusicData data;
        data.fileName = string(entry, "fileName", origin, where, true);
        if (entry.contains("bpm")) {
            data.bpm = number(entry, "bpm", origin, where);
            // Written as a negated range so that a NaN, which fails both comparisons, is refused
            // as well.
            if (!(data.bpm > 0 && data.bpm <= kMaxBpm)) fail(origin, where + ".bpm", "a tempo above 0 and at most 1000");
        }
        const auto& beats = array(entry, "musicTimeLines", origin, where);
        data.musicTimeLines.reserve(beats.size());
        for (size_t k = 0; k < beats.size(); ++k) {
            std::string at = index(where, "musicTimeLines", k);
            const auto& beat = object(beats[k], origin, at);
            MusicTimeLine line;
            line.timeline = static_cast<float>(number(beat, "timeline", origin, at));
            line.meta = boolean(beat, "meta", origin, at);
            line.TrkName = string(beat, "TrkName", origin, at, false);
            line.nPartGuitar = string(beat, "nPartGuitar", origin, at, false);
            line.vPartGuitar = string(beat, "vPartGuitar", origin, at, false);
            data.musicTimeLines.push_back(std::move(line));
        }
        out.entries.push_back(std::move(data));
    }
    return out;
}

MusicData* MusicDataList::forLevel(int level) {
    if (level < 1 || static_cast<size_t>(level) > entries.size()) return nullptr;
    // Level 1 is entries[0]. The pointer leads into the list itself: edits through it are seen by
    // all who share the list, and it dangles once entries reallocates.
    return &entries[static_cast<size_t>(level - 1)];
}
