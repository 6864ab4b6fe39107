// The controller of one run in the level scene, in level or endless mode: coin balance, points,
// stars, the speed ramp, the progress feed, the background colour, the end of the run with its
// saved result and result panel, one revive per run, and the pause, home, retry and next buttons.
#pragma once
#include <vector>

#include "engine/Action.h"
#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "frontend/RunChoice.h"

namespace engine {
class World;
class Camera;
class GameObject;
}  // namespace engine
class CameraFollow;
class LosePanel;

class GameManager : public engine::Behaviour {
public:
    // The serving one of `world` (the class's `instance`), or none.
    static GameManager* of(const engine::World& world);

    // Factor of each speed step: run speed and song pitch rise together so coins stay on beats.
    static constexpr float kSpeedStep = 1.008f;

    engine::Ref<CameraFollow> cameraFollow;
    std::vector<engine::Color> colorsBackground;
    bool DoChangeColorBg = false;
    engine::Ref<engine::Camera> _camera;
    engine::Ref<LosePanel> losePanel;
    // After the car was revived / sent home.
    engine::Action<> revivedAction;
    engine::Action<> goBackHomeAction;
    int starsGet = 0;
    int currentLevel = 0;
    bool revived = false;
    bool countingPointDist = false;
    bool startIncreaseSpeed = false;
    float _time = 0;
    float _timeLimit = 1;
    float t_increaseSpeed = 10;
    float t_increaseSpeedDefault = 10;
    bool finishedLevel = false;

    // The coin balance: every change is shown and saved at once.
    int coin() const { return _coin; }
    void setCoin(int value);
    void showCoin(int value);
    int point() const { return _point; }
    void setPoint(int value);
    // The share of the road the latest ended run covered, as its result panel shows it (100 once
    // the level is finished).
    int percentAtEnd() const { return _percentAtEnd; }

    // The run is over (won or lost; a revive opens it again): the scene's RunStatus.
    bool endGame() const;

    void TakeCoin();
    void OnCarStartRunning();
    void OnTouchStart();
    void SetStarsOnPowerBar(engine::GameObject& roadRoot);
    void OnFinishOneStar(float time, bool endsRun, bool sendAnalytics);
    void SwitchingColorChangeSection();
    void EndGame(bool isFinishLevel);
    void FinishedLevel();
    void PauseGame();
    void ResumeGame();
    void OnButtonHome();
    void OnButtonRetry();
    void OnButtonNext();
    void ContinueGame();
    void OnClickRewardAds();
    void OnCompleteRewardAds(bool isSuccess);
    void ReplayScene();
    void IncreaseCarSpeed();
    void SaveDataGame();
    void SaveCoin();

protected:
    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onDestroy() override;

private:
    void listenToTheCar();
    void OnLoseGame(bool isFinishLevel);
    int starsDefault() const;
    engine::Routine PointsRoutine();
    engine::Routine ChangeColorRoutine();
    engine::Routine ShowLosePanelRoutine();

    int _coin = 0;
    int _point = 0;
    int _percentAtEnd = 0;
};
