#include "frontend/DownloadView.h"

#include <cmath>
#include <string>

#include "frontend/MenuScene.h"

void DownloadView::OnDownLoadButton() {
    if (MenuScene* menu = MenuScene::of(gameObject().world())) menu->OnButtonDownload();
}

void DownloadView::DownloadPercent(float percent) {
    if (!std::isfinite(percent)) percent = 0;
    if (auto* t = percentText.get()) t->text = std::to_string(static_cast<int>(percent * 100)) + "%";
    if (auto* bar = processBar.get()) bar->setFillAmount(percent);
}

void DownloadView::Reset() {
    if (auto* t = percentText.get()) t->text = "0%";
    DownloadPercent(0);
    if (auto* b = downloadBtn.get()) b->interactable = true;
    if (auto* b = closeBtn.get()) b->interactable = true;
}

void DownloadView::OnClosePopup() {
    StopDownLoadAction.invoke();
    Reset();
}
