// The menu's controller: builds the level list (one LevelButton per song), fades the menu in,
// pulses the endless button, moves the list's background layers with the scroll position, warns
// when a rewarded advert did not pay out, sends a player who has never played into level 1, and
// runs the song download behind the download view.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Behaviour.h"
#include "engine/Button.h"
#include "engine/HttpClient.h"
#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "frontend/DownloadView.h"
#include "track/SongInfoList.h"

class LevelButton;

class MenuScene : public engine::Behaviour {
public:
    // The serving one of `world` (the class's `instance`), or none.
    static MenuScene* of(const engine::World& world);

    // Setting: the most a downloaded song may weigh (64 MiB unless set).
    static constexpr const char* kMaxBytesSetting = "songs.maxBytes";
    static uint64_t SongMaxBytes(const engine::Settings& settings);

    engine::Ref<engine::ui::Button> endlessBtn;
    std::vector<engine::Ref<engine::ui::Image>> backgrounds;
    engine::Ref<engine::ui::TextLabel> unlockWarning;
    // "Watch an advert to unlock?": asked before a locked level's rewarded advert plays.
    engine::Ref<engine::GameObject> unlockPrompt;
    engine::Ref<engine::ui::TextLabel> unlockPromptSong;
    engine::Ref<DownloadView> downloadView;
    std::shared_ptr<SongInfoList> songInfos;
    engine::Template levelButtonTemplate;
    engine::Ref<engine::Transform> levelButtonContain;
    engine::Ref<engine::ui::Image> overlay;
    float fadeTime = 0.5f;
    std::vector<float> endValueBg;

    // Song download state.
    int levelDownload = 0;
    engine::RoutineHandle downloadRoutine;
    engine::Action<> OnFinishDownload;

    void OnButtonLevel();
    void OnButtonEndless();
    void OnNoAds();
    // A locked level was pressed: the prompt asks first; yes plays its advert, not now closes.
    void AskToUnlock(LevelButton& level);
    void OnUnlockPromptYes();
    void OnUnlockPromptNo();
    void OnSongBGScrollViewChange(engine::Vector2 pos);
    void ParallaxBackgrounds(engine::Vector2 pos);
    void LoadFile();
    void Load(const std::string& stringBytes);

    void DownloadMusicAt(int level);
    void OnStopDownload();
    void OnButtonDownload();
    static std::string GetCurrentPath();

    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

private:
    engine::Routine DownloadRoutine(std::string link, int level);
    engine::Routine ContentSampleLoad(std::string path);

private:
    engine::Ref<LevelButton> levelToUnlock_;
};
