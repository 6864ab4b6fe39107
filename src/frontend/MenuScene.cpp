/*
 * Runs the menu from its first frame: a device without the tutorial key goes straight to the level
 * scene, otherwise the level buttons are built and the overlay fades out. Button handlers write
 * their choice to the world's RunChoice before they change the scene, since that is how it reaches
 * the next one. Two exchanges span several calls: a locked level waits in levelToUnlock_ for the
 * prompt's answer, and levelDownload and downloadRoutine link a download's start with its stop and
 * with playing the song.
 */
#include "frontend/MenuScene.h"

#include "frontend/LevelButton.h"

#include <cstdint>
#include <string>

#include "common/ReducedMotion.h"
#include "common/WorldInstance.h"
#include "engine/AssetArchive.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/PreferenceStore.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "frontend/SongDownload.h"
#include "frontend/TransitionScene.h"
#include "music/SoundManager.h"
#include "common/ProgressKeys.h"
#include "frontend/RunChoice.h"

namespace {

void stopMenuMusic(const engine::World& world) {
    if (SoundManager* s = SoundManager::of(world)) s->StopBgMusic();
}

// One string as a binary writer puts it: its UTF-8 length as a 7-bit variable-length integer
// (low groups first, the high bit saying another byte follows), then the bytes.
bool readLengthPrefixedString(const std::string& bytes, std::string* out, std::string* why) {
    uint64_t length = 0;
    size_t at = 0;
    // Example: in the bytes AC 02 the first gives 0x2C = 44 and its high bit asks for another; the
    // second gives 2 << 7 = 256, so the length is 300.
    for (int shift = 0;; shift += 7) {
        // Shifts 0, 7, 14, 21 and 28 are the five groups allowed. A sixth byte is refused before
        // it is read, which also keeps the shift well within 64 bits.
        if (shift > 28) return *why = "its length prefix runs past 5 bytes", false;
        if (at >= bytes.size()) return *why = "it ends inside its length prefix", false;
        const auto b = static_cast<uint8_t>(bytes[at++]);
        length |= static_cast<uint64_t>(b & 0x7f) << shift;
        if (!(b & 0x80)) break;
    }
    // The read position never passes the end, so the subtraction cannot wrap. Bytes left over
    // after the string are ignored, and a length of 0 gives an empty string.
    if (length > bytes.size() - at)
        return *why = "it claims " + std::to_string(length) + " bytes but holds " + std::to_string(bytes.size() - at),
               false;
    *out = bytes.substr(at, static_cast<size_t>(length));
    return true;
}

}  // namespace

uint64_t MenuScene::SongMaxBytes(const engine::Settings& settings) {
    // Held to its declared range (at least 1 byte) by the settings.
    return static_cast<uint64_t>(settings.getInt(kMaxBytesSetting));
}

MenuScene* MenuScene::of(const engine::World& world) { return WorldInstance<MenuScene>::in(world); }

void MenuScene::onCreate() { WorldInstance<MenuScene>::serve(gameObject().world(), this); }

void MenuScene::onDestroy() {
    WorldInstance<MenuScene>::release(gameObject().world(), this);
}

void MenuScene::onStart() {
    engine::Time::setTargetFrameRate(60);
    // Level 1 has to be chosen before the scene loads. The return leaves the menu unbuilt: no
    // buttons, no tweens and no download subscription.
    if (!world().preferences().hasKey(ProgressKeys::TUTORIAL_LOADED)) {
        RunChoice::of(gameObject().world()).choose(1);
        gameObject().world().loadScene("Main");
        stopMenuMusic(gameObject().world());
        return;
    }
    if (songInfos && levelButtonTemplate)
        for (size_t i = 0; i < songInfos->songInfos.size(); ++i)
            engine::instantiate(levelButtonTemplate, levelButtonContain.get());
    if (auto* o = overlay.get()) {
        o->gameObject().setActive(true);
        engine::tweens().alpha(*o, 0, fadeTime);
    }
    // A loop count of -1 repeats without end, so a player who asked for reduced motion gets a
    // still button instead.
    if (auto* b = endlessBtn.get(); b && !reduced_motion::on(world()))
        engine::tweens().scale(b->transform(), 1.07f, 0.5f).loops(-1, engine::LoopType::PingPong);
    // Resting heights are taken once, before scrolling can move a layer. A missing layer keeps 0,
    // so the indexes stay in step with the backgrounds.
    endValueBg.assign(backgrounds.size(), 0);
    for (size_t i = 0; i < backgrounds.size(); ++i)
        if (auto* bg = backgrounds[i].get()) endValueBg[i] = bg->transform().localPosition().y;
    if (auto* view = downloadView.get()) {
        // The view's action may outlive this menu, so the callback holds a Ref and checks it
        // instead of capturing the bare pointer.
        engine::Ref<MenuScene> self(this);
        view->StopDownLoadAction.add(this, [self] {
            if (auto* m = self.get()) m->OnStopDownload();
        });
    }
}

void MenuScene::OnButtonLevel() {
    RunChoice::of(gameObject().world()).playType = PlayType::level;
    TransitionScene::Instance(gameObject().world()).ChangeScene("Menu");
}

void MenuScene::OnButtonEndless() {
    RunChoice::of(gameObject().world()).playType = PlayType::endless;
    TransitionScene::Instance(gameObject().world()).ChangeScene("Main");
    stopMenuMusic(gameObject().world());
}

// Plays the warning as one overlapping sequence: it fades in over 0.2 s while rising from 200 to
// 300 in 1.4 s, swells to 1.2 and shrinks back from 0.1 s on, and fades out from 1.2 s to 1.7 s.
// The position is reset and the label's running tweens are killed first, so a repeated call starts
// over and an older fade-out cannot hide the new warning.
void MenuScene::OnNoAds() {
    engine::ui::TextLabel* label = unlockWarning.get();
    if (!label) return;
    engine::Transform& t = label->transform();
    t.setLocalPosition({0, 200, 0});
    auto& tw = engine::tweens();
    tw.killAll(*label);
    tw.alpha(*label, 1, 0.2f);
    tw.scale(t, 1.2f, 0.1f);
    tw.moveLocalY(t, 300, 1.4f);
    tw.alpha(*label, 0, 0.5f).delay(1.2f);
    tw.scale(t, 1.0f, 0.1f).delay(0.1f);
}

// The answer arrives in a later call, so the level is remembered by Ref: a button destroyed in the
// meantime is then found as null by OnUnlockPromptYes.
void MenuScene::AskToUnlock(LevelButton& level) {
    levelToUnlock_ = engine::Ref<LevelButton>(&level);
    if (auto* song = unlockPromptSong.get()) song->text = level.songNameText ? level.songNameText->text : std::string();
    if (auto* prompt = unlockPrompt.get()) prompt->setActive(true);
    else level.OnClickRewardAds();  // a menu without the prompt plays the advert as it always did
}

void MenuScene::OnUnlockPromptYes() {
    if (auto* prompt = unlockPrompt.get()) prompt->setActive(false);
    // The pending level is taken out and cleared before the advert starts, so a second yes finds
    // nothing to play.
    LevelButton* level = levelToUnlock_.get();
    levelToUnlock_ = {};
    if (level) level->OnClickRewardAds();
}

void MenuScene::OnUnlockPromptNo() {
    if (auto* prompt = unlockPrompt.get()) prompt->setActive(false);
    levelToUnlock_ = {};
}

void MenuScene::OnSongBGScrollViewChange(engine::Vector2 pos) { ParallaxBackgrounds(pos); }

void MenuScene::ParallaxBackgrounds(engine::Vector2 pos) {
    // Layer 0 stays still. The others go to their resting height times the scroll position: one
    // resting at 400 goes to 200 when pos.y is 0.5. The second bound covers scroll events that
    // come before onStart has recorded the heights.
    for (size_t i = 1; i < backgrounds.size() && i < endValueBg.size(); ++i)
        if (auto* bg = backgrounds[i].get())
            engine::tweens().moveLocalY(bg->transform(), endValueBg[i] * pos.y, engine::Time::deltaTime());
}

void MenuScene::LoadFile() { startRoutine(ContentSampleLoad(engine::paths::assetsFolder() + "/Content_Sample.bin")); }

void MenuScene::Load(const std::string& stringBytes) { startRoutine(ContentSampleLoad(stringBytes)); }

// Fetches an archive, takes one entry from it and logs the text inside; nothing is stored. Each
// stage ends the coroutine on failure, and all but a failed fetch log the reason. The path is
// taken by value because the coroutine outlives the caller's string.
engine::Routine MenuScene::ContentSampleLoad(std::string path) {
    // A path without a scheme is a local file.
    const std::string url = path.find("://") == std::string::npos ? "file://" + path : path;
    engine::HttpTransfer fetch = gameObject().world().service<engine::HttpClient>().get(engine::HttpRequest(url));
    while (!fetch.done()) co_await engine::NextFrame();
    engine::HttpResult fetched = fetch.result();
    if (!fetched.ok) co_return;  // nothing loaded, nothing written
    std::string why;
    auto archive = engine::AssetArchive::open(fetched.body, &why);
    if (!archive) {
        engine::log::error("content sample " + path + ": " + why);
        co_return;
    }
    const std::string* asset = archive->loadAsset("myBinaryAsText");
    if (!asset) {
        engine::log::error("content sample " + path + ": no myBinaryAsText entry");
        co_return;
    }
    std::string text;
    if (!readLengthPrefixedString(*asset, &text, &why)) {
        engine::log::error("content sample " + path + ": myBinaryAsText is no length-prefixed string: " + why);
        co_return;
    }
    engine::log::info(text);
}

std::string MenuScene::GetCurrentPath() { return engine::paths::dataFolder() + "/"; }

void MenuScene::DownloadMusicAt(int level) {
    // Recorded before the song is looked up, because OnButtonDownload later reads it to decide
    // which level to play.
    levelDownload = level;
    engine::log::info("DownloadMusicAt " + std::to_string(level));
    const SongInfo* song = songInfos ? songInfos->forLevel(level) : nullptr;
    if (!song) {
        engine::log::error("DownloadMusicAt: no song record for level " + std::to_string(level));
        return;
    }
    engine::Ref<MenuScene> self(this);
    SongDownloadHooks hooks;
    // Listeners hear of the finished song first, then the handle is dropped, so that a later
    // OnStopDownload has no finished routine to stop. The Ref check covers a menu destroyed while
    // the download was running.
    hooks.written = [self](const SongDownloadResult&) {
        MenuScene* m = self.get();
        if (!m) return;
        if (!m->OnFinishDownload.empty()) m->OnFinishDownload.invoke();
        m->downloadRoutine = {};
    };
    downloadRoutine = startRoutine(DownloadSong(*this, downloadView, song->link, level, SongMaxBytes(world().settings()), hooks));
}

void MenuScene::OnStopDownload() {
    if (downloadRoutine) stopRoutine(downloadRoutine);
}

void MenuScene::OnButtonDownload() {
    engine::log::info("levelDownload " + std::to_string(levelDownload));
    // The level is the one last given to DownloadMusicAt, so that call has to come before this
    // one.
    RunChoice::of(gameObject().world()).choose(levelDownload);
    TransitionScene::Instance(gameObject().world()).ChangeScene("Main");
    stopMenuMusic(gameObject().world());
}
