// A run of one of the player's own songs: its road, beats and sound file read from the data folder,
// played in the level scene on the last level's grid (past the tutorial's marks, with its own beat
// limit). Nothing of a level's progress is kept for it (no stars, coins or unlocks under any level);
// its best accuracy is kept under the song's own key. Per world, made on first use.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "import/MySongs.h"

namespace engine {
class World;
}
class RoadBuilder;
class MusicDataList;

class OwnSongRun {
public:
    explicit OwnSongRun(engine::World&) {}
    static OwnSongRun& of(engine::World& world);

    // The level number the song is built and played as.
    static constexpr int kLevel = 12;
    // The song's best accuracy, tenths of a percent (a removed song's reads -1: none).
    static std::string bestKey(const std::string& id) { return "mySongBest_" + id; }

    // Reads the song's files and plays it (the scene changes); a song whose files cannot be read
    // is logged and not played.
    static bool Start(engine::World& world, const import::MySong& song);
    // Back in the menu: the next run is a level's again.
    static void End(engine::World& world);

    // Called by the level scene as it is built: the song's music list entry and clip, and the
    // builder's road. Nothing when no own song is chosen.
    void prepareLevelScene(engine::World& world, RoadBuilder& builder) const;
    // An endless run's songs past the shipped ones: the player's, in the run's music list as the
    // levels after the last shipped one, each with its own sound file and beats. `chosen` (a
    // replay's) names them in order, else every song kept is in. Nothing when the run is not
    // endless or there are none, so such a run is the shipped songs' alone.
    void prepareEndless(engine::World& world, RoadBuilder& builder, const std::optional<std::vector<std::string>>& chosen);
    // The ids of the songs prepareEndless put in, in their order in the list.
    const std::vector<std::string>& endlessSongs() const { return endlessSongs_; }

    // Keeps the run's accuracy (0..100) when it beats the song's best.
    void keepBest(engine::World& world, double accuracy) const;

    bool active() const { return song.has_value(); }

    std::optional<import::MySong> song;
    std::string layoutText, soundFile;
    std::vector<float> beats;

private:
    std::vector<std::string> endlessSongs_;
    std::shared_ptr<MusicDataList> shippedList_;  // the list before the player's songs joined it
};
