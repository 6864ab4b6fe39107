/*
 * Puts the player's songs into the music list that a run plays from, in two ways. A single song is
 * read by Start, which sets RunChoice and changes the scene; prepareLevelScene then puts it in the
 * place of level kLevel. An endless run gets the songs appended after the shipped ones by
 * prepareEndless. Both work on copies of the shipped list, and End, called when the menu starts,
 * puts the shipped list back.
 */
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

namespace {

// The song's list entry, its clip put where the song player looks for it.
MusicData songEntry(engine::World& world, const std::string& id, const std::vector<float>& beats, const std::string& soundFile) {
    // The clip's key is the entry's name under "Music/", so both come from this one string. If the
    // sound file gives no clip, the entry is still made, without one.
    const std::string name = "mysong-" + id;
    if (auto clip = SongClips::readFile(soundFile)) SongClips::of(world).put("Music/" + name, clip);
    return MusicData::ofBeats(name, beats);
}

}  // namespace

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
    // A song without beats is not started. The song and the run choice are set after this point,
    // so a refused start leaves them as they were.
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
    // A remembered list means an endless run was prepared. Dropping it here lets the next endless
    // run take a fresh one.
    if (run.shippedList_) {
        MusicDataList::setFor(world, run.shippedList_);
        run.shippedList_.reset();
        run.endlessSongs_.clear();
    }
    if (!run.active()) return;
    run.song.reset();
    // The shipped list again, for the levels.
    MusicDataList::setFor(world, MusicDataList::load());
}

void OwnSongRun::prepareLevelScene(engine::World& world, RoadBuilder& builder) const {
    if (!song || !RunChoice::of(world).ownSong) return;
    auto shipped = MusicDataList::load();
    auto list = shipped ? std::make_shared<MusicDataList>(*shipped) : std::make_shared<MusicDataList>();
    // Level 12 sits at index 11, so a shorter list is padded with empty entries up to 12 before
    // that place is overwritten.
    if (list->entries.size() < static_cast<size_t>(kLevel)) list->entries.resize(static_cast<size_t>(kLevel));
    list->entries[kLevel - 1] = songEntry(world, song->id, beats, soundFile);
    MusicDataList::setFor(world, list);
    builder.musicData = list;
    builder.layoutOverride = layoutText;
    // One beat limit per beat in the song's own list, so 240 beats give a limit of 240.
    builder.beatLimitOverride = static_cast<int>(beats.size());
}

void OwnSongRun::prepareEndless(engine::World& world, RoadBuilder& builder,
                                const std::optional<std::vector<std::string>>& chosen) {
    const RunChoice& choice = RunChoice::of(world);
    if (choice.playType != PlayType::endless || choice.ownSong) return;
    // Every load starts from the shipped list: a retry does not add the songs twice.
    if (!shippedList_) shippedList_ = MusicDataList::of(world);
    endlessSongs_.clear();
    const import::MySongs songs(engine::paths::dataFolder());
    std::vector<import::MySong> picked;
    if (chosen) {
        for (const std::string& id : *chosen) {
            if (auto song = songs.find(id)) {
                picked.push_back(*song);
            } else {
                engine::log::error("endless: your song \"" + id + "\" is no longer kept; the run goes on without it");
            }
        }
    } else {
        picked = songs.list();
    }
    if (picked.empty() || !shippedList_) {
        // An earlier load may have left player songs in the world's list, so the shipped one is
        // set again even when none are picked now.
        if (shippedList_) MusicDataList::setFor(world, shippedList_);
        return;
    }
    auto list = std::make_shared<MusicDataList>(*shippedList_);
    for (const import::MySong& song : picked) {
        std::vector<float> beats;
        try {
            beats = songs.beatsOf(song);
        } catch (const import::ImportError& e) {
            engine::log::error(std::string("endless: your song cannot be played: ") + e.what());
            continue;
        }
        if (beats.empty()) continue;
        // Songs that cannot be read or have no beats are skipped before this point, so they leave
        // no gap. After 12 shipped entries, two playable songs become levels 13 and 14, and
        // endlessSongs_ lists them in the same order.
        list->entries.push_back(songEntry(world, song.id, beats, songs.filesOf(song).sound));
        endlessSongs_.push_back(song.id);
    }
    MusicDataList::setFor(world, list);
    builder.musicData = list;
}

void OwnSongRun::keepBest(engine::World& world, double accuracy) const {
    if (!song) return;
    const std::string key = bestKey(song->id);
    // Example: 96.34 is kept as 963. The clamp keeps the stored value within 0 to 1000.
    const int64_t tenths = std::lround(std::clamp(accuracy, 0.0, 100.0) * 10);
    engine::PreferenceStore& store = world.preferences();
    // A first run is stored even at 0; after that an equal result writes nothing.
    if (!store.hasKey(key) || store.getInt(key) < tenths) store.setInt(key, tenths);
}
