// What the next run plays, in one world: the level the menu chose (UserData.CurrentLevel: 1 at
// every launch, raised by "next") and the mode (GameManager.playType). Kept across scene loads,
// gone with the world.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace engine {
class World;
}  // namespace engine

enum class PlayType : int { level = 0, endless = 1, tutorial = 2 };

struct RunChoice {
    RunChoice() = default;
    explicit RunChoice(engine::World&) {}

    int currentLevel = 1;
    PlayType playType = PlayType::level;
    // A practice run: from a flag (the run's checkpoint start), at a speed (0.5, 0.75 or 1) of the
    // song, the car and the road alike; nothing it earns is kept.
    bool practice = false;
    float practiceSpeed = 1.0f;
    // The flag the next practice load starts from (0: the start); the run controller takes it
    // once, so a retry starts at the last flag the car reached (the practice loops its section).
    std::optional<int> practiceFromFlag;
    // A run played again from its moves (a replay): it plays as the run did and stores nothing.
    bool replaying = false;
    // A song of the player's own (OwnSongRun) on the level's grid: like practice, nothing of a
    // level's progress is kept.
    bool ownSong = false;
    // The player's songs an endless run plays besides the shipped ones, by id in list order (a
    // replay's); none: every song kept.
    std::optional<std::vector<std::string>> endlessSongs;

    // A run whose coins, stars, bests and the like are not stored at all.
    bool keepsNothing() const { return practice || replaying; }
    bool keepsProgress() const { return !practice && !ownSong && !replaying; }

    // A level picked to play: in level mode, whatever was played before (an endless run).
    void choose(int level) {
        currentLevel = level;
        playType = PlayType::level;
    }

    static RunChoice& of(engine::World& world);
};
