// Level data from outside the program: layout texts, and the music list and song records as JSON.
// Any input must either read or be refused with the reader's own error; a layout that reads is
// also laid as a road, which must not crash whatever its tokens.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/HeadlessPlatform.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "scenes/LevelRoad.h"
#include "scenes/RoadTemplates.h"
#include "track/LayoutText.h"
#include "track/MusicDataList.h"
#include "track/SongInfoList.h"
#include "track/RoadBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::log::setStderrEnabled(false);
        app::useHeadlessPlatform();
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);

    auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_discarded()) {
        try {
            (void)MusicDataList::fromJson(json, "fuzz");
        } catch (const engine::ResourceError&) {
        }
        try {
            (void)SongInfoList::fromJson(json, "fuzz");
        } catch (const engine::ResourceError&) {
        }
    }

    auto tokens = readLayoutTokens(text);
    if (tokens.size() > 400) return 0;  // a level is a few hundred tokens; longer only costs time
    engine::World world;
    auto music = std::make_shared<MusicDataList>();
    music->entries.resize(1);
    for (int i = 1; i <= 60; ++i) {
        MusicTimeLine beat;
        beat.timeline = 0.37f * static_cast<float>(i);
        music->entries[0].musicTimeLines.push_back(beat);
    }
    RoadBuilder& builder = scenes::addTrackBuilder(world, 1);
    builder.musicData = music;
    builder.layoutOverride = text;
    builder.roadTemplates = std::make_shared<RoadTemplateSet>(scenes::roadTemplateSet(3));
    world.step(1.0f / 60);
    return 0;
}
