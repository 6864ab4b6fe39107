// One level of the menu's list: the song's name and author, the stars earned, and a play button
// that plays an unlocked level or offers a rewarded advert that unlocks a locked one for good.
#pragma once
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/TextLabel.h"

class LevelButton : public engine::Behaviour {
public:
    static constexpr int kUnlockedOnFirstUse = 4;

    engine::Sprite unlocked;
    engine::Sprite rewardAdsSprite;
    engine::Sprite starYellow;
    engine::Ref<engine::ui::TextLabel> songNameText;
    engine::Ref<engine::ui::TextLabel> authorNameText;
    engine::Ref<engine::ui::TextLabel> levelNumberText;  // "LEVEL n", beside the stars
    // DOWNLOADED (the song is on this device: shipped or fetched), NOT DOWNLOADED, DOWNLOADING n%.
    engine::Ref<engine::ui::TextLabel> downloadStateText;
    std::vector<engine::Ref<engine::ui::Image>> stars;
    engine::Ref<engine::ui::Button> buttonPlay;
    engine::Ref<engine::GameObject> lockBadge;  // over the advert icon while the level is locked

    bool isUnlock = false;
    int level = 0;

    void SetLevel(int level);
    void UpdateLevelButton();
    void OnPressed();
    void OnClickRewardAds();
    void OnCompleteRewardAds(bool isSuccess);
    void PopDownLoadView();

    void onStart() override;
    void onUpdate() override;

    static std::string DownloadLine(bool available, bool downloading, float progress);

private:
    void ShowIconAndStars(bool unlockedNow);
    void ShowDownloadState();
    bool available_ = false;    // as last asked of the music player
    bool downloading_ = false;  // this level's song is being fetched
};
