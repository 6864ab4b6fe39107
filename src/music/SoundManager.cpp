// The music player. The song source's `time` is the song time of the road: the car starts and
// resumes it, the run controller feeds the progress bar from it and raises its pitch with the
// run speed, and the coin contact asks `JudgeCoinTiming` against the level's beat list.
#include "music/SoundManager.h"

#include <cmath>

#include "ads/AppEventsFront.h"
#include "common/WorldInstance.h"
#include "engine/AudioListener.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/PreferenceStore.h"
#include "engine/Random.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "music/SongDownloadFolder.h"
#include "music/LogNumber.h"
#include "music/SongClips.h"
#include "music/SwitchSoundToggle.h"
#include "common/TagsAndKeys.h"
#include "track/MusicDataList.h"
#include "track/TrackSeams.h"

namespace {
constexpr const char* kPlayBgMusic = "PlayBgMusic";
}

SoundManager* SoundManager::of(const engine::World& world) { return WorldInstance<SoundManager>::in(world); }

void SoundManager::onCreate() {
    engine::World& world = gameObject().world();
    if (SoundManager* serving = of(world); serving && serving != this) {
        world.destroy(gameObject());
        return;
    }
    WorldInstance<SoundManager>::serve(world, this);
    world.dontDestroyOnLoad(gameObject());
    registerCall(kPlayBgMusic, [this] { PlayBgMusic(); });
    engine::Ref<SoundManager> self(this);
    TrackSeams::of(gameObject().world()).playSongAtLevel = [self](int level, bool play) {
        if (auto* player = self.get()) player->PlaySongAtLevel(level, play);
    };
    TrackSeams::of(gameObject().world()).songClock = [self]() -> std::optional<double> {
        engine::AudioSource* src = self ? self->music.get() : nullptr;
        if (!src || !src->isPlaying()) return std::nullopt;
        return src->timeAsDouble();
    };
}

void SoundManager::onDestroy() {
    if (SoundManager* serving = of(gameObject().world()); serving && serving != this) return;
    TrackSeams::of(gameObject().world()).playSongAtLevel = nullptr;
    TrackSeams::of(gameObject().world()).songClock = nullptr;
}

MusicDataList* SoundManager::musicList() {
    // Unset in the scene: the world's one list, which the track builder cuts.
    if (!musicData) musicData = MusicDataList::of(gameObject().world());
    return musicData.get();
}

void SoundManager::onStart() {
    // A copy that removed itself in its creation hook must not start the menu music again.
    if (of(gameObject().world()) != this) return;
    const bool muted = world().preferences().getInt(TagsAndKeys::MUTED_GAME) != 0;
    if (auto* toggle = _soundToggle.get()) {
        toggle->SetToggleActive(!muted);
    } else {
        // No switch in this scene: the remembered choice still holds.
        world().listener().setVolume(muted ? 0.0f : 1.0f);
    }
    ApplyVolumes();
    startRoutine(waitEndOfFrame());
    PlayBgMusic();
}

engine::Routine SoundManager::waitEndOfFrame() { co_await engine::EndOfFrame(); }

engine::AudioClipPtr SoundManager::downloadedClip(const std::string& name) {
    std::string why;
    const auto path = song_download_folder::playable(name + ".mp3", &why);
    if (!path) {
        if (!why.empty()) engine::log::warning("the downloaded song " + why + ": it counts as not downloaded");
        return nullptr;
    }
    return SongClips::readFile(*path);
}

bool SoundManager::CheckMusicHasDownloaded(int level) {
    MusicData* entry = musicList() ? musicList()->forLevel(level) : nullptr;
    if (!entry) return true;  // a level beyond the list plays a random listed song
    if (SongClips::of(gameObject().world()).load("Music/" + entry->fileName)) return true;
    return downloadedClip(entry->fileName) != nullptr;
}

bool SoundManager::useResourceClip(const std::string& name) {
    auto clip = SongClips::of(gameObject().world()).load("Music/" + name);
    if (!clip) clip = downloadedClip(name);
    if (!clip) {
        // The song source keeps whatever clip it has; say so for whoever wonders why.
        engine::log::warning("no clip Music/" + name + ": the song keeps its current clip");
        return false;
    }
    if (MusicDataList* list = musicList(); list && !clip->file().empty()) {
        // An OGG cut short reads as a shorter song with no complaint from the decoder: a song
        // that ends before its own last beat is such a file.
        for (const MusicData& entry : list->entries)
            if (entry.fileName == name && !entry.musicTimeLines.empty() &&
                clip->length() < entry.musicTimeLines.back().timeline) {
                engine::log::error("sound file " + clip->file() + " lasts " + std::to_string(clip->length()) +
                                   " s, less than its last beat at " +
                                   std::to_string(entry.musicTimeLines.back().timeline) + " s: it is cut short");
                break;
            }
    }
    return takeSong(clip);
}

bool SoundManager::takeSong(const engine::AudioClipPtr& clip) {
    auto* src = music.get();
    if (!src) return false;
    src->setClip(clip);
    musicLength = clip->length();
    src->setPitch(1);
    src->setKeepPitch(world().settings().getBool("audio.keepPitch"));
    return true;
}

std::string SoundManager::PlaySongAtLevel(int level, bool playFinishedLoad) {
    MusicDataList* list = musicList();
    const int c = list ? static_cast<int>(list->entries.size()) : 0;
    levelData = level;
    engine::log::info("Play music: " + std::to_string(level) + " - " + std::to_string(c));
    if (level < 1) {
        engine::log::error("PlaySongAtLevel: no level " + std::to_string(level) + " (levels count from 1)");
        return "";
    }
    if (c == 0) {
        engine::log::error("PlaySongAtLevel: the music list is empty");
        return "";
    }
    if (level <= c) {
        std::string name = list->entries[level - 1].fileName;
        engine::log::info("Play music: " + name);
        AppEventsFront::Instance(gameObject().world()).LogEvent("PlaySong" + name);
        useResourceClip(name);
        return name;
    }
    std::string name = list->entries[world().random().range(c)].fileName;
    if (level <= levelHasUnlock) {
        useResourceClip(name);
    } else {
        startRoutine(IEPlaySongAtLevel(level, playFinishedLoad));
    }
    return name;
}

engine::Routine SoundManager::IEPlaySongAtLevel(int level, bool playFinishedLoad) {
    MusicData* entry = musicList() ? musicList()->forLevel(level) : nullptr;
    if (!entry) {
        // The downloaded song is looked up by the level's own entry; a level beyond the list has
        // none, so there is nothing to fetch.
        engine::log::warning("no music entry for level " + std::to_string(level) + ": no song to load");
        co_return;
    }
    const std::string fileName = entry->fileName + ".mp3";
    std::string path = song_download_folder::playable(fileName).value_or(song_download_folder::pathFor(fileName));
    std::string url = "file://" + path;
    engine::log::info("url " + url);
    engine::log::info(engine::files::exists(url) ? "True" : "False");
    co_await engine::NextFrame();
    auto clip = engine::files::exists(path) ? SongClips::readFile(path) : nullptr;
    if (!clip) {
        engine::log::info("play song " + std::string("cannot read ") + url);
        co_return;
    }
    if (!takeSong(clip)) co_return;
    if (playFinishedLoad) music->play();
}

void SoundManager::PlayNextSong() {
    StopBgMusic();
    auto* src = music.get();
    if (!src) return;
    if (!src->clip()) {
        PlaySongAtLevel(1, true);
        return;
    }
    src->stop();
    src->setTime(0);
    src->play();
    engine::log::info("musicTime " + logNumber(src->time()));
}

void SoundManager::PlayMusicAt(float _timeLine) {
    auto* src = music.get();
    if (!src) return;
    src->setTime(_timeLine);
    src->play();
    engine::log::info("LogCurrentTime " + logNumber(src->time()));
}

void SoundManager::PlaySongFrom(int level, float songTime) {
    auto* src = music.get();
    if (!src) return;
    const float pitch = src->pitch();
    src->stop();
    PlaySongAtLevel(level, false);
    src->setPitch(pitch);
    PlayMusicAt(songTime);
}

void SoundManager::PauseMusic() {
    if (auto* src = music.get()) src->pause();
}

void SoundManager::ResumeMusic() {
    // Only a paused song goes on. A resume with nothing paused (the car still waiting, or the song
    // stopped by the run's end) must not start the song over the menu music; the car's start plays
    // it at its own place.
    if (auto* src = music.get()) src->unPause();
}

void SoundManager::StopMusic() {
    if (auto* src = music.get()) src->stop();
}

void SoundManager::OnIncreaseSpeed(float value) {
    if (auto* src = music.get()) src->setPitch(src->pitch() * value);
}

int SoundManager::JudgeCoinTiming() {
    const float m = music ? music->time() : 0.0f;
    float best = 9999;
    bool early = false;
    MusicData* entry = musicList() ? musicList()->forLevel(levelData) : nullptr;
    if (entry) {
        for (const auto& beat : entry->musicTimeLines) {
            float d = m - beat.timeline;
            float ad = std::fabs(d);
            if (ad < 0.1f) return 0;
            if (ad < best) {
                best = ad;
                early = d < 0;
            }
        }
    }
    engine::log::info("Sai nhac..........." + logNumber(best) + (early ? " slow" : ""));
    return early ? -1 : 1;
}

void SoundManager::PlayBgMusic() {
    StopMusic();
    auto* bg = musicBg.get();
    if (!bg || musicBgClips.empty()) return;
    auto clip = musicBgClips[world().random().range(static_cast<int>(musicBgClips.size()))];
    bg->setClip(clip);
    bg->play();
    cancelInvoke(kPlayBgMusic);
    // A clip of no length would chain the next one into the same frame, for ever.
    if (!clip || clip->length() <= 0) {
        engine::log::error("PlayBgMusic: a background clip has no length; the sequence stops");
        return;
    }
    invoke(kPlayBgMusic, clip->length());
}

void SoundManager::StopBgMusic() {
    if (auto* bg = musicBg.get()) bg->stop();
    cancelInvoke(kPlayBgMusic);
}

void SoundManager::Mute() {
    world().listener().setVolume(0);
    world().preferences().setInt(TagsAndKeys::MUTED_GAME, 1);
}

void SoundManager::UnMute() {
    world().listener().setVolume(1);
    world().preferences().setInt(TagsAndKeys::MUTED_GAME, 0);
}

void SoundManager::ApplyVolumes() {
    engine::World& w = world();
    w.listener().setGroupVolume(engine::AudioGroup::Music, static_cast<float>(w.settings().getNumber("audio.musicVolume")));
    w.listener().setGroupVolume(engine::AudioGroup::Effects,
                                static_cast<float>(w.settings().getNumber("audio.effectsVolume")));
    engine::AudioSource::refreshGains(w);
}

void SoundManager::ButtonSound() {
    if (auto* s = _buttonClick.get()) s->play();
}

void SoundManager::ToggleSound(bool) { ButtonSound(); }

void SoundManager::PlaySelectSound() {
    if (auto* s = selectSound.get()) s->play();
}

void SoundManager::PlayBuyingSound() {
    if (auto* s = buyingSound.get()) s->play();
}
