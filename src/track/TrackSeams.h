// The calls the track makes into scene controllers of other subsystems (music player, run
// controller, car, tutorial). Each seam is set by its controller alone, while it lives in the
// scene (set when created, cleared when destroyed); an empty seam is that controller's existence
// test failing, and the track then leaves the call out. Tests set them to observe the calls.
// The table is a service of the World: a fresh World starts with every seam empty.
#pragma once
#include <functional>
#include <optional>
#include <vector>

namespace engine {
class GameObject;
class Transform;
class World;
}  // namespace engine

struct TrackSeams {
    TrackSeams() = default;
    explicit TrackSeams(engine::World&) {}

    // TutorialManager.instance exists: the tutorial scene lays its own road.
    std::function<bool()> tutorialExists;
    // UserData.CurrentLevel; level 1 when unset.
    std::function<int()> currentLevel;
    // The run is an endless one: its road is laid song after song (RoadStream).
    std::function<bool()> endless;
    // The endless road's next song takes over: play `level`'s song from `songTime` at the run's
    // speed.
    std::function<void(int level, float songTime)> nextSong;
    // SoundManager.music.time while the song plays; none while it does not.
    std::function<std::optional<double>()> songClock;
    // The first `removed` children of the road root were taken away (behind the car): indices
    // into the road's children shift down by as many.
    std::function<void(int removed)> roadTrimmed;
    // SoundManager.PlaySongAtLevel(level, play).
    std::function<void(int level, bool play)> playSongAtLevel;
    // PlayerMovement.waysContain := the road root.
    std::function<void(engine::Transform& roadRoot)> setWaysContain;
    // GameManager.instance.SetStarsOnPowerBar(road root).
    std::function<void(engine::GameObject& roadRoot)> setStarsOnPowerBar;
    // PlayerMovement.OnCheckPoint(flags): the checkpoint flags in road order.
    std::function<void(const std::vector<engine::Transform*>& flags)> onCheckPoint;
    // GameManager.instance.FinishedLevel(), set while a run controller exists.
    std::function<void()> finishedLevel;
    // TutorialManager.instance.EndTutorial(), set while a tutorial controller exists.
    std::function<void()> endTutorial;
    // CarView.SetSpriteLayer(layer) on the car that entered a tunnel.
    std::function<void(engine::GameObject& car, int layer)> setCarSpriteLayer;

    // The current World's seams.
    static TrackSeams& get();
    static TrackSeams& of(engine::World& world);
    // Empties every seam.
    void clear();
};
