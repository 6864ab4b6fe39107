// The song download pop-up: the song's name and author, the progress as a bar and a percentage,
// a failure notice, a play button that enters the level and a close button that stops the
// download (StopDownLoadAction).
#pragma once
#include "engine/Action.h"
#include "engine/Behaviour.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/TextLabel.h"

class DownloadView : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> bg;
    engine::Ref<engine::ui::TextLabel> songNameText;
    engine::Ref<engine::ui::TextLabel> songAuthorText;
    engine::Ref<engine::ui::TextLabel> percentText;
    engine::Ref<engine::ui::Image> processBar;
    engine::Ref<engine::ui::TextLabel> downloadFailText;
    engine::Ref<engine::ui::Button> downloadBtn;
    engine::Ref<engine::ui::Button> closeBtn;
    engine::Action<> StopDownLoadAction;

    void OnDownLoadButton();
    // percent in 0..1: "37%" and the bar filled to it.
    void DownloadPercent(float percent);
    void Reset();
    void OnClosePopup();
};
