/*
 * Drives the download routine to its end by stepping the world in a blocking loop. It builds an
 * object with a host for the routine and a view with its two labels, then steps until the routine
 * stops or the failed hook fires. The hooks write into locals of this call, which is why the loop
 * must finish before the result is returned.
 */
#include "frontend/SongDownloadHeadless.h"

#include <chrono>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/HttpClient.h"
#include "engine/TextLabel.h"
#include "frontend/DownloadView.h"

namespace {

// Owns the download routine, as the menu's controller does in the game.
class DownloadHost : public engine::Behaviour {};

}  // namespace

SongDownloadResult RunSongDownloadHeadless(engine::World& world, const std::string& link, int level, uint64_t maxBytes,
                                           const std::function<void(const std::string&)>& onPercent) {
    engine::GameObject& go = world.createObject("Download");
    auto& host = go.addComponent<DownloadHost>();
    auto& view = go.addComponent<DownloadView>();
    auto& percent = world.createObject("Percent", &go.transform()).addComponent<engine::ui::TextLabel>();
    percent.text = "0%";
    view.percentText = &percent;
    engine::GameObject& notice = world.createObject("DownloadFail", &go.transform());
    view.downloadFailText = &notice.addComponent<engine::ui::TextLabel>();
    notice.setActive(false);

    SongDownloadResult result;
    bool finished = false;
    SongDownloadHooks hooks;
    // Leaves finished alone: the routine still has to pass an end of frame and mark the level as
    // downloaded, so the loop runs on until it stops by itself.
    hooks.written = [&](const SongDownloadResult& r) { result = r; };
    hooks.failed = [&](const SongDownloadResult& r) {
        result = r;
        finished = true;
    };
    engine::RoutineHandle routine =
        host.startRoutine(DownloadSong(host, engine::Ref<DownloadView>(&view), link, level, maxBytes, hooks));
    auto& client = world.service<engine::HttpClient>();
    std::string shown = percent.text;
    auto last = std::chrono::steady_clock::now();
    while (routine.running() && !finished) {
        client.waitForActivity(50);
        const auto now = std::chrono::steady_clock::now();
        world.step(std::chrono::duration<float>(now - last).count());
        last = now;
        if (percent.text != shown) {
            shown = percent.text;
            // A failure resets the view, which may change the text; error is filled in the same
            // step, so that change is not reported.
            if (result.error.empty() && onPercent) onPercent(shown);
        }
    }
    return result;
}
