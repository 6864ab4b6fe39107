// The heads-up display of the level scene: coin balance, progress bar or high score, the side
// buttons that slide in at the start and out when the car starts, the tap-to-start prompt, the
// star flight into the bar, the checkpoint pop-up, the pause panel and the result panel. It holds
// no rules; the run controller, the car and its contact handler call it.
#pragma once
#include <vector>
#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/TextLabel.h"
#include "engine/World.h"

namespace engine {
class GameObject;
}
class RunPowerBar;
class LosePanel;
struct RunEnd;

class UIManager : public engine::Behaviour {
public:
    // The HUD of the current level scene; the last one created wins.
    // The serving one of `world` (the class's `instance`), or none.
    static UIManager* of(const engine::World& world);

    static constexpr const char* TAP_TO_START_COLOR = "TapToStartColor";
    static constexpr const char* SETTING_BUTTON_SHOW = "SettingButton";
    static constexpr const char* OTHER_BUTTON_SHOW = "OthersButton";

    engine::Ref<engine::ui::TextLabel> cointText;
    engine::Ref<RunPowerBar> runPower;
    engine::Ref<engine::GameObject> pausePanel;
    engine::Ref<engine::ui::TextLabel> highScore;
    // An endless run's: the score label stands here (under the bar), and a line beside it tells
    // the run's coins, its accuracy and the best score.
    engine::Vector2 endlessScorePosition{0, -175};
    engine::Ref<engine::ui::TextLabel> endlessLine;
    engine::Ref<engine::ui::Image> newHighScoreImage;
    engine::Ref<engine::GameObject> tapStart_go;
    engine::Ref<engine::GameObject> tapToGoAfterRevive;
    engine::Template starTemplate;   // builds one flying star
    engine::Ref<engine::ui::TextLabel> checkPointText;
    // "PRACTICE 75%" through a practice run; hidden otherwise.
    engine::Ref<engine::ui::TextLabel> practiceText;
    // The resume count-in's big number, and what shows it (the number with its backing).
    engine::Ref<engine::ui::TextLabel> countInText;
    engine::Ref<engine::GameObject> countIn;
    engine::Ref<engine::ui::Button> b_openShop;
    engine::Ref<engine::ui::Button> b_noAd;
    engine::Ref<engine::GameObject> b_setting;
    engine::Ref<LosePanel> _losePanel;
    engine::Ref<engine::GameObject> screenBlock;
    engine::Ref<engine::GameObject> opacityScreen;

    float d_transform = 220;
    float timeFinishLoading = 0.5f;
    engine::Vector2 originVec{0, 0};

    void SetCoinText(int coin);
    void SetPointText(int point);
    // `accuracy` below 0: no release graded yet, none shown.
    void SetEndlessLine(int coins, double accuracy, int best);
    void SetRunPowerBar(float percent);
    float GetRunPowerBar();
    void SetStarGet(int star, float time);
    void ActivePausePanel(bool active);
    // The count-in's number (3, 2, 1); 0 hides it.
    void ShowCountIn(int number);
    void EnableLosePanel();
    // A new high score: its badge shows on the result panel.
    void ShowNewHighScore();
    // Revived: the prompt to tap to drive on shows.
    void ShowTapToGoAfterRevive();
    void SetPercentFinish(int percent);
    // The result panel told how the run ended: won (next, when there is a next level) or crashed,
    // with the share of the road driven.
    void SetResult(const RunEnd& end);
    void WhenStart();
    void StarAnimation(engine::Vector2 starPos, float timeDelay);
    void ShowCheckPointText();

    // Per-step operations of the value tweens, reached by name.
    void SettingButton(engine::Vector2 value);
    void OthersButton(engine::Vector2 value);
    void TapToStartColor(engine::Color value);

protected:
    void onCreate() override;
    void onStart() override;

private:
    engine::Routine ShowAllButton();
    engine::Routine HideAllButton();
    engine::Routine HideObjectIn(engine::Ref<engine::GameObject> obj, float time);
    void MoveTween(engine::Vector2 from, engine::Vector2 to, const char* className);
    void MoveTapToStart();

    // The start prompts the open pause panel hid, to show again as it closes.
    std::vector<engine::Ref<engine::GameObject>> hiddenByPause_;
};
