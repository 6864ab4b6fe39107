/*
 * Shows the progress and state of a song download and passes the presses on to the world's
 * MenuScene, which does the downloading. ShowState is the one place that sets state_ and matches
 * the buttons and the text to it. Widgets are looked up on each use and skipped when absent.
 */
#include "frontend/DownloadView.h"

#include <cmath>
#include <string>

#include "frontend/MenuScene.h"

void DownloadView::OnDownLoadButton() {
    if (MenuScene* menu = MenuScene::of(gameObject().world())) menu->OnButtonDownload();
}

// The percentage is cut, not rounded: 0.379 shows "37%". NaN or infinity becomes 0, as casting it
// to int would be undefined.
void DownloadView::DownloadPercent(float percent) {
    if (!std::isfinite(percent)) percent = 0;
    progress_ = percent;
    if (auto* t = percentText.get()) t->text = std::to_string(static_cast<int>(percent * 100)) + "%";
    if (auto* bar = processBar.get()) bar->setFillAmount(percent);
}

// PLAY stays off: it enters a level only once its song is in.
void DownloadView::Reset() {
    if (auto* t = percentText.get()) t->text = "0%";
    DownloadPercent(0);
    if (auto* b = closeBtn.get()) b->interactable = true;
    ShowState(State::Idle);
}

// Listeners are told to stop before the reset, so they still see the state and progress of the
// download being closed.
void DownloadView::OnClosePopup() {
    StopDownLoadAction.invoke();
    Reset();
}

const char* DownloadView::StateLine(State s) {
    switch (s) {
        case State::Downloading: return "DOWNLOADING";
        case State::Failed: return "DOWNLOAD FAILED";
        case State::Ready: return "READY TO PLAY";
        case State::Idle: break;
    }
    return "";
}

void DownloadView::ShowState(State s) {
    state_ = s;
    if (auto* b = downloadBtn.get()) b->interactable = s == State::Ready;
    if (auto* b = retryBtn.get()) b->gameObject().setActive(s == State::Failed);
    if (auto* t = stateText.get()) t->text = StateLine(s);
}

// A levelDownload of 0 or less names no level to retry, so the press is ignored and the notice
// stays.
void DownloadView::OnRetry() {
    MenuScene* menu = MenuScene::of(gameObject().world());
    if (!menu || menu->levelDownload <= 0) return;
    if (auto* notice = downloadFailText.get()) notice->gameObject().setActive(false);
    menu->DownloadMusicAt(menu->levelDownload);
}
