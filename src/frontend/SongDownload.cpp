/*
 * Runs one song download as a coroutine that waits between frames. The link first becomes a file
 * name and a path, and a refusal there ends the routine before any request is made. A loop then
 * reports progress until the transfer is done, and the result leads either to the written hook and
 * the Ready state or to the failure notice and the failed hook. The view is looked up again after
 * each wait, since it may be gone by then.
 */
#include "frontend/SongDownload.h"

#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "music/SongDownloadFolder.h"
#include "frontend/SongFileName.h"
#include "common/DelayedActions.h"
#include "common/ProgressKeys.h"

namespace {

constexpr float kNoticeSeconds = 5;
constexpr const char* kTimeoutSetting = "songs.timeoutSeconds";

// Ends the transfer with the routine, however the routine ends.
struct TransferGuard {
    engine::HttpTransfer transfer;
    // Destroying a suspended coroutine destroys its locals, so a routine stopped halfway gets here
    // too. A finished transfer is left alone.
    ~TransferGuard() {
        if (transfer.valid() && !transfer.done()) transfer.cancel();
    }
};

float progressOf(const engine::HttpTransfer& t) {
    engine::HttpProgress p = t.progress();
    // A total of 0 gives 0 instead of a division by zero; 3 of 4 bytes give 0.75.
    return p.total > 0 ? static_cast<float>(static_cast<double>(p.received) / static_cast<double>(p.total)) : 0.0f;
}

void showFailure(engine::Behaviour& owner, const engine::Ref<DownloadView>& view, const std::string& error) {
    if (DownloadView* v = view.get()) {
        v->Reset();
        v->ShowState(DownloadView::State::Failed);
        if (auto* notice = v->downloadFailText.get()) {
            notice->gameObject().setActive(true);
            // The delayed call holds a Ref, so it does nothing if the notice is gone after the
            // five seconds.
            engine::Ref<engine::GameObject> noticeObject(&notice->gameObject());
            DelayedActions::DependAction(owner, kNoticeSeconds, [noticeObject] {
                if (auto* o = noticeObject.get()) o->setActive(false);
            });
        }
    }
    engine::log::error(error);
}

}  // namespace

// The view, link and hooks are taken by value because the coroutine outlives the call that starts
// it. The owner is held by reference and must live as long as the routine.
engine::Routine DownloadSong(engine::Behaviour& owner, engine::Ref<DownloadView> view, std::string link, int level,
                             uint64_t maxBytes, SongDownloadHooks hooks) {
    engine::log::info("link " + link);
    if (DownloadView* v = view.get()) v->ShowState(DownloadView::State::Downloading);
    SongDownloadResult result;
    std::string why;
    auto name = song_file_name::FromLink(link, &why);
    std::string path;
    if (name) {
        try {
            song_download_folder::make();
            path = song_download_folder::pathFor(*name);
        } catch (const std::exception& e) {
            why = e.what();
        }
    }
    // Reached with a refused name or a folder that could not be made; why holds the reason in both
    // cases.
    if (path.empty()) {
        result.error = why;
        showFailure(owner, view, result.error);
        if (hooks.failed) hooks.failed(result);
        co_return;
    }
    // The body goes to a temporary file beside the song and takes its name only once it is whole
    // and decodes as sound, so a bad answer never replaces a good song.
    engine::HttpRequest request(link, path);
    request.maxBytes = maxBytes;
    request.deadlineSeconds = owner.world().settings().getNumber(kTimeoutSetting);
    request.deadlineSetting = kTimeoutSetting;
    request.check = [](const std::string& file) { return song_download_folder::soundProblem(file); };
    TransferGuard guard{owner.gameObject().world().service<engine::HttpClient>().get(request)};
    while (!guard.transfer.done()) {
        const float p = progressOf(guard.transfer);
        // All bytes can be in before the transfer counts as done, so a full share is held back as
        // 0 here and 100% is shown only after a good answer.
        if (DownloadView* v = view.get()) v->DownloadPercent(p == 1.0f ? 0.0f : p);
        co_await engine::NextFrame();
    }
    co_await engine::NextFrame();
    engine::HttpResult answer = guard.transfer.result();
    if (answer.ok) {
        if (DownloadView* v = view.get()) v->DownloadPercent(1);
        engine::log::info("fileName " + *name);
        engine::log::info("path " + path);
        result.ok = true;
        result.fileName = *name;
        result.bytes = answer.bytes;
        if (hooks.written) hooks.written(result);
        if (DownloadView* v = view.get()) v->ShowState(DownloadView::State::Ready);
        co_await engine::EndOfFrame();
        // Stored last, after the hook and an end of frame, so a caller that stops the routine from
        // written would leave the download unmarked.
        owner.world().preferences().setInt(ProgressKeys::hasDownload(level), 1);
        co_return;
    }
    result.error = answer.error.empty() ? "the download of " + link + " failed" : answer.error;
    showFailure(owner, view, result.error);
    if (hooks.failed) hooks.failed(result);
}
