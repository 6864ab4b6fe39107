#include "frontend/OwnSongRun.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/PreferenceStore.h"
#include "engine/World.h"
#include "frontend/RunChoice.h"
#include "frontend/TransitionScene.h"
#include "import/ImportError.h"
#include "music/SongClips.h"
#include "music/SoundManager.h"
#include "track/MusicDataList.h"
#include "track/RoadBuilder.h"

OwnSongRun& OwnSongRun::of(engine::World& world) { return world.service<OwnSongRun>(); }

bool OwnSongRun::Start(engine::World& world, const import::MySong& song) {
    OwnSongRun& run = of(world);
    const import::MySongs songs(engine::paths::dataFolder());
    try {
        run.layoutText = songs.layoutOf(song);
        run.beats = songs.beatsOf(song);
    } catch (const import::ImportError& e) {
        engine::log::error(std::string("your song cannot be played: ") + e.what());
        return false;
    }
    if (run.beats.empty()) return false;
    run.soundFile = songs.filesOf(song).sound;
    run.song = song;
    RunChoice& choice = RunChoice::of(world);
    choice.currentLevel = kLevel;
    choice.playType = PlayType::level;
    choice.practice = false;
    choice.ownSong = true;
    if (SoundManager* s = SoundManager::of(world)) s->StopBgMusic();
    TransitionScene::Instance(world).ChangeScene("Main");
    return true;
}

void OwnSongRun::End(engine::World& world) {
    RunChoice::of(world).ownSong = false;
    OwnSongRun& run = of(world);
    if (!run.active()) return;
    run.song.reset();
    // The shipped list again, for the levels.
    MusicDataList::setFor(world, MusicDataList::load());
}

void OwnSongRun::prepareLevelScene(engine::World& world, RoadBuilder& builder) const {
    if (!song || !RunChoice::of(world).ownSong) return;
    auto shipped = MusicDataList::load();
    auto list = shipped ? std::make_shared<MusicDataList>(*shipped) : std::make_shared<MusicDataList>();
    const std::string name = "mysong-" + song->id;
    if (list->entries.size() < static_cast<size_t>(kLevel)) list->entries.resize(static_cast<size_t>(kLevel));
    list->entries[kLevel - 1] = MusicData::ofBeats(name, beats);
    MusicDataList::setFor(world, list);
    if (auto clip = SongClips::readFile(soundFile)) SongClips::of(world).put("Music/" + name, clip);
    builder.musicData = list;
    builder.layoutOverride = layoutText;
    builder.beatLimitOverride = static_cast<int>(beats.size());
}

void OwnSongRun::keepBest(engine::World& world, double accuracy) const {
    if (!song) return;
    const std::string key = bestKey(song->id);
    const int64_t tenths = std::lround(std::clamp(accuracy, 0.0, 100.0) * 10);
    engine::PreferenceStore& store = world.preferences();
    if (!store.hasKey(key) || store.getInt(key) < tenths) store.setInt(key, tenths);
}
