// The result panel every run ends on, crashed or finished: completion percentage, stars earned,
// and the revive, retry and home buttons.
#pragma once
#include <string>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Sprite.h"
#include "engine/TextLabel.h"

namespace engine {
class Transform;
}

class LosePanel : public engine::Behaviour {
public:
    static constexpr const char* SCORE_SCALE = "ScoreScale";
    static constexpr const char* RETRY_BUTTON_SCALE = "RetryButtonScale";
    static constexpr const char* RETRY_BUTTON_SCALE_SMALLER = "ReTryButtonScaleSmaller";
    static constexpr const char* SCORE_SCALE_SMALLER = "ScoreScaleSmaller";
    static constexpr const char* ENABLE_INTERACTABLE_BUTTON = "EnableInteractableButton";

    engine::Ref<engine::ui::TextLabel> pointText;
    engine::Ref<engine::ui::TextLabel> highScoreText;
    engine::Ref<engine::ui::Button> retryBtn;
    engine::Ref<engine::ui::Button> homeBtn;
    engine::Ref<engine::ui::Button> reviveBtn;
    engine::Ref<engine::ui::Image> resultImage;
    engine::Ref<engine::Transform> starsContent;
    engine::Sprite yellowStar;

    void SetStars(int number);
    // No revive is offered (the run was won, or too little of it was driven, or it was used).
    void HideRevive();
    // The panel closes (a revive was paid for).
    void Close();
    void EnableInteractableButton();
    void RetryButtonScale(engine::Vector2 value);
    void ScaleTween(engine::Vector2 from, engine::Vector2 to, const std::string& className,
                    const std::string& classComplete);
    // The score pulse; no game code starts it, and its update name has no handler.
    void ScoreScaleLarger();
    void ScoreScaleSmaller();

protected:
    void onCreate() override;
    void onStart() override;
};
