// An author's road as `play --layout --beats` and `track` take it: the input is split at its
// first NUL into a layout text and a beat list. The beat list must read or be refused with a
// BeatListError; a road that reads is laid with its beats, which must not crash.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Log.h"
#include "engine/World.h"
#include "scenes/LevelRoad.h"
#include "scenes/RoadTemplates.h"
#include "track/BeatList.h"
#include "track/LayoutText.h"
#include "track/MusicDataList.h"
#include "track/RoadBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::log::setStderrEnabled(false);
        return true;
    }();
    (void)quiet;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\0');
    const std::string layout(input.substr(0, cut));
    const std::string_view beatText = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);

    std::vector<float> beats;
    try {
        beats = readBeatList(beatText);
    } catch (const BeatListError&) {
        return 0;
    }
    // A level is a few hundred tokens and beats; more only costs time.
    if (beats.size() > 400 || readLayoutTokens(layout).size() > 400) return 0;
    engine::World world;
    auto music = std::make_shared<MusicDataList>();
    music->entries.push_back(MusicData::ofBeats("", beats));
    RoadBuilder& builder = scenes::addTrackBuilder(world, 1);
    builder.musicData = music;
    builder.layoutOverride = layout;
    builder.roadTemplates = std::make_shared<RoadTemplateSet>(scenes::roadTemplateSet(3));
    world.step(1.0f / 60);
    return 0;
}
