// The result panel every run ends on, crashed or won: what happened and how far the run got, the
// stars earned, and the buttons: revive, retry and home after a crash; next, retry and home after a
// win.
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

// How a run ended, as the result panel tells it.
struct RunEnd {
    bool won = false;
    bool endless = false;
    int level = 1;
    int percent = 0;             // of the road driven
    bool nextLevelExists = false;
    // An endless run's score (its points), its coins and accuracy, and whether one beat its best.
    int score = 0;
    int coins = 0;
    double accuracy = 0;
    bool newBest = false;
    // The run's releases and the level's bests as stored after it (level mode).
    struct Grades {
        int releases = 0;
        double accuracy = 0;        // 0..100
        int combo = 0;
        bool hasBests = false;      // the store holds the level's bests
        double bestAccuracy = 0;    // 0..100
        int bestCombo = 0;
        bool newBestAccuracy = false, newBestCombo = false;
        bool assist = false;        // an assisted run sets no bests
    } grades;
};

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
    engine::Ref<engine::ui::Button> nextBtn;
    engine::Ref<engine::ui::Button> practiceBtn;  // a level's, not endless
    // "Your timing is N ms late: adjust the offset?", shown when the player's timing asks for it.
    engine::Ref<engine::GameObject> offsetPrompt;
    engine::Ref<engine::ui::TextLabel> offsetPromptText;
    engine::Ref<engine::ui::TextLabel> ribbonText;
    // The run's accuracy and combo, and under it the level's bests or "NEW BEST".
    engine::Ref<engine::ui::TextLabel> gradeText;
    engine::Ref<engine::ui::TextLabel> bestText;
    engine::Color newBestColor{1.0f, 0.84f, 0.25f, 1};
    engine::Color bestColor{0.78f, 0.82f, 0.88f, 1};
    engine::Ref<engine::ui::Image> resultImage;
    engine::Ref<engine::Transform> starsContent;
    engine::Sprite yellowStar;

    void SetStars(int number);
    // Words and buttons for the run's end: "LEVEL n" / "COMPLETE" with next (when there is a next
    // level) after a win; "CRASHED" and the share of the road driven, "OF THE ROAD" after a crash.
    void ShowResult(const RunEnd& end);
    // "ACCURACY 96.3%   COMBO 25"; empty without releases.
    static std::string GradeLine(const RunEnd::Grades& grades);
    // "NEW BEST ACCURACY", "NEW BEST COMBO", "NEW BEST ACCURACY AND COMBO", else
    // "BEST 97.1%   COMBO 30"; "ASSIST: NO BESTS" with assist; empty without releases.
    static std::string BestLine(const RunEnd::Grades& grades);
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
