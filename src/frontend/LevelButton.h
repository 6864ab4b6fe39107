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

namespace engine {
class PreferenceStore;
}
class LevelButton : public engine::Behaviour {
public:
    static constexpr int kUnlockedOnFirstUse = 4;

    engine::Sprite unlocked;
    engine::Sprite rewardAdsSprite;
    engine::Sprite starYellow;
    engine::Ref<engine::ui::TextLabel> songNameText;
    engine::Ref<engine::ui::TextLabel> authorNameText;
    engine::Ref<engine::ui::TextLabel> levelNumberText;  // "LEVEL n", beside the stars
    // DOWNLOADED (the song is on this device: shipped or fetched), NOT DOWNLOADED, DOWNLOADING.
    engine::Ref<engine::ui::TextLabel> downloadStateText;
    engine::Ref<engine::ui::TextLabel> bestText;         // the level's bests, see BestText
    std::vector<engine::Ref<engine::ui::Image>> stars;
    engine::Ref<engine::ui::Button> buttonPlay;
    engine::Ref<engine::ui::Button> buttonPractice;
    engine::Ref<engine::GameObject> lockBadge;  // over the advert icon while the level is locked

    bool isUnlock = false;
    int level = 0;

    void SetLevel(int level);
    // "BEST 96% · COMBO 25": the best accuracy and combo the store holds for `level`; empty before
    // any run of it was graded.
    static std::string BestText(const engine::PreferenceStore& store, int level);
    void UpdateLevelButton();
    void OnPressed();
    // Opens the practice picker for an unlocked level (a locked one asks to unlock first).
    void OnPractice();
    void OnClickRewardAds();
    void OnCompleteRewardAds(bool isSuccess);
    void PopDownLoadView();

    void onStart() override;
    void onUpdate() override;

    static std::string DownloadLine(bool available, bool downloading);

private:
    void ShowIconAndStars(bool unlockedNow);
    void ShowDownloadState();
    bool available_ = false;    // as last asked of the music player
    bool downloading_ = false;  // this level's song is being fetched
};
