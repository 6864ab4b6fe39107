// The game's one music player: the level's song (its `music` source is the song clock the car and
// the on-beat test read), the menu's background music as an endless random sequence, the
// interface sounds, and the mute switch remembered across launches.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class World;
}  // namespace engine
struct MusicDataList;
class SwitchSoundToggle;

class SoundManager : public engine::Behaviour {
public:
    // The world's one music player (the class's `instance`), or none; a copy that a later scene
    // brings along removes itself.
    static SoundManager* of(const engine::World& world);

    std::shared_ptr<MusicDataList> musicData;        // the same list object the track builder cuts
    engine::Ref<SwitchSoundToggle> _soundToggle;
    engine::Ref<engine::AudioSource> _buttonClick;
    engine::Ref<engine::AudioSource> selectSound;
    engine::Ref<engine::AudioSource> buyingSound;
    std::vector<engine::AudioClipPtr> musicBgClips;
    engine::Ref<engine::AudioSource> music;
    engine::Ref<engine::AudioSource> musicBg;
    float musicLength = 0;
    int levelData = 1;
    int levelHasUnlock = 4;

    std::string PlaySongAtLevel(int level, bool playFinishedLoad);
    void PlayNextSong();
    void PlayMusicAt(float _timeLine);
    // The next song of an endless run takes over from `songTime` at the speed the run has reached
    // (the pitch, or the stretch, carries over).
    void PlaySongFrom(int level, float songTime);
    void PauseMusic();
    void ResumeMusic();
    void StopMusic();
    void OnIncreaseSpeed(float value);
    float GetMusicLength() const { return musicLength; }
    engine::AudioSource* GetMusic() { return music.get(); }
    int JudgeCoinTiming();
    void PlayBgMusic();
    void StopBgMusic();
    // Whether the level's song can be played: it ships with the game, or its downloaded copy in
    // the data folder reads as sound. A copy that is there but does not decode counts as missing,
    // so the level list offers the download again instead of playing silence.
    bool CheckMusicHasDownloaded(int level);
    void Mute();
    void UnMute();
    // The music and effects volumes of the settings (audio.musicVolume, audio.effectsVolume) onto
    // the listener's groups.
    void ApplyVolumes();
    void ButtonSound();
    void ToggleSound(bool isOn);
    void PlaySelectSound();
    void PlayBuyingSound();

protected:
    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

private:
    MusicDataList* musicList();
    // The downloaded copy of <name>.mp3 (song_download_folder) when it reads as sound; none otherwise.
    static engine::AudioClipPtr downloadedClip(const std::string& name);
    // Loads "Music/<name>" (else its downloaded copy) into the song source; false (source
    // untouched) when there is neither.
    bool useResourceClip(const std::string& name);
    // Puts the clip into the song source at the base speed; false when there is no song source.
    bool takeSong(const engine::AudioClipPtr& clip);
    engine::Routine IEPlaySongAtLevel(int level, bool playFinishedLoad);
    engine::Routine waitEndOfFrame();
};
