/*
 * Drives one level's card in the menu: its texts, its lock, best result and stars, and what a
 * press on it does. The unlock and progress values come from the preference store, the song's
 * presence from SoundManager, and the running download from the menu's DownloadView, which is
 * polled each frame. A press leads to the level, to the download pop-up or to the unlocking by an
 * advert, and a successful advert goes on to the download.
 */
#include "frontend/LevelButton.h"

#include <cstdio>
#include <string>

#include "ads/AdMediator.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/World.h"
#include "frontend/DownloadView.h"
#include "frontend/MenuScene.h"
#include "frontend/PracticePicker.h"
#include "frontend/TransitionScene.h"
#include "music/SoundManager.h"
#include "common/ProgressKeys.h"
#include "frontend/RunChoice.h"

// A level without a stored accuracy gives an empty text. Accuracy is kept in tenths of a percent:
// 873 with a combo of 120 reads "BEST 87%", then "COMBO 120".
std::string LevelButton::BestText(const engine::PreferenceStore& store, int level) {
    const std::string accuracyKey = ProgressKeys::bestAccuracy(level);
    if (!store.hasKey(accuracyKey)) return "";
    const int64_t tenths = store.getInt(accuracyKey);
    // Whole percents (down: 99.9 is not 100) to fit the card; the result panel gives tenths.
    char text[64];
    std::snprintf(text, sizeof text, "BEST %lld%% \u00b7 COMBO %lld", static_cast<long long>(tenths / 10),
                  static_cast<long long>(store.getInt(ProgressKeys::bestCombo(level))));
    return text;
}

void LevelButton::onStart() {
    // Only missing keys are written, and before SetLevel reads them below. Every card does this,
    // so it does not matter which one starts first.
    for (int i = 1; i <= kUnlockedOnFirstUse; ++i)
        if (!world().preferences().hasKey(ProgressKeys::levelUnlock(i))) world().preferences().setInt(ProgressKeys::levelUnlock(i), 1);
    // The card's place among its siblings decides its level, the first being 1; reordering the
    // cards changes which level each one plays.
    level = transform().siblingIndex() + 1;
    // Each card's button by its level, for whatever presses it by name (screenshots).
    if (auto* b = buttonPlay.get()) b->gameObject().setName("LevelPlay" + std::to_string(level));
    if (auto* b = buttonPractice.get()) b->gameObject().setName("LevelPractice" + std::to_string(level));
    SetLevel(level);
}

// The helpers called here read the level field, not n, so the field must already hold the same
// number, as onStart arranges. An unknown song leaves the name and author labels as they were.
void LevelButton::SetLevel(int n) {
    MenuScene* menu = MenuScene::of(gameObject().world());
    const SongInfo* song = menu && menu->songInfos ? menu->songInfos->forLevel(n) : nullptr;
    if (song) {
        if (auto* t = songNameText.get()) t->text = song->name;
        if (auto* t = authorNameText.get()) t->text = song->author;
    }
    if (auto* t = levelNumberText.get()) t->text = "LEVEL " + std::to_string(n);
    // The key's presence unlocks the level; its value is not looked at.
    isUnlock = world().preferences().hasKey(ProgressKeys::levelUnlock(n));
    ShowIconAndStars(isUnlock);
    SoundManager* sound = SoundManager::of(gameObject().world());
    available_ = !sound || sound->CheckMusicHasDownloaded(n);
    ShowDownloadState();
}

std::string LevelButton::DownloadLine(bool available, bool downloading) {
    if (downloading) return "DOWNLOADING";
    return available ? "DOWNLOADED" : "NOT DOWNLOADED";
}

// Runs every frame, so SoundManager is asked again only when this card's download has just ended,
// by comparing with downloading_ from the last call. The pop-up's state counts for this card only
// while the menu's levelDownload is its level.
void LevelButton::ShowDownloadState() {
    MenuScene* menu = MenuScene::of(gameObject().world());
    DownloadView* view = menu ? menu->downloadView.get() : nullptr;
    const bool downloading = view && menu->levelDownload == level && view->state() == DownloadView::State::Downloading;
    // The song may have landed (or failed) since it was last asked about.
    if (downloading_ && !downloading) {
        SoundManager* sound = SoundManager::of(gameObject().world());
        available_ = !sound || sound->CheckMusicHasDownloaded(level);
    }
    downloading_ = downloading;
    auto* t = downloadStateText.get();
    if (!t) return;
    t->text = DownloadLine(available_, downloading);
    t->color = downloading ? engine::Color{1, 0.82f, 0.3f, 1} : available_ ? engine::Color{0.55f, 0.9f, 0.65f, 1}
                                                                            : engine::Color{0.75f, 0.75f, 0.8f, 1};
}

void LevelButton::onUpdate() { ShowDownloadState(); }

// Reads the store again, so the unlock key has to be written before this is called. It leaves
// isUnlock alone.
void LevelButton::UpdateLevelButton() { ShowIconAndStars(world().preferences().hasKey(ProgressKeys::levelUnlock(level))); }

void LevelButton::ShowIconAndStars(bool unlockedNow) {
    // Only a level that can be played can be practised.
    if (auto* practice = buttonPractice.get()) practice->gameObject().setActive(unlockedNow);
    engine::ui::Image* icon = buttonPlay ? buttonPlay->image() : nullptr;
    if (auto* badge = lockBadge.get()) badge->setActive(!unlockedNow);
    // A locked card stops here, with its best text and stars untouched.
    if (!unlockedNow) {
        if (icon) icon->sprite = rewardAdsSprite;
        return;
    }
    if (icon) icon->sprite = unlocked;
    if (auto* t = bestText.get()) t->text = BestText(world().preferences(), level);
    const int64_t earned = world().preferences().getInt(ProgressKeys::levelStars(level));
    // Bounded by the number of star images, so a larger stored count cannot run past them. Stars
    // are only turned yellow, never back.
    for (int64_t i = 0; i < earned && i < static_cast<int64_t>(stars.size()); ++i)
        if (auto* star = stars[i].get()) star->sprite = starYellow;
}

// An unlocked level starts if its song is present and opens the download pop-up if not; a locked
// one leads to the unlocking.
void LevelButton::OnPressed() {
    if (isUnlock) {
        SoundManager* sound = SoundManager::of(gameObject().world());
        // Asked afresh rather than taken from available_, which is refreshed only at set-up and
        // after a download.
        if (sound && !sound->CheckMusicHasDownloaded(level)) {
            PopDownLoadView();
            return;
        }
        // The level is chosen before the scene change is requested, so the choice is in place
        // whenever "Main" comes up.
        RunChoice::of(gameObject().world()).choose(level);
        TransitionScene::Instance(gameObject().world()).ChangeScene("Main");
        if (sound) sound->StopBgMusic();
        return;
    }
    engine::log::info("click xem quang cao");
    if (MenuScene* menu = MenuScene::of(gameObject().world())) menu->AskToUnlock(*this);
    else OnClickRewardAds();
}

// A locked level, or a menu without a picker, treats this as an ordinary press.
void LevelButton::OnPractice() {
    PracticePicker* picker = PracticePicker::of(gameObject().world());
    if (!isUnlock || !picker) {
        OnPressed();
        return;
    }
    picker->Open(level);
}

void LevelButton::OnClickRewardAds() {
    // The advert may end after this card is gone, so the callback holds a Ref and checks it
    // instead of keeping a bare pointer.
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
    // Both the field and the stored key are set: OnPressed goes by the field, while the redraw
    // below and later sessions go by the key.
    isUnlock = true;
    world().preferences().setInt(ProgressKeys::levelUnlock(level), 1);
    UpdateLevelButton();
    PopDownLoadView();
}

void LevelButton::PopDownLoadView() {
    MenuScene* menu = MenuScene::of(gameObject().world());
    DownloadView* view = menu ? menu->downloadView.get() : nullptr;
    // The pop-up is opened and given this card's texts before the download is asked for. Without a
    // pop-up the download is still requested, just not shown.
    if (view) {
        if (auto* bg = view->bg.get()) bg->setActive(true);
        if (view->songNameText && songNameText) view->songNameText->text = songNameText->text;
        if (view->songAuthorText && authorNameText) view->songAuthorText->text = authorNameText->text;
    }
    engine::log::info("level button " + std::to_string(level));
    if (menu) menu->DownloadMusicAt(level);
}
