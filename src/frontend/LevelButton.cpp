#include "frontend/LevelButton.h"

#include <string>

#include "ads/AdMediator.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/World.h"
#include "frontend/MenuScene.h"
#include "frontend/TransitionScene.h"
#include "music/SoundManager.h"
#include "common/ProgressKeys.h"
#include "frontend/RunChoice.h"

namespace {
}  // namespace

void LevelButton::onStart() {
    for (int i = 1; i <= kUnlockedOnFirstUse; ++i)
        if (!world().preferences().hasKey(ProgressKeys::levelUnlock(i))) world().preferences().setInt(ProgressKeys::levelUnlock(i), 1);
    level = transform().siblingIndex() + 1;
    // Each card's button by its level, for whatever presses it by name (screenshots).
    if (auto* b = buttonPlay.get()) b->gameObject().setName("LevelPlay" + std::to_string(level));
    SetLevel(level);
}

void LevelButton::SetLevel(int n) {
    MenuScene* menu = MenuScene::of(gameObject().world());
    const SongInfo* song = menu && menu->songInfos ? menu->songInfos->forLevel(n) : nullptr;
    if (song) {
        if (auto* t = songNameText.get()) t->text = song->name;
        if (auto* t = authorNameText.get()) t->text = song->author;
    }
    if (auto* t = levelNumberText.get()) t->text = "LEVEL " + std::to_string(n);
    isUnlock = world().preferences().hasKey(ProgressKeys::levelUnlock(n));
    ShowIconAndStars(isUnlock);
}

void LevelButton::UpdateLevelButton() { ShowIconAndStars(world().preferences().hasKey(ProgressKeys::levelUnlock(level))); }

void LevelButton::ShowIconAndStars(bool unlockedNow) {
    engine::ui::Image* icon = buttonPlay ? buttonPlay->image() : nullptr;
    if (!unlockedNow) {
        if (icon) icon->sprite = rewardAdsSprite;
        return;
    }
    if (icon) icon->sprite = unlocked;
    const int64_t earned = world().preferences().getInt(ProgressKeys::levelStars(level));
    for (int64_t i = 0; i < earned && i < static_cast<int64_t>(stars.size()); ++i)
        if (auto* star = stars[i].get()) star->sprite = starYellow;
}

void LevelButton::OnPressed() {
    if (isUnlock) {
        SoundManager* sound = SoundManager::of(gameObject().world());
        if (sound && !sound->CheckMusicHasDownloaded(level)) {
            PopDownLoadView();
            return;
        }
        RunChoice::of(gameObject().world()).choose(level);
        TransitionScene::Instance(gameObject().world()).ChangeScene("Main");
        if (sound) sound->StopBgMusic();
        return;
    }
    engine::log::info("click xem quang cao");
    if (MenuScene* menu = MenuScene::of(gameObject().world())) menu->AskToUnlock(*this);
    else OnClickRewardAds();
}

void LevelButton::OnClickRewardAds() {
    engine::Ref<LevelButton> self(this);
    AdMediator::Instance(gameObject().world()).ShowRewardAds([self](bool ok) {
        if (LevelButton* b = self.get()) b->OnCompleteRewardAds(ok);
    });
}

void LevelButton::OnCompleteRewardAds(bool isSuccess) {
    if (!isSuccess) {
        if (MenuScene* menu = MenuScene::of(gameObject().world())) menu->OnNoAds();
        return;
    }
    isUnlock = true;
    world().preferences().setInt(ProgressKeys::levelUnlock(level), 1);
    UpdateLevelButton();
    PopDownLoadView();
}

void LevelButton::PopDownLoadView() {
    MenuScene* menu = MenuScene::of(gameObject().world());
    DownloadView* view = menu ? menu->downloadView.get() : nullptr;
    if (view) {
        if (auto* bg = view->bg.get()) bg->setActive(true);
        if (view->songNameText && songNameText) view->songNameText->text = songNameText->text;
        if (view->songAuthorText && authorNameText) view->songAuthorText->text = authorNameText->text;
    }
    engine::log::info("level button " + std::to_string(level));
    if (menu) menu->DownloadMusicAt(level);
}
