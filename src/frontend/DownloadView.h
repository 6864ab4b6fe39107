// The song download pop-up, over a dimmed menu that it keeps the presses from: the song's name and
// author, the state (downloading with the progress as a bar and a percentage, failed with a notice
// and a retry button, ready), a play button that enters the level once the song is in, and a
// close button that stops the download (StopDownLoadAction).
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
    engine::Ref<engine::ui::Button> retryBtn;        // shown after a failure
    engine::Ref<engine::ui::TextLabel> stateText;    // what the download is doing
    engine::Action<> StopDownLoadAction;

    enum class State { Idle, Downloading, Failed, Ready };
    State state() const { return state_; }
    // Shows the state: PLAY only when ready, RETRY only after a failure.
    void ShowState(State s);
    float progress() const { return progress_; }
    void OnRetry();

    void OnDownLoadButton();
    // percent in 0..1: "37%" and the bar filled to it.
    void DownloadPercent(float percent);
    void Reset();
    void OnClosePopup();

    static const char* StateLine(State s);

private:
    State state_ = State::Idle;
    float progress_ = 0;
};
