// Builds one road in a fresh world the way the level scene does (the scene's builder object and
// the authored templates), from a layout text and beats given as music distances.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "scenes/LevelRoad.h"
#include "scenes/RoadTemplates.h"
#include "track/CheckPoint.h"
#include "track/TrackSeams.h"
#include "track/RoadBuilder.h"

namespace road_test {

inline MusicTimeLine beat(float seconds) {
    MusicTimeLine b;
    b.timeline = seconds;
    return b;
}

// Beats at these music distances (7 road units per second of song).
inline std::vector<MusicTimeLine> beatsAtDistances(const std::vector<float>& distances) {
    std::vector<MusicTimeLine> out;
    for (float d : distances) out.push_back(beat(d / 7.0f));
    return out;
}

inline std::string repeatTokens(const std::string& token, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? "," : "") + token;
    return out;
}

// One road laid in a world of its own.
struct Road {
    Road(const std::string& layout, std::vector<MusicTimeLine> beats, int level = 1, int speedUpPieces = 3,
         bool start = true) {
        music = std::make_shared<MusicDataList>();
        music->entries.resize(static_cast<size_t>(level));
        music->entries.back().musicTimeLines = std::move(beats);
        builder = &scenes::addTrackBuilder(world, level);
        builder->musicData = music;
        builder->layoutOverride = layout;
        builder->roadTemplates = std::make_shared<RoadTemplateSet>(scenes::roadTemplateSet(speedUpPieces));
        if (start) world.step(1.0f / 60);  // the scene's first frame: the level start runs
    }
    engine::GameObject* root() const { return builder->parentGo.get(); }
    // The road pieces in road order, checkpoint flags left out (short test levels get flags early).
    std::vector<engine::GameObject*> pieces() const {
        std::vector<engine::GameObject*> out;
        if (!root()) return out;
        for (auto* t : root()->transform().children())
            if (!t->gameObject().getComponent<CheckPoint>()) out.push_back(&t->gameObject());
        return out;
    }
    int count() const { return static_cast<int>(pieces().size()); }
    engine::GameObject& piece(int i) const {
        auto all = pieces();
        if (i < 0 || i >= static_cast<int>(all.size())) throw std::out_of_range("no piece " + std::to_string(i));
        return *all[static_cast<size_t>(i)];
    }

    engine::World world;
    std::shared_ptr<MusicDataList> music;
    RoadBuilder* builder = nullptr;
};

class RoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::setStderrEnabled(false);  // the builder's lines are read from the capture
    }
    void TearDown() override { engine::log::setStderrEnabled(true); }
    engine::LogCapture log;
};

}  // namespace road_test
