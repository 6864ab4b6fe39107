// The fade-to-black scene change most buttons go through: the overlay fades in, the scene loads
// after the fade in real time (so a paused game still leaves), and it fades out after any load.
#pragma once
#include <string>

#include "engine/Image.h"
#include "engine/Ref.h"
#include "common/Singleton.h"

class TransitionScene : public Singleton<TransitionScene> {
public:
    engine::Ref<engine::ui::Image> overlay;  // covers the whole screen
    float fadeTime = 0.5f;

    void ChangeScene(const std::string& sceneName);

    void onCreate() override;

private:
    void fade(engine::ui::Image& image, float to);
};
